// ForCES below the top level: LFB selectors, operation TLVs, path data
// with its IDs, table ranges and keys, and the content TLVs (full and
// sparse data, results, key info, nested path data). Path data nests
// through recpdoptlv_print under a nesting guard.
#include "printers/link/forces-path.h"
#include "engine/dump.h"
#include "engine/nesting.h"
#include "engine/reader.h"
#include "printers/link/forces.h"
#include "engine/field-reader.h"

namespace {

const char TRUNC[] = "[|forces]";

const value_name forces_lfb_class_names[] = {
    {0, "Invalid TLV"}, {1, "FEObj LFB"}, {2, "FEProtoObj LFB"}, {0, nullptr},
};

const value_name forces_result_names[] = {
    {0, "SUCCESS"},
    {1, "INVALID HEADER"},
    {2, "LENGTH MISMATCH"},
    {3, "VERSION MISMATCH"},
    {4, "INVALID DESTINATION PID"},
    {5, "LFB UNKNOWN"},
    {6, "LFB NOT FOUND"},
    {7, "LFB INSTANCE ID NOT FOUND"},
    {8, "INVALID PATH"},
    {9, "COMPONENT DOES NOT EXIST"},
    {10, "EXISTS ALREADY"},
    {11, "NOT FOUND"},
    {12, "READ ONLY"},
    {13, "INVALID ARRAY CREATION"},
    {14, "VALUE OUT OF RANGE"},
    {15, "CONTENTS TOO LONG"},
    {16, "INVALID PARAMETERS"},
    {17, "INVALID MESSAGE TYPE"},
    {18, "INVALID FLAGS"},
    {19, "INVALID TLV"},
    {20, "EVENT ERROR"},
    {21, "NOT SUPPORTED"},
    {22, "MEMORY ERROR"},
    {23, "INTERNAL ERROR"},
    {255, "UNSPECIFIED ERROR"},
    {0, nullptr},
};

enum : uint16_t {
    FULLDATA_OK = 0x1,
    SPARSEDATA_OK = 0x2,
    RESULT_OK = 0x4,
    B_KEYIN = 0x8,
    B_APPND = 0x10,
    B_TRNG = 0x20,
};

enum : uint16_t {
    F_TLV_PDAT = 0x110,
    F_TLV_KEYI = 0x111,
    F_TLV_FULD = 0x112,
    F_TLV_SPAD = 0x113,
    F_TLV_REST = 0x114,
};

typedef int (*path_printer)(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);

int recpdoptlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);
int genoptlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);
int pkeyitlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);
int fdatatlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);
int sdatatlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);
int prestlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);
int pdata_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level);

struct optlv_row {
    const char *name;
    uint16_t data_mask;
    path_printer printer;
};

const optlv_row forces_optlv_table[15] = {
    {"Invalid OPTLV", 0, nullptr}, // printed by invoptlv_print
    {" Set", 3, recpdoptlv_print},
    {" SetProp", 3, recpdoptlv_print},
    {" SetResp", 4, recpdoptlv_print},
    {" SetPropResp", 4, recpdoptlv_print},
    {" Del", 0, recpdoptlv_print},
    {" DelResp", 4, recpdoptlv_print},
    {" Get", 0, recpdoptlv_print},
    {" GetProp", 0, recpdoptlv_print},
    {" GetResp", 7, recpdoptlv_print},
    {" GetPropResp", 5, recpdoptlv_print},
    {" Report", 3, recpdoptlv_print},
    {" Commit", 0, nullptr},
    {" RCommit", 4, genoptlv_print},
    {" RTRCOMP", 0, nullptr},
};

struct pd_row {
    uint16_t type;
    const char *name;
    uint16_t data_mask;
    path_printer printer;
};

const pd_row forces_pd_table[] = {
    {F_TLV_KEYI, "KEYINFO TLV", 0, pkeyitlv_print},   {F_TLV_FULD, "FULLDATA TLV", 1, fdatatlv_print},
    {F_TLV_SPAD, "SPARSEDATA TLV", 2, sdatatlv_print}, {F_TLV_REST, "RESULT TLV", 4, prestlv_print},
    {F_TLV_PDAT, "Inner PATH-DATA TLV", 0, recpdoptlv_print},
};

