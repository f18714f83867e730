// MPLS LSP ping: the 32-byte header, then TLVs padded to 4 bytes; the
// Target FEC Stack holds sub-TLVs of the same form. Length tests against
// what remains print "packet is too short", capture tests "packet
// exceeded snapshot"; either ends the packet.
#include "printers/link/lspping.h"

#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "engine/timestamp.h"
#include "printers/routing/bgp-nlri.h"
#include "engine/field-reader.h"

const value_name lspping_msg_type_names[] = {
    {1, "MPLS Echo Request"}, {2, "MPLS Echo Reply"}, {0, nullptr},
};

const value_name lspping_reply_mode_names[] = {
    {1, "Do not reply"},
    {2, "Reply via an IPv4/IPv6 UDP packet"},
    {3, "Reply via an IPv4/IPv6 UDP packet with Router Alert"},
    {4, "Reply via application level control channel"},
    {0, nullptr},
};

const value_name lspping_return_code_names[] = {
    {0, "No return code or return code contained in the Error Code TLV"},
    {1, "Malformed echo request received"},
    {2, "One or more of the TLVs was not understood"},
    {3, "Replying router is an egress for the FEC at stack depth"},
    {4, "Replying router has no mapping for the FEC at stack depth"},
    {5, "Reserved"},
    {6, "Reserved"},
    {7, "Reserved"},
    {8, "Label switched at stack-depth"},
    {9, "Label switched but no MPLS forwarding at stack-depth"},
    {10, "Mapping for this FEC is not the given label at stack depth"},
    {11, "No label entry at stack-depth"},
    {12, "Protocol not associated with interface at FEC stack depth"},
    {13, "Premature termination of ping due to label stack shrinking to a single label"},
    {0, nullptr},
};

const value_name lspping_tlv_names[] = {
    {1, "Target FEC Stack"},       {2, "Downstream Mapping"},  {3, "Pad"},
    {9, "Error Code"},             {5, "Vendor Enterprise Code"}, {7, "Interface Label Stack"},
    {10, "Reply TOS Byte"},        {15, "BFD Discriminator"},  {0xfc00, "Vendor Private Code"},
    {0, nullptr},
};

const value_name lspping_fec_subtlv_names[] = {
    {1, "LDP IPv4 prefix"},
    {2, "LDP IPv6 prefix"},
    {3, "RSVP IPv4 Session Query"},
    {4, "RSVP IPv6 Session Query"},
    {5, "Reserved"},
    {6, "VPN IPv4 prefix"},
    {7, "VPN IPv6 prefix"},
    {8, "L2 VPN endpoint"},
    {9, "FEC 128 pseudowire (old)"},
    {10, "FEC 128 pseudowire"},
    {12, "BGP labeled IPv4 prefix"},
    {13, "BGP labeled IPv6 prefix"},
    {0, nullptr},
};

const value_name lspping_dsmap_addr_type_names[] = {
    {1, "IPv4"}, {2, "Unnumbered IPv4"}, {3, "IPv6"}, {4, "IPv6"}, {0, nullptr},
};

