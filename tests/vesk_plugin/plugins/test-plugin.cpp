// A capture plug-in for the tests, built in several variants:
//   PLUGIN_FULL      every export; devices <tag>-0 and <tag>-1 (opening
//                    <tag>-1 fails); link types 1 and 105
//   PLUGIN_READER    the required exports and GetNextPacket; 12 devices
//   (neither)        the required exports only; one device
//   PLUGIN_VERSION   the interface version it reports (default 1)
//   PLUGIN_HALF_DLT  SetDatalink without GetSupportedDlts
// Every instance offers six 60-byte packets (byte 0 is the number, the
// time stamp 1000 + number seconds); every other GetNextPacket call
// delivers none.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>

#include "vesk/plugin.h"

#define EXPORT extern "C" __attribute__((visibility("default")))

#ifndef PLUGIN_VERSION
#define PLUGIN_VERSION 1
#endif

namespace {

struct instance {
    int next = 0;
    bool gap = false;
    int event = -1;
    int timeout = 0;
    int nonblock = 0;
    int dlt = 1;
    vesk_packet_header header = {};
    unsigned char data[60] = {};
};

std::atomic<int> next_packet_calls{0};

#if defined(PLUGIN_READER)
const int device_count = 12;
#elif defined(PLUGIN_FULL)
const int device_count = 2;
#else
const int device_count = 1;
#endif

void update_event(instance *i)
{
    uint64_t v = 1;
    if (i->next < 6)
        (void)!write(i->event, &v, sizeof v);
    else
        (void)!read(i->event, &v, sizeof v);
}

} // namespace

EXPORT int TestPluginNextPacketCalls(void) { return next_packet_calls.load(); }

EXPORT int GetPluginApiVersion(void) { return PLUGIN_VERSION; }

EXPORT int GetPluginName(char *name, unsigned size)
{
    snprintf(name, size, "Test plug-in %s", PLUGIN_TAG);
    return 1;
}

EXPORT int GetDeviceList(plugin_device_entry **first, char *, unsigned)
{
    plugin_device_entry *head = nullptr, **tail = &head;
    for (int i = 0; i < device_count; i++) {
        auto *e = static_cast<plugin_device_entry *>(calloc(1, sizeof(plugin_device_entry)));
        snprintf(e->name, sizeof e->name, "%s-%d", PLUGIN_TAG, i);
        snprintf(e->description, sizeof e->description, "Test device %d of %s", i, PLUGIN_TAG);
        *tail = e;
        tail = &e->next;
    }
    *first = head;
    return 1;
}

EXPORT void FreeDeviceList(plugin_device_entry *first)
{
    while (first != nullptr) {
        plugin_device_entry *next = first->next;
        free(first);
        first = next;
    }
}

EXPORT int OpenInstance(const char *device, plugin_instance *out, char *errbuf, unsigned size)
{
    if (strcmp(device, PLUGIN_TAG "-1") == 0 && device_count == 2) {
        snprintf(errbuf, size, "device %s is busy", device);
        return 0;
    }
    auto *i = new instance;
    i->event = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    update_event(i);
    *out = i;
    return 1;
}

EXPORT void CloseInstance(plugin_instance p)
{
    auto *i = static_cast<instance *>(p);
    close(i->event);
    delete i;
}

EXPORT int GetLinkType(plugin_instance p) { return static_cast<instance *>(p)->dlt; }

#if defined(PLUGIN_FULL) || defined(PLUGIN_READER)
EXPORT int GetNextPacket(plugin_instance p, const vesk_packet_header **header, const unsigned char **data, char *,
                         unsigned)
{
    next_packet_calls++;
    auto *i = static_cast<instance *>(p);
    *header = nullptr;
    *data = nullptr;
    i->gap = !i->gap;
    if (i->gap || i->next >= 6)
        return 1;
    i->header = {1000u + static_cast<uint32_t>(i->next), 5, 60, 64};
    memset(i->data, 0, sizeof i->data);
    i->data[0] = static_cast<unsigned char>(i->next);
    i->next++;
    update_event(i);
    *header = &i->header;
    *data = i->data;
    return 1;
}

EXPORT int GetReadEvent(plugin_instance p, vesk_os_handle *event, char *, unsigned)
{
    *event = static_cast<instance *>(p)->event;
    return 1;
}
#endif

#if defined(PLUGIN_FULL)
EXPORT int GetSupportedDlts(plugin_instance, uint32_t *types, unsigned bytes, unsigned *count)
{
    // Needs room for three, so that the caller has to grow its buffer.
    if (bytes < 12)
        return 0;
    types[0] = 1;
    types[1] = 105;
    types[2] = 127;
    *count = 3;
    return 1;
}

EXPORT int SetDatalink(plugin_instance p, int dlt, char *errbuf, unsigned size)
{
    if (dlt != 1 && dlt != 105) {
        snprintf(errbuf, size, "link type %d refused", dlt);
        return 0;
    }
    static_cast<instance *>(p)->dlt = dlt;
    return 1;
}

EXPORT int GetStats(plugin_instance p, uint32_t *received, uint32_t *dropped, char *, unsigned)
{
    *received = static_cast<uint32_t>(static_cast<instance *>(p)->next);
    *dropped = 1;
    return 1;
}

EXPORT int SetPacketFilter(plugin_instance, const bpf_instruction *, unsigned bytes, char *errbuf, unsigned size)
{
    if (bytes % 8 != 0) {
        snprintf(errbuf, size, "bad filter");
        return 0;
    }
    return 1;
}

EXPORT int SetReadTimeout(plugin_instance p, int ms, char *, unsigned)
{
    static_cast<instance *>(p)->timeout = ms;
    return 1;
}

EXPORT int InjectPacket(plugin_instance, const void *, unsigned size_of_data, char *errbuf, unsigned size)
{
    if (size_of_data == 0) {
        snprintf(errbuf, size, "nothing to send");
        return 0;
    }
    return 1;
}

EXPORT int SetDirection(plugin_instance, int, char *, unsigned) { return 1; }

EXPORT int IsNonBlocking(plugin_instance p, int *flag, char *, unsigned)
{
    *flag = static_cast<instance *>(p)->nonblock;
    return 1;
}

EXPORT int SetNonBlocking(plugin_instance p, int flag, char *, unsigned)
{
    static_cast<instance *>(p)->nonblock = flag;
    return 1;
}

EXPORT int SetBufferSize(plugin_instance, int, char *, unsigned) { return 1; }
EXPORT int SetMode(plugin_instance, int, char *, unsigned) { return 1; }
EXPORT int SetMinToCopy(plugin_instance, int, char *, unsigned) { return 1; }
#endif

#if defined(PLUGIN_HALF_DLT)
EXPORT int SetDatalink(plugin_instance, int, char *, unsigned) { return 1; }
#endif