field_reader fields(print_context *ctx, const uint8_t *p, size_t n) { return field_reader{ctx, reader_of(ctx, p, n)}; }

const char *tlv_name(uint16_t type) { return value_to_name(forces_tlv_names, nullptr, type); }

int trunc(print_context *ctx, const char *name)
{
    printer_out{ctx, name}("%s", TRUNC);
    return -1;
}

// `n` bytes at p dumped between "%s[" and "\n%s]\n" with the newline form
// of `level` as the line prefix.
void bracketed_dump(print_context *ctx, const char *name, const uint8_t *p, uint32_t n, int level)
{
    printer_out out{ctx, name};
    const char *ib = forces_indent(level, true);
    out("%s[", ib + 1);
    hex_print_with_offset(ctx, forces_indent(level, true), p, n, 0);
    out("\n%s]\n", forces_indent(level, true) + 1);
}

int invoptlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t, int level)
{
    printer_out out{ctx, "invoptlv_print"};
    if (ctx->verbose >= 3) {
        out("%sData[", forces_indent(level, true) + 1);
        hex_print_with_offset(ctx, forces_indent(level, true), p, length, 0);
        out("%s]\n", forces_indent(level, true));
    }
    return -1;
}

int otlv_print(print_context *ctx, const uint8_t *tlv, uint16_t, int level)
{
    printer_out out{ctx, "otlv_print"};
    if (!ctx_readable(ctx, tlv, 4))
        return trunc(ctx, "otlv_print");
    field_reader h = fields(ctx, tlv, 4);
    uint16_t code = h.u16(0), len = h.u16(2);
    const optlv_row &row = forces_optlv_table[code >= 1 && code <= 14 ? code : 0];
    if (ctx->verbose >= 3)
        out("%sOper TLV %s(0x%x) length %d\n", forces_indent(level, false), row.name, code, len);
    uint32_t d = len - 4u;
    if (d < 8) {
        out("\t\tOper TLV %s(0x%x) length %d\n", row.name, code, len);
        out("\t\tTruncated data size %d minimum required %d\n", (int)d, 8);
        return invoptlv_print(ctx, tlv + 4, d, row.data_mask, level);
    }
    if (code >= 1 && code <= 14 && row.printer != nullptr)
        return row.printer(ctx, tlv + 4, d, row.data_mask, level + 1);
    if (code == 0 || code > 14)
        return invoptlv_print(ctx, tlv + 4, d, row.data_mask, level + 1);
    return 0;
}

int genoptlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level)
{
    printer_out out{ctx, "genoptlv_print"};
    if (!ctx_readable(ctx, p, 4))
        return trunc(ctx, "genoptlv_print");
    field_reader h = fields(ctx, p, 4);
    uint16_t type = h.u16(0), len = h.u16(2);
    out("genoptlvprint - %s TLV type 0x%x len %d\n", tlv_name(type), type, len);
    if (forces_tlv_valid(len, length) != 0) {
        out("\t\t\tInvalid ForCES TLV type=%x", type);
        return -1;
    }
    if (!forces_top_tlv_accepted(type)) {
        out("%s TLV type 0x%x len %d\n", value_to_name(forces_validity_names, nullptr, 0), type, len);
        return -1;
    }
    if (ctx->verbose >= 3)
        out("%s%s, length %d (data length %d Bytes)", forces_indent(level, false), tlv_name(type), len, len - 4);
    return pdata_print(ctx, p + 4, len - 4u, mask, level + 1);
}

int prestlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t, int level)
{
    printer_out out{ctx, "prestlv_print"};
    if (length != 8) {
        out("illegal RESULT-TLV: %d bytes!\n", (int)length - 4);
        return -1;
    }
    if (!ctx_readable(ctx, p + 4, 4))
        return trunc(ctx, "prestlv_print");
    uint8_t code = fields(ctx, p + 4, 1).u8(0);
    if (code >= 24 && code <= 254) {
        out("illegal reserved result code: 0x%x!\n", code);
        return -1;
    }
    if (ctx->verbose >= 3)
        out("%s  Result: %s (code 0x%x)\n", forces_indent(level, false),
            value_to_name(forces_result_names, nullptr, code), code);
    return 0;
}

