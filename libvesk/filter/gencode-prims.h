/* Entry points of the code generator that the grammar actions and the
 * compile driver call: link-layer offsets, the primitives of the filter
 * language, arithmetic values and relations.
 *
 * input: qualifiers, numbers, names and arithmetic values from the grammar;
 * output: test blocks (code_block, the test's last block; see gencode.h) and
 *         arithmetic values, in compiler memory;
 * failures: every check ends the compilation through compile_error.
 *
 * Jump kinds are the BPF jump operations: 0x10 jeq, 0x20 jgt, 0x30 jge,
 * 0x40 jset. Arithmetic operations are the BPF ALU operations (0x00 add ...
 * 0xa0 xor). A protocol value is QUAL_DEFAULT or a PROTO_* value. */
#ifndef VESK_FILTER_GENCODE_PRIMS_H
#define VESK_FILTER_GENCODE_PRIMS_H

#include "filter/gencode.h"

/* ---- link-layer offsets (driver) ---- */

/* Sets every offset of cx for the handle's link type; an unknown link type
   ends the compilation. Runs once per compilation before parsing. */
void init_link_offsets(compile_context *cx, vesk_t *handle);
/* Puts the run-time offset computations the primitives asked for at the
   front of the entry block. */
void insert_offset_computations(compile_context *cx, code_block *entry);
/* On a PPI capture the test "the PPI header carries 802.11", else null. */
code_block *gen_ppi_wlan_check(compile_context *cx);

/* ---- arithmetic values and relations ---- */

arith_value *build_load_constant(compile_context *cx, uint32_t value);
arith_value *build_load_length(compile_context *cx);
/* proto[index : size], size 1, 2 or 4. */
arith_value *build_load_packet(compile_context *cx, int proto, arith_value *index, int size);
arith_value *build_negate(compile_context *cx, arith_value *value);
arith_value *build_arith(compile_context *cx, int operation, arith_value *left, arith_value *right);
code_block *build_relation_test(compile_context *cx, int jump, arith_value *left, arith_value *right,
                                int inverted);
code_block *build_len_le_test(compile_context *cx, uint32_t n);
code_block *build_len_ge_test(compile_context *cx, uint32_t n);
/* byte index op value; op one of '=', '<', '>', '&', '|'. */
code_block *build_byte_test(compile_context *cx, int op, int index, int value);

/* ---- host, network, port and protocol operands ---- */

code_block *build_name_test(compile_context *cx, const char *name, qualifier q);
/* text: a dotted address of two to four numbers, or null to use number. */
code_block *build_number_test(compile_context *cx, const char *text, uint32_t number, qualifier q);
/* mask_text null: prefix gives the mask length. */
code_block *build_masked_net_test(compile_context *cx, const char *address, const char *mask_text,
                                  int prefix, qualifier q);
code_block *build_ipv6_test(compile_context *cx, const char *address, const char *mask_text,
                            int prefix, qualifier q);
code_block *build_mac_test(compile_context *cx, const uint8_t *address, qualifier q);
code_block *build_arcnet_test(compile_context *cx, const uint8_t *address, qualifier q);

/* ---- protocol keywords ---- */

code_block *build_proto_keyword(compile_context *cx, int proto);

/* ---- broadcast, multicast, direction, 802.11 ---- */

code_block *build_broadcast_test(compile_context *cx, int proto);
code_block *build_multicast_test(compile_context *cx, int proto);
/* 0 inbound, 1 outbound. */
code_block *build_direction_test(compile_context *cx, int outbound);
/* (frame-control byte 0 & mask) == value. */
code_block *build_80211_type_test(compile_context *cx, int value, int mask);
/* (frame-control byte 1 & 3) == direction. */
code_block *build_80211_dir_test(compile_context *cx, int direction);

/* ---- LLC ---- */

code_block *build_llc_test(compile_context *cx);
code_block *build_llc_i_test(compile_context *cx);
code_block *build_llc_s_test(compile_context *cx);
code_block *build_llc_u_test(compile_context *cx);
code_block *build_llc_s_kind_test(compile_context *cx, int kind);
code_block *build_llc_u_kind_test(compile_context *cx, int kind);

/* ---- VLAN, MPLS, PPPoE, Geneve (value -1: any) ---- */

code_block *build_vlan_test(compile_context *cx, int64_t vlan_id);
code_block *build_mpls_test(compile_context *cx, int64_t label);
code_block *build_pppoe_discovery_test(compile_context *cx);
code_block *build_pppoe_session_test(compile_context *cx, int64_t session_id);
code_block *build_geneve_test(compile_context *cx, int64_t vni);

/* ---- ATM and SS7 ---- */

code_block *build_atm_type_test(compile_context *cx, int kind);
code_block *build_atm_multi_test(compile_context *cx, int kind);
code_block *build_atm_field_test(compile_context *cx, int field, uint32_t value, int jump, int inverted);
code_block *build_mtp2_type_test(compile_context *cx, int kind);
code_block *build_mtp3_field_test(compile_context *cx, int field, uint32_t value, int jump, int inverted);

/* ATM and MTP kinds named by the grammar. */
enum {
    ATM_VPI = 51,
    ATM_VCI = 52,
    MTP2_FISU = 22,
    MTP2_LSSU = 23,
    MTP2_MSU = 24,
    MTP2_HFISU = 25,
    MTP2_HLSSU = 26,
    MTP2_HMSU = 27,
    MTP3_SIO = 1,
    MTP3_OPC = 2,
    MTP3_DPC = 3,
    MTP3_SLS = 4,
    MTP3_HSIO = 5,
    MTP3_HOPC = 6,
    MTP3_HDPC = 7,
    MTP3_HSLS = 8,
};

#endif