namespace {

const char TOO_SHORT[] = "\n\t\t packet is too short";
const char EXCEEDED[] = "\n\t\t packet exceeded snapshot";
const char TLV_TOO_SHORT[] = "\n\t      TLV is too short";

enum {
    LSPPING_HDR_LEN = 32,
    TLV_TARGET_FEC_STACK = 1,
    TLV_DOWNSTREAM_MAPPING = 2,
    TLV_VENDOR_ENTERPRISE = 5,
    TLV_BFD_DISCRIMINATOR = 15,
};

// An NTP time stamp (seconds since 1900, a 2^-32 fraction) in the run's
// time-stamp style, without touching the delta base of later lines. The
// seconds are taken modulo 2^32 after the move to 1970, so that times of
// the era that starts in 2036 come out right.
void ntp_time_print(print_context *ctx, uint32_t seconds, uint32_t fraction)
{
    const uint32_t NTP_TO_UNIX = 2208988800u;
    uint32_t unix_seconds = seconds - NTP_TO_UNIX;
    uint32_t usec = (uint32_t)(((uint64_t)fraction * 1000000u) >> 32);
    ts_print_time(ctx, unix_seconds, usec);
}

uint32_t pad4(uint32_t n) { return (n + 3) & ~3u; }

// The sub-TLV of `type` in f (its value, `len` bytes); true when it is to
// be dumped.
bool fec_subtlv_print(print_context *ctx, uint16_t type, uint32_t len, const field_reader &f)
{
    printer_out out{ctx, "lspping_print"};
    struct rule {
        uint16_t type;
        uint32_t length;
    };
    static const rule rules[] = {{1, 5}, {12, 5}, {2, 17}, {13, 17}, {3, 20}, {4, 56},
                                 {6, 13}, {7, 25},  {8, 14}, {9, 10},  {10, 14}};
    const rule *rl = nullptr;
    for (const rule &x : rules)
        if (x.type == type)
            rl = &x;
    if (rl == nullptr)
        return true; // 5, 11 and the unlisted: dumped
    if (len != rl->length) {
        out("\n\t      invalid subTLV length, should be %u", rl->length);
        return true;
    }
    switch (type) {
    case 1:
    case 12:
        out("\n\t      %s/%u", f.ipv4(0), f.u8(4));
        break;
    case 2:
    case 13:
        out("\n\t      %s/%u", f.ipv6(0), f.u8(16));
        break;
    case 3:
        out("\n\t      tunnel end-point %s, tunnel sender %s, lsp-id 0x%04x", f.ipv4(0), f.ipv4(12), f.u16(18));
        out("\n\t      tunnel-id 0x%04x, extended tunnel-id %s", f.u16(6), f.ipv4(8));
        break;
    case 4:
        out("\n\t      tunnel end-point %s, tunnel sender %s, lsp-id 0x%04x", f.ipv6(0), f.ipv6(36), f.u16(54));
        out("\n\t      tunnel-id 0x%04x, extended tunnel-id %s", f.u16(18), f.ipv6(20));
        break;
    case 6:
        out("\n\t      RD: %s, %s/%u", bgp_rd_string(ctx, f.at(0)), f.ipv4(8), f.u8(12));
        break;
    case 7:
        out("\n\t      RD: %s, %s/%u", bgp_rd_string(ctx, f.at(0)), f.ipv6(8), f.u8(24));
        break;
    case 8:
        out("\n\t      RD: %s, Sender VE ID: %u, Receiver VE ID: %u", bgp_rd_string(ctx, f.at(0)), f.u16(8),
            f.u16(10));
        out("\n\t      Encapsulation Type: %s (%u)", value_to_name(l2vpn_encap_names, "unknown", f.u16(12)),
            f.u16(12));
        break;
    case 9:
        out("\n\t      Remote PE: %s", f.ipv4(0));
        out("\n\t      PW ID: 0x%08x, PW Type: %s (%u)", f.u32(4), value_to_name(l2vpn_encap_names, "unknown", f.u16(8)),
            f.u16(8));
        break;
    case 10:
        out("\n\t      Sender PE: %s, Remote PE: %s", f.ipv4(0), f.ipv4(4));
        out("\n\t      PW ID: 0x%08x, PW Type: %s (%u)", f.u32(8),
            value_to_name(l2vpn_encap_names, "unknown", f.u16(12)), f.u16(12));
        break;
    }
    return false;
}

// What a TLV's decoding leaves: go on (dumping the value or not), or the
// packet ends.
enum tlv_result { TLV_DONE, TLV_DUMP, PACKET_END };

tlv_result target_fec_stack_print(print_context *ctx, const packet_reader *value, uint32_t v)
{
    printer_out out{ctx, "lspping_print"};
    size_t at = 0;
    uint32_t s = v;
    while (s != 0) {
        uint16_t type, len;
        if (s < 4) {
            out("%s", TLV_TOO_SHORT);
            return TLV_DUMP;
        }
        if (!rd_be16_at(value, at, &type) || !rd_be16_at(value, at + 2, &len)) {
            out("%s", EXCEEDED);
            return PACKET_END;
        }
        if (s < (uint32_t)len + 4) {
            out("%s", TLV_TOO_SHORT);
            return TLV_DUMP;
        }
        if (!rd_has_at(value, at + 4, len)) {
            out("%s", EXCEEDED);
            return PACKET_END;
        }
        out("\n\t    %s subTLV (%u), length: %u", value_to_name(lspping_fec_subtlv_names, "Unknown", type), type, len);
        field_reader f{ctx, rd_sub(value, at + 4, len)};
        bool dump = fec_subtlv_print(ctx, type, len, f);
        if (ctx->verbose > 1 || dump)
            print_unknown_data(ctx, f.at(0), "\n\t      ", len);
        uint32_t padded = pad4(len);
        if (s < padded + 4) {
            out("\n\t\t TLV is too short");
            return PACKET_END;
        }
        at += 4 + padded;
        s -= 4 + padded;
    }
    return TLV_DONE;
}

tlv_result downstream_mapping_print(print_context *ctx, const field_reader &f, uint32_t v)
{
    printer_out out{ctx, "lspping_print"};
    if (v < 4) {
        out("%s", TLV_TOO_SHORT);
        return TLV_DUMP;
    }
    uint8_t type = f.u8(2);
    out("\n\t    MTU: %u, Address-Type: %s (%u)", f.u16(0),
        value_to_name(lspping_dsmap_addr_type_names, "unknown", type), type);
    uint32_t need = 4;
    switch (type) {
    case 1:
    case 2:
        need = 12;
        break;
    case 3:
        need = 36;
        break;
    case 4:
        need = 24;
        break;
    }
    if (v < need) {
        out("%s", TLV_TOO_SHORT);
        return TLV_DUMP;
    }
    switch (type) {
    case 1:
        out("\n\t    Downstream IP: %s\n\t    Downstream Interface IP: %s", f.ipv4(4), f.ipv4(8));
        break;
    case 2:
        out("\n\t    Downstream IP: %s\n\t    Downstream Interface Index: 0x%08x", f.ipv4(4), f.u32(8));
        break;
    case 3:
        out("\n\t    Downstream IP: %s\n\t    Downstream Interface IP: %s", f.ipv6(4), f.ipv6(20));
        break;
    case 4:
        out("\n\t    Downstream IP: %s\n\t    Downstream Interface Index: 0x%08x", f.ipv6(4), f.u32(20));
        break;
    }
    if (v - need < 4)
        out("%s", TLV_TOO_SHORT);
    return TLV_DUMP;
}

} // namespace

