// Cisco switch protocols: VLAN trunking (VTP), dynamic trunking (DTP),
// unidirectional link detection (UDLD) and the VLAN query protocol (VQP).
#include "printers/link/cisco-vlan.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name vtp_message_names[] = {
    {1, "Summary advertisement"}, {2, "Subset advertisement"}, {3, "Advertisement request"},
    {4, "Join message"},          {0, nullptr},
};
const value_name vtp_header_field_names[] = {
    {1, "Followers"}, {2, "Seq number"}, {3, "Rsvd"}, {4, "Rsvd"}, {0, nullptr},
};
const value_name vtp_vlan_type_names[] = {
    {1, "Ethernet"}, {2, "FDDI"}, {3, "TrCRF"}, {4, "FDDI-net"}, {5, "TrBRF"}, {0, nullptr},
};
const value_name vtp_vlan_status_names[] = {{0, "Operational"}, {1, "Suspended"}, {0, nullptr}};
const value_name vtp_vlan_tlv_names[] = {
    {1, "Source-Routing Ring Number TLV"},
    {2, "Source-Routing Bridge Number TLV"},
    {3, "STP type TLV"},
    {4, "Parent VLAN TLV"},
    {5, "Translationally bridged VLANs TLV"},
    {6, "Pruning TLV"},
    {7, "Bridge Type TLV"},
    {8, "Max ARP Hop Count TLV"},
    {9, "Max STE Hop Count TLV"},
    {10, "Backup CRF Mode TLV"},
    {0, nullptr},
};
const value_name vtp_stp_type_names[] = {{1, "SRT"}, {2, "SRB"}, {3, "Auto"}, {0, nullptr}};

const value_name dtp_tlv_names[] = {
    {1, "Domain TLV"}, {2, "Status TLV"}, {3, "DTP type TLV"}, {4, "Neighbor TLV"}, {0, nullptr},
};

const value_name udld_code_names[] = {
    {0, "Reserved"}, {1, "Probe message"}, {2, "Echo message"}, {3, "Flush message"}, {0, nullptr},
};
// Flag bits: recommended timeout, resynchronise.
const value_name udld_flag_names[] = {{0x01, "RT"}, {0x02, "RSY"}, {0, nullptr}};
const value_name udld_tlv_names[] = {
    {1, "Device-ID TLV"},        {2, "Port-ID TLV"},          {3, "Echo TLV"},
    {4, "Message Interval TLV"}, {5, "Timeout Interval TLV"}, {6, "Device Name TLV"},
    {7, "Sequence Number TLV"},  {0, nullptr},
};

const value_name vqp_msg_type_names[] = {
    {1, "Request, Join Port"}, {2, "Response, VLAN"}, {3, "Request, Reconfirm"},
    {4, "Response, Reconfirm"}, {0, nullptr},
};
const value_name vqp_error_names[] = {
    {0, "No error"}, {3, "Access denied"}, {4, "Shutdown port"}, {5, "Wrong VTP domain"}, {0, nullptr},
};
const value_name vqp_obj_names[] = {
    {0xc01, "Client IP Address"}, {0xc02, "Port Name"}, {0xc03, "VLAN Name"},
    {0xc04, "VTP Domain"},        {0xc05, "Ethernet Packet"}, {0xc06, "MAC Null"},
    {0xc08, "MAC Address"},       {0, nullptr},
};

namespace {

#define VTP_HEADER_LEN 36
#define VTP_DOMAIN_NAME_LEN 32
#define VTP_SUMMARY_ADV 1
#define VTP_SUBSET_ADV 2
#define VTP_ADV_REQUEST 3
#define VTP_VLAN_INFO_FIXED 12

} // namespace

void vtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "vtp_print"};
    // Records and TLVs end at the PDU's end as well as at the capture's.
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t version, type, field, dlen;
    if (length < VTP_HEADER_LEN || !rd_has(&r, VTP_HEADER_LEN))
        goto trunc;
    rd_u8_at(&r, 0, &version);
    rd_u8_at(&r, 1, &type);
    rd_u8_at(&r, 2, &field);
    rd_u8_at(&r, 3, &dlen);
    out("VTPv%u, Message %s (0x%02x), length %u", version,
        value_to_name(vtp_message_names, "Unknown message type", type), type, length);
    if (!ctx->verbose)
        return;
    out("\n\tDomain name: ");
    if (dlen < 1 || dlen > VTP_DOMAIN_NAME_LEN) {
        out(" [invalid MgmtD Len %d]", dlen);
        return;
    }
    fn_printzp(ctx, r.cur + 4, dlen, nullptr);
    out(", %s: %u", value_to_name(vtp_header_field_names, "Unknown", type), field);
    rd_skip(&r, VTP_HEADER_LEN);

    switch (type) {
    case VTP_SUMMARY_ADV: {
        uint32_t rev, w[4];
        const uint8_t *updater = nullptr;
        if (!rd_be32_at(&r, 0, &rev) || !rd_bytes_at(&r, 4, 4, &updater))
            goto trunc;
        out("\n\t  Config Rev %x, Updater %s", rev, getname(ctx, updater));
        if (!rd_be32_at(&r, 8, &w[0]) || !rd_be32_at(&r, 12, &w[1]) || !rd_be32_at(&r, 16, &w[2]))
            goto trunc;
        out(", Timestamp 0x%08x 0x%08x 0x%08x", w[0], w[1], w[2]);
        for (int i = 0; i < 4; i++)
            if (!rd_be32_at(&r, 20 + 4 * (size_t)i, &w[i]))
                goto trunc;
        out(", MD5 digest: %08x%08x%08x%08x", w[0], w[1], w[2], w[3]);
        break;
    }
    case VTP_ADV_REQUEST: {
        uint32_t start;
        if (!rd_be32_at(&r, 0, &start))
            goto trunc;
        out("\n\tStart value: %u", start);
        break;
    }
    case VTP_SUBSET_ADV: {
        uint32_t rev;
        if (!rd_be32(&r, &rev))
            goto trunc;
        out(", Config Rev %x", rev);
        // The VLAN records run to the end of the PDU.
        while ((size_t)(r.cur - bytes) < length) {
            uint8_t rlen;
            if (!rd_u8_at(&r, 0, &rlen))
                goto trunc;
            if (rlen == 0)
                return;
            if (!rd_has(&r, rlen) || rlen < VTP_VLAN_INFO_FIXED)
                goto trunc;
            packet_reader v = rd_sub(&r, 0, rlen);
            uint8_t status = 0, vtype = 0, nlen = 0;
            uint16_t vid = 0, mtu = 0;
            uint32_t said = 0;
            rd_u8_at(&v, 1, &status);
            rd_u8_at(&v, 2, &vtype);
            rd_u8_at(&v, 3, &nlen);
            rd_be16_at(&v, 4, &vid);
            rd_be16_at(&v, 6, &mtu);
            rd_be32_at(&v, 8, &said);
            out("\n\tVLAN info status %s, type %s, VLAN-id %u, MTU %u, SAID 0x%08x, Name ",
                value_to_name(vtp_vlan_status_names, "Unknown", status),
                value_to_name(vtp_vlan_type_names, "Unknown", vtype), vid, mtu, said);
            uint32_t padded = ((uint32_t)nlen + 3) & ~3u;
            const uint8_t *name = nullptr;
            if ((uint32_t)rlen - VTP_VLAN_INFO_FIXED < padded || !rd_bytes_at(&v, 12, nlen, &name))
                goto trunc;
            fn_printzp(ctx, name, nlen, nullptr);
            rd_skip(&v, VTP_VLAN_INFO_FIXED + padded);
            while (rd_left(&v) > 0) {
                uint8_t ttype, tlen;
                if (rd_left(&v) < 2 || !rd_u8_at(&v, 0, &ttype) || !rd_u8_at(&v, 1, &tlen))
                    goto trunc;
                out("\n\t\t%s (0x%04x) TLV", value_to_name(vtp_vlan_tlv_names, "Unknown", ttype), ttype);
                if (rd_left(&v) < 2 + 2 * (size_t)tlen) {
                    out(" (TLV goes past the end of the packet)");
                    return;
                }
                if (tlen != 1) {
                    out(" (invalid TLV length %u != 1)", tlen);
                    return;
                }
                uint16_t tv = 0;
                rd_be16_at(&v, 2, &tv);
                switch (ttype) {
                case 3: out(", %s (%u)", value_to_name(vtp_stp_type_names, "Unknown", tv), tv); break;
                case 6: out(", %s (%u)", tv == 1 ? "Enabled" : "Disabled", tv); break;
                case 7: out(", %s (%u)", tv == 1 ? "SRB" : "SRT", tv); break;
                case 9: out(", %u", tv); break;
                case 10: out(", %s (%u)", tv == 1 ? "Backup" : "Not backup", tv); break;
                default: print_unknown_data(ctx, v.cur, "\n\t\t  ", 2 + 2 * tlen); break;
                }
                rd_skip(&v, 2 + 2 * (size_t)tlen);
            }
            rd_skip(&r, rlen);
        }
        break;
    }
    default:
        break;
    }
    return;
