// PPP control protocols: the packets of LCP, IPCP, IP6CP, CCP, BACP, OSICP
// and MPLSCP through one printer, the configuration options of the first
// five, and the authentication protocols PAP and CHAP.
//
// A packet's own length field and the bytes the frame has left both bound
// what is printed: bytes captured after the frame (padding, a trailer)
// never show as part of it.
#include <stdio.h>

#include <algorithm>

#include "printers/link/ppp-ctrl.h"
#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "printers/link/ppp.h"

namespace {

const value_name ppp_control_code_names[] = {
    {0, "Vendor-Extension"},
    {1, "Conf-Request"},
    {2, "Conf-Ack"},
    {3, "Conf-Nack"},
    {4, "Conf-Reject"},
    {5, "Term-Request"},
    {6, "Term-Ack"},
    {7, "Code-Reject"},
    {8, "Prot-Reject"},
    {9, "Echo-Request"},
    {10, "Echo-Reply"},
    {11, "Disc-Req"},
    {12, "Ident"},
    {13, "Time-Rem"},
    {14, "Reset-Req"},
    {15, "Reset-Ack"},
    {0, nullptr},
};

const char *const lcp_option_names[] = {
    "Vend-Ext",       "MRU",
    "ACCM",           "Auth-Prot",
    "Qual-Prot",      "Magic-Num",
    "deprecated(6)",  "PFC",
    "ACFC",           "FCS-Alt",
    "SDP",            "Num-Mode",
    "deprecated(12)", "Call-Back",
    "deprecated(14)", "deprecated(15)",
    "deprecated(16)", "MRRU",
    "12-Bit seq #",   "End-Disc",
    "Proprietary",    "DCE-Id",
    "MP+",            "Link-Disc",
    "LCP-Auth-Opt",   "COBS",
    "Prefix-elision", "Multilink-header-Form",
    "I18N",           "SDL-over-SONET/SDH",
    "PPP-Muxing",
};
const int LCP_OPTION_COUNT = (int)(sizeof lcp_option_names / sizeof lcp_option_names[0]);

const value_name ipcp_option_names[] = {
    {1, "IP-Addrs"}, {2, "IP-Comp"},  {3, "IP-Addr"},   {4, "Home-Addr"},  {0x81, "Pri-DNS"},
    {0x82, "Pri-NBNS"}, {0x83, "Sec-DNS"}, {0x84, "Sec-NBNS"}, {0, nullptr},
};

const value_name ipcp_compression_names[] = {
    {0x2d, "VJ-Comp"},
    {0x61, "IP Header Compression"},
    {0, nullptr},
};

const value_name ipcp_compression_suboption_names[] = {
    {1, "RTP-Compression"},
    {2, "Enhanced RTP-Compression"},
    {0, nullptr},
};

const value_name ip6cp_option_names[] = {
    {1, "Interface-ID"},
    {0, nullptr},
};

const value_name ccp_option_names[] = {
    {0, "OUI"},        {1, "Pred-1"},     {2, "Pred-2"},     {3, "Puddle"},    {0x10, "HP-PPC"},
    {0x11, "Stac-LZS"}, {0x12, "MPPC"},    {0x13, "Gand-FZA"}, {0x14, "V.42bis"}, {0x15, "BSD-Comp"},
    {0x17, "LZS-DCP"}, {0x18, "MVRCA"},   {0x19, "DEC"},     {0x1a, "Deflate"}, {0xff, "Reserved"},
    {0, nullptr},
};

const value_name bacp_option_names[] = {
    {1, "Favored-Peer"},
    {0, nullptr},
};

const value_name chap_code_names[] = {
    {1, "Challenge"}, {2, "Response"}, {3, "Success"}, {4, "Fail"}, {0, nullptr},
};

const value_name pap_code_names[] = {
    {1, "Auth-Req"}, {2, "Auth-ACK"}, {3, "Auth-NACK"}, {0, nullptr},
};

const value_name chap_algorithm_names[] = {
    {5, "MD5"}, {0x80, "MS-CHAPv1"}, {0x81, "MS-CHAPv2"}, {0, nullptr},
};

const value_name lcp_callback_operation_names[] = {
    {0, "UserAuth"}, {1, "DialString"}, {2, "LocalID"}, {3, "E.164"},
    {4, "X.500"},    {6, "CBCP"},       {0, nullptr},
};

// An option's header, after the checks every option printer shares.
struct option_header {
    uint8_t type;
    uint8_t len; // counts type and length
};

// The checks every option printer begins with: false when the walk ends
// here (after the marker when the header is not captured).
bool read_option_header(print_context *ctx, printer_out &out, const char *marker,
                        const uint8_t *p, int length, option_header *h)
{
    if (length < 2)
        return false;
    packet_reader r = reader_of_captured(ctx, p);
    if (!rd_u8_at(&r, 0, &h->type) || !rd_u8_at(&r, 1, &h->len)) {
        out("%s", marker);
        return false;
    }
    return length >= h->len;
}

// The option line, or the bogus-length line for an option shorter than its
// header (then the walk ends).
bool option_line(printer_out &out, const char *name, const option_header &h)
{
    if (h.len < 2) {
        out("\n\t  %s Option (0x%02x), length %u (length bogus, should be >= 2)", name, h.type,
            h.len);
        return false;
    }
    out("\n\t  %s Option (0x%02x), length %u", name, h.type, h.len);
    return true;
}

// Both steps for the printers whose names are in a value_name table.
bool option_start(print_context *ctx, printer_out &out, const char *marker, const uint8_t *p,
                  int length, const value_name *names, const char *fallback, option_header *h)
{
    return read_option_header(ctx, out, marker, p, length, h) &&
           option_line(out, value_to_name(names, fallback, h->type), *h);
}

// The common end: the value's dump at -vv, or for an undecoded option at
// every verbosity; then the option's length.
int option_end(print_context *ctx, const uint8_t *p, const option_header &h, bool decoded)
{
    if (ctx->verbose > 1 || !decoded)
        print_unknown_data(ctx, p + 2, "\n\t    ", h.len - 2);
    return h.len;
}

int print_lcp_config_options(print_context *ctx, const uint8_t *p, int length)
{
    printer_out out{ctx, "print_lcp_config_options"};
    const char TRUNC[] = "[|lcp]";
    option_header h;
    if (!read_option_header(ctx, out, TRUNC, p, length, &h))
        return 0;
    if (h.type >= LCP_OPTION_COUNT) {
        out("\n\tunknown LCP option 0x%02x", h.type);
        return h.len < 2 ? 0 : h.len;
    }
    if (!option_line(out, index_to_name(lcp_option_names, LCP_OPTION_COUNT, "Unknown", h.type), h))
        return 0;
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t b;
    uint16_t w;
    uint32_t l;
    const uint8_t *addr;
    // A value byte that is not captured ends the walk with the marker.
#define NEED(read)           \
    if (!(read)) {           \
        out("%s", TRUNC);    \
        return 0;            \
    }
    switch (h.type) {
    case 0: // Vend-Ext
        if (h.len < 6) {
            out(" (length bogus, should be >= 6)");
            return h.len;
        }
        NEED(rd_be24_at(&r, 2, &l));
        out(": Vendor: %s (%u)", value_to_name(oui_names, "Unknown", l), l);
        break;
    case 1: // MRU
        if (h.len != 4) {
            out(" (length bogus, should be = 4)");
            return h.len;
        }
        NEED(rd_be16_at(&r, 2, &w));
        out(": %u", w);
        break;
    case 2: // ACCM
        if (h.len != 6) {
            out(" (length bogus, should be = 6)");
            return h.len;
        }
        NEED(rd_be32_at(&r, 2, &l));
        out(": 0x%08x", l);
        break;
    case 3: // Auth-Prot
        if (h.len < 4) {
            out(" (length bogus, should be >= 4)");
            return h.len;
        }
        NEED(rd_be16_at(&r, 2, &w));
        out(": %s", value_to_name(ppp_protocol_names, "Unknown Auth Proto (0x%04x)", w));
        switch (w) {
        case 0xc023: // PAP
        case 0xc027: // SPAP
        case 0xc123: // Old-SPAP
        case 0xc227: // EAP
            break;
        case 0xc223: // CHAP: the algorithm byte, when the option holds one
            if (h.len >= 5) {
                NEED(rd_u8_at(&r, 4, &b));
                out(", %s", value_to_name(chap_algorithm_names, "Unknown Auth Alg %u", b));
            }
            break;
        default:
            print_unknown_data(ctx, p, "\n\t", h.len);
            break;
        }
        break;
    case 4: // Qual-Prot
        if (h.len < 4) {
            out(" (length bogus, should be >= 4)");
            return 0;
        }
        NEED(rd_be16_at(&r, 2, &w));
        out(": %s", w == 0xc025 ? "LQR" : "unknown");
        break;
    case 5: // Magic-Num
        if (h.len != 6) {
            out(" (length bogus, should be = 6)");
            return 0;
        }
        NEED(rd_be32_at(&r, 2, &l));
        out(": 0x%08x", l);
        break;
    case 7: // PFC
    case 8: // ACFC
        break;
    case 13: // Call-Back
        if (h.len < 3) {
            out(" (length bogus, should be >= 3)");
            return 0;
        }
        NEED(rd_u8_at(&r, 2, &b));
        out(": Callback Operation %s (%u)",
            value_to_name(lcp_callback_operation_names, "Unknown", b), b);
        break;
    case 17: // MRRU
        if (h.len != 4) {
            out(" (length bogus, should be = 4)");
            return 0;
        }
        NEED(rd_be16_at(&r, 2, &w));
        out(": %u", w);
        break;
    case 19: // End-Disc
        if (h.len < 3) {
            out(" (length bogus, should be >= 3)");
            return 0;
        }
        NEED(rd_u8_at(&r, 2, &b));
        switch (b) {
        case 0:
            out(": Null");
            break;
        case 1:
            out(": Local");
            break;
        case 2:
            if (h.len != 7) {
                out(" (length bogus, should be = 7)");
                return 0;
            }
            NEED(rd_bytes_at(&r, 3, 4, &addr));
            out(": IPv4 %s", getname(ctx, addr));
            break;
        case 3:
            if (h.len != 9) {
                out(" (length bogus, should be = 9)");
                return 0;
            }
            NEED(rd_bytes_at(&r, 3, 6, &addr));
            out(": MAC %s", etheraddr_string(ctx, addr));
            break;
        case 4:
            out(": Magic-Num-Block");
            break;
        case 5:
            out(": PSNDN");
            break;
        default:
            out(": Unknown class %u", b);
            break;
        }
        break;
    case 23: // Link-Disc
        if (h.len != 4) {
            out(" (length bogus, should be = 4)");
            return 0;
        }
        NEED(rd_be16_at(&r, 2, &w));
        out(": 0x%04x", w);
        break;
    default:
        return option_end(ctx, p, h, false);
    }
    return option_end(ctx, p, h, true);
}

int print_ipcp_config_options(print_context *ctx, const uint8_t *p, int length)
{
    printer_out out{ctx, "print_ipcp_config_options"};
    const char TRUNC[] = "[|ipcp]";
    option_header h;
    if (!option_start(ctx, out, TRUNC, p, length, ipcp_option_names, "unknown", &h))
        return 0;
    packet_reader r = reader_of_captured(ctx, p);
    uint16_t w;
    const uint8_t *a, *b;
    switch (h.type) {
    case 1: // IP-Addrs
        if (h.len != 10) {
            out(" (length bogus, should be = 10)");
            return h.len;
        }
        NEED(rd_bytes_at(&r, 2, 8, &a));
        b = a + 4;
        out(": src %s", getname(ctx, a));
        out(", dst %s", getname(ctx, b));
        break;
    case 2: { // IP-Comp
        if (h.len < 4) {
            out(" (length bogus, should be >= 4)");
            return 0;
        }
        NEED(rd_be16_at(&r, 2, &w));
        out(": %s (0x%02x):", value_to_name(ipcp_compression_names, "Unknown", w), w);
        if (w != 0x61)
            break;
        if (h.len < 14) {
            out(" (length bogus, should be >= %u)", 14u);
            return 0;
        }
        uint16_t f[5];
        NEED(rd_has_at(&r, 0, 14));
        for (int i = 0; i < 5; i++)
            rd_be16_at(&r, 4 + 2 * (size_t)i, &f[i]);
        out("\n\t    TCP Space %u, non-TCP Space %u, maxPeriod %u, maxTime %u, maxHdr %u", f[0], f[1],
            f[2], f[3], f[4]);
        if (h.len > 14) {
            int left = h.len - 14;
            size_t off = 14;
            out("\n\t      Suboptions, length %u", (unsigned)left);
            while (left >= 2) {
                uint8_t st, sl;
                NEED(rd_u8_at(&r, off, &st) && rd_u8_at(&r, off + 1, &sl));
                if (st == 0 || sl == 0)
                    break;
                out("\n\t\t%s Suboption #%u, length %u",
                    value_to_name(ipcp_compression_suboption_names, "Unknown", st), st, sl);
                left -= sl;
                off += sl;
            }
        }
        break;
    }
    case 3: // IP-Addr
    case 4: // Home-Addr
    case 0x81:
    case 0x82:
    case 0x83:
    case 0x84:
        if (h.len != 6) {
            out(" (length bogus, should be = 6)");
            return 0;
        }
        NEED(rd_bytes_at(&r, 2, 4, &a));
        out(": %s", getname(ctx, a));
        break;
    default:
        return option_end(ctx, p, h, false);
    }
    return option_end(ctx, p, h, true);
}

int print_ip6cp_config_options(print_context *ctx, const uint8_t *p, int length)
{
    printer_out out{ctx, "print_ip6cp_config_options"};
    const char TRUNC[] = "[|ip6cp]";
    option_header h;
    if (!option_start(ctx, out, TRUNC, p, length, ip6cp_option_names, "unknown", &h))
        return 0;
    if (h.type != 1)
        return option_end(ctx, p, h, false);
    if (h.len != 10) {
        out(" (length bogus, should be = 10)");
        return h.len;
    }
    packet_reader r = reader_of_captured(ctx, p);
    uint16_t w[4];
    NEED(rd_has_at(&r, 2, 8));
    for (int i = 0; i < 4; i++)
        rd_be16_at(&r, 2 + 2 * (size_t)i, &w[i]);
    out(": %04x:%04x:%04x:%04x", w[0], w[1], w[2], w[3]);
    return option_end(ctx, p, h, true);
}

int print_ccp_config_options(print_context *ctx, const uint8_t *p, int length)
{
    printer_out out{ctx, "print_ccp_config_options"};
    const char TRUNC[] = "[|ccp]";
    option_header h;
    if (!option_start(ctx, out, TRUNC, p, length, ccp_option_names, "Unknown", &h))
        return 0;
    packet_reader r = reader_of_captured(ctx, p);
    uint8_t b2, b3;
    switch (h.type) {
    case 0x15: // BSD-Comp
        if (h.len < 3) {
            out(" (length bogus, should be >= 3)");
            return h.len;
        }
        NEED(rd_u8_at(&r, 2, &b2));
        out(": Version: %u, Dictionary Bits: %u", b2 >> 5, b2 & 0x1f);
        break;
    case 0x18: // MVRCA
        if (h.len < 4) {
            out(" (length bogus, should be >= 4)");
            return h.len;
        }
        NEED(rd_u8_at(&r, 2, &b2) && rd_u8_at(&r, 3, &b3));
        out(": Features: %u, PxP: %s, History: %u, #CTX-ID: %u", b2 >> 6,
            (b2 & 0x20) ? "Enabled" : "Disabled", b2 & 0x1f, b3);
        break;
    case 0x1a: // Deflate
        if (h.len < 4) {
            out(" (length bogus, should be >= 4)");
            return h.len;
        }
        NEED(rd_u8_at(&r, 2, &b2) && rd_u8_at(&r, 3, &b3));
        out(": Window: %uK, Method: %s (0x%x), MBZ: %u, CHK: %u", b2 >> 4,
            (b2 & 0x0f) == 8 ? "zlib" : "unknown", b2 & 0x0f, b3 >> 2, b3 & 0x03);
        break;
    default:
        return option_end(ctx, p, h, false);
    }
    return option_end(ctx, p, h, true);
}

int print_bacp_config_options(print_context *ctx, const uint8_t *p, int length)
{
    printer_out out{ctx, "print_bacp_config_options"};
    const char TRUNC[] = "[|bacp]";
    option_header h;
    if (!option_start(ctx, out, TRUNC, p, length, bacp_option_names, "Unknown", &h))
        return 0;
    if (h.type != 1)
        return option_end(ctx, p, h, false);
    if (h.len != 6) {
        out(" (length bogus, should be = 6)");
        return h.len;
    }
    packet_reader r = reader_of_captured(ctx, p);
    uint32_t magic;
    NEED(rd_be32_at(&r, 2, &magic));
    out(": Magic-Num 0x%08x", magic);
    return option_end(ctx, p, h, true);
}
#undef NEED

typedef int (*option_printer_fn)(print_context *ctx, const uint8_t *p, int length);

option_printer_fn option_printer_of(uint16_t protocol)
{
    switch (protocol) {
    case 0xc021:
        return print_lcp_config_options;
    case 0x8021:
        return print_ipcp_config_options;
    case 0x8057:
        return print_ip6cp_config_options;
    case 0x80fd:
        return print_ccp_config_options;
    case 0xc02b:
        return print_bacp_config_options;
    default:
        return nullptr;
    }
}

// Code, identifier and length of a PAP or CHAP packet, after the checks the
// two share; false when the packet ended there.
bool auth_header(print_context *ctx, printer_out &out, const char *proto, const char *marker,
                 const value_name *codes, const uint8_t *bytes, int length, uint8_t *code,
                 uint16_t *len)
{
    packet_reader r = reader_of_captured(ctx, bytes);
    if (length < 1) {
        out("%s", marker);
        return false;
    }
    if (!rd_u8_at(&r, 0, code)) {
        out("%s", marker);
        return false;
    }
    if (length < 4) {
        out("[|%s 0x%02x]", proto, *code);
        return false;
    }
    uint8_t id;
    if (!rd_u8_at(&r, 1, &id)) {
        out("%s", marker);
        return false;
    }
    out("%s, %s (0x%02x)", proto[0] == 'c' ? "CHAP" : "PAP", value_to_name(codes, "unknown", *code),
        *code);
    out(", id %u", id);
    if (!rd_be16_at(&r, 2, len)) {
        out("%s", marker);
        return false;
    }
    return true;
}

// n bytes at an offset through safeputchar; false at the first byte not
// captured.
bool safe_bytes(print_context *ctx, const packet_reader &r, size_t off, int n)
{
    for (int i = 0; i < n; i++) {
        uint8_t c;
        if (!rd_u8_at(&r, off + (size_t)i, &c))
            return false;
        safeputchar(ctx, c);
    }
    return true;
}

} // namespace

