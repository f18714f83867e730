/* Link-layer header offsets and field loads.
 *
 * input: the handle's link type; layer-relative field addresses;
 * output: the offsets of compile_context, load statements and comparison
 *         blocks;
 * entry points: init_link_offsets, insert_offset_computations,
 *         gen_ppi_wlan_check, gen_load_field, gen_compare_*. */
#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

#include <initializer_list>

namespace {

struct link_row {
    int type_field;   /* fixed part of link_type_field; -1: none */
    int payload;      /* fixed part of link_payload; -1: none */
    int network;      /* network_offset; -1: none */
    int nosnap;       /* network_offset_nosnap; -1: none */
    int variable;     /* 1: payload variable; 2: link header and payload variable */
};

constexpr int NONE = -1;

bool row_for(int dlt, uint32_t fddi_pad, link_row *row)
{
    switch (dlt) {
    case 0: case 108: *row = {0, 4, 0, 0, 0}; return true;
    case 1: *row = {12, 14, 0, 3, 0}; return true;
    case 6: *row = {14, 14, 8, 3, 0}; return true;
    case 7: *row = {2, 6, 0, 0, 0}; return true;
    case 8: *row = {NONE, 16, 0, 0, 0}; return true;
    case 9: case 50: case 104: case 166: *row = {2, 4, 0, 0, 0}; return true;
    case 10: *row = {int(13 + fddi_pad), int(13 + fddi_pad), 8, 3, 0}; return true;
    case 11: case 19: *row = {0, 0, 8, 3, 0}; return true;
    case 12: case 228: case 229: *row = {NONE, 0, 0, 0, 0}; return true;
    case 15: *row = {NONE, 24, 0, 0, 0}; return true;
    case 16: *row = {5, 24, 0, 0, 0}; return true;
    case 51: *row = {6, 8, 0, 0, 0}; return true;
    case 99: *row = {6, 44, 0, 0, 0}; return true;
    case 105: *row = {24, 0, 8, 3, 1}; return true;
    case 107: *row = {NONE, 0, 0, 0, 0}; return true;
    case 109: *row = {0, 12, 0, 0, 0}; return true;
    case 113: *row = {14, 16, 0, 0, 0}; return true;
    case 114: *row = {NONE, 0, 0, 0, 0}; return true;
    case 119: case 127: case 163: case 192: *row = {24, 0, 8, 3, 2}; return true;
    case 122: *row = {16, 16, 8, 3, 0}; return true;
    case 123: *row = {4, 4, 8, 3, 0}; return true;
    case 129: *row = {4, 8, 0, 0, 0}; return true;
    case 130: case 131: case 134: case 179: case 180: case 181: *row = {4, 4, 0, NONE, 0}; return true;
    case 132: *row = {6, NONE, NONE, NONE, 0}; return true;
    case 133: *row = {6, 12, 0, NONE, 0}; return true;
    case 135: *row = {8, 8, 0, 10, 0}; return true;
    case 136: *row = {12, NONE, NONE, NONE, 0}; return true;
    case 137: *row = {4, 4, 0, 10, 0}; return true;
    case 138: *row = {16, 18, 0, 0, 0}; return true;
    case 139: case 140: case 165: case 197: case 202: *row = {NONE, NONE, NONE, NONE, 0}; return true;
    case 164: *row = {12, 12, 0, NONE, 0}; return true;
    case 167: case 178: *row = {16, 14, 18, 21, 0}; return true;
    case 168: *row = {4, 6, 0, NONE, 0}; return true;
    case 182: *row = {NONE, 0, 4, 0, 0}; return true;
    case 183: case 200: *row = {18, NONE, NONE, NONE, 0}; return true;
    case 194: *row = {8, NONE, NONE, NONE, 0}; return true;
    case 226: *row = {1, 24, 0, NONE, 0}; return true;
    case 232: case 233: case 234: case 238: *row = {8, NONE, NONE, NONE, 0}; return true;
    case 240: *row = {16, 18, 0, 3, 0}; return true;
    case 241: *row = {24, 26, 0, 3, 0}; return true;
    case 246: *row = {NONE, 4, 0, 0, 0}; return true;
    default: break;
    }
    if (dlt >= 104 && dlt <= 273) {
        *row = {NONE, NONE, NONE, NONE, 0};
        return true;
    }
    return false;
}

uint32_t fixed(int v) { return v == NONE ? OFFSET_NONE : uint32_t(v); }

/* A layer start plus an offset, with every part defined. */
uint32_t add_offsets(compile_context *cx, std::initializer_list<uint32_t> parts)
{
    uint32_t sum = 0;
    for (uint32_t part : parts) {
        if (part == OFFSET_NONE)
            compile_error(cx, "the link-layer type of this capture has no such header");
        sum += part;
    }
    return sum;
}

statement *gen_load_relative(compile_context *cx, header_offset *h, uint32_t offset, int size)
{
    uint32_t k = add_offsets(cx, {offset, h->fixed_part});
    statement *x = gen_variable_offset_load(cx, h);
    if (x != nullptr) {
        statement *load = make_statement(cx, 0x40 | size); /* ld [x + k] */
        load->k = k;
        x->next = load;
        return x;
    }
    statement *load = make_statement(cx, 0x20 | size); /* ld [k] */
    load->k = k;
    return load;
}

} // namespace

