// The handle API: creation, options and activation, the one-call openers,
// closing, packet delivery and the operations every kind of handle offers.
// Everything kind-specific is reached through the handle's operation slots.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <mutex>

#include "filter/bpf-int.h"
#include "platform/winsock.h"
#include "remote/remote-int.h"
#include "vesk-int.h"

// Capture sources asked, in order, whether a device is theirs; a device no
// source claims goes to the local adapters.
extern "C" const capture_source capture_sources[] = {
    {plugin_findalldevs, plugin_create},
    {nullptr, nullptr},
};

namespace {

const char activated_refusal[] = "can't perform  operation on activated capture";

// Dead handles: the operations a handle without a source refuses.
int dead_refuse(vesk_t *p, const char *text)
{
    vesk_copy_text(p->errbuf, sizeof p->errbuf, text);
    return -1;
}
int dead_stats_op(vesk_t *p, vesk_stat *)
{
    return dead_refuse(p, "Statistics aren't available from a vesk_open_dead vesk_t");
}
int dead_setbuff_op(vesk_t *p, int)
{
    return dead_refuse(p, "The kernel buffer size cannot be set on a vesk_open_dead vesk_t");
}
int dead_setmode_op(vesk_t *p, int)
{
    return dead_refuse(p, "impossible to set mode on a vesk_open_dead vesk_t");
}
int dead_setmintocopy_op(vesk_t *p, int)
{
    return dead_refuse(p, "The mintocopy parameter cannot be set on a vesk_open_dead vesk_t");
}
vesk_os_handle dead_getevent_op(vesk_t *p)
{
    dead_refuse(p, "A vesk_open_dead vesk_t has no event handle");
    return VESK_INVALID_HANDLE;
}
int dead_oid_get_request_op(vesk_t *p, uint32_t, void *, size_t *)
{
    return dead_refuse(p, "An OID get request cannot be performed on a vesk_open_dead vesk_t");
}
int dead_oid_set_request_op(vesk_t *p, uint32_t, const void *, size_t *)
{
    return dead_refuse(p, "An OID set request cannot be performed on a vesk_open_dead vesk_t");
}
unsigned dead_sendqueue_transmit_op(vesk_t *p, vesk_sendqueue *, int)
{
    dead_refuse(p, "Packets cannot be transmitted on a vesk_open_dead vesk_t");
    return 0;
}
int dead_setuserbuffer_op(vesk_t *p, int)
{
    return dead_refuse(p, "The user buffer cannot be set on a vesk_open_dead vesk_t");
}
int dead_live_dump_op(vesk_t *p, char *, int, int)
{
    return dead_refuse(p, "Live packet dumping cannot be performed on a vesk_open_dead vesk_t");
}
int dead_live_dump_ended_op(vesk_t *p, int)
{
    return dead_refuse(p, "Live packet dumping cannot be performed on a vesk_open_dead vesk_t");
}
void *dead_get_airvesk_handle_op(vesk_t *)
{
    return nullptr;
}
void dead_cleanup_op(vesk_t *) {}

// A dead handle has no source to read, send to or filter on; these slots
// refuse like the defaults of an activated handle instead of being empty.
int dead_read_op(vesk_t *p, int, vesk_handler, unsigned char *) { return default_op_unsupported(p); }
int dead_inject_op(vesk_t *p, const void *, int) { return default_op_unsupported(p); }
int dead_setfilter_op(vesk_t *p, bpf_program *) { return default_op_unsupported(p); }
int dead_setnonblock_op(vesk_t *p, int) { return default_op_unsupported(p); }

// Counts what a capture-file read delivers, so that a dispatch that reaches
// the end of the file still reports the packets it handed out.
struct counting_user {
    vesk_handler callback;
    unsigned char *user;
    int delivered;
};

void counting_callback(unsigned char *user, const vesk_packet_header *header, const unsigned char *bytes)
{
    counting_user *c = reinterpret_cast<counting_user *>(user);
    c->delivered++;
    c->callback(c->user, header, bytes);
}

// 1 when the handle's read returns at once when no packet is there.
int in_nonblocking_mode(vesk_t *p)
{
    if (p->getnonblock_op == nullptr)
        return 0;
    char saved[sizeof p->errbuf];
    memcpy(saved, p->errbuf, sizeof saved);
    int nonblock = p->getnonblock_op(p);
    if (nonblock < 0)
        memcpy(p->errbuf, saved, sizeof saved); // the question is ours, not the caller's
    return nonblock == 1;
}

std::once_flag wsock_once;
int wsock_result = -1;

void wsock_start_once()
{
    if (platform_socket_startup(1, 1) != 0) {
        wsock_result = -1;
        return;
    }
    atexit(platform_socket_cleanup);
    int level = vesk_trace_level();
    if (level > 1) {
        parser_debug_level = level;
        if (optimizer_debug_level < level)
            optimizer_debug_level = level;
    }
    wsock_result = 0;
}

} // namespace