void handle_ctrl_proto(print_context *ctx, uint16_t protocol, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "handle_ctrl_proto"};
    char buf[128];
    const char *name = value_to_name_buf(ppp_protocol_names, "unknown ctrl-proto (0x%04x)",
                                         protocol, buf, sizeof buf);
    out("%s, ", name);

    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t code, id;
    uint16_t len16;
    uint32_t magic, seconds, oui;
    if (length < 4 || !rd_u8_at(&r, 0, &code) || !rd_u8_at(&r, 1, &id))
        goto trunc;
    out("%s (0x%02x), id %u, length %u",
        value_to_name(ppp_control_code_names, "Unknown Opcode", code), code, id,
        (unsigned)(length + 2));
    if (ctx->verbose == 0 || length <= 4)
        return;
    if (!rd_be16_at(&r, 2, &len16))
        goto trunc;
    out("\n\tencoded length %u (=Option(s) length %u)", len16, (unsigned)(len16 - 4));
    if (ctx->verbose > 1)
        print_unknown_data(ctx, bytes - 2, "\n\t", 6);
    {
        // The packet ends at its length field or at the end of the frame,
        // whichever comes first.
        int bound = std::min((int)len16, length);
        const size_t data = 4;
        switch (code) {
        case 0: // Vendor-Extension
            if (bound < 11)
                break;
            if (!rd_be32_at(&r, data, &magic))
                goto trunc;
            out("\n\t  Magic-Num 0x%08x", magic);
            if (!rd_be24_at(&r, data + 4, &oui))
                goto trunc;
            out(" Vendor: %s (%u)", value_to_name(oui_names, "Unknown", oui), oui);
            break;
        case 1:
        case 2:
        case 3:
        case 4: {
            option_printer_fn fn = option_printer_of(protocol);
            if (fn == nullptr)
                break;
            int left = bound - 4;
            const uint8_t *p = bytes + data;
            while (left > 0) {
                int n = fn(ctx, p, left);
                if (n == 0)
                    break;
                p += n;
                left -= n;
            }
            break;
        }
        case 5:
        case 6:
        case 7:
            break;
        case 8: { // Prot-Reject
            if (bound < 6)
                break;
            uint16_t rejected;
            if (!rd_be16_at(&r, data, &rejected))
                goto trunc;
            out("\n\t  Rejected %s Protocol (0x%04x)",
                value_to_name(ppp_protocol_names, "unknown", rejected), rejected);
            if (bound > 6) {
                out("\n\t  Rejected Packet");
                print_unknown_data(ctx, bytes + data + 2, "\n\t    ", bound - 6);
            }
            break;
        }
        case 9:
        case 10:
        case 11: // Echo-Request, Echo-Reply, Disc-Req
            if (bound < 8)
                break;
            if (!rd_be32_at(&r, data, &magic))
                goto trunc;
            out("\n\t  Magic-Num 0x%08x", magic);
            if (bound > 8) {
                out("\n\t  -----trailing data-----");
                if (!rd_has_at(&r, data + 4, (size_t)(bound - 8)))
                    goto trunc;
                print_unknown_data(ctx, bytes + data + 4, "\n\t  ", bound - 8);
            }
            break;
        case 12: // Ident
            if (bound < 8)
                break;
            if (!rd_be32_at(&r, data, &magic))
                goto trunc;
            out("\n\t  Magic-Num 0x%08x", magic);
            if (bound > 8) {
                out("\n\t  Message\n\t    ");
                if (fn_printn(ctx, bytes + data + 4, (uint32_t)(bound - 8), ctx->snapend))
                    goto trunc;
            }
            break;
        case 13: // Time-Rem
            if (bound < 12)
                break;
            if (!rd_be32_at(&r, data, &magic) || !rd_be32_at(&r, data + 4, &seconds))
                goto trunc;
            out("\n\t  Magic-Num 0x%08x", magic);
            out(", Seconds-Remaining %us", seconds);
            break;
        default:
            if (ctx->verbose <= 1)
                print_unknown_data(ctx, bytes - 2, "\n\t  ", bound + 2);
            break;
        }
    }
    return;
