// LLDP: the TLV walk, the base TLVs and the management address; the
// organisation TLVs are in lldp-org.cpp.
#include "printers/link/lldp.h"
#include "printers/link/lldp-org.h"

#include <stdio.h>

#include "engine/addrtoname.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"

const value_name lldp_tlv_names[] = {
    {0, "End"},
    {1, "Chassis ID"},
    {2, "Port ID"},
    {3, "Time to Live"},
    {4, "Port Description"},
    {5, "System Name"},
    {6, "System Description"},
    {7, "System Capabilities"},
    {8, "Management Address"},
    {127, "Organization specific"},
    {0, nullptr},
};

const value_name lldp_chassis_subtype_names[] = {
    {1, "Chassis component"}, {2, "Interface alias"}, {3, "Port component"},
    {4, "MAC address"},       {5, "Network address"}, {6, "Interface name"},
    {7, "Local"},             {0, nullptr},
};

const value_name lldp_port_subtype_names[] = {
    {1, "Interface alias"},  {2, "Port component"},   {3, "MAC address"},
    {4, "Network Address"},  {5, "Interface Name"},   {6, "Agent circuit ID"},
    {7, "Local"},            {0, nullptr},
};

const value_name lldp_capability_names[] = {
    {0x01, "Other"},  {0x02, "Repeater"},  {0x04, "Bridge"}, {0x08, "WLAN AP"},
    {0x10, "Router"}, {0x20, "Telephone"}, {0x40, "Docsis"}, {0x80, "Station Only"},
    {0, nullptr},
};

const value_name lldp_interface_numbering_names[] = {
    {2, "Interface Index"}, {3, "System Port Number"}, {0, nullptr},
};

namespace {

#define LLDP_END_TLV 0
#define LLDP_CHASSIS_ID_TLV 1
#define LLDP_PORT_ID_TLV 2
#define LLDP_TTL_TLV 3
#define LLDP_PORT_DESCR_TLV 4
#define LLDP_SYSTEM_NAME_TLV 5
#define LLDP_SYSTEM_DESCR_TLV 6
#define LLDP_SYSTEM_CAP_TLV 7
#define LLDP_MGMT_ADDR_TLV 8
#define LLDP_PRIVATE_TLV 127

#define AFNUM_IPV4 1
#define AFNUM_IPV6 2
#define AFNUM_802 6

#define OUI_IEEE_8021_PRIVATE 0x0080c2
#define OUI_IEEE_8023_PRIVATE 0x00120f
#define OUI_TIA 0x0012bb
#define OUI_DCBX 0x001b21
#define OUI_IANA 0x00005e

// Host names from the resolver may be long: room for the longest one and
// the family text.
#define NETWORK_ADDRESS_TEXT_MAX (1024 + 128)

int lldp_private_print(print_context *ctx, uint32_t oui, const uint8_t *value, uint32_t length)
{
    switch (oui) {
    case OUI_IEEE_8021_PRIVATE: return lldp_private_8021_print(ctx, value, length);
    case OUI_IEEE_8023_PRIVATE: return lldp_private_8023_print(ctx, value, length);
    case OUI_TIA: return lldp_private_tia_print(ctx, value, length);
    case OUI_DCBX: return lldp_private_dcbx_print(ctx, value, length);
    case OUI_IANA: return lldp_private_iana_print(ctx, value, length);
    default: return 1;
    }
}

// Chassis and port IDs: the subtype line and the ID. Returns false for the
// marker; *dump is set for subtypes without a form.
bool print_id(print_context *ctx, const packet_reader *v, uint32_t length,
              const value_name *names, uint8_t mac_subtype, uint8_t net_subtype, int *dump)
{
    printer_out out{ctx, "lldp_print"};
    uint8_t subtype;
    if (length < 2 || !rd_u8_at(v, 0, &subtype))
        return false;
    out("\n\t  Subtype %s (%u): ", value_to_name(names, "Unknown", subtype), subtype);
    const uint8_t *rest = nullptr;
    rd_bytes_at(v, 1, length - 1, &rest);
    if (subtype == mac_subtype) {
        if (length < 7)
            return false;
        out("%s", etheraddr_string(ctx, rest));
    } else if (subtype == net_subtype) {
        const char *text = lldp_network_address_string(ctx, rest, length - 1);
        if (text == nullptr)
            return false;
        out("%s", text);
    } else if (subtype >= 1 && subtype <= 7) {
        safeputchar_n(ctx, rest, length - 1);
    } else {
        *dump = 1;
    }
    return true;
}

} // namespace

const char *lldp_network_address_string(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    static char buf[NETWORK_ADDRESS_TEXT_MAX];
    if (length == 0)
        return nullptr;
    packet_reader r{bytes, bytes + length};
    uint8_t af = 0;
    rd_u8(&r, &af);
    const uint8_t *addr = r.cur;
    uint32_t left = length - 1;
    const char *text;
    switch (af) {
    case AFNUM_IPV4:
        if (left < 4)
            return nullptr;
        text = getname(ctx, addr);
        break;
    case AFNUM_IPV6:
        if (left < 16)
            return nullptr;
        text = getname6(ctx, addr);
        break;
    case AFNUM_802:
        if (left < 6)
            return nullptr;
        text = etheraddr_string(ctx, addr);
        break;
    default:
        snprintf(buf, sizeof buf, "AFI %s (%u), no AF printer !",
                 value_to_name(address_family_names, "Unknown", af), af);
        return buf;
    }
    snprintf(buf, sizeof buf, "AFI %s (%u): %s", value_to_name(address_family_names, "Unknown", af),
             af, text);
    return buf;
}

