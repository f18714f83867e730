/* Public interface of libvesk: the capture handle: creation, options,
   activation, packet delivery, statistics, device lists, link-type and
   time-stamp names, status and error texts, and the Windows extensions. */
#ifndef VESK_HANDLE_H
#define VESK_HANDLE_H

#include "vesk/types.h"

VESK_BEGIN_DECLS

/* Time-stamp types. */
#define VESK_TSTAMP_HOST 0
#define VESK_TSTAMP_HOST_LOWPREC 1
#define VESK_TSTAMP_HOST_HIPREC 2
#define VESK_TSTAMP_ADAPTER 3
#define VESK_TSTAMP_ADAPTER_UNSYNCED 4

/* "libvesk version 1.0.0 (adapter layer version %s)", built once. */
VESK_API const char *vesk_lib_version(void);

/* Text of a status code; unknown codes give "Unknown error: %d" in a buffer
   the next such call overwrites. */
VESK_API const char *vesk_statustostr(int status);
/* The C library's text for an error number, in a static buffer. */
VESK_API const char *vesk_strerror(int errnum);
/* The handle's last error text. */
VESK_API char *vesk_geterr(vesk_t *p);
/* "%s: %s\n" with the prefix and the handle's error text, to standard error. */
VESK_API void vesk_perror(vesk_t *p, const char *prefix);
VESK_API void vesk_set_parser_debug(int level);
VESK_API void vesk_set_optimizer_debug(int level);

/* Link-type names: the number, or -1; the name or description, or NULL. */
VESK_API int vesk_datalink_name_to_val(const char *name);
VESK_API const char *vesk_datalink_val_to_name(int dlt);
VESK_API const char *vesk_datalink_val_to_description(int dlt);
/* Time-stamp-type names. */
VESK_API int vesk_tstamp_type_name_to_val(const char *name);
VESK_API const char *vesk_tstamp_type_val_to_name(int type);
VESK_API const char *vesk_tstamp_type_val_to_description(int type);

/* Directions of vesk_setdirection. */
#define VESK_DIRECTION_INOUT 0
#define VESK_DIRECTION_IN 1
#define VESK_DIRECTION_OUT 2

/* Creation, options and activation. A NULL device means "any". */
VESK_API vesk_t *vesk_create(const char *device, char *errbuf);
VESK_API int vesk_set_snaplen(vesk_t *p, int snaplen);
VESK_API int vesk_set_promisc(vesk_t *p, int promisc);
VESK_API int vesk_set_rfmon(vesk_t *p, int rfmon);
VESK_API int vesk_set_timeout(vesk_t *p, int timeout_ms);
VESK_API int vesk_set_immediate_mode(vesk_t *p, int immediate);
VESK_API int vesk_set_buffer_size(vesk_t *p, int bytes);
VESK_API int vesk_set_tstamp_type(vesk_t *p, int type);
VESK_API int vesk_set_tstamp_precision(vesk_t *p, int precision);
VESK_API int vesk_get_tstamp_precision(vesk_t *p);
VESK_API int vesk_can_set_rfmon(vesk_t *p);
VESK_API int vesk_list_tstamp_types(vesk_t *p, int **list);
VESK_API void vesk_free_tstamp_types(int *list);
VESK_API int vesk_activate(vesk_t *p);
VESK_API vesk_t *vesk_open_live(const char *source, int snaplen, int promisc, int timeout_ms, char *errbuf);
VESK_API vesk_t *vesk_open_dead(int linktype, int snaplen);
VESK_API vesk_t *vesk_open_dead_with_tstamp_precision(int linktype, int snaplen, unsigned precision);
VESK_API void vesk_close(vesk_t *p);
VESK_API int vesk_snapshot(vesk_t *p);
VESK_API int vesk_bufsize(vesk_t *p);
VESK_API int vesk_fileno(vesk_t *p);

