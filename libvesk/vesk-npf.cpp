// The local-adapter kind of capture handle: capture through the adapter
// layer on the packet driver or an AirVesk adapter. Creation and
// activation, the read loop over the driver's record blocks, the Windows
// extensions, and the answers about devices that need no handle (device
// list, network of a device, default device).
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <vector>

#include "filter/bpf-int.h"
#include "packet/packet-int.h"
#include "packet/records.h"
#include "platform/error-text.h"
#include "remote/remote-int.h"
#include "vesk-int.h"

namespace {

npf_private *priv_of(vesk_t *p) { return static_cast<npf_private *>(p->priv); }

void last_error_text(char *buffer)
{
    format_win32_error(static_cast<uint32_t>(platform_last_error()), buffer);
}

// "<prefix>: <the last error's text>" into the handle's error buffer.
void fail_with_last_error(vesk_t *p, const char *prefix)
{
    char text[VESK_ERRBUF_SIZE + 1];
    last_error_text(text);
    vesk_format(p->errbuf, sizeof p->errbuf, "%s: %s", prefix, text);
}

int fail_text(vesk_t *p, const char *text)
{
    vesk_copy_text(p->errbuf, sizeof p->errbuf, text);
    return -1;
}

int npf_activate_op(vesk_t *p);

} // namespace

// ---- Operations of an activated handle ----

extern "C" int npf_read_op(vesk_t *p, int count, vesk_handler callback, unsigned char *user)
{
    npf_private *pw = priv_of(p);
    const uint8_t *at;
    uint32_t left;
    if (p->buffer_left == 0) {
        if (p->break_loop) {
            p->break_loop = 0;
            return VESK_ERROR_BREAK;
        }
        PacketBuffer packet = {};
        PacketInitPacket(&packet, p->buffer, p->bufsize);
        if (!PacketReceivePacket(pw->adapter, &packet, 1))
            return fail_text(p, "read error: PacketReceivePacket failed");
        at = p->buffer;
        left = packet.bytes_received <= p->bufsize ? packet.bytes_received : p->bufsize;
    } else {
        at = p->buffer_pos;
        left = static_cast<uint32_t>(p->buffer_left);
    }

    // Sampling with a value of 0 or less would divide by zero or pass
    // everything: no sampling then.
    const int method = p->sampling.value > 0 ? p->sampling.method : VESK_SAMPLE_NONE;
    const bool user_filter = !pw->filtering_in_kernel && p->fcode.instructions != nullptr;
    const uint32_t snapshot = p->snapshot > 0 ? static_cast<uint32_t>(p->snapshot) : UINT32_MAX;
    int delivered = 0;
    npf_record record;
    while (npf_record_at(at, left, &record)) {
        if (p->break_loop) {
            if (delivered > 0)
                break;
            // Nothing delivered yet: the break is this call's answer, and
            // the records stay for the next one.
            p->break_loop = 0;
            p->buffer_pos = const_cast<uint8_t *>(at);
            p->buffer_left = static_cast<int>(left);
            return VESK_ERROR_BREAK;
        }
        vesk_packet_header header;
        memcpy(&header, record.header, sizeof header);
        const uint32_t next = record.next < left ? record.next : left;
        bool pass = true;
        // The same cut the driver makes: to the snapshot, and to what the
        // filter asks for.
        if (header.captured_length > snapshot)
            header.captured_length = snapshot;
        if (user_filter) {
            uint32_t keep = run_filter_program(p, record.data, header.wire_length, header.captured_length);
            if (keep == 0)
                pass = false;
            else if (keep < header.captured_length)
                header.captured_length = keep;
        }
        if (pass && method == VESK_SAMPLE_FIRST_OF_N) {
            pw->sample_count = (pw->sample_count + 1) % p->sampling.value;
            pass = pw->sample_count == 0;
        } else if (pass && method == VESK_SAMPLE_FIRST_AFTER_MS) {
            int32_t sec = static_cast<int32_t>(header.ts_seconds);
            int32_t usec = static_cast<int32_t>(header.ts_microseconds);
            if (sec < pw->sample_time_sec || (sec == pw->sample_time_sec && usec < pw->sample_time_usec)) {
                pass = false;
            } else {
                int64_t until_usec = int64_t{usec} + int64_t{p->sampling.value % 1000} * 1000;
                int64_t until_sec = int64_t{sec} + p->sampling.value / 1000 + until_usec / 1000000;
                pw->sample_time_sec = static_cast<int>(until_sec);
                pw->sample_time_usec = static_cast<int>(until_usec % 1000000);
            }
        }
        at += next;
        left -= next;
        if (!pass)
            continue;
        callback(user, &header, record.data);
        delivered++;
        if (count > 0 && delivered >= count)
            break;
    }
    if (left == 0 || !npf_record_at(at, left, &record)) {
        p->buffer_left = 0;
    } else {
        p->buffer_pos = const_cast<uint8_t *>(at);
        p->buffer_left = static_cast<int>(left);
    }
    return delivered;
}