int lldp_mgmt_addr_tlv_print(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "lldp_mgmt_addr_tlv_print"};
    packet_reader r{value, value + length};
    uint8_t alen;
    if (length == 0 || !rd_u8(&r, &alen) || length - 1 < alen)
        return 0;
    const char *text = lldp_network_address_string(ctx, r.cur, alen);
    if (text == nullptr)
        return 0;
    out("\n\t  Management Address length %u, %s", alen, text);
    rd_skip(&r, alen);
    uint8_t numbering;
    uint32_t number;
    if (rd_left(&r) < 5 || !rd_u8(&r, &numbering) || !rd_be32(&r, &number))
        return 0;
    out("\n\t  %s Interface Numbering (%u): %u",
        value_to_name(lldp_interface_numbering_names, "Unknown", numbering), numbering, number);
    if (rd_left(&r) == 0)
        return 1;
    uint8_t olen;
    rd_u8(&r, &olen);
    if (rd_left(&r) < olen)
        return 0;
    if (olen != 0) {
        out("\n\t  OID length %u", olen);
        safeputchar_n(ctx, r.cur, olen);
    }
    return 1;
}

void lldp_print(print_context *ctx, const uint8_t *pdu, uint32_t length)
{
    printer_out out{ctx, "lldp_print"};
    out("LLDP, length %u", length);
    if (length < 2)
        return;
    packet_reader r = reader_of_captured(ctx, pdu);
    uint32_t left = length;
    while (left >= 2) {
        uint16_t header;
        if (!rd_be16(&r, &header))
            goto trunc;
        uint32_t type = header >> 9, len = header & 0x1ff;
        left -= 2;
        if (ctx->verbose)
            out("\n\t%s TLV (%u), length %u", value_to_name(lldp_tlv_names, "Unknown", type), type,
                len);
        if (type == LLDP_END_TLV || len == 0)
            return;
        if (!rd_has(&r, len) || len > left)
            goto trunc;
        packet_reader v = rd_sub(&r, 0, len);
        const uint8_t *value = r.cur;
        int dump = 0;
        switch (type) {
        case LLDP_CHASSIS_ID_TLV:
            if (ctx->verbose && !print_id(ctx, &v, len, lldp_chassis_subtype_names, 4, 5, &dump))
                goto trunc;
            break;
        case LLDP_PORT_ID_TLV:
            if (ctx->verbose && !print_id(ctx, &v, len, lldp_port_subtype_names, 3, 4, &dump))
                goto trunc;
            break;
        case LLDP_TTL_TLV:
            if (ctx->verbose) {
                uint16_t ttl;
                if (len < 2 || !rd_be16_at(&v, 0, &ttl))
                    goto trunc;
                out(": TTL %us", ttl);
            }
            break;
        case LLDP_PORT_DESCR_TLV:
            if (ctx->verbose) {
                out(": ");
                safeputchar_n(ctx, value, len);
            }
            break;
        case LLDP_SYSTEM_NAME_TLV:
            out(": ");
            safeputchar_n(ctx, value, len);
            break;
        case LLDP_SYSTEM_DESCR_TLV:
            if (ctx->verbose) {
                out("\n\t  ");
                safeputchar_n(ctx, value, len);
            }
            break;
        case LLDP_SYSTEM_CAP_TLV:
            if (ctx->verbose) {
                uint16_t cap, enabled;
                if (len < 4 || !rd_be16_at(&v, 0, &cap) || !rd_be16_at(&v, 2, &enabled))
                    goto trunc;
                out("\n\t  System  Capabilities [%s] (0x%04x)",
                    bits_to_names(lldp_capability_names, "none", cap), cap);
                out("\n\t  Enabled Capabilities [%s] (0x%04x)",
                    bits_to_names(lldp_capability_names, "none", enabled), enabled);
            }
            break;
        case LLDP_MGMT_ADDR_TLV:
            if (ctx->verbose && !lldp_mgmt_addr_tlv_print(ctx, value, len))
                goto trunc;
            break;
        case LLDP_PRIVATE_TLV:
            if (ctx->verbose) {
                uint32_t oui;
                if (len < 3 || !rd_be24_at(&v, 0, &oui))
                    goto trunc;
                out(": OUI %s (0x%06x)", value_to_name(oui_names, "Unknown", oui), oui);
                dump = lldp_private_print(ctx, oui, value, len);
            }
            break;
        default:
            dump = 1;
            break;
        }
        if (ctx->verbose > 1 || (ctx->verbose == 1 && dump))
            print_unknown_data(ctx, value, "\n\t  ", (int)len);
        rd_skip(&r, len);
        left -= len;
    }
    return;
trunc:
    out("\n\t[|LLDP]");
}

void lldp_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    lldp_print(ctx, p->bytes, p->length);
}
