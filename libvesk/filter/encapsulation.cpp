/* VLAN, MPLS and PPPoE primitives: test for an encapsulation and move the
 * offsets of every later primitive of the expression inside it.
 *
 * input: the number written after the keyword, or -1;
 * output: test blocks; the compile_context's offsets change;
 * entry points: build_vlan_test, build_mpls_test,
 *         build_pppoe_discovery_test, build_pppoe_session_test. */
#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

namespace {

code_block *both(code_block *a, code_block *b)
{
    join_and(a, b);
    return b;
}

code_block *gen_vlan_tag_test(compile_context *cx, int64_t id)
{
    code_block *b = gen_link_type_test(cx, 0x8100);
    code_block *b1 = gen_link_type_test(cx, 0x88a8);
    join_or(b, b1);
    code_block *b2 = gen_link_type_test(cx, 0x9100);
    join_or(b1, b2);
    b = b2;
    if (id >= 0)
        b = both(b, gen_compare_masked(cx, BASE_LINK_PAYLOAD, 0, SIZE_HALF, uint32_t(id), 0x0fff));
    cx->link_payload.fixed_part += 4;
    cx->link_type_field.fixed_part += 4;
    return b;
}

} // namespace

code_block *build_vlan_test(compile_context *cx, int64_t id)
{
    if (cx->mpls_depth > 0)
        compile_error(cx, "no VLAN match after MPLS");
    /* A tag carries 12 bits: a larger id could never match. */
    if (id > 4095)
        compile_error(cx, "VLAN id %lld is out of range (0-4095)", static_cast<long long>(id));
    code_block *b;
    switch (cx->link_type) {
    case 1: case 240: case 241: case 105: case 119: case 127: case 163:
        b = gen_vlan_tag_test(cx, id);
        break;
    default:
        compile_error(cx, "no VLAN support for data link type %d", cx->link_type);
    }
    cx->vlan_depth++;
    return b;
}

code_block *build_mpls_test(compile_context *cx, int64_t label)
{
    /* A label carries 20 bits: a larger one would match another label. */
    if (label > 0xfffff)
        compile_error(cx, "MPLS label %lld is out of range (0-1048575)", static_cast<long long>(label));
    code_block *b;
    if (cx->mpls_depth == 0) {
        switch (cx->link_type) {
        case 1: case 104: case 240: case 241:
            b = gen_link_type_test(cx, 0x8847);
            break;
        case 9:
            b = gen_link_type_test(cx, 0x0281);
            break;
        default:
            compile_error(cx, "no MPLS support for data link type %d", cx->link_type);
        }
    } else {
        b = gen_compare_masked(cx, BASE_PREV_MPLS, 2, SIZE_BYTE, 0, 0x01);
    }
    if (label >= 0)
        b = both(b, gen_compare_masked(cx, BASE_LINK_PAYLOAD, 0, SIZE_WORD, uint32_t(label) << 12, 0xfffff000));
    cx->network_offset += 4;
    cx->network_offset_nosnap += 4;
    cx->mpls_depth++;
    return b;
}

code_block *build_pppoe_discovery_test(compile_context *cx)
{
    return gen_link_type_test(cx, 0x8863);
}

code_block *build_pppoe_session_test(compile_context *cx, int64_t id)
{
    /* The session id is a 16-bit field. */
    if (id > 65535)
        compile_error(cx, "PPPoE session id %lld is out of range (0-65535)", static_cast<long long>(id));
    code_block *b = gen_link_type_test(cx, 0x8864);
    if (id >= 0)
        b = both(b, gen_compare_masked(cx, BASE_LINK_PAYLOAD, 0, SIZE_WORD, uint32_t(id), 0x0000ffff));
    if (cx->link_payload.fixed_part == OFFSET_NONE || cx->network_offset == OFFSET_NONE)
        compile_error(cx, "the link-layer type of this capture has no such header");
    cx->prev_link_type = cx->link_type;
    cx->prev_link_header = cx->link_header;
    cx->link_type = 9;
    cx->link_header.is_variable = cx->link_payload.is_variable;
    cx->link_header.fixed_part = cx->link_payload.fixed_part + 6 + cx->network_offset;
    cx->link_header.scratch_index = cx->link_payload.scratch_index;
    cx->is_geneve = 0;
    cx->link_type_field = cx->link_header;
    cx->link_payload.fixed_part = cx->link_header.fixed_part + 2;
    cx->network_offset = 0;
    cx->network_offset_nosnap = 0;
    return b;
}

/* ---- Geneve ---- */

