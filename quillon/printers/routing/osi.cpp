// The OSI network layer: NLPID demultiplexer, CLNP and ES-IS.
#include "printers/routing/osi.h"

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/names.h"
#include "engine/nesting.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/link/fr.h"
#include "printers/link/ppp.h"
#include "printers/routing/isis.h"

namespace {

const value_name clnp_pdu_names[] = {
    {1, "Error Report"}, {29, "MD"}, {28, "Data"}, {30, "Echo Request"}, {31, "Echo Response"},
    {0, nullptr},
};

const value_name clnp_flag_names[] = {
    {0x80, "Segmentation permitted"}, {0x40, "more Segments"}, {0x20, "request Error Report"},
    {0, nullptr},
};

const value_name clnp_option_names[] = {
    {0xc1, "Discard Reason"},  {0xcd, "Priority"},        {0xc3, "QoS Maintenance"},
    {0xc5, "Security"},        {0xc8, "Source Routing"},  {0xcb, "Route Recording"},
    {0xcc, "Padding"},         {0, nullptr},
};

const value_name clnp_option_route_names[] = {
    {0xc8, "source routing"}, {0xcb, "recording of route in progress"}, {0, nullptr},
};

const value_name clnp_option_route_type_names[] = {
    {0, "partial"}, {1, "complete"}, {0, nullptr},
};

const value_name clnp_option_scope_names[] = {
    {0x40, "Source Address Specific"}, {0x80, "Destination Address Specific"},
    {0xc0, "Globally unique"},         {0, nullptr},
};

const value_name clnp_option_qos_names[] = {
    {0x20, "reserved"},       {0x10, "sequencing vs. delay"}, {0x08, "congested"},
    {0x04, "delay vs. cost"}, {0x02, "error vs. delay"},      {0x01, "error vs. cost"},
    {0, nullptr},
};

const value_name clnp_error_class_names[] = {
    {0, "General"},   {8, "Address"},        {9, "Source Routeing"}, {10, "Lifetime"},
    {11, "PDU Discarded"}, {12, "Reassembly"}, {0, nullptr},
};

const value_name clnp_error_general_names[] = {
    {0, "Reason not specified"},
    {1, "Protocol procedure error"},
    {2, "Incorrect checksum"},
    {3, "PDU discarded due to congestion"},
    {4, "Header syntax error (cannot be parsed)"},
    {5, "Segmentation needed but not permitted"},
    {6, "Incomplete PDU received"},
    {7, "Duplicate option"},
    {0, nullptr},
};

const value_name clnp_error_address_names[] = {
    {0, "Destination address unreachable"}, {1, "Destination address unknown"}, {0, nullptr},
};

const value_name clnp_error_source_routeing_names[] = {
    {0, "Unspecified source routeing error"},
    {1, "Syntax error in source routeing field"},
    {2, "Unknown address in source routeing field"},
    {3, "Path not acceptable"},
    {0, nullptr},
};

const value_name clnp_error_lifetime_names[] = {
    {0, "Lifetime expired while data unit in transit"},
    {1, "Lifetime expired during reassembly"},
    {0, nullptr},
};

const value_name clnp_error_discarded_names[] = {
    {0, "Unsupported option not specified"},
    {1, "Unsupported protocol version"},
    {2, "Unsupported security option"},
    {3, "Unsupported source routeing option"},
    {4, "Unsupported recording of route option"},
    {0, nullptr},
};

const value_name clnp_error_reassembly_names[] = {
    {0, "Reassembly interference"}, {0, nullptr},
};

// Cause names by error class; classes without a table name every cause
// "Unknown".
const value_name *const clnp_error_cause_tables[16] = {
    clnp_error_general_names,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    clnp_error_address_names,
    clnp_error_source_routeing_names,
    clnp_error_lifetime_names,
    clnp_error_discarded_names,
    clnp_error_reassembly_names,
    nullptr, nullptr, nullptr,
};

const value_name esis_pdu_names[] = {
    {6, "redirect"}, {2, "ESH"}, {4, "ISH"}, {0, nullptr},
};

const value_name esis_option_names[] = {
    {0x81, "Protocols supported"}, {0xc3, "QoS Maintenance"}, {0xc5, "Security"},
    {0xc6, "ES Configuration Time"}, {0xcd, "Priority"}, {0xe1, "Addressk Mask"},
    {0xe2, "SNPA Mask"}, {0, nullptr},
};

const uint8_t NLPID_CLNP = 0x81;
const uint8_t NLPID_ESIS = 0x82;
const uint8_t NLPID_ISIS = 0x83;
const uint32_t FIXED_LEN = 9; // the fixed part of CLNP and ES-IS
const uint8_t CLNP_SEGMENTATION = 0x80;
const uint8_t CLNP_ERROR_REPORT = 1;
const uint8_t CLNP_ECHO_RESPONSE = 31;
const uint8_t ESIS_ESH = 2;
const uint8_t ESIS_ISH = 4;
const uint8_t ESIS_REDIRECT = 6;

// ", " unless -e has shown the NLPID already.
const char *prefix(const print_context *ctx) { return ctx->print_link_header ? "" : ", "; }

// Every captured byte of the PDU as "%02X".
void print_captured_hex(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "print_captured_hex"};
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t c;
    while (rd_u8(&r, &c))
        out("%02X", c);
}

