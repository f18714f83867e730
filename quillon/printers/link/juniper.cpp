// Juniper capture headers and the link types that carry them: the header
// parser, the PIC cookies, and the hand-off of each link type's payload.
#include "printers/link/juniper.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"
#include "printers/core/ether.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/core/llc.h"
#include "printers/link/atm.h"
#include "printers/link/chdlc.h"
#include "printers/link/fr.h"
#include "printers/link/mpls.h"
#include "printers/link/ppp.h"
#include "printers/routing/osi.h"

const value_name juniper_flag_names[] = {
    {0x80, "Ext"}, {0x40, "Filter"}, {0x04, "IIF"}, {0x02, "no-L2"}, {0x01, "In"}, {0, nullptr},
};

const value_name juniper_direction_names[] = {
    {1, "In"},
    {0, "Out"},
    {0, nullptr},
};

const value_name juniper_extension_tlv_names[] = {
    {1, "Device Interface Index"},
    {2, "Device Interface Name"},
    {3, "Device Media Type"},
    {4, "Logical Interface Index"},
    {5, "Logical Unit Number"},
    {6, "Logical Interface Encapsulation"},
    {7, "TTP derived Device Media Type"},
    {8, "TTP derived Logical Interface Encapsulation"},
    {0, nullptr},
};

const value_name juniper_media_type_names[] = {
    {1, "Ethernet"}, {2, "FDDI"}, {3, "Token-Ring"}, {4, "PPP"}, {57, "PPP-Subordinate"},
    {5, "Frame-Relay"}, {6, "Cisco-HDLC"}, {7, "SMDS-DXI"}, {8, "ATM-PVC"}, {9, "PPP-CCC"},
    {10, "Frame-Relay-CCC"}, {48, "Extended FR-CCC"}, {11, "IP-over-IP"}, {12, "GRE"},
    {13, "PIM-Encapsulator"}, {14, "PIM-Decapsulator"}, {15, "Cisco-HDLC-CCC"}, {16, "VLAN-CCC"},
    {32, "Extended-VLAN-CCC"}, {17, "Multilink-PPP"}, {18, "Multilink-FR"},
    {39, "Multilink-FR-UNI-NNI"}, {19, "Multilink"}, {40, "LinkService"}, {20, "LSI"},
    {22, "ATM-CCC-Cell-Relay"}, {23, "IPSEC-over-IP"}, {24, "GGSN"}, {27, "PPP-TCC"},
    {28, "Frame-Relay-TCC"}, {49, "Extended FR-TCC"}, {29, "Cisco-HDLC-TCC"}, {30, "Ethernet-CCC"},
    {31, "VPN-Loopback-tunnel"}, {33, "Ethernet-over-ATM"}, {46, "Ethernet-VPLS-over-ATM"},
    {34, "Monitor"}, {35, "Ethernet-TCC"}, {36, "VLAN-TCC"}, {37, "Extended-VLAN-TCC"},
    {38, "Controller"}, {41, "VPLS"}, {42, "VLAN-VPLS"}, {43, "Extended-VLAN-VPLS"},
    {44, "Logical-tunnel"}, {45, "General-Services"}, {56, "PPPoE"},
    {52, "Flexible-Ethernet-Services"}, {50, "Flexible-FrameRelay"}, {53, "Flow-collection"},
    {60, "PIC Peer"}, {59, "Dynamic-Flow-Capture"},
    {0, nullptr},
};

