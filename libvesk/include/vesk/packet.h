/* Public interface of libvesk: the adapter layer over the packet driver
   (opening adapters, reading blocks of packet records, sending, the driver's
   filter, buffers, modes and limits, statistics, OID requests), the adapter
   list, the version texts, and the interface of the AirVesk wireless
   adapter library that the layer drives.

   Functions returning int return non-zero for success; a failure leaves
   its error number as the platform's last error. */
#ifndef VESK_PACKET_H
#define VESK_PACKET_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* Adapter kinds. */
#define PACKET_ADAPTER_NPF 0u
#define PACKET_ADAPTER_NOT_OFFERED 8u
#define PACKET_ADAPTER_AIRVESK 16u

/* An open adapter. The order and widths of the fields are fixed. */
typedef struct PacketAdapter {
    vesk_os_handle device;      /* the driver device (not used for AirVesk) */
    char link_name[64];         /* zeroed, never set */
    int num_writes;             /* times each written packet is sent */
    vesk_os_handle read_event;  /* signalled when data can be read */
    uint32_t read_timeout;      /* ms: 0 waits without limit, 0xFFFFFFFF does not wait */
    char name[268];             /* the adapter name as opened */
    void *reserved;             /* always NULL */
    uint32_t kind_flags;        /* PACKET_ADAPTER_NPF or PACKET_ADAPTER_AIRVESK */
    void *airvesk_handle;       /* the AirVesk handle (AirVesk adapters) */
} PacketAdapter;

/* A read or write buffer. */
typedef struct PacketBuffer {
    vesk_os_handle event;       /* left zero */
    uint8_t overlapped[20];     /* left zero */
    void *buffer;
    uint32_t length;
    uint32_t bytes_received;
    uint32_t completed;
} PacketBuffer;

typedef struct PacketStats {
    uint32_t received;
    uint32_t dropped;
    uint32_t if_dropped;
    uint32_t captured;
} PacketStats;

/* Medium: an NDIS medium (0 802.3, 1 802.5, 2 FDDI, 6/7 ARCNET, 8 ATM) or
   the negative kind of an AirVesk adapter (-4 802.11, -5 802.11 with radio
   header, -6 PPI, -1 unknown). */
typedef struct PacketNetType {
    int32_t medium;
    uint64_t link_speed;        /* bit/s */
} PacketNetType;

/* An OID request: OID, data length, then the data bytes. */
typedef struct PacketOidRequestData {
    uint32_t oid;
    uint32_t length;
    uint8_t data[1];
} PacketOidRequestData;

/* NDIS OIDs and packet-filter bits the layer uses. */
#define OID_GEN_MEDIA_IN_USE 0x00010104u
#define OID_GEN_MAXIMUM_LOOKAHEAD 0x00010105u
#define OID_GEN_LINK_SPEED 0x00010107u
#define OID_GEN_VENDOR_DESCRIPTION 0x0001010Du
#define OID_GEN_CURRENT_PACKET_FILTER 0x0001010Eu
#define OID_GEN_CURRENT_LOOKAHEAD 0x0001010Fu
#define OID_802_3_CURRENT_ADDRESS 0x01010102u
#define NDIS_PACKET_TYPE_PROMISCUOUS 0x20u
#define NDIS_PACKET_TYPE_ALL_LOCAL 0x80u

/* Driver working modes. */
#define PACKET_MODE_CAPTURE 0
#define PACKET_MODE_STATISTICS 1
#define PACKET_MODE_DUMP 16

/* One network address of an adapter: address, netmask, broadcast. */
typedef struct PacketAdapterAddress {
    struct sockaddr_storage address;
    struct sockaddr_storage netmask;
    struct sockaddr_storage broadcast;
    struct PacketAdapterAddress *next;
} PacketAdapterAddress;

/* One entry of the adapter list. */
typedef struct PacketAdapterInfo {
    struct PacketAdapterInfo *next;
    char name[269];
    char description[129];
    uint32_t mac_length;
    uint8_t mac_address[8];
    PacketNetType net_type;
    PacketAdapterAddress *addresses;
    uint32_t kind_flags;        /* PACKET_ADAPTER_* */
} PacketAdapterInfo;