namespace {

int npf_inject_op(vesk_t *p, const void *bytes, int size)
{
    if (size < 0)
        return fail_text(p, "send error: PacketSendPacket failed");
    PacketBuffer packet = {};
    PacketInitPacket(&packet, const_cast<void *>(bytes), static_cast<uint32_t>(size));
    if (!PacketSendPacket(priv_of(p)->adapter, &packet, 1))
        return fail_text(p, "send error: PacketSendPacket failed");
    return size;
}

int npf_setfilter_op(vesk_t *p, bpf_program *program)
{
    npf_private *pw = priv_of(p);
    if (program != nullptr && PacketSetBpf(pw->adapter, program)) {
        pw->filtering_in_kernel = 1;
        p->buffer_left = 0; // read under the old filter
        return 0;
    }
    if (install_filter_program(p, program) < 0)
        return -1;
    pw->filtering_in_kernel = 0;
    return 0;
}

int npf_getnonblock_op(vesk_t *p) { return priv_of(p)->nonblock; }

int npf_setnonblock_op(vesk_t *p, int on)
{
    npf_private *pw = priv_of(p);
    int timeout = on ? -1 : p->opt.timeout;
    if (!PacketSetReadTimeout(pw->adapter, timeout)) {
        fail_with_last_error(p, "PacketSetReadTimeout");
        return -1;
    }
    pw->nonblock = timeout == -1;
    return 0;
}

int npf_stats_op(vesk_t *p, vesk_stat *stat)
{
    PacketStats counts = {};
    if (!PacketGetStats(priv_of(p)->adapter, &counts)) {
        fail_with_last_error(p, "PacketGetStats error");
        return -1;
    }
    stat->ps_recv = counts.received;
    stat->ps_drop = counts.dropped;
    stat->ps_ifdrop = 0;
    VESK_TRACE(3, "ps->ps_recv: %u, ps->ps_drop: %u\n", stat->ps_recv, stat->ps_drop);
    return 0;
}

vesk_stat *npf_stats_ex_op(vesk_t *p, int *size)
{
    *size = static_cast<int>(sizeof(vesk_stat));
    PacketStats counts = {};
    if (!PacketGetStatsEx(priv_of(p)->adapter, &counts)) {
        fail_with_last_error(p, "PacketGetStatsEx error");
        return nullptr;
    }
    p->stat_block.ps_recv = counts.received;
    p->stat_block.ps_drop = counts.dropped;
    p->stat_block.ps_ifdrop = counts.if_dropped;
    p->stat_block.ps_capt = counts.captured;
    return &p->stat_block;
}

int npf_setbuff_op(vesk_t *p, int bytes)
{
    if (!PacketSetBuff(priv_of(p)->adapter, bytes))
        return fail_text(p, "driver error: not enough memory to allocate the kernel buffer");
    return 0;
}

int npf_setmode_op(vesk_t *p, int mode)
{
    if (!PacketSetMode(priv_of(p)->adapter, mode))
        return fail_text(p, "driver error: working mode not recognized");
    return 0;
}

int npf_setmintocopy_op(vesk_t *p, int bytes)
{
    if (!PacketSetMinToCopy(priv_of(p)->adapter, bytes))
        return fail_text(p, "driver error: unable to set the requested mintocopy size");
    return 0;
}

vesk_os_handle npf_getevent_op(vesk_t *p) { return PacketGetReadEvent(priv_of(p)->adapter); }

// One OID request with `*length` data bytes; `*length` becomes the length
// that came back (at most the one given).
int oid_request(vesk_t *p, int set, uint32_t oid, void *data, size_t *length)
{
    if (*length > UINT32_MAX - sizeof(PacketOidRequestData) - 12)
        return fail_text(p, "Couldn't allocate argument buffer for PacketRequest");
    std::vector<uint8_t> block;
    try {
        block.assign(sizeof(PacketOidRequestData) + *length + 12, 0);
    } catch (...) {
        return fail_text(p, "Couldn't allocate argument buffer for PacketRequest");
    }
    auto *request = reinterpret_cast<PacketOidRequestData *>(block.data());
    request->oid = oid;
    request->length = static_cast<uint32_t>(*length);
    if (set && *length != 0)
        memcpy(request->data, data, *length);
    if (!PacketRequest(priv_of(p)->adapter, set, request)) {
        fail_with_last_error(p, "Error calling PacketRequest");
        return -1;
    }
    size_t got = request->length < *length ? request->length : *length;
    if (!set && got != 0)
        memcpy(data, request->data, got);
    *length = got;
    return 0;
}

int npf_oid_get_request_op(vesk_t *p, uint32_t oid, void *data, size_t *length)
{
    return oid_request(p, 0, oid, data, length);
}

int npf_oid_set_request_op(vesk_t *p, uint32_t oid, const void *data, size_t *length)
{
    return oid_request(p, 1, oid, const_cast<void *>(data), length);
}

unsigned npf_sendqueue_transmit_op(vesk_t *p, vesk_sendqueue *queue, int sync)
{
    PacketAdapter *adapter = priv_of(p)->adapter;
    if (adapter == nullptr) {
        fail_text(p, "Cannot transmit a queue to an offline capture or to a capture-card port");
        return 0;
    }
    uint32_t sent = PacketSendPackets(adapter, queue->buffer, queue->used, sync);
    if (sent != queue->used)
        fail_with_last_error(p, "Error opening adapter");
    return sent;
}

int npf_setuserbuffer_op(vesk_t *p, int bytes)
{
    if (bytes <= 0) {
        vesk_format(p->errbuf, sizeof p->errbuf, "Error: invalid size %d", bytes);
        return -1;
    }
    auto *buffer = static_cast<unsigned char *>(malloc(static_cast<size_t>(bytes)));
    if (buffer == nullptr)
        return fail_text(p, "Error: not enough memory");
    free(p->buffer);
    p->buffer = buffer;
    p->bufsize = static_cast<uint32_t>(bytes);
    p->buffer_pos = nullptr;
    p->buffer_left = 0;
    return 0;
}

int npf_live_dump_op(vesk_t *p, char *file, int max_size, int max_packets)
{
    PacketAdapter *adapter = priv_of(p)->adapter;
    if (!PacketSetMode(adapter, PACKET_MODE_DUMP))
        return fail_text(p, "Error setting dump mode");
    if (file == nullptr || !PacketSetDumpName(adapter, file, static_cast<int>(strlen(file))))
        return fail_text(p, "Error setting kernel dump file name");
    if (!PacketSetDumpLimits(adapter, static_cast<uint32_t>(max_size), static_cast<uint32_t>(max_packets)))
        return fail_text(p, "Error setting dump limit");
    return 0;
}

int npf_live_dump_ended_op(vesk_t *p, int sync) { return PacketIsDumpEnded(priv_of(p)->adapter, sync); }

void *npf_get_airvesk_handle_op(vesk_t *p) { return PacketGetAirVeskHandle(priv_of(p)->adapter); }

// Safe to run more than once: after a failed activation and again when the
// handle is closed.
void npf_cleanup_op(vesk_t *p)
{
    npf_private *pw = priv_of(p);
    if (pw->adapter != nullptr) {
        PacketCloseAdapter(pw->adapter);
        pw->adapter = nullptr;
    }
    if (pw->rfmon_started) {
        npf_enable_monitor_mode(p->opt.device, 0);
        pw->rfmon_started = 0;
    }
    p->adapter_handle = VESK_INVALID_HANDLE;
    cleanup_live_handle(p);
}

int airvesk_set_datalink_op(vesk_t *p, int dlt)
{
    void *handle = PacketGetAirVeskHandle(priv_of(p)->adapter);
    AirveskSetLinkType_t set_link_type = g_airvesk.AirveskSetLinkType;
    VESK_TRACE(2, "hnd: %p, g_PAirveskSetLinkType: %p\n", handle, reinterpret_cast<void *>(set_link_type));
    if (handle == nullptr)
        return fail_text(p, "handle from PacketGetAirVeskHandle() is NULL");
    if (set_link_type == nullptr)
        return fail_text(p, "(*g_PAirveskSetLinkType) is NULL");
    uint32_t type;
    switch (dlt) {
    case 105:
        type = AIRVESK_LT_802_11;
        VESK_TRACE(2, "DLT_IEEE802_11\n");
        break;
    case 127:
        type = AIRVESK_LT_802_11_PLUS_RADIO;
        VESK_TRACE(2, "DLT_IEEE802_11_RADIO\n");
        break;
    case 192:
        type = AIRVESK_LT_802_11_PLUS_PPI;
        VESK_TRACE(2, "DLT_PPI\n");
        break;
    default:
        vesk_format(p->errbuf, sizeof p->errbuf, "Unsupported dlt: %d\n", dlt);
        VESK_TRACE(2, "%s", p->errbuf);
        return -1;
    }
    if (!set_link_type(handle, type)) {
        AirveskGetLastError_t last_error = g_airvesk.AirveskGetLastError;
        vesk_format(p->errbuf, sizeof p->errbuf, "(*g_PAirveskSetLinkType)() failed: %s\n",
                    last_error != nullptr ? last_error(handle) : "");
        VESK_TRACE(2, "%s", p->errbuf);
        return -1;
    }
    p->linktype = dlt;
    return 0;
}

int npf_can_set_rfmon_op(vesk_t *p) { return npf_monitor_mode_available(p->opt.device) == 1 ? 1 : 0; }

int link_type_of_medium(int32_t medium)
{
    switch (medium) {
    case 0:
        return 1;
    case 1:
        return 6;
    case 2:
        return 10;
    case 6:
    case 7:
        return 7;
    case 8:
        return 11;
    case -1:
        return 0;
    case -2:
        return 104;
    case -3:
        return 50;
    case -4:
        return 105;
    case -5:
        return 127;
    case -6:
        return 192;
    default:
        return 1;
    }
}

// Fails activation after the adapter is open.
int give_up(vesk_t *p)
{
    npf_cleanup_op(p);
    return -1;
}

int npf_activate_op(vesk_t *p)
{
    npf_private *pw = priv_of(p);
    const char *device = p->opt.device;
    if (p->opt.rfmon) {
        if (npf_monitor_mode_state(device) == 1) {
            pw->rfmon_started = 0;
        } else {
            int rc = npf_enable_monitor_mode(device, 1);
            if (rc != 1) {
                pw->rfmon_started = 0;
                return rc != 0 ? -1 : VESK_ERROR_RFMON_UNSUPPORTED;
            }
            pw->rfmon_started = 1;
        }
    }
    (void)PacketGetVersion();
    vesk_wsockinit();

    VESK_TRACE(2, "calling PacketOpenAdapter (\"%s\")\n", source_without_userinfo(device).c_str());
    pw->adapter = packet_open_adapter_narrow(device);
    if (pw->adapter == nullptr) {
        const int code = platform_last_error();
        char text[VESK_ERRBUF_SIZE + 1];
        last_error_text(text);
        if (pw->rfmon_started) {
            npf_enable_monitor_mode(device, 0);
            pw->rfmon_started = 0;
        }
        vesk_format(p->errbuf, sizeof p->errbuf, "Error opening adapter: %s", text);
        // An adapter the layer does not know is no such device, so that a
        // caller can tell it from a failure of an adapter that exists.
        return code == ERROR_BAD_UNIT ? VESK_ERROR_NO_DEVICE : -1;
    }

    PacketNetType type = {};
    if (!PacketGetNetType(pw->adapter, &type)) {
        fail_with_last_error(p, "Cannot determine the network type");
        return give_up(p);
    }
    p->linktype = link_type_of_medium(type.medium);
    if (type.medium == 0) {
        auto *list = static_cast<uint32_t *>(malloc(2 * sizeof(uint32_t)));
        if (list != nullptr) {
            list[0] = 1;
            list[1] = 143;
            p->dlt_list = list;
            p->dlt_count = 2;
        }
    }

    if (p->snapshot <= 0 || p->snapshot > VESK_MAX_SNAPSHOT)
        p->snapshot = VESK_MAX_SNAPSHOT;

    if (!PacketSetHwFilter(pw->adapter, p->opt.promisc ? NDIS_PACKET_TYPE_PROMISCUOUS : NDIS_PACKET_TYPE_ALL_LOCAL)) {
        fail_text(p, p->opt.promisc ? "failed to set hardware filter to promiscuous mode"
                                    : "failed to set hardware filter to non-promiscuous mode");
        return give_up(p);
    }

    p->bufsize = 256000;
    if (p->opt.buffer_size == 0)
        p->opt.buffer_size = 1000000;
    if (!PacketSetBuff(pw->adapter, p->opt.buffer_size)) {
        fail_text(p, "driver error: not enough memory to allocate the kernel buffer");
        return give_up(p);
    }

    p->buffer = static_cast<unsigned char *>(malloc(p->bufsize));
    if (p->buffer == nullptr) {
        format_errno_message(p->errbuf, sizeof p->errbuf, errno, "malloc");
        return give_up(p);
    }

    if (!PacketSetMinToCopy(pw->adapter, p->opt.immediate_mode ? 0 : 16000)) {
        fail_with_last_error(p, "Error calling PacketSetMinToCopy");
        return give_up(p);
    }

    PacketSetReadTimeout(pw->adapter, p->opt.timeout);

    if (p->opt.no_local_capture && !PacketSetLoopbackBehavior(pw->adapter, 1)) {
        fail_text(p, "Unable to disable the capture of loopback packets.");
        return give_up(p);
    }

    p->read_op = npf_read_op;
    p->setfilter_op = npf_setfilter_op;
    p->inject_op = npf_inject_op;
    p->getnonblock_op = npf_getnonblock_op;
    p->setnonblock_op = npf_setnonblock_op;
    p->stats_op = npf_stats_op;
    p->stats_ex_op = npf_stats_ex_op;
    p->setbuff_op = npf_setbuff_op;
    p->setmode_op = npf_setmode_op;
    p->setmintocopy_op = npf_setmintocopy_op;
    p->getevent_op = npf_getevent_op;
    p->oid_get_request_op = npf_oid_get_request_op;
    p->oid_set_request_op = npf_oid_set_request_op;
    p->sendqueue_transmit_op = npf_sendqueue_transmit_op;
    p->setuserbuffer_op = npf_setuserbuffer_op;
    p->live_dump_op = npf_live_dump_op;
    p->live_dump_ended_op = npf_live_dump_ended_op;
    p->get_airvesk_handle_op = npf_get_airvesk_handle_op;
    p->cleanup_op = npf_cleanup_op;
    p->setdirection_op = nullptr;
    p->set_datalink_op = nullptr;

    if (pw->adapter->kind_flags == PACKET_ADAPTER_AIRVESK) {
        p->set_datalink_op = airvesk_set_datalink_op;
        auto *list = static_cast<uint32_t *>(malloc(4 * sizeof(uint32_t)));
        if (list != nullptr) {
            list[0] = 143;
            list[1] = 105;
            list[2] = 127;
            list[3] = 192;
            free(p->dlt_list);
            p->dlt_list = list;
            p->dlt_count = 4;
        }
        VESK_TRACE(2, "p->dlt_list: %p, p->dlt_count: %d\n", static_cast<void *>(p->dlt_list), p->dlt_count);
    }

    p->adapter_handle = pw->adapter->device;
    return 0;
}

// ---- Device lists ----

// Only an address that is there: an entry's netmask or broadcast may be
// left empty.
const struct sockaddr *present(const struct sockaddr_storage &s)
{
    return s.ss_family != 0 ? reinterpret_cast<const struct sockaddr *>(&s) : nullptr;
}

} // namespace

