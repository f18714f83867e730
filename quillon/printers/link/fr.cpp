// Frame Relay, FRF.15, FRF.16 and Q.933 / LMI.
#include "printers/link/fr.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "engine/names.h"
#include "engine/nesting.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "engine/timestamp.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/core/llc.h"
#include "printers/link/ppp.h"
#include "printers/routing/osi.h"

namespace {

const value_name fr_flag_names[] = {
    {0x02000000, "C!"}, {0x00020000, "DE"}, {0x00040000, "BECN"}, {0x00080000, "FECN"},
    {0x00000002, "sdlcore"}, {0, nullptr},
};

const value_name frf_fragment_flag_names[] = {
    {0x80, "Begin"}, {0x40, "End"}, {0x20, "Control"}, {0, nullptr},
};

const value_name mfr_control_message_names[] = {
    {1, "Add Link"},    {2, "Add Link ACK"}, {3, "Add Link Reject"}, {4, "Hello"},
    {5, "Hello ACK"},   {6, "Remove Link"},  {7, "Remove Link ACK"}, {0, nullptr},
};

const value_name mfr_control_ie_names[] = {
    {1, "Bundle ID"}, {2, "Link ID"}, {3, "Magic Number"}, {5, "Timestamp"},
    {6, "Vendor Extension"}, {7, "Cause"}, {0, nullptr},
};

const value_name q933_message_names[] = {
    {0x00, "ESC to National"}, {0x01, "Alert"},       {0x02, "Call proceeding"},
    {0x07, "Connect"},         {0x0f, "Connect ACK"}, {0x03, "Progress"},
    {0x05, "Setup"},           {0x45, "Disconnect"},  {0x4d, "Release"},
    {0x5a, "Release Complete"}, {0x46, "Restart"},    {0x4e, "Restart ACK"},
    {0x7d, "Status Reply"},    {0x75, "Status Enquiry"}, {0, nullptr},
};

const value_name lmi_ie_names[] = {
    {0x01, "ANSI Report Type"}, {0x19, "ANSI Link Verify"},  {0x03, "ANSI Link Verify"},
    {0x07, "ANSI PVC Status"},  {0x51, "CCITT Report Type"}, {0x53, "CCITT Link Verify"},
    {0x57, "CCITT PVC Status"}, {0, nullptr},
};

const value_name lmi_report_type_names[] = {
    {0, "Full Status"}, {1, "Link verify"}, {2, "Async PVC Status"}, {0, nullptr},
};

const char FR_TRUNC[] = "[|fr]";
const uint8_t FR_EA = 0x01;
const uint8_t FR_UI = 0x03;
const uint8_t MFR_IE_BUNDLE_ID = 1;
const uint8_t MFR_IE_LINK_ID = 2;
const uint8_t MFR_IE_MAGIC = 3;
const uint8_t MFR_IE_TIMESTAMP = 5;
const unsigned MFR_ID_MAX = 50;

// Byte i of the frame, when it is captured and within the frame.
bool frame_byte(const packet_reader &r, uint32_t length, size_t i, uint8_t *b)
{
    return i < length && rd_u8_at(&r, i, b);
}

void fr_hdr_print(print_context *ctx, uint32_t length, unsigned addr_len, uint32_t dlci,
                  uint32_t flags, uint16_t code)
{
    printer_out out{ctx, "fr_hdr_print"};
    if (ctx->quiet) {
        out("Q.922, DLCI %u, length %u: ", dlci, length);
        return;
    }
    const char *f = bits_to_names(fr_flag_names, "none", flags);
    if (code < 256)
        out("Q.922, hdr-len %u, DLCI %u, Flags [%s], NLPID %s (0x%02x), length %u: ", addr_len,
            dlci, f, value_to_name(nlpid_names, "unknown", code), code, length);
    else
        out("Q.922, hdr-len %u, DLCI %u, Flags [%s], cisco-ethertype %s (0x%04x), length %u: ",
            addr_len, dlci, f, value_to_name(ethertype_names, "unknown", code), code, length);
}

void frf15_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "frf15_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t b0, b1;
    if (length < 2 || !rd_u8_at(&r, 0, &b0) || !rd_u8_at(&r, 1, &b1)) {
        out("[|frf.15]");
        return;
    }
    out("FRF.15, seq 0x%03x, Flags [%s],%s Fragmentation, length %u", (b0 & 0x1e) << 7 | b1,
        bits_to_names(frf_fragment_flag_names, "none", b0 & 0xe0),
        (b0 & 0x01) ? "Interface" : "End-to-End", length);
}

