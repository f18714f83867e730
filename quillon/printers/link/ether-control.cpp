// Small protocols straight over Ethernet: Realtek's remote control protocol
// (RRCP), the EPON multi-point control protocol (MPCP) and the Ethernet
// configuration testing (loopback) protocol.
#include "printers/link/ether-control.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

const value_name rrcp_protocol_names[] = {{1, "RRCP"}, {2, "RRCP-REP"}, {0, nullptr}};
const value_name rrcp_opcode_names[] = {{0, "hello"}, {1, "get"}, {2, "set"}, {0, nullptr}};

const value_name mpcp_opcode_names[] = {
    {1, "Pause"}, {2, "Gate"}, {3, "Report"}, {4, "Register Request"}, {5, "Register"},
    {6, "Register ACK"}, {0, nullptr},
};
const value_name mpcp_gate_flag_names[] = {
    {0x08, "Discovery"},      {0x10, "Force Grant #1"}, {0x20, "Force Grant #2"},
    {0x40, "Force Grant #3"}, {0x80, "Force Grant #4"}, {0, nullptr},
};
const value_name mpcp_report_bitmap_names[] = {
    {0x01, "Q0"}, {0x02, "Q1"}, {0x04, "Q2"}, {0x08, "Q3"}, {0x10, "Q4"},
    {0x20, "Q5"}, {0x40, "Q6"}, {0x80, "Q7"}, {0, nullptr},
};
const value_name mpcp_reg_req_flag_names[] = {{1, "Register"}, {3, "De-Register"}, {0, nullptr}};
const value_name mpcp_reg_flag_names[] = {
    {1, "Re-Register"}, {2, "De-Register"}, {3, "ACK"}, {4, "NACK"}, {0, nullptr},
};
const value_name mpcp_reg_ack_flag_names[] = {{0, "NACK"}, {1, "ACK"}, {0, nullptr}};

const value_name loopback_function_names[] = {{1, "Reply"}, {2, "Forward Data"}, {0, nullptr}};

namespace {

#define RRCP_OPCODE_MASK 0x7f
#define RRCP_ISREPLY 0x80
#define RRCP_PROTO_RRCP 1
#define RRCP_PROTO_REP 2
#define RRCP_OP_HELLO 0
#define RRCP_OP_GET 1
#define RRCP_OP_SET 2

#define MPCP_PAUSE 1
#define MPCP_GATE 2
#define MPCP_REPORT 3
#define MPCP_REG_REQ 4
#define MPCP_REG 5
#define MPCP_REG_ACK 6

#define LOOPBACK_REPLY 1
#define LOOPBACK_FWDDATA 2

} // namespace

