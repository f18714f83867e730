// LMP: an 8-byte header, then objects of N flag and class type, class and
// length, each body decoded by class and class type. Without -v one line;
// -v the objects; -vv also every body in hex.
#include "printers/routing/lmp.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "engine/field-reader.h"

namespace {

const char SNAPSHOT[] = "\n\t\t packet exceeded snapshot";

const value_name lmp_msg_type_names[] = {
    {1, "Config"},
    {2, "Config ACK"},
    {3, "Config NACK"},
    {4, "Hello"},
    {5, "Begin Verify"},
    {6, "Begin Verify ACK"},
    {7, "Begin Verify NACK"},
    {8, "End Verify"},
    {9, "End Verify ACK"},
    {10, "Test"},
    {11, "Test Status Success"},
    {12, "Test Status Failure"},
    {13, "Test Status ACK"},
    {14, "Link Summary"},
    {15, "Link Summary ACK"},
    {16, "Link Summary NACK"},
    {17, "Channel Status"},
    {18, "Channel Status ACK"},
    {19, "Channel Status Request"},
    {20, "Channel Status Response"},
    {50, "Service Config"},
    {51, "Service Config ACK"},
    {52, "Service Config NACK"},
    {0, nullptr},
};

const value_name lmp_header_flag_names[] = {
    {0x01, "Control Channel Down"},
    {0x02, "LMP restart"},
    {0, nullptr},
};

enum {
    CLASS_CC_ID = 1,
    CLASS_NODE_ID = 2,
    CLASS_LINK_ID = 3,
    CLASS_INTERFACE_ID = 4,
    CLASS_MESSAGE_ID = 5,
    CLASS_CONFIG = 6,
    CLASS_HELLO = 7,
    CLASS_VERIFY_BEGIN = 8,
    CLASS_VERIFY_BEGIN_ACK = 9,
    CLASS_VERIFY_ID = 10,
    CLASS_TE_LINK = 11,
    CLASS_DATA_LINK = 12,
    CLASS_CHANNEL_STATUS = 13,
    CLASS_CHANNEL_STATUS_REQ = 14,
    CLASS_ERROR_CODE = 20,
    CLASS_SERVICE_CONFIG = 51,
};

const value_name lmp_obj_class_names[] = {
    {CLASS_CC_ID, "Control Channel ID"},
    {CLASS_NODE_ID, "Node ID"},
    {CLASS_LINK_ID, "Link ID"},
    {CLASS_INTERFACE_ID, "Interface ID"},
    {CLASS_MESSAGE_ID, "Message ID"},
    {CLASS_CONFIG, "Configuration"},
    {CLASS_HELLO, "Hello"},
    {CLASS_VERIFY_BEGIN, "Verify Begin"},
    {CLASS_VERIFY_BEGIN_ACK, "Verify Begin ACK"},
    {CLASS_VERIFY_ID, "Verify ID"},
    {CLASS_TE_LINK, "TE Link"},
    {CLASS_DATA_LINK, "Data Link"},
    {CLASS_CHANNEL_STATUS, "Channel Status"},
    {CLASS_CHANNEL_STATUS_REQ, "Channel Status Request"},
    {CLASS_ERROR_CODE, "Error Code"},
    {CLASS_SERVICE_CONFIG, "Service Config"},
    {0, nullptr},
};

#define CT(c, t) ((c) * 256 + (t))
const value_name lmp_class_type_names[] = {
    {CT(1, 1), "Local"},
    {CT(1, 2), "Remote"},
    {CT(2, 1), "Local"},
    {CT(2, 2), "Remote"},
    {CT(3, 1), "IPv4 Local"},
    {CT(3, 2), "IPv4 Remote"},
    {CT(3, 3), "IPv6 Local"},
    {CT(3, 4), "IPv6 Remote"},
    {CT(3, 5), "Unnumbered Local"},
    {CT(3, 6), "Unnumbered Remote"},
    {CT(4, 1), "IPv4 Local"},
    {CT(4, 2), "IPv4 Remote"},
    {CT(4, 3), "IPv6 Local"},
    {CT(4, 4), "IPv6 Remote"},
    {CT(4, 5), "Unnumbered Local"},
    {CT(4, 6), "Unnumbered Remote"},
    {CT(5, 1), "1"},
    {CT(5, 2), "2"},
    {CT(6, 1), "1"},
    {CT(7, 1), "1"},
    {CT(8, 1), "1"},
    {CT(9, 1), "1"},
    {CT(10, 1), "1"},
    {CT(11, 1), "IPv4"},
    {CT(11, 2), "IPv6"},
    {CT(11, 3), "Unnumbered"},
    {CT(12, 1), "IPv4"},
    {CT(12, 2), "IPv6"},
    {CT(12, 3), "Unnumbered"},
    {CT(13, 1), "IPv4"},
    {CT(13, 2), "IPv6"},
    {CT(13, 3), "Unnumbered"},
    {CT(14, 1), "IPv4"},
    {CT(14, 2), "IPv6"},
    {CT(14, 3), "Unnumbered"},
    {CT(20, 1), "1"},
    {CT(20, 2), "2"},
    {CT(51, 1), "1"},
    {CT(51, 2), "2"},
    {CT(51, 3), "3"},
    {CT(51, 4), "4"},
    {0, nullptr},
};
#undef CT

const value_name lmp_te_link_flag_names[] = {
    {0x01, "Fault Management Supported"},
    {0x02, "Link Verification Supported"},
    {0, nullptr},
};
const value_name lmp_data_link_flag_names[] = {
    {0x01, "Data Link Port"},
    {0x02, "Allocated for user traffic"},
    {0x04, "Failed link"},
    {0, nullptr},
};
const value_name lmp_verify_begin_flag_names[] = {
    {0x01, "Verify all links"},
    {0x02, "Data link type"},
    {0, nullptr},
};
const value_name lmp_channel_status_names[] = {
    {1, "Signal Okay"},
    {2, "Signal Degraded"},
    {3, "Signal Fail"},
    {0, nullptr},
};
const value_name lmp_begin_verify_error_names[] = {
    {0x01, "Link Verification Procedure Not supported"},
    {0x02, "Unwilling to verify"},
    {0x04, "Unsupported verification transport mechanism"},
    {0x08, "Link-Id configuration error"},
    {0x10, "Unknown object c-type"},
    {0, nullptr},
};
const value_name lmp_link_summary_error_names[] = {
    {0x01, "Unacceptable non-negotiable LINK-SUMMARY parameters"},
    {0x02, "Renegotiate LINK-SUMMARY parameters"},
    {0x04, "Invalid TE-LINK Object"},
    {0x08, "Invalid DATA-LINK Object"},
    {0x10, "Unknown TE-LINK Object c-type"},
    {0x20, "Unknown DATA-LINK Object c-type"},
    {0, nullptr},
};
const value_name lmp_service_config_flag_names[] = {
    {0x01, "RSVP Supported"},
    {0x02, "LDP Supported"},
    {0, nullptr},
};
const value_name lmp_sonet_sdh_transparency_names[] = {
    {0x01, "Path/VC Overhead Transparency Supported"},
    {0x02, "Line/MS Overhead Transparency Supported"},
    {0x04, "Section/RS Overhead Transparency Supported"},
    {0, nullptr},
};
const value_name lmp_contiguous_concat_names[] = {
    {0x01, "Contiguous Concatenation Types Supported"},
    {0, nullptr},
};
const value_name lmp_network_transparency_names[] = {
    {0x01, "Standard SOH/RSOH Transparency Supported"},
    {0x02, "Standard LOH/MSOH Transparency Supported"},
    {0, nullptr},
};
const value_name lmp_tcm_flag_names[] = {
    {0x01, "Transparent Tandem Connection Monitoring Supported"},
    {0, nullptr},
};
const value_name lmp_diversity_flag_names[] = {
    {0x01, "Node Diversity Supported"},
    {0x02, "Link Diversity Supported"},
    {0x04, "SRLG Diversity Supported"},
    {0, nullptr},
};
const value_name lmp_data_link_subobj_names[] = {
    {1, "Interface Switching Type"},
    {2, "Wavelength"},
    {0, nullptr},
};

// A rate: bytes per second as a float, shown in Mbps.
float rate_mbps(uint32_t raw)
{
    float f;
    memcpy(&f, &raw, sizeof f);
    return f * 8.0f / 1000000.0f;
}

// An identifier at `off` in the form of the class type's family: 4 IPv4,
// 6 IPv6, 0 unnumbered. `label` is the text before the value.
void print_id(const printer_out &out, const field_reader &b, const char *label, int family,
              size_t off)
{
    if (family == 4)
        out("%s%s (0x%08x)", label, b.ipv4(off), b.u32(off));
    else if (family == 6)
        out("%s%s (0x%08x)", label, b.ipv6(off), b.u32(off));
    else
        out("%s%u (0x%08x)", label, b.u32(off), b.u32(off));
}

// The family of class types 1 IPv4, 2 IPv6, 3 unnumbered (TE Link, Data
// Link, Channel Status); 0 when another.
int family_of(uint8_t ctype) { return ctype == 1 ? 4 : ctype == 2 ? 6 : ctype == 3 ? 0 : -1; }

enum decode_result { DECODED, UNDECODED, WRONG_LENGTH };

decode_result decode_body(print_context *ctx, const printer_out &out, uint8_t cls, uint8_t ctype,
                          const field_reader &b, uint32_t n)
{
    auto exactly = [&](uint32_t want) { return n == want; };
    switch (cls) {
    case CLASS_CC_ID:
        if (ctype != 1 && ctype != 2)
            return UNDECODED;
        if (!exactly(4))
            return WRONG_LENGTH;
        out("\n\t    Control Channel ID: %u (0x%08x)", b.u32(0), b.u32(0));
        return DECODED;
    case CLASS_NODE_ID:
        if (ctype != 1 && ctype != 2)
            return UNDECODED;
        if (!exactly(4))
            return WRONG_LENGTH;
        out("\n\t    Node ID: %s (0x%08x)", b.ipv4(0), b.u32(0));
        return DECODED;
    case CLASS_LINK_ID:
    case CLASS_INTERFACE_ID:
        if (ctype == 1 || ctype == 2) {
            if (!exactly(4))
                return WRONG_LENGTH;
            print_id(out, b, "\n\t    IPv4 Link ID: ", 4, 0);
        } else if (ctype == 3 || ctype == 4) {
            if (!exactly(16))
                return WRONG_LENGTH;
            print_id(out, b, "\n\t    IPv6 Link ID: ", 6, 0);
        } else if (ctype == 5 || ctype == 6) {
            if (!exactly(4))
                return WRONG_LENGTH;
            print_id(out, b, "\n\t    Link ID: ", 0, 0);
        } else {
            return UNDECODED;
        }
        return DECODED;
    case CLASS_MESSAGE_ID:
        if (ctype != 1 && ctype != 2)
            return UNDECODED;
        if (!exactly(4))
            return WRONG_LENGTH;
        out(ctype == 1 ? "\n\t    Message ID: %u (0x%08x)" : "\n\t    Message ID Ack: %u (0x%08x)",
            b.u32(0), b.u32(0));
        return DECODED;
    case CLASS_CONFIG:
        if (ctype != 1)
            return UNDECODED;
        if (!exactly(4))
            return WRONG_LENGTH;
        out("\n\t    Hello Interval: %u\n\t    Hello Dead Interval: %u", b.u16(0), b.u16(2));
        return DECODED;
    case CLASS_HELLO:
        if (ctype != 1)
            return UNDECODED;
        if (!exactly(8))
            return WRONG_LENGTH;
        out("\n\t    Tx Seq: %u, Rx Seq: %u", b.u32(0), b.u32(4));
        return DECODED;
    case CLASS_VERIFY_BEGIN: {
        if (ctype != 1)
            return UNDECODED;
        if (!exactly(20))
            return WRONG_LENGTH;
        uint16_t mechanism = b.u16(10);
        out("\n\t    Flags: %s", bits_to_names(lmp_verify_begin_flag_names, "none", b.u16(0)));
        out("\n\t    Verify Interval: %u", b.u16(2));
        out("\n\t    Data links: %u", b.u32(4));
        out("\n\t    Encoding type: %s", value_to_name(gmpls_encoding_names, "Unknown", b.u8(8)));
        out("\n\t    Verify Transport Mechanism: %u (0x%x)%s", mechanism, mechanism,
            (mechanism & 0x8000) ? " (Payload test messages capable)" : "");
        out("\n\t    Transmission Rate: %.3f Mbps", (double)rate_mbps(b.u32(12)));
        out("\n\t    Wavelength: %u", b.u32(16));
        return DECODED;
    }
    case CLASS_VERIFY_BEGIN_ACK:
        if (ctype != 1)
            return UNDECODED;
        if (!exactly(4))
            return WRONG_LENGTH;
        out("\n\t    Verify Dead Interval: %u\n\t    Verify Transport Response: %u", b.u16(0),
            b.u16(2));
        return DECODED;
    case CLASS_VERIFY_ID:
        if (ctype != 1)
            return UNDECODED;
        if (!exactly(4))
            return WRONG_LENGTH;
        out("\n\t    Verify ID: %u", b.u32(0));
        return DECODED;
    case CLASS_TE_LINK:
    case CLASS_DATA_LINK: {
        int family = family_of(ctype);
        if (family < 0)
            return UNDECODED;
        uint32_t ids = family == 6 ? 36 : 12;
        bool te = cls == CLASS_TE_LINK;
        if (te ? !exactly(ids) : n < ids)
            return WRONG_LENGTH;
        out("\n\t    Flags: [%s]",
            bits_to_names(te ? lmp_te_link_flag_names : lmp_data_link_flag_names, "none", b.u8(0)));
        size_t remote = family == 6 ? 20 : 8;
        print_id(out, b, te ? "\n\t    Local Link-ID: " : "\n\t    Local Interface ID: ", family, 4);
        print_id(out, b, te ? "\n\t    Remote Link-ID: " : "\n\t    Remote Interface ID: ", family,
                 remote);
        if (!te && lmp_print_data_link_subobjs(ctx, b.r.cur, (int)(n - ids), (int)ids) == 1)
            return UNDECODED;
        return DECODED;
    }
    case CLASS_CHANNEL_STATUS:
    case CLASS_CHANNEL_STATUS_REQ: {
        int family = family_of(ctype);
        if (family < 0)
            return UNDECODED;
        uint32_t id_len = family == 6 ? 16 : 4;
        uint32_t entry = cls == CLASS_CHANNEL_STATUS ? id_len + 4 : id_len;
        for (uint32_t at = 0; n - at >= entry; at += entry) {
            print_id(out, b, "\n\t    Interface ID: ", family, at);
            if (cls != CLASS_CHANNEL_STATUS)
                continue;
            uint32_t status = b.u32(at + id_len);
            out("\n\t\t    Active: %s (%u)", (status >> 31) ? "Allocated" : "Non-allocated",
                status >> 31);
            out("\n\t\t    Direction: %s (%u)", ((status >> 30) & 1) ? "Transmit" : "Receive",
                (status >> 30) & 1);
            out("\n\t\t    Channel Status: %s (%u)",
                value_to_name(lmp_channel_status_names, "Unknown", status & 0x3ffffff),
                status & 0x3ffffff);
        }
        return DECODED;
    }
    case CLASS_ERROR_CODE:
        if (ctype != 1 && ctype != 2)
            return UNDECODED;
        if (!exactly(4))
            return WRONG_LENGTH;
        out("\n\t    Error Code: %s",
            bits_to_names(ctype == 1 ? lmp_begin_verify_error_names : lmp_link_summary_error_names,
                          "none", b.u32(0)));
        return DECODED;
    case CLASS_SERVICE_CONFIG:
        switch (ctype) {
        case 1:
            if (!exactly(4))
                return WRONG_LENGTH;
            out("\n\t Flags: %s", bits_to_names(lmp_service_config_flag_names, "none", b.u8(0)));
            out("\n\t  UNI Version: %u", b.u8(1));
            return DECODED;
        case 2: {
            if (!exactly(16))
                return WRONG_LENGTH;
            uint8_t link = b.u8(0), signal = b.u8(1);
            out("\n\t Link Type: %s (%u)", value_to_name(gmpls_sd_link_type_names, "Unknown", link),
                link);
            if (link == 5)
                out("\n\t Signal Type: %s (%u)",
                    value_to_name(gmpls_sdh_signal_type_names, "Unknown", signal), signal);
            else if (link == 6)
                out("\n\t Signal Type: %s (%u)",
                    value_to_name(gmpls_sonet_signal_type_names, "Unknown", signal), signal);
            out("\n\t Transparency: %s",
                bits_to_names(lmp_sonet_sdh_transparency_names, "none", b.u8(2)));
            out("\n\t Contiguous Concatenation Types: %s",
                bits_to_names(lmp_contiguous_concat_names, "none", b.u8(3)));
            out("\n\t Minimum NCC: %u", b.u16(4));
            out("\n\t Maximum NCC: %u", b.u16(6));
            out("\n\t Minimum NVC:%u", b.u16(8));
            out("\n\t Maximum NVC:%u", b.u16(10));
            print_id(out, b, "\n\t    Local Interface ID: ", 4, 12);
            return DECODED;
        }
        case 3:
            if (!exactly(8))
                return WRONG_LENGTH;
            out("\n\t Transparency Flags: %s",
                bits_to_names(lmp_network_transparency_names, "none", b.u32(0)));
            out("\n\t TCM Monitoring Flags: %s", bits_to_names(lmp_tcm_flag_names, "none", b.u8(7)));
            return DECODED;
        case 4:
            if (!exactly(4))
                return WRONG_LENGTH;
            out("\n\t Diversity: Flags: %s", bits_to_names(lmp_diversity_flag_names, "none", b.u8(3)));
            return DECODED;
        default:
            return UNDECODED;
        }
    default:
        return UNDECODED;
    }
}

} // namespace

