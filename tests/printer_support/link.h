// Link printers in tests: what one prints and returns when called straight
// (without the engine's per-packet work), and a truncation sweep that wants
// a marker wherever a cut changes the text.
//
//     link_result r = run_link(6, hex, o);   // r.text, r.header_length
//     sweep_markers(6, hex, o);
#ifndef TESTS_PRINTER_SUPPORT_LINK_H
#define TESTS_PRINTER_SUPPORT_LINK_H

#include <gtest/gtest.h>

#include "engine/addrtoname.h"
#include "engine/print-packet.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"

struct link_result {
    std::string text;       // what the link printer printed
    uint32_t header_length; // what it returned
};

// The fixture's link printer called on the whole fixture, all captured.
inline link_result run_link(int link_type, const std::string &hex, const packet_options &o)
{
    std::vector<uint8_t> frame = hex_bytes(hex.c_str());
    reset_name_caches();
    captured_context c;
    c.ctx.print_link_header = o.print_link_header;
    c.ctx.numeric = o.numeric;
    c.ctx.verbose = o.verbose;
    c.ctx.quiet = o.quiet;
    init_name_caches(&c.ctx, 0, 0);
    guarded_buffer buf(frame.size() + 1);
    const uint8_t *p = buf.place(frame.data(), frame.size());
    c.packet(p, frame.size());
    vesk_packet_header h{0, 0, (uint32_t)frame.size(), (uint32_t)frame.size()};
    uint32_t n = find_link_printer(link_type)(&c.ctx, &h, p);
    return {c.text, n};
}

// Every cut prints without fault, and one that changes the text (dumps
// aside) shows a truncation marker ("[|name]", or the "|name" form some
// printers use), with only what the whole frame prints on the lines before
// the marker's (the sweep rule of printer_support/sweep.h).
inline void sweep_markers(int link_type, const std::string &hex, const packet_options &o)
{
    sweep_rule r;
    r.markers = {"|"};
    check_sweep(truncation_sweep(link_type, hex_bytes(hex.c_str()), o), r, hex);
}

#endif
