// Cisco Discovery Protocol: the header and its TLVs, address and prefix
// lists.
#include "printers/link/cdp.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name cdp_tlv_names[] = {
    {0x01, "Device-ID"},
    {0x02, "Address"},
    {0x03, "Port-ID"},
    {0x04, "Capability"},
    {0x05, "Version String"},
    {0x06, "Platform"},
    {0x07, "Prefixes"},
    {0x08, "Protocol-Hello option"},
    {0x09, "VTP Management Domain"},
    {0x0a, "Native VLAN ID"},
    {0x0b, "Duplex"},
    {0x0e, "ATA-186 VoIP VLAN request"},
    {0x0f, "ATA-186 VoIP VLAN assignment"},
    {0x10, "power consumption"},
    {0x11, "MTU"},
    {0x12, "AVVID trust bitmap"},
    {0x13, "AVVID untrusted ports CoS"},
    {0x14, "System Name"},
    {0x15, "System Object ID (not decoded)"},
    {0x16, "Management Addresses"},
    {0x17, "Physical Location"},
    {0, nullptr},
};

const value_name cdp_capability_names[] = {
    {0x01, "Router"},
    {0x02, "Transparent Bridge"},
    {0x04, "Source Route Bridge"},
    {0x08, "L2 Switch"},
    {0x10, "L3 capable"},
    {0x20, "IGMP snooping"},
    {0x40, "L1 capable"},
    {0, nullptr},
};

namespace {

#define CDP_HEADER_LEN 4
#define CDP_TLV_HEADER_LEN 4

const char TRUNC[] = "[|cdp]";

// Minimum value length of a type, 0 when any length is decoded.
uint32_t cdp_min_length(uint16_t type)
{
    switch (type) {
    case 0x04: return 4;
    case 0x0a: return 2;
    case 0x0b: return 1;
    case 0x0e: return 3;
    case 0x11: return 4;
    case 0x12:
    case 0x13: return 1;
    case 0x17: return 1;
    default: return 0;
    }
}

void print_quoted(const printer_out &out, const uint8_t *value, uint32_t length)
{
    out("'");
    fn_printn(out.ctx, value, length, out.ctx->snapend);
    out("'");
}

} // namespace

int cdp_print_addr(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "cdp_print_addr"};
    // Bounded by the value and by the capture together.
    packet_reader r = reader_of(ctx, value, length);
    uint32_t count;
    if (!rd_be32(&r, &count))
        return -1;
    static const uint8_t ipv6_proto[8] = {0xaa, 0xaa, 0x03, 0x00, 0x00, 0x00, 0x86, 0xdd};
    int32_t num = (int32_t)count;
    while (rd_left(&r) > 0 && num >= 0) {
        uint8_t pt, pl;
        uint16_t al;
        const uint8_t *pb = nullptr, *addr = nullptr;
        if (!rd_u8(&r, &pt) || !rd_u8(&r, &pl) || !rd_bytes(&r, pl, &pb) || !rd_be16(&r, &al) ||
            !rd_bytes(&r, al, &addr))
            return -1;
        packet_reader proto{pb, pb + pl};
        uint8_t pbytes[8] = {0};
        rd_copy_at(&proto, 0, pbytes, pl < 8 ? pl : 8);
        if (pt == 1 && pl == 1 && pbytes[0] == 0xcc && al == 4) {
            out("IPv4 (%u) %s", (unsigned)num, getname(ctx, addr));
        } else if (pt == 2 && pl == 8 && memcmp(pbytes, ipv6_proto, 8) == 0 && al == 16) {
            out("IPv6 (%u) %s", (unsigned)num, getname6(ctx, addr));
        } else {
            out("pt=0x%02x, pl=%d, pb=", pt, pl);
            for (uint8_t b; rd_u8(&proto, &b);)
                out(" %02x", b);
            out(", al=%d, a=", al);
            packet_reader a{addr, addr + al};
            for (uint8_t b; rd_u8(&a, &b);)
                out(" %02x", b);
        }
        num--;
        if (num != 0)
            out(" ");
    }
    return 0;
}

int cdp_print_prefixes(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "cdp_print_prefixes"};
    if (length % 5 != 0)
        return -1;
    out(" IPv4 Prefixes (%d):", (int)(length / 5));
    packet_reader r = reader_of(ctx, value, length);
    for (uint32_t i = 0; i < length / 5; i++) {
        uint8_t b[5];
        if (!rd_copy_at(&r, 5 * (size_t)i, b, 5))
            return -1;
        out(" %u.%u.%u.%u/%u", b[0], b[1], b[2], b[3], b[4]);
    }
    return 0;
}