extern "C" int npf_monitor_mode_available(const char *) { return 0; }
extern "C" int npf_enable_monitor_mode(const char *, int) { return 0; }
extern "C" int npf_monitor_mode_state(const char *) { return -1; }

extern "C" vesk_t *npf_create(const char *device, char *errbuf)
{
    VESK_TRACE(2, "device: %s, len: %d\n", device, static_cast<int>(strlen(device)));
    vesk_t *p = create_live_handle(errbuf, sizeof(npf_private));
    if (p == nullptr)
        return nullptr;
    p->activate_op = npf_activate_op;
    p->can_set_rfmon_op = npf_can_set_rfmon_op;
    return p;
}

extern "C" int npf_add_adapter(vesk_device **list, const char *name, uint32_t flags, const char *description,
                               char *errbuf)
{
    (void)flags;
    vesk_device *dev = add_dev(list, name, 0, description, errbuf);
    if (dev == nullptr)
        return -1;
    PacketAdapterAddress entries[16];
    memset(entries, 0, sizeof entries);
    int32_t count = 16;
    if (!packet_get_net_info_narrow(name, entries, &count)) {
        VESK_TRACE(3, "PacketGetNetInfoEx() returned no addresses.\n");
        return 0;
    }
    VESK_TRACE(3, "PacketGetNetInfoEx (\"%s\") returned %ld addresses.\n", name, static_cast<long>(count));
    for (int32_t i = count - 1; i >= 0; i--) {
        const PacketAdapterAddress &a = entries[i];
        if (add_dev_address(dev, present(a.address), sizeof a.address, present(a.netmask), sizeof a.netmask,
                            present(a.broadcast), sizeof a.broadcast, nullptr, 0, errbuf) == -1)
            return -1;
    }
    return 0;
}

