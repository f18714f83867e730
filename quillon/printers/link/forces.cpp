// ForCES: the 24-byte header, the message table and the top-level TLV
// walk, association results and teardown reasons, packet redirects and
// metadata. Truncation prints "[|forces]" and makes the printers return -1;
// forces_print answers -1 with a dump of the whole payload.
#include "printers/link/forces.h"
#include "printers/link/forces-path.h"

#include <string.h>

#include "engine/dump.h"
#include "engine/reader.h"
#include "engine/field-reader.h"

const value_name forces_tlv_names[] = {
    {0, "Invalid TLV"},       {1, "REDIRECT TLV"},     {0x10, "ASResult TLV"},     {0x11, "ASTreason TLV"},
    {0x1000, "LFBselect TLV"}, {0x110, "PATH-DATA TLV"}, {0x111, "KEYINFO TLV"},    {0x112, "FULLDATA TLV"},
    {0x113, "SPARSEDATA TLV"}, {0x114, "RESULT TLV"},    {0x115, "METADATA TLV"},   {0x116, "REDIRECTDATA TLV"},
    {0, nullptr},
};

const value_name forces_validity_names[] = {
    {1, "Invalid total length"}, {2, "xLV too short"}, {3, "xLV too long"}, {4, "data padding missing"},
    {0, nullptr},
};

namespace {

const char TRUNC[] = "[|forces]";

const value_name forces_ack_names[] = {
    {0, "NoACK"}, {1, "SuccessACK"}, {2, "FailureACK"}, {3, "AlwaysACK"}, {0, nullptr},
};
const value_name forces_em_names[] = {
    {0, "EMReserved"},
    {1, "execute-all-or-none"},
    {2, "execute-until-failure"},
    {3, "continue-execute-on-failure"},
    {0, nullptr},
};
const value_name forces_at_names[] = {{0, "Standalone"}, {1, "2PCtransaction"}, {0, nullptr}};
const value_name forces_tp_names[] = {
    {0, "StartofTransaction"}, {1, "MiddleofTransaction"}, {2, "EndofTransaction"}, {3, "abort"}, {0, nullptr},
};

enum : uint8_t {
    ZERO_TTLV = 0x01, // no TLVs
    ZERO_MORE_TTLV = 0x02, // TLVs optional
    ONE_MORE_TTLV = 0x04, // TLVs required
};

// Operation mask bits: bit n - 1 allows operation n.
constexpr uint16_t op(int code) { return (uint16_t)(1u << (code - 1)); }
enum {
    OP_SET = 1, OP_SETPROP, OP_SETRESP, OP_SETPROPRESP, OP_DEL, OP_DELRESP, OP_GET, OP_GETPROP,
    OP_GETRESP, OP_GETPROPRESP, OP_REPORT, OP_COMMIT, OP_RCOMMIT, OP_RTRCOMP,
};

typedef int (*tlv_printer)(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t op_mask,
                           int level);

struct msg_row {
    uint8_t type;
    uint8_t flags; // policy in bits 0-2, the most top-level TLVs in bits 7-4
    uint16_t op_mask;
    const char *name;
    tlv_printer printer;
};

int asrtlv_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t, int level);
int asttlv_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t, int level);
int redirect_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t, int level);