/* ldx M[h's word] when h starts at a run-time offset, else null. */
statement *gen_variable_offset_load(compile_context *cx, header_offset *h)
{
    if (!h->is_variable)
        return nullptr;
    if (h->scratch_index < 0)
        h->scratch_index = alloc_scratch_register(cx);
    statement *s = make_statement(cx, 0x61); /* ldx M[k] */
    s->k = uint32_t(h->scratch_index);
    return s;
}

void init_link_offsets(compile_context *cx, vesk_t *handle)
{
    cx->fddi_pad = handle->fddi_header_pad;
    int dlt = handle->linktype;
    cx->link_type = cx->prev_link_type = cx->outermost_link_type = dlt;
    header_offset zero{0, 0, -1};
    cx->link_header = cx->link_payload = cx->link_type_field = zero;
    cx->is_atm = cx->is_geneve = 0;
    cx->atm_vpi_offset = cx->atm_vci_offset = cx->atm_proto_offset = cx->atm_payload_offset = OFFSET_NONE;
    cx->mtp2_li_offset = cx->mtp2_li_hsl_offset = cx->mtp3_sio_offset = OFFSET_NONE;
    cx->mtp3_opc_offset = cx->mtp3_dpc_offset = cx->mtp3_sls_offset = OFFSET_NONE;
    cx->mpls_depth = cx->vlan_depth = 0;

    link_row row;
    if (!row_for(dlt, cx->fddi_pad, &row))
        compile_error(cx, "unknown data link type %d", dlt);
    cx->link_type_field.fixed_part = fixed(row.type_field);
    cx->link_payload.fixed_part = fixed(row.payload);
    cx->network_offset = fixed(row.network);
    cx->network_offset_nosnap = fixed(row.nosnap);
    if (row.variable >= 1)
        cx->link_payload.is_variable = 1;
    if (row.variable >= 2)
        cx->link_header.is_variable = 1;
    switch (dlt) {
    case 123:
        cx->is_atm = 1;
        cx->atm_vpi_offset = 1;
        cx->atm_vci_offset = 2;
        cx->atm_proto_offset = 0;
        cx->atm_payload_offset = 4;
        break;
    case 139:
        cx->mtp2_li_offset = 6, cx->mtp2_li_hsl_offset = 8, cx->mtp3_sio_offset = 7;
        cx->mtp3_opc_offset = 8, cx->mtp3_dpc_offset = 8, cx->mtp3_sls_offset = 11;
        break;
    case 140:
        cx->mtp2_li_offset = 2, cx->mtp2_li_hsl_offset = 4, cx->mtp3_sio_offset = 3;
        cx->mtp3_opc_offset = 4, cx->mtp3_dpc_offset = 4, cx->mtp3_sls_offset = 7;
        break;
    case 197:
        cx->mtp2_li_offset = 22, cx->mtp2_li_hsl_offset = 24, cx->mtp3_sio_offset = 23;
        cx->mtp3_opc_offset = 24, cx->mtp3_dpc_offset = 24, cx->mtp3_sls_offset = 27;
        break;
    case 240:
        cx->link_header.fixed_part = 4;
        break;
    case 241:
        cx->link_header.fixed_part = 12;
        break;
    default:
        break;
    }
    cx->prev_link_header = cx->link_header;
    cx->outermost_link_header = cx->link_header;
}