// A length byte and that many address bytes at the reader, inside the
// header bytes left (`left`).
enum class addr_result { ok, no_room, truncated };
addr_result read_counted(packet_reader *r, int *left, uint8_t *len, const uint8_t **addr)
{
    if (*left < 1)
        return addr_result::no_room;
    if (!rd_u8(r, len))
        return addr_result::truncated;
    *left -= 1;
    if (*left < *len)
        return addr_result::no_room;
    if (!rd_bytes(r, *len, addr))
        return addr_result::truncated;
    *left -= *len;
    return addr_result::ok;
}

} // namespace

void osi_print_cksum(print_context *ctx, const uint8_t *pdu, uint16_t checksum, int offset,
                     uint32_t length)
{
    printer_out out{ctx, "osi_print_cksum"};
    if (checksum == 0 || offset < 0 || !ctx_readable(ctx, pdu + offset, 2) ||
        !ctx_readable(ctx, pdu, length) || (uint32_t)offset > length) {
        out(" (unverified)");
        return;
    }
    uint16_t computed = osi_fletcher_checksum(pdu, (uint32_t)offset, length);
    if (computed == checksum)
        out(" (correct)");
    else
        out(" (incorrect should be 0x%04x)", computed);
}

int clnp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "clnp_print"};
    const char TRUNC[] = "[|clnp]";
    // An error report quotes a PDU, which may be an error report too.
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return 1;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t li, version, lifetime, type;
    uint16_t seglen, cksum;
    if (!rd_has(&r, FIXED_LEN)) {
        out("%s", TRUNC);
        return 1;
    }
    rd_u8_at(&r, 1, &li);
    rd_u8_at(&r, 2, &version);
    rd_u8_at(&r, 3, &lifetime);
    rd_u8_at(&r, 4, &type);
    rd_be16_at(&r, 5, &seglen);
    rd_be16_at(&r, 7, &cksum);
    if (!ctx->print_link_header)
        out("CLNP");
    if (version != 1) {
        out("version %d packet not supported", version);
        return 0;
    }
    if (li > length) {
        out(" length indicator(%u) > PDU size (%u)!", li, length);
        return 0;
    }
    if (li < FIXED_LEN) {
        out(" length indicator %u < min PDU size:", li);
        print_captured_hex(ctx, bytes, length);
        return 0;
    }
    rd_skip(&r, FIXED_LEN);
    int left = li - (int)FIXED_LEN;
    uint8_t dst_len, src_len;
    const uint8_t *dst = nullptr, *src = nullptr;
    for (int i = 0; i < 2; i++) {
        addr_result a = i == 0 ? read_counted(&r, &left, &dst_len, &dst)
                               : read_counted(&r, &left, &src_len, &src);
        if (a == addr_result::no_room) {
            out("li < size of fixed part of CLNP header and addresses");
            return 0;
        }
        if (a == addr_result::truncated) {
            out("%s", TRUNC);
            return 1;
        }
    }
    uint8_t pdu_type = type & 0x1f;
    const char *type_name = value_to_name(clnp_pdu_names, "unknown (%u)", pdu_type);
    if (ctx->verbose == 0) {
        out("%s%s", prefix(ctx), isonsap_string(ctx, src, src_len));
        out(" > %s, %s, length %u", isonsap_string(ctx, dst, dst_len), type_name, length);
        return 1;
    }
    out("%slength %u", prefix(ctx), length);
    out("\n\t%s PDU, hlen: %u, v: %u, lifetime: %u.%us, Segment PDU length: %u, checksum: 0x%04x",
        type_name, li, version, lifetime / 2, (lifetime % 2) * 5, seglen, cksum);
    osi_print_cksum(ctx, bytes, cksum, 7, li);
    out("\n\tFlags [%s]", bits_to_names(clnp_flag_names, "none", type & 0xe0));
    out("\n\tsource address (length %u): %s", src_len, isonsap_string(ctx, src, src_len));
    out("\n\tdest   address (length %u): %s", dst_len, isonsap_string(ctx, dst, dst_len));

    if (type & CLNP_SEGMENTATION) {
        uint16_t duid, offset, total;
        if (left < 6) {
            out("li < size of fixed part of CLNP header, addresses, and segment part");
            return 0;
        }
        if (!rd_be16_at(&r, 0, &duid) || !rd_be16_at(&r, 2, &offset) ||
            !rd_be16_at(&r, 4, &total)) {
            out("%s", TRUNC);
            return 1;
        }
        out("\n\tData Unit ID: 0x%04x, Segment Offset: %u, Total PDU Length: %u", duid, offset,
            total);
        rd_skip(&r, 6);
        left -= 6;
    }

    while (left >= 2) {
        uint8_t code, olen;
        if (!rd_u8_at(&r, 0, &code) || !rd_u8_at(&r, 1, &olen)) {
            out("%s", TRUNC);
            return 1;
        }
        left -= 2;
        if (olen > left) {
            out(", opt (%d) too long", code);
            return 0;
        }
        packet_reader v = rd_sub(&r, 2, olen);
        if (rd_left(&v) < olen) {
            out("%s", TRUNC);
            return 1;
        }
        const uint8_t *value = v.cur;
        rd_skip(&r, 2 + (size_t)olen);
        left -= olen;
        out("\n\t  %s Option #%u, length %u, value: ",
            value_to_name(clnp_option_names, "Unknown", code), code, olen);
        uint8_t v0 = 0, v1 = 0;
        rd_u8_at(&v, 0, &v0);
        rd_u8_at(&v, 1, &v1);
        unsigned need = 0;
        switch (code) {
        case 0xc1: case 0xc3: case 0xcd:
            need = 1;
            break;
        case 0xc5: case 0xc8: case 0xcb:
            need = 2;
            break;
        default:
            break;
        }
        if (olen < need) {
            out(", bad opt len");
            return 0;
        }
        switch (code) {
        case 0xc1: {
            unsigned cls = v0 >> 4, cause = v0 & 0x0f;
            out("\n\t    Class: %s Error (0x%01x), %s (0x%01x)",
                value_to_name(clnp_error_class_names, "Unknown", cls), cls,
                value_to_name(clnp_error_cause_tables[cls], "Unknown", cause), cause);
            break;
        }
        case 0xc3:
            out("\n\t    Format Code: %s",
                value_to_name(clnp_option_scope_names, "Reserved", v0 & 0xc0));
            if (v0 >= 0xc0)
                out("\n\t    QoS Flags [%s]", bits_to_names(clnp_option_qos_names, "none", v0 & 0x3f));
            break;
        case 0xc5:
            out("\n\t    Format Code: %s, Security-Level %u",
                value_to_name(clnp_option_scope_names, "Reserved", v0 & 0xc0), v1);
            break;
        case 0xc8:
        case 0xcb: {
            out("%s %s", value_to_name(clnp_option_route_type_names, "Unknown", v0),
                value_to_name(clnp_option_route_names, "Unknown Option %u", code));
            if (v1 == 0) {
                out(" Bad NSAP offset (0)");
                break;
            }
            unsigned pos = v1 - 1u;
            if (pos > olen) {
                out(" Bad NSAP offset (past end of option)");
                break;
            }
            while (pos < olen) {
                uint8_t alen = 0;
                rd_u8_at(&v, pos, &alen);
                if (pos + 1u + alen > olen) {
                    out("\n\t    NSAP address goes past end of option");
                    break;
                }
                if (alen > 0)
                    out("\n\t    NSAP address (length %u): %s", alen,
                        isonsap_string(ctx, value + pos + 1, alen));
                pos += 1u + alen;
            }
            break;
        }
        case 0xcc:
            out("padding data");
            break;
        case 0xcd:
            out("0x%1x", v0 & 0x0f);
            break;
        default:
            print_unknown_data(ctx, value, "\n\t  ", olen);
            break;
        }
        if (ctx->verbose > 1)
            print_unknown_data(ctx, value, "\n\t  ", olen);
    }

    const uint8_t *after = bytes + li;
    uint8_t next;
    if ((pdu_type == CLNP_ERROR_REPORT || pdu_type == CLNP_ECHO_RESPONSE) &&
        ctx_readable(ctx, after, 1)) {
        packet_reader a = reader_of_captured(ctx, after);
        rd_u8_at(&a, 0, &next);
        if (next == NLPID_CLNP) {
            out("\n\t-----original packet-----\n\t");
            clnp_print(ctx, after, length - li);
            return 1;
        }
    }
    if (length > li) {
        out("\n\t  undecoded non-header data, length %u", length - li);
        print_unknown_data(ctx, after, "\n\t  ", (int)(length - li));
    }
    return 1;
}