int lmp_print_data_link_subobjs(print_context *ctx, const uint8_t *body_start, int remaining,
                                int offset)
{
    printer_out out{ctx, "lmp_print_data_link_subobjs"};
    packet_reader r = reader_of_captured(ctx, body_start);
    field_reader b{ctx, r};
    while (remaining > 0) {
        uint8_t type = b.u8((size_t)offset), len = b.u8((size_t)offset + 1);
        out("\n\t    Subobject, Type: %s (%u), Length: %u",
            value_to_name(lmp_data_link_subobj_names, "Unknown", type), type, len);
        if (len < 4) {
            out(" (too short)");
            return 0;
        }
        if (len % 4 != 0) {
            out(" (not a multiple of 4)");
            return 0;
        }
        if (len > remaining) {
            out(" (goes past the end of the object)");
            return 0;
        }
        switch (type) {
        case 1:
            // Switching and encoding types and two bandwidths: 12 bytes.
            if (len < 12) {
                out(" (too short)");
                return 0;
            }
            out("\n\t      Switching Type: %s (%u)",
                value_to_name(gmpls_switch_cap_names, "Unknown", b.u8(offset + 2)), b.u8(offset + 2));
            out("\n\t      Encoding Type: %s (%u)",
                value_to_name(gmpls_encoding_names, "Unknown", b.u8(offset + 3)), b.u8(offset + 3));
            out("\n\t      Min Reservable Bandwidth: %.3f Mbps", (double)rate_mbps(b.u32(offset + 4)));
            out("\n\t      Max Reservable Bandwidth: %.3f Mbps", (double)rate_mbps(b.u32(offset + 8)));
            break;
        case 2:
            if (len < 8) {
                out(" (too short)");
                return 0;
            }
            out("\n\t      Wavelength: %u", b.u32(offset + 4));
            break;
        default:
            return 1;
        }
        offset += len;
        remaining -= len;
    }
    return 0;
}