namespace {

/* A statement list under construction, with in-list jumps. */
struct stmt_list {
    compile_context *cx;
    statement *first = nullptr;
    statement *last = nullptr;

    statement *add(int code, uint32_t k = 0)
    {
        statement *s = make_statement(cx, code);
        s->k = k;
        if (last != nullptr)
            last->next = s;
        else
            first = s;
        last = s;
        return s;
    }
};

uint32_t scratch_of(const header_offset &h) { return uint32_t(h.scratch_index); }

/* Statements leaving the radio header's length in the link header's
   scratch word and in X; null when nothing needs the link header. */
statement *gen_radio_header_length(compile_context *cx, stmt_list &out)
{
    if (cx->link_header.scratch_index < 0)
        return nullptr;
    uint32_t link_word = scratch_of(cx->link_header);
    switch (cx->outermost_link_type) {
    case 119: { /* Prism, or an AVS header inside a Prism capture */
        cx->no_optimize = 1;
        out.add(0x20, 0);                      /* ld [0] */
        out.add(0x54, 0xfffff000);             /* and #0xfffff000 */
        statement *is_avs = out.add(0x15, 0x80211000); /* jeq #0x80211000 */
        statement *avs_len = out.add(0x20, 4); /* ld [4] */
        out.add(0x05, 1);                      /* ja over the next */
        statement *prism_len = out.add(0x00, 144); /* ld #144 */
        is_avs->jt = avs_len;
        is_avs->jf = prism_len;
        break;
    }
    case 163:
        out.add(0x20, 4); /* ld [4] */
        break;
    case 127:
    case 192: /* 16-bit little-endian length at offset 2 */
        out.add(0x30, 3);  /* ldb [3] */
        out.add(0x64, 8);  /* lsh #8 */
        out.add(0x07);     /* tax */
        out.add(0x30, 2);  /* ldb [2] */
        out.add(0x4c);     /* or x */
        break;
    default:
        return nullptr;
    }
    out.add(0x02, link_word); /* st M[link] */
    out.add(0x07);            /* tax */
    return out.first;
}

/* Extends `out` with the computation of the 802.11 header's length: the
   payload word becomes link header + 24, + 2 for QoS data, and for
   radiotap captures whose flags say the header is padded, the header's
   length rounded up to a multiple of 4. Jumps that leave the computation
   go to `next`, the entry block's first statement. */
void gen_wlan_header_length(compile_context *cx, stmt_list &out, statement *next)
{
    if (cx->link_payload.scratch_index < 0)
        return;
    cx->no_optimize = 1;
    uint32_t payload_word = scratch_of(cx->link_payload);
    if (out.first == nullptr)
        out.add(0x01, cx->outermost_link_header.fixed_part); /* ldx #k */
    out.add(0x87);                /* txa */
    out.add(0x04, 24);            /* add #24 */
    out.add(0x02, payload_word);  /* st M[payload] */
    out.add(0x50, 0);             /* ldb [x + 0]: frame control */
    statement *is_data = out.add(0x45, 0x08);  /* jset #0x08 */
    statement *is_ctl = out.add(0x45, 0x04);   /* jset #0x04 */
    statement *is_qos = out.add(0x45, 0x80);   /* jset #0x80 */
    statement *qos = out.add(0x60, payload_word); /* ld M[payload] */
    out.add(0x04, 2);             /* add #2 */
    out.add(0x02, payload_word);  /* st M[payload] */
    is_data->jt = is_ctl;
    is_data->jf = next;
    is_ctl->jt = next;
    is_ctl->jf = is_qos;
    is_qos->jt = qos;
    if (cx->outermost_link_type != 127) {
        is_qos->jf = next;
        return; /* the QoS increment falls through into next */
    }
    statement *present = out.add(0x20, 4);        /* ld [4]: presence word */
    is_qos->jf = present;
    statement *has_flags = out.add(0x45, 0x2000000); /* jset: flags field present */
    statement *extended = out.add(0x45, 0x80);       /* jset: extension bit */
    statement *has_tsft = out.add(0x45, 0x1000000);  /* jset: TSFT present */
    statement *flags_after_tsft = out.add(0x30, 16); /* ldb [16] */
    out.add(0x05, 1);                                /* ja over the next */
    statement *flags = out.add(0x30, 8);             /* ldb [8] */
    statement *padded = out.add(0x45, 0x20);         /* jset #0x20: data pad */
    statement *pad = out.add(0x60, payload_word);    /* ld M[payload] */
    /* Round the 802.11 header's length, not the absolute offset: the radio
       header in front need not be a multiple of 4 long. */
    out.add(0x1c);                                   /* sub x */
    out.add(0x04, 3);                                /* add #3 */
    out.add(0x54, 0xfffffffc);                       /* and #0xfffffffc */
    out.add(0x0c);                                   /* add x */
    out.add(0x02, payload_word);                     /* st M[payload] */
    has_flags->jt = extended;
    has_flags->jf = next;
    extended->jt = next;
    extended->jf = has_tsft;
    has_tsft->jt = flags_after_tsft;
    has_tsft->jf = flags;
    padded->jt = pad;
    padded->jf = next;
}

} // namespace

