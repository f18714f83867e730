// Packet bytes a printer may overwrite. Printers see the packet read-only;
// a printer that decrypts in place (ESP, IKEv2) needs the bytes it writes
// to be the ones later output reads (the -x/-X/-A dumps show the
// plaintext). When a run can decrypt, pretty_print_packet hands the link
// printer a private copy of each packet instead of the capture's buffer,
// and a printer asks for a writable view of part of it:
//
//     uint8_t *w = packet_writable(ctx, ciphertext, n);
//     if (w == nullptr) { ... leave the bytes alone ... }
//
// Without a copy, or for bytes outside it, the answer is null.
#ifndef QUILLON_ENGINE_PACKET_COPY_H
#define QUILLON_ENGINE_PACKET_COPY_H

#include <stddef.h>
#include <stdint.h>

#include "engine/print-context.h"

// The n bytes at p, writable, when they lie inside this packet's copy.
uint8_t *packet_writable(print_context *ctx, const uint8_t *p, size_t n);

// Printing of this run may write into packets (ESP secrets were given).
bool packet_copy_wanted(const print_context *ctx);

#endif
