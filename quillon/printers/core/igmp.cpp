// IGMP messages, with the checksum check under -v (not under -K).
#include "printers/core/igmp.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/names.h"
#include "engine/reader.h"
#include "engine/timestamp.h"

namespace {

const char TRUNC[] = "[|igmp]";

const value_name igmpv3_record_type_names[] = {
    {1, "is_in"}, {2, "is_ex"}, {3, "to_in"}, {4, "to_ex"}, {5, "allow"}, {6, "block"}, {0, nullptr},
};

enum {
    IGMP_QUERY = 0x11,
    IGMP_V1_REPORT = 0x12,
    IGMP_DVMRP = 0x13,
    IGMP_PIMV1 = 0x14,
    IGMP_V2_REPORT = 0x16,
    IGMP_V2_LEAVE = 0x17,
    IGMP_MTRACE_RESP = 0x1e,
    IGMP_MTRACE = 0x1f,
    IGMP_V3_REPORT = 0x22,
};

// A traceroute query or response; false when its body is not captured.
bool print_mtrace(print_context *ctx, const packet_reader *r, uint32_t length, bool response)
{
    printer_out out{ctx, response ? "print_mresp" : "print_mtrace"};
    const uint8_t *src, *dst, *resp;
    uint32_t word;
    if (!rd_bytes_at(r, 8, 4, &src) || !rd_bytes_at(r, 12, 4, &dst) ||
        !rd_bytes_at(r, 16, 4, &resp) || !rd_be32_at(r, 20, &word)) {
        out("%s", TRUNC);
        return false;
    }
    if (length < 24) {
        out(" [invalid len %d]", (int)length);
        return true;
    }
    if (response)
        out("mresp %lu: %s to %s reply-to %s", (unsigned long)(word & 0xffffff), getname(ctx, src),
            getname(ctx, dst), getname(ctx, resp));
    else
        out("mtrace %u: %s to %s reply-to %s", word & 0xffffff, getname(ctx, src),
            getname(ctx, dst), getname(ctx, resp));
    uint8_t first;
    if (rd_u8_at(r, 16, &first) && (first & 0xf0) == 0xe0)
        out(" with-ttl %d", (int)(word >> 24));
    return true;
}

} // namespace

void print_igmpv3_query(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "print_igmpv3_query"};
    packet_reader r = reader_of_captured(ctx, bytes);
    out(" v3");
    if (length < 12 || length % 4 != 0) {
        out(" [invalid len %d]", (int)length);
        return;
    }
    uint8_t code;
    if (!rd_u8_at(&r, 1, &code)) {
        out("%s", TRUNC);
        return;
    }
    if (code != 100) {
        uint32_t tenths = code < 128 ? code : ((code & 0x0fu) | 0x10u) << (((code >> 4) & 7) + 3);
        out(" [max resp time ");
        if (tenths < 600)
            out("%.1fs", tenths * 0.1);
        else
            unsigned_relts_print(ctx, tenths / 10);
        out("]");
    }
    const uint8_t *group;
    if (!rd_bytes_at(&r, 4, 4, &group)) {
        out("%s", TRUNC);
        return;
    }
    uint32_t g;
    rd_be32_at(&r, 4, &g);
    if (g == 0)
        return;
    out(" [gaddr %s", getname(ctx, group));
    uint16_t nsrcs;
    if (!rd_be16_at(&r, 10, &nsrcs)) {
        out("%s", TRUNC);
        return;
    }
    if (nsrcs > 0) {
        if (length < 12 + 4u * nsrcs) {
            out(" [invalid number of sources]");
        } else if (ctx->verbose > 1) {
            out(" {");
            for (unsigned i = 0; i < nsrcs; i++) {
                const uint8_t *s;
                if (!rd_bytes_at(&r, 12 + 4 * i, 4, &s)) {
                    out("%s", TRUNC);
                    return;
                }
                out(" %s", getname(ctx, s));
            }
            out(" }");
        } else {
            out(", %d source(s)", nsrcs);
        }
    }
    out("]");
}