void insert_offset_computations(compile_context *cx, code_block *entry)
{
    /* The computations concern the capture's own link header and payload,
       also when Geneve has since moved the current ones inward (its own
       code fills the inner ones). */
    header_offset current_header = cx->link_header, current_payload = cx->link_payload;
    if (cx->geneve_entered) {
        cx->link_header = cx->outer_link_header;
        cx->link_payload = cx->outer_link_payload;
    }
    struct restore {
        compile_context *cx;
        header_offset header, payload;
        bool active;
        ~restore()
        {
            if (active) {
                cx->link_header = header;
                cx->link_payload = payload;
            }
        }
    } restore_current{cx, current_header, current_payload, cx->geneve_entered != 0};

    if (cx->link_payload.scratch_index >= 0 && cx->link_header.is_variable &&
        cx->link_header.scratch_index < 0)
        cx->link_header.scratch_index = alloc_scratch_register(cx);
    if (cx->link_header.scratch_index < 0 && cx->link_payload.scratch_index < 0)
        return;

    /* The entry block's own statements follow the computation; the
       computation's early exits land on the first of them. */
    statement *next = entry->stmts;
    if (next == nullptr) {
        next = make_statement(cx, 0x04); /* add #0: a landing point */
        entry->stmts = next;
    }
    stmt_list out{cx};
    gen_radio_header_length(cx, out);
    switch (cx->outermost_link_type) {
    case 105: case 119: case 127: case 163: case 192:
        gen_wlan_header_length(cx, out, next);
        break;
    default:
        break;
    }
    if (out.first == nullptr)
        return;
    out.last->next = entry->stmts;
    entry->stmts = out.first;
}

code_block *gen_ppi_wlan_check(compile_context *cx)
{
    if (cx->outermost_link_type != 192)
        return nullptr;
    return gen_compare_eq(cx, BASE_PACKET, 4, SIZE_WORD, 0x69000000);
}

statement *gen_load_x_ip_header_length(compile_context *cx)
{
    uint32_t k = add_offsets(cx, {cx->link_payload.fixed_part, cx->network_offset});
    if (cx->link_payload.is_variable) {
        statement *first = gen_variable_offset_load(cx, &cx->link_payload);
        statement *s = first;
        auto add = [&](int code, uint32_t value) {
            statement *n = make_statement(cx, code);
            n->k = value;
            s->next = n;
            s = n;
        };
        add(0x50, k);     /* ldb [x + k] */
        add(0x54, 0x0f);  /* and #0xf */
        add(0x64, 2);     /* lsh #2 */
        add(0x0c, 0);     /* add x */
        add(0x07, 0);     /* tax */
        return first;
    }
    statement *s = make_statement(cx, 0xb1); /* ldxb 4*([k]&0xf) */
    s->k = k;
    return s;
}

