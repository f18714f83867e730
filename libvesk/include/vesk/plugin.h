/* Interface of capture plug-ins: shared libraries named winvesk_*.so in
   the system folder that offer further capture devices through these
   exports. Every call that can fail takes an error buffer and its size
   (VESK_PLUGIN_ERRBUF_SIZE) last, and returns non-zero on success. */
#ifndef VESK_PLUGIN_H
#define VESK_PLUGIN_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

#define VESK_PLUGIN_API_VERSION 1
#define VESK_PLUGIN_ERRBUF_SIZE 256
#define VESK_PLUGIN_NAME_SIZE 260
#define VESK_PLUGIN_MAX_DEVICES 10

typedef struct plugin_device_entry {
    char name[512];
    char description[512];
    struct plugin_device_entry *next;
} plugin_device_entry;

typedef void *plugin_instance;

typedef int (*GetPluginApiVersion_t)(void);
typedef int (*GetPluginName_t)(char *name, unsigned size);
typedef int (*GetDeviceList_t)(plugin_device_entry **first, char *errbuf, unsigned size);
typedef void (*FreeDeviceList_t)(plugin_device_entry *first);
typedef int (*OpenInstance_t)(const char *device, plugin_instance *instance, char *errbuf, unsigned size);
typedef void (*CloseInstance_t)(plugin_instance instance);
typedef int (*GetLinkType_t)(plugin_instance instance);
typedef int (*GetSupportedDlts_t)(plugin_instance instance, uint32_t *types, unsigned bytes, unsigned *count);
typedef int (*GetStats_t)(plugin_instance instance, uint32_t *received, uint32_t *dropped, char *errbuf,
                          unsigned size);
typedef int (*SetPacketFilter_t)(plugin_instance instance, const bpf_instruction *instructions, unsigned bytes,
                                 char *errbuf, unsigned size);
typedef int (*SetReadTimeout_t)(plugin_instance instance, int milliseconds, char *errbuf, unsigned size);
/* A call may deliver no packet (either pointer NULL). The header: seconds,
   microseconds, captured length, wire length. */
typedef int (*GetNextPacket_t)(plugin_instance instance, const vesk_packet_header **header,
                               const unsigned char **data, char *errbuf, unsigned size);
typedef int (*GetReadEvent_t)(plugin_instance instance, vesk_os_handle *event, char *errbuf, unsigned size);
typedef int (*InjectPacket_t)(plugin_instance instance, const void *data, unsigned size_of_data, char *errbuf,
                              unsigned size);
typedef int (*SetDirection_t)(plugin_instance instance, int direction, char *errbuf, unsigned size);
typedef int (*SetDatalink_t)(plugin_instance instance, int dlt, char *errbuf, unsigned size);
typedef int (*IsNonBlocking_t)(plugin_instance instance, int *nonblocking, char *errbuf, unsigned size);
typedef int (*SetNonBlocking_t)(plugin_instance instance, int nonblocking, char *errbuf, unsigned size);
typedef int (*SetBufferSize_t)(plugin_instance instance, int bytes, char *errbuf, unsigned size);
typedef int (*SetMode_t)(plugin_instance instance, int mode, char *errbuf, unsigned size);
typedef int (*SetMinToCopy_t)(plugin_instance instance, int bytes, char *errbuf, unsigned size);

VESK_END_DECLS

#endif
