/* Records shared by every part of the capture library and its callers. */
#ifndef VESK_TYPES_H
#define VESK_TYPES_H

#include <stddef.h>
#include <stdint.h>
#include <sys/types.h>
#include <sys/socket.h>

#include "vesk/export.h"

VESK_BEGIN_DECLS

#define VESK_ERRBUF_SIZE 256

/* Status codes of the handle API; texts from vesk_statustostr(). */
#define VESK_WARNING 1
#define VESK_WARNING_PROMISC_UNSUPPORTED 2
#define VESK_WARNING_TSTAMP_TYPE_UNSUPPORTED 3
#define VESK_ERROR (-1)
#define VESK_ERROR_BREAK (-2)
#define VESK_ERROR_NOT_ACTIVATED (-3)
#define VESK_ERROR_ALREADY_ACTIVATED (-4)
#define VESK_ERROR_NO_DEVICE (-5)
#define VESK_ERROR_RFMON_UNSUPPORTED (-6)
#define VESK_ERROR_NOT_RFMON (-7)
#define VESK_ERROR_PERMISSION (-8)
#define VESK_ERROR_DEVICE_DOWN (-9)
#define VESK_ERROR_TSTAMP_TYPE_FIXED (-10)
#define VESK_ERROR_PROMISC_PERMISSION (-11)
#define VESK_ERROR_TSTAMP_PRECISION_UNSUPPORTED (-12)

#define VESK_TSTAMP_PRECISION_MICRO 0
#define VESK_TSTAMP_PRECISION_NANO 1

/* Operating-system handle: a file descriptor here; -1 is "none". */
typedef int vesk_os_handle;
#define VESK_INVALID_HANDLE (-1)

/* Per-packet header; also the record header of classic capture files and
   of send queues. */
typedef struct vesk_packet_header {
    uint32_t ts_seconds;      /* seconds since 1970-01-01 UTC */
    uint32_t ts_microseconds; /* fraction: micro- or nanoseconds */
    uint32_t captured_length; /* bytes present */
    uint32_t wire_length;     /* length on the wire */
} vesk_packet_header;

/* Capture statistics. */
typedef struct vesk_stat {
    uint32_t ps_recv;            /* packets received */
    uint32_t ps_drop;            /* dropped by the driver */
    uint32_t ps_ifdrop;          /* dropped by the interface */
    uint32_t ps_capt;            /* delivered to the application */
    uint32_t ps_server_captured; /* remote: captured by the server */
    uint32_t ps_net_dropped;     /* remote: lost between server and client */
} vesk_stat;

/* Sampling methods. */
#define VESK_SAMPLE_NONE 0
#define VESK_SAMPLE_FIRST_OF_N 1
#define VESK_SAMPLE_FIRST_AFTER_MS 2

typedef struct vesk_sampling {
    int method; /* VESK_SAMPLE_* */
    int value;  /* N, or milliseconds */
} vesk_sampling;

/* One BPF instruction in the published 8-byte form. */
typedef struct bpf_instruction {
    uint16_t code; /* class, size/mode or operation/source bits */
    uint8_t jt;    /* instructions to skip when the condition holds */
    uint8_t jf;    /* instructions to skip when it does not */
    uint32_t k;    /* constant operand */
} bpf_instruction;

/* A compiled filter program; instructions allocated with malloc. */
typedef struct bpf_program {
    uint32_t length;               /* number of instructions */
    bpf_instruction *instructions; /* the program */
} bpf_program;

/* Callback of vesk_loop() and vesk_dispatch(). */
typedef void (*vesk_handler)(unsigned char *user, const vesk_packet_header *header,
                             const unsigned char *bytes);

/* Device flags. */
#define VESK_DEVICE_LOOPBACK 0x00000001u
#define VESK_DEVICE_UP 0x00000002u
#define VESK_DEVICE_RUNNING 0x00000004u

typedef struct vesk_device_address {
    struct vesk_device_address *next;
    struct sockaddr *address;     /* each an owned copy, or NULL */
    struct sockaddr *netmask;
    struct sockaddr *broadcast;
    struct sockaddr *destination;
} vesk_device_address;

typedef struct vesk_device {
    struct vesk_device *next;
    char *name;                     /* owned */
    char *description;              /* owned, or NULL */
    vesk_device_address *addresses; /* list */
    uint32_t flags;                 /* VESK_DEVICE_* */
} vesk_device;

/* Send queue: packets back to back, each a 16-byte header and its bytes. */
typedef struct vesk_sendqueue {
    uint32_t capacity; /* size of the buffer in bytes */
    uint32_t used;     /* bytes used */
    char *buffer;      /* owned */
} vesk_sendqueue;

#define VESK_MODE_CAPTURE 0
#define VESK_MODE_STATISTICS 1

/* The capture handle; callers see it only through the API. */
typedef struct vesk vesk_t;
/* An open capture file being written. */
typedef struct vesk_dumper vesk_dumper;

VESK_END_DECLS

#endif
