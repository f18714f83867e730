// LLDP organisation TLVs: IEEE 802.1 (with the data-centre bridging TLVs),
// IEEE 802.3, DCBX, ANSI/TIA LLDP-MED and IANA. The caller has checked that
// the whole value is captured; each printer tests only the value length.
#include "printers/link/lldp-org.h"
#include "printers/link/lldp.h"

#include "engine/field-reader.h"
#include "engine/reader.h"

const value_name lldp_8021_subtype_names[] = {
    {1, "Port VLAN Id"},
    {2, "Port and Protocol VLAN ID"},
    {3, "VLAN name"},
    {4, "Protocol Identity"},
    {8, "Congestion Notification"},
    {9, "ETS Configuration"},
    {10, "ETS Recommendation"},
    {11, "Priority Flow Control Configuration"},
    {12, "Application Priority"},
    {13, "EVB"},
    {14, "CDCP"},
    {0, nullptr},
};

const value_name lldp_ppvid_flag_names[] = {{0x02, "supported"}, {0x04, "enabled"}, {0, nullptr}};

const value_name lldp_evb_mode_names[] = {
    {0, "Not Supported"},
    {1, "EVB Bridge"},
    {2, "EVB Staion"},
    {3, "Reserved for future Standardization"},
    {0, nullptr},
};

const value_name lldp_8023_subtype_names[] = {
    {1, "MAC/PHY configuration/status"},
    {2, "Power via MDI"},
    {3, "Link aggregation"},
    {4, "Max frame size"},
    {0, nullptr},
};

const value_name lldp_autonegotiation_names[] = {{0x01, "supported"}, {0x02, "enabled"}, {0, nullptr}};

const value_name lldp_pmd_capability_names[] = {
    {0x4000, "10BASE-T hdx"},
    {0x2000, "10BASE-T fdx"},
    {0x1000, "100BASE-T4"},
    {0x0800, "100BASE-TX hdx"},
    {0x0400, "100BASE-TX fdx"},
    {0x0200, "100BASE-T2 hdx"},
    {0x0100, "100BASE-T2 fdx"},
    {0x0080, "Pause for fdx links"},
    {0x0040, "Asym PAUSE for fdx"},
    {0x0020, "Sym PAUSE for fdx"},
    {0x0010, "Asym and Sym PAUSE for fdx"},
    {0x0008, "1000BASE-{X LX SX CX} hdx"},
    {0x0004, "1000BASE-{X LX SX CX} fdx"},
    {0x0002, "1000BASE-T hdx"},
    {0x0001, "1000BASE-T fdx"},
    {0, nullptr},
};

const value_name lldp_mau_type_names[] = {
    {0, "Unknown"},
    {1, "AUI"},
    {2, "10BASE_5"},
    {3, "FOIRL"},
    {4, "10BASE2"},
    {5, "10BASET duplex mode unknown"},
    {6, "10BASEFP"},
    {7, "10BASEFB"},
    {8, "10BASEFL duplex mode unknown"},
    {9, "10BROAD36"},
    {10, "10BASET hdx"},
    {11, "10BASET fdx"},
    {12, "10BASEFL hdx"},
    {13, "10BASEFL fdx"},
    {14, "100BASET4"},
    {15, "100BASETX hdx"},
    {16, "100BASETX fdx"},
    {17, "100BASEFX hdx"},
    {18, "100BASEFX fdx"},
    {19, "100BASET2 hdx"},
    {20, "100BASET2 fdx"},
    {21, "1000BASEX hdx"},
    {22, "1000BASEX fdx"},
    {23, "1000BASELX hdx"},
    {24, "1000BASELX fdx"},
    {25, "1000BASESX hdx"},
    {26, "1000BASESX fdx"},
    {27, "1000BASECX hdx"},
    {28, "1000BASECX fdx"},
    {29, "1000BASET hdx"},
    {30, "1000BASET fdx"},
    {31, "10GBASEX"},
    {32, "10GBASELX4"},
    {33, "10GBASER"},
    {34, "10GBASEER"},
    {35, "10GBASELR"},
    {36, "10GBASESR"},
    {37, "10GBASEW"},
    {38, "10GBASEEW"},
    {39, "10GBASELW"},
    {40, "10GBASESW"},
    {0, nullptr},
};

