/* Code-generation machinery of the filter compiler.
 *
 * input:  calls from the grammar actions and the primitive builders;
 * output: a graph of code_blocks (straight-line statements, one branch each)
 *         rooted at compile_context.root, read by the optimiser and the
 *         emitter;
 * entry points: compiler memory (compiler_alloc and friends), the block and
 *         statement constructors, the and/or/not joins, scratch registers,
 *         and the one error exit compile_error.
 *
 * Everything a compilation allocates comes from compiler memory, which
 * free_compiler_memory releases in one sweep at the end of vesk_compile,
 * on success and after compile_error alike.
 *
 * compile_error never returns: it writes the message into the handle's error
 * buffer and throws compile_abort, which only vesk_compile catches. Code that
 * runs inside a compilation may therefore hold RAII objects safely, but must
 * not let compile_abort cross a C boundary or the library's API. */
#ifndef VESK_FILTER_GENCODE_H
#define VESK_FILTER_GENCODE_H

#include <cstddef>
#include <cstdint>

#include "vesk-int.h"

struct addrinfo;

/* ---- qualifiers (shared by the grammar and every primitive) ---- */

/* What an operand names, which protocol, which direction. */
struct qualifier {
    uint8_t addr;  /* ADDR_* */
    uint8_t proto; /* PROTO_* */
    uint8_t dir;   /* DIR_* */
};

enum {
    QUAL_DEFAULT = 0,  /* nothing given */
    QUAL_UNDEF = 255,  /* no qualifiers in force (after a complete test) */
};

/* qualifier.addr */
enum {
    ADDR_HOST = 1,
    ADDR_NET = 2,
    ADDR_PORT = 3,
    ADDR_GATEWAY = 4,
    ADDR_PROTO = 5,
    ADDR_PROTOCHAIN = 6,
    ADDR_PORTRANGE = 7,
};

/* qualifier.dir */
enum {
    DIR_SRC = 1,
    DIR_DST = 2,
    DIR_SRC_OR_DST = 3,
    DIR_SRC_AND_DST = 4,
    DIR_ADDR1 = 5,
    DIR_ADDR2 = 6,
    DIR_ADDR3 = 7,
    DIR_ADDR4 = 8,
    DIR_RA = 9,
    DIR_TA = 10,
};

/* qualifier.proto; 34 and 35 are not assigned. */
enum {
    PROTO_LINK = 1,
    PROTO_IP = 2,
    PROTO_ARP = 3,
    PROTO_RARP = 4,
    PROTO_SCTP = 5,
    PROTO_TCP = 6,
    PROTO_UDP = 7,
    PROTO_ICMP = 8,
    PROTO_IGMP = 9,
    PROTO_IGRP = 10,
    PROTO_ATALK = 11,
    PROTO_DECNET = 12,
    PROTO_LAT = 13,
    PROTO_SCA = 14,
    PROTO_MOPRC = 15,
    PROTO_MOPDL = 16,
    PROTO_IPV6 = 17,
    PROTO_ICMPV6 = 18,
    PROTO_AH = 19,
    PROTO_ESP = 20,
    PROTO_PIM = 21,
    PROTO_VRRP = 22,
    PROTO_AARP = 23,
    PROTO_ISO = 24,
    PROTO_ESIS = 25,
    PROTO_ISIS = 26,
    PROTO_CLNP = 27,
    PROTO_STP = 28,
    PROTO_IPX = 29,
    PROTO_NETBEUI = 30,
    PROTO_L1 = 31,
    PROTO_L2 = 32,
    PROTO_IIH = 33,
    PROTO_SNP = 36,
    PROTO_CSNP = 37,
    PROTO_PSNP = 38,
    PROTO_LSP = 39,
    PROTO_RADIO = 40,
    PROTO_CARP = 41,
};

/* ---- statements and blocks ---- */

/* Code of a statement the optimiser removed: kept in its list, skipped by
   every pass, never emitted. */
constexpr int REMOVED_CODE = -1;

/* Register numbers of the optimiser: 0..15 the scratch words, then A, X, and
   A-and-X for instructions that read both. */
