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
