/* The capture handle record and its operation slots.
 *
 * Every kind of capture source (packet-driver adapter, plug-in device,
 * remote source, capture file, dead handle) is one vesk_t. The handle API
 * never looks at the kind: it calls the operation pointers below, which each
 * kind fills with its own functions (defaults refuse politely). */
#ifndef VESK_INT_H
#define VESK_INT_H

#include <stdarg.h>
#include <stddef.h>
#include <stdint.h>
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
    struct bpf_prepared *fprepared;       /* fcode prepared to run (see bpf-int.h) */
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


/* ---- Handles (handle.cpp) ---- */

/* One zeroed allocation: the handle followed by private_size bytes, which
   priv points at (NULL when private_size is 0); adapter_handle -1. NULL with
   "malloc: <error text>" in errbuf (VESK_ERRBUF_SIZE bytes) on failure. */
vesk_t *alloc_handle(char *errbuf, size_t private_size);
/* The constructor of every live kind: default operations, options zeroed,
   no time-stamp type chosen. The caller sets activate_op. */
vesk_t *create_live_handle(char *errbuf, size_t private_size);
/* The constructor the capture-file header checkers use. */
vesk_t *create_file_handle(char *errbuf, size_t private_size);
/* Sets every slot but next_packet_op, activate_op, can_set_rfmon_op,
   save_current_filter_op and setnonblock_op to its default. */
void install_default_ops(vesk_t *p);
/* The default cleanup_op; live kinds' own cleanups end by calling it. */
void cleanup_live_handle(vesk_t *p);

/* Refusals: "This handle hasn't been activated yet" before activation,
   "This operation isn't properly handled by that device" after. */
int default_op_unsupported(vesk_t *p);
vesk_stat *default_stats_ex_op(vesk_t *p, int *size);
vesk_os_handle default_getevent_op(vesk_t *p);
unsigned default_sendqueue_transmit_op(vesk_t *p, vesk_sendqueue *queue, int synchronise);
void *default_get_airvesk_handle_op(vesk_t *p);
/* can_set_rfmon_op of a new live handle: 0. */
int cannot_set_rfmon(vesk_t *p);
/* setnonblock_op of a new live handle: records the wish, 0. */
int preactivate_setnonblock(vesk_t *p, int nonblock);

/* The user record of the single-packet callback of vesk_next and
   vesk_next_ex. */
typedef struct single_packet_record {
    vesk_packet_header *header;   /* where the header is copied */
    const unsigned char **data;   /* where the data pointer is stored */
    vesk_t *handle;
} single_packet_record;
void store_single_packet(unsigned char *user, const vesk_packet_header *header,
                         const unsigned char *bytes);

/* ---- Handle life cycle and device lists (vesk.cpp, devices.cpp) ---- */

/* A capture source: lists its devices and creates handles for the
   devices it claims. */
typedef int (*source_findalldevs_fn)(vesk_device **list, char *errbuf);
typedef vesk_t *(*source_create_fn)(const char *device, char *errbuf, int *claimed);
typedef struct capture_source {
    source_findalldevs_fn findalldevs;
    source_create_fn create; /* NULL ends the table */
} capture_source;
extern const capture_source capture_sources[];

/* On an activated handle: "can't perform  operation on activated capture"
   in errbuf and 1; else 0. */
int refuse_if_activated(vesk_t *p);

/* The failure text of opening a local device that vesk_activate (or an
   option call before it) refused with `status`, the device named as
   `shown`: the handle's own text for a generic error, the status text and
   the handle's text for no such device and the permission errors, else the
   status text. vesk_open_live and vesk_open use it. */
void format_open_failure(char *errbuf, const char *shown, int status, const vesk_t *p);

vesk_device *add_dev(vesk_device **list, const char *name, uint32_t flags, const char *description,
                     char *errbuf);
vesk_device *find_dev(vesk_device **list, const char *name);
vesk_device *find_or_add_dev(vesk_device **list, const char *name, uint32_t flags,
                             const char *description, char *errbuf);
int add_dev_address(vesk_device *dev, const struct sockaddr *address, size_t address_length,
                    const struct sockaddr *netmask, size_t netmask_length,
                    const struct sockaddr *broadcast, size_t broadcast_length,
                    const struct sockaddr *destination, size_t destination_length, char *errbuf);
/* Sort key of the device list: unit number, then running, up, loopback. */
uint32_t dev_sort_key(const vesk_device *dev);

/* ---- Local adapters (vesk-npf.cpp) ---- */

/* The private record of a local-adapter handle. */
typedef struct npf_private {
    struct PacketAdapter *adapter; /* NULL before activation and after cleanup */
    int nonblock;
    int rfmon_started;             /* this handle switched monitor mode on */
    int filtering_in_kernel;       /* the driver holds the current filter */
    int sample_count;              /* one-of-N sampling */
    int sample_time_sec;           /* first-after-ms sampling: next time let through */
    int sample_time_usec;
} npf_private;

