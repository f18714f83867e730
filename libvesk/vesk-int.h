/* The capture handle record and its operation slots.
 *
 * Every kind of capture source (packet-driver adapter, plug-in device,
 * remote source, capture file, dead handle) is one vesk_t. The handle API
 * never looks at the kind: it calls the operation pointers below, which each
 * kind fills with its own functions (defaults refuse politely). */
#ifndef VESK_INT_H
#define VESK_INT_H

#include <stdio.h>

#include "vesk.h"

#ifdef __cplusplus
extern "C" {
#endif

struct vesk;

/* Operation signatures, in slot order. */
typedef int (*read_op_t)(vesk_t *, int count, vesk_handler callback, unsigned char *user);
typedef int (*next_packet_op_t)(vesk_t *, vesk_packet_header *header, unsigned char **data);
typedef int (*activate_op_t)(vesk_t *);
typedef int (*can_set_rfmon_op_t)(vesk_t *);
typedef int (*inject_op_t)(vesk_t *, const void *bytes, int size);
typedef void (*save_current_filter_op_t)(vesk_t *, const char *filter_text);
typedef int (*setfilter_op_t)(vesk_t *, bpf_program *);
typedef int (*setdirection_op_t)(vesk_t *, int direction);
typedef int (*set_datalink_op_t)(vesk_t *, int dlt);
typedef int (*getnonblock_op_t)(vesk_t *);
typedef int (*setnonblock_op_t)(vesk_t *, int nonblock);
typedef int (*stats_op_t)(vesk_t *, vesk_stat *);
typedef vesk_stat *(*stats_ex_op_t)(vesk_t *, int *size);
typedef int (*setbuff_op_t)(vesk_t *, int bytes);
typedef int (*setmode_op_t)(vesk_t *, int mode);
typedef int (*setmintocopy_op_t)(vesk_t *, int bytes);
typedef vesk_os_handle (*getevent_op_t)(vesk_t *);
typedef int (*oid_get_request_op_t)(vesk_t *, uint32_t oid, void *data, size_t *length);
typedef int (*oid_set_request_op_t)(vesk_t *, uint32_t oid, const void *data, size_t *length);
typedef unsigned (*sendqueue_transmit_op_t)(vesk_t *, vesk_sendqueue *, int synchronise);
typedef int (*setuserbuffer_op_t)(vesk_t *, int bytes);
typedef int (*live_dump_op_t)(vesk_t *, char *file, int max_size, int max_packets);
typedef int (*live_dump_ended_op_t)(vesk_t *, int wait);
typedef void *(*get_airvesk_handle_op_t)(vesk_t *);
typedef void (*cleanup_op_t)(vesk_t *);

/* Creation options. */
typedef struct vesk_options {
    char *device;          /* owned */
    int timeout;           /* read time-out, ms */
    int buffer_size;       /* bytes; 0 = the kind's default */
    int promisc;
    int rfmon;
    int immediate_mode;
    int nonblock;
    int tstamp_type;       /* -1 = none chosen */
    int tstamp_precision;  /* VESK_TSTAMP_PRECISION_* */
    int no_local_capture;
} vesk_options;

struct vesk {
    read_op_t read_op;
    next_packet_op_t next_packet_op;      /* capture files only */
    vesk_os_handle adapter_handle;        /* -1 when none; vesk_fileno() */
    uint32_t bufsize;                     /* size of buffer */
    unsigned char *buffer;                /* read buffer owned by the handle */
    unsigned char *buffer_pos;            /* next unread byte between reads */
    int buffer_left;                      /* bytes not yet handled / received */
    volatile int break_loop;              /* set by vesk_breakloop() */
    void *priv;                           /* the kind's record, behind the handle */
    vesk_sampling sampling;
    int swapped;                          /* file in the other byte order */
    FILE *savefile;                       /* offline handles only */
    uint32_t fddi_header_pad;             /* always 0 */
    int major_version, minor_version;     /* capture-file format version */
    int snapshot;
    int linktype;                         /* DLT number */
    int linktype_ext;                     /* upper six bits of a file's link-type word */
    int tz_offset;
    int activated;
    vesk_options opt;
    vesk_stat stat_block;                 /* what stats_ex_op returns */
    bpf_program fcode;                    /* user-space filter */
    char errbuf[VESK_ERRBUF_SIZE + 1];
    int dlt_count;
    uint32_t *dlt_list;                   /* owned */
    int tstamp_type_count;
    int *tstamp_type_list;
    int tstamp_precision_count;
    int *tstamp_precision_list;
    vesk_packet_header packet_header;     /* last header of vesk_next_ex() */

    /* Operation slots, in slot order. */
    activate_op_t activate_op;
    can_set_rfmon_op_t can_set_rfmon_op;
    inject_op_t inject_op;
    save_current_filter_op_t save_current_filter_op; /* may be NULL */
    setfilter_op_t setfilter_op;
    setdirection_op_t setdirection_op;               /* may be NULL */
    set_datalink_op_t set_datalink_op;               /* may be NULL */
    getnonblock_op_t getnonblock_op;
    setnonblock_op_t setnonblock_op;
    stats_op_t stats_op;
    vesk_handler single_packet_callback;
    stats_ex_op_t stats_ex_op;
    setbuff_op_t setbuff_op;
    setmode_op_t setmode_op;
    setmintocopy_op_t setmintocopy_op;
    getevent_op_t getevent_op;
    oid_get_request_op_t oid_get_request_op;
    oid_set_request_op_t oid_set_request_op;
    sendqueue_transmit_op_t sendqueue_transmit_op;
    setuserbuffer_op_t setuserbuffer_op;
    live_dump_op_t live_dump_op;
    live_dump_ended_op_t live_dump_ended_op;
    get_airvesk_handle_op_t get_airvesk_handle_op;
    cleanup_op_t cleanup_op;
};

#ifdef __cplusplus
}

static_assert(sizeof(bpf_instruction) == 8, "published BPF instruction layout");
static_assert(sizeof(vesk_packet_header) == 16, "record header layout");
static_assert(sizeof(vesk_stat) == 24, "statistics block layout");
static_assert((offsetof(vesk_t, cleanup_op) - offsetof(vesk_t, activate_op)) / sizeof(void *) + 1 == 24,
              "24 operation slots after the packet header");
#endif

#endif
