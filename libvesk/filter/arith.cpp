/* Arithmetic values, relations, length and byte tests.
 *
 * input: constants, the packet length and layer-relative packet fields;
 * output: arith_values (statements leaving the value in a scratch word)
 *         and test blocks comparing them;
 * entry points: build_load_constant, build_load_length, build_load_packet,
 *         build_negate, build_arith, build_relation_test, build_len_le_test,
 *         build_len_ge_test, build_byte_test. */
#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

namespace {


arith_value *new_value(compile_context *cx)
{
    return static_cast<arith_value *>(compiler_alloc(cx, sizeof(arith_value)));
}

statement *stmt(compile_context *cx, int code, uint32_t k = 0)
{
    statement *s = make_statement(cx, code);
    s->k = k;
    return s;
}

/* Appends b to list *a (which may be empty). */
void append(statement **a, statement *b)
{
    if (*a == nullptr)
        *a = b;
    else
        append_statements(*a, b);
}

code_block *and_blocks(code_block *a, code_block *b)
{
    if (a == nullptr)
        return b;
    if (b == nullptr)
        return a;
    join_and(a, b);
    return b;
}

// X = the index value plus the run-time part of h's offset, when h starts at
// a run-time offset; else X = the index value.
void load_x_index_plus_offset(compile_context *cx, arith_value *index, header_offset *h)
{
    if (statement *variable = gen_variable_offset_load(cx, h)) {
        append(&index->stmts, variable);                         /* ldx M[h] */
        append(&index->stmts, gen_load_a_from_arith(cx, index)); /* A = index */
        append(&index->stmts, stmt(cx, 0x0c));                   /* add x */
        append(&index->stmts, stmt(cx, 0x07));                   /* tax */
    } else {
        append(&index->stmts, gen_load_x_from_arith(cx, index));
    }
}

} // namespace

arith_value *build_load_constant(compile_context *cx, uint32_t value)
{
    arith_value *a = new_value(cx);
    a->reg = alloc_scratch_register(cx);
    a->stmts = stmt(cx, 0x00, value);               /* ld #k */
    append(&a->stmts, stmt(cx, 0x02, uint32_t(a->reg))); /* st M[reg] */
    return a;
}

arith_value *build_load_length(compile_context *cx)
{
    arith_value *a = new_value(cx);
    a->reg = alloc_scratch_register(cx);
    a->stmts = stmt(cx, 0x80);                     /* ld #pktlen */
    append(&a->stmts, stmt(cx, 0x02, uint32_t(a->reg)));
    return a;
}

arith_value *build_negate(compile_context *cx, arith_value *a)
{
    append(&a->stmts, gen_load_a_from_arith(cx, a));
    append(&a->stmts, stmt(cx, 0x84));             /* neg */
    append(&a->stmts, stmt(cx, 0x02, uint32_t(a->reg)));
    return a;
}

arith_value *build_arith(compile_context *cx, int operation, arith_value *a0, arith_value *a1)
{
    bool constant_zero = a1->stmts != nullptr && a1->stmts->code == 0x00 && a1->stmts->k == 0;
    if (operation == 0x30 && constant_zero)
        compile_error(cx, "division by zero");
    if (operation == 0x90 && constant_zero)
        compile_error(cx, "modulus by zero");
    statement *s0 = gen_load_x_from_arith(cx, a1);
    statement *s1 = gen_load_a_from_arith(cx, a0);
    statement *op = stmt(cx, 0x0c | operation); /* A = A op X */
    append(&a0->stmts, a1->stmts);
    append(&a0->stmts, s0);
    append(&a0->stmts, s1);
    append(&a0->stmts, op);
    free_scratch_register(cx, a0->reg);
    free_scratch_register(cx, a1->reg);
    a0->reg = alloc_scratch_register(cx);
    append(&a0->stmts, stmt(cx, 0x02, uint32_t(a0->reg)));
    a0->block = and_blocks(a0->block, a1->block);
    return a0;
}

