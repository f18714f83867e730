// LISP control messages: the 16-byte header, and for Map-Register and
// Map-Notify the authentication data, the EID records with their locators
// and the optional xTR-ID and site id.
#include "printers/routing/lisp.h"
#include "engine/addrtoname.h"
#include "engine/dump.h"
#include "engine/reader.h"
#include "printers/routing/msdp.h"

namespace {

const char LISP_TRUNC[] = " [|LISP]";
enum { MAP_REGISTER = 3, MAP_NOTIFY = 4 };
enum { AFI_IPV4 = 1, AFI_IPV6 = 2 };

} // namespace

const value_name lisp_type_names[] = {
    {0, "LISP-Reserved"}, {1, "LISP-Map-Request"}, {2, "LISP-Map-Reply"}, {3, "LISP-Map-Register"},
    {4, "LISP-Map-Notify"}, {8, "LISP-Encapsulated-Contol-Message"}, {0, nullptr},
};

const value_name lisp_map_register_flag_names[] = {
    {0x08000000, "P-Proxy-Map-Reply"}, {0x04000000, "S-LISP-SEC-Capable"}, {0x02000000, "I-xTR-ID-Present"},
    {0x01000000, "R-Build-For-RTR"}, {0x00000100, "M-Want-Map-Notify"}, {0, nullptr},
};

const value_name lisp_map_notify_flag_names[] = {
    {0x08000000, "I-xTR-ID-Present"}, {0x04000000, "R-Build-For-RTR"}, {0, nullptr},
};

const value_name lisp_key_id_names[] = {{0, "None"}, {1, "SHA1"}, {2, "SHA256"}, {0, nullptr}};

const value_name lisp_action_names[] = {
    {0, "No-Action"}, {1, "Natively-Forward"}, {2, "Send-Map-Request"}, {3, "Drop"}, {0, nullptr},
};

const value_name lisp_locator_flag_names[] = {
    {0x4, "Local-Locator"}, {0x2, "RLoc-Probed"}, {0x1, "Reachable"}, {0, nullptr},
};