trunc:
    out("[|vtp]");
}

void dtp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "dtp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t version;
    if (length == 0 || !rd_u8_at(&r, 0, &version))
        goto trunc;
    out("DTPv%u, length %u", version, length);
    if (!ctx->verbose)
        return;
    for (uint32_t pos = 1; pos < length;) {
        uint16_t type, tlen;
        if (!rd_be16_at(&r, pos, &type) || !rd_be16_at(&r, pos + 2, &tlen))
            goto trunc;
        // A TLV, header or value, must end inside the PDU.
        if (length - pos < 4) {
            out("%s", " (invalid)");
            return;
        }
        if (type == 0)
            return;
        out("\n\t%s (0x%04x) TLV, length %u", value_to_name(dtp_tlv_names, "Unknown", type), type, tlen);
        if (tlen < 4 || tlen > length - pos) {
            out("%s", " (invalid)");
            return;
        }
        packet_reader t = rd_sub(&r, pos, tlen);
        if (!rd_has(&t, tlen))
            goto trunc;
        switch (type) {
        case 1:
            out(", ");
            // The domain text ends at its TLV.
            fn_printzp(ctx, t.cur + 4, tlen - 4u, t.end);
            break;
        case 2:
        case 3: {
            uint8_t b = 0;
            if (tlen < 5) {
                out("%s", " (invalid)");
                return;
            }
            rd_u8_at(&t, 4, &b);
            out(", 0x%x", b);
            break;
        }
        case 4: {
            const uint8_t *mac = nullptr;
            if (tlen < 10) {
                out("%s", " (invalid)");
                return;
            }
            rd_bytes_at(&t, 4, 6, &mac);
            out(", %s", etheraddr_string(ctx, mac));
            break;
        }
        default:
            break;
        }
        pos += tlen;
    }
    return;
trunc:
    out("%s", " [|dtp]");
}

void udld_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "udld_print"};
    packet_reader all = reader_of_captured(ctx, bytes);
    packet_reader r = all;
    uint8_t b0, flags;
    uint16_t checksum;
    if (length < 4 || !rd_u8_at(&r, 0, &b0) || !rd_u8_at(&r, 1, &flags) ||
        !rd_be16_at(&r, 2, &checksum))
        goto trunc;
    out("UDLDv%u, Code %s (%x), ", b0 >> 5, value_to_name(udld_code_names, "Reserved", b0 & 0x1f),
        b0 & 0x1f);
    out("Flags [%s] (0x%02x), length %u", bits_to_names(udld_flag_names, "none", flags), flags, length);
    if (!ctx->verbose)
        return;
    out("\n\tChecksum 0x%04x (unverified)", checksum);
    for (uint32_t pos = 4; pos < length;) {
        uint16_t type, tlen;
        if (!rd_be16_at(&all, pos, &type) || !rd_be16_at(&all, pos + 2, &tlen))
            goto trunc;
        // A TLV, header or value, must end inside the PDU.
        if (length - pos < 4) {
            out("%s", " (invalid)");
            return;
        }
        out("\n\t%s (0x%04x) TLV, length %u", value_to_name(udld_tlv_names, "Unknown", type), type, tlen);
        if (type == 0 || tlen <= 4 || tlen > length - pos) {
            out("%s", " (invalid)");
            return;
        }
        packet_reader t = rd_sub(&all, pos, tlen);
        if (!rd_has(&t, tlen))
            goto trunc;
        uint32_t vlen = tlen - 4u;
        const uint8_t *value = t.cur + 4;
        switch (type) {
        case 1:
        case 2:
        case 6:
            out(", ");
            fn_printzp(ctx, value, vlen, t.end);
            break;
        case 3:
            out(", ");
            fn_printn(ctx, value, vlen, t.end);
            break;
        case 4:
        case 5: {
            uint8_t v = 0;
            if (vlen != 1) {
                out("%s", " (invalid)");
                return;
            }
            rd_u8_at(&t, 4, &v);
            out(", %us", v);
            break;
        }
        case 7: {
            uint32_t v = 0;
            if (vlen != 4) {
                out("%s", " (invalid)");
                return;
            }
            rd_be32_at(&t, 4, &v);
            out(", %u", v);
            break;
        }
        default:
            break;
        }
        pos += tlen;
    }
    return;