const value_name lldp_mdi_power_support_names[] = {
    {0x01, "PSE"}, {0x02, "supported"}, {0x04, "enabled"}, {0x08, "can be controlled"}, {0, nullptr},
};

const value_name lldp_mdi_power_pair_names[] = {{1, "signal"}, {2, "spare"}, {0, nullptr}};

const value_name lldp_mdi_power_class_names[] = {
    {1, "class0"}, {2, "class1"}, {3, "class2"}, {4, "class3"}, {5, "class4"}, {0, nullptr},
};

const value_name lldp_aggregation_status_names[] = {{0x01, "supported"}, {0x02, "enabled"}, {0, nullptr}};

const value_name lldp_dcbx_subtype_names[] = {
    {1, "DCB Capability Exchange Protocol Rev 1"},
    {2, "DCB Capability Exchange Protocol Rev 1.01"},
    {0, nullptr},
};

const value_name lldp_iana_subtype_names[] = {{1, "MUD-URL"}, {0, nullptr}};

const value_name lldp_tia_subtype_names[] = {
    {1, "LLDP-MED Capabilities"},
    {2, "Network policy"},
    {3, "Location identification"},
    {4, "Extended power-via-MDI"},
    {5, "Inventory - hardware revision"},
    {6, "Inventory - firmware revision"},
    {7, "Inventory - software revision"},
    {8, "Inventory - serial number"},
    {9, "Inventory - manufacturer name"},
    {10, "Inventory - model name"},
    {11, "Inventory - asset ID"},
    {0, nullptr},
};

const value_name lldp_tia_capability_names[] = {
    {0x01, "LLDP-MED capabilities"},
    {0x02, "network policy"},
    {0x04, "location identification"},
    {0x08, "extended power via MDI-PSE"},
    {0x10, "extended power via MDI-PD"},
    {0x20, "Inventory"},
    {0, nullptr},
};

const value_name lldp_tia_device_type_names[] = {
    {1, "endpoint class 1"},
    {2, "endpoint class 2"},
    {3, "endpoint class 3"},
    {4, "network connectivity"},
    {0, nullptr},
};

const value_name lldp_tia_application_type_names[] = {
    {1, "voice"},
    {2, "voice signaling"},
    {3, "guest voice"},
    {4, "guest voice signaling"},
    {5, "softphone voice"},
    {6, "video conferencing"},
    {7, "streaming video"},
    {8, "video signaling"},
    {0, nullptr},
};

const value_name lldp_tia_policy_flag_names[] = {
    {0x80, "Unknown"}, {0x40, "Tagged"}, {0x20, "reserved"}, {0, nullptr},
};

const value_name lldp_tia_location_format_names[] = {
    {1, "coordinate-based LCI"}, {2, "civic address LCI"}, {3, "ECS ELIN"}, {0, nullptr},
};

const value_name lldp_tia_location_what_names[] = {
    {0, "location of DHCP server"},
    {1, "location of the network element believed to be closest to the client"},
    {2, "location of the client"},
    {0, nullptr},
};

const value_name lldp_tia_civic_address_type_names[] = {
    {1, "national subdivisions (state,canton,region,province,prefecture)"},
    {2, "county, parish, gun, district"},
    {3, "city, township, shi"},
    {4, "city division, borough, city district, ward chou"},
    {5, "neighborhood, block"},
    {6, "street"},
    {0, nullptr},
};

const value_name lldp_tia_altitude_type_names[] = {{1, "meters"}, {2, "floors"}, {0, nullptr}};

const value_name lldp_tia_datum_names[] = {
    {1, "World Geodesic System 1984"},
    {2, "North American Datum 1983 (NAVD88)"},
    {3, "North American Datum 1983 (MLLW)"},
    {0, nullptr},
};

const value_name lldp_tia_power_source_names[] = {
    {1, "PSE - primary power source"},
    {2, "local - backup power source"},
    {3, "PSE+local - reserved"},
    {0, nullptr},
};