// The LMI information elements of codesets 0 and 5; 1 when it printed the
// IE.
int fr_q933_print_ie_codeset_0_5(print_context *ctx, uint8_t type, uint8_t len,
                                 const packet_reader &v)
{
    printer_out out{ctx, "fr_q933_print_ie_codeset_0_5"};
    uint8_t b[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < len && i < sizeof b; i++)
        rd_u8_at(&v, i, &b[i]);
    switch (type) {
    case 0x01:
    case 0x51: // report type
        if (len == 0) {
            if (!ctx->verbose)
                out(", ");
            out("Invalid REPORT TYPE IE");
        } else if (ctx->verbose) {
            out("%s (%u)", value_to_name(lmi_report_type_names, "unknown", b[0]), b[0]);
        }
        return 1;
    case 0x03:
    case 0x19:
    case 0x53: // link verify
        if (!ctx->verbose)
            out(", ");
        if (len < 2)
            out("Invalid LINK VERIFY IE");
        else
            out("TX Seq: %3d, RX Seq: %3d", b[0], b[1]);
        return 1;
    case 0x07:
    case 0x57: { // PVC status
        if (!ctx->verbose)
            out(", ");
        bool valid = len >= 3 && len <= 5 && !(b[0] & 0x80) && (b[len - 1] & 0x80) &&
                     (b[len - 2] & 0x80);
        for (unsigned i = 1; valid && i + 2 < len; i++)
            if (b[i] & 0x80)
                valid = false;
        if (!valid) {
            out("Invalid DLCI in PVC STATUS IE");
            return 1;
        }
        uint32_t dlci = (uint32_t)(b[0] & 0x3f) << 4 | (uint32_t)(b[1] & 0x78) >> 3;
        if (len == 4)
            dlci = dlci << 6 | (uint32_t)(b[2] & 0x7e) >> 1;
        else if (len == 5)
            dlci = dlci << 13 | (uint32_t)(b[2] & 0x7f) << 6 | (uint32_t)(b[3] & 0x7e) >> 1;
        uint8_t last = b[len - 1];
        out("DLCI %u: status %s%s", dlci, (last & 0x08) ? "New, " : "",
            (last & 0x02) ? "Active" : "Inactive");
        return 1;
    }
    default:
        return 0;
    }
}

} // namespace

int q922_address_parse(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t *dlci,
                       unsigned *addr_len, uint32_t *flags)
{
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t b0, b1, b2, last;
    if (!frame_byte(r, length, 0, &b0))
        return -1;
    if (b0 & FR_EA)
        return 0;
    if (!frame_byte(r, length, 1, &b1))
        return -1;
    uint32_t d = (uint32_t)(b0 & 0xfc) << 2 | (uint32_t)(b1 & 0xf0) >> 4;
    uint32_t f = (uint32_t)(b0 & 0x02) << 24 | (uint32_t)(b1 & 0x0e) << 16;
    unsigned n = 2;
    if (!(b1 & FR_EA)) {
        if (!frame_byte(r, length, 2, &b2))
            return -1;
        last = b2;
        n = 3;
        if (!(b2 & FR_EA)) {
            d = d << 7 | (uint32_t)(b2 >> 1);
            if (!frame_byte(r, length, 3, &last))
                return -1;
            if (!(last & FR_EA))
                return 0;
            n = 4;
        }
        d = d << 6 | (uint32_t)(last & 0xfc) >> 2;
        f |= last & 0x02;
    }
    *dlci = d;
    *addr_len = n;
    *flags = f;
    return 1;
}