void lspping_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "lspping_print"};
    if (length < LSPPING_HDR_LEN) {
        out("%s", TOO_SHORT);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    if (!rd_has(&r, LSPPING_HDR_LEN)) {
        out("%s", EXCEEDED);
        return;
    }
    field_reader h{ctx, rd_sub(&r, 0, LSPPING_HDR_LEN)};
    uint16_t version = h.u16(0);
    uint8_t msg_type = h.u8(4), reply_mode = h.u8(5), code = h.u8(6), subcode = h.u8(7);
    if (version != 1) {
        out("LSP-PING version %u packet not supported", version);
        return;
    }
    if (!ctx->verbose) {
        out("LSP-PINGv%u, %s, seq %u, length: %u", version,
            value_to_name(lspping_msg_type_names, "unknown (%u)", msg_type), h.u32(12), length);
        return;
    }
    out("\n\tLSP-PINGv%u, msg-type: %s (%u), length: %u", version,
        value_to_name(lspping_msg_type_names, "unknown", msg_type), msg_type, length);
    out("\n\t  reply-mode: %s (%u)", value_to_name(lspping_reply_mode_names, "unknown", reply_mode), reply_mode);
    const char *code_name = value_to_name(lspping_return_code_names, "unknown", code);
    switch (code) {
    case 3:
    case 4:
    case 8:
    case 10:
    case 11:
    case 12:
        out("\n\t  Return Code: %s %u (%u)\n\t  Return Subcode: (%u)", code_name, subcode, code, subcode);
        break;
    default:
        out("\n\t  Return Code: %s (%u)\n\t  Return Subcode: (%u)", code_name, code, subcode);
        break;
    }
    out("\n\t  Sender Handle: 0x%08x, Sequence: %u", h.u32(8), h.u32(12));
    out("\n\t  Sender Timestamp: ");
    ntp_time_print(ctx, h.u32(16), h.u32(20));
    out("Receiver Timestamp: ");
    if (h.u32(24) != 0 && h.u32(28) != 0)
        ntp_time_print(ctx, h.u32(24), h.u32(28));
    else
        out("no timestamp");

    size_t at = LSPPING_HDR_LEN;
    uint32_t rest = length - LSPPING_HDR_LEN;
    while (rest != 0) {
        uint16_t type, v;
        if (rest < 4) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_be16_at(&r, at, &type) || !rd_be16_at(&r, at + 2, &v)) {
            out("%s", EXCEEDED);
            return;
        }
        out("\n\t  %s TLV (%u), length: %u", value_to_name(lspping_tlv_names, "Unknown", type), type, v);
        if (v == 0) {
            at += 4;
            rest -= 4;
            continue;
        }
        if (rest < (uint32_t)v + 4) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_has_at(&r, at + 4, v)) {
            out("%s", EXCEEDED);
            return;
        }
        packet_reader value = rd_sub(&r, at + 4, v);
        field_reader f{ctx, value};
        tlv_result res = TLV_DUMP;
        switch (type) {
        case TLV_TARGET_FEC_STACK:
            res = target_fec_stack_print(ctx, &value, v);
            break;
        case TLV_DOWNSTREAM_MAPPING:
            res = downstream_mapping_print(ctx, f, v);
            break;
        case TLV_VENDOR_ENTERPRISE:
            if (v < 4) {
                out("%s", TLV_TOO_SHORT);
            } else {
                out("\n\t    Vendor: %s (0x%04x)", value_to_name(enterprise_names, "Unknown", f.u32(0)), f.u32(0));
                res = TLV_DONE;
            }
            break;
        case TLV_BFD_DISCRIMINATOR:
            if (v < 4) {
                out("%s", TLV_TOO_SHORT);
            } else {
                out("\n\t    BFD Discriminator 0x%08x", f.u32(0));
                res = TLV_DONE;
            }
            break;
        default:
            break;
        }
        if (res == PACKET_END)
            return;
        if (ctx->verbose > 1 || res == TLV_DUMP)
            print_unknown_data(ctx, f.at(0), "\n\t    ", v);
        uint32_t padded = pad4(v);
        if (rest < padded + 4) {
            out("%s", TOO_SHORT);
            return;
        }
        at += 4 + padded;
        rest -= 4 + padded;
    }
}

void lspping_udp_print(print_context *ctx, const port_payload *p) { lspping_print(ctx, p->bytes, p->length); }