const value_name lldp_tia_power_priority_names[] = {
    {1, "critical"}, {2, "high"}, {3, "low"}, {0, nullptr},
};

const value_name lldp_tia_inventory_names[] = {
    {5, "Hardware revision"}, {6, "Firmware revision"}, {7, "Software revision"},
    {8, "Serial number"},     {9, "Manufacturer name"}, {10, "Model name"},
    {11, "Asset ID"},         {0, nullptr},
};

namespace {

// Reads inside a value the caller has checked; a read outside it gives 0.
using value_reader = field_reader;

value_reader over(print_context *ctx, const uint8_t *value, uint32_t length)
{
    return value_reader{ctx, packet_reader{value, value + length}};
}

// The subtype line common to the 802.1, 802.3, DCBX and TIA printers;
// false when the value is too short to hold a subtype.
bool subtype_line(const printer_out &out, const value_reader &v, uint32_t length,
                  const value_name *names, uint8_t *subtype)
{
    if (length < 4)
        return false;
    *subtype = v.u8(3);
    out("\n\t  %s Subtype (%u)", value_to_name(names, "unknown", *subtype), *subtype);
    return true;
}

// "Priority : 0 .. 7" and the eight bits of a byte, least significant first.
void print_priority_bits(const printer_out &out, const char *title, uint8_t bits)
{
    out("%s", title);
    out("\n\t     Priority : 0  1  2  3  4  5  6  7");
    out("\n\t     Value    : ");
    for (int i = 0; i < 8; i++)
        out("%-2d ", (bits >> i) & 0x1);
}

void print_ets_tables(print_context *ctx, const value_reader &v)
{
    print_ets_priority_assignment_table(ctx, v.at(5));
    print_tc_bandwidth_table(ctx, v.at(9));
    print_tsa_assignment_table(ctx, v.at(17));
}

} // namespace

void print_ets_priority_assignment_table(print_context *ctx, const uint8_t *table)
{
    printer_out out{ctx, "print_ets_priority_assignment_table"};
    value_reader v = over(ctx, table, 4);
    out("\n\t    Priority Assignment Table");
    out("\n\t     Priority : 0   1   2   3   4   5   6   7");
    out("\n\t     Value    : %-3d %-3d %-3d %-3d %-3d %-3d %-3d %-3d", v.u8(0) >> 4, v.u8(0) & 0x0f,
        v.u8(1) >> 4, v.u8(1) & 0x0f, v.u8(2) >> 4, v.u8(2) & 0x0f, v.u8(3) >> 4, v.u8(3) & 0x0f);
}

void print_tc_bandwidth_table(print_context *ctx, const uint8_t *table)
{
    printer_out out{ctx, "print_tc_bandwidth_table"};
    value_reader v = over(ctx, table, 8);
    out("\n\t    TC Bandwidth Table");
    out("\n\t     TC%%   : 0   1   2   3   4   5   6   7");
    out("\n\t     Value : %-3d %-3d %-3d %-3d %-3d %-3d %-3d %-3d", v.u8(0), v.u8(1), v.u8(2),
        v.u8(3), v.u8(4), v.u8(5), v.u8(6), v.u8(7));
}

void print_tsa_assignment_table(print_context *ctx, const uint8_t *table)
{
    printer_out out{ctx, "print_tsa_assignment_table"};
    value_reader v = over(ctx, table, 8);
    out("\n\t    TSA Assignment Table");
    out("\n\t     Traffic Class: 0   1   2   3   4   5   6   7");
    out("\n\t     Value        : %-3d %-3d %-3d %-3d %-3d %-3d %-3d %-3d", v.u8(0), v.u8(1), v.u8(2),
        v.u8(3), v.u8(4), v.u8(5), v.u8(6), v.u8(7));
}