const msg_row forces_msg_table[] = {
    {0, ZERO_TTLV, 0, "Invalid message", nullptr},
    {1, ZERO_MORE_TTLV | 2 << 4, op(OP_REPORT), "Association Setup", lfbselect_print},
    {2, ONE_MORE_TTLV | 1 << 4, 0, "Association TearDown", asttlv_print},
    {3, ONE_MORE_TTLV | 15 << 4, op(OP_SET) | op(OP_SETPROP) | op(OP_DEL) | op(OP_COMMIT) | op(OP_RTRCOMP),
     "Config", lfbselect_print},
    {4, ONE_MORE_TTLV | 15 << 4, op(OP_GET) | op(OP_GETPROP), "Query", lfbselect_print},
    {5, ONE_MORE_TTLV | 1 << 4, op(OP_REPORT), "Event Notification", lfbselect_print},
    {6, ONE_MORE_TTLV | 15 << 4, 0, "Packet Redirect", redirect_print},
    {15, ZERO_TTLV, 0, "HeartBeat", nullptr},
    {17, ONE_MORE_TTLV | 1 << 4, 0, "Association Response", asrtlv_print},
    {19, ONE_MORE_TTLV | 15 << 4, op(OP_SETRESP) | op(OP_SETPROPRESP) | op(OP_DELRESP) | op(OP_RCOMMIT),
     "Config Response", lfbselect_print},
    {20, ONE_MORE_TTLV | 15 << 4, op(OP_GETRESP) | op(OP_GETPROPRESP), "Query Response", lfbselect_print},
};

bool valid_msg_type(uint8_t t) { return (t >= 1 && t <= 6) || t == 15 || (t >= 17 && t <= 20); }

const msg_row *msg_row_of(uint8_t type)
{
    for (const msg_row &r : forces_msg_table)
        if (r.type == type)
            return &r;
    return nullptr;
}

const char *id_class(uint32_t id)
{
    if (id <= 0x3fffffff)
        return "FE";
    if (id <= 0x7fffffff)
        return "CE";
    if (id >= 0xc0000000 && id <= 0xffffffef)
        return "AllMulticast";
    if (id == 0xfffffffd)
        return "AllCEsBroadcast";
    if (id == 0xfffffffe)
        return "AllFEsBroadcast";
    if (id == 0xffffffff)
        return "AllBroadcast";
    return "ForCESreserved";
}

field_reader fields(print_context *ctx, const uint8_t *p, size_t n) { return field_reader{ctx, reader_of(ctx, p, n)}; }

// A 32-bit code checked against `limit` and named, for the association
// result and teardown reason TLVs.
int code_tlv_print(print_context *ctx, const char *name, const uint8_t *value, uint32_t length, int level,
                   const char *what, uint32_t limit, const char *head, const char *const *names, size_t count,
                   const char *unknown)
{
    printer_out out{ctx, name};
    uint32_t dlen = length - 4;
    if (dlen != 4) {
        out("illegal %s-TLV: %d bytes!\n", what, (int)dlen);
        return -1;
    }
    if (!ctx_readable(ctx, value, 4)) {
        out("%s", TRUNC);
        return -1;
    }
    uint32_t code = fields(ctx, value, 4).u32(0);
    if (code > limit) {
        out("illegal %s result code: %d!\n", what, (int)code);
        return -1;
    }
    if (ctx->verbose >= 3) {
        out("%s%s", head, forces_indent(level, false));
        out("%s", code < count ? names[code] : unknown);
        out("(%x)\n%s", code, forces_indent(level, false));
    }
    return 0;
}

int asrtlv_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t, int level)
{
    static const char *const names[] = {"Success ", "FE ID invalid ", "permission denied ", "Unknown "};
    return code_tlv_print(ctx, "asrtlv_print", value, length, level, "ASRresult", 3, "\n", names, 4, "Unknown ");
}

int asttlv_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t, int level)
{
    static const char *const names[] = {"Normal Teardown", "Loss of Heartbeats", "Out of bandwidth",
                                        "Out of Memory", "Application Crash"};
    return code_tlv_print(ctx, "asttlv_print", value, length, level, "ASTresult", 255, "Teardown reason:\n",
                          names, 5, "Unknown Teardown reason");
}

int print_metailv(print_context *ctx, const uint8_t *ilv, int level)
{
    printer_out out{ctx, "print_metailv"};
    field_reader f = fields(ctx, ilv, 8);
    uint32_t len = f.u32(4);
    out("%sMetaID 0x%x length %d\n", forces_indent(level, false), f.u32(0), (int)len);
    if (ctx->verbose >= 3) {
        hex_print_with_offset(ctx, "\t\t[", ilv + 8, len - 8, 0);
        out(" ]\n");
    }
    return 0;
}

