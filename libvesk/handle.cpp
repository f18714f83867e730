// Capture handles: allocation, the defaults every live handle starts with,
// the default operations that refuse politely, and the status texts.
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "filter/bpf-int.h"
#include "vesk-int.h"

namespace {

const char not_activated_text[] = "This handle hasn't been activated yet";
const char unsupported_text[] = "This operation isn't properly handled by that device";

void write_refusal(vesk_t *p)
{
    vesk_copy_text(p->errbuf, sizeof p->errbuf, p->activated ? unsupported_text : not_activated_text);
}

// One adapter per slot signature, so that every slot is called through its
// own type; they all refuse as default_op_unsupported does.
int default_read_op(vesk_t *p, int, vesk_handler, unsigned char *) { return default_op_unsupported(p); }
int default_inject_op(vesk_t *p, const void *, int) { return default_op_unsupported(p); }
int default_setfilter_op(vesk_t *p, bpf_program *) { return default_op_unsupported(p); }
int default_int_op(vesk_t *p, int) { return default_op_unsupported(p); }
int default_stats_op(vesk_t *p, vesk_stat *) { return default_op_unsupported(p); }
int default_oid_get_op(vesk_t *p, uint32_t, void *, size_t *) { return default_op_unsupported(p); }
int default_oid_set_op(vesk_t *p, uint32_t, const void *, size_t *) { return default_op_unsupported(p); }
int default_live_dump_op(vesk_t *p, char *, int, int) { return default_op_unsupported(p); }

// Large enough for "Unknown error: " and any int with its sign.
char unknown_status_text[32];

} // namespace

extern "C" int default_op_unsupported(vesk_t *p)
{
    write_refusal(p);
    return p->activated ? VESK_ERROR : VESK_ERROR_NOT_ACTIVATED;
}

extern "C" vesk_stat *default_stats_ex_op(vesk_t *p, int *)
{
    write_refusal(p);
    return nullptr;
}

extern "C" vesk_os_handle default_getevent_op(vesk_t *p)
{
    write_refusal(p);
    return VESK_INVALID_HANDLE;
}

extern "C" unsigned default_sendqueue_transmit_op(vesk_t *p, vesk_sendqueue *, int)
{
    write_refusal(p);
    return 0;
}

extern "C" void *default_get_airvesk_handle_op(vesk_t *p)
{
    write_refusal(p);
    return nullptr;
}

extern "C" int cannot_set_rfmon(vesk_t *)
{
    return 0;
}

extern "C" int preactivate_setnonblock(vesk_t *p, int nonblock)
{
    p->opt.nonblock = nonblock;
    return 0;
}

extern "C" vesk_t *alloc_handle(char *errbuf, size_t private_size)
{
    void *block = calloc(1, sizeof(vesk_t) + private_size);
    if (block == nullptr) {
        format_errno_message(errbuf, VESK_ERRBUF_SIZE, errno, "malloc");
        return nullptr;
    }
    vesk_t *p = static_cast<vesk_t *>(block);
    p->adapter_handle = VESK_INVALID_HANDLE;
    p->priv = private_size != 0 ? static_cast<void *>(p + 1) : nullptr;
    return p;
}

extern "C" void install_default_ops(vesk_t *p)
{
    p->read_op = default_read_op;
    p->inject_op = default_inject_op;
    p->setfilter_op = default_setfilter_op;
    p->setdirection_op = default_int_op;
    p->set_datalink_op = default_int_op;
    p->getnonblock_op = default_op_unsupported;
    p->stats_op = default_stats_op;
    p->single_packet_callback = store_single_packet;
    p->stats_ex_op = default_stats_ex_op;
    p->setbuff_op = default_int_op;
    p->setmode_op = default_int_op;
    p->setmintocopy_op = default_int_op;
    p->getevent_op = default_getevent_op;
    p->oid_get_request_op = default_oid_get_op;
    p->oid_set_request_op = default_oid_set_op;
    p->sendqueue_transmit_op = default_sendqueue_transmit_op;
    p->setuserbuffer_op = default_int_op;
    p->live_dump_op = default_live_dump_op;
    p->live_dump_ended_op = default_int_op;
    p->get_airvesk_handle_op = default_get_airvesk_handle_op;
    p->cleanup_op = cleanup_live_handle;
}

