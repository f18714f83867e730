// RSVP: an 8-byte common header, then objects of length, class and class
// type. Without -v one line; -v decodes every object; -vv also dumps each
// body. Bundles hold whole messages.
#include "printers/routing/rsvp.h"

#include <string.h>

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "printers/core/ether.h"
#include "printers/core/tcp-signature.h"
#include "engine/field-reader.h"

namespace {

const char TRUNC[] = " [|rsvp]";

const value_name rsvp_msg_names[] = {
    {1, "Path"},          {2, "Resv"},        {3, "PathErr"},       {4, "ResvErr"},
    {5, "PathTear"},      {6, "ResvTear"},    {7, "ResvConf"},      {12, "Bundle"},
    {13, "Acknowledgement"}, {14, "Hello (Old)"}, {15, "Refresh"},  {20, "Hello"},
    {0, nullptr},
};

const value_name rsvp_header_flag_names[] = {
    {1, "Refresh reduction capable"},
    {0, nullptr},
};

const value_name rsvp_obj_names[] = {
    {1, "Session"},
    {3, "RSVP Hop"},
    {4, "Integrity"},
    {5, "Time Values"},
    {6, "Error Spec"},
    {7, "Scope"},
    {8, "Style"},
    {9, "Flowspec"},
    {10, "FilterSpec"},
    {11, "Sender Template"},
    {12, "Sender TSpec"},
    {13, "Adspec"},
    {14, "Policy Data"},
    {15, "Confirm"},
    {16, "Label"},
    {19, "Label Request"},
    {20, "ERO"},
    {21, "RRO"},
    {22, "Hello"},
    {23, "Message ID"},
    {24, "Message ID Ack"},
    {25, "Message ID List"},
    {34, "Recovery Label"},
    {35, "Upstream Label"},
    {36, "Label Set"},
    {130, "Acceptable Label Set"},
    {63, "Detour"},
    {66, "Class Type"},
    {125, "Class Type (old)"},
    {129, "Suggested Label"},
    {204, "Properties"},
    {205, "Fast Re-Route"},
    {207, "Session Attribute"},
    {229, "Generalized UNI"},
    {230, "Call-ID"},
    {236, "Call Capability"},
    {131, "Restart Capability"},
    {195, "Notify Request"},
    {37, "Protection"},
    {196, "Administrative Status"},
    {50, "Sub-LSP to LSP"},
    {0, nullptr},
};

#define CT(c, t) ((c) * 256 + (t))
const value_name rsvp_ctype_names[] = {
    {CT(3, 1), "IPv4"},
    {CT(3, 2), "IPv6"},
    {CT(3, 3), "IPv4 plus opt. TLVs"},
    {CT(3, 4), "IPv6 plus opt. TLVs"},
    {CT(195, 1), "IPv4"},
    {CT(195, 2), "IPv6"},
    {CT(15, 1), "IPv4"},
    {CT(15, 2), "IPv6"},
    {CT(5, 1), "1"},
    {CT(9, 1), "obsolete"},
    {CT(9, 2), "IntServ"},
    {CT(12, 2), "IntServ"},
    {CT(13, 2), "IntServ"},
    {CT(10, 1), "IPv4"},
    {CT(10, 2), "IPv6"},
    {CT(10, 3), "IPv6 Flow-label"},
    {CT(10, 7), "Tunnel IPv4"},
    {CT(10, 12), "IPv4 P2MP LSP Tunnel"},
    {CT(10, 13), "IPv6 P2MP LSP Tunnel"},
    {CT(1, 1), "IPv4"},
    {CT(1, 2), "IPv6"},
    {CT(1, 7), "Tunnel IPv4"},
    {CT(1, 11), "UNI IPv4"},
    {CT(1, 13), "IPv4 P2MP LSP Tunnel"},
    {CT(1, 14), "IPv6 P2MP LSP Tunnel"},
    {CT(11, 1), "IPv4"},
    {CT(11, 2), "IPv6"},
    {CT(11, 7), "Tunnel IPv4"},
    {CT(11, 12), "IPv4 P2MP LSP Tunnel"},
    {CT(11, 13), "IPv6 P2MP LSP Tunnel"},
    {CT(23, 1), "1"},
    {CT(24, 1), "Message id ack"},
    {CT(24, 2), "Message id nack"},
    {CT(25, 1), "1"},
    {CT(8, 1), "1"},
    {CT(22, 1), "Hello Request"},
    {CT(22, 2), "Hello Ack"},
    {CT(19, 1), "without label range"},
    {CT(19, 2), "with ATM label range"},
    {CT(19, 3), "with FR label range"},
    {CT(19, 4), "Generalized Label"},
    {CT(16, 1), "Label"},
    {CT(129, 1), "Label"},
    {CT(35, 1), "Label"},
    {CT(34, 1), "Label"},
    {CT(16, 2), "Generalized Label"},
    {CT(129, 2), "Generalized Label"},
    {CT(35, 2), "Generalized Label"},
    {CT(34, 2), "Generalized Label"},
    {CT(16, 3), "Waveband Switching"},
    {CT(129, 3), "Waveband Switching"},
    {CT(35, 3), "Waveband Switching"},
    {CT(34, 3), "Waveband Switching"},
    {CT(20, 1), "IPv4"},
    {CT(21, 1), "IPv4"},
    {CT(6, 1), "IPv4"},
    {CT(6, 2), "IPv6"},
    {CT(6, 3), "IPv4 plus opt. TLVs"},
    {CT(6, 4), "IPv6 plus opt. TLVs"},
    {CT(131, 1), "IPv4"},
    {CT(207, 7), "Tunnel IPv4"},
    {CT(205, 7), "Tunnel IPv4"},
    {CT(205, 1), "1"},
    {CT(63, 7), "Tunnel IPv4"},
    {CT(204, 1), "1"},
    {CT(196, 1), "1"},
    {CT(66, 1), "1"},
    {CT(125, 1), "1"},
    {CT(36, 1), "1"},
    {CT(229, 1), "1"},
    {CT(50, 1), "IPv4 sub-LSP"},
    {CT(50, 2), "IPv6 sub-LSP"},
    {0, nullptr},
};

const value_name rsvp_integrity_flag_names[] = {
    {0x80, "Handshake"},
    {0, nullptr},
};

const value_name rsvp_intserv_service_names[] = {
    {1, "Default/Global Information"},
    {2, "Guaranteed Service"},
    {5, "Controlled Load"},
    {0, nullptr},
};

const value_name rsvp_intserv_param_names[] = {
    {4, "IS hop cnt"},
    {6, "Path b/w estimate"},
    {8, "Minimum path latency"},
    {10, "Composed MTU"},
    {127, "Token Bucket TSpec"},
    {130, "Guaranteed Service RSpec"},
    {133, "End-to-end composed value for C"},
    {134, "End-to-end composed value for D"},
    {135, "Since-last-reshaping point composed C"},
    {136, "Since-last-reshaping point composed D"},
    {0, nullptr},
};

const value_name rsvp_resstyle_names[] = {
    {17, "Wildcard Filter"},
    {10, "Fixed Filter"},
    {18, "Shared Explicit"},
    {0, nullptr},
};

const value_name rsvp_error_code_names[] = {
    {24, "Routing Problem"},
    {25, "Notify Error"},
    {28, "Diffserv TE Error"},
    {125, "Diffserv TE Error (Old)"},
    {0, nullptr},
};

const value_name rsvp_error_routing_names[] = {
    {1, "Bad EXPLICIT_ROUTE object"},
    {2, "Bad strict node"},
    {3, "Bad loose node"},
    {4, "Bad initial subobject"},
    {5, "No route available toward destination"},
    {6, "Unacceptable label value"},
    {7, "RRO indicated routing loops"},
    {8, "non-RSVP-capable router in the path"},
    {9, "MPLS label allocation failure"},
    {10, "Unsupported L3PID"},
    {0, nullptr},
};

const value_name rsvp_error_diffserv_names[] = {
    {1, "Unexpected CT object"},
    {2, "Unsupported CT"},
    {3, "Invalid CT value"},
    {4, "CT/setup priority do not form a configured TE-Class"},
    {5, "CT/holding priority do not form a configured TE-Class"},
    {6, "CT/setup priority and CT/holding priority do not form a configured TE-Class"},
    {7, "Inconsistency between signaled PSC and signaled CT"},
    {8, "Inconsistency between signaled PHBs and signaled CT"},
    {0, nullptr},
};

const value_name rsvp_xro_names[] = {
    {0, "Reserved"},
    {1, "IPv4 prefix"},
    {2, "IPv6 prefix"},
    {3, "Label"},
    {32, "Autonomous system number"},
    {64, "MPLS label switched path termination"},
    {0, nullptr},
};

const value_name rsvp_rro_flag_names[] = {
    {1, "Local protection available"},
    {2, "Local protection in use"},
    {4, "Bandwidth protection"},
    {8, "Node protection"},
    {0, nullptr},
};

const value_name rsvp_rro_label_flag_names[] = {
    {1, "Global"},
    {0, nullptr},
};

const value_name rsvp_session_attribute_flag_names[] = {
    {1, "Local Protection"},
    {2, "Label Recording"},
    {4, "SE Style"},
    {8, "Bandwidth protection"},
    {16, "Node protection"},
    {0, nullptr},
};

const value_name rsvp_properties_tlv_names[] = {
    {1, "Cos"}, {2, "Metric 1"}, {4, "Metric 2"}, {8, "CCC Status"}, {16, "Path Type"}, {0, nullptr},
};

const value_name rsvp_admin_status_names[] = {
    {0x80000000, "Reflect"},
    {4, "Testing"},
    {2, "Admin-down"},
    {1, "Delete-in-progress"},
    {0, nullptr},
};

const value_name rsvp_label_set_action_names[] = {
    {0, "Inclusive list"},
    {1, "Exclusive list"},
    {2, "Inclusive range"},
    {3, "Exclusive range"},
    {0, nullptr},
};

const value_name rsvp_gen_uni_names[] = {
    {1, "Source TNA address"},
    {2, "Destination TNA address"},
    {3, "Diversity"},
    {4, "Egress label"},
    {5, "Service level"},
    {0, nullptr},
};

enum body_result {
    BODY_DECODED,   // printed
    BODY_UNDECODED, // dumped by the walk
    BODY_BAD,       // too short for its class type: the walk ends, -1
};

const char *version_text(const value_name *names, const char *fallback, uint32_t v)
{
    return value_to_name(names, fallback, v);
}

// ERO and RRO subobjects.
body_result print_xro(const printer_out &out, const char *p, const field_reader &b, uint32_t n)
{
    uint32_t at = 0;
    while (n - at >= 4) {
        uint8_t type = b.u8(at), len = b.u8(at + 1);
        out("%s  Subobject Type: %s, length %u", p,
            value_to_name(rsvp_xro_names, "Unknown %u", type & 0x7f), len);
        if (len == 0) {
            out("%s  ERROR: zero length ERO subtype", p);
            return BODY_DECODED;
        }
        // A subobject must lie within what is left of the body.
        if (len > n - at) {
            out(" (invalid)");
            return BODY_BAD;
        }
        switch (type & 0x7f) {
        case 1:
            if (len != 8) {
                out(" ERROR: length != 8 (invalid)");
                return BODY_BAD;
            }
            if (b.u8(at + 6) != 32) {
                out(" ERROR: Prefix length %u != 32 (invalid)", b.u8(at + 6));
                return BODY_BAD;
            }
            out(", %s, %s/%u, Flags: [%s]", (type & 0x80) ? "Loose" : "Strict", b.ipv4(at + 2),
                b.u8(at + 6), bits_to_names(rsvp_rro_flag_names, "none", b.u8(at + 7)));
            break;
        case 3:
            if (len != 8) {
                out(" ERROR: length != 8 (invalid)");
                return BODY_BAD;
            }
            out(", Flags: [%s] (%#x), Class-Type: %s (%u), %u",
                bits_to_names(rsvp_rro_label_flag_names, "none", b.u8(at + 2)), b.u8(at + 2),
                value_to_name(rsvp_ctype_names, "Unknown", 21 * 256u + b.u8(at + 3)), b.u8(at + 3),
                b.u32(at + 4));
            break;
        default:
            break;
        }
        at += len;
    }
    return BODY_DECODED;
}

// Generalized UNI subobjects.
body_result print_gen_uni(const printer_out &out, const char *p, const field_reader &b, uint32_t n)
{
    uint32_t at = 0;
    body_result result = BODY_DECODED;
    while (n - at >= 4) {
        uint16_t len = b.u16(at);
        uint8_t type = b.u8(at + 2), sub = b.u8(at + 3);
        out("%s  Subobject Type: %s (%u), AF: %s (%u), length: %u", p,
            value_to_name(rsvp_gen_uni_names, "Unknown", type), type,
            value_to_name(address_family_names, "Unknown", sub), sub, len);
        if (len < 4 || len > n - at) {
            out(" (invalid)");
            return BODY_BAD;
        }
        switch (type) {
        case 1:
        case 2:
            if (sub == 1) {
                if (len < 8)
                    return BODY_BAD;
                out("%s    UNI IPv4 TNA address: %s", p, b.ipv4(at + 4));
            } else if (sub == 2) {
                if (len < 20)
                    return BODY_BAD;
                out("%s    UNI IPv6 TNA address: %s", p, b.ipv6(at + 4));
            } else if (sub == 3 && len != 0) {
                result = BODY_UNDECODED;
            }
            break;
        case 3:
            result = BODY_UNDECODED;
            break;
        case 4:
            if (len < 16)
                return BODY_BAD;
            out("%s    U-bit: %x, Label type: %u, Logical port id: %u, Label: %u", p,
                b.u32(at + 4) >> 31, b.u32(at + 4) & 0xff, b.u32(at + 8), b.u32(at + 12));
            break;
        case 5:
            if (len < 8)
                return BODY_BAD;
            out("%s    Service level: %u", p, b.u32(at + 4) >> 24);
            break;
        default:
            result = BODY_UNDECODED;
            break;
        }
        at += len;
    }
    if (n - at > 0) {
        out(" (invalid)");
        return BODY_BAD;
    }
    return result;
}

// The IntServ objects: services and their parameters.
body_result print_intserv(print_context *ctx, const printer_out &out, const char *p,
                          const field_reader &b, uint32_t n)
{
    if (n < 4)
        return BODY_BAD;
    out("%s  Msg-Version: %u, length: %u", p, b.u8(0) >> 4, (uint32_t)b.u16(2) * 4);
    uint32_t at = 4;
    while (n - at >= 4) {
        uint8_t service = b.u8(at), brk = b.u8(at + 1);
        uint16_t svc_len = (uint16_t)(b.u16(at + 2) * 4);
        out("%s  Service Type: %s (%u), break bit %s set, Service length: %u", p,
            value_to_name(rsvp_intserv_service_names, "unknown", service), service,
            (brk & 0x80) ? "" : "not", svc_len);
        at += 4;
        // Each parameter is bounded by its service and by the object.
        uint32_t svc_left = svc_len < n - at ? svc_len : n - at;
        uint32_t used = 0;
        while (svc_left - used >= 4) {
            uint32_t k = rsvp_intserv_print(ctx, b.at(at + used), svc_left - used);
            if (k == 0)
                break;
            used += k;
        }
        at += svc_left;
    }
    return BODY_DECODED;
}

// The Integrity object: the key, the sequence, the digest and the verdict.
body_result print_integrity(print_context *ctx, const printer_out &out, const char *p,
                            const field_reader &b, uint32_t n, const uint8_t *integrity_msg,
                            uint32_t msg_length)
{
    if (n < 32)
        return BODY_BAD;
    out("%s  Key-ID 0x%04x%08x, Sequence 0x%08x%08x, Flags [%s]", p, b.u16(2), b.u32(4), b.u32(8),
        b.u32(12), bits_to_names(rsvp_integrity_flag_names, "none", b.u8(0)));
    out("%s  MD5-sum 0x%08x%08x%08x%08x ", p, b.u32(16), b.u32(20), b.u32(24), b.u32(28));
    int verdict = signature_verify(ctx, integrity_msg, msg_length, b.at(16), rsvp_clear_checksum,
                                   integrity_msg);
    out(" (%s)", value_to_name(signature_verdict_names, "Unknown", (uint32_t)verdict));
    return BODY_DECODED;
}

body_result print_body(print_context *ctx, const printer_out &out, const char *p, uint8_t cls,
                       uint8_t ct, const field_reader &b, uint32_t n, const uint8_t *integrity_msg,
                       uint32_t msg_length)
{
    auto need = [&](uint32_t min) { return n >= min; };
    switch (cls) {
    case 1: // Session
        switch (ct) {
        case 1:
            if (!need(8))
                return BODY_BAD;
            out("%s  IPv4 DestAddress: %s, Protocol ID: 0x%02x", p, b.ipv4(0), b.u8(4));
            out("%s  Flags: [0x%02x], DestPort %u", p, b.u8(5), b.u16(6));
            return BODY_DECODED;
        case 2:
            if (!need(20))
                return BODY_BAD;
            out("%s  IPv6 DestAddress: %s, Protocol ID: 0x%02x", p, b.ipv6(0), b.u8(16));
            out("%s  Flags: [0x%02x], DestPort %u", p, b.u8(17), b.u16(18));
            return BODY_DECODED;
        case 7:
        case 11:
            if (!need(12))
                return BODY_BAD;
            out("%s  IPv4 Tunnel EndPoint: %s, Tunnel ID: 0x%04x, ", p, b.ipv4(0), b.u16(6));
            out("Extended Tunnel ID: %s", b.ipv4(8));
            return BODY_DECODED;
        case 8:
            if (!need(36))
                return BODY_BAD;
            out("%s  IPv6 Tunnel EndPoint: %s, Tunnel ID: 0x%04x, ", p, b.ipv6(0), b.u16(18));
            out("Extended Tunnel ID: %s", b.ipv6(20));
            return BODY_DECODED;
        case 13:
            if (!need(12))
                return BODY_BAD;
            out("%s  IPv4 P2MP LSP ID: %s, Tunnel ID: 0x%04x, ", p, b.ipv4(0), b.u16(6));
            out("Extended Tunnel ID: %s", b.ipv4(8));
            return BODY_DECODED;
        case 14:
            // P2MP ID, reserved, tunnel ID, extended tunnel ID: 24 bytes.
            if (!need(24))
                return BODY_BAD;
            out("%s  IPv6 P2MP LSP ID: 0x%08x, Tunnel ID: 0x%04x, Extended Tunnel ID: %s", p,
                b.u32(0), b.u16(6), b.ipv6(8));
            return BODY_DECODED;
        default:
            return BODY_UNDECODED;
        }
    case 3: // RSVP Hop
        switch (ct) {
        case 1:
        case 3:
            if (!need(8))
                return BODY_BAD;
            out("%s  Previous/Next Interface: %s, Logical Interface Handle: 0x%08x", p, b.ipv4(0),
                b.u32(4));
            return n == 8 ? BODY_DECODED : BODY_UNDECODED;
        case 2:
        case 4:
            if (!need(20))
                return BODY_BAD;
            out("%s  Previous/Next Interface: %s, Logical Interface Handle: 0x%08x", p, b.ipv6(0),
                b.u32(16));
            return BODY_UNDECODED;
        default:
            return BODY_UNDECODED;
        }
    case 4: // Integrity
        if (ct != 1)
            return BODY_UNDECODED;
        return print_integrity(ctx, out, p, b, n, integrity_msg, msg_length);
    case 5: // Time Values
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(4))
            return BODY_BAD;
        out("%s  Refresh Period: %ums", p, b.u32(0));
        return BODY_DECODED;
    case 6: { // Error Spec
        bool v6 = ct == 2 || ct == 4;
        if (ct < 1 || ct > 4)
            return BODY_UNDECODED;
        if (!need(v6 ? 20 : 8))
            return BODY_BAD;
        size_t f = v6 ? 16 : 4;
        uint8_t code = b.u8(f + 1);
        uint16_t value = b.u16(f + 2);
        out("%s  Error Node Address: %s, Flags: [0x%02x]%s  Error Code: %s (%u)", p,
            v6 ? b.ipv6(0) : b.ipv4(0), b.u8(f), p,
            value_to_name(rsvp_error_code_names, "unknown", code), code);
        if (code == 24)
            out(", Error Value: %s (%u)", value_to_name(rsvp_error_routing_names, "unknown", value),
                value);
        else if (v6)
            break;
        else if (code == 28 || code == 125)
            out(", Error Value: %s (%u)", value_to_name(rsvp_error_diffserv_names, "unknown", value),
                value);
        else
            out(", Unknown Error Value (%u)", value);
        return BODY_DECODED;
    }
    case 8: // Style
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(4))
            return BODY_BAD;
        out("%s  Reservation Style: %s, Flags: [0x%02x]", p,
            value_to_name(rsvp_resstyle_names, "Unknown", b.u24(1)), b.u8(0));
        return BODY_DECODED;
    case 9:
    case 12:
    case 13: // IntServ
        if (ct != 2)
            return BODY_UNDECODED;
        return print_intserv(ctx, out, p, b, n);
    case 10: // FilterSpec
    case 11: // Sender Template
        switch (ct) {
        case 1:
            if (!need(8))
                return BODY_BAD;
            out("%s  Source Address: %s, Source Port: %u", p, b.ipv4(0), b.u16(6));
            return BODY_DECODED;
        case 2:
            if (!need(20))
                return BODY_BAD;
            out("%s  Source Address: %s, Source Port: %u", p, b.ipv6(0), b.u16(18));
            return BODY_DECODED;
        case 3:
            if (cls != 10)
                return BODY_UNDECODED;
            if (!need(20))
                return BODY_BAD;
            out("%s  Source Address: %s, Flow Label: %u", p, b.ipv6(0), b.u24(17));
            return BODY_DECODED;
        case 7:
            if (!need(8))
                return BODY_BAD;
            out(cls == 10 ? "%s  Source Address: %s, LSP-ID: 0x%04x"
                          : "%s  IPv4 Tunnel Sender Address: %s, LSP-ID: 0x%04x",
                p, b.ipv4(0), b.u16(6));
            return BODY_DECODED;
        case 8:
            if (cls != 10)
                return BODY_UNDECODED;
            if (!need(20))
                return BODY_BAD;
            out("%s  Source Address: %s, LSP-ID: 0x%04x", p, b.ipv6(0), b.u16(18));
            return BODY_DECODED;
        case 12:
            // Sender, reserved, LSP ID, sub-group originator, reserved,
            // sub-group ID (at 14).
            if (!need(16))
                return BODY_BAD;
            out("%s  IPv4 Tunnel Sender Address: %s, LSP ID: 0x%04x", p, b.ipv4(0), b.u16(6));
            out("%s  Sub-Group Originator ID: %s, Sub-Group ID: 0x%04x", p, b.ipv4(8), b.u16(14));
            return BODY_DECODED;
        case 13:
            if (!need(40))
                return BODY_BAD;
            out("%s  IPv6 Tunnel Sender Address: %s, LSP ID: 0x%04x", p, b.ipv6(0), b.u16(18));
            out("%s  Sub-Group Originator ID: %s, Sub-Group ID: 0x%04x", p, b.ipv6(20), b.u16(38));
            return BODY_DECODED;
        default:
            return BODY_UNDECODED;
        }
    case 15: // Confirm
        if (ct == 1) {
            if (!need(4))
                return BODY_BAD;
            out("%s  IPv4 Receiver Address: %s", p, b.ipv4(0));
            return BODY_DECODED;
        }
        if (ct == 2) {
            if (!need(16))
                return BODY_BAD;
            out("%s  IPv6 Receiver Address: %s", p, b.ipv6(0));
            return BODY_DECODED;
        }
        return BODY_UNDECODED;
    case 16:
    case 34:
    case 35:
    case 129: // labels
        switch (ct) {
        case 1:
            for (uint32_t at = 0; n - at >= 4; at += 4)
                out("%s  Label: %u", p, b.u32(at));
            return BODY_DECODED;
        case 2:
            if (!need(4))
                return BODY_BAD;
            out("%s  Generalized Label: %u", p, b.u32(0));
            return BODY_DECODED;
        case 3:
            if (!need(12))
                return BODY_BAD;
            out("%s  Waveband ID: %u%s  Start Label: %u, Stop Label: %u", p, b.u32(0), p, b.u32(4),
                b.u32(8));
            return BODY_DECODED;
        default:
            return BODY_UNDECODED;
        }
    case 19: { // Label Request
        auto l3 = [&](size_t off) {
            out("%s  L3 Protocol ID: %s", p,
                value_to_name(ethertype_names, "Unknown Protocol (0x%04x)", b.u16(off)));
        };
        switch (ct) {
        case 1:
            for (uint32_t at = 0; n - at >= 4; at += 4)
                l3(at + 2);
            return BODY_DECODED;
        case 2:
            // VPIs are 12 bits, VCIs 16.
            if (!need(12))
                return BODY_BAD;
            l3(2);
            out(",%s merge capability", (b.u8(4) & 0x80) ? "no" : "");
            out("%s  Minimum VPI/VCI: %u/%u", p, b.u16(4) & 0xfff, b.u16(6));
            out("%s  Maximum VPI/VCI: %u/%u", p, b.u16(8) & 0xfff, b.u16(10));
            return BODY_DECODED;
        case 3: {
            if (!need(12))
                return BODY_BAD;
            l3(2);
            unsigned width = (b.u16(4) >> 7) & 3;
            out("%s  Minimum/Maximum DLCI: %u/%u, %s%s bit DLCI", p, b.u32(4) & 0x7fffff,
                b.u32(8) & 0x7fffff, width == 0 ? "10" : "", width == 2 ? "23" : "");
            return BODY_DECODED;
        }
        case 4:
            if (!need(4))
                return BODY_BAD;
            out("%s  LSP Encoding Type: %s (%u)", p,
                value_to_name(gmpls_encoding_names, "Unknown", b.u8(0)), b.u8(0));
            out("%s  Switching Type: %s (%u), Payload ID: %s (0x%04x)", p,
                value_to_name(gmpls_switch_cap_names, "Unknown", b.u8(1)), b.u8(1),
                value_to_name(gmpls_payload_names, "Unknown", b.u16(2)), b.u16(2));
            return BODY_DECODED;
        default:
            return BODY_UNDECODED;
        }
    }
    case 20:
    case 21: // ERO, RRO
        if (ct != 1)
            return BODY_UNDECODED;
        return print_xro(out, p, b, n);
    case 22: // Hello
        if (ct != 1 && ct != 2)
            return BODY_UNDECODED;
        if (!need(8))
            return BODY_BAD;
        out("%s  Source Instance: 0x%08x, Destination Instance: 0x%08x", p, b.u32(0), b.u32(4));
        return BODY_DECODED;
    case 23:
    case 24:
    case 25: // Message ID, Ack, List
        if (ct != 1 && ct != 2)
            return BODY_UNDECODED;
        if (!need(8))
            return BODY_BAD;
        out("%s  Flags [0x%02x], epoch: %u", p, b.u8(0), b.u24(1));
        for (uint32_t at = 4; n - at >= 4; at += 4)
            out("%s    Message-ID 0x%08x (%u)", p, b.u32(at), b.u32(at));
        return BODY_DECODED;
    case 36: { // Label Set
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(4))
            return BODY_BAD;
        uint8_t action = b.u8(0);
        out("%s  Action: %s (%u), Label type: %u", p,
            value_to_name(rsvp_label_set_action_names, "Unknown", action), action, b.u32(0) & 0x7f);
        if (action == 2 || action == 3) {
            if (!need(12))
                return BODY_BAD;
            out("%s  Start range: %u, End range: %u", p, b.u32(4), b.u32(8));
        } else {
            unsigned i = 1;
            for (uint32_t at = 4; n - at >= 4; at += 4)
                out("%s  Subchannel #%u: %u", p, i++, b.u32(at));
        }
        return BODY_DECODED;
    }
    case 50: // Sub-LSP to LSP
        if (ct == 1 && need(4))
            out("%s  Sub-LSP destination address: %s", p, b.ipv4(0));
        else if (ct == 2 && need(16))
            out("%s  Sub-LSP destination address: %s", p, b.ipv6(0));
        else
            return ct == 1 || ct == 2 ? BODY_BAD : BODY_UNDECODED;
        return BODY_DECODED;
    case 63: // Detour
        if (ct != 7)
            return BODY_UNDECODED;
        for (uint32_t at = 0; n - at >= 8; at += 8) {
            out("%s  PLR-ID: %s, ", p, b.ipv4(at));
            out("Avoid-Node-ID: %s", b.ipv4(at + 4));
        }
        return BODY_DECODED;
    case 66:
    case 125: // Class Type
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(4))
            return BODY_BAD;
        out("%s  CT: %u", p, b.u32(0) & 0x7);
        return BODY_DECODED;
    case 131: // Restart Capability
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(8))
            return BODY_BAD;
        out("%s  Restart  Time: %ums, Recovery Time: %ums", p, b.u32(0), b.u32(4));
        return BODY_DECODED;
    case 195: // Notify Request
        if (ct == 1 && need(4))
            out("%s  IPv4 Notify Node Address: %s", p, b.ipv4(0));
        else if (ct == 2 && need(16))
            out("%s  IPv6 Notify Node Address: %s", p, b.ipv6(0));
        else
            return ct == 1 || ct == 2 ? BODY_BAD : BODY_UNDECODED;
        return BODY_DECODED;
    case 196: // Administrative Status
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(4))
            return BODY_BAD;
        out("%s  Flags [%s]", p, bits_to_names(rsvp_admin_status_names, "none", b.u32(0)));
        return BODY_DECODED;
    case 204: { // Properties
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(4))
            return BODY_BAD;
        uint16_t count = b.u16(0), padding = b.u16(2);
        out("%s  TLV count: %u, padding bytes: %u", p, count, padding);
        uint32_t at = 4;
        while (n - at >= padding + 2u) {
            uint8_t type = b.u8(at), len = b.u8(at + 1);
            out("%s    %s TLV (0x%02x), length: %u", p,
                value_to_name(rsvp_properties_tlv_names, "unknown", type), type, len);
            if (len < 2 || len > n - at)
                return BODY_BAD;
            print_unknown_data(ctx, b.at(at + 2), "\n\t\t", len - 2);
            at += len;
        }
        return BODY_DECODED;
    }
    case 205: // Fast Re-Route
        if (ct != 1 && ct != 7)
            return BODY_UNDECODED;
        if (!need(ct == 1 ? 20 : 16))
            return BODY_BAD;
        out("%s  Setup Priority: %u, Holding Priority: %u, Hop-limit: %u, Bandwidth: %.10g Mbps", p,
            b.u8(0), b.u8(1), b.u8(2), (double)b.f32(4) * 8 / 1000000);
        if (ct == 1)
            out("%s  Include-any: 0x%08x, Exclude-any: 0x%08x, Include-all: 0x%08x", p, b.u32(8),
                b.u32(12), b.u32(16));
        else
            out("%s  Include Colors: 0x%08x, Exclude Colors: 0x%08x", p, b.u32(8), b.u32(12));
        return BODY_DECODED;
    case 207: { // Session Attribute
        if (ct != 7)
            return BODY_UNDECODED;
        if (!need(4) || n - 4 < b.u8(3))
            return BODY_BAD;
        out("%s  Session Name: ", p);
        for (uint32_t i = 0; i < b.u8(3); i++)
            safeputchar(ctx, b.u8(4 + i));
        out("%s  Setup Priority: %u, Holding Priority: %u, Flags: [%s] (%#x)", p, b.u8(0), b.u8(1),
            bits_to_names(rsvp_session_attribute_flag_names, "none", b.u8(2)), b.u8(2));
        return BODY_DECODED;
    }
    case 229: // Generalized UNI
        if (ct != 1)
            return BODY_UNDECODED;
        if (!need(4))
            return BODY_BAD;
        return print_gen_uni(out, p, b, n);
    default:
        return BODY_UNDECODED;
    }
    return BODY_DECODED;
}