void rrcp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
                const link_address_info *src, const link_address_info *dst)
{
    printer_out out{ctx, "rrcp_print"};
    (void)length;
    packet_reader r = reader_of_captured(ctx, bytes);
    uint8_t proto, opcode_byte;
    if (!rd_u8_at(&r, 0, &proto) || !rd_u8_at(&r, 1, &opcode_byte))
        goto trunc;
    {
        uint8_t opcode = opcode_byte & RRCP_OPCODE_MASK;
        if (src != nullptr && dst != nullptr && src->address != nullptr && dst->address != nullptr) {
            out("%s > ", src->formatter(ctx, src->address));
            out("%s, ", dst->formatter(ctx, dst->address));
        }
        out("%s %s", value_to_name(rrcp_protocol_names, "RRCP-0x%02x", proto),
            (opcode_byte & RRCP_ISREPLY) ? "reply" : "query");
        if (proto == RRCP_PROTO_RRCP)
            out(": %s", value_to_name(rrcp_opcode_names, "unknown opcode (0x%02x)", opcode));
        if (opcode == RRCP_OP_GET || opcode == RRCP_OP_SET) {
            uint16_t addr;
            uint32_t data;
            if (!rd_le16_at(&r, 4, &addr) || !rd_le32_at(&r, 6, &data))
                goto trunc;
            out(" addr=0x%04x, data=0x%08x", addr, data);
        }
        if (proto == RRCP_PROTO_RRCP) {
            uint16_t auth;
            if (!rd_be16_at(&r, 2, &auth))
                goto trunc;
            out(", auth=0x%04x", auth);
            if (opcode == RRCP_OP_HELLO) {
                if (opcode_byte & RRCP_ISREPLY) {
                    uint8_t down, up;
                    const uint8_t *mac = nullptr;
                    uint16_t chip;
                    uint32_t vendor;
                    if (!rd_u8_at(&r, 4, &down) || !rd_u8_at(&r, 5, &up) ||
                        !rd_bytes_at(&r, 6, 6, &mac) || !rd_be16_at(&r, 12, &chip) ||
                        !rd_be32_at(&r, 14, &vendor))
                        goto trunc;
                    out(" downlink_port=%d, uplink_port=%d, uplink_mac=%s, vendor_id=%08x ,chip_id=%04x ",
                        down, up, etheraddr_string(ctx, mac), vendor, chip);
                }
                return;
            }
        }
        if (opcode == RRCP_OP_GET || opcode == RRCP_OP_SET || proto == RRCP_PROTO_REP) {
            uint32_t c1, c2;
            if (!rd_be32_at(&r, 10, &c1) || !rd_be32_at(&r, 14, &c2))
                goto trunc;
            out(", cookie=0x%08x%08x ", c2, c1);
        }
        return;
    }
trunc:
    out("[|rrcp]");
}

void mpcp_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "mpcp_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t opcode;
    uint32_t timestamp;
    if (!rd_be16(&r, &opcode) || !rd_be32(&r, &timestamp))
        goto trunc;
    out("MPCP, Opcode %s", value_to_name(mpcp_opcode_names, "Unknown (%u)", opcode));
    if (opcode != MPCP_PAUSE)
        out(", Timestamp %u ticks", timestamp);
    out(", length %u", length);
    if (!ctx->verbose)
        return;
    switch (opcode) {
    case MPCP_PAUSE:
        break;
    case MPCP_GATE: {
        uint8_t flags;
        if (!rd_u8(&r, &flags))
            goto trunc;
        unsigned grants = flags & 0x07;
        out("\n\tGrant Numbers %u, Flags [ %s ]", grants,
            bits_to_names(mpcp_gate_flag_names, "?", flags & ~0x07u));
        for (unsigned i = 1; i <= grants; i++) {
            uint32_t start;
            uint16_t duration;
            if (!rd_be32(&r, &start) || !rd_be16(&r, &duration))
                goto trunc;
            out("\n\tGrant #%u, Start-Time %u ticks, duration %u ticks", i, start, duration);
        }
        uint16_t sync;
        if (!rd_be16(&r, &sync))
            goto trunc;
        out("\n\tSync-Time %u ticks", sync);
        break;
    }
    case MPCP_REPORT: {
        uint8_t sets;
        if (!rd_u8(&r, &sets))
            goto trunc;
        out("\n\tTotal Queue-Sets %u", sets);
        for (unsigned s = 1; s <= sets; s++) {
            uint8_t bitmap;
            if (!rd_u8(&r, &bitmap))
                goto trunc;
            out("\n\t  Queue-Set #%u, Report-Bitmap [ %s ]", s,
                bits_to_names(mpcp_report_bitmap_names, "Unknown", bitmap));
            for (unsigned k = 0; k < 8; k++) {
                if (!(bitmap & (1u << k)))
                    continue;
                uint16_t duration;
                if (!rd_be16(&r, &duration))
                    goto trunc;
                out("\n\t    Q%u Report, Duration %u ticks", k, duration);
            }
        }
        break;
    }
    case MPCP_REG_REQ: {
        uint8_t flags, pending;
        if (!rd_u8_at(&r, 0, &flags) || !rd_u8_at(&r, 1, &pending))
            goto trunc;
        out("\n\tFlags [ %s ], Pending-Grants %u",
            value_to_name(mpcp_reg_req_flag_names, "Reserved", flags), pending);
        break;
    }
    case MPCP_REG: {
        uint16_t port, sync;
        uint8_t flags, pending;
        if (!rd_be16_at(&r, 0, &port) || !rd_u8_at(&r, 2, &flags) || !rd_be16_at(&r, 3, &sync) ||
            !rd_u8_at(&r, 5, &pending))
            goto trunc;
        out("\n\tAssigned-Port %u, Flags [ %s ]\n\tSync-Time %u ticks, Echoed-Pending-Grants %u", port,
            value_to_name(mpcp_reg_flag_names, "Reserved", flags), sync, pending);
        break;
    }
    case MPCP_REG_ACK: {
        uint8_t flags;
        uint16_t port, sync;
        if (!rd_u8_at(&r, 0, &flags) || !rd_be16_at(&r, 1, &port) || !rd_be16_at(&r, 3, &sync))
            goto trunc;
        out("\n\tEchoed-Assigned-Port %u, Flags [ %s ]\n\tEchoed-Sync-Time %u ticks", port,
            value_to_name(mpcp_reg_ack_flag_names, "Reserved", flags), sync);
        break;
    }
    default:
        print_unknown_data(ctx, bytes, "\n\t", (int)length);
        break;
    }
    return;
