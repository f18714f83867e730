// NetFlow export datagrams, versions 1, 5 and 6: the export header and two
// lines per flow record. Read inside the UDP payload, so that a trailer
// never prints as records; a version 5 record is 48 bytes, a version 6
// record 52.
#include "printers/app/cnfp.h"

#include <stdio.h>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|cnfp]";

struct version_layout {
    const char *name;     // printer name
    size_t header;        // header bytes
    size_t record;        // record bytes
};

void version_print(print_context *ctx, unsigned version, const packet_reader &r)
{
    const version_layout layout = version == 1   ? version_layout{"cnfp_v1_print", 16, 48}
                                  : version == 5 ? version_layout{"cnfp_v5_print", 24, 48}
                                                 : version_layout{"cnfp_v6_print", 24, 52};
    printer_out out{ctx, layout.name};
    uint16_t count;
    uint32_t uptime, secs, nsecs, sequence = 0;
    if (!rd_has(&r, layout.header) || !rd_be16_at(&r, 2, &count) || !rd_be32_at(&r, 4, &uptime) ||
        !rd_be32_at(&r, 8, &secs) || !rd_be32_at(&r, 12, &nsecs)) {
        out("%s", TRUNC);
        return;
    }
    out("NetFlow v%x, %u.%03u uptime, %u.%09u, ", version, uptime / 1000, uptime % 1000, secs, nsecs);
    if (version != 1) {
        rd_be32_at(&r, 16, &sequence);
        out("#%u, ", sequence);
    }
    out("%2u recs", count);
    packet_reader recs = rd_sub(&r, layout.header, (size_t)-1);
    for (uint32_t i = 0; i < count; i++) {
        packet_reader rec = rd_sub(&recs, 0, layout.record);
        if (!rd_has(&rec, layout.record)) {
            out("%s", TRUNC);
            return;
        }
        uint32_t src, dst, nhop, packets, octets, start, last;
        uint16_t sport, dport, src_as = 0, dst_as = 0, encaps = 0;
        uint8_t proto, tos, flags, src_mask = 0, dst_mask = 0;
        rd_copy_at(&rec, 0, &src, 4);
        rd_copy_at(&rec, 4, &dst, 4);
        rd_copy_at(&rec, 8, &nhop, 4);
        rd_be32_at(&rec, 16, &packets);
        rd_be32_at(&rec, 20, &octets);
        rd_be32_at(&rec, 24, &start);
        rd_be32_at(&rec, 28, &last);
        rd_be16_at(&rec, 32, &sport);
        rd_be16_at(&rec, 34, &dport);
        rd_u8_at(&rec, 38, &proto);
        rd_u8_at(&rec, 39, &tos);
        if (version == 1) {
            rd_u8_at(&rec, 40, &flags);
        } else {
            rd_u8_at(&rec, 37, &flags);
            rd_be16_at(&rec, 40, &src_as);
            rd_be16_at(&rec, 42, &dst_as);
            rd_u8_at(&rec, 44, &src_mask);
            rd_u8_at(&rec, 45, &dst_mask);
            rd_be16_at(&rec, 46, &encaps);
        }
        char mask[20] = "", as[20] = "", last_text[20] = "";
        out("\n  started %u.%03u, last %u.%03u", start / 1000, start % 1000, last / 1000, last % 1000);
        if (version != 1) {
            snprintf(mask, sizeof mask, "/%u", src_mask);
            snprintf(as, sizeof as, ":%u", src_as);
        }
        out("\n    %s%s%s:%u ", intoa(src), mask, as, sport);
        if (version != 1) {
            snprintf(mask, sizeof mask, "/%d", dst_mask);
            snprintf(as, sizeof as, ":%u", dst_as);
        }
        out("> %s%s%s:%u ", intoa(dst), mask, as, dport);
        out(">> %s\n    ", intoa(nhop));
        const char *pname = ctx->numeric ? nullptr : ip_protocol_name(proto);
        if (pname != nullptr)
            out("%s ", pname);
        else
            out("%u ", proto);
        if (proto == 6)
            out("%s%s%s%s%s%s%s", (flags & 0x01) ? "F" : "", (flags & 0x02) ? "S" : "",
                (flags & 0x04) ? "R" : "", (flags & 0x08) ? "P" : "", (flags & 0x10) ? "A" : "",
                (flags & 0x20) ? "U" : "", flags ? " " : "");
        if (version == 6)
            snprintf(last_text, sizeof last_text, "(%u<>%u encaps)", (unsigned)(encaps >> 8),
                     (unsigned)(encaps & 0xff));
        out("tos %u, %u (%u octets) %s", tos, packets, octets, last_text);
        rd_skip(&recs, layout.record);
    }
}

} // namespace

void cnfp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "cnfp_print"};
    packet_reader r = reader_of(ctx, bytes, length);
    uint16_t version;
    if (!rd_be16_at(&r, 0, &version)) {
        out("%s", TRUNC);
        return;
    }
    if (version == 1 || version == 5 || version == 6)
        version_print(ctx, version, r);
    else
        out("NetFlow v%x", version);
}

void cnfp_udp_print(print_context *ctx, const port_payload *p)
{
    cnfp_print(ctx, p->bytes, p->length);
}