// The header line of a message or bundle sub-message.
void print_header_line(const printer_out &out, const char *lead, const packet_reader *r,
                       uint32_t length)
{
    uint8_t vf = 0, type = 0, ttl = 0;
    uint16_t sum = 0;
    rd_u8_at(r, 0, &vf);
    rd_u8_at(r, 1, &type);
    rd_be16_at(r, 2, &sum);
    rd_u8_at(r, 4, &ttl);
    out("%sRSVPv%u %s Message (%u), Flags: [%s], length: %u, ttl: %u, checksum: 0x%04x", lead,
        vf >> 4, version_text(rsvp_msg_names, "unknown, type: %u", type), type,
        bits_to_names(rsvp_header_flag_names, "none", vf & 0x0f), length, ttl, sum);
}

} // namespace

void rsvp_clear_checksum(uint8_t *msg) { memset(msg + 2, 0, 2); }

uint32_t rsvp_intserv_print(print_context *ctx, const uint8_t *param, uint32_t left)
{
    printer_out out{ctx, "rsvp_intserv_print"};
    if (left < 4)
        return 0;
    packet_reader r = reader_of_captured(ctx, param);
    uint8_t id = 0, flags = 0;
    uint16_t words = 0;
    if (!rd_u8_at(&r, 0, &id) || !rd_u8_at(&r, 1, &flags) || !rd_be16_at(&r, 2, &words)) {
        out("%s", TRUNC);
        return 0;
    }
    uint32_t len = (uint32_t)words * 4;
    out("\n\t      Parameter ID: %s (%u), length: %u, Flags: [0x%02x]",
        value_to_name(rsvp_intserv_param_names, "unknown", id), id, len, flags);
    if (len > left - 4)
        return 0;
    if (!rd_has_at(&r, 4, len)) {
        out("%s", TRUNC);
        return 0;
    }
    field_reader b{ctx, rd_sub(&r, 4, len)};
    switch (id) {
    case 4:
        if (words == 1)
            out("\n\t\tIS hop count: %u", b.u32(0));
        break;
    case 6:
        if (words == 1)
            out("\n\t\tPath b/w estimate: %.10g Mbps", (double)b.f32(0) / 125000);
        break;
    case 8:
        if (words == 1) {
            out("\n\t\tMinimum path latency: ");
            if (b.u32(0) == 0xffffffff)
                out("don't care");
            else
                out("%u", b.u32(0));
        }
        break;
    case 10:
        if (words == 1)
            out("\n\t\tComposed MTU: %u bytes", b.u32(0));
        break;
    case 127:
        if (words == 5) {
            out("\n\t\tToken Bucket Rate: %.10g Mbps", (double)b.f32(0) / 125000);
            out("\n\t\tToken Bucket Size: %.10g bytes", (double)b.f32(4));
            out("\n\t\tPeak Data Rate: %.10g Mbps", (double)b.f32(8) / 125000);
            out("\n\t\tMinimum Policed Unit: %u bytes", b.u32(12));
            out("\n\t\tMaximum Packet Size: %u bytes", b.u32(16));
        }
        break;
    case 130:
        if (words == 2) {
            out("\n\t\tRate: %.10g Mbps", (double)b.f32(0) / 125000);
            out("\n\t\tSlack Term: %u", b.u32(4));
        }
        break;
    case 133:
    case 134:
    case 135:
    case 136:
        if (words == 1)
            out("\n\t\tValue: %u", b.u32(0));
        break;
    default:
        if (ctx->verbose <= 1)
            print_unknown_data(ctx, b.at(0), "\n\t\t", (int)len);
        break;
    }
    return len + 4;
}