const value_name juniper_encapsulation_names[] = {
    {59, "Aggregator"}, {9, "CCC over ATM"}, {32, "ATM CCC Cell Relay"},
    {26, "CISCO compatible NLPID"}, {56, "Ethernet over ATM CCC"}, {41, "Ethernet over ATM LLC"},
    {53, "Ethernet VPLS over ATM LLC"}, {5, "ATM LLC"}, {55, "MLPPP over ATM LLC"},
    {3, "ATM NLPID"}, {61, "PPPoE over ATM LLC"}, {8, "PPP over FUNI"}, {7, "PPP over ATM LLC"},
    {6, "PPP over ATM VCMUX"}, {2, "ATM SNAP"}, {43, "ATM SNAP TCC"}, {35, "ATM VCMUX TCC"},
    {4, "ATM VCMUX"}, {18, "C-HDLC"}, {25, "C-HDLC CCC"}, {65, "C-HDLC via dialer"},
    {38, "C-HDLC TCC"}, {58, "Collector"}, {33, "Crypto"}, {14, "Ethernet"}, {39, "Ethernet CCC"},
    {51, "Extended VLAN VPLS"}, {62, "PPPoE over Ethernet"}, {45, "Ethernet TCC"},
    {50, "VLAN VPLS"}, {49, "VPLS"}, {42, "Extended VLAN CCC"}, {47, "Extended VLAN TCC"},
    {13, "FR CCC"}, {10, "FR NLPID"}, {54, "FR CCC"}, {12, "FR PPP"}, {11, "FR SNAP"},
    {36, "FR TCC"}, {34, "GGSN"}, {22, "GRE NULL"}, {23, "PPP over GRE"}, {20, "IPIP"},
    {60, "LAPD"}, {30, "LSI Null"}, {57, "LT VLAN"}, {48, "MFR"}, {29, "MLFR"}, {28, "MLPPP"},
    {44, "Monitor"}, {24, "PIMd"}, {21, "PIM Null"}, {17, "PPP"}, {63, "PPPoE"}, {19, "PPP CCC"},
    {64, ""}, {37, "PPP TCC"}, {52, "General Services"}, {27, "VLAN CCC"}, {46, "VLAN TCC"},
    {40, "VT"},
    {0, nullptr},
};

const value_name juniper_ipsec_type_names[] = {
    {1, "ESP ENCR-AUTH"}, {2, "ESP ENCR-AH AUTH"}, {3, "ESP AUTH"}, {4, "AH AUTH"}, {5, "ESP ENCR"},
    {0, nullptr},
};

const value_name juniper_ggsn_protocol_names[] = {
    {1, "Null"},
    {2, "IPv4"},
    {6, "IPv6"},
    {0, nullptr},
};

