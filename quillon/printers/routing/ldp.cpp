// LDP: a 10-byte PDU header, messages of type, length (from the message
// ID on) and ID, and TLVs of type, length and value. Without -v only the
// first PDU's line; -v the messages and TLVs; -vv also the message dumps.
#include "printers/routing/ldp.h"

#include "engine/addrtoname.h"
#include "engine/names.h"
#include "engine/protocol-tables.h"
#include "engine/reader.h"
#include "printers/routing/bgp-nlri.h"

namespace {

const char NAME[] = "ldp_pdu_print";
const char SNAPSHOT[] = "\n\t\t packet exceeded snapshot";
const char PAST_TLV[] = "\n\t\t TLV contents go past end of TLV";
const uint32_t PDU_HEADER_LEN = 10;

enum {
    MSG_NOTIF = 0x0001,
    MSG_HELLO = 0x0100,
    MSG_INIT = 0x0200,
    MSG_KEEPALIVE = 0x0201,
    MSG_ADDRESS = 0x0300,
    MSG_ADDRESS_WITHDRAW = 0x0301,
    MSG_LABEL_MAPPING = 0x0400,
    MSG_LABEL_WITHDRAW = 0x0402,
};

enum {
    TLV_FEC = 0x0100,
    TLV_ADDRESS_LIST = 0x0101,
    TLV_GENERIC_LABEL = 0x0200,
    TLV_STATUS = 0x0300,
    TLV_COMMON_HELLO = 0x0400,
    TLV_IPV4_TRANSPORT_ADDR = 0x0401,
    TLV_CONFIG_SEQ_NUMBER = 0x0402,
    TLV_IPV6_TRANSPORT_ADDR = 0x0403,
    TLV_COMMON_SESSION = 0x0500,
    TLV_FT_SESSION = 0x0503,
    TLV_MTU = 0x0601,
};

const value_name ldp_msg_names[] = {
    {0x0001, "Notification"},   {0x0100, "Hello"},          {0x0200, "Initialization"},
    {0x0201, "Keepalive"},      {0x0300, "Address"},        {0x0301, "Address Withdraw"},
    {0x0400, "Label Mapping"},  {0x0401, "Label Request"},  {0x0402, "Label Withdraw"},
    {0x0403, "Label Release"},  {0x0404, "Label Abort Request"}, {0, nullptr},
};

const value_name ldp_tlv_names[] = {
    {0x0100, "FEC"},
    {0x0101, "Address List"},
    {0x0103, "Hop Count"},
    {0x0104, "Path Vector"},
    {0x0200, "Generic Label"},
    {0x0201, "ATM Label"},
    {0x0202, "Frame-Relay Label"},
    {0x0300, "Status"},
    {0x0301, "Extended Status"},
    {0x0302, "Returned PDU"},
    {0x0303, "Returned Message"},
    {0x0400, "Common Hello Parameters"},
    {0x0401, "IPv4 Transport Address"},
    {0x0402, "Configuration Sequence Number"},
    {0x0403, "IPv6 Transport Address"},
    {0x0500, "Common Session Parameters"},
    {0x0501, "ATM Session Parameters"},
    {0x0502, "Frame-Relay Session Parameters"},
    {0x0503, "Fault-Tolerant Session Parameters"},
    {0x0600, "Label Request Message ID"},
    {0x0601, "MTU"},
    {0, nullptr},
};

const value_name ldp_fec_names[] = {
    {1, "Wildcard"}, {2, "Prefix"}, {3, "Host address"}, {128, "Martini VC"}, {0, nullptr},
};

const value_name ldp_fec_ifparm_names[] = {
    {1, "MTU"}, {3, "Description"}, {12, "VCCV"}, {0, nullptr},
};

const value_name ldp_vccv_cc_names[] = {
    {1, "PWE3 control word"},
    {2, "MPLS Router Alert Label"},
    {4, "MPLS inner label TTL = 1"},
    {0, nullptr},
};

const value_name ldp_vccv_cv_names[] = {
    {1, "ICMP Ping"}, {2, "LSP Ping"}, {4, "BFD"}, {0, nullptr},
};

bool decodes_tlvs(uint16_t type)
{
    switch (type) {
    case MSG_NOTIF:
    case MSG_HELLO:
    case MSG_INIT:
    case MSG_KEEPALIVE:
    case MSG_ADDRESS:
    case MSG_ADDRESS_WITHDRAW:
    case MSG_LABEL_MAPPING:
    case MSG_LABEL_WITHDRAW:
        return true;
    default:
        return false;
    }
}

// The interface parameters of a Martini VC element, `len` bytes at `off`
// of the value; false when not captured.
bool print_interface_params(print_context *ctx, const printer_out &out, const packet_reader *v,
                            uint32_t off, uint32_t len)
{
    while (len > 0) {
        uint8_t type = 0, plen = 0;
        if (len < 2)
            return true;
        if (!rd_u8_at(v, off, &type) || !rd_u8_at(v, off + 1, &plen))
            return false;
        if (plen < 2 || plen > len)
            return true;
        out("\n\t\tInterface Parameter: %s (0x%02x), len %u",
            value_to_name(ldp_fec_ifparm_names, "Unknown", type), type, plen);
        if (!rd_has_at(v, off, plen))
            return false;
        // MTU and VCCV carry two bytes after the header; shorter ones are
        // dumped as unknown.
        if (type == 1 && plen >= 4) {
            uint16_t mtu = 0;
            rd_be16_at(v, off + 2, &mtu);
            out(": %u", mtu);
        } else if (type == 3) {
            out(": ");
            for (uint32_t i = 2; i < plen; i++) {
                uint8_t c = 0;
                rd_u8_at(v, off + i, &c);
                safeputchar(ctx, c);
            }
        } else if (type == 12 && plen >= 4) {
            uint8_t cc = 0, cv = 0;
            rd_u8_at(v, off + 2, &cc);
            rd_u8_at(v, off + 3, &cv);
            out("\n\t\t  Control Channels (0x%02x) = [%s]", cc,
                bits_to_names(ldp_vccv_cc_names, "none", cc));
            out("\n\t\t  CV Types (0x%02x) = [%s]", cv, bits_to_names(ldp_vccv_cv_names, "none", cv));
        } else {
            print_unknown_data(ctx, v->cur + off + 2, "\n\t\t  ", plen - 2);
        }
        off += plen;
        len -= plen;
    }
    return true;
}

// A FEC value (the first element only); false when not captured.
bool print_fec(print_context *ctx, const printer_out &out, const packet_reader *v, uint32_t len)
{
    uint8_t type = 0;
    if (len < 1) {
        out("%s", PAST_TLV);
        return true;
    }
    if (!rd_u8_at(v, 0, &type))
        return false;
    out("\n\t      %s FEC (0x%02x)", value_to_name(ldp_fec_names, "Unknown", type), type);
    if (type == 2) {
        uint16_t af = 0;
        if (len < 3) {
            out("%s", PAST_TLV);
            return true;
        }
        if (!rd_be16_at(v, 1, &af))
            return false;
        if (af != 1 && af != 2) {
            out(": Address family %u prefix", af);
            return true;
        }
        const char *family = af == 1 ? "IPv4" : "IPv6";
        char buf[100];
        int n = af == 1 ? format_ipv4_prefix(ctx, v->cur + 3, len - 3, buf, sizeof buf)
                        : format_ipv6_prefix(ctx, v->cur + 3, len - 3, buf, sizeof buf);
        if (n == NLRI_ILLEGAL_LENGTH)
            out(": %s prefix (invalid length)", family);
        else if (n == NLRI_PAST_BOUND)
            out(": %s prefix (goes past end of TLV)", family);
        else if (n == NLRI_NOT_CAPTURED)
            return false;
        else
            out(": %s prefix %s", family, buf);
        return true;
    }
    if (type != 128)
        return true;
    // After the element type: 7 bytes up to the group ID, 11 with the VC-ID.
    if (len < 8) {
        out("%s", PAST_TLV);
        return true;
    }
    uint16_t pw = 0;
    uint8_t info_len = 0;
    uint32_t group = 0;
    if (!rd_be16_at(v, 1, &pw) || !rd_u8_at(v, 3, &info_len) || !rd_be32_at(v, 4, &group))
        return false;
    const char *pw_name = value_to_name(l2vpn_encap_names, "Unknown", pw & 0x7fff);
    const char *cw = (pw & 0x8000) ? "" : "no ";
    if (info_len == 0) {
        out(": %s, %scontrol word, group-ID %u, VC-info-length: %u", pw_name, cw, group, info_len);
        return true;
    }
    if (len < 12) {
        out("%s", PAST_TLV);
        return true;
    }
    uint32_t vc_id = 0;
    if (!rd_be32_at(v, 8, &vc_id))
        return false;
    out(": %s, %scontrol word, group-ID %u, VC-ID %u, VC-info-length: %u", pw_name, cw, group, vc_id,
        info_len);
    if (info_len < 4) {
        out(" (invalid, < 4");
        return true;
    }
    uint32_t params = info_len - 4u;
    if (params > len - 12) {
        out("%s", PAST_TLV);
        return true;
    }
    return print_interface_params(ctx, out, v, 12, params);
}

} // namespace

