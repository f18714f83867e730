// IEEE 802.1ag connectivity fault management: continuity checks, linktrace
// messages and replies, and their TLVs.
#include "printers/link/cfm.h"

#include "engine/addrtoname.h"
#include "engine/dump.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"

const value_name cfm_opcode_names[] = {
    {1, "Continuity Check Message"}, {2, "Loopback Reply"}, {3, "Loopback Message"},
    {4, "Linktrace Reply"},          {5, "Linktrace Message"}, {0, nullptr},
};
const value_name cfm_ltm_flag_names[] = {{0x80, "Use Forwarding-DB only"}, {0, nullptr}};
const value_name cfm_ltr_flag_names[] = {
    {0x80, "UseFDB Only"}, {0x40, "FwdYes"}, {0x20, "Terminal MEP"}, {0, nullptr},
};
const value_name cfm_relay_action_names[] = {
    {1, "Exact Match"}, {2, "Filtering DB"}, {3, "MIP CCM DB"}, {0, nullptr},
};
const value_name cfm_md_name_format_names[] = {
    {0, "IEEE 802.1"}, {1, "No MD Name present"}, {2, "DNS string"}, {3, "MAC + 16Bit Integer"},
    {4, "Character string"}, {0, nullptr},
};
const value_name cfm_ma_name_format_names[] = {
    {0, "IEEE 802.1"}, {1, "Primary VID"}, {2, "Character string"}, {3, "16Bit Integer"},
    {4, "RFC2685 VPN-ID"}, {0, nullptr},
};
const value_name cfm_tlv_names[] = {
    {0, "End"}, {1, "Sender ID"}, {2, "Port status"}, {3, "Interface status"}, {4, "Data"},
    {5, "Reply Ingress"}, {6, "Reply Egress"}, {31, "Organization Specific"}, {0, nullptr},
};
const value_name cfm_port_status_names[] = {{1, "Blocked"}, {2, "Up"}, {0, nullptr}};
const value_name cfm_interface_status_names[] = {
    {1, "Up"}, {2, "Down"}, {3, "Testing"}, {5, "Dormant"}, {6, "not present"},
    {7, "lower Layer down"}, {0, nullptr},
};
const value_name cfm_chassis_id_subtype_names[] = {
    {0, "Reserved"}, {1, "Chassis component"}, {2, "Interface alias"}, {3, "Port component"},
    {4, "MAC address"}, {5, "Network address"}, {6, "Interface name"}, {7, "Locally assigned"},
    {0, nullptr},
};