int lldp_private_8021_print(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "lldp_private_8021_print"};
    value_reader v = over(ctx, value, length);
    uint8_t subtype;
    if (!subtype_line(out, v, length, lldp_8021_subtype_names, &subtype))
        return 0;
    switch (subtype) {
    case 1:
        if (length < 6)
            return 0;
        out("\n\t    port vlan id (PVID): %u", v.u16(4));
        break;
    case 2:
        if (length < 7)
            return 0;
        out("\n\t    port and protocol vlan id (PPVID): %u, flags [%s] (0x%02x)", v.u16(5),
            bits_to_names(lldp_ppvid_flag_names, "none", v.u8(4)), v.u8(4));
        break;
    case 3: {
        if (length < 6)
            return 0;
        out("\n\t    vlan id (VID): %u", v.u16(4));
        uint32_t n = length >= 7 ? v.u8(6) : 0;
        if (length >= 7 && length >= 7 + n) {
            out("\n\t    vlan name: ");
            v.text(7, n);
        }
        break;
    }
    case 4: {
        if (length < 5)
            return 0;
        uint32_t n = v.u8(4);
        if (length >= 5 + n) {
            out("\n\t    protocol identity: ");
            v.text(5, n);
        }
        break;
    }
    case 8:
        if (length < 6)
            return 0;
        print_priority_bits(out, "\n\t    Pre-Priority CNPV Indicator", v.u8(4));
        print_priority_bits(out, "\n\t    Pre-Priority Ready Indicator", v.u8(5));
        break;
    case 9: {
        if (length < 25)
            return 0;
        uint8_t b = v.u8(4);
        out("\n\t    Willing:%d, CBS:%d, RES:%d, Max TCs:%d", b >> 7, (b >> 6) & 0x1, (b >> 3) & 0x7,
            b & 0x7);
        print_ets_tables(ctx, v);
        break;
    }
    case 10:
        if (length < 25)
            return 0;
        out("\n\t    RES: %d", v.u8(4));
        print_ets_tables(ctx, v);
        break;
    case 11: {
        if (length < 6)
            return 0;
        uint8_t b = v.u8(4);
        out("\n\t    Willing: %d, MBC: %d, RES: %d, PFC cap:%d ", b >> 7, (b >> 6) & 0x1,
            (b >> 4) & 0x3, b & 0x0f);
        print_priority_bits(out, "\n\t    PFC Enable", v.u8(5));
        break;
    }
    case 12:
        if (length < 5)
            return 0;
        out("\n\t    RES: %d", v.u8(4));
        if (length > 5 && (length - 5) % 3 == 0) {
            out("\n\t    Application Priority Table");
            for (uint32_t off = 5; off + 3 <= length; off += 3) {
                uint8_t e = v.u8(off);
                out("\n\t      Priority: %u, RES: %u, Sel: %u, Protocol ID: %u", e >> 5,
                    (e >> 3) & 0x3, e & 0x7, v.u16(off + 1));
            }
        }
        break;
    case 13: {
        if (length < 9)
            return 0;
        uint8_t b4 = v.u8(4), b5 = v.u8(5), b6 = v.u8(6), b7 = v.u8(7), b8 = v.u8(8);
        out("\n\t    EVB Bridge Status");
        out("\n\t      RES: %d, BGID: %d, RRCAP: %d, RRCTR: %d", b4 >> 3, (b4 >> 2) & 0x1,
            (b4 >> 1) & 0x1, b4 & 0x1);
        out("\n\t    EVB Station Status");
        out("\n\t      RES: %d, SGID: %d, RRREQ: %d,RRSTAT: %d", b5 >> 4, (b5 >> 3) & 0x1,
            (b5 >> 2) & 0x1, b5 & 0x3);
        out("\n\t    R: %d, RTE: %d, ", b6 >> 5, b6 & 0x1f);
        out("EVB Mode: %s [%d]", value_to_name(lldp_evb_mode_names, "unknown", b7 >> 6), b7 >> 6);
        out("\n\t    ROL: %d, RWD: %d, ", (b7 >> 5) & 0x1, b7 & 0x1f);
        out("RES: %d, ROL: %d, RKA: %d", b8 >> 6, (b8 >> 5) & 0x1, b8 & 0x1f);
        break;
    }
    case 14: {
        if (length < 8)
            return 0;
        uint8_t b = v.u8(4);
        out("\n\t    Role: %d, RES: %d, Scomp: %d ", b >> 7, (b >> 4) & 0x7, (b >> 3) & 0x1);
        out("ChnCap: %d", v.u16(6) & 0x0fff);
        if (length > 8 && (length - 8) % 3 == 0) {
            for (uint32_t off = 8; off + 3 <= length; off += 3) {
                uint32_t n = v.u24(off);
                out("\n\t    SCID: %d, SVID: %d", (int)(n >> 12), (int)(n & 0xfff));
            }
        }
        break;
    }
    default:
        return 1;
    }
    return 0;
}