const char *q922_dlci_string(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    static char buf[16];
    memset(buf, 0, sizeof buf);
    uint32_t dlci, flags;
    unsigned n;
    if (q922_address_parse(ctx, bytes, length, &dlci, &n, &flags) == 1)
        snprintf(buf, sizeof buf, "DLCI %u", dlci);
    return buf;
}

uint32_t fr_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "fr_print"};
    // Frame Relay carries OSI and PPP, both of which can carry it back.
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return 0;
    }
    uint32_t dlci, flags;
    unsigned a;
    int rc = q922_address_parse(ctx, bytes, length, &dlci, &a, &flags);
    if (rc < 0) {
        out("%s", FR_TRUNC);
        return 0;
    }
    if (rc == 0) {
        out("Q.922, invalid address");
        return 0;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t control;
    if (!frame_byte(r, length, a, &control)) {
        out("%s", FR_TRUNC);
        return 0;
    }
    if (control != FR_UI && dlci != 0) {
        // The Cisco-style encapsulation: an ethertype after the address.
        uint16_t type;
        if (a + 2 <= length && rd_be16_at(&r, a, &type)) {
            if (ctx->print_link_header)
                fr_hdr_print(ctx, length, a, dlci, flags, type);
            uint32_t caplen = (uint32_t)std::min<size_t>(rd_left(&r) - (a + 2), length - a - 2);
            if (ethertype_print(ctx, type, bytes + a + 2, length - a - 2, caplen, nullptr,
                                nullptr))
                return a + 2;
        }
        out("UI %02x! ", control);
    }
    uint8_t pad;
    if (!frame_byte(r, length, a + 1, &pad)) {
        out("%s", FR_TRUNC);
        return 0;
    }
    unsigned hdr;
    if (pad == 0) {
        if (a != 3)
            out("Pad! ");
        hdr = a + 3;
    } else {
        if (a == 3)
            out("No pad! ");
        hdr = a + 2;
    }
    uint8_t nlpid;
    if (!frame_byte(r, length, hdr - 1, &nlpid)) {
        out("%s", FR_TRUNC);
        return 0;
    }
    if (ctx->print_link_header)
        fr_hdr_print(ctx, length, a, dlci, flags, nlpid);
    const uint8_t *p = bytes + hdr;
    uint32_t rest = length - hdr;
    switch (nlpid) {
    case 0xcc:
        ip_print(ctx, p, rest);
        break;
    case 0x8e:
        ip6_print(ctx, p, rest);
        break;
    case 0x81:
    case 0x82:
    case 0x83:
        isoclns_print(ctx, p - 1, rest + 1);
        break;
    case 0x80: {
        uint32_t caplen = (uint32_t)std::min<size_t>(ctx_captured(ctx, p), rest);
        if (snap_print(ctx, p, rest, caplen, nullptr, nullptr, 0) == 0) {
            if (!ctx->print_link_header)
                fr_hdr_print(ctx, length, hdr, dlci, flags, nlpid);
            if (!ctx->suppress_default_print)
                ctx->default_print_hook(
                    ctx, bytes, (uint32_t)std::min<size_t>(ctx_captured(ctx, bytes), length));
        }
        break;
    }
    case 0x08:
        q933_print(ctx, p, rest);
        break;
    case 0xb1:
        frf15_print(ctx, p, rest);
        break;
    case 0xcf:
        ppp_print(ctx, p, rest);
        break;
    default:
        if (!ctx->print_link_header)
            fr_hdr_print(ctx, length, a, dlci, flags, nlpid);
        if (!ctx->hex_dump)
            ctx->default_print_hook(ctx, p, rest);
        break;
    }
    return hdr;
}

