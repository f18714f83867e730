/* Broadcast, multicast, direction and 802.11 frame-control primitives:
 * properties of the link layer, found where the capture's link type keeps
 * them.
 *
 * input: a protocol qualifier, a direction, frame-control values;
 * output: test blocks;
 * entry points: build_broadcast_test, build_multicast_test,
 *         build_direction_test, build_80211_type_test,
 *         build_80211_dir_test. */
#include "filter/gencode-builders.h"
#include "filter/gencode-prims.h"

namespace {

const uint8_t all_ones[6] = {0xff, 0xff, 0xff, 0xff, 0xff, 0xff};

code_block *both(code_block *a, code_block *b)
{
    join_and(a, b);
    return b;
}

code_block *with_prev_check(compile_context *cx, code_block *b)
{
    if (code_block *prev = gen_prev_link_header_check(cx))
        join_and(prev, b);
    return b;
}

code_block *multicast_bit(compile_context *cx, uint32_t offset)
{
    return gen_compare_general(cx, BASE_LINK_HEADER, offset, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x01);
}

bool is_80211(int dlt)
{
    return dlt == 105 || dlt == 119 || dlt == 127 || dlt == 163;
}

bool is_juniper_direction_type(int dlt)
{
    return (dlt >= 130 && dlt <= 137) || dlt == 164 || dlt == 167 || dlt == 168 || dlt == 178 ||
           dlt == 179 || dlt == 180 || dlt == 181 || dlt == 183 || dlt == 194 || dlt == 200 || dlt == 232 ||
           dlt == 233 || dlt == 234 || dlt == 238;
}

} // namespace

code_block *build_broadcast_test(compile_context *cx, int proto)
{
    switch (proto) {
    case QUAL_DEFAULT:
    case PROTO_LINK:
        switch (cx->link_type) {
        case 1: case 240: case 241:
            return with_prev_check(cx, gen_ethernet_host_test(cx, all_ones, DIR_DST));
        case 6: return gen_token_ring_host_test(cx, all_ones, DIR_DST);
        case 10: return gen_fddi_host_test(cx, all_ones, DIR_DST);
        case 105: case 119: case 127: case 163: case 192: return gen_wlan_host_test(cx, all_ones, DIR_DST);
        case 122: return gen_ipfc_host_test(cx, all_ones, DIR_DST);
        case 7: case 129: {
            const uint8_t zero = 0;
            return gen_arcnet_host_test(cx, &zero, DIR_DST);
        }
        default:
            compile_error(cx, "not a broadcast link");
        }
    case PROTO_IP: {
        if (cx->netmask == 0xffffffffu)
            compile_error(cx, "netmask not known, so 'ip broadcast' not supported");
        uint32_t h = ~cx->netmask;
        code_block *link = gen_link_type_test(cx, 0x0800);
        code_block *zero = gen_compare_masked(cx, BASE_LINK_PAYLOAD, 16, SIZE_WORD, 0, h);
        code_block *ones = gen_compare_masked(cx, BASE_LINK_PAYLOAD, 16, SIZE_WORD, h, h);
        join_or(zero, ones);
        return both(link, ones);
    }
    default:
        compile_error(cx, "only link-layer/IP broadcast filters supported");
    }
}

code_block *build_multicast_test(compile_context *cx, int proto)
{
    switch (proto) {
    case QUAL_DEFAULT:
    case PROTO_LINK:
        switch (cx->link_type) {
        case 1: case 240: case 241:
            return with_prev_check(cx, multicast_bit(cx, 0));
        case 6: return multicast_bit(cx, 2);
        case 10: return multicast_bit(cx, 1);
        case 122: return multicast_bit(cx, 2);
        case 7: case 129: {
            const uint8_t zero = 0;
            return gen_arcnet_host_test(cx, &zero, DIR_DST);
        }
        case 105: case 119: case 127: case 163: case 192: {
            /* Data frames are judged by address 3 when sent to the
               distribution system, by address 1 otherwise; management
               frames by address 1; control frames never match. */
            code_block *to_ds = multicast_bit(cx, 16);
            code_block *to_ds_bit = gen_compare_general(cx, BASE_LINK_HEADER, 1, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x01);
            join_and(to_ds_bit, to_ds);
            code_block *not_to_ds_bit = gen_compare_general(cx, BASE_LINK_HEADER, 1, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x01);
            invert_test(not_to_ds_bit);
            code_block *addr1 = multicast_bit(cx, 4);
            join_and(not_to_ds_bit, addr1);
            join_or(to_ds, addr1);
            code_block *data = gen_compare_general(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x08);
            join_and(data, addr1);
            code_block *not_data = gen_compare_general(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x08);
            invert_test(not_data);
            code_block *mgt_addr1 = multicast_bit(cx, 4);
            join_and(not_data, mgt_addr1);
            join_or(addr1, mgt_addr1);
            code_block *not_ctl = gen_compare_general(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, 0xffffffffu, JUMP_SET, 0, 0x04);
            invert_test(not_ctl);
            join_and(not_ctl, mgt_addr1);
            return mgt_addr1;
        }
        default:
            break;
        }
        break;
    case PROTO_IP: {
        code_block *link = gen_link_type_test(cx, 0x0800);
        return both(link, gen_compare_ge(cx, BASE_LINK_PAYLOAD, 16, SIZE_BYTE, 224));
    }
    case PROTO_IPV6: {
        code_block *link = gen_link_type_test(cx, 0x86dd);
        return both(link, gen_compare_eq(cx, BASE_LINK_PAYLOAD, 24, SIZE_BYTE, 255));
    }
    default:
        break;
    }
    compile_error(cx, "link-layer multicast filters supported only on ethernet/FDDI/token ring/ARCNET/802.11/ATM "
                      "LANE/Fibre Channel");
}

code_block *build_direction_test(compile_context *cx, int outbound)
{
    int dlt = cx->link_type;
    switch (dlt) {
    case 8: {
        arith_value *index = build_load_constant(cx, 0);
        arith_value *byte0 = build_load_packet(cx, PROTO_LINK, index, 1);
        return build_relation_test(cx, JUMP_EQ, byte0, build_load_constant(cx, 0), outbound);
    }
    case 113: {
        code_block *b = gen_compare_eq(cx, BASE_LINK_HEADER, 0, SIZE_HALF, 4);
        if (!outbound)
            invert_test(b);
        return b;
    }
    case 166:
        return gen_compare_eq(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, outbound ? 1 : 0);
    case 226:
        return gen_compare_eq(cx, BASE_LINK_HEADER, 2, SIZE_HALF, outbound ? 1 : 2);
    default:
        if (is_juniper_direction_type(dlt))
            return gen_compare_masked(cx, BASE_LINK_HEADER, 3, SIZE_BYTE, outbound ? 0 : 1, 0x01);
        compile_error(cx, "inbound/outbound not supported on linktype %d", dlt);
    }
}

code_block *build_80211_type_test(compile_context *cx, int value, int mask)
{
    if (!is_80211(cx->link_type))
        compile_error(cx, "802.11 link-layer types supported only on 802.11");
    return gen_compare_masked(cx, BASE_LINK_HEADER, 0, SIZE_BYTE, uint32_t(value), uint32_t(mask));
}

code_block *build_80211_dir_test(compile_context *cx, int direction)
{
    if (!is_80211(cx->link_type))
        compile_error(cx, "frame direction supported only with 802.11 headers");
    return gen_compare_masked(cx, BASE_LINK_HEADER, 1, SIZE_BYTE, uint32_t(direction), 3);
}