void esis_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "esis_print"};
    const char TRUNC[] = "[|esis]";
    if (!ctx->print_link_header)
        out("ES-IS");
    if (length <= 2) {
        out("%s", ctx->quiet ? "bad pkt!" : "no header at all!");
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t nlpid, li, version, type;
    uint16_t holdtime, cksum;
    if (!rd_has(&r, FIXED_LEN)) {
        out("%s", TRUNC);
        return;
    }
    rd_u8_at(&r, 0, &nlpid);
    rd_u8_at(&r, 1, &li);
    rd_u8_at(&r, 2, &version);
    rd_u8_at(&r, 4, &type);
    rd_be16_at(&r, 5, &holdtime);
    rd_be16_at(&r, 7, &cksum);
    type &= 0x1f;
    if (nlpid != NLPID_ESIS) {
        out(" nlpid 0x%02x packet not supported", nlpid);
        return;
    }
    if (version != 1) {
        out(" version %d packet not supported", version);
        return;
    }
    if (li > length) {
        out(" length indicator(%u) > PDU size (%u)!", li, length);
        return;
    }
    if (li < 11) {
        out(" length indicator %u < min PDU size:", li);
        print_captured_hex(ctx, bytes, length);
        return;
    }
    if (ctx->verbose == 0) {
        out("%s%s, length %u", prefix(ctx), value_to_name(esis_pdu_names, "unknown type (%u)", type),
            length);
        return;
    }
    out("%slength %u\n\t%s (%u)", prefix(ctx), length,
        value_to_name(esis_pdu_names, "unknown type: %u", type), type);
    out(", v: %u%s", version, "");
    out(", checksum: 0x%04x", cksum);
    osi_print_cksum(ctx, bytes, cksum, 7, li);
    out(", holding time: %us, length indicator: %u", holdtime, li);
    if (ctx->verbose > 1)
        print_unknown_data(ctx, bytes, "\n\t", (int)FIXED_LEN);

    rd_skip(&r, FIXED_LEN);
    int left = li - (int)FIXED_LEN;
    uint8_t len;
    const uint8_t *addr;
    switch (type) {
    case ESIS_ESH: {
        const char BAD[] = ", bad esh/li";
        uint8_t count;
        if (left < 1) {
            out("%s", BAD);
            return;
        }
        if (!rd_u8(&r, &count)) {
            out("%s", TRUNC);
            return;
        }
        left--;
        out("\n\t  Number of Source Addresses: %u", count);
        for (unsigned i = 0; i < count; i++) {
            addr_result a = read_counted(&r, &left, &len, &addr);
            if (a != addr_result::ok) {
                out("%s", a == addr_result::no_room ? BAD : TRUNC);
                return;
            }
            out("\n\t  NET (length: %u): %s", len, isonsap_string(ctx, addr, len));
        }
        break;
    }
    case ESIS_ISH: {
        addr_result a = read_counted(&r, &left, &len, &addr);
        if (a != addr_result::ok) {
            out("%s", a == addr_result::no_room ? ", bad ish/li" : TRUNC);
            return;
        }
        out("\n\t  NET (length: %u): %s", len, isonsap_string(ctx, addr, len));
        break;
    }
    case ESIS_REDIRECT: {
        const char BAD[] = ", bad redirect/li";
        uint8_t snpa_len, net_len;
        const uint8_t *snpa, *net;
        addr_result a = read_counted(&r, &left, &len, &addr);
        if (a != addr_result::ok) {
            out("%s", a == addr_result::no_room ? BAD : TRUNC);
            return;
        }
        out("\n\t  %s", isonsap_string(ctx, addr, len));
        a = read_counted(&r, &left, &snpa_len, &snpa);
        if (a == addr_result::ok)
            a = read_counted(&r, &left, &net_len, &net);
        if (a != addr_result::ok) {
            out("%s", a == addr_result::no_room ? BAD : TRUNC);
            return;
        }
        out("\n\t  SNPA (length: %u): %s", snpa_len,
            snpa_len == 6 ? etheraddr_string(ctx, snpa)
                          : linkaddr_string(ctx, snpa, ADDR_KIND_OTHER, snpa_len));
        if (net_len != 0)
            out("\n\t  NET (length: %u) %s", net_len, isonsap_string(ctx, net, net_len));
        break;
    }
    default:
        if (ctx->verbose == 1)
            print_unknown_data(ctx, r.cur, "\n\t  ", (int)ctx_captured(ctx, r.cur));
        return;
    }

    while (left > 0) {
        uint8_t code, olen;
        if (left < 2) {
            out(", bad opts/li");
            return;
        }
        if (!rd_u8_at(&r, 0, &code) || !rd_u8_at(&r, 1, &olen)) {
            out("%s", TRUNC);
            return;
        }
        left -= 2;
        if (olen > left) {
            out(", opt (%d) too long", code);
            return;
        }
        rd_skip(&r, 2);
        const uint8_t *value = r.cur;
        out("\n\t  %s Option #%u, length %u, value: ",
            value_to_name(esis_option_names, "Unknown", code), code, olen);
        if (code == 0x81) {
            for (unsigned i = 0; i < olen; i++) {
                uint8_t n;
                if (!rd_u8_at(&r, i, &n)) {
                    out("%s", TRUNC);
                    return;
                }
                out("%s (0x%02x)%s", value_to_name(nlpid_names, "unknown", n), n,
                    i + 1 < olen ? ", " : "");
            }
        } else if (code == 0xc6) {
            uint16_t t;
            if (olen != 2) {
                out("(bad length)");
            } else if (!rd_be16_at(&r, 0, &t)) {
                out("%s", TRUNC);
                return;
            } else {
                out("%us", t);
            }
        } else {
            print_unknown_data(ctx, value, "\n\t  ", olen);
        }
        if (ctx->verbose > 1)
            print_unknown_data(ctx, value, "\n\t  ", olen);
        if (!rd_skip(&r, olen)) {
            out("%s", TRUNC);
            return;
        }
        left -= olen;
    }
}