extern "C" int refuse_if_activated(vesk_t *p)
{
    if (!p->activated)
        return 0;
    vesk_copy_text(p->errbuf, sizeof p->errbuf, activated_refusal);
    return 1;
}

// ---- Creation and options ----

extern "C" vesk_t *vesk_create(const char *device, char *errbuf)
{
    if (device == nullptr)
        device = "any";
    // A name is a narrow string here. (A one-character name has a NUL second
    // byte; it is read as that one character and nothing behind it.)
    char *copy = strdup(device);
    if (copy == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
        return nullptr;
    }
    vesk_t *p = nullptr;
    bool claimed_by_source = false;
    for (const capture_source *source = capture_sources; source->create != nullptr; source++) {
        int claimed = 0;
        vesk_t *handle = source->create(copy, errbuf, &claimed);
        if (claimed) {
            p = handle;
            claimed_by_source = true;
            break;
        }
    }
    if (!claimed_by_source)
        p = npf_create(copy, errbuf);
    if (p == nullptr) {
        free(copy);
        return nullptr;
    }
    p->opt.device = copy;
    return p;
}

extern "C" int vesk_set_snaplen(vesk_t *p, int snaplen)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    p->snapshot = snaplen;
    return 0;
}

extern "C" int vesk_set_promisc(vesk_t *p, int promisc)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    p->opt.promisc = promisc;
    return 0;
}

extern "C" int vesk_set_rfmon(vesk_t *p, int rfmon)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    p->opt.rfmon = rfmon;
    return 0;
}

extern "C" int vesk_set_timeout(vesk_t *p, int timeout_ms)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    p->opt.timeout = timeout_ms;
    return 0;
}

extern "C" int vesk_set_immediate_mode(vesk_t *p, int immediate)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    p->opt.immediate_mode = immediate;
    return 0;
}

extern "C" int vesk_set_buffer_size(vesk_t *p, int bytes)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    if (bytes > 0)
        p->opt.buffer_size = bytes;
    return 0;
}

extern "C" int vesk_set_tstamp_type(vesk_t *p, int type)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    if (type < 0)
        return VESK_WARNING_TSTAMP_TYPE_UNSUPPORTED;
    bool accepted;
    if (p->tstamp_type_count == 0)
        accepted = type == VESK_TSTAMP_HOST;
    else
        accepted = std::find(p->tstamp_type_list, p->tstamp_type_list + p->tstamp_type_count, type) !=
                   p->tstamp_type_list + p->tstamp_type_count;
    if (!accepted)
        return VESK_WARNING_TSTAMP_TYPE_UNSUPPORTED;
    p->opt.tstamp_type = type;
    return 0;
}

extern "C" int vesk_set_tstamp_precision(vesk_t *p, int precision)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    if (precision < 0)
        return VESK_ERROR_TSTAMP_PRECISION_UNSUPPORTED;
    bool accepted;
    if (p->tstamp_precision_count == 0)
        accepted = precision == VESK_TSTAMP_PRECISION_MICRO;
    else
        accepted = std::find(p->tstamp_precision_list, p->tstamp_precision_list + p->tstamp_precision_count,
                             precision) != p->tstamp_precision_list + p->tstamp_precision_count;
    if (!accepted)
        return VESK_ERROR_TSTAMP_PRECISION_UNSUPPORTED;
    p->opt.tstamp_precision = precision;
    return 0;
}

extern "C" int vesk_get_tstamp_precision(vesk_t *p)
{
    return p->opt.tstamp_precision;
}

extern "C" int vesk_can_set_rfmon(vesk_t *p)
{
    // Handles created activated (files, dead handles) have no such question.
    if (p->can_set_rfmon_op == nullptr)
        return 0;
    return p->can_set_rfmon_op(p);
}