constexpr int SCRATCH_WORDS = 16;
constexpr int A_ATOM = SCRATCH_WORDS;      /* 16 */
constexpr int X_ATOM = SCRATCH_WORDS + 1;  /* 17 */
constexpr int AX_ATOM = SCRATCH_WORDS + 2; /* 18 */
constexpr int N_ATOMS = SCRATCH_WORDS + 2; /* registers with a value */

/* One straight-line instruction. */
struct statement {
    int code;         /* BPF instruction code, or REMOVED_CODE */
    statement *jt;    /* in-list conditional jump: target when true */
    statement *jf;    /* ... and when false (both in the same list) */
    uint32_t k;       /* constant operand (a ja inside a list: distance) */
    statement *next;  /* following statement of the list, or null */
};

struct code_block;

/* One of the two outgoing edges of a block. */
struct flow_edge {
    int id;                    /* optimiser: true edge i, false n_blocks + i */
    int code;                  /* optimiser: branch code, negated on false */
    code_block *successor;     /* target block (JT / JF) */
    code_block *predecessor;   /* optimiser: the block the edge leaves */
    flow_edge *next;           /* optimiser: link in successor's in_edges */
};

/* One node of the program graph: statements, then one branch (a
   conditional jump, or a return for the blocks without successors). */
struct code_block {
    statement *stmts;      /* straight-line list, may be empty (null) */
    statement branch;      /* final instruction: code and k */
    int sense;             /* 0: pending exit in JT; 1: pending exit in JF */
    code_block *head;      /* entry block of the test this block ends */
    flow_edge true_edge;   /* JT */
    flow_edge false_edge;  /* JF */

    /* optimiser and emitter */
    int id;                /* number in depth-first order */
    int mark;              /* == compile_context.current_mark: visited */
    int level;             /* 0 for returns, 1 + max of successors */
    int offset;            /* emitter: index of the first instruction */
    int long_jt;           /* emitter: true side needs an extra ja */
    int long_jf;           /* emitter: false side needs an extra ja */
    code_block *link;      /* next block of the same level */
    flow_edge *in_edges;   /* edges that enter this block */
    uint32_t defined;      /* register sets (bit n: register n) */
    uint32_t killed;
    uint32_t used_in;
    uint32_t used_out;
    int branch_value;      /* value number the branch compares against */
    int values[N_ATOMS];   /* value number of each register at the exit */
};

#define JT(b) ((b)->true_edge.successor)
#define JF(b) ((b)->false_edge.successor)

/* Value of an arithmetic expression: tests made while computing it, and
   statements that leave the value in scratch word reg. */
struct arith_value {
    code_block *block; /* or null */
    statement *stmts;
    int reg;
};

/* ---- per-compilation state ---- */

/* Start of a protocol layer: fixed_part, plus the run-time value of scratch
   word scratch_index when is_variable is set. */
struct header_offset {
    int is_variable;
    uint32_t fixed_part;  /* OFFSET_NONE: the link type has no such field */
    int scratch_index;    /* -1 while none is allocated */
};

constexpr uint32_t OFFSET_NONE = 0xFFFFFFFFu;

struct memory_chunk {
    size_t bytes_left;
    unsigned char *memory;
};

constexpr int COMPILER_CHUNKS = 16;