namespace {

// Link types.
enum {
    DLT_JUNIPER_MLPPP = 130,
    DLT_JUNIPER_MLFR = 131,
    DLT_JUNIPER_ES = 132,
    DLT_JUNIPER_GGSN = 133,
    DLT_JUNIPER_MFR = 134,
    DLT_JUNIPER_ATM2 = 135,
    DLT_JUNIPER_SERVICES = 136,
    DLT_JUNIPER_ATM1 = 137,
    DLT_JUNIPER_MONITOR = 164,
    DLT_JUNIPER_PPPOE = 167,
    DLT_JUNIPER_PPPOE_ATM = 168,
    DLT_JUNIPER_ETHER = 178,
    DLT_JUNIPER_PPP = 179,
    DLT_JUNIPER_FRELAY = 180,
    DLT_JUNIPER_CHDLC = 181,
};

// Capture-header flags.
enum {
    JUNIPER_FLAG_EXT = 0x80,
    JUNIPER_FLAG_NO_L2 = 0x02,
    JUNIPER_FLAG_IN = 0x01,
};

const uint8_t LS_COOKIE_ID = 0x54; // "T"
const uint8_t AS_COOKIE_ID = 0x47; // "G"
const uint8_t AS_COOKIE_LEN = 8;
const size_t JUNIPER_MAGIC_LEN = 3;
const uint8_t juniper_magic[JUNIPER_MAGIC_LEN] = {0x4d, 0x47, 0x43};

// Extension TLV types printed by name.
enum {
    EXT_TLV_IFD_NAME = 2,
    EXT_TLV_IFD_MEDIATYPE = 3,
    EXT_TLV_IFL_ENCAPS = 6,
    EXT_TLV_TTP_IFD_MEDIATYPE = 7,
    EXT_TLV_TTP_IFL_ENCAPS = 8,
};

// What the MLPPP, MLFR and MFR payloads carry by protocol.
enum {
    JUNIPER_PROTO_IPV4 = 0x00,
    JUNIPER_PROTO_IPV6 = 0x10,
    JUNIPER_PROTO_MPLS = 0x20,
    JUNIPER_PROTO_ISO = 0x30,
};

const uint16_t juniper_ppp_protocols[] = {
    0x0021, 0x0023, 0x0057, 0x0281, 0x0283, 0x8021, 0x8023,
    0x8057, 0x8281, 0xc021, 0xc023, 0xc223, 0x003d,
};

const uint32_t ES_HEADER_LEN = 16;

// Grows the byte-wide header length; false when it would pass 255.
bool grow_header(juniper_l2_info *info, uint32_t n)
{
    if (info->header_len + n > 255)
        return false;
    info->header_len = (uint8_t)(info->header_len + n);
    return true;
}

// Takes n bytes from both lengths (they are captured, so both hold them).
void consume(juniper_l2_info *info, uint32_t n)
{
    info->length = info->length > n ? info->length - n : 0;
    info->caplen = info->caplen > n ? info->caplen - n : 0;
}

const juniper_cookie_row *cookie_row(uint32_t pictype)
{
    for (const juniper_cookie_row *r = juniper_pic_cookie_table; r->name != nullptr; r++)
        if (r->pictype == pictype)
            return r;
    return nullptr;
}

uint16_t cookie_be16(const juniper_l2_info *info)
{
    return (uint16_t)(info->cookie[0] << 8 | info->cookie[1]);
}

uint32_t cookie_be32(const juniper_l2_info *info)
{
    return (uint32_t)info->cookie[0] << 24 | (uint32_t)info->cookie[1] << 16 |
           (uint32_t)info->cookie[2] << 8 | info->cookie[3];
}

// The bundle and protocol of an AS cookie.
void as_cookie_fields(juniper_l2_info *info)
{
    info->bundle = (uint8_t)(((info->cookie[6] << 8 | info->cookie[7]) >> 3) & 0xff);
    info->proto = info->cookie[5] & 0x70;
}

// The start of the payload and its lengths, once the header is parsed.
struct juniper_payload {
    const uint8_t *p;
    uint32_t len;
    uint32_t caplen;
};

juniper_payload payload_of(const uint8_t *bytes, const juniper_l2_info *info)
{
    return {bytes + info->header_len, info->length, info->caplen};
}

// The common start of every link printer: 0 to stop with the header
// length, else the payload.
bool start(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes,
           uint32_t pictype, juniper_l2_info *info, juniper_payload *pl)
{
    info->pictype = pictype;
    if (juniper_parse_header(ctx, bytes, h, info) == 0)
        return false;
    *pl = payload_of(bytes, info);
    return true;
}

// An OSI PDU whose NLPID is the last byte before the payload.
void iso_with_nlpid(print_context *ctx, const juniper_payload &pl)
{
    isoclns_print(ctx, pl.p - 1, pl.len + 1);
}

// The Bundle-ID and the payload of MFR and MLFR by the protocol word: IP
// carried by NLPID goes to the OSI printer with its NLPID; MFR's 0xfefe
// PDU starts a byte in, MLFR's 0x0003 and 0x0300 PDUs at the payload.
void frame_relay_bundle_print(print_context *ctx, const juniper_l2_info *info,
                              const juniper_payload &pl)
{
    printer_out out{ctx, info->pictype == DLT_JUNIPER_MFR ? "juniper_mfr_if_print"
                                                          : "juniper_mlfr_if_print"};
    if (ctx->print_link_header && cookie_be32(info) != 1)
        out("Bundle-ID %u, ", info->bundle);
    bool mfr = info->pictype == DLT_JUNIPER_MFR;
    switch (info->proto) {
    case 0xfefe:
        if (!mfr)
            break;
        isoclns_print(ctx, pl.p + 1, pl.len - 1);
        return;
    case 0x0003:
    case 0x0300:
        if (mfr)
            break;
        isoclns_print(ctx, pl.p, pl.len);
        return;
    case 0x0308:
    case 0x03cc:
    case 0x038e:
        iso_with_nlpid(ctx, pl);
        return;
    default:
        break;
    }
    out("unknown protocol 0x%04x, length %u", info->proto, pl.len);
}

} // namespace

const juniper_cookie_row juniper_pic_cookie_table[] = {
    {DLT_JUNIPER_ATM1, 4, "ATM1"},
    {DLT_JUNIPER_ATM2, 8, "ATM2"},
    {DLT_JUNIPER_MLPPP, 2, "MLPPP"},
    {DLT_JUNIPER_MLFR, 2, "MLFR"},
    {DLT_JUNIPER_MFR, 4, "MFR"},
    {DLT_JUNIPER_PPPOE, 0, "PPPoE"},
    {DLT_JUNIPER_PPPOE_ATM, 0, "PPPoE ATM"},
    {DLT_JUNIPER_GGSN, 8, "GGSN"},
    {DLT_JUNIPER_MONITOR, 8, "MONITOR"},
    {DLT_JUNIPER_SERVICES, 8, "AS"},
    {DLT_JUNIPER_ES, 0, "ES"},
    {0, 0, nullptr},
};