extern "C" int vesk_list_tstamp_types(vesk_t *p, int **list)
{
    if (p->tstamp_type_count == 0) {
        *list = nullptr;
        return 0;
    }
    int *copy = static_cast<int *>(malloc(sizeof(int) * static_cast<size_t>(p->tstamp_type_count)));
    if (copy == nullptr) {
        format_errno_message(p->errbuf, sizeof p->errbuf, errno, "malloc");
        return -1;
    }
    memcpy(copy, p->tstamp_type_list, sizeof(int) * static_cast<size_t>(p->tstamp_type_count));
    *list = copy;
    return p->tstamp_type_count;
}

extern "C" void vesk_free_tstamp_types(int *list)
{
    free(list);
}

// ---- Activation and the one-call forms ----

extern "C" int vesk_activate(vesk_t *p)
{
    if (refuse_if_activated(p))
        return VESK_ERROR_ALREADY_ACTIVATED;
    // A message left from before belongs to an earlier call, not to this one.
    p->errbuf[0] = '\0';
    int status = p->activate_op != nullptr ? p->activate_op(p) : default_op_unsupported(p);
    if (status >= 0) {
        if (p->opt.nonblock) {
            int rc = p->setnonblock_op(p, 1);
            if (rc < 0) {
                status = rc;
                p->cleanup_op(p);
            }
        }
        if (status >= 0) {
            p->activated = 1;
            return status;
        }
    }
    if (p->errbuf[0] == '\0')
        vesk_copy_text(p->errbuf, sizeof p->errbuf, vesk_statustostr(status));
    install_default_ops(p);
    return status;
}

extern "C" vesk_t *vesk_open_live(const char *source, int snaplen, int promisc, int timeout_ms, char *errbuf)
{
    if (source == nullptr)
        source = "any";
    int type = 0;
    if (vesk_parsesrcstr(source, &type, nullptr, nullptr, nullptr, errbuf) != 0)
        return nullptr;
    if (type == VESK_SOURCE_FILE) {
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, "unknown URL scheme \"file\"");
        return nullptr;
    }
    if (type == VESK_SOURCE_REMOTE)
        return vesk_open_remote(source, snaplen, promisc ? VESK_OPEN_PROMISCUOUS : 0, timeout_ms, nullptr,
                                errbuf);
    // A local device.
    static const char local_scheme[] = "rvesk://";
    const char *device = source;
    if (strncmp(device, local_scheme, sizeof local_scheme - 1) == 0)
        device += sizeof local_scheme - 1;

    // Messages name the device without any user information it carries.
    const std::string shown_name = source_without_userinfo(device);
    const char *shown = shown_name.c_str();
    vesk_t *p = vesk_create(device, errbuf);
    if (p == nullptr) {
        char text[VESK_ERRBUF_SIZE];
        vesk_copy_text(text, sizeof text, errbuf);
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "%s: %s", shown, text);
        return nullptr;
    }
    int status = vesk_set_snaplen(p, snaplen);
    if (status >= 0)
        status = vesk_set_promisc(p, promisc);
    if (status >= 0)
        status = vesk_set_timeout(p, timeout_ms);
    if (status >= 0)
        status = vesk_activate(p);
    if (status >= 0)
        return p;
    format_open_failure(errbuf, shown, status, p);
    vesk_close(p);
    return nullptr;
}

void format_open_failure(char *errbuf, const char *shown, int status, const vesk_t *p)
{
    if (status == VESK_ERROR)
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "%s: %s", shown, p->errbuf);
    else if (status == VESK_ERROR_NO_DEVICE || status == VESK_ERROR_PERMISSION ||
             status == VESK_ERROR_PROMISC_PERMISSION)
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "%s: %s (%s)", shown, vesk_statustostr(status), p->errbuf);
    else
        vesk_format(errbuf, VESK_ERRBUF_SIZE, "%s: %s", shown, vesk_statustostr(status));
}