/* One per vesk_compile call. */
struct compile_context {
    vesk_t *handle;            /* handle compiled for; its errbuf gets errors */
    code_block *root;          /* entry block of the finished graph */
    int current_mark;          /* mark value meaning "visited in this walk" */
    int snaplen;               /* what an accepting program returns */
    int link_type;             /* link type addressed now */
    int prev_link_type;        /* the enclosing one */
    int outermost_link_type;   /* the capture's own */
    uint32_t netmask;          /* 0xffffffff: caller has none */
    int no_optimize;           /* set by builders that jump inside lists */
    unsigned mpls_depth;
    unsigned vlan_depth;
    uint32_t fddi_pad;
    struct addrinfo *pending_addrinfo; /* freed when an error jumps out */
    header_offset link_header;
    header_offset prev_link_header;
    header_offset outermost_link_header;
    header_offset link_payload;
    header_offset link_type_field;
    int is_atm;
    int is_geneve;
    uint32_t atm_vpi_offset;
    uint32_t atm_vci_offset;
    uint32_t atm_proto_offset;
    uint32_t mtp2_li_offset;
    uint32_t mtp2_li_hsl_offset;
    uint32_t mtp3_sio_offset;
    uint32_t mtp3_opc_offset;
    uint32_t mtp3_dpc_offset;
    uint32_t mtp3_sls_offset;
    uint32_t atm_payload_offset;
    uint32_t network_offset;
    uint32_t network_offset_nosnap;
    /* Once Geneve has moved the link layer inward: the offsets of the
       capture's own link header and payload, which the run-time offset
       code at the front of the program fills. */
    int geneve_entered;
    header_offset outer_link_header;
    header_offset outer_link_payload;
    int scratch_used[SCRATCH_WORDS];
    int scratch_next;
    memory_chunk chunks[COMPILER_CHUNKS];
    int chunk_index;
};

/* What compile_error throws; caught only by vesk_compile. */
struct compile_abort {};

/* ---- the error exit ---- */

/* Formats the message into the handle's error buffer (cut to fit) and ends
   the compilation. Never returns. */
[[noreturn]] void compile_error(compile_context *cx, const char *format, ...)
    __attribute__((format(printf, 2, 3)));

/* "syntax error in filter expression": a primitive met a combination of
   qualifiers it has no test for. */
[[noreturn]] void filter_syntax_error(compile_context *cx);

/* ---- compiler memory ---- */

void init_compiler_memory(compile_context *cx);
void free_compiler_memory(compile_context *cx);
/* Zeroed memory, aligned for any record; "out of memory" on failure. */
void *compiler_alloc(compile_context *cx, size_t bytes);
char *compiler_strdup(compile_context *cx, const char *text);

/* ---- constructors ---- */

statement *make_statement(compile_context *cx, int code);
/* Block with branch code `code`, head itself. */
code_block *make_block(compile_context *cx, int code);
/* Hangs list b behind the last statement of list a (a must not be null). */
void append_statements(statement *a, statement *b);
/* Block returning the constant value. */
code_block *gen_return_block(compile_context *cx, uint32_t value);
/* ld #(sense ? 0 : 1); jeq #0: true when sense is 0. */
code_block *gen_constant_branch(compile_context *cx, int sense);
code_block *gen_always_true(compile_context *cx);
code_block *gen_always_false(compile_context *cx);

/* ---- exit chains ---- */

/* Every pending exit of the test ending in b now leads to target. */
void patch_exits(code_block *b, code_block *target);
/* b's pending-exit chain is hung behind a's. */
void join_exits(code_block *a, code_block *b);
/* b1 becomes the combined test (b0 and b1 / b0 or b1), entered at b0's
   head. */
void join_and(code_block *b0, code_block *b1);
void join_or(code_block *b0, code_block *b1);
/* b now stands for the negation. */
void invert_test(code_block *b);

/* ---- scratch registers ---- */

void reset_scratch_registers(compile_context *cx);
/* Index of a free scratch word, marked used; "too many registers needed to
   evaluate expression" when all 16 are in use. */
int alloc_scratch_register(compile_context *cx);
void free_scratch_register(compile_context *cx, int index);
/* ld M[value->reg] / ldx M[value->reg]. */
statement *gen_load_a_from_arith(compile_context *cx, const arith_value *value);
statement *gen_load_x_from_arith(compile_context *cx, const arith_value *value);

/* A new mark value: every block counts as unvisited again. */
inline void new_mark(compile_context *cx) { ++cx->current_mark; }
inline bool is_marked(const compile_context *cx, const code_block *b) {
    return b->mark == cx->current_mark;
}
inline void set_mark(const compile_context *cx, code_block *b) { b->mark = cx->current_mark; }

/* ---- compile driver (grammar side) ---- */

/* Closes the expression's test: accept with the snapshot length when true,
   reject otherwise; sets cx->root. */
void finish_filter(compile_context *cx, code_block *b);
/* "syntax error in filter expression: %s". Never returns. */
[[noreturn]] void report_syntax_error(compile_context *cx, const char *message);

#endif