extern "C" int npf_findalldevs(vesk_device **list, char *errbuf)
{
    uint32_t size = 0;
    if (!PacketGetAdapterNames(nullptr, &size)) {
        int code = platform_last_error();
        if (code != ERROR_INSUFFICIENT_BUFFER) {
            char text[VESK_ERRBUF_SIZE + 1];
            format_win32_error(static_cast<uint32_t>(code), text);
            vesk_format(errbuf, VESK_ERRBUF_SIZE, "PacketGetAdapterNames: %s", text);
            return -1;
        }
    }
    if (size == 0)
        return 0;
    // Room for two more NULs, so that a list cut short still ends.
    char *names = static_cast<char *>(calloc(1, size_t{size} + 2));
    if (names == nullptr) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "Cannot allocate enough memory to list the adapters.");
        return -1;
    }
    if (!PacketGetAdapterNames(names, &size)) {
        char text[VESK_ERRBUF_SIZE + 1];
        last_error_text(text);
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "PacketGetAdapterNames: %s", text);
        free(names);
        return -1;
    }
    // Names up to the first empty one, then the descriptions.
    const char *end = names + size;
    const char *description = names;
    while (description < end && *description != '\0')
        description += strlen(description) + 1;
    if (description < end)
        description++;
    int rc = 0;
    for (const char *name = names; name < end && *name != '\0'; name += strlen(name) + 1) {
        const char *this_description = description < end ? description : "";
        if (npf_add_adapter(list, name, 0, this_description, errbuf) == -1) {
            rc = -1;
            break;
        }
        if (description < end)
            description += strlen(description) + 1;
    }
    free(names);
    return rc;
}