int rsvp_obj_print(print_context *ctx, const uint8_t *msg, uint32_t msg_length,
                   const uint8_t *objects, const char *prefix, uint32_t objects_length,
                   const uint8_t *integrity_msg)
{
    printer_out out{ctx, "rsvp_obj_print"};
    (void)msg;
    packet_reader r = reader_of_captured(ctx, objects);
    uint32_t left = objects_length;
    size_t at = 0;
    while (left >= 4) {
        uint16_t len = 0;
        uint8_t cls = 0, ct = 0;
        if (!rd_be16_at(&r, at, &len) || !rd_u8_at(&r, at + 2, &cls) || !rd_u8_at(&r, at + 3, &ct)) {
            out("\n\t\t%s", TRUNC);
            return -1;
        }
        if (len % 4 != 0) {
            out("%sERROR: object header size %u not a multiple of 4", prefix, len);
            return -1;
        }
        if (len < 4) {
            out("%sERROR: object header too short %u < %lu", prefix, len, 4ul);
            return -1;
        }
        out("%s%s Object (%u) Flags: [%s", prefix, value_to_name(rsvp_obj_names, "Unknown", cls), cls,
            cls < 128 ? "reject" : "ignore");
        if (cls > 128)
            out(" %s", (cls & 0x40) ? "and forward" : "silently");
        out(" if unknown], Class-Type: %s (%u), length: %u",
            value_to_name(rsvp_ctype_names, "Unknown", cls * 256u + ct), ct, len);
        if (len > left) {
            out("%sERROR: object goes past end of objects TLV", prefix);
            return -1;
        }
        if (!rd_has_at(&r, at, len))
            return -1;
        uint32_t n = len - 4u;
        field_reader b{ctx, rd_sub(&r, at + 4, n)};
        body_result res = print_body(ctx, out, prefix, cls, ct, b, n, integrity_msg, msg_length);
        if (res == BODY_BAD)
            return -1;
        if (ctx->verbose > 1 || res == BODY_UNDECODED)
            print_unknown_data(ctx, b.at(0), "\n\t    ", (int)n);
        at += len;
        left -= len;
    }
    return 0;
}