// A FULLDATA TLV at p: its value (`n` bytes) dumped at verbosity 3.
int fulldata_print(print_context *ctx, const uint8_t *p, uint32_t n, int level)
{
    printer_out out{ctx, "fdatatlv_print"};
    if (!ctx_readable(ctx, p, 4))
        return trunc(ctx, "fdatatlv_print");
    if (fields(ctx, p, 2).u16(0) != F_TLV_FULD) {
        out("Error: expecting FULLDATA!\n");
        return -1;
    }
    if (ctx->verbose < 3)
        return 0;
    bracketed_dump(ctx, "fdatatlv_print", p + 4, n, level + 2);
    return 0;
}

int fdatatlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t, int level)
{
    return fulldata_print(ctx, p, length - 4u, level);
}

// The key ID, then the key TLV, which is itself a FULLDATA TLV: it must
// fit in what follows the key ID, and its value is dumped.
int pkeyitlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t, int level)
{
    printer_out out{ctx, "pkeyitlv_print"};
    if (!ctx_readable(ctx, p + 4, 4))
        return trunc(ctx, "pkeyitlv_print");
    out("%sKeyinfo: Key 0x%x\n", forces_indent(level, false), fields(ctx, p + 4, 4).u32(0));
    const uint8_t *key = p + 8;
    if (!ctx_readable(ctx, key, 4))
        return trunc(ctx, "pkeyitlv_print");
    field_reader h = fields(ctx, key, 4);
    uint16_t type = h.u16(0), len = h.u16(2);
    int rc = forces_tlv_valid(len, length >= 8 ? length - 8 : 0);
    if (rc != 0) {
        out("%s TLV type 0x%x len %d\n", value_to_name(forces_validity_names, nullptr, (uint32_t)rc), type, len);
        return -1;
    }
    return fulldata_print(ctx, key, len - 4u, level);
}

int sdatailv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t, int level)
{
    printer_out out{ctx, "sdatailv_print"};
    uint32_t rest = length;
    if (rest < 8) {
        out("Error: BAD SPARSEDATA-TLV!\n");
        return -1;
    }
    while (rest != 0) {
        if (!ctx_readable(ctx, p, 8))
            return trunc(ctx, "sdatailv_print");
        field_reader h = fields(ctx, p, 8);
        uint32_t id = h.u32(0), len = h.u32(4);
        if (forces_ilv_valid(len, rest) != 0) {
            // What is left, from this ILV's own header.
            bracketed_dump(ctx, "sdatailv_print", p, rest, level + 1);
            return -1;
        }
        if (ctx->verbose >= 3) {
            out("\n%s ILV: type %x length %d\n", forces_indent(level + 1, true) + 1, id, (int)len);
            hex_print_with_offset(ctx, "\t\t[", p + 8, len - 8, 0);
        }
        uint32_t a = forces_aligned(len);
        p += a;
        rest -= a;
    }
    return 0;
}

int sdatatlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level)
{
    printer_out out{ctx, "sdatatlv_print"};
    if (!ctx_readable(ctx, p, 4))
        return trunc(ctx, "sdatatlv_print");
    if (fields(ctx, p, 2).u16(0) != F_TLV_SPAD) {
        out("Error: expecting SPARSEDATA!\n");
        return -1;
    }
    return sdatailv_print(ctx, p + 4, length - 4u, mask, level);
}

void chk_op_type(print_context *ctx, uint16_t type, uint16_t mask, uint16_t row_mask)
{
    printer_out out{ctx, "chk_op_type"};
    if (mask & B_KEYIN) {
        if (type != F_TLV_KEYI)
            out("Based on flags expected KEYINFO TLV!\n");
    } else if ((row_mask & mask) == 0) {
        out("Illegal DATA encoding for type 0x%x programmed %x got %x \n", type, row_mask, mask);
    }
}