int64_t juniper_tlv_value(const uint8_t *bytes, unsigned type, unsigned length)
{
    if (length < 1 || length > 4)
        return -1;
    packet_reader r = {bytes, bytes + length};
    uint32_t v = 0;
    bool little = type < 128;
    switch (length) {
    case 1: {
        uint8_t b = 0;
        rd_u8_at(&r, 0, &b);
        v = b;
        break;
    }
    case 2: {
        uint16_t w = 0;
        little ? rd_le16_at(&r, 0, &w) : rd_be16_at(&r, 0, &w);
        v = w;
        break;
    }
    case 3:
        little ? rd_le24_at(&r, 0, &v) : rd_be24_at(&r, 0, &v);
        break;
    default:
        little ? rd_le32_at(&r, 0, &v) : rd_be32_at(&r, 0, &v);
        break;
    }
    return v;
}

int juniper_ip_guess(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t b;
    if (!rd_u8_at(&r, 0, &b))
        return 0;
    if (b >= 0x45 && b <= 0x4f) {
        ip_print(ctx, bytes, length);
        return 1;
    }
    if (b >= 0x60 && b <= 0x6f) {
        ip6_print(ctx, bytes, length);
        return 1;
    }
    return 0;
}

int juniper_ppp_guess(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t proto;
    if (!rd_be16_at(&r, 0, &proto))
        return 0;
    for (uint16_t known : juniper_ppp_protocols) {
        if (proto == known) {
            ppp_print(ctx, bytes, length);
            return 1;
        }
    }
    return 0;
}