/* The kind every device no capture source claims: a handle over the
   adapter layer, activated by opening the adapter. */
vesk_t *npf_create(const char *device, char *errbuf);
/* The local adapters, added to the list before the capture sources'. */
int npf_findalldevs(vesk_device **list, char *errbuf);
/* The read operation: walks the records left in the handle's buffer, or
   refills it from the driver with one read when none are left. */
int npf_read_op(vesk_t *p, int count, vesk_handler callback, unsigned char *user);
int npf_add_adapter(vesk_device **list, const char *name, uint32_t flags, const char *description,
                    char *errbuf);
/* Monitor mode of local adapters: never available here (0, 0, -1). */
int npf_monitor_mode_available(const char *device);
int npf_enable_monitor_mode(const char *device, int on);
int npf_monitor_mode_state(const char *device);

/* ---- Capture plug-ins (WinVesk-plugin/vesk-plugin.cpp) ---- */

vesk_t *plugin_create(const char *device, char *errbuf, int *claimed);
int plugin_findalldevs(vesk_device **list, char *errbuf);

/* ---- Error texts and trace output (error-text.cpp, trace.cpp) ---- */

/* Formats the message into buffer (truncated, always terminated); then,
   when at least 3 bytes remain, ": " and the C library's text for errnum
   ("Error %d" when it has none), truncated to what is left. */
void format_errno_message(char *buffer, size_t size, int errnum, const char *format, ...)
    __attribute__((format(printf, 4, 5)));
/* buffer holds VESK_ERRBUF_SIZE + 1 bytes: the platform's text for the
   error code, then " (%u)" with the code. */
void format_win32_error(uint32_t code, char *buffer);
/* Bounded formatting into a caller's buffer: always terminated, never
   more than size bytes. */
void vesk_format(char *buffer, size_t size, const char *format, ...)
    __attribute__((format(printf, 3, 4)));
/* Bounded copy of a text into a buffer of size bytes (always terminated). */
void vesk_copy_text(char *buffer, size_t size, const char *text);

extern int parser_debug_level;
extern int optimizer_debug_level;

/* The VESK_TRACE level: read once, then kept. */
int vesk_trace_level(void);
/* Console text attributes of the trace stream (standard error): 0 restores
   the attributes found at set-up. */
void trace_set_color(uint16_t attributes);
/* Last component of a path ("\" or "/"), after any drive "X:". */
const char *trace_file_basename(const char *path);
/* One trace line when the trace level is at least `level`: "%s%s(%u): "
   with the prefix, the file's base name and the line in bright green, then
   the message in bright white; the whole line under the trace lock. */
void vesk_trace_line(int level, const char *prefix, const char *file, unsigned line,
                     const char *format, ...) __attribute__((format(printf, 5, 6)));
void vesk_trace_vline(int level, const char *prefix, const char *file, unsigned line,
                      const char *format, va_list args);
/* Holds the trace lock for writers that colour their own lines. */
void trace_lock_acquire(void);
void trace_lock_release(void);

#define VESK_TRACE(level, ...) vesk_trace_line((level), "", __FILE__, __LINE__, __VA_ARGS__)

/* ---- Link-type and time-stamp names (datalink-names.cpp) ---- */

typedef struct datalink_name {
    const char *name;
    const char *description;
    int dlt;
} datalink_name;
/* 135 rows, ended by a row with a NULL name. */
extern const datalink_name datalink_names[];

int casefold_strcmp(const char *a, const char *b);
/* The number a link type is stored as in capture files, or -1. */
int datalink_to_file_linktype(int dlt);
/* A file's link-type number as a link type (unknown values unchanged). */
int file_linktype_to_datalink(int file_linktype);
/* Largest packet length of a link type. */
uint32_t snaplen_limit_for_linktype(int dlt);
/* Byte-swaps, in place, the pseudo-header fields a writer of the other
   byte order stored in its own order; never beyond captured_length. */
void swap_link_pseudo_header(int linktype, const vesk_packet_header *header, unsigned char *data);

#define VESK_MAX_SNAPSHOT 262144
#define VESK_MAX_SNAPSHOT_DBUS 134217728

#ifdef __cplusplus
}

static_assert(sizeof(bpf_instruction) == 8, "published BPF instruction layout");
static_assert(sizeof(vesk_packet_header) == 16, "record header layout");
static_assert(sizeof(vesk_stat) == 24, "statistics block layout");
static_assert((offsetof(vesk_t, cleanup_op) - offsetof(vesk_t, activate_op)) / sizeof(void *) + 1 == 24,
              "24 operation slots after the packet header");
#endif

#endif