void lmp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "lmp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t vbyte = 0, flags = 0, type = 0;
    uint16_t lmp_len = 0;
    if (!rd_has(&r, 8)) {
        out("%s", SNAPSHOT);
        return;
    }
    rd_u8_at(&r, 0, &vbyte);
    rd_u8_at(&r, 2, &flags);
    rd_u8_at(&r, 3, &type);
    rd_be16_at(&r, 4, &lmp_len);
    unsigned version = vbyte >> 4;
    if (version != 1) {
        out("LMP version %u packet not supported", version);
        return;
    }
    if (ctx->verbose < 1) {
        out("LMPv%u %s Message, length: %u", version,
            value_to_name(lmp_msg_type_names, "unknown (%u)", type), length);
        return;
    }
    out("\n\tLMPv%u, msg-type: %s, Flags: [%s], length: %u", version,
        value_to_name(lmp_msg_type_names, "unknown, type: %u", type),
        bits_to_names(lmp_header_flag_names, "none", flags), lmp_len);
    if (lmp_len < 8) {
        out(" (too short)");
        return;
    }
    uint32_t msg_len = lmp_len;
    if (msg_len > length) {
        out(" (too long)");
        msg_len = length;
    }
    uint32_t left = msg_len >= 8 ? msg_len - 8 : 0;
    size_t at = 8;
    while (left > 0) {
        uint8_t nct = 0, cls = 0;
        uint16_t obj_len = 0;
        if (!rd_u8_at(&r, at, &nct) || !rd_u8_at(&r, at + 1, &cls) ||
            !rd_be16_at(&r, at + 2, &obj_len)) {
            out("%s", SNAPSHOT);
            return;
        }
        uint8_t ctype = nct & 0x7f;
        out("\n\t  %s Object (%u), Class-Type: %s (%u) Flags: [%snegotiable], length: %u",
            value_to_name(lmp_obj_class_names, "Unknown", cls), cls,
            value_to_name(lmp_class_type_names, "Unknown", cls * 256u + ctype), ctype,
            (nct & 0x80) ? "" : "non-", obj_len);
        if (obj_len < 4) {
            out(" (too short)");
            return;
        }
        if (obj_len % 4 != 0) {
            out(" (not a multiple of 4)");
            return;
        }
        if (!rd_has_at(&r, at, obj_len)) {
            out("%s", SNAPSHOT);
            return;
        }
        // An object that runs past the message is not decoded from the
        // bytes after it.
        if (obj_len > left) {
            out(" (invalid)");
            return;
        }
        uint32_t n = obj_len - 4u;
        field_reader b{ctx, rd_sub(&r, at + 4, n)};
        bool known = strcmp(value_to_name(lmp_obj_class_names, "", cls), "") != 0;
        decode_result d = known ? decode_body(ctx, out, cls, ctype, b, n) : UNDECODED;
        if (d == WRONG_LENGTH)
            out(" (not correct for object)");
        if (ctx->verbose > 1 || d == UNDECODED)
            print_unknown_data(ctx, b.r.cur, "\n\t    ", (int)n);
        at += obj_len;
        left -= obj_len;
    }
}

void lmp_udp_print(print_context *ctx, const port_payload *p) { lmp_print(ctx, p->bytes, p->length); }