int juniper_parse_header(print_context *ctx, const uint8_t *bytes, const vesk_packet_header *h,
                         juniper_l2_info *info)
{
    printer_out out{ctx, "juniper_parse_header"};
    // Nothing of an earlier packet may show through.
    uint32_t pictype = info->pictype;
    memset(info, 0, sizeof *info);
    info->pictype = pictype;
    info->length = h->wire_length;
    info->caplen = h->captured_length;
    packet_reader r = reader_of(ctx, bytes, h->captured_length);

    auto truncated = [&]() {
        out("[|juniper_hdr], length %u", h->wire_length);
        return 0;
    };

    uint8_t magic[JUNIPER_MAGIC_LEN];
    if (!rd_copy_at(&r, 0, magic, sizeof magic) || !rd_u8_at(&r, 3, &info->flags))
        return truncated();
    info->direction = info->flags & JUNIPER_FLAG_IN;
    if (memcmp(magic, juniper_magic, sizeof magic) != 0) {
        out("no magic-number found!");
        return 0;
    }
    if (ctx->print_link_header)
        out("%3s ", value_to_name(juniper_direction_names, "---", info->direction));
    if (ctx->verbose > 1)
        out("\n\tJuniper VESK Flags [%s]", bits_to_names(juniper_flag_names, "none", info->flags));
    info->header_len = 4;

    if (info->flags & JUNIPER_FLAG_EXT) {
        uint16_t ext_len;
        if (!rd_be16_at(&r, 4, &ext_len))
            return truncated();
        if (ctx->verbose > 1)
            out(", VESK Extension(s) total length %u", ext_len);
        // The header length is a byte: a longer header is not printed.
        if (!rd_has_at(&r, 6, ext_len) || 6u + ext_len > 255)
            return truncated();
        size_t at = 6, left = ext_len;
        while (left > 2) {
            uint8_t type = 0, len = 0;
            rd_u8_at(&r, at, &type);
            rd_u8_at(&r, at + 1, &len);
            if (type == 0 || len == 0)
                break;
            if ((size_t)len > left - 2)
                return truncated();
            if (ctx->verbose > 1) {
                out("\n\t  %s Extension TLV #%u, length %u, value ",
                    value_to_name(juniper_extension_tlv_names, "Unknown", type), type, len);
                const uint8_t *value = nullptr;
                rd_bytes_at(&r, at + 2, len, &value);
                int64_t v = juniper_tlv_value(value, type, len);
                if (v != -1) {
                    switch (type) {
                    case EXT_TLV_IFD_MEDIATYPE:
                    case EXT_TLV_TTP_IFD_MEDIATYPE:
                        out("%s (%u)", value_to_name(juniper_media_type_names, "Unknown", (uint32_t)v),
                            (unsigned)v);
                        break;
                    case EXT_TLV_IFL_ENCAPS:
                    case EXT_TLV_TTP_IFL_ENCAPS:
                        out("%s (%u)",
                            value_to_name(juniper_encapsulation_names, "Unknown", (uint32_t)v),
                            (unsigned)v);
                        break;
                    case EXT_TLV_IFD_NAME:
                        break;
                    default:
                        out("%u", (unsigned)v);
                        break;
                    }
                }
            }
            at += 2 + (size_t)len;
            left -= 2 + (size_t)len;
        }
        if (ctx->verbose > 1)
            out("\n\t-----original packet-----\n\t");
        info->header_len = (uint8_t)(6 + ext_len);
    }

    if (info->flags & JUNIPER_FLAG_NO_L2) {
        if (ctx->print_link_header)
            out("no-L2-hdr, ");
        // The IP packet follows the header and 4 more bytes.
        size_t ip_at = (size_t)info->header_len + 4;
        if (!rd_has_at(&r, ip_at, 1) || !grow_header(info, 4))
            return truncated();
        if (juniper_ip_guess(ctx, bytes + ip_at, h->wire_length - (uint32_t)ip_at) == 0)
            out("no IP-hdr found!");
        return 0;
    }

    consume(info, info->header_len);
    size_t at = info->header_len;
    uint8_t first;
    if (!rd_u8_at(&r, at, &first))
        return truncated();

    if (const juniper_cookie_row *row = cookie_row(info->pictype)) {
        info->cookie_len = row->cookie_len;
        if (first == LS_COOKIE_ID) {
            info->cookie_len = (uint8_t)(info->cookie_len + 2);
            info->cookie_type = LS_COOKIE_ID;
        } else if (first == AS_COOKIE_ID) {
            info->cookie_len = AS_COOKIE_LEN;
            info->cookie_type = AS_COOKIE_ID;
        }
        // An MFR member link carries no cookie.
        if (info->pictype == DLT_JUNIPER_MFR && (first & 0xc0) == 0xc0)
            info->cookie_len = 0;
        if (ctx->print_link_header)
            out("%s-PIC, cookie-len %u", row->name, info->cookie_len);
        if (info->cookie_len > 0) {
            const uint8_t *cookie;
            if (!rd_bytes_at(&r, at, info->cookie_len, &cookie) ||
                !grow_header(info, info->cookie_len))
                return truncated();
            rd_copy_at(&r, at, info->cookie, info->cookie_len < 8 ? info->cookie_len : 8);
            if (ctx->print_link_header) {
                out(", cookie 0x");
                for (unsigned i = 0; i < info->cookie_len; i++) {
                    uint8_t b = 0;
                    rd_u8_at(&r, at + i, &b);
                    out("%02x", b);
                }
            }
            consume(info, info->cookie_len);
            at += info->cookie_len;
        }
        if (ctx->print_link_header)
            out(": ");
        if (!rd_be16_at(&r, at, &info->proto))
            return truncated();
    }

    switch (info->pictype) {
    case DLT_JUNIPER_MLPPP:
        if (info->cookie_type == LS_COOKIE_ID)
            info->bundle = info->cookie[1];
        else if (info->cookie_type == AS_COOKIE_ID)
            as_cookie_fields(info);
        else
            info->bundle = info->cookie[0];
        break;
    case DLT_JUNIPER_MLFR:
    case DLT_JUNIPER_MFR:
        if (info->cookie_type == LS_COOKIE_ID) {
            if (!rd_be16_at(&r, at, &info->proto) || !grow_header(info, 2))
                return truncated();
            info->bundle = info->cookie[1];
            consume(info, 2);
        } else if (info->cookie_type == AS_COOKIE_ID) {
            as_cookie_fields(info);
        } else {
            info->bundle = info->cookie[0];
            if (info->pictype == DLT_JUNIPER_MLFR && !grow_header(info, 2))
                return truncated();
        }
        break;
    case DLT_JUNIPER_ATM2: {
        uint32_t control;
        if (!rd_be32_at(&r, at, &control))
            return truncated();
        if (info->cookie[7] & 0x70) {
            if (control == 0 || control == 0x08000000 || control == 0x08380000) {
                // The control word is header: the payload starts after it.
                if (!grow_header(info, 4))
                    return truncated();
                consume(info, 4);
                if (ctx->print_link_header)
                    out("control-word 0x%08x ", control);
            }
        }
        break;
    }
    default:
        break;
    }

    if (ctx->print_link_header >= 2)
        out("hlen %u, proto 0x%04x, ", info->header_len, info->proto);
    return 1;
}

