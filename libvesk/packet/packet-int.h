/* Internals of the adapter layer: start-up and run-time bindings, the
   adapter list, the driver service, text conversions and the driver's
   record walk. */
#ifndef VESK_PACKET_INT_H
#define VESK_PACKET_INT_H

#include <errno.h>

#include <mutex>

#include "platform/ip-helper.h"
#include "vesk/packet.h"

/* Error numbers of the adapter layer, as our errno values. */
#define ERROR_BAD_UNIT ENODEV
#define ERROR_NOT_ENOUGH_MEMORY ENOMEM
#define ERROR_INSUFFICIENT_BUFFER ENOBUFS
#define ERROR_INVALID_PARAMETER EINVAL
#define ERROR_NOT_SUPPORTED EOPNOTSUPP

/* The two locks made when the library is loaded. */
std::recursive_mutex &adapter_list_mutex();
std::mutex &dynamic_load_mutex();

/* Run-time bindings. */
typedef int (*GetAdaptersAddresses_t)(int family, uint32_t flags, ip_adapter_addresses **out);
struct airvesk_functions {
    AirveskGetLastError_t AirveskGetLastError;
    AirveskGetDeviceList_t AirveskGetDeviceList;
    AirveskFreeDeviceList_t AirveskFreeDeviceList;
    AirveskOpen_t AirveskOpen; /* NULL: AirVesk support is off */
    AirveskClose_t AirveskClose;
    AirveskGetLinkType_t AirveskGetLinkType;
    AirveskSetLinkType_t AirveskSetLinkType;
    AirveskSetKernelBuffer_t AirveskSetKernelBuffer;
    AirveskSetFilter_t AirveskSetFilter;
    AirveskGetMacAddress_t AirveskGetMacAddress;
    AirveskSetMinToCopy_t AirveskSetMinToCopy;
    AirveskGetReadEvent_t AirveskGetReadEvent;
    AirveskRead_t AirveskRead;
    AirveskGetStats_t AirveskGetStats;
    AirveskWrite_t AirveskWrite; /* may be missing */
};
extern GetAdaptersAddresses_t g_GetAdaptersAddresses;
extern airvesk_functions g_airvesk;
extern unsigned bind_count;

/* Binds IP Helper and the AirVesk library on the first call. */
void bind_runtime_libraries(void);
/* Binds the AirVesk library at `path` in place of whatever was bound
   (NULL: none); 1 when AirVesk support is on afterwards. Used by the first
   binding, and by tests to try library variants. */
int airvesk_bind_library(const char *path);
/* The full path the AirVesk library is loaded from, or "" when the
   setting names no full path. */
const char *airvesk_library_path(void);

/* File versions: the text of the file's version resource. */
int read_file_version(const char *file, char *text, unsigned size);

/* 8-bit (UTF-8) text <-> UTF-16, into zeroed malloc'ed blocks. */
uint16_t *widen_text(const char *text);
char *narrow_text(const uint16_t *text);
/* Whether a name given to the layer is UTF-16 (non-empty, second byte 0). */
int name_is_wide(const void *name);

/* Opens the adapter of an 8-bit name (no UTF-16 test). */
PacketAdapter *packet_open_adapter_narrow(const char *name);
/* PacketGetNetInfoEx for an 8-bit name (no UTF-16 test). */
int packet_get_net_info_narrow(const char *name, PacketAdapterAddress *entries, int32_t *count);

/* The adapter list. Callers hold adapter_list_mutex() where said. */
extern PacketAdapterInfo *adapter_list_head;
void adapter_list_build(void);
int adapter_refresh(const char *name);
void adapter_list_free(void);
void adapter_info_free(PacketAdapterInfo *entry);
/* "a.b.c.d" -> the address in network order in *address; 0 when the text
   is not a dotted quad (255.255.255.255 parses). */
int parse_dotted_quad(const char *text, uint32_t *address);

/* The driver service. */
int npf_ensure_service(void);
int npf_create_service(void);

/* Opening the driver device of an NPF adapter name, as PacketOpenAdapter
   does for kind 0 (service handling included). */
PacketAdapter *npf_open_adapter(const char *name);

/* Test hook of the synchronised send wait: the clock it reads, in
   nanoseconds; NULL restores the monotonic clock. */
typedef int64_t (*packet_clock_fn)(void);
void packet_set_send_clock(packet_clock_fn clock);

#endif