namespace {

#define CFM_OPCODE_CCM 1
#define CFM_OPCODE_LTR 4
#define CFM_OPCODE_LTM 5

#define CFM_CCM_LEN 70
#define CFM_LTM_LEN 17
#define CFM_LTR_LEN 6

#define CFM_TLV_END 0
#define CFM_TLV_SENDER_ID 1
#define CFM_TLV_PORT_STATUS 2
#define CFM_TLV_INTERFACE_STATUS 3
#define CFM_TLV_PRIVATE 31

#define CFM_CHASSIS_ID_MAC_ADDRESS 4
#define CFM_CHASSIS_ID_NETWORK_ADDRESS 5

const char TOO_SHORT[] = "\n\t\t packet is too short";
const char EXCEEDED[] = "\n\t\t packet exceeded snapshot";

const float ccm_interval_seconds[8] = {0.0f, 0.003333f, 0.01f, 0.1f, 1.0f, 10.0f, 60.0f, 600.0f};

// The continuity check body.
void print_ccm(const printer_out &out, const packet_reader *b, uint8_t flags)
{
    print_context *ctx = out.ctx;
    uint32_t seq = 0;
    uint16_t mep = 0;
    uint8_t md_format = 0;
    rd_be32_at(b, 0, &seq);
    rd_be16_at(b, 4, &mep);
    rd_u8_at(b, 6, &md_format);
    unsigned interval = flags & 0x07;
    out(", Flags [CCM Interval %u%s]", interval, (flags & 0x80) ? ", RDI" : "");
    if (interval != 0) {
        float s = ccm_interval_seconds[interval];
        out("\n\t  CCM Interval %.3fs, min CCM Lifetime %.3fs, max CCM Lifetime %.3fs", (double)s,
            (double)(s * 3.25f), (double)(s * 3.5f));
    }
    out("\n\t  Sequence Number 0x%08x, MA-End-Point-ID 0x%04x", seq, mep);
    size_t off = 7;      // next MAID byte
    uint32_t space = 45; // room left for the MA name
    if (md_format == 1) {
        out("\n\t  MD Name Format %s (%u)", value_to_name(cfm_md_name_format_names, "Unknown", md_format),
            md_format);
    } else {
        uint8_t n = 0;
        rd_u8_at(b, 7, &n);
        out("\n\t  MD Name Format %s (%u), MD Name length %u",
            value_to_name(cfm_md_name_format_names, "Unknown", md_format), md_format, n);
        if (n > 43) {
            out(" (too large, must be <= %u)", 44u);
            return;
        }
        out("\n\t  MD Name: ");
        const uint8_t *name = nullptr;
        rd_bytes_at(b, 8, n, &name);
        switch (md_format) {
        case 2:
        case 4:
            safeputchar_n(ctx, name, n);
            break;
        case 3:
            if (n == 6)
                out("\n\t  MAC %s", etheraddr_string(ctx, name));
            else
                out("\n\t  MAC (length invalid)");
            break;
        default:
            print_unknown_data(ctx, name, "\n\t    ", n);
            break;
        }
        off = 8 + (size_t)n;
        space = 44u - n;
    }
    uint8_t ma_format = 0, ma_len = 0;
    rd_u8_at(b, off, &ma_format);
    rd_u8_at(b, off + 1, &ma_len);
    out("\n\t  MA Name-Format %s (%u), MA name length %u",
        value_to_name(cfm_ma_name_format_names, "Unknown", ma_format), ma_format, ma_len);
    if (ma_len > space) {
        out(" (too large, must be <= %u)", space);
        return;
    }
    out("\n\t  MA Name: ");
    const uint8_t *name = nullptr;
    rd_bytes_at(b, off + 2, ma_len, &name);
    if (ma_format == 2)
        safeputchar_n(ctx, name, ma_len);
    else
        print_unknown_data(ctx, name, "\n\t    ", ma_len);
}

} // namespace

int cfm_network_addr_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "cfm_network_addr_print"};
    if (length == 0) {
        out("\n\t  Network Address Type (invalid, no data");
        return 0;
    }
    packet_reader r{bytes, bytes + length};
    uint8_t family = 0;
    rd_u8_at(&r, 0, &family);
    out("\n\t  Network Address Type %s (%u)", value_to_name(address_family_names, "Unknown", family),
        family);
    switch (family) {
    case 1:
        if (length != 5) {
            out("(invalid IPv4 address length %u)", length - 1);
            return 1;
        }
        out(", %s", getname(ctx, bytes + 1));
        return 0;
    case 2:
        if (length != 17) {
            out("(invalid IPv6 address length %u)", length - 1);
            return 1;
        }
        out(", %s", getname6(ctx, bytes + 1));
        return 0;
    default:
        return 1;
    }
}