namespace {

// A link type whose payload goes to one printer.
typedef void (*juniper_payload_fn)(print_context *ctx, const juniper_payload &pl);

uint32_t juniper_simple_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes,
                              uint32_t pictype, juniper_payload_fn fn)
{
    juniper_l2_info info;
    juniper_payload pl;
    if (start(ctx, h, bytes, pictype, &info, &pl))
        fn(ctx, pl);
    return info.header_len;
}

void ether_payload(print_context *ctx, const juniper_payload &pl)
{
    ether_print(ctx, pl.p, pl.len, pl.caplen, nullptr, nullptr);
}

} // namespace

uint32_t juniper_ether_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return juniper_simple_print(ctx, h, bytes, DLT_JUNIPER_ETHER, ether_payload);
}

uint32_t juniper_pppoe_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return juniper_simple_print(ctx, h, bytes, DLT_JUNIPER_PPPOE, ether_payload);
}

uint32_t juniper_ppp_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return juniper_simple_print(ctx, h, bytes, DLT_JUNIPER_PPP,
                                [](print_context *c, const juniper_payload &pl) { ppp_print(c, pl.p, pl.len); });
}

uint32_t juniper_frelay_if_print(print_context *ctx, const vesk_packet_header *h,
                                 const uint8_t *bytes)
{
    return juniper_simple_print(ctx, h, bytes, DLT_JUNIPER_FRELAY,
                                [](print_context *c, const juniper_payload &pl) { fr_print(c, pl.p, pl.len); });
}

uint32_t juniper_chdlc_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    return juniper_simple_print(ctx, h, bytes, DLT_JUNIPER_CHDLC, [](print_context *c, const juniper_payload &pl) {
        chdlc_print(c, pl.p, pl.len);
    });
}

namespace {

// The LLC test of the ATM link types: true when an LLC frame was decoded.
bool atm_llc_decoded(print_context *ctx, const juniper_payload &pl, const packet_reader *r)
{
    uint8_t b0 = 0, b1 = 0, b2 = 0;
    rd_u8_at(r, 0, &b0);
    rd_u8_at(r, 1, &b1);
    rd_u8_at(r, 2, &b2);
    bool llc = b2 == 0x03 && b0 == b1 && (b0 == 0xfe || b0 == 0xaa);
    return llc && llc_print(ctx, pl.p, pl.len, pl.caplen, nullptr, nullptr) > 0;
}

} // namespace

uint32_t juniper_atm1_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_atm1_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_ATM1, &info, &pl))
        return info.header_len;
    if (info.cookie[0] == 0x80) {
        oam_print(ctx, pl.p, pl.len, 0);
        return info.header_len;
    }
    packet_reader r = reader_of(ctx, pl.p, pl.caplen);
    uint8_t b0;
    if (!rd_has(&r, 3) || !rd_u8_at(&r, 0, &b0)) {
        out("[|juniper_atm1]");
        return info.header_len;
    }
    if (atm_llc_decoded(ctx, pl, &r))
        return info.header_len;
    if (b0 == 0x03)
        isoclns_print(ctx, pl.p + 1, pl.len - 1);
    else
        juniper_ip_guess(ctx, pl.p, pl.len);
    return info.header_len;
}