/* The library's own file version, 64 bytes; empty when it cannot be read. */
VESK_API extern char PacketLibraryVersion[64];

/* The adapter layer's version text ("1.0.0.0" when the file version is
   unknown). */
VESK_API const char *PacketGetVersion(void);
/* The packet driver's file version; empty when it cannot be read. */
VESK_API const char *PacketGetDriverVersion(void);
VESK_API int PacketStopDriver(void);

/* Adapter names: an 8-bit text, or UTF-16 (second byte 0). */
VESK_API PacketAdapter *PacketOpenAdapter(const char *name);
VESK_API void PacketCloseAdapter(PacketAdapter *adapter);

VESK_API PacketBuffer *PacketAllocatePacket(void);
VESK_API void PacketInitPacket(PacketBuffer *buffer, void *data, uint32_t length);
VESK_API void PacketFreePacket(PacketBuffer *buffer);

VESK_API int PacketReceivePacket(PacketAdapter *adapter, PacketBuffer *buffer, int sync);
VESK_API int PacketSendPacket(PacketAdapter *adapter, PacketBuffer *buffer, int sync);
/* Sends a block of send-queue records; the bytes sent. */
VESK_API uint32_t PacketSendPackets(PacketAdapter *adapter, void *data, uint32_t size, int sync);

VESK_API int PacketSetBpf(PacketAdapter *adapter, const bpf_program *program);
VESK_API int PacketSetBuff(PacketAdapter *adapter, int bytes);
VESK_API int PacketSetMinToCopy(PacketAdapter *adapter, int bytes);
VESK_API int PacketSetMode(PacketAdapter *adapter, int mode);
VESK_API int PacketSetReadTimeout(PacketAdapter *adapter, int milliseconds);
VESK_API int PacketSetHwFilter(PacketAdapter *adapter, uint32_t filter);
VESK_API int PacketGetStats(PacketAdapter *adapter, PacketStats *stats);
VESK_API int PacketGetStatsEx(PacketAdapter *adapter, PacketStats *stats);
VESK_API int PacketGetNetType(PacketAdapter *adapter, PacketNetType *type);
VESK_API int PacketSetNumWrites(PacketAdapter *adapter, int count);
VESK_API int PacketSetLoopbackBehavior(PacketAdapter *adapter, uint32_t behaviour);
VESK_API int PacketRequest(PacketAdapter *adapter, int set, PacketOidRequestData *request);
VESK_API int PacketSetDumpName(PacketAdapter *adapter, void *name, int length);
VESK_API int PacketSetDumpLimits(PacketAdapter *adapter, uint32_t max_size, uint32_t max_packets);
VESK_API int PacketIsDumpEnded(PacketAdapter *adapter, int sync);
VESK_API vesk_os_handle PacketGetReadEvent(PacketAdapter *adapter);
VESK_API void *PacketGetAirVeskHandle(PacketAdapter *adapter);
VESK_API int PacketSetSnapLen(PacketAdapter *adapter, int length);

/* The names of the offered adapters, each with its NUL, one more NUL, then
   their descriptions the same way. *size: the buffer's size; on failure
   the size needed. */
VESK_API int PacketGetAdapterNames(char *buffer, uint32_t *size);
/* Up to *count addresses of an adapter; *count becomes the number copied. */
VESK_API int PacketGetNetInfoEx(const char *name, PacketAdapterAddress *entries, int32_t *count);
/* The list entry of an adapter; the caller holds the adapter-list lock
   (taken by the layer's own callers). */
VESK_API PacketAdapterInfo *PacketFindAdInfo(const char *name);

/* The open adapter of a local-adapter capture handle; NULL for any other
   handle (and for NULL). */
VESK_API PacketAdapter *vesk_get_adapter(vesk_t *p);

/* ---- The AirVesk library's interface ---- */

#define AIRVESK_LT_802_11 1u
#define AIRVESK_LT_802_11_PLUS_RADIO 2u
#define AIRVESK_LT_802_11_PLUS_PPI 4u
#define AIRVESK_VT_ACCEPT_EVERYTHING 1u
#define AIRVESK_VT_ACCEPT_CORRECT_FRAMES 2u
#define AIRVESK_ERRBUF_SIZE 512