extern "C" vesk_t *vesk_open_dead_with_tstamp_precision(int linktype, int snaplen, unsigned precision)
{
    if (precision >= 2)
        return nullptr;
    char errbuf[VESK_ERRBUF_SIZE];
    vesk_t *p = alloc_handle(errbuf, 0);
    if (p == nullptr)
        return nullptr;
    p->snapshot = snaplen;
    p->linktype = linktype;
    p->opt.tstamp_precision = static_cast<int>(precision);
    p->opt.tstamp_type = -1;
    install_default_ops(p);
    p->read_op = dead_read_op;
    p->inject_op = dead_inject_op;
    p->setfilter_op = dead_setfilter_op;
    p->setnonblock_op = dead_setnonblock_op;
    p->setdirection_op = nullptr;
    p->set_datalink_op = nullptr;
    p->can_set_rfmon_op = cannot_set_rfmon;
    p->stats_op = dead_stats_op;
    p->stats_ex_op = default_stats_ex_op;
    p->setbuff_op = dead_setbuff_op;
    p->setmode_op = dead_setmode_op;
    p->setmintocopy_op = dead_setmintocopy_op;
    p->getevent_op = dead_getevent_op;
    p->oid_get_request_op = dead_oid_get_request_op;
    p->oid_set_request_op = dead_oid_set_request_op;
    p->sendqueue_transmit_op = dead_sendqueue_transmit_op;
    p->setuserbuffer_op = dead_setuserbuffer_op;
    p->live_dump_op = dead_live_dump_op;
    p->live_dump_ended_op = dead_live_dump_ended_op;
    p->get_airvesk_handle_op = dead_get_airvesk_handle_op;
    p->cleanup_op = dead_cleanup_op;
    p->activated = 1;
    return p;
}

extern "C" vesk_t *vesk_open_dead(int linktype, int snaplen)
{
    return vesk_open_dead_with_tstamp_precision(linktype, snaplen, VESK_TSTAMP_PRECISION_MICRO);
}

extern "C" void vesk_close(vesk_t *p)
{
    if (p == nullptr)
        return;
    free(p->opt.device);
    p->opt.device = nullptr;
    if (p->cleanup_op != nullptr)
        p->cleanup_op(p);
    free(p);
}