int print_metatlv(print_context *ctx, const uint8_t *value, uint32_t length, int level)
{
    printer_out out{ctx, "print_metatlv"};
    uint32_t rest = length - 4;
    out("\n%s METADATA length %d \n", forces_indent(level, false), (int)rest);
    const uint8_t *p = value;
    while (rest != 0) {
        if (!ctx_readable(ctx, p, 8)) {
            out("%s", TRUNC);
            return -1;
        }
        uint32_t ilen = fields(ctx, p, 8).u32(4);
        if (forces_ilv_valid(ilen, rest) != 0)
            return 0;
        print_metailv(ctx, p, level + 1);
        uint32_t a = forces_aligned(ilen);
        p += a;
        rest -= a;
    }
    return 0;
}

int print_reddata(print_context *ctx, const uint8_t *value, uint32_t length, int level)
{
    printer_out out{ctx, "print_reddata"};
    out("\n%s Redirect Data length %d \n", forces_indent(level, false), (int)(length - 4));
    if (ctx->verbose >= 3) {
        out("\t\t[");
        hex_print_with_offset(ctx, "\n\t\t", value, length - 4, 0);
        out("\n\t\t]");
    }
    return 0;
}

int redirect_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t, int level)
{
    printer_out out{ctx, "redirect_print"};
    uint32_t v = length - 4;
    if (v <= 8) {
        out("\n\t\ttruncated Redirect TLV: %d bytes missing! ", (int)(8 - v));
        return -1;
    }
    level++;
    const uint8_t *p = value;
    uint32_t rest = v;
    while (rest != 0) {
        if (!ctx_readable(ctx, p, 4)) {
            out("%s", TRUNC);
            return -1;
        }
        field_reader h = fields(ctx, p, 4);
        uint16_t type = h.u16(0), len = h.u16(2);
        if (forces_tlv_valid(len, rest) != 0) {
            out("Bad Redirect data\n");
            out("\n\t\tMessy Redirect TLV header, type (0x%x)\n\t\texcess of %d Bytes ", type, (int)rest - (int)len);
            return -1;
        }
        if (type == 0x115)
            print_metatlv(ctx, p + 4, len, level);
        else if (type == 0x116)
            print_reddata(ctx, p + 4, len, level);
        else
            out("Unknown REDIRECT TLV 0x%x len %d\n", type, len);
        uint32_t a = forces_aligned(len);
        p += a;
        rest -= a;
    }
    return 0;
}

int forces_type_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const msg_row &row)
{
    printer_out out{ctx, "forces_type_print"};
    uint32_t rest = length - 24;
    if (rest <= 4) {
        if (row.flags & ONE_MORE_TTLV) {
            out("\tTop level TLV Data missing!\n");
            return -1;
        }
        return 0;
    }
    if (row.flags & ZERO_TTLV) {
        out("<0x%x>Illegal Top level TLV!\n", row.flags);
        return -1;
    }
    const uint8_t *p = bytes + 24;
    unsigned limit = row.flags >> 4, walked = 0;
    while (rest != 0) {
        if (!ctx_readable(ctx, p, 4)) {
            out("%s", TRUNC);
            return -1;
        }
        field_reader h = fields(ctx, p, 4);
        uint16_t type = h.u16(0), len = h.u16(2);
        if (forces_tlv_valid(len, rest) != 0)
            break;
        if (!forces_top_tlv_accepted(type)) {
            out("\n\tInvalid ForCES Top TLV type=0x%x", type);
            return -1;
        }
        if (ctx->verbose >= 3)
            out("\t%s, length %d (data length %d Bytes)", value_to_name(forces_tlv_names, nullptr, type), len,
                len - 4);
        if (row.printer(ctx, p + 4, len, row.op_mask, 9) < 0)
            return -1;
        uint32_t a = forces_aligned(len);
        p += a;
        rest -= a;
        if (++walked == limit)
            break;
    }
    if (rest != 0) {
        // The length of the TLV where the walk stopped, when it is there.
        out("\tMess TopTLV header: min %u, total %d advertised ", 4u, (int)rest);
        if (ctx_readable(ctx, p, 4))
            out("%d ", fields(ctx, p, 4).u16(2));
        else
            out("%s ", TRUNC);
        return -1;
    }
    return 0;
}

} // namespace