trunc:
    out("\n\t[|MPCP]");
}

namespace {

// " (invalid)", then the marker when the frame's rest is not captured.
void loopback_invalid(const printer_out &out, const uint8_t *at, uint32_t rest)
{
    out("%s", " (invalid)");
    if (!ctx_readable(out.ctx, at, rest))
        out("%s", " [|loopback]");
}

} // namespace

void loopback_message_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "loopback_message_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t function;
    if (length < 2) {
        loopback_invalid(out, bytes, length);
        return;
    }
    if (!rd_le16_at(&r, 0, &function))
        goto trunc;
    out(", %s", value_to_name(loopback_function_names, " invalid (%u)", function));
    {
        uint32_t used = 2;
        switch (function) {
        case LOOPBACK_REPLY: {
            if (length < 4) {
                loopback_invalid(out, bytes + 2, length - 2);
                return;
            }
            uint16_t receipt;
            if (!rd_le16_at(&r, 2, &receipt))
                goto trunc;
            out(", receipt number %u", receipt);
            out(", data (%u octets)", length - 4);
            used = 4;
            break;
        }
        case LOOPBACK_FWDDATA: {
            if (length < 8) {
                loopback_invalid(out, bytes + 2, length - 2);
                return;
            }
            const uint8_t *mac = nullptr;
            if (!rd_bytes_at(&r, 2, 6, &mac))
                goto trunc;
            out(", forwarding address %s", etheraddr_string(ctx, mac));
            out(", data (%u octets)", length - 8);
            used = 8;
            break;
        }
        default:
            break;
        }
        if (!rd_has_at(&r, used, length - used))
            goto trunc;
        return;
    }
trunc:
    out("%s", " [|loopback]");
}

void loopback_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "loopback_print"};
    packet_reader r = reader_of_captured(ctx, bytes);
    out("Loopback");
    if (length < 2) {
        loopback_invalid(out, bytes, length);
        return;
    }
    uint16_t skip;
    if (!rd_le16_at(&r, 0, &skip)) {
        out("%s", " [|loopback]");
        return;
    }
    out(", skipCount %u", skip);
    if (skip & 0x7)
        out(" (bogus)");
    if (skip > length - 2) {
        loopback_invalid(out, bytes + 2, length - 2);
        return;
    }
    loopback_message_print(ctx, bytes + 2 + skip, length - skip - 2);
}

void rrcp_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    rrcp_print(ctx, p->bytes, p->length, p->src, p->dst);
}

void mpcp_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    mpcp_print(ctx, p->bytes, p->length);
}

void loopback_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    loopback_print(ctx, p->bytes, p->length);
}
