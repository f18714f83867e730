/* LLC primitives: frames carrying an 802.2 LLC header, and the frame
 * format and kind of its control byte.
 *
 * input: a control-byte kind; output: test blocks;
 * entry points: build_llc_test, build_llc_i_test, build_llc_s_test,
 *         build_llc_u_test, build_llc_s_kind_test, build_llc_u_kind_test. */
#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

namespace {

code_block *after_llc(compile_context *cx, code_block *control)
{
    code_block *llc = build_llc_test(cx);
    join_and(llc, control);
    return control;
}

} // namespace

code_block *build_llc_test(compile_context *cx)
{
    switch (cx->link_type) {
    case 1: {
        code_block *b0 = gen_compare_gt(cx, BASE_LINK_TYPE, 0, SIZE_HALF, 1500);
        invert_test(b0);
        code_block *b1 = gen_compare_eq(cx, BASE_LLC, 0, SIZE_HALF, 0xffff);
        invert_test(b1);
        join_and(b0, b1);
        return b1;
    }
    case 6: case 10: case 11:
        return gen_always_true(cx);
    case 105: case 119: case 127: case 163: case 192: {
        code_block *b0 = gen_compare_general(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x04);
        invert_test(b0);
        code_block *b1 = gen_compare_general(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x08);
        join_and(b0, b1);
        return b1;
    }
    case 123:
        return build_atm_type_test(cx, 31);
    default:
        compile_error(cx, "'llc' not supported for linktype %d", cx->link_type);
    }
}

code_block *build_llc_i_test(compile_context *cx)
{
    code_block *b = gen_compare_general(cx, BASE_LLC, 2, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x01);
    invert_test(b);
    return after_llc(cx, b);
}

code_block *build_llc_s_test(compile_context *cx)
{
    return after_llc(cx, gen_compare_masked(cx, BASE_LLC, 2, SIZE_BYTE, 0x01, 0x03));
}

code_block *build_llc_u_test(compile_context *cx)
{
    return after_llc(cx, gen_compare_masked(cx, BASE_LLC, 2, SIZE_BYTE, 0x03, 0x03));
}

code_block *build_llc_s_kind_test(compile_context *cx, int kind)
{
    return after_llc(cx, gen_compare_masked(cx, BASE_LLC, 2, SIZE_BYTE, uint32_t(kind), 0x0f));
}

code_block *build_llc_u_kind_test(compile_context *cx, int kind)
{
    return after_llc(cx, gen_compare_masked(cx, BASE_LLC, 2, SIZE_BYTE, uint32_t(kind), 0xef));
}