extern "C" PacketAdapter *vesk_get_adapter(vesk_t *p)
{
    if (p == nullptr || p->activate_op != npf_activate_op)
        return nullptr;
    return priv_of(p)->adapter;
}

extern "C" int vesk_lookupnet(const char *device, uint32_t *net, uint32_t *mask, char *errbuf)
{
    *net = 0;
    *mask = 0;
    PacketAdapterAddress entries[16];
    memset(entries, 0, sizeof entries);
    int32_t count = 16;
    if (device == nullptr || !packet_get_net_info_narrow(device, entries, &count)) {
        char text[VESK_ERRBUF_SIZE + 1];
        last_error_text(text);
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "%s: PacketGetNetInfoEx failed: %s", device != nullptr ? device : "",
                    text);
        return -1;
    }
    VESK_TRACE(3, "PacketGetNetInfoEx (\"%s\") returned %ld addresses.\n", source_without_userinfo(device).c_str(),
               static_cast<long>(count));
    for (int32_t i = 0; i < count; i++) {
        if (entries[i].address.ss_family != AF_INET)
            continue;
        const auto *address = reinterpret_cast<const struct sockaddr_in *>(&entries[i].address);
        const auto *netmask = reinterpret_cast<const struct sockaddr_in *>(&entries[i].netmask);
        *mask = netmask->sin_addr.s_addr;
        *net = address->sin_addr.s_addr & *mask;
        return 0;
    }
    vesk_format(errbuf, VESK_ERRBUF_SIZE, "%s: no IPv4 address assigned", device);
    return -1;
}