uint32_t fr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "fr_if_print"};
    if (h->captured_length < 4 || !ctx_readable(ctx, bytes, 4)) {
        out("%s", FR_TRUNC);
        return h->captured_length;
    }
    return fr_print(ctx, bytes, h->wire_length);
}

uint32_t mfr_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "mfr_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t b0, b1, b2;
    if (!rd_has(&r, 4)) {
        out("[|mfr]");
        return length;
    }
    rd_u8_at(&r, 0, &b0);
    rd_u8_at(&r, 1, &b1);
    rd_u8_at(&r, 2, &b2);
    uint8_t fl = b0 & 0xe0;
    if (fl == 0xe0 && b1 == 0) {
        out("FRF.16 Control, Flags [%s], %s, length %u",
            bits_to_names(frf_fragment_flag_names, "none", fl),
            value_to_name(mfr_control_message_names, "Unknown Message (0x%02x)", b2), length);
        if (!ctx->verbose)
            return 3;
        size_t off = 3;
        while (length > off + 2) {
            uint8_t type, ie_len;
            if (!rd_u8_at(&r, off, &type) || !rd_u8_at(&r, off + 1, &ie_len)) {
                out("[|mfr]");
                return length;
            }
            out("\n\tIE %s (%u), length %u: ", value_to_name(mfr_control_ie_names, "Unknown", type),
                type, ie_len);
            if (type == 0 || ie_len <= 2)
                return 3;
            if (!rd_has_at(&r, off, ie_len)) {
                out("[|mfr]");
                return length;
            }
            packet_reader v = rd_sub(&r, off + 2, (size_t)ie_len - 2);
            const uint8_t *value = v.cur;
            unsigned vlen = ie_len - 2u;
            bool shown = true;
            switch (type) {
            case MFR_IE_BUNDLE_ID:
            case MFR_IE_LINK_ID:
                // Up to the first zero byte, never past the IE's value.
                for (unsigned i = 0; i < std::min(vlen, MFR_ID_MAX); i++) {
                    uint8_t c = 0;
                    rd_u8_at(&v, i, &c);
                    if (c == 0)
                        break;
                    safeputchar(ctx, c);
                }
                break;
            case MFR_IE_MAGIC: {
                uint32_t magic;
                if (!rd_be32_at(&r, off + 2, &magic)) {
                    out("[|mfr]");
                    return length;
                }
                out("0x%08x", magic);
                break;
            }
            case MFR_IE_TIMESTAMP:
                if (vlen == 8) {
                    uint32_t sec = 0, usec = 0;
                    rd_be32_at(&v, 0, &sec);
                    rd_be32_at(&v, 4, &usec);
                    ts_print_time(ctx, sec, usec);
                } else {
                    shown = false;
                }
                break;
            default:
                shown = false;
                break;
            }
            if (!shown && ctx->verbose == 1)
                print_unknown_data(ctx, value, "\n\t  ", (int)vlen);
            if (ctx->verbose > 1)
                print_unknown_data(ctx, value, "\n\t  ", (int)vlen);
            off += ie_len;
        }
        return 3;
    }
    unsigned seq = (unsigned)(b0 & 0x1e) << 7 | b1;
    const char *names = bits_to_names(frf_fragment_flag_names, "none", fl);
    if (fl == 0xc0 || fl == 0x80) {
        out("FRF.16 Frag, seq %u, Flags [%s], ", seq, names);
        fr_print(ctx, bytes + 2, length - 2);
        return 2;
    }
    out("FRF.16 Frag, seq %u, Flags [%s]", seq, names);
    print_unknown_data(ctx, bytes, "\n\t", (int)length);
    return 0;
}

uint32_t mfr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "mfr_if_print"};
    if (h->captured_length < 2 || !ctx_readable(ctx, bytes, 2)) {
        out("[|mfr]");
        return h->captured_length;
    }
    return mfr_print(ctx, bytes, h->wire_length);
}