void isoclns_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "isoclns_print"};
    // OSI carries PPP and PPP carries OSI; MPLS and Frame Relay carry both.
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return;
    }
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t nlpid;
    if (length == 0 || !rd_u8_at(&r, 0, &nlpid)) {
        out("|OSI");
        return;
    }
    if (ctx->print_link_header)
        out("OSI NLPID %s (0x%02x): ", value_to_name(nlpid_names, "Unknown", nlpid), nlpid);
    switch (nlpid) {
    case 0x00:
        out("%slength: %u", prefix(ctx), length);
        return;
    case 0x08:
        q933_print(ctx, bytes + 1, length - 1);
        return;
    case NLPID_CLNP:
        if (!clnp_print(ctx, bytes, length))
            print_unknown_data(ctx, bytes, "\n\t", (int)length);
        return;
    case NLPID_ESIS:
        esis_print(ctx, bytes, length);
        return;
    case NLPID_ISIS:
        if (!isis_print(ctx, bytes, length))
            print_unknown_data(ctx, bytes, "\n\t", (int)length);
        return;
    case 0x8e:
        ip6_print(ctx, bytes + 1, length - 1);
        return;
    case 0xcc:
        ip_print(ctx, bytes + 1, length - 1);
        return;
    case 0xcf:
        ppp_print(ctx, bytes + 1, length - 1);
        return;
    default:
        break;
    }
    if (!ctx->print_link_header)
        out("OSI NLPID 0x%02x unknown", nlpid);
    out("%slength: %u", prefix(ctx), length);
    if (length > 1)
        print_unknown_data(ctx, bytes, "\n\t", (int)length);
}

void osi_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    printer_out out{ctx, "isoclns_print"};
    if (p->length == 0 || p->caplen == 0) {
        out(" [|osi]");
        return;
    }
    isoclns_print(ctx, p->bytes + 1, p->length - 1);
}

bool osi_llc_print(print_context *ctx, const llc_payload *p)
{
    if (p->control != 0x03)
        return false;
    isoclns_print(ctx, p->bytes, p->length);
    return true;
}