namespace {

statement *add_stmt(compile_context *cx, statement **last, int code, uint32_t k = 0)
{
    statement *s = make_statement(cx, code);
    s->k = k;
    (*last)->next = s;
    *last = s;
    return s;
}

/* UDP destination port 6081, Geneve version 0, and the VNI when given. */
code_block *gen_geneve_udp_test(compile_context *cx, bool v6, int64_t vni)
{
    code_block *b = v6 ? gen_port6_test(cx, 6081, 17, DIR_DST) : gen_port_test(cx, 6081, 17, DIR_DST);
    int base = v6 ? BASE_TRANSPORT_V6 : BASE_TRANSPORT_V4;
    b = both(b, gen_compare_masked(cx, base, 8, SIZE_BYTE, 0, 0xc0));
    if (vni >= 0)
        b = both(b, gen_compare_masked(cx, base, 12, SIZE_WORD, uint32_t(vni) << 8, 0xffffff00));
    return b;
}

/* Leaves the UDP header's offset from the network header (plus a variable
   link offset) in A and X; always true. */
code_block *gen_geneve_over(compile_context *cx, bool v6, int64_t vni)
{
    code_block *t = gen_geneve_udp_test(cx, v6, vni);
    code_block *b = make_block(cx, 0x1d); /* jeq x */
    if (v6) {
        statement *s = make_statement(cx, 0x00); /* ld #40 */
        s->k = 40;
        statement *last = s;
        if (cx->link_payload.is_variable) {
            if (cx->link_payload.scratch_index < 0)
                cx->link_payload.scratch_index = alloc_scratch_register(cx);
            add_stmt(cx, &last, 0x61, uint32_t(cx->link_payload.scratch_index)); /* ldx M[payload] */
            add_stmt(cx, &last, 0x0c);                                           /* add x */
        }
        add_stmt(cx, &last, 0x07); /* tax */
        b->stmts = s;
    } else {
        statement *s = gen_load_x_ip_header_length(cx);
        statement *last = s;
        while (last->next != nullptr)
            last = last->next;
        add_stmt(cx, &last, 0x87); /* txa */
        b->stmts = s;
    }
    return both(t, b);
}

/* With A holding the UDP header's offset: computes the inner frame's link
   header, type field and payload into scratch words, and moves the
   current link layer there. */
statement *gen_geneve_offset_setup(compile_context *cx)
{
    cx->no_optimize = 1;
    if (cx->link_payload.fixed_part == OFFSET_NONE || cx->network_offset == OFFSET_NONE)
        compile_error(cx, "the link-layer type of this capture has no such header");
    statement *first = make_statement(cx, 0x04); /* add #k: the Geneve header */
    first->k = cx->link_payload.fixed_part + cx->network_offset + 8;
    statement *last = first;
    add_stmt(cx, &last, 0x07);    /* tax */
    add_stmt(cx, &last, 0x04, 2); /* add #2: the protocol field */
    cx->link_type_field = {1, 0, alloc_scratch_register(cx)};
    add_stmt(cx, &last, 0x02, uint32_t(cx->link_type_field.scratch_index));
    add_stmt(cx, &last, 0x50, 0);     /* ldb [x + 0] */
    add_stmt(cx, &last, 0x54, 0x3f);  /* options length, in words */
    add_stmt(cx, &last, 0x24, 4);     /* mul #4 */
    add_stmt(cx, &last, 0x04, 8);     /* add #8 */
    add_stmt(cx, &last, 0x0c);        /* add x: the inner frame */
    cx->prev_link_type = cx->link_type;
    cx->prev_link_header = cx->link_header;
    cx->link_type = 1;
    cx->link_header = {1, 0, alloc_scratch_register(cx)};
    cx->is_geneve = 0;
    add_stmt(cx, &last, 0x02, uint32_t(cx->link_header.scratch_index));
    add_stmt(cx, &last, 0x48, 2);     /* ldh [x + 2]: protocol type */
    add_stmt(cx, &last, 0x61, uint32_t(cx->link_header.scratch_index));
    statement *is_ether = add_stmt(cx, &last, 0x15, 0x6558); /* jeq #0x6558 */
    statement *ether = add_stmt(cx, &last, 0x87);            /* txa */
    add_stmt(cx, &last, 0x04, 12);
    add_stmt(cx, &last, 0x02, uint32_t(cx->link_type_field.scratch_index));
    add_stmt(cx, &last, 0x04, 2);
    add_stmt(cx, &last, 0x07);        /* tax */
    cx->link_payload = {1, 0, alloc_scratch_register(cx)};
    statement *payload = add_stmt(cx, &last, 0x03, uint32_t(cx->link_payload.scratch_index)); /* stx */
    is_ether->jt = ether;
    is_ether->jf = payload;
    cx->network_offset = 0;
    return first;
}

} // namespace

code_block *build_geneve_test(compile_context *cx, int64_t vni)
{
    /* The VNI is a 24-bit field: a larger one would match another VNI. */
    if (vni > 0xffffff)
        compile_error(cx, "Geneve VNI %lld is out of range (0-16777215)", static_cast<long long>(vni));
    code_block *v4 = gen_geneve_over(cx, false, vni);
    code_block *v6 = gen_geneve_over(cx, true, vni);
    join_or(v4, v6);
    if (!cx->geneve_entered) {
        cx->geneve_entered = 1;
        cx->outer_link_header = cx->link_header;
        cx->outer_link_payload = cx->link_payload;
    }
    statement *setup = gen_geneve_offset_setup(cx);
    code_block *r = gen_always_true(cx);
    append_statements(setup, r->stmts);
    r->stmts = setup;
    join_and(v6, r);
    cx->is_geneve = 1;
    return r;
}