void lisp_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "lisp_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    auto truncated = [&out]() { out("\n   %s", LISP_TRUNC); };
    uint32_t word;
    uint8_t b0, records;
    uint16_t key_id, auth_len;
    if (!rd_has(&r, 16) || !rd_be32_at(&r, 0, &word) || !rd_u8_at(&r, 0, &b0) || !rd_u8_at(&r, 3, &records) ||
        !rd_be16_at(&r, 12, &key_id) || !rd_be16_at(&r, 14, &auth_len)) {
        truncated();
        return;
    }
    unsigned type = b0 >> 4;
    {
        printer_out flag_out{ctx, "lisp_hdr_flag"};
        flag_out("%s,", value_to_name(lisp_type_names, "unknown-type-%u", type));
        if (ctx->verbose && type == MAP_REGISTER)
            flag_out(" flags [%s],", bits_to_names(lisp_map_register_flag_names, "none", word));
        else if (ctx->verbose && type == MAP_NOTIFY)
            flag_out(" flags [%s],", bits_to_names(lisp_map_notify_flag_names, "none", word));
    }
    if (type != MAP_REGISTER && type != MAP_NOTIFY)
        return;
    bool xtr_id = type == MAP_REGISTER ? (b0 & 0x02) != 0 : (b0 & 0x08) != 0;
    if (ctx->verbose) {
        out("\n    %u record(s), ", records);
        out("Authentication %s,", value_to_name(lisp_key_id_names, "unknown-type", key_id));
        hex_print_from_start(ctx, "\n    Authentication-Data: ", bp + 16, auth_len);
    } else {
        out(" %u record(s),", records);
    }
    if (records == 0) {
        out("\n   %s", " (invalid)");
        return;
    }
    size_t at = 16 + (size_t)auth_len;
    for (unsigned i = 0; i < records && at < length; i++) {
        uint32_t ttl;
        uint8_t locators, mask_len, action_byte, version_hi, version_lo;
        uint16_t afi;
        if (!rd_be32_at(&r, at, &ttl) || !rd_u8_at(&r, at + 4, &locators) || !rd_u8_at(&r, at + 5, &mask_len) ||
            !rd_u8_at(&r, at + 6, &action_byte) || !rd_u8_at(&r, at + 8, &version_hi) ||
            !rd_u8_at(&r, at + 9, &version_lo) || !rd_be16_at(&r, at + 10, &afi)) {
            truncated();
            return;
        }
        out("\n");
        if (ctx->verbose) {
            out("      Record TTL %u,", ttl);
            printer_out action_out{ctx, "action_flag"};
            action_out((action_byte & 0x10) ? " Authoritative," : " Non-Authoritative,");
            action_out(" %s,", value_to_name(lisp_action_names, "unknown", action_byte >> 5));
            out(" Map Version: %u,", (unsigned)(version_hi & 0x0f) << 8 | version_lo);
        }
        at += 12;
        const uint8_t *eid;
        if (afi == AFI_IPV4) {
            if (!rd_bytes_at(&r, at, 4, &eid)) {
                truncated();
                return;
            }
            out(" EID %s/%u,", getname(ctx, eid), mask_len);
            at += 4;
        } else if (afi == AFI_IPV6) {
            if (!rd_bytes_at(&r, at, 16, &eid)) {
                truncated();
                return;
            }
            out(" EID %s/%u,", getname6(ctx, eid), mask_len);
            at += 16;
        } else {
            return;
        }
        out(" %u locator(s)", locators);
        for (unsigned j = 0; j < locators; j++) {
            uint8_t prio, weight, mprio, mweight;
            uint16_t flags, loc_afi;
            if (!rd_u8_at(&r, at, &prio) || !rd_u8_at(&r, at + 1, &weight) || !rd_u8_at(&r, at + 2, &mprio) ||
                !rd_u8_at(&r, at + 3, &mweight) || !rd_be16_at(&r, at + 4, &flags) ||
                !rd_be16_at(&r, at + 6, &loc_afi)) {
                truncated();
                return;
            }
            at += 8;
            if (ctx->verbose)
                out("\n       ");
            const uint8_t *loc;
            if (loc_afi == AFI_IPV6) {
                if (!rd_bytes_at(&r, at, 16, &loc)) {
                    truncated();
                    return;
                }
                out(" LOC %s", getname6(ctx, loc));
                at += 16;
            } else if (loc_afi == AFI_IPV4) {
                if (!rd_bytes_at(&r, at, 4, &loc)) {
                    truncated();
                    return;
                }
                out(" LOC %s", getname(ctx, loc));
                at += 4;
            }
            if (ctx->verbose) {
                out("\n          Priority/Weight %u/%u, Multicast Priority/Weight %u/%u,", prio, weight, mprio,
                    mweight);
                printer_out loc_out{ctx, "loc_hdr_flag"};
                loc_out(" flags [%s],", bits_to_names(lisp_locator_flag_names, "none", flags));
            }
        }
    }
    if (xtr_id) {
        uint64_t site_id;
        const uint8_t *id;
        if (!rd_bytes_at(&r, at, 16, &id) || !rd_be64_at(&r, at + 16, &site_id)) {
            out("\n   %s", " (invalid)");
            return;
        }
        hex_print_with_offset(ctx, "\n    xTR-ID: ", id, 16, 0);
        out("\n    SITE-ID: %llu", (unsigned long long)site_id);
    } else if (rd_left(&r) > at) {
        hex_print_with_offset(ctx, "\n    Data: ", bp + at, (uint32_t)(rd_left(&r) - at), 0);
    }
}

void lisp_udp_print(print_context *ctx, const port_payload *p)
{
    lisp_print(ctx, p->bytes, p->length);
}