// The IDs, range or key, and the first content TLV; the bytes left after
// that TLV, or -1.
int pdatacnt_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t count, uint16_t mask,
                   int level)
{
    printer_out out{ctx, "pdatacnt_print"};
    uint32_t rest = length;
    if ((mask & B_APPND) && ctx->verbose >= 3)
        out("%sTABLE APPEND\n", forces_indent(level, false));
    for (unsigned i = 0; i < count; i++) {
        if (!ctx_readable(ctx, p, 4) || rest < 4)
            return trunc(ctx, "pdatacnt_print");
        if (ctx->verbose >= 3)
            out("%sID#%02u: %d\n", forces_indent(level, false), i + 1, (int)fields(ctx, p, 4).u32(0));
        p += 4;
        rest -= 4;
    }
    if (mask & B_TRNG) {
        if (rest < 12) {
            out("pathlength %d with key/range too short %d\n", (int)rest, 12);
            return -1;
        }
        if (!ctx_readable(ctx, p, 12))
            return trunc(ctx, "pdatacnt_print");
        field_reader f = fields(ctx, p, 12);
        if (ctx->verbose >= 3)
            out("%sTable range: [%d,%d]\n", forces_indent(level, false), (int)f.u32(4), (int)f.u32(8));
        p += 12;
        rest -= 12;
    }
    if (mask & B_KEYIN) {
        if (rest < 12) {
            out("pathlength %d with key/range too short %d\n", (int)rest, 12);
            return -1;
        }
        if (!ctx_readable(ctx, p, 8))
            return trunc(ctx, "pdatacnt_print");
        uint16_t klen = fields(ctx, p, 8).u16(6);
        if (klen < 4) {
            out("key content length %u < %u\n", klen, 4u);
            return -1;
        }
        if (rest - 8 < (uint32_t)klen - 4) {
            out("key content too short\n");
            return -1;
        }
        p += 8 + (klen - 4);
        rest -= 8 + (klen - 4);
    }
    if (rest == 0)
        return 0;
    if (!ctx_readable(ctx, p, 4))
        return trunc(ctx, "pdatacnt_print");
    field_reader h = fields(ctx, p, 4);
    uint16_t type = h.u16(0), len = h.u16(2);
    int rc = forces_tlv_valid(len, rest);
    const pd_row *row = nullptr;
    for (const pd_row &r : forces_pd_table)
        if (r.type == type)
            row = &r;
    if (rc != 0) {
        out("%s Outstanding bytes %d for TLV type 0x%x TLV len %d\n",
            value_to_name(forces_validity_names, nullptr, (uint32_t)rc), (int)rest, type, len);
    } else if (row == nullptr) {
        out("Invalid path data content type 0x%x len %d\n", type, len);
    } else {
        uint32_t pad = forces_aligned(len) - len;
        if (ctx->verbose >= 3 && type != F_TLV_PDAT) {
            if (pad != 0)
                out("%s  %s (Length %d DataLen %d pad %d Bytes)\n", forces_indent(level, false), row->name, len,
                    len - 4, (int)pad);
            else
                out("%s  %s (Length %d DataLen %d Bytes)\n", forces_indent(level, false), row->name, len, len - 4);
        }
        if (type != F_TLV_PDAT)
            chk_op_type(ctx, type, mask, row->data_mask);
        if (row->printer(ctx, p, len + pad, mask, level + 2) == -1)
            return -1;
        return (int)(rest - forces_aligned(len));
    }
    if (len == 0)
        return (int)rest;
    hex_print_with_offset(ctx, "Bad Data val\n\t  [", p, rest, 0);
    out("]\n");
    return -1;
}

