// IGRP: a 12-byte header, then 14-byte route entries, interior routes
// first, then system routes, then exterior routes.
#include "printers/routing/igrp.h"

#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = " [|igrp]";
const uint32_t HEADER_LEN = 12;
const uint32_t ENTRY_LEN = 14;

const value_name igrp_opcode_names[] = {
    {1, "update"},
    {2, "request"},
    {0, nullptr},
};

} // namespace

void igrp_entry_print(print_context *ctx, const uint8_t *entry, bool interior, bool exterior)
{
    printer_out out{ctx, "igrp_entry_print"};
    packet_reader r = reader_of(ctx, entry, ENTRY_LEN);
    uint8_t number[3] = {0, 0, 0};
    uint32_t delay = 0, bandwidth = 0;
    uint16_t mtu = 0;
    uint8_t reliability = 0, load = 0, hops = 0;
    rd_copy_at(&r, 0, number, 3);
    rd_be24_at(&r, 3, &delay);
    rd_be24_at(&r, 6, &bandwidth);
    rd_be16_at(&r, 9, &mtu);
    rd_u8_at(&r, 11, &reliability);
    rd_u8_at(&r, 12, &load);
    rd_u8_at(&r, 13, &hops);
    if (interior)
        out(" *.%d.%d.%d", number[0], number[1], number[2]);
    else if (exterior)
        out(" X%d.%d.%d.0", number[0], number[1], number[2]);
    else
        out(" %d.%d.%d.0", number[0], number[1], number[2]);
    uint32_t metric = delay + bandwidth;
    if (metric > 0xffffff)
        metric = 0xffffff;
    out(" d=%d b=%d r=%d l=%d M=%d mtu=%d in %d hops", (int)(delay * 10),
        bandwidth == 0 ? 0 : (int)(10000000 / bandwidth), reliability, load, (int)metric, mtu,
        hops);
}

void igrp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "igrp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    out("igrp:");
    uint8_t vop = 0, edition = 0;
    uint16_t as = 0, n_interior = 0, n_system = 0, n_exterior = 0;
    if (!rd_has(&r, HEADER_LEN)) {
        out("%s", TRUNC);
        return;
    }
    rd_u8_at(&r, 0, &vop);
    rd_u8_at(&r, 1, &edition);
    rd_be16_at(&r, 2, &as);
    rd_be16_at(&r, 4, &n_interior);
    rd_be16_at(&r, 6, &n_system);
    rd_be16_at(&r, 8, &n_exterior);
    out(" %s V%d edit=%d AS=%d (%d/%d/%d)", value_to_name(igrp_opcode_names, "op-#%d", vop & 0x0f),
        vop >> 4, edition, as, n_interior, n_system, n_exterior);
    rd_skip(&r, HEADER_LEN);
    uint32_t left = length >= HEADER_LEN ? length - HEADER_LEN : 0;
    while (left >= ENTRY_LEN) {
        if (n_interior == 0 && n_system == 0 && n_exterior == 0) {
            out(" [extra bytes %d]", (int)left);
            return;
        }
        const uint8_t *entry;
        if (!rd_bytes(&r, ENTRY_LEN, &entry)) {
            out("%s", TRUNC);
            return;
        }
        if (n_interior > 0) {
            igrp_entry_print(ctx, entry, true, false);
            n_interior--;
        } else if (n_system > 0) {
            igrp_entry_print(ctx, entry, false, false);
            n_system--;
        } else {
            igrp_entry_print(ctx, entry, false, true);
            n_exterior--;
        }
        left -= ENTRY_LEN;
    }
    if (n_interior > 0 || n_system > 0 || n_exterior > 0)
        out("%s", TRUNC);
}

void igrp_protocol_print(print_context *ctx, const ip_payload *p)
{
    igrp_print(ctx, p->bytes, p->length);
}