void print_igmpv3_report(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "print_igmpv3_report"};
    packet_reader r = reader_of_captured(ctx, bytes);
    if (length < 16 || length % 4 != 0) {
        out(" [invalid len %d]", (int)length);
        return;
    }
    uint16_t ngroups;
    if (!rd_be16_at(&r, 6, &ngroups)) {
        out("%s", TRUNC);
        return;
    }
    out(", %d group record(s)", ngroups);
    if (!ctx->verbose)
        return;
    uint32_t offset = 8;
    for (unsigned i = 0; i < ngroups; i++) {
        if (length < offset + 8) {
            out(" [invalid number of groups]");
            return;
        }
        const uint8_t *group;
        uint8_t type;
        uint16_t nsrcs;
        if (!rd_bytes_at(&r, offset + 4, 4, &group) || !rd_u8_at(&r, offset, &type)) {
            out("%s", TRUNC);
            return;
        }
        out(" [gaddr %s", getname(ctx, group));
        out(" %s", value_to_name(igmpv3_record_type_names, " [v3-report-#%d]", type));
        if (!rd_be16_at(&r, offset + 2, &nsrcs)) {
            out("%s", TRUNC);
            return;
        }
        uint32_t next = offset + 8 + 4u * nsrcs;
        if (length < next) {
            out(" [invalid number of sources %d]", nsrcs);
            return;
        }
        if (ctx->verbose == 1) {
            out(", %d source(s)", nsrcs);
        } else {
            out(" {");
            for (unsigned j = 0; j < nsrcs; j++) {
                const uint8_t *s;
                if (!rd_bytes_at(&r, offset + 8 + 4 * j, 4, &s)) {
                    out("%s", TRUNC);
                    return;
                }
                out(" %s", getname(ctx, s));
            }
            out(" }");
        }
        out("]");
        offset = next;
    }
}

void igmp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "igmp_print"};
    if (ctx->quiet) {
        out("igmp");
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t type;
    if (!rd_u8_at(&r, 0, &type)) {
        out("%s", TRUNC);
        return;
    }
    const uint8_t *group = nullptr;
    auto need_group = [&] {
        if (rd_bytes_at(&r, 4, 4, &group))
            return true;
        out("%s", TRUNC);
        return false;
    };
    switch (type) {
    case IGMP_QUERY: {
        out("igmp query");
        if (length >= 12) {
            print_igmpv3_query(ctx, bytes, length);
            break;
        }
        uint8_t mrt;
        if (!rd_u8_at(&r, 1, &mrt)) {
            out("%s", TRUNC);
            return;
        }
        if (mrt != 0) {
            out(" v2");
            if (mrt != 100)
                out(" [max resp time %d]", mrt);
        } else {
            out(" v1");
        }
        if (!need_group())
            return;
        uint32_t g;
        rd_be32_at(&r, 4, &g);
        if (g != 0)
            out(" [gaddr %s]", getname(ctx, group));
        if (length != 8)
            out(" [len %d]", (int)length);
        break;
    }
    case IGMP_V1_REPORT:
        if (!need_group())
            return;
        out("igmp v1 report %s", getname(ctx, group));
        if (length != 8)
            out(" [len %d]", (int)length);
        break;
    case IGMP_V2_REPORT:
        if (!need_group())
            return;
        out("igmp v2 report %s", getname(ctx, group));
        break;
    case IGMP_V2_LEAVE:
        if (!need_group())
            return;
        out("igmp leave %s", getname(ctx, group));
        break;
    case IGMP_V3_REPORT:
        out("igmp v3 report");
        print_igmpv3_report(ctx, bytes, length);
        break;
    case IGMP_DVMRP:
        out("igmp dvmrp");
        if (length < 8)
            out(" [len %d]", (int)length);
        else if (payload_fn dvmrp = find_payload_printer("dvmrp"))
            dvmrp(ctx, bytes, length);
        break;
    case IGMP_PIMV1:
        out("igmp pimv1");
        if (payload_fn pimv1 = find_payload_printer("pimv1"))
            pimv1(ctx, bytes, length);
        break;
    case IGMP_MTRACE:
    case IGMP_MTRACE_RESP:
        print_mtrace(ctx, &r, length, type == IGMP_MTRACE_RESP);
        break;
    default:
        out("igmp-%d", type);
        break;
    }

    // -K turns the check off, as for every other checksum.
    if (ctx->verbose && !ctx->no_checksum_verify && length >= 4 && rd_has(&r, length)) {
        checksum_span span = {bytes, length};
        uint16_t field;
        rd_be16_at(&r, 2, &field);
        if (internet_checksum(&span, 1) != 0)
            out(" bad igmp cksum %x!", field);
    }
}

void igmp_protocol_print(print_context *ctx, const ip_payload *p)
{
    igmp_print(ctx, p->bytes, p->length);
}