uint32_t ldp_tlv_print(print_context *ctx, const uint8_t *tlv, uint32_t left)
{
    printer_out out{ctx, NAME};
    packet_reader r = reader_of_captured(ctx, tlv);
    uint16_t word = 0, len = 0;
    if (!rd_be16_at(&r, 0, &word) || !rd_be16_at(&r, 2, &len)) {
        out("%s", SNAPSHOT);
        return 0;
    }
    if (left < 4 || len > left - 4) {
        out("\n\t\t TLV contents go past end of message");
        return 0;
    }
    uint16_t type = word & 0x3fff;
    out("\n\t    %s TLV (0x%04x), length: %u, Flags: [%s and %s forward if unknown]",
        value_to_name(ldp_tlv_names, "Unknown", type), type, len,
        (word & 0x8000) ? "continue processing" : "ignore", (word & 0x4000) ? "do" : "don't");
    packet_reader v = rd_sub(&r, 4, len);
    const uint8_t *value = v.cur;
    auto need = [&](uint32_t n) {
        if (len < n) {
            out("%s", PAST_TLV);
            return false;
        }
        return true;
    };
    bool captured = true;
    switch (type) {
    case TLV_FEC:
        captured = print_fec(ctx, out, &v, len);
        break;
    case TLV_ADDRESS_LIST: {
        uint16_t af = 0;
        if (!need(2))
            break;
        if (!rd_be16_at(&v, 0, &af)) {
            captured = false;
            break;
        }
        out("\n\t      Address Family: %s, addresses", value_to_name(address_family_names, "Unknown (%u)", af));
        uint32_t width = af == 1 ? 4 : af == 2 ? 16 : 0;
        for (uint32_t at = 2; width != 0 && len - at >= width; at += width) {
            const uint8_t *a = nullptr;
            if (!rd_bytes_at(&v, at, width, &a)) {
                captured = false;
                break;
            }
            out(" %s", width == 4 ? getname(ctx, a) : getname6(ctx, a));
        }
        break;
    }
    case TLV_GENERIC_LABEL: {
        uint32_t label = 0;
        if (!need(4))
            break;
        captured = rd_be32_at(&v, 0, &label);
        if (captured)
            out("\n\t      Label: %u", label & 0xfffff);
        break;
    }
    case TLV_STATUS: {
        uint32_t status = 0, id = 0;
        if (!need(8))
            break;
        captured = rd_be32_at(&v, 0, &status) && rd_be32_at(&v, 4, &id);
        if (!captured)
            break;
        out("\n\t      Status: 0x%02x, Flags: [%s and %s forward]", status & 0x3fffffff,
            (status & 0x80000000) ? "Fatal error" : "Advisory Notification",
            (status & 0x40000000) ? "do" : "don't");
        if (id != 0)
            out(", causing Message ID: 0x%08x", id);
        break;
    }
    case TLV_COMMON_HELLO: {
        uint16_t hold = 0, flags = 0;
        if (!need(4))
            break;
        captured = rd_be16_at(&v, 0, &hold) && rd_be16_at(&v, 2, &flags);
        if (captured)
            out("\n\t      Hold Time: %us, Flags: [%s Hello%s]", hold,
                (flags & 0x8000) ? "Targeted" : "Link",
                (flags & 0x4000) ? ", Request for targeted Hellos" : "");
        break;
    }
    case TLV_IPV4_TRANSPORT_ADDR: {
        const uint8_t *a = nullptr;
        if (!need(4))
            break;
        captured = rd_bytes_at(&v, 0, 4, &a);
        if (captured)
            out("\n\t      IPv4 Transport Address: %s", getname(ctx, a));
        break;
    }
    case TLV_IPV6_TRANSPORT_ADDR: {
        const uint8_t *a = nullptr;
        if (!need(16))
            break;
        captured = rd_bytes_at(&v, 0, 16, &a);
        if (captured)
            out("\n\t      IPv6 Transport Address: %s", getname6(ctx, a));
        break;
    }
    case TLV_CONFIG_SEQ_NUMBER: {
        uint32_t seq = 0;
        if (!need(4))
            break;
        captured = rd_be32_at(&v, 0, &seq);
        if (captured)
            out("\n\t      Sequence Number: %u", seq);
        break;
    }
    case TLV_COMMON_SESSION: {
        uint16_t version = 0, keepalive = 0, flags = 0;
        if (!need(8))
            break;
        captured = rd_be16_at(&v, 0, &version) && rd_be16_at(&v, 2, &keepalive) &&
                   rd_be16_at(&v, 4, &flags);
        if (captured)
            out("\n\t      Version: %u, Keepalive: %us, Flags: [Downstream %s, Loop Detection %s]",
                version, keepalive, (flags & 0x8000) ? "On Demand" : "Unsolicited",
                (flags & 0x4000) ? "Enabled" : "Disabled");
        break;
    }
    case TLV_FT_SESSION: {
        // Flags, reserved, reconnect timeout and recovery time: 12 bytes.
        uint16_t flags = 0;
        uint32_t reconnect = 0, recovery = 0;
        if (!need(12))
            break;
        captured = rd_be16_at(&v, 0, &flags) && rd_be32_at(&v, 4, &reconnect) &&
                   rd_be32_at(&v, 8, &recovery);
        if (!captured)
            break;
        out("\n\t      Flags: [%sReconnect, %sSave State, %sAll-Label Protection, %s Checkpoint, "
            "%sRe-Learn State]",
            (flags & 0x8000) ? "" : "No ", (flags & 0x8) ? "" : "Don't ", (flags & 0x4) ? "" : "No ",
            (flags & 0x2) ? "Sequence Numbered Label" : "All Labels", (flags & 0x1) ? "" : "Don't ");
        if (reconnect != 0)
            out(", Reconnect Timeout: %ums", reconnect);
        if (recovery != 0)
            out(", Recovery Time: %ums", recovery);
        break;
    }
    case TLV_MTU: {
        uint16_t mtu = 0;
        if (!need(2))
            break;
        captured = rd_be16_at(&v, 0, &mtu);
        if (captured)
            out("\n\t      MTU: %u", mtu);
        break;
    }
    default:
        if (ctx->verbose <= 1)
            print_unknown_data(ctx, value, "\n\t      ", len);
        break;
    }
    if (!captured) {
        out("%s", SNAPSHOT);
        return 0;
    }
    return len + 4u;
}