void rsvp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "rsvp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t vf = 0, type = 0;
    uint16_t hlen = 0;
    if (!rd_has(&r, 8)) {
        out("\n\t\t%s", TRUNC);
        return;
    }
    rd_u8_at(&r, 0, &vf);
    rd_u8_at(&r, 1, &type);
    rd_be16_at(&r, 6, &hlen);
    if ((vf >> 4) != 1) {
        out("ERROR: RSVP version %u packet not supported", vf >> 4);
        return;
    }
    if (ctx->verbose < 1) {
        out("RSVPv%u %s Message, length: %u", vf >> 4,
            value_to_name(rsvp_msg_names, "unknown (%u)", type), length);
        return;
    }
    print_header_line(out, "\n\t", &r, hlen);
    if (hlen < 8) {
        out("ERROR: common header too short %u < %lu", hlen, 8ul);
        return;
    }
    uint32_t body_len = hlen - 8u;
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 13:
    case 14:
    case 15:
    case 20:
        rsvp_obj_print(ctx, bytes, hlen, r.cur + 8, "\n\t  ", body_len, bytes);
        break;
    case 12: {
        uint32_t left = body_len;
        size_t at = 8;
        while (left > 0) {
            packet_reader s = rd_sub(&r, at, left);
            uint8_t svf = 0;
            uint16_t slen = 0;
            if (!rd_has(&s, 8)) {
                out("\n\t\t%s", TRUNC);
                return;
            }
            rd_u8_at(&s, 0, &svf);
            rd_be16_at(&s, 6, &slen);
            if ((svf >> 4) != 1) {
                out("ERROR: RSVP version %u packet not supported", svf >> 4);
                return;
            }
            print_header_line(out, "\n\t  ", &s, slen);
            if (slen < 8) {
                out("ERROR: common header too short %u < %lu", slen, 8ul);
                return;
            }
            if (slen > left) {
                out("ERROR: common header too large %u > %u", slen, left);
                return;
            }
            const uint8_t *sub = s.cur;
            if (rsvp_obj_print(ctx, sub, slen, sub + 8, "\n\t    ", slen - 8u, sub) < 0)
                return;
            at += slen;
            left -= slen;
        }
        break;
    }
    default:
        print_unknown_data(ctx, r.cur + 8, "\n\t    ", (int)body_len);
        break;
    }
}

void rsvp_protocol_print(print_context *ctx, const ip_payload *p) { rsvp_print(ctx, p->bytes, p->length); }