extern "C" vesk_t *create_live_handle(char *errbuf, size_t private_size)
{
    vesk_t *p = alloc_handle(errbuf, private_size);
    if (p == nullptr)
        return nullptr;
    p->can_set_rfmon_op = cannot_set_rfmon;
    p->setnonblock_op = preactivate_setnonblock;
    install_default_ops(p);
    p->snapshot = 0;
    p->opt.timeout = 0;
    p->opt.buffer_size = 0;
    p->opt.promisc = 0;
    p->opt.rfmon = 0;
    p->opt.immediate_mode = 0;
    p->opt.tstamp_type = -1;
    p->opt.tstamp_precision = VESK_TSTAMP_PRECISION_MICRO;
    p->opt.no_local_capture = 0;
    return p;
}

extern "C" vesk_t *create_file_handle(char *errbuf, size_t private_size)
{
    vesk_t *p = alloc_handle(errbuf, private_size);
    if (p == nullptr)
        return nullptr;
    p->opt.tstamp_precision = VESK_TSTAMP_PRECISION_MICRO;
    return p;
}

extern "C" void cleanup_live_handle(vesk_t *p)
{
    free(p->buffer);
    p->buffer = nullptr;
    free(p->dlt_list);
    p->dlt_list = nullptr;
    p->dlt_count = 0;
    free(p->tstamp_type_list);
    p->tstamp_type_list = nullptr;
    p->tstamp_type_count = 0;
    free(p->tstamp_precision_list);
    p->tstamp_precision_list = nullptr;
    p->tstamp_precision_count = 0;
    release_filter_program(p);
}

extern "C" void store_single_packet(unsigned char *user, const vesk_packet_header *header,
                                    const unsigned char *bytes)
{
    single_packet_record *record = reinterpret_cast<single_packet_record *>(user);
    *record->header = *header;
    *record->data = bytes;
}

extern "C" const char *vesk_statustostr(int status)
{
    switch (status) {
    case VESK_WARNING:
        return "Generic warning";
    case VESK_WARNING_PROMISC_UNSUPPORTED:
        return "That device doesn't support promiscuous mode";
    case VESK_WARNING_TSTAMP_TYPE_UNSUPPORTED:
        return "That type of time stamp is not supported by that device";
    case VESK_ERROR:
        return "Generic error";
    case VESK_ERROR_BREAK:
        return "Loop terminated by vesk_breakloop";
    case VESK_ERROR_NOT_ACTIVATED:
        return "The vesk_t has not been activated";
    case VESK_ERROR_ALREADY_ACTIVATED:
        return "The setting can't be changed after the vesk_t is activated";
    case VESK_ERROR_NO_DEVICE:
        return "No such device exists";
    case VESK_ERROR_RFMON_UNSUPPORTED:
        return "That device doesn't support monitor mode";
    case VESK_ERROR_NOT_RFMON:
        return "That operation is supported only in monitor mode";
    case VESK_ERROR_PERMISSION:
        return "You don't have permission to capture on that device";
    case VESK_ERROR_DEVICE_DOWN:
        return "That device is not up";
    case VESK_ERROR_TSTAMP_TYPE_FIXED:
        return "That device doesn't support setting the time stamp type";
    case VESK_ERROR_PROMISC_PERMISSION:
        return "You don't have permission to capture in promiscuous mode on that device";
    case VESK_ERROR_TSTAMP_PRECISION_UNSUPPORTED:
        return "That device doesn't support that time stamp precision";
    }
    snprintf(unknown_status_text, sizeof unknown_status_text, "Unknown error: %d", status);
    return unknown_status_text;
}
