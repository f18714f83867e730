/* Builders shared by the primitives of the code generator: field loads at
 * the protocol layers, comparisons, link-type and protocol tests, host and
 * port tests.
 *
 * input: layer-relative offsets and values; output: statements and test
 *         blocks in compiler memory (see gencode.h);
 * failures: compile_error. */
#ifndef VESK_FILTER_GENCODE_BUILDERS_H
#define VESK_FILTER_GENCODE_BUILDERS_H

#include "filter/gencode.h"

/* Offset bases: where offset o of a field load counts from. */
enum offset_base {
    BASE_PACKET = 0,              /* the start of the packet */
    BASE_LINK_HEADER = 1,         /* link_header */
    BASE_PREV_LINK_HEADER = 2,    /* prev_link_header */
    BASE_LLC = 3,                 /* link_payload */
    BASE_PREV_MPLS = 4,           /* the last MPLS label */
    BASE_LINK_TYPE = 5,           /* link_type_field */
    BASE_LINK_PAYLOAD = 6,        /* the network-layer header */
    BASE_LINK_PAYLOAD_NOSNAP = 7, /* behind LLC without SNAP */
    BASE_TRANSPORT_V4 = 8,        /* behind the IPv4 header */
    BASE_TRANSPORT_V6 = 9,        /* behind a 40-byte IPv6 header */
};

/* Load sizes (BPF size bits). */
constexpr int SIZE_WORD = 0x00;
constexpr int SIZE_HALF = 0x08;
constexpr int SIZE_BYTE = 0x10;

/* Jump kinds. */
constexpr int JUMP_EQ = 0x10;
constexpr int JUMP_GT = 0x20;
constexpr int JUMP_GE = 0x30;
constexpr int JUMP_SET = 0x40;

/* ---- loads and comparisons ---- */

statement *gen_load_field(compile_context *cx, int base, uint32_t offset, int size);
/* X = start of the IPv4 header's payload (header length, plus a variable
   link offset). */
statement *gen_load_x_ip_header_length(compile_context *cx);
code_block *gen_compare_general(compile_context *cx, int base, uint32_t offset, int size, uint32_t mask,
                                int jump, int reverse, uint32_t value);
code_block *gen_compare_eq(compile_context *cx, int base, uint32_t offset, int size, uint32_t value);
code_block *gen_compare_gt(compile_context *cx, int base, uint32_t offset, int size, uint32_t value);
code_block *gen_compare_ge(compile_context *cx, int base, uint32_t offset, int size, uint32_t value);
code_block *gen_compare_lt(compile_context *cx, int base, uint32_t offset, int size, uint32_t value);
code_block *gen_compare_le(compile_context *cx, int base, uint32_t offset, int size, uint32_t value);
code_block *gen_compare_masked(compile_context *cx, int base, uint32_t offset, int size, uint32_t value,
                               uint32_t mask);
code_block *gen_compare_bytes(compile_context *cx, int base, uint32_t offset, uint32_t length,
                              const uint8_t *bytes);

/* ---- link-type and protocol tests ---- */

code_block *gen_link_type_test(compile_context *cx, uint32_t ll_proto);
/* Conditions on the enclosing layer, or null. */
code_block *gen_prev_link_header_check(compile_context *cx);
code_block *gen_proto_test(compile_context *cx, uint32_t number, int proto, int dir);
code_block *gen_protochain(compile_context *cx, uint32_t number, int proto, int dir);
/* A protocol number for a name under a protocol qualifier; -1 without a
   message for qualifiers that have no names. */
int lookup_protocol_name(compile_context *cx, const char *name, int proto);
code_block *gen_first_fragment_test(compile_context *cx);
code_block *gen_length_compare(compile_context *cx, int jump, uint32_t value);
/* The ATM signalling message type of a message kind (41 setup ... 46
   release done). */
code_block *gen_atm_message_type_test(compile_context *cx, int kind);

/* ---- host and port tests ---- */

/* kind: ADDR_HOST / ADDR_NET (or default), for the messages. */
code_block *gen_host_test(compile_context *cx, uint32_t address, uint32_t mask, int proto, int dir,
                          int kind);
/* address and mask: 16 bytes each, network order. */
code_block *gen_host6_test(compile_context *cx, const uint8_t *address, const uint8_t *mask, int proto,
                           int dir, int kind);
/* ip_proto: 6, 17, 132, or -1 for all three. */
code_block *gen_port_test(compile_context *cx, uint32_t port, int ip_proto, int dir);
code_block *gen_port6_test(compile_context *cx, uint32_t port, int ip_proto, int dir);
code_block *gen_port_range_test(compile_context *cx, uint32_t low, uint32_t high, int ip_proto, int dir);
code_block *gen_port6_range_test(compile_context *cx, uint32_t low, uint32_t high, int ip_proto, int dir);
code_block *gen_ethernet_host_test(compile_context *cx, const uint8_t *address, int dir);
code_block *gen_fddi_host_test(compile_context *cx, const uint8_t *address, int dir);
code_block *gen_token_ring_host_test(compile_context *cx, const uint8_t *address, int dir);
code_block *gen_ipfc_host_test(compile_context *cx, const uint8_t *address, int dir);
/* One-byte ARCnet addresses. */
code_block *gen_arcnet_host_test(compile_context *cx, const uint8_t *address, int dir);
code_block *gen_wlan_host_test(compile_context *cx, const uint8_t *address, int dir);

/* ldx M[h's word] when h starts at a run-time offset (allocating the word
   on first use), else null. */
statement *gen_variable_offset_load(compile_context *cx, header_offset *h);

#endif
