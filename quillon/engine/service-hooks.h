// Services that a printer of one subsystem offers to the engine and to the
// core printers, reached through a hook that the offering subsystem sets in
// its registration file, so that the engine includes no printer and the
// core includes no other subsystem's header:
//
//     set_q922_address_text(r, q922_dlci_string);     link/registry.cpp
//     set_domain_name_printer(r, ns_nprint);           app/registry.cpp
//     set_decnet_address_text(r, dnnum_string, decnet_name_string);
//                                                      app/registry.cpp
//
// Printers of one subsystem that call each other as their protocols nest
// (PPP to OSI, GRE to PPP, ...) keep calling each other directly.
#ifndef QUILLON_ENGINE_SERVICE_HOOKS_H
#define QUILLON_ENGINE_SERVICE_HOOKS_H

#include <stdint.h>

#include "engine/dispatch.h"

// The text of a Q.922 (Frame Relay) address of `length` bytes: "DLCI %u",
// or empty text for an invalid address, in a buffer that the next call may
// overwrite.
typedef const char *(*q922_address_text_fn)(print_context *ctx, const uint8_t *bytes,
                                            uint32_t length);

// Prints the domain name at cp, its pointers counted from `base`, all of it
// inside [cp, end); returns the position after it, or null when it is
// malformed or does not fit (the caller prints its own marker).
typedef const uint8_t *(*domain_name_fn)(print_context *ctx, const uint8_t *cp,
                                         const uint8_t *base, const uint8_t *end);

// The text of a DECnet address as a new heap text that the caller keeps.
typedef char *(*decnet_address_text_fn)(print_context *ctx, uint16_t addr);

void set_q922_address_text(printer_registry *r, q922_address_text_fn fn);
// `numeric` under -n, `name` otherwise.
void set_decnet_address_text(printer_registry *r, decnet_address_text_fn numeric,
                             decnet_address_text_fn name);
void set_domain_name_printer(printer_registry *r, domain_name_fn fn);

// The services through their hooks. With no hook set, the Q.922 text and
// the DECnet address text are empty and the domain name is malformed (null,
// nothing printed).
const char *q922_address_text(print_context *ctx, const uint8_t *bytes, uint32_t length);
char *decnet_address_text(print_context *ctx, uint16_t addr);
const uint8_t *domain_name_print(print_context *ctx, const uint8_t *cp, const uint8_t *base,
                                 const uint8_t *end);

#endif