int lldp_private_8023_print(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "lldp_private_8023_print"};
    value_reader v = over(ctx, value, length);
    uint8_t subtype;
    if (!subtype_line(out, v, length, lldp_8023_subtype_names, &subtype))
        return 0;
    switch (subtype) {
    case 1:
        if (length < 9)
            return 0;
        out("\n\t    autonegotiation [%s] (0x%02x)",
            bits_to_names(lldp_autonegotiation_names, "none", v.u8(4)), v.u8(4));
        out("\n\t    PMD autoneg capability [%s] (0x%04x)",
            bits_to_names(lldp_pmd_capability_names, "unknown", v.u16(5)), v.u16(5));
        out("\n\t    MAU type %s (0x%04x)", value_to_name(lldp_mau_type_names, "unknown", v.u16(7)),
            v.u16(7));
        break;
    case 2: {
        if (length < 7)
            return 0;
        // bits_to_names has one buffer: its text is printed on its own.
        out("\n\t    MDI power support [%s], ",
            bits_to_names(lldp_mdi_power_support_names, "none", v.u8(4)));
        out("power pair %s, power class %s",
            value_to_name(lldp_mdi_power_pair_names, "unknown", v.u8(5)),
            value_to_name(lldp_mdi_power_class_names, "unknown", v.u8(6)));
        break;
    }
    case 3:
        if (length < 9)
            return 0;
        out("\n\t    aggregation status [%s], aggregation port ID %u",
            bits_to_names(lldp_aggregation_status_names, "none", v.u8(4)), v.u32(5));
        break;
    case 4:
        if (length < 6)
            return 0;
        out("\n\t    MTU size %u", v.u16(4));
        break;
    default:
        return 1;
    }
    return 0;
}

namespace {

void dcbx_feature_header(const printer_out &out, const value_reader &p)
{
    out("\n\t      Oper_Version: %d", p.u8(0));
    out("\n\t      Max_Version: %d", p.u8(1));
    out("\n\t      Info block(0x%02X): ", p.u8(2));
    out("Enable bit: %d, Willing bit: %d, Error Bit: %d", p.u8(2) >> 7, (p.u8(2) >> 6) & 0x1,
        (p.u8(2) >> 5) & 0x1);
    out("\n\t      SubType: %d", p.u8(3));
}

} // namespace