void cfm_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "cfm_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t b0, opcode, flags, offset;
    if (length < 4) {
        out("%s", TOO_SHORT);
        return;
    }
    if (!rd_u8_at(&r, 0, &b0) || !rd_u8_at(&r, 1, &opcode) || !rd_u8_at(&r, 2, &flags) ||
        !rd_u8_at(&r, 3, &offset)) {
        out("%s", EXCEEDED);
        return;
    }
    unsigned version = b0 & 0x1f, level = b0 >> 5;
    if (version != 0) {
        out("CFMv%u not supported, length %u", version, length);
        return;
    }
    out("CFMv%u %s, MD Level %u, length %u", version,
        value_to_name(cfm_opcode_names, "unknown (%u)", opcode), level, length);
    if (!ctx->verbose)
        return;
    out("\n\tFirst TLV offset %u", offset);
    uint32_t left = length - 4;
    if (offset > left) {
        out(" (too large, must be <= %u)", left);
        return;
    }
    rd_skip(&r, 4);
    const uint8_t *body = r.cur;
    switch (opcode) {
    case CFM_OPCODE_CCM:
        if (offset < CFM_CCM_LEN) {
            out(" (too small 1, must be >= %lu)", (unsigned long)CFM_CCM_LEN);
            return;
        }
        if (left < CFM_CCM_LEN) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_has(&r, CFM_CCM_LEN)) {
            out("%s", EXCEEDED);
            return;
        }
        {
            packet_reader b = rd_sub(&r, 0, CFM_CCM_LEN);
            print_ccm(out, &b, flags);
        }
        break;
    case CFM_OPCODE_LTM: {
        if (offset < CFM_LTM_LEN) {
            out(" (too small 4, must be >= %lu)", (unsigned long)CFM_LTM_LEN);
            return;
        }
        if (left < CFM_LTM_LEN) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_has(&r, CFM_LTM_LEN)) {
            out("%s", EXCEEDED);
            return;
        }
        uint32_t id = 0;
        uint8_t ttl = 0;
        const uint8_t *orig = nullptr, *target = nullptr;
        rd_be32_at(&r, 0, &id);
        rd_u8_at(&r, 4, &ttl);
        rd_bytes_at(&r, 5, 6, &orig);
        rd_bytes_at(&r, 11, 6, &target);
        out(", Flags [%s]", bits_to_names(cfm_ltm_flag_names, "none", flags));
        out("\n\t  Transaction-ID 0x%08x, ttl %u", id, ttl);
        out("\n\t  Original-MAC %s, ", etheraddr_string(ctx, orig));
        out("Target-MAC %s", etheraddr_string(ctx, target));
        break;
    }
    case CFM_OPCODE_LTR: {
        if (offset < CFM_LTR_LEN) {
            out(" (too small 5, must be >= %lu)", (unsigned long)CFM_LTR_LEN);
            return;
        }
        if (left < CFM_LTR_LEN) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_has(&r, CFM_LTR_LEN)) {
            out("%s", EXCEEDED);
            return;
        }
        uint32_t id = 0;
        uint8_t ttl = 0, action = 0;
        rd_be32_at(&r, 0, &id);
        rd_u8_at(&r, 4, &ttl);
        rd_u8_at(&r, 5, &action);
        out(", Flags [%s]", bits_to_names(cfm_ltr_flag_names, "none", flags));
        out("\n\t  Transaction-ID 0x%08x, ttl %u", id, ttl);
        out("\n\t  Replay-Action %s (%u)", value_to_name(cfm_relay_action_names, "Unknown", action), action);
        break;
    }
    default:
        print_unknown_data(ctx, body, "\n\t  ", (int)(left - offset));
        break;
    }

    // The TLVs.
    packet_reader t = reader_of_captured(ctx, body);
    if (!rd_skip(&t, offset)) {
        out("%s", EXCEEDED);
        return;
    }
    left -= offset;
    while (left != 0) {
        uint8_t type;
        uint16_t vlen;
        if (!rd_u8_at(&t, 0, &type)) {
            out("%s", EXCEEDED);
            return;
        }
        out("\n\t%s TLV (0x%02x)", value_to_name(cfm_tlv_names, "Unknown", type), type);
        if (type == CFM_TLV_END)
            return;
        if (left < 3) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_be16_at(&t, 1, &vlen)) {
            out("%s", EXCEEDED);
            return;
        }
        out(", length %u", vlen);
        left -= 3;
        if (left < vlen) {
            out("%s", TOO_SHORT);
            return;
        }
        if (!rd_has_at(&t, 3, vlen)) {
            out("%s", EXCEEDED);
            return;
        }
        packet_reader v = rd_sub(&t, 3, vlen);
        const uint8_t *value = v.cur;
        bool always = false, flag = false, dump_allowed = true;
        uint32_t used = 0;          // value bytes the decoding consumed
        uint32_t undecoded = ~0u;   // first value byte it could not decode
        switch (type) {
        case CFM_TLV_PORT_STATUS:
        case CFM_TLV_INTERFACE_STATUS: {
            if (vlen < 1) {
                out(" (too short, must be >= 1)");
                return;
            }
            uint8_t status = 0;
            rd_u8_at(&v, 0, &status);
            out(", Status: %s (%u)",
                value_to_name(type == CFM_TLV_PORT_STATUS ? cfm_port_status_names : cfm_interface_status_names,
                              "Unknown", status),
                status);
            break;
        }
        case CFM_TLV_PRIVATE: {
            if (vlen < 4) {
                out(" (too short, must be >= 4)");
                return;
            }
            uint32_t oui = 0;
            uint8_t sub = 0;
            rd_be24_at(&v, 0, &oui);
            rd_u8_at(&v, 3, &sub);
            out(", Vendor: %s (%u), Sub-Type %u", value_to_name(oui_names, "Unknown", oui), oui, sub);
            always = true;
            break;
        }
        case CFM_TLV_SENDER_ID: {
            if (vlen == 0) {
                out(" (too short, must be >= 1)");
                dump_allowed = false;
                break;
            }
            uint8_t k = 0;
            rd_u8_at(&v, used++, &k);
            if (k != 0) {
                uint8_t subtype = 0;
                if (used >= vlen) {
                    out("\n\t  (TLV too short)");
                    dump_allowed = false;
                    break;
                }
                rd_u8_at(&v, used++, &subtype);
                out("\n\t  Chassis-ID Type %s (%u), Chassis-ID length %u",
                    value_to_name(cfm_chassis_id_subtype_names, "Unknown", subtype), subtype, k);
                if (vlen - used < k) {
                    out("\n\t  (TLV too short)");
                    dump_allowed = false;
                    break;
                }
                const uint8_t *id = value + used;
                switch (subtype) {
                case CFM_CHASSIS_ID_MAC_ADDRESS:
                    if (k == 6)
                        out("\n\t  MAC %s", etheraddr_string(ctx, id));
                    else {
                        out(" (invalid MAC address length)");
                        flag = true;
                    }
                    break;
                case CFM_CHASSIS_ID_NETWORK_ADDRESS:
                    flag = cfm_network_addr_print(ctx, id, k) != 0;
                    break;
                case 1:
                case 2:
                case 3:
                case 6:
                case 7:
                    safeputchar_n(ctx, id, k);
                    break;
                default:
                    flag = true;
                    break;
                }
                // A chassis ID not decoded is dumped with what follows it.
                if (flag)
                    undecoded = used;
                used += k;
            }
            if (used >= vlen)
                break;
            uint8_t d = 0;
            rd_u8_at(&v, used++, &d);
            out("\n\t  Management Address Domain Length %u", d);
            if (d == 0)
                break;
            if (vlen - used < d) {
                out("\n\t  (TLV too short)");
                dump_allowed = false;
                break;
            }
            hex_print_from_start(ctx, "\n\t  Management Address Domain: ", value + used, d);
            used += d;
            if (used >= vlen) {
                out(" (Management Address Length is missing)");
                flag = true;
                undecoded = 0;
                break;
            }
            uint8_t m = 0;
            rd_u8_at(&v, used++, &m);
            out("\n\t  Management Address Length %u", m);
            if (m == 0)
                break;
            if (vlen - used < m) {
                out("\n\t  (TLV too short)");
                return;
            }
            hex_print_from_start(ctx, "\n\t  Management Address: ", value + used, m);
            used += m;
            break;
        }
        default:
            always = true;
            break;
        }
        // What the decoding left of the value: the bytes after what it
        // consumed, or from the first it could not decode.
        if (undecoded < used)
            used = undecoded;
        if (dump_allowed && (always || flag || ctx->verbose > 1))
            print_unknown_data(ctx, value + used, "\n\t  ", (int)(vlen - used));
        rd_skip(&t, 3 + (size_t)vlen);
        left -= vlen;
    }
}

void cfm_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    cfm_print(ctx, p->bytes, p->length);
}