uint32_t ldp_pdu_print(print_context *ctx, const uint8_t *pdu, uint32_t left)
{
    printer_out out{ctx, NAME};
    packet_reader r = reader_of_captured(ctx, pdu);
    const char *lead = ctx->verbose >= 1 ? "\n\t" : "";
    uint16_t version = 0, pdu_len = 0, space = 0;
    const uint8_t *lsr = nullptr;
    if (!rd_has(&r, PDU_HEADER_LEN)) {
        out("%s", SNAPSHOT);
        return 0;
    }
    rd_be16_at(&r, 0, &version);
    rd_be16_at(&r, 2, &pdu_len);
    rd_bytes_at(&r, 4, 4, &lsr);
    rd_be16_at(&r, 8, &space);
    if (version != 1) {
        out("%sLDP version %u packet not supported", lead, version);
        return 0;
    }
    if (pdu_len < 6) {
        out("%sLDP, pdu-length: %u (too short, < %u)", lead, pdu_len, 6u);
        return 0;
    }
    out("%sLDP, Label-Space-ID: %s:%u, pdu-length: %u", lead, getname(ctx, lsr), space, pdu_len);
    // The PDU must lie within the segment.
    if (pdu_len + 4u > left) {
        out(" (invalid)");
        return 0;
    }
    if (ctx->verbose < 1)
        return 0;
    uint32_t msgs = pdu_len - 6u;
    uint32_t at = PDU_HEADER_LEN;
    while (msgs > 0) {
        uint16_t word = 0, msg_len = 0;
        uint32_t id = 0;
        if (!rd_be16_at(&r, at, &word) || !rd_be16_at(&r, at + 2, &msg_len) ||
            !rd_be32_at(&r, at + 4, &id)) {
            out("%s", SNAPSHOT);
            return 0;
        }
        uint16_t type = word & 0x7fff;
        const char *name = value_to_name(ldp_msg_names, "Unknown", type);
        if (msg_len < 4) {
            out("\n\t  %s Message (0x%04x), length: %u (too short, < %u)", name, type, msg_len, 4u);
            return 0;
        }
        out("\n\t  %s Message (0x%04x), length: %u, Message ID: 0x%08x, Flags: [%s if unknown]", name,
            type, msg_len, id, (word & 0x8000) ? "continue processing" : "ignore");
        // The message must lie within the PDU.
        if (msg_len + 4u > msgs) {
            out(" (invalid)");
            return 0;
        }
        if (!rd_has_at(&r, at, msg_len)) {
            out("%s", SNAPSHOT);
            return 0;
        }
        const uint8_t *body = r.cur + at + 8;
        uint32_t body_len = msg_len - 4u;
        if (decodes_tlvs(type)) {
            uint32_t tlv_at = 0;
            while (body_len - tlv_at > 3) {
                uint32_t n = ldp_tlv_print(ctx, body + tlv_at, body_len - tlv_at);
                if (n == 0)
                    break;
                tlv_at += n;
            }
            if (ctx->verbose > 1)
                print_unknown_data(ctx, body, "\n\t  ", (int)body_len);
        } else if (ctx->verbose >= 1) {
            print_unknown_data(ctx, body, "\n\t  ", (int)body_len);
        }
        at += msg_len + 4u;
        msgs -= msg_len + 4u;
    }
    return pdu_len + 4u;
}

void ldp_print_pdus(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    uint32_t left = length;
    const uint8_t *p = bytes;
    // A PDU of a header alone (a Keepalive's 18 bytes) is a whole PDU too.
    while (left >= PDU_HEADER_LEN) {
        uint32_t n = ldp_pdu_print(ctx, p, left);
        if (n == 0)
            break;
        p = ctx_advance(ctx, p, n);
        if (p == nullptr)
            break;
        left -= n;
    }
}

void ldp_port_print(print_context *ctx, const port_payload *p)
{
    ldp_print_pdus(ctx, p->bytes, p->length);
}