void q933_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "q933_print"};
    const char *prefix = ctx->print_link_header ? "" : ", ";
    if (!ctx->print_link_header)
        out("Q.933");
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t b0;
    if (length == 0 || !rd_u8_at(&r, 0, &b0)) {
        out("%slength %u", prefix, length);
        out("[|q.933]");
        return;
    }
    unsigned cr_len = b0 & 0x0f;
    uint8_t cr[15];
    uint8_t msg = 0;
    bool ok = true;
    for (unsigned i = 0; ok && i < cr_len; i++)
        ok = frame_byte(r, length, 1 + i, &cr[i]);
    ok = ok && frame_byte(r, length, 1 + cr_len, &msg);
    size_t pos = 2 + cr_len;
    unsigned codeset = 0, unshift_codeset = 0;
    int non_locking = 0; // 1: applies to the next IE, 2: to this one
    bool ansi = false;
    if (ok && pos < length) {
        uint8_t b;
        ok = rd_u8_at(&r, pos, &b);
        if (ok && (b & 0xf0) == 0x90) {
            pos++;
            codeset = b & 0x07;
            if (b & 0x08) {
                non_locking = 1;
                unshift_codeset = 0;
            } else if (codeset == 5) {
                ansi = true;
            }
        }
    }
    if (!ok) {
        out("%slength %u", prefix, length);
        out("[|q.933]");
        return;
    }
    out("%s%s, codeset %u", prefix, ansi ? "ANSI" : "CCITT", codeset);
    if (cr_len > 0 && !(cr_len == 1 && cr[0] == 0)) {
        out(", Call Ref: 0x");
        for (unsigned i = 0; i < cr_len; i++)
            out("%02x", cr[i]);
    }
    if (ctx->verbose)
        out(", %s (0x%02x), length %u", value_to_name(q933_message_names, "unknown message", msg),
            msg, length);
    else
        out(", %s", value_to_name(q933_message_names, "unknown message 0x%02x", msg));

    while (pos < length) {
        if (non_locking == 1) {
            non_locking = 2;
        } else if (non_locking == 2) {
            codeset = unshift_codeset;
            non_locking = 0;
        }
        uint8_t type, ie_len;
        if (!rd_u8_at(&r, pos, &type))
            goto trunc;
        if (type & 0x80) {
            // A single-byte IE; only shifts matter.
            if ((type & 0xf0) == 0x90) {
                if (type & 0x08) {
                    unshift_codeset = codeset;
                    non_locking = 1;
                } else {
                    non_locking = 0;
                }
                codeset = type & 0x07;
            }
            pos++;
            continue;
        }
        if (pos + 1 >= length || !rd_u8_at(&r, pos + 1, &ie_len))
            goto trunc;
        bool named_set = codeset == 0 || codeset == 5;
        if (ctx->verbose)
            out("\n\t%s IE (0x%02x), length %u: ",
                named_set ? value_to_name(lmi_ie_names, "unknown", type) : "unknown", type, ie_len);
        if (type == 0 || ie_len == 0)
            return;
        if (pos + 2 + ie_len > length || !rd_has_at(&r, pos + 2, ie_len))
            goto trunc;
        packet_reader v = rd_sub(&r, pos + 2, ie_len);
        if (named_set && fr_q933_print_ie_codeset_0_5(ctx, type, ie_len, v)) {
            if (ctx->verbose > 1)
                print_unknown_data(ctx, v.cur, "\n\t  ", ie_len);
        } else if (ctx->verbose >= 1) {
            print_unknown_data(ctx, v.cur, "\n\t", ie_len);
        }
        pos += 2 + (size_t)ie_len;
    }
    if (!ctx->verbose)
        out(", length %u", length);
    return;
trunc:
    if (!ctx->verbose)
        out(", length %u", length);
    out("[|q.933]");
}