void cdp_print(print_context *ctx, const uint8_t *pdu, uint32_t length, uint32_t caplen)
{
    printer_out out{ctx, "cdp_print"};
    packet_reader hdr = reader_of(ctx, pdu, caplen);
    uint8_t version = 0, ttl = 0;
    uint16_t checksum = 0;
    if (caplen < CDP_HEADER_LEN || !rd_u8_at(&hdr, 0, &version) || !rd_u8_at(&hdr, 1, &ttl) ||
        !rd_be16_at(&hdr, 2, &checksum)) {
        out("%s", TRUNC);
        return;
    }
    out("CDPv%u, ttl: %us", version, ttl);
    if (ctx->verbose)
        out(", checksum: 0x%04x (unverified), length %u", checksum, length);

    // Every TLV lies inside the PDU as well as inside the capture.
    packet_reader pdu_r = reader_of(ctx, pdu, length);
    uint32_t pos = CDP_HEADER_LEN;
    while (pos < length) {
        uint16_t type, len;
        if (!rd_be16_at(&pdu_r, pos, &type) || !rd_be16_at(&pdu_r, pos + 2, &len)) {
            out("%s", TRUNC);
            return;
        }
        const char *name = value_to_name(cdp_tlv_names, "unknown field type", type);
        if (len < CDP_TLV_HEADER_LEN) {
            if (ctx->verbose)
                out("\n\t%s (0x%02x), TLV length: %u byte%s (too short)", name, type, len,
                    len == 1 ? "" : "s");
            else
                out(", %s TLV length %u too short", name, len);
            break;
        }
        uint32_t vlen = (uint32_t)len - CDP_TLV_HEADER_LEN;
        const uint8_t *value = nullptr;
        if (!rd_bytes_at(&pdu_r, pos + CDP_TLV_HEADER_LEN, vlen, &value)) {
            out("%s", TRUNC);
            return;
        }
        pos += len;
        if (!ctx->verbose && type != 0x01)
            continue;
        if (ctx->verbose)
            out("\n\t%s (0x%02x), value length: %u byte%s: ", name, type, vlen,
                vlen == 1 ? "" : "s");
        if (vlen < cdp_min_length(type)) {
            out("%s", TRUNC);
            return;
        }
        packet_reader v{value, value + vlen};
        switch (type) {
        case 0x01:
            if (!ctx->verbose)
                out(", Device-ID ");
            print_quoted(out, value, vlen);
            break;
        case 0x03:
        case 0x06:
        case 0x09:
        case 0x14:
            print_quoted(out, value, vlen);
            break;
        case 0x02:
        case 0x16:
            if (cdp_print_addr(ctx, value, vlen) < 0) {
                out("%s", TRUNC);
                return;
            }
            break;
        case 0x04: {
            uint32_t caps = 0;
            rd_be32_at(&v, 0, &caps);
            out("(0x%08x): %s", caps, bits_to_names(cdp_capability_names, "none", caps));
            break;
        }
        case 0x05:
            out("\n\t  ");
            for (uint8_t c; rd_u8(&v, &c);) {
                if (c == '\n')
                    out("\n\t  ");
                else
                    fn_print_char(ctx, c);
            }
            break;
        case 0x07:
            if (cdp_print_prefixes(ctx, value, vlen) < 0) {
                out("%s", TRUNC);
                return;
            }
            break;
        case 0x08:
            break;
        case 0x0a: {
            uint16_t vlan = 0;
            rd_be16_at(&v, 0, &vlan);
            out("%d", vlan);
            break;
        }
        case 0x0b: {
            uint8_t duplex = 0;
            rd_u8_at(&v, 0, &duplex);
            out("%s", duplex ? "full" : "half");
            break;
        }
        case 0x0e: {
            uint8_t app = 0;
            uint16_t vlan = 0;
            rd_u8_at(&v, 0, &app);
            rd_be16_at(&v, 1, &vlan);
            out("app %d, vlan %d", app, vlan);
            break;
        }
        case 0x10: {
            uint32_t mw = 0;
            for (uint8_t c; rd_u8(&v, &c);)
                mw = mw << 8 | c;
            out("%1.2fW", mw / 1000.0);
            break;
        }
        case 0x11: {
            uint32_t mtu = 0;
            rd_be32_at(&v, 0, &mtu);
            out("%u bytes", mtu);
            break;
        }
        case 0x12:
        case 0x13: {
            uint8_t b = 0;
            rd_u8_at(&v, 0, &b);
            out("0x%02x", b);
            break;
        }
        case 0x17: {
            uint8_t b = 0;
            rd_u8_at(&v, 0, &b);
            out("0x%02x", b);
            if (vlen > 1) {
                out("/");
                fn_printn(ctx, value + 1, vlen - 1, ctx->snapend);
            }
            break;
        }
        default:
            print_unknown_data(ctx, value, "\n\t  ", (int)vlen);
            break;
        }
    }
    if (!ctx->verbose)
        out(", length %u", caplen);
}

void cdp_snap_print(print_context *ctx, const snap_payload *p)
{
    cdp_print(ctx, p->bytes, p->length, p->caplen);
}