int lldp_private_dcbx_print(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "lldp_private_dcbx_print"};
    value_reader v = over(ctx, value, length);
    uint8_t subtype;
    if (!subtype_line(out, v, length, lldp_dcbx_subtype_names, &subtype))
        return 0;
    if (subtype == 1)
        return 1;
    packet_reader r = reader_of(ctx, value + 4, length - 4);
    uint32_t left = length - 4;
    int hexdump = 0;
    while (left >= 2) {
        uint16_t header;
        if (!rd_be16(&r, &header))
            break;
        left -= 2;
        hexdump = 0;
        uint32_t type = header >> 9, len = header & 0x1ff;
        if (type == 0 || len == 0)
            break;
        if (!rd_has(&r, len) || len > left)
            break;
        value_reader p{ctx, rd_sub(&r, 0, len)};
        switch (type) {
        case 1:
            if (len < 10)
                return hexdump;
            out("\n\t    Control - Protocol Control (type 0x%x, length %d)", type, (int)len);
            out("\n\t      Oper_Version: %d", p.u8(0));
            out("\n\t      Max_Version: %d", p.u8(1));
            out("\n\t      Sequence Number: %d", (int)p.u32(2));
            out("\n\t      Acknowledgement Number: %d", (int)p.u32(6));
            break;
        case 2: {
            if (len < 17)
                return hexdump;
            out("\n\t    Feature - Priority Group (type 0x%x, length %d)", type, (int)len);
            dcbx_feature_header(out, p);
            out("\n\t      Priority Allocation");
            uint32_t pgid = p.u32(4);
            for (int i = 0; i < 8; i++)
                out("\n\t          PgId_%d: %d", i, (int)((pgid >> (28 - 4 * i)) & 0xf));
            out("\n\t      Priority Group Allocation");
            for (int i = 0; i < 8; i++)
                out("\n\t          Pg percentage[%d]: %d", i, p.u8(8 + (size_t)i));
            out("\n\t      NumTCsSupported: %d", p.u8(16));
            break;
        }
        case 3: {
            if (len < 6)
                return hexdump;
            out("\n\t    Feature - Priority Flow Control");
            out(" (type 0x%x, length %d)", type, (int)len);
            dcbx_feature_header(out, p);
            uint8_t cfg = p.u8(4);
            out("\n\t      PFC Config (0x%02X)", cfg);
            for (int i = 0; i < 8; i++)
                out("\n\t          Priority Bit %d: %s", i, (cfg >> i) & 0x1 ? "Enabled" : "Disabled");
            out("\n\t      NumTCPFCSupported: %d", p.u8(5));
            break;
        }
        case 4: {
            if (len < 4)
                return hexdump;
            out("\n\t    Feature - Application (type 0x%x, length %d)", type, (int)len);
            dcbx_feature_header(out, p);
            for (uint32_t i = 0, off = 4; i < (len - 4) / 6; i++, off += 6) {
                out("\n\t      Application Value");
                out("\n\t          Application Protocol ID: 0x%04x", p.u16(off));
                uint32_t n = p.u24(off + 2);
                out("\n\t          SF (0x%x) Application Protocol ID is %s", n >> 22,
                    (n >> 22) == 0 ? "L2 EtherType" : "Socket Number");
                out("\n\t          OUI: 0x%06x", n & 0x3fffff);
                out("\n\t          User Priority Map: 0x%02x", p.u8(off + 5));
            }
            break;
        }
        default:
            hexdump = 1;
            break;
        }
        if (ctx->verbose > 1 || (ctx->verbose == 1 && hexdump))
            print_unknown_data(ctx, r.cur, "\n\t    ", (int)len);
        rd_skip(&r, len);
        left -= len;
    }
    return hexdump;
}

namespace {

void print_tia_location(print_context *ctx, const printer_out &out, const value_reader &v,
                        uint32_t length)
{
    uint8_t format = v.u8(4);
    out("\n\t    Location data format %s (0x%02x)",
        value_to_name(lldp_tia_location_format_names, "unknown", format), format);
    switch (format) {
    case 1: {
        if (length < 21)
            return;
        uint64_t lat = ((uint64_t)(v.u8(5) & 0x03) << 32) | v.u32(6);
        out("\n\t    Latitude resolution %u, latitude value %llu", v.u8(5) >> 2,
            (unsigned long long)lat);
        uint64_t lon = ((uint64_t)(v.u8(10) & 0x03) << 32) | v.u32(11);
        out("\n\t    Longitude resolution %u, longitude value %llu", v.u8(10) >> 2,
            (unsigned long long)lon);
        out("\n\t    Altitude type %s (%u)",
            value_to_name(lldp_tia_altitude_type_names, "unknown", v.u8(15) >> 4), v.u8(15) >> 4);
        out("\n\t    Altitude resolution %u, altitude value 0x%x", (v.u16(15) >> 6) & 0x3f,
            v.u32(16) & 0x3fffffff);
        out("\n\t    Datum %s (0x%02x)", value_to_name(lldp_tia_datum_names, "unknown", v.u8(20)),
            v.u8(20));
        break;
    }
    case 2: {
        if (length < 6)
            return;
        uint32_t n = v.u8(5);
        // The LCI (what, country code, elements) ends at offset 5 + N, so
        // one that fills its TLV exactly has V = N + 6.
        if (n < 3 || length < n + 6)
            return;
        out("\n\t    LCI length %u, LCI what %s (0x%02x), Country-code ", n,
            value_to_name(lldp_tia_location_what_names, "unknown", v.u8(6)), v.u8(6));
        v.text(7, 2);
        uint32_t off = 9, left = n - 3;
        while (left >= 2) {
            uint8_t t = v.u8(off), l = v.u8(off + 1);
            out("\n\t      CA type '%s' (%u), length %u: ",
                value_to_name(lldp_tia_civic_address_type_names, "unknown", t), t, l);
            off += 2;
            left -= 2;
            // Each element's length is held against what follows its own
            // header.
            if (t == 0 || l == 0 || l > left)
                break;
            v.text(off, l);
            off += l;
            left -= l;
        }
        break;
    }
    case 3:
        out("\n\t    ECS ELIN id ");
        v.text(5, length - 5);
        break;
    default:
        out("\n\t    Location ID ");
        print_unknown_data(ctx, v.at(5), "\n\t      ", (int)(length - 5));
        break;
    }
}

} // namespace