trunc:
    out("%s", " [|udld]");
}

void vqp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "vqp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t version, type, error, items;
    uint32_t seq;
    if (length < 8 || !rd_u8_at(&r, 0, &version) || !rd_u8_at(&r, 1, &type) ||
        !rd_u8_at(&r, 2, &error) || !rd_u8_at(&r, 3, &items) || !rd_be32_at(&r, 4, &seq))
        goto trunc;
    if (version != 1) {
        out("VQP version %u packet not supported", version);
        return;
    }
    if (!ctx->verbose) {
        out("VQPv%u %s Message, error-code %s (%u), length %u", version,
            value_to_name(vqp_msg_type_names, "unknown (%u)", type),
            value_to_name(vqp_error_names, "unknown (%u)", error), error, length);
        return;
    }
    out("\n\tVQPv%u, %s Message, error-code %s (%u), seq 0x%08x, items %u, length %u", version,
        value_to_name(vqp_msg_type_names, "unknown (%u)", type),
        value_to_name(vqp_error_names, "unknown (%u)", error), error, seq, items, length);
    {
        uint32_t left = length - 8;
        rd_skip(&r, 8);
        for (unsigned n = items; n > 0 && left != 0; n--) {
            uint32_t otype;
            uint16_t olen;
            if (left < 6 || !rd_be32_at(&r, 0, &otype) || !rd_be16_at(&r, 4, &olen))
                goto trunc;
            left -= 6;
            out("\n\t  %s Object (0x%08x), length %u, value: ",
                value_to_name(vqp_obj_names, "Unknown", otype), otype, olen);
            if (otype == 0 || olen == 0)
                return;
            rd_skip(&r, 6);
            if (!rd_has(&r, olen) || olen > left)
                goto trunc;
            switch (otype) {
            case 0xc01: {
                uint32_t addr;
                if (olen != 4 || !rd_be32_at(&r, 0, &addr))
                    goto trunc;
                out("%s (0x%08x)", getname(ctx, r.cur), addr);
                break;
            }
            case 0xc02:
            case 0xc03:
            case 0xc04:
            case 0xc05:
                safeputchar_n(ctx, r.cur, olen);
                break;
            case 0xc06:
            case 0xc08:
                if (olen != 6)
                    goto trunc;
                out("%s", etheraddr_string(ctx, r.cur));
                break;
            default:
                if (ctx->verbose == 1)
                    print_unknown_data(ctx, r.cur, "\n\t    ", olen);
                break;
            }
            rd_skip(&r, olen);
            left -= olen;
        }
    }
    return;
trunc:
    out("\n\t[|VQP]");
}

void vtp_snap_print(print_context *ctx, const snap_payload *p) { vtp_print(ctx, p->bytes, p->length); }
void dtp_snap_print(print_context *ctx, const snap_payload *p) { dtp_print(ctx, p->bytes, p->length); }
void udld_snap_print(print_context *ctx, const snap_payload *p) { udld_print(ctx, p->bytes, p->length); }
void vqp_udp_print(print_context *ctx, const port_payload *p) { vqp_print(ctx, p->bytes, p->length); }