int recpdoptlv_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level)
{
    printer_out out{ctx, "recpdoptlv_print"};
    nesting_guard depth;
    if (!depth.ok()) {
        out("%s", nesting_marker);
        return -1;
    }
    uint32_t rest = length;
    while (rest != 0) {
        if (!ctx_readable(ctx, p, 4))
            return trunc(ctx, "recpdoptlv_print");
        field_reader h = fields(ctx, p, 4);
        uint16_t type = h.u16(0), len = h.u16(2);
        if (forces_tlv_valid(len, rest) != 0) {
            out("\n\t\tMessy PATHDATA TLV header, type (0x%x)\n\t\texcess of %d Bytes ", type, (int)rest - (int)len);
            return -1;
        }
        if (ctx->verbose >= 3)
            out("%s%s, length %d (data encapsulated %d Bytes)", forces_indent(level, false), tlv_name(type), len,
                len - 4);
        if (pdata_print(ctx, p + 4, len - 4u, mask, level + 1) == -1)
            return -1;
        uint32_t a = forces_aligned(len);
        p += a;
        rest -= a;
    }
    return 0;
}

int pdata_print(print_context *ctx, const uint8_t *p, uint32_t length, uint16_t mask, int level)
{
    printer_out out{ctx, "pdata_print"};
    if (length < 4 || !ctx_readable(ctx, p, 4)) {
        out("%s", TRUNC);
        return -1;
    }
    field_reader h = fields(ctx, p, 4);
    uint16_t flags = h.u16(0), count = h.u16(2);
    if (ctx->verbose >= 3)
        out("\n%sPathdata: Flags 0x%x ID count %d\n", forces_indent(level, false), flags, count);
    uint32_t rest = length - 4;
    if (rest < 4u * count) {
        out("\t\t\ttruncated IDs expected %uB got %uB\n", 4u * count, rest);
        hex_print_with_offset(ctx, "\t\t\tID Data[", p + 4, rest, 0);
        out("]\n");
        return -1;
    }
    if (flags & 0x1)
        mask |= B_KEYIN;
    if (flags & 0x2)
        mask |= B_TRNG;
    if (flags & 0x4)
        mask |= B_APPND;
    if ((mask & B_KEYIN) && (mask & B_TRNG)) {
        out("\t\t\tIllegal to have both Table ranges and keys\n");
        return -1;
    }
    int more = pdatacnt_print(ctx, p + 4, rest, count, mask, level);
    if (more <= 0)
        return 0;
    return recpdoptlv_print(ctx, p + length - (uint32_t)more, (uint32_t)more, mask, level + 1);
}

} // namespace

int lfbselect_print(print_context *ctx, const uint8_t *value, uint32_t length, uint16_t op_mask, int level)
{
    printer_out out{ctx, "lfbselect_print"};
    if (length <= 16) {
        out("\n\t\ttruncated lfb selector: %d bytes missing! ", 16 - (int)length);
        return -1;
    }
    if (!ctx_readable(ctx, value, 8)) {
        out("%s", TRUNC);
        return -1;
    }
    field_reader f = fields(ctx, value, 8);
    if (ctx->verbose >= 3)
        out("\n%s%s(Classid %x) instance %x\n", forces_indent(level, false),
            value_to_name(forces_lfb_class_names, nullptr, f.u32(0)), f.u32(0), f.u32(4));
    const uint8_t *p = value + 8;
    uint32_t rest = length - 12;
    while (rest != 0) {
        if (!ctx_readable(ctx, p, 4)) {
            out("%s", TRUNC);
            return -1;
        }
        field_reader h = fields(ctx, p, 4);
        uint16_t code = h.u16(0), len = h.u16(2);
        if (forces_tlv_valid(len, rest) != 0) {
            out("\n\t\tMessy oper TLV header, type (0x%x)\n\t\texcess of %d Bytes ", code, (int)rest - (int)len);
            return -1;
        }
        bool allowed = (code >= 1 && code <= 14 && (op_mask & (1u << (code - 1)))) || code >= 0x8000;
        if (allowed) {
            otlv_print(ctx, p, 0, level + 1);
        } else {
            if (ctx->verbose < 3)
                out("\n");
            out("\t\tINValid oper-TLV type 0x%x length %d for this ForCES message\n", code, len);
            invoptlv_print(ctx, p, rest, 0, level + 1);
        }
        uint32_t a = forces_aligned(len);
        p += a;
        rest -= a;
    }
    return 0;
}