uint32_t juniper_atm2_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_atm2_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_ATM2, &info, &pl))
        return info.header_len;
    if (info.cookie[7] & 0x70) {
        oam_print(ctx, pl.p, pl.len, 0);
        return info.header_len;
    }
    packet_reader r = reader_of(ctx, pl.p, pl.caplen);
    uint8_t b0;
    if (!rd_has(&r, 3) || !rd_u8_at(&r, 0, &b0)) {
        out("[|juniper_atm2]");
        return info.header_len;
    }
    if (atm_llc_decoded(ctx, pl, &r))
        return info.header_len;
    if (info.direction != JUNIPER_FLAG_IN && (cookie_be32(&info) & 0x3f) != 0)
        ether_print(ctx, pl.p, pl.len, pl.caplen, nullptr, nullptr);
    else if (b0 == 0x03)
        isoclns_print(ctx, pl.p + 1, pl.len - 1);
    else if (juniper_ppp_guess(ctx, pl.p, pl.len) == 0)
        juniper_ip_guess(ctx, pl.p, pl.len);
    return info.header_len;
}

uint32_t juniper_es_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_es_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_ES, &info, &pl))
        return info.header_len;
    packet_reader r = reader_of(ctx, pl.p, pl.caplen);
    uint16_t sa_index;
    uint8_t ttl, type;
    uint32_t spi;
    const uint8_t *src, *dst;
    if (!rd_be16_at(&r, 0, &sa_index) || !rd_u8_at(&r, 2, &ttl) || !rd_u8_at(&r, 3, &type) ||
        !rd_be32_at(&r, 4, &spi) || !rd_bytes_at(&r, 8, 4, &src) || !rd_bytes_at(&r, 12, 4, &dst)) {
        out("[|juniper_services]");
        return info.header_len;
    }
    bool bundle;
    uint32_t skip;
    switch (type) {
    case 1:
    case 2:
        bundle = true;
        skip = 0;
        break;
    case 3:
    case 4:
    case 5:
        // Rewrite types: the 16 bytes are skipped.
        bundle = false;
        skip = ES_HEADER_LEN;
        break;
    default:
        out("ES Invalid type %u, length %u", type, pl.len);
        return info.header_len;
    }
    uint32_t len = pl.len - skip;
    if (ctx->print_link_header) {
        const char *name = value_to_name(juniper_ipsec_type_names, "Unknown", type);
        if (bundle) {
            out("ES SA, index %u, ttl %u type %s (%u), length %u\n", sa_index, ttl, name, type, len);
        } else {
            out("ES SA, index %u, ttl %u type %s (%u), spi %u, Tunnel %s > ", sa_index, ttl, name,
                type, spi, getname(ctx, src));
            out("%s, length %u\n", getname(ctx, dst), len);
        }
    }
    ip_print(ctx, pl.p + skip, len);
    return info.header_len;
}

uint32_t juniper_ggsn_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_ggsn_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_GGSN, &info, &pl))
        return info.header_len;
    // The GGSN header is the cookie: service id, flags, protocol, flags,
    // VLAN id.
    unsigned proto = info.cookie[2];
    unsigned vlan = (unsigned)(info.cookie[4] << 8 | info.cookie[5]);
    if (ctx->print_link_header)
        out("proto %s (%u), vlan %u: ", value_to_name(juniper_ggsn_protocol_names, "Unknown", proto),
            proto, vlan);
    switch (proto) {
    case 2:
        ip_print(ctx, pl.p, pl.len);
        break;
    case 6:
        ip6_print(ctx, pl.p, pl.len);
        break;
    default:
        if (!ctx->print_link_header)
            out("unknown GGSN proto (%u)", proto);
        break;
    }
    return info.header_len;
}

uint32_t juniper_mfr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_MFR, &info, &pl))
        return info.header_len;
    if (info.cookie_len == 0) {
        mfr_print(ctx, pl.p, pl.len);
        return info.header_len;
    }
    if (info.cookie_len == AS_COOKIE_LEN) {
        switch (info.proto) {
        case JUNIPER_PROTO_IPV4: ip_print(ctx, pl.p, pl.len); break;
        case JUNIPER_PROTO_IPV6: ip6_print(ctx, pl.p, pl.len); break;
        case JUNIPER_PROTO_MPLS: mpls_print(ctx, pl.p, pl.len); break;
        case JUNIPER_PROTO_ISO: isoclns_print(ctx, pl.p, pl.len); break;
        default: break;
        }
        return info.header_len;
    }
    frame_relay_bundle_print(ctx, &info, pl);
    return info.header_len;
}

uint32_t juniper_mlfr_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_MLFR, &info, &pl))
        return info.header_len;
    frame_relay_bundle_print(ctx, &info, pl);
    return info.header_len;
}

