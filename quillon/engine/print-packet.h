// The engine's entry: start-up and clean-up, the link-type printer table,
// and the printing of one packet.
#ifndef QUILLON_ENGINE_PRINT_PACKET_H
#define QUILLON_ENGINE_PRINT_PACKET_H

#include <stddef.h>
#include <stdint.h>

#include "engine/print-context.h"

// Printer of a link type, or null; 149 falls back to 258 (PKTAP).
link_printer_fn find_link_printer(int link_type);
int has_link_printer(int link_type);

// The printer of a link type, or the run ends through the error hook with
// "packet printing is not supported for link type %s: use -w".
link_printer_fn get_link_printer(print_context *ctx, int link_type);

// Prints one packet: number (--number), time stamp, the link printer's
// line, the -x/-X/-A dump, and the final newline. The captured length is
// first cut to the wire length, so no printer sees more captured bytes than
// the packet had. With ESP secrets given, the printers get a writable copy
// of the packet (engine/packet-copy.h) and the dump shows what they wrote.
void pretty_print_packet(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes,
                         uint32_t packet_number);

// Once the capture is open: the zone offset, the name caches and the CRC
// table check. Network and mask are in network byte order.
void init_printing(print_context *ctx, uint32_t local_network, uint32_t netmask,
                   int time_zone_offset);

// Start-up (socket layer and MIB library) and clean-up; clean-up is run by
// every exit of the program.
int dissector_init(char *errbuf, size_t size);
void dissector_cleanup(void);
int dissector_has_mib_support(void);
int dissector_load_mib_module(const char *module, char *errbuf, size_t size);
const char *dissector_mib_version(void);

// Non-zero once a -m MIB module has loaded.
extern int mib_module_loaded;

// The tail of the -L listing, to standard error.
void show_offline_link_types(print_context *ctx);

#endif
