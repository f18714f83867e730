/* Primitives of the filter language that the code generator does not build
 * yet. Each ends the compilation with a message naming what is missing, so
 * no filter ever compiles into a program that tests something else. Entries
 * leave this file as their real builders arrive.
 *
 * input: the grammar's calls; output: compile_error, always (except the
 * offset hooks, which have nothing to do while no primitive exists). */
#include "filter/gencode-prims.h"

namespace {

[[noreturn]] void missing(compile_context *cx, const char *what)
{
    compile_error(cx, "%s is not supported yet", what);
}

const char *proto_name(int proto)
{
    static const char *const names[] = {
        "", "link", "ip", "arp", "rarp", "sctp", "tcp", "udp", "icmp", "igmp", "igrp",
        "atalk", "decnet", "lat", "sca", "moprc", "mopdl", "ip6", "icmp6", "ah", "esp",
        "pim", "vrrp", "aarp", "iso", "esis", "isis", "clnp", "stp", "ipx", "netbeui",
        "l1", "l2", "iih", "", "", "snp", "csnp", "psnp", "lsp", "radio", "carp",
    };
    if (proto >= 0 && proto < int(sizeof names / sizeof names[0]))
        return names[proto];
    return "";
}

} // namespace

void init_link_offsets(compile_context *cx, vesk_t *handle)
{
    /* No primitive reads the offsets yet; start them all as "none". */
    cx->fddi_pad = handle->fddi_header_pad;
    cx->link_type = cx->prev_link_type = cx->outermost_link_type = handle->linktype;
    header_offset none{0, OFFSET_NONE, -1};
    cx->link_header = cx->link_payload = cx->link_type_field = none;
    cx->link_header.fixed_part = 0;
    cx->prev_link_header = cx->outermost_link_header = cx->link_header;
    cx->is_atm = cx->is_geneve = 0;
    cx->atm_vpi_offset = cx->atm_vci_offset = cx->atm_proto_offset = cx->atm_payload_offset = OFFSET_NONE;
    cx->mtp2_li_offset = cx->mtp2_li_hsl_offset = cx->mtp3_sio_offset = OFFSET_NONE;
    cx->mtp3_opc_offset = cx->mtp3_dpc_offset = cx->mtp3_sls_offset = OFFSET_NONE;
    cx->network_offset = cx->network_offset_nosnap = OFFSET_NONE;
    cx->mpls_depth = cx->vlan_depth = 0;
}

void insert_offset_computations(compile_context *cx, code_block *)
{
    if (cx->link_header.scratch_index >= 0 || cx->link_payload.scratch_index >= 0)
        missing(cx, "computing link-layer offsets at run time");
}

code_block *gen_ppi_wlan_check(compile_context *cx)
{
    if (cx->outermost_link_type == 192)
        missing(cx, "filtering PPI captures");
    return nullptr;
}

arith_value *build_load_constant(compile_context *cx, uint32_t) { missing(cx, "arithmetic"); }
arith_value *build_load_length(compile_context *cx) { missing(cx, "'len'"); }
arith_value *build_load_packet(compile_context *cx, int proto, arith_value *, int)
{
    compile_error(cx, "'%s[...]' is not supported yet", proto_name(proto));
}
arith_value *build_negate(compile_context *cx, arith_value *) { missing(cx, "arithmetic"); }
arith_value *build_arith(compile_context *cx, int, arith_value *, arith_value *) { missing(cx, "arithmetic"); }
code_block *build_relation_test(compile_context *cx, int, arith_value *, arith_value *, int)
{
    missing(cx, "a relation");
}
code_block *build_len_le_test(compile_context *cx, uint32_t) { missing(cx, "'less'"); }
code_block *build_len_ge_test(compile_context *cx, uint32_t) { missing(cx, "'greater'"); }
code_block *build_byte_test(compile_context *cx, int, int, int) { missing(cx, "'byte'"); }

code_block *build_name_test(compile_context *cx, const char *, qualifier) { missing(cx, "a host, net, port or protocol name"); }
code_block *build_number_test(compile_context *cx, const char *, uint32_t, qualifier) { missing(cx, "a host, net, port or protocol number"); }
code_block *build_masked_net_test(compile_context *cx, const char *, const char *, int, qualifier) { missing(cx, "'net' with a mask"); }
code_block *build_ipv6_test(compile_context *cx, const char *, const char *, int, qualifier) { missing(cx, "an IPv6 address"); }
code_block *build_mac_test(compile_context *cx, const uint8_t *, qualifier) { missing(cx, "a MAC address"); }
code_block *build_arcnet_test(compile_context *cx, const uint8_t *, qualifier) { missing(cx, "an ARCnet address"); }

code_block *build_proto_keyword(compile_context *cx, int proto)
{
    compile_error(cx, "'%s' is not supported yet", proto_name(proto));
}

code_block *build_broadcast_test(compile_context *cx, int) { missing(cx, "'broadcast'"); }
code_block *build_multicast_test(compile_context *cx, int) { missing(cx, "'multicast'"); }
code_block *build_direction_test(compile_context *cx, int outbound) { missing(cx, outbound ? "'outbound'" : "'inbound'"); }
code_block *build_80211_type_test(compile_context *cx, int, int) { missing(cx, "'type'/'subtype'"); }
code_block *build_80211_dir_test(compile_context *cx, int) { missing(cx, "'dir'"); }

code_block *build_llc_test(compile_context *cx) { missing(cx, "'llc'"); }
code_block *build_llc_i_test(compile_context *cx) { missing(cx, "'llc i'"); }
code_block *build_llc_s_test(compile_context *cx) { missing(cx, "'llc s'"); }
code_block *build_llc_u_test(compile_context *cx) { missing(cx, "'llc u'"); }
code_block *build_llc_s_kind_test(compile_context *cx, int) { missing(cx, "an LLC S-frame kind"); }
code_block *build_llc_u_kind_test(compile_context *cx, int) { missing(cx, "an LLC U-frame kind"); }

code_block *build_vlan_test(compile_context *cx, int64_t) { missing(cx, "'vlan'"); }
code_block *build_mpls_test(compile_context *cx, int64_t) { missing(cx, "'mpls'"); }
code_block *build_pppoe_discovery_test(compile_context *cx) { missing(cx, "'pppoed'"); }
code_block *build_pppoe_session_test(compile_context *cx, int64_t) { missing(cx, "'pppoes'"); }
code_block *build_geneve_test(compile_context *cx, int64_t) { missing(cx, "'geneve'"); }

code_block *build_atm_type_test(compile_context *cx, int) { missing(cx, "an ATM type"); }
code_block *build_atm_multi_test(compile_context *cx, int) { missing(cx, "an ATM message type"); }
code_block *build_atm_field_test(compile_context *cx, int, uint32_t, int, int) { missing(cx, "'vpi'/'vci'"); }
code_block *build_mtp2_type_test(compile_context *cx, int) { missing(cx, "an MTP2 type"); }
code_block *build_mtp3_field_test(compile_context *cx, int, uint32_t, int, int) { missing(cx, "an MTP3 field"); }
