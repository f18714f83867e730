/* Public interface of libvesk: the filter compiler and the host, network, port and protocol name lookups. */
#ifndef VESK_COMPILE_H
#define VESK_COMPILE_H

#include <stdio.h>

#include "vesk/types.h"

struct addrinfo;
struct servent;
struct netent;

VESK_BEGIN_DECLS

/* ---- compiling filters ---- */

/* Compiles `text` (NULL: the empty filter, which accepts everything) for
   the handle's link type and snapshot length into *program. `optimize`
   non-zero runs the optimiser; `netmask` (host order, 0xffffffff for none)
   serves the IP broadcast test. 0 on success; -1 with the handle's error
   text set, *program untouched. One compilation runs at a time in the
   process; concurrent callers wait. */
VESK_API int vesk_compile(vesk_t *handle, bpf_program *program, const char *text, int optimize,
                          uint32_t netmask);
/* The same for a link type and snapshot length, without a handle; no error
   text is available. */
VESK_API int vesk_compile_novesk(int snaplen, int linktype, bpf_program *program, const char *text,
                                 int optimize, uint32_t netmask);

/* ---- name lookups ---- */

/* One row of the ethertype name table. */
typedef struct vesk_eproto {
    const char *name;
    uint16_t ethertype; /* host order */
} vesk_eproto;
/* Ended by a row with a NULL name. */
VESK_API extern const vesk_eproto eproto_db[];

/* One entry of an ethers file. */
typedef struct vesk_etherent {
    unsigned char addr[6];
    char name[122];
} vesk_etherent;

/* IPv4 addresses of a host name (in host byte order), NULL-terminated; the
   list belongs to the resolver and lives until its next call. NULL when
   the name is not found. */
VESK_API uint32_t **vesk_nametoaddr(const char *name);
/* Addresses of any family for a host name; free with freeaddrinfo. */
VESK_API struct addrinfo *vesk_nametoaddrinfo(const char *name);
/* Network number of a network name from the networks file; 0 when the name
   is not found. */
VESK_API uint32_t vesk_nametonetaddr(const char *name);
/* Port of a service name: 1 and *port, *protocol (6 TCP, 17 UDP, -1 both);
   0 when unknown. */
VESK_API int vesk_nametoport(const char *name, int *port, int *protocol);
/* "low-high" as numbers or service names: 1 and the range, or 0. */
VESK_API int vesk_nametoportrange(const char *text, int *low, int *high, int *protocol);
/* IP protocol number of a name, -1 when unknown. */
VESK_API int vesk_nametoproto(const char *name);
/* Ethertype of a name (eproto_db), -1 when unknown. */
VESK_API int vesk_nametoeproto(const char *name);
/* LLC SAP of a name, -1 when unknown. */
VESK_API int vesk_nametollc(const char *name);
/* Address of a host name from the ethers file: 6 bytes from malloc, or
   NULL. */
VESK_API unsigned char *vesk_ether_hostton(const char *name);
/* A MAC address text as 6 bytes from malloc (NULL when out of memory). */
VESK_API unsigned char *vesk_ether_aton(const char *text);
/* Next entry of an ethers stream (one static entry), NULL at the end. */
VESK_API vesk_etherent *vesk_next_etherent(FILE *stream);

/* ---- etc files ---- */

/* Path of a file of the system's etc folder (a static buffer). */
VESK_API const char *vesk_etc_subpath(const char *name);
/* The services file in the style of the traditional database functions;
   an entry lives until the next call of either reader. */
VESK_API void vesk_setservent(int stay_open);
VESK_API void vesk_endservent(void);
VESK_API struct servent *vesk_getservent(void);
/* The networks file, likewise. */
VESK_API void vesk_setnetent(int stay_open);
VESK_API void vesk_endnetent(void);
VESK_API struct netent *vesk_getnetent(void);
VESK_API struct netent *vesk_getnetbyname(const char *name);

VESK_END_DECLS

#endif