extern "C" char *vesk_lookupdev(char *errbuf)
{
    // The names come as 8-bit texts; the answer gives the names widened to
    // 16 bits, then as many 8-bit descriptions.
    static char result[16384];
    const uint32_t work_size = 16384;
    char *names = static_cast<char *>(calloc(1, work_size));
    if (names == nullptr) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "memory allocation failure");
        return nullptr;
    }
    uint32_t size = 8192;
    if (!PacketGetAdapterNames(names, &size)) {
        char text[VESK_ERRBUF_SIZE + 1];
        last_error_text(text);
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "PacketGetAdapterNames: %s", text);
        free(names);
        return nullptr;
    }
    memset(result, 0, sizeof result);
    const char *end = names + 8192;
    size_t space = sizeof result;
    size_t out = 0;
    int copied = 0;
    const char *in = names;
    // Names, up to and including the empty one that ends them.
    for (;;) {
        size_t length = strnlen(in, static_cast<size_t>(end - in));
        if (in + length >= end || 2 * (length + 1) > space)
            break;
        for (size_t i = 0; i <= length; i++) {
            int16_t wide = static_cast<int16_t>(static_cast<signed char>(in[i]));
            memcpy(result + out, &wide, 2);
            out += 2;
        }
        space -= 2 * (length + 1);
        copied++;
        in += length + 1;
        if (length == 0)
            break;
    }
    // As many descriptions: they start after the empty name.
    in = names;
    while (in < end && *in != '\0')
        in += strnlen(in, static_cast<size_t>(end - in)) + 1;
    in++;
    for (int i = 0; i < copied && in < end; i++) {
        size_t length = strnlen(in, static_cast<size_t>(end - in));
        if (in + length >= end || length + 1 > space)
            break;
        memcpy(result + out, in, length + 1);
        out += length + 1;
        space -= length + 1;
        in += length + 1;
    }
    free(names);
    return result;
}