trunc:
    out("[|%s]", name);
}

void handle_chap(print_context *ctx, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "handle_chap"};
    const char TRUNC[] = "[|chap]";
    uint8_t code;
    uint16_t len16;
    if (!auth_header(ctx, out, "chap", TRUNC, chap_code_names, bytes, length, &code, &len16))
        return;
    if (code < 1 || code > 4)
        return;
    packet_reader r = reader_of_captured(ctx, bytes);
    // The packet ends at its length field or at the end of the frame.
    int bound = std::min((int)len16, length);
    if (code == 1 || code == 2) {
        if (bound < 5)
            return;
        uint8_t vsize;
        if (!rd_u8_at(&r, 4, &vsize)) {
            out("%s", TRUNC);
            return;
        }
        if (bound - 5 < vsize)
            return;
        out(", Value ");
        for (int i = 0; i < vsize; i++) {
            uint8_t c;
            if (!rd_u8_at(&r, 5 + (size_t)i, &c)) {
                out("%s", TRUNC);
                return;
            }
            out("%02x", c);
        }
        out(", Name ");
        if (!safe_bytes(ctx, r, 5 + (size_t)vsize, bound - (5 + vsize)))
            out("%s", TRUNC);
        return;
    }
    out(", Msg ");
    if (!safe_bytes(ctx, r, 4, bound - 4))
        out("%s", TRUNC);
}