int lldp_private_tia_print(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "lldp_private_tia_print"};
    value_reader v = over(ctx, value, length);
    uint8_t subtype;
    if (!subtype_line(out, v, length, lldp_tia_subtype_names, &subtype))
        return 0;
    switch (subtype) {
    case 1:
        if (length < 7)
            return 0;
        out("\n\t    Media capabilities [%s] (0x%04x)",
            bits_to_names(lldp_tia_capability_names, "none", v.u16(4)), v.u16(4));
        out("\n\t    Device type [%s] (0x%02x)",
            value_to_name(lldp_tia_device_type_names, "unknown", v.u8(6)), v.u8(6));
        break;
    case 2:
        if (length < 8)
            return 0;
        out("\n\t    Application type [%s] (0x%02x)",
            value_to_name(lldp_tia_application_type_names, "none", v.u8(4)), v.u8(4));
        out(", Flags [%s]", bits_to_names(lldp_tia_policy_flag_names, "none", v.u8(5)));
        out("\n\t    Vlan id %u", (v.u16(5) >> 1) & 0xfff);
        out(", L2 priority %u", (v.u16(6) >> 6) & 0x7);
        out(", DSCP value %u", v.u16(6) & 0x3f);
        break;
    case 3:
        if (length < 5)
            return 0;
        print_tia_location(ctx, out, v, length);
        break;
    case 4: {
        if (length < 7)
            return 0;
        uint8_t b = v.u8(4);
        out("\n\t    Power type [%s]", (b >> 6) != 0 ? "PD device" : "PSE device");
        out(", Power source [%s]",
            value_to_name(lldp_tia_power_source_names, "none", (b >> 4) & 0x3));
        out("\n\t    Power priority [%s] (0x%02x)",
            value_to_name(lldp_tia_power_priority_names, "none", b & 0x0f), b & 0x0f);
        uint16_t w = v.u16(5);
        if (w < 1024)
            out(", Power %.1f Watts", (double)((float)w / 10));
        else
            out(", Power %u (Reserved)", w);
        break;
    }
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
    case 10:
    case 11:
        out("\n\t  %s ", value_to_name(lldp_tia_inventory_names, "unknown", subtype));
        v.text(4, length - 4);
        break;
    default:
        return 1;
    }
    return 0;
}

int lldp_private_iana_print(print_context *ctx, const uint8_t *value, uint32_t length)
{
    printer_out out{ctx, "lldp_private_iana_print"};
    if (length < 8)
        return 0;
    value_reader v = over(ctx, value, length);
    uint8_t subtype = v.u8(3);
    out("\n\t  %s Subtype (%u)", value_to_name(lldp_iana_subtype_names, "unknown", subtype), subtype);
    if (subtype != 1)
        return 1;
    out("\n\t  MUD-URL=");
    fn_printn(ctx, v.at(4), length - 4, ctx->snapend);
    return 0;
}