uint32_t juniper_mlppp_if_print(print_context *ctx, const vesk_packet_header *h, const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_mlppp_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_MLPPP, &info, &pl))
        return info.header_len;
    uint16_t first_word = cookie_be16(&info);
    if (ctx->print_link_header && first_word != 0x0023 && first_word != 0xff03)
        out("Bundle-ID %u: ", info.bundle);
    switch (info.proto) {
    case JUNIPER_PROTO_IPV4:
        // Incoming IS-IS over PPP is marked in the cookie.
        if (info.cookie[4] == 0x0c)
            ppp_print(ctx, pl.p, pl.len);
        else
            ip_print(ctx, pl.p, pl.len);
        break;
    case JUNIPER_PROTO_IPV6:
        ip6_print(ctx, pl.p, pl.len);
        break;
    case JUNIPER_PROTO_MPLS:
        mpls_print(ctx, pl.p, pl.len);
        break;
    case JUNIPER_PROTO_ISO:
        isoclns_print(ctx, pl.p, pl.len);
        break;
    default:
        // A cookie of 0x0023 is the start of the PPP frame.
        if (first_word == 0x0023)
            ppp_print(ctx, pl.p - 2, pl.len + 2);
        else
            ppp_print(ctx, pl.p, pl.len);
        break;
    }
    return info.header_len;
}

namespace {

// The monitor and services headers: 8 bytes at the payload start, then IP.
bool service_header(print_context *ctx, const juniper_payload &pl, packet_reader *r)
{
    printer_out out{ctx, "juniper_services_if_print"};
    *r = reader_of(ctx, pl.p, pl.caplen);
    if (!rd_has(r, 8)) {
        out("[|juniper_services]");
        return false;
    }
    return true;
}

} // namespace

uint32_t juniper_monitor_if_print(print_context *ctx, const vesk_packet_header *h,
                                  const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_monitor_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    packet_reader r;
    if (!start(ctx, h, bytes, DLT_JUNIPER_MONITOR, &info, &pl) || !service_header(ctx, pl, &r))
        return info.header_len;
    if (ctx->print_link_header) {
        uint8_t pkt_type = 0;
        uint16_t iif = 0;
        uint32_t service_id = 0;
        rd_u8_at(&r, 0, &pkt_type);
        rd_be16_at(&r, 2, &iif);
        rd_be32_at(&r, 4, &service_id);
        out("service-id %u, iif %u, pkt-type %u: ", service_id, iif, pkt_type);
    }
    juniper_ip_guess(ctx, pl.p, pl.len);
    return info.header_len;
}

uint32_t juniper_services_if_print(print_context *ctx, const vesk_packet_header *h,
                                   const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_services_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    packet_reader r;
    if (!start(ctx, h, bytes, DLT_JUNIPER_SERVICES, &info, &pl) || !service_header(ctx, pl, &r))
        return info.header_len;
    if (ctx->print_link_header) {
        uint8_t service_id = 0, flags = 0;
        uint16_t set_id = 0;
        uint32_t dir_iif = 0;
        rd_u8_at(&r, 0, &service_id);
        rd_u8_at(&r, 1, &flags);
        rd_be16_at(&r, 2, &set_id);
        rd_be32_at(&r, 4, &dir_iif);
        out("service-id %u flags 0x%02x service-set-id 0x%04x iif %u: ", service_id, flags, set_id,
            dir_iif & 0xffffff);
    }
    juniper_ip_guess(ctx, pl.p, pl.len);
    return info.header_len;
}

uint32_t juniper_pppoe_atm_if_print(print_context *ctx, const vesk_packet_header *h,
                                    const uint8_t *bytes)
{
    printer_out out{ctx, "juniper_pppoe_atm_if_print"};
    juniper_l2_info info;
    juniper_payload pl;
    if (!start(ctx, h, bytes, DLT_JUNIPER_PPPOE_ATM, &info, &pl))
        return info.header_len;
    packet_reader r = reader_of(ctx, pl.p, pl.caplen);
    uint16_t type;
    if (pl.len < 2 || !rd_be16_at(&r, 0, &type)) {
        out("[|juniper_pppoe_atm]");
        return info.header_len;
    }
    if (ethertype_print(ctx, type, pl.p + 2, pl.len - 2, pl.caplen - 2, nullptr, nullptr) == 0)
        out("unknown ethertype 0x%04x", type);
    return info.header_len;
}
