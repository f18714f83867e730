// AFS Rx: the transport printer with its call cache and acknowledgements,
// and the field printers the service printers share. The service printers
// (fileserver, callback, protection, authentication, basic overseer, ubik,
// volume location, volume server) are in rx-services.h.
//
// A service printer gets the packet from its Rx header on; the opcode of
// a call lies at offset 28, its arguments at 32; a reply's results or an
// abort's code at 28.
#ifndef QUILLON_PRINTERS_SECURITY_RX_H
#define QUILLON_PRINTERS_SECURITY_RX_H

#include <stddef.h>
#include <stdint.h>

#include "engine/dispatch.h"
#include "engine/print-context.h"

const size_t RX_HEADER = 28;
const uint8_t RX_PACKET_DATA = 1;
const uint8_t RX_PACKET_ABORT = 4;

void rx_print(print_context *ctx, const uint8_t *data, uint32_t length, uint16_t sport,
              uint16_t dport, const uint8_t *ip);
void rx_udp_print(print_context *ctx, const port_payload *p); // the UDP rows 7000..7009
void rx_ack_print(print_context *ctx, const uint8_t *data, uint32_t length);

// Fields read one after the other from `pos`; each prints itself and
// returns false when its bytes are not captured (the printer then prints
// its marker and stops).
struct rx_fields {
    print_context *ctx;
    printer_out out; // the printer's output
    const uint8_t *pos;

    bool label(const char *text) const; // always true
    bool word(uint32_t *v);             // reads a word without printing
    bool skip_words(size_t n);          // n words that must be captured
    bool fid();
    bool string(uint32_t max);
    bool int32();
    bool ulong();
    bool u64();
    bool date();
    bool uuid();
    bool char_vector(size_t n);
    bool ubik_version();
};

// The packet type byte of the Rx header (captured by the callers).
uint8_t rx_packet_type(print_context *ctx, const uint8_t *data);
// The opcode word of a call (captured by the callers).
uint32_t rx_opcode(print_context *ctx, const uint8_t *data);

#endif