statement *gen_load_field(compile_context *cx, int base, uint32_t offset, int size)
{
    switch (base) {
    case BASE_PACKET: {
        statement *s = make_statement(cx, 0x20 | size);
        s->k = offset;
        return s;
    }
    case BASE_LINK_HEADER:
        return gen_load_relative(cx, &cx->link_header, offset, size);
    case BASE_PREV_LINK_HEADER:
        return gen_load_relative(cx, &cx->prev_link_header, offset, size);
    case BASE_LLC:
        return gen_load_relative(cx, &cx->link_payload, offset, size);
    case BASE_PREV_MPLS:
        return gen_load_relative(cx, &cx->link_payload, add_offsets(cx, {cx->network_offset, offset}) - 4, size);
    case BASE_LINK_TYPE:
        return gen_load_relative(cx, &cx->link_type_field, offset, size);
    case BASE_LINK_PAYLOAD:
        return gen_load_relative(cx, &cx->link_payload, add_offsets(cx, {cx->network_offset, offset}), size);
    case BASE_LINK_PAYLOAD_NOSNAP:
        return gen_load_relative(cx, &cx->link_payload, add_offsets(cx, {cx->network_offset_nosnap, offset}),
                                 size);
    case BASE_TRANSPORT_V4: {
        statement *x = gen_load_x_ip_header_length(cx);
        statement *load = make_statement(cx, 0x40 | size);
        load->k = add_offsets(cx, {cx->link_payload.fixed_part, cx->network_offset, offset});
        append_statements(x, load);
        return x;
    }
    case BASE_TRANSPORT_V6:
        return gen_load_relative(cx, &cx->link_payload, add_offsets(cx, {cx->network_offset, 40, offset}), size);
    default:
        compile_error(cx, "internal error: offset base %d", base);
    }
}

code_block *gen_compare_general(compile_context *cx, int base, uint32_t offset, int size, uint32_t mask,
                                int jump, int reverse, uint32_t value)
{
    statement *s = gen_load_field(cx, base, offset, size);
    if (mask != 0xffffffffu) {
        statement *and_mask = make_statement(cx, 0x54); /* and #k */
        and_mask->k = mask;
        append_statements(s, and_mask);
    }
    code_block *b = make_block(cx, 0x05 | jump);
    b->stmts = s;
    b->branch.k = value;
    if (reverse && (jump == JUMP_GT || jump == JUMP_GE))
        invert_test(b);
    return b;
}

code_block *gen_compare_eq(compile_context *cx, int base, uint32_t offset, int size, uint32_t value)
{
    return gen_compare_general(cx, base, offset, size, 0xffffffffu, JUMP_EQ, 0, value);
}
code_block *gen_compare_gt(compile_context *cx, int base, uint32_t offset, int size, uint32_t value)
{
    return gen_compare_general(cx, base, offset, size, 0xffffffffu, JUMP_GT, 0, value);
}
code_block *gen_compare_ge(compile_context *cx, int base, uint32_t offset, int size, uint32_t value)
{
    return gen_compare_general(cx, base, offset, size, 0xffffffffu, JUMP_GE, 0, value);
}
code_block *gen_compare_lt(compile_context *cx, int base, uint32_t offset, int size, uint32_t value)
{
    return gen_compare_general(cx, base, offset, size, 0xffffffffu, JUMP_GE, 1, value);
}
code_block *gen_compare_le(compile_context *cx, int base, uint32_t offset, int size, uint32_t value)
{
    return gen_compare_general(cx, base, offset, size, 0xffffffffu, JUMP_GT, 1, value);
}
code_block *gen_compare_masked(compile_context *cx, int base, uint32_t offset, int size, uint32_t value,
                               uint32_t mask)
{
    return gen_compare_general(cx, base, offset, size, mask, JUMP_EQ, 0, value);
}

code_block *gen_compare_bytes(compile_context *cx, int base, uint32_t offset, uint32_t length,
                              const uint8_t *bytes)
{
    code_block *b = nullptr;
    auto add = [&](code_block *tmp) {
        if (b != nullptr)
            join_and(b, tmp);
        b = tmp;
    };
    while (length > 3) {
        const uint8_t *p = bytes + length - 4;
        uint32_t w = (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
        add(gen_compare_eq(cx, base, offset + length - 4, SIZE_WORD, w));
        length -= 4;
    }
    while (length > 1) {
        const uint8_t *p = bytes + length - 2;
        uint32_t h = (uint32_t(p[0]) << 8) | p[1];
        add(gen_compare_eq(cx, base, offset + length - 2, SIZE_HALF, h));
        length -= 2;
    }
    if (length > 0)
        add(gen_compare_eq(cx, base, offset, SIZE_BYTE, bytes[0]));
    return b;
}