extern "C" int vesk_snapshot(vesk_t *p)
{
    return p->activated ? p->snapshot : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" int vesk_bufsize(vesk_t *p)
{
    return p->activated ? static_cast<int>(p->bufsize) : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" int vesk_fileno(vesk_t *p)
{
    return static_cast<int>(p->adapter_handle);
}

extern "C" int vesk_wsockinit(void)
{
    std::call_once(wsock_once, wsock_start_once);
    return wsock_result;
}

// ---- Delivery ----

extern "C" int vesk_loop(vesk_t *p, int count, vesk_handler callback, unsigned char *user)
{
    for (;;) {
        int n;
        if (p->savefile != nullptr) {
            n = p->read_op(p, count, callback, user);
        } else {
            // A read time-out does not end the loop; in non-blocking mode a
            // read with nothing to deliver returns at once, and so does the
            // loop, instead of spinning.
            do {
                n = p->read_op(p, count, callback, user);
            } while (n == 0 && !in_nonblocking_mode(p));
        }
        if (n <= 0)
            return n;
        if (count > 0) {
            count -= n;
            if (count <= 0)
                return 0;
        }
    }
}

extern "C" int vesk_dispatch(vesk_t *p, int count, vesk_handler callback, unsigned char *user)
{
    if (p->savefile == nullptr)
        return p->read_op(p, count, callback, user);
    // The end of a file ends the read with 0 even when it delivered packets:
    // report those, and the end on the next call.
    counting_user counter{callback, user, 0};
    int n = p->read_op(p, count, counting_callback, reinterpret_cast<unsigned char *>(&counter));
    if (n == 0 && counter.delivered > 0)
        return counter.delivered;
    return n;
}

extern "C" const unsigned char *vesk_next(vesk_t *p, vesk_packet_header *header)
{
    const unsigned char *data = nullptr;
    single_packet_record record{header, &data, p};
    int n = vesk_dispatch(p, 1, p->single_packet_callback, reinterpret_cast<unsigned char *>(&record));
    return n > 0 ? data : nullptr;
}

extern "C" int vesk_next_ex(vesk_t *p, vesk_packet_header **header, const unsigned char **data)
{
    single_packet_record record{&p->packet_header, data, p};
    *header = &p->packet_header;
    int n = p->read_op(p, 1, p->single_packet_callback, reinterpret_cast<unsigned char *>(&record));
    if (p->savefile != nullptr && n == 0)
        return VESK_ERROR_BREAK; // end of the file
    return n;
}

extern "C" void vesk_breakloop(vesk_t *p)
{
    p->break_loop = 1;
}

// ---- Sending and statistics ----

extern "C" int vesk_inject(vesk_t *p, const void *bytes, int size)
{
    return p->inject_op(p, bytes, size);
}

extern "C" int vesk_sendpacket(vesk_t *p, const unsigned char *bytes, int size)
{
    return p->inject_op(p, bytes, size) == -1 ? -1 : 0;
}

extern "C" int vesk_stats(vesk_t *p, vesk_stat *stat)
{
    return p->stats_op(p, stat);
}

// ---- Filters and direction ----

extern "C" int vesk_setfilter(vesk_t *p, bpf_program *program)
{
    return p->setfilter_op(p, program);
}

extern "C" int vesk_offline_filter(const bpf_program *program, const vesk_packet_header *header,
                                   const unsigned char *bytes)
{
    if (program == nullptr || program->instructions == nullptr || program->length == 0)
        return 0;
    // The program's length is known here, so the machine can hold every jump
    // to it as well.
    return static_cast<int>(bpf_filter_checked(program->instructions, program->length, bytes,
                                               header->wire_length, header->captured_length));
}

extern "C" int vesk_setdirection(vesk_t *p, int direction)
{
    if (p->setdirection_op == nullptr) {
        vesk_copy_text(p->errbuf, sizeof p->errbuf, "Setting direction is not implemented on this platform");
        return -1;
    }
    return p->setdirection_op(p, direction);
}

// ---- Non-blocking mode ----

extern "C" int vesk_getnonblock(vesk_t *p, char *errbuf)
{
    int rc = p->getnonblock_op(p);
    if (rc < 0)
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, p->errbuf);
    return rc;
}

extern "C" int vesk_setnonblock(vesk_t *p, int nonblock, char *errbuf)
{
    int rc = p->setnonblock_op(p, nonblock);
    if (rc < 0)
        vesk_copy_text(errbuf, VESK_ERRBUF_SIZE, p->errbuf);
    return rc;
}

// ---- Link types ----

extern "C" int vesk_datalink(vesk_t *p)
{
    return p->activated ? p->linktype : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" int vesk_datalink_ext(vesk_t *p)
{
    return p->activated ? p->linktype_ext : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" int vesk_list_datalinks(vesk_t *p, int **list)
{
    if (!p->activated)
        return VESK_ERROR_NOT_ACTIVATED;
    size_t count = p->dlt_count == 0 ? 1 : static_cast<size_t>(p->dlt_count);
    int *copy = static_cast<int *>(malloc(sizeof(int) * count));
    if (copy == nullptr) {
        format_errno_message(p->errbuf, sizeof p->errbuf, errno, "malloc");
        return -1;
    }
    if (p->dlt_count == 0)
        copy[0] = p->linktype;
    else
        for (size_t i = 0; i < count; i++)
            copy[i] = static_cast<int>(p->dlt_list[i]);
    *list = copy;
    return static_cast<int>(count);
}

extern "C" void vesk_free_datalinks(int *list)
{
    free(list);
}

extern "C" int vesk_set_datalink(vesk_t *p, int dlt)
{
    if (dlt < 0) {
        // refused below
    } else if (p->dlt_count == 0 || p->set_datalink_op == nullptr) {
        if (dlt == p->linktype)
            return 0;
    } else {
        bool listed = false;
        for (int i = 0; i < p->dlt_count; i++)
            if (p->dlt_list[i] == static_cast<uint32_t>(dlt))
                listed = true;
        if (!listed) {
            // refused below
        } else if (p->dlt_count == 2 && p->dlt_list[0] == 1 && dlt == 143) {
            p->linktype = 143; // DOCSIS over Ethernet: nothing to set in the device
            return 0;
        } else {
            if (p->set_datalink_op(p, dlt) < 0)
                return -1;
            p->linktype = dlt;
            return 0;
        }
    }
    const char *name = vesk_datalink_val_to_name(dlt);
    if (name != nullptr)
        vesk_format(p->errbuf, sizeof p->errbuf, "%s is not one of the DLTs supported by this device", name);
    else
        vesk_format(p->errbuf, sizeof p->errbuf, "DLT %d is not one of the DLTs supported by this device", dlt);
    return -1;
}