arith_value *build_load_packet(compile_context *cx, int proto, arith_value *index, int size)
{
    int reg = alloc_scratch_register(cx);
    free_scratch_register(cx, index->reg);
    int size_code;
    switch (size) {
    case 1: size_code = SIZE_BYTE; break;
    case 2: size_code = SIZE_HALF; break;
    case 4: size_code = SIZE_WORD; break;
    default: compile_error(cx, "data size must be 1, 2, or 4");
    }
    switch (proto) {
    case PROTO_RADIO:
        if (cx->link_type != 163 && cx->link_type != 127 && cx->link_type != 119)
            compile_error(cx, "radio information not present in capture");
        append(&index->stmts, gen_load_x_from_arith(cx, index));
        append(&index->stmts, stmt(cx, 0x40 | size_code, 0));
        break;
    case PROTO_LINK: {
        load_x_index_plus_offset(cx, index, &cx->link_header);
        if (cx->link_header.fixed_part == OFFSET_NONE)
            compile_error(cx, "the link-layer type of this capture has no such header");
        append(&index->stmts, stmt(cx, 0x40 | size_code, cx->link_header.fixed_part));
        break;
    }
    case PROTO_IP: case PROTO_ARP: case PROTO_RARP: case PROTO_ATALK: case PROTO_DECNET:
    case PROTO_LAT: case PROTO_SCA: case PROTO_MOPRC: case PROTO_MOPDL: case PROTO_IPV6: {
        if (cx->link_payload.fixed_part == OFFSET_NONE || cx->network_offset == OFFSET_NONE)
            compile_error(cx, "the link-layer type of this capture has no such header");
        load_x_index_plus_offset(cx, index, &cx->link_payload);
        append(&index->stmts, stmt(cx, 0x40 | size_code, cx->link_payload.fixed_part + cx->network_offset));
        index->block = and_blocks(index->block, build_proto_keyword(cx, proto));
        break;
    }
    case PROTO_SCTP: case PROTO_TCP: case PROTO_UDP: case PROTO_ICMP: case PROTO_IGMP:
    case PROTO_IGRP: case PROTO_PIM: case PROTO_VRRP: case PROTO_CARP: {
        append(&index->stmts, gen_load_x_ip_header_length(cx));
        append(&index->stmts, gen_load_a_from_arith(cx, index));
        append(&index->stmts, stmt(cx, 0x0c));
        append(&index->stmts, stmt(cx, 0x07));
        append(&index->stmts, stmt(cx, 0x40 | size_code, cx->link_payload.fixed_part + cx->network_offset));
        code_block *tests = build_proto_keyword(cx, PROTO_IP);
        tests = and_blocks(tests, index->block);
        tests = and_blocks(tests, build_proto_keyword(cx, proto));
        tests = and_blocks(tests, gen_first_fragment_test(cx));
        index->block = tests;
        break;
    }
    case PROTO_ICMPV6: {
        if (cx->link_payload.fixed_part == OFFSET_NONE || cx->network_offset == OFFSET_NONE)
            compile_error(cx, "the link-layer type of this capture has no such header");
        code_block *tests = and_blocks(index->block, build_proto_keyword(cx, PROTO_IPV6));
        tests = and_blocks(tests, gen_compare_eq(cx, BASE_LINK_PAYLOAD, 6, SIZE_BYTE, 58));
        index->block = tests;
        load_x_index_plus_offset(cx, index, &cx->link_payload);
        append(&index->stmts,
               stmt(cx, 0x40 | size_code, cx->link_payload.fixed_part + 40 + cx->network_offset));
        break;
    }
    default:
        compile_error(cx, "unsupported index operation");
    }
    append(&index->stmts, stmt(cx, 0x02, uint32_t(reg)));
    index->reg = reg;
    return index;
}

code_block *build_relation_test(compile_context *cx, int jump, arith_value *a0, arith_value *a1, int inverted)
{
    statement *s0 = gen_load_x_from_arith(cx, a1);
    statement *s1 = gen_load_a_from_arith(cx, a0);
    code_block *b;
    if (jump == JUMP_EQ) {
        append(&s1, stmt(cx, 0x1c)); /* sub x */
        b = make_block(cx, 0x15);    /* jeq #0 */
        b->branch.k = 0;
    } else {
        b = make_block(cx, 0x0d | jump); /* jgt x / jge x */
    }
    if (inverted)
        invert_test(b);
    statement *list = nullptr;
    append(&list, a0->stmts);
    append(&list, a1->stmts);
    append(&list, s0);
    append(&list, s1);
    b->stmts = list;
    free_scratch_register(cx, a0->reg);
    free_scratch_register(cx, a1->reg);
    code_block *operands = and_blocks(a0->block, a1->block);
    if (operands != nullptr)
        join_and(operands, b);
    return b;
}

code_block *build_len_le_test(compile_context *cx, uint32_t n)
{
    code_block *b = gen_length_compare(cx, JUMP_GT, n);
    invert_test(b);
    return b;
}

code_block *build_len_ge_test(compile_context *cx, uint32_t n)
{
    return gen_length_compare(cx, JUMP_GE, n);
}

code_block *build_byte_test(compile_context *cx, int op, int index, int value)
{
    uint32_t offset = uint32_t(index), v = uint32_t(value);
    switch (op) {
    case '=': return gen_compare_eq(cx, BASE_LINK_HEADER, offset, SIZE_BYTE, v);
    case '<': return gen_compare_lt(cx, BASE_LINK_HEADER, offset, SIZE_BYTE, v);
    case '>': return gen_compare_gt(cx, BASE_LINK_HEADER, offset, SIZE_BYTE, v);
    case '&':
    case '|': {
        statement *s = gen_load_field(cx, BASE_LINK_HEADER, offset, SIZE_BYTE);
        append(&s, stmt(cx, op == '&' ? 0x54 : 0x44, v));
        code_block *b = make_block(cx, 0x15);
        b->stmts = s;
        b->branch.k = 0;
        invert_test(b);
        return b;
    }
    default:
        compile_error(cx, "internal error: byte operator %d", op);
    }
}