void handle_pap(print_context *ctx, const uint8_t *bytes, int length)
{
    printer_out out{ctx, "handle_pap"};
    const char TRUNC[] = "[|pap]";
    uint8_t code;
    uint16_t len16;
    if (!auth_header(ctx, out, "pap", TRUNC, pap_code_names, bytes, length, &code, &len16))
        return;
    int len = len16;
    if (len > length) {
        out(", length %u > packet size", (unsigned)len);
        return;
    }
    if (len < 4) {
        out(", length %u < PAP header length", (unsigned)len);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    size_t off = 4;
    uint8_t n;
    switch (code) {
    case 1: // Auth-Req: peer id, then password
        if (len < 6)
            goto trunc;
        if (!rd_u8_at(&r, off, &n))
            goto trunc;
        off++;
        if (len - (int)off < n)
            return;
        out(", Peer ");
        if (!safe_bytes(ctx, r, off, n))
            goto trunc;
        off += n;
        if (len - (int)off < 1)
            return;
        if (!rd_u8_at(&r, off, &n))
            goto trunc;
        off++;
        if (len - (int)off < n)
            return;
        // The second counted string is the password field.
        out(", Name ");
        if (!safe_bytes(ctx, r, off, n))
            goto trunc;
        return;
    case 2:
    case 3: // Auth-ACK, Auth-NACK
        if (len < 5)
            goto trunc;
        if (!rd_u8_at(&r, off, &n))
            goto trunc;
        off++;
        if (len - (int)off < n)
            return;
        out(", Msg ");
        if (!safe_bytes(ctx, r, off, n))
            goto trunc;
        return;
    default:
        return;
    }
trunc:
    out("%s", TRUNC);
}