typedef void *AirveskHandle;

typedef struct AirveskDeviceEntry {
    struct AirveskDeviceEntry *next;
    char *name;
    char *description;
} AirveskDeviceEntry;

typedef struct AirveskChannel {
    uint32_t frequency;         /* MHz */
    int8_t extension_channel;
    uint8_t flags;              /* bit 0: may transmit */
    uint8_t reserved[2];
} AirveskChannel;

typedef struct AirveskCapabilities {
    uint32_t identifier;
    const char *model_name;
    uint32_t bus_type;
    uint32_t can_transmit;
    uint32_t reserved;
    uint32_t external_antenna;
    uint32_t media;             /* bit 0 802.11a, 1 b, 2 g, 3 n */
    uint32_t bands;             /* bit 0 2 GHz, bit 1 5 GHz */
} AirveskCapabilities;

typedef int (*AirveskGetDeviceList_t)(AirveskDeviceEntry **list, char *errbuf);
typedef void (*AirveskFreeDeviceList_t)(AirveskDeviceEntry *list);
typedef AirveskHandle (*AirveskOpen_t)(const char *name, char *errbuf);
typedef void (*AirveskClose_t)(AirveskHandle handle);
typedef int (*AirveskGetLinkType_t)(AirveskHandle handle, uint32_t *type);
typedef int (*AirveskSetLinkType_t)(AirveskHandle handle, uint32_t type);
typedef int (*AirveskSetKernelBuffer_t)(AirveskHandle handle, uint32_t bytes);
typedef int (*AirveskSetMinToCopy_t)(AirveskHandle handle, uint32_t bytes);
typedef int (*AirveskSetFilter_t)(AirveskHandle handle, const void *instructions, uint32_t length);
typedef int (*AirveskGetReadEvent_t)(AirveskHandle handle, vesk_os_handle *event);
typedef int (*AirveskRead_t)(AirveskHandle handle, void *buffer, uint32_t size, uint32_t *bytes_read);
typedef int (*AirveskWrite_t)(AirveskHandle handle, const void *packet, uint32_t length);
typedef int (*AirveskGetStats_t)(AirveskHandle handle, uint32_t counters[4]);
typedef int (*AirveskGetMacAddress_t)(AirveskHandle handle, uint8_t mac[6]);
typedef const char *(*AirveskGetLastError_t)(AirveskHandle handle);
typedef int (*AirveskGetDeviceChannel_t)(AirveskHandle handle, uint32_t *channel);
typedef int (*AirveskSetDeviceChannel_t)(AirveskHandle handle, uint32_t channel);
typedef int (*AirveskGetDeviceChannelEx_t)(AirveskHandle handle, AirveskChannel *channel);
typedef int (*AirveskGetDeviceSupportedChannels_t)(AirveskHandle handle, AirveskChannel **channels,
                                                   uint32_t *count);
typedef int (*AirveskConvertFrequencyToChannel_t)(uint32_t frequency, uint32_t *channel, uint32_t *band);
typedef int (*AirveskGetDeviceCapabilities_t)(AirveskHandle handle, AirveskCapabilities **capabilities);
typedef int (*AirveskGetDeviceMacFlags_t)(AirveskHandle handle, uint32_t *flags);
typedef int (*AirveskGetFcsValidation_t)(AirveskHandle handle, uint32_t *mode);
typedef int (*AirveskSetFcsValidation_t)(AirveskHandle handle, uint32_t mode);
typedef int (*AirveskGetDriverDecryptionState_t)(AirveskHandle handle, uint32_t *state);
typedef void (*AirveskGetVersion_t)(uint32_t *major, uint32_t *minor, uint32_t *revision, uint32_t *build);

/* Where the AirVesk library is looked for: the full path in the
   environment variable VESK_AIRVESK_LIBRARY, else the installation's
   default; relative paths are not loaded. */
#define VESK_AIRVESK_LIBRARY_VARIABLE "VESK_AIRVESK_LIBRARY"

VESK_END_DECLS

#endif