/* Packet delivery. */
VESK_API int vesk_loop(vesk_t *p, int count, vesk_handler callback, unsigned char *user);
VESK_API int vesk_dispatch(vesk_t *p, int count, vesk_handler callback, unsigned char *user);
VESK_API const unsigned char *vesk_next(vesk_t *p, vesk_packet_header *header);
VESK_API int vesk_next_ex(vesk_t *p, vesk_packet_header **header, const unsigned char **data);
VESK_API void vesk_breakloop(vesk_t *p);

/* Sending and statistics. */
VESK_API int vesk_inject(vesk_t *p, const void *bytes, int size);
VESK_API int vesk_sendpacket(vesk_t *p, const unsigned char *bytes, int size);
VESK_API int vesk_stats(vesk_t *p, vesk_stat *stat);

/* Filters and direction. */
VESK_API int vesk_setfilter(vesk_t *p, bpf_program *program);
VESK_API int vesk_offline_filter(const bpf_program *program, const vesk_packet_header *header,
                                 const unsigned char *bytes);
VESK_API int vesk_setdirection(vesk_t *p, int direction);

/* Non-blocking mode; on failure the handle's text is copied into errbuf. */
VESK_API int vesk_getnonblock(vesk_t *p, char *errbuf);
VESK_API int vesk_setnonblock(vesk_t *p, int nonblock, char *errbuf);

/* Link types of a handle. */
VESK_API int vesk_datalink(vesk_t *p);
VESK_API int vesk_datalink_ext(vesk_t *p);
VESK_API int vesk_list_datalinks(vesk_t *p, int **list);
VESK_API void vesk_free_datalinks(int *list);
VESK_API int vesk_set_datalink(vesk_t *p, int dlt);

/* Device lists. */
VESK_API int vesk_findalldevs(vesk_device **list, char *errbuf);
VESK_API void vesk_freealldevs(vesk_device *list);

/* The network and netmask of a device's first IPv4 address, in network
   byte order. 0, or -1 with the reason in errbuf (no such device, or no
   IPv4 address; both values are 0 then). */
VESK_API int vesk_lookupnet(const char *device, uint32_t *net, uint32_t *mask, char *errbuf);
/* The first adapter's name (UTF-16, as vesk_create takes it), followed by
   the adapter names and descriptions; a static buffer. NULL on failure. */
VESK_API char *vesk_lookupdev(char *errbuf);

/* Starts the socket library once; 0 or -1, the same every call. */
VESK_API int vesk_wsockinit(void);

/* Windows extensions: each passes to the handle's operation. */
VESK_API int vesk_setbuff(vesk_t *p, int bytes);
VESK_API int vesk_setmode(vesk_t *p, int mode);
VESK_API int vesk_setmintocopy(vesk_t *p, int bytes);
VESK_API vesk_os_handle vesk_getevent(vesk_t *p);
VESK_API int vesk_oid_get_request(vesk_t *p, uint32_t oid, void *data, size_t *length);
VESK_API int vesk_oid_set_request(vesk_t *p, uint32_t oid, const void *data, size_t *length);
VESK_API unsigned vesk_sendqueue_transmit(vesk_t *p, vesk_sendqueue *queue, int synchronise);
VESK_API vesk_stat *vesk_stats_ex(vesk_t *p, int *size);
VESK_API int vesk_setuserbuffer(vesk_t *p, int bytes);
VESK_API int vesk_live_dump(vesk_t *p, char *file, int max_size, int max_packets);
VESK_API int vesk_live_dump_ended(vesk_t *p, int wait);
VESK_API void *vesk_get_airvesk_handle(vesk_t *p);

/* Send queues. */
VESK_API vesk_sendqueue *vesk_sendqueue_alloc(uint32_t size);
VESK_API void vesk_sendqueue_destroy(vesk_sendqueue *queue);
VESK_API int vesk_sendqueue_queue(vesk_sendqueue *queue, const vesk_packet_header *header,
                                  const unsigned char *bytes);

VESK_END_DECLS

#endif