const char *forces_indent(int level, bool newline)
{
    static char ind_buf[256];
    if (level < 0)
        level = 0;
    if (level > 255)
        level = 255;
    if (newline) {
        ind_buf[0] = '\n';
        int n = level > 0 ? level - 1 : 0;
        memset(ind_buf + 1, ' ', (size_t)n);
        ind_buf[1 + n] = '\0';
    } else {
        memset(ind_buf, ' ', (size_t)level);
        ind_buf[level] = '\0';
    }
    return ind_buf;
}

int forces_xlv_valid(uint32_t length, uint32_t remaining, uint32_t header)
{
    if (remaining < header)
        return 1;
    if (length < header)
        return 2;
    if (length > remaining)
        return 3;
    if (forces_aligned(length) > remaining)
        return 4;
    return 0;
}

bool forces_top_tlv_accepted(uint16_t type)
{
    return type == 1 || type == 0x10 || type == 0x11 || (type >= 0x110 && type <= 0x116) || type == 0x1000;
}

void forces_print(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "forces_print"};
    if (!ctx_readable(ctx, bytes, 24)) {
        out("%s", TRUNC);
        return;
    }
    field_reader h = fields(ctx, bytes, 24);
    uint8_t version = h.u8(0) >> 4, type = h.u8(1);
    uint32_t hlen = (uint32_t)h.u16(2) * 4;
    uint32_t src = h.u32(4), dst = h.u32(8), flags = h.u32(20);
    uint64_t correlator = (uint64_t)h.u32(12) << 32 | h.u32(16);
    const msg_row *row = msg_row_of(type);
    if (!valid_msg_type(type)) {
        out("Invalid ForCES message type %d\n", type);
    } else if (row == nullptr) {
        out("\n\tUnknown ForCES message type=0x%x", type);
    } else {
        out("\n\tForCES %s ", row->name);
        if (length < 24 || hlen < 24 || hlen != length) {
            out("Illegal ForCES pkt len - min %u, total recvd %d, advertised %d ", 24u, (int)length, (int)hlen);
        } else {
            if (ctx->verbose >= 1) {
                out("\n\tForCES Version %d len %uB flags 0x%08x ", version, hlen, flags);
                out("\n\tSrcID 0x%x(%s) DstID 0x%x(%s) Correlator 0x%llx", src, id_class(src), dst, id_class(dst),
                    (unsigned long long)correlator);
            }
            if (ctx->verbose >= 2) {
                uint32_t ack = flags >> 30, prio = (flags >> 27) & 7, em = (flags >> 22) & 3,
                         at = (flags >> 21) & 1, tp = (flags >> 19) & 3;
                out("\n\tForCES flags:\n\t  %s(0x%x), prio=%d, %s(0x%x),\n\t  %s(0x%x), %s(0x%x)\n",
                    value_to_name(forces_ack_names, "ACKUnknown", ack), ack, prio,
                    value_to_name(forces_em_names, "EMUnknown", em), em,
                    value_to_name(forces_at_names, "ATUnknown", at), at,
                    value_to_name(forces_tp_names, "TPUnknown", tp), tp);
                out("\t  Extra flags: rsv(b5-7) 0x%x rsv(b13-31) 0x%x\n", (flags >> 24) & 7, flags & 0x7ffff);
            }
            if (forces_type_print(ctx, bytes, hlen, *row) >= 0) {
                if (ctx->verbose >= 4) {
                    out("\n\t  Raw ForCES message\n\t [");
                    hex_print_with_offset(ctx, "\n\t ", bytes, length, 0);
                    out("\n\t ]");
                }
                out("\n");
                return;
            }
        }
    }
    hex_print_with_offset(ctx, "\n\t[", bytes, length, 0);
    out("\n\t]");
}
