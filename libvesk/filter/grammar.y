/* Filter grammar.
 *
 * input: tokens from the scanner (scanner.l);
 * output: test blocks built through the code generator's entry points
 *         (gencode-prims.h) and joined with and/or/not; finish_filter
 *         closes the whole expression into compile_context.root;
 * entry point: parse_filter.
 *
 * Qualifiers travel with the values: a bare operand after "and"/"or"/"not"
 * or "(" takes the qualifiers of the symbol to its left on the parser's
 * stack ($<blk>0), so "tcp port 21 or 80" tests port 80 too.
 *
 * The parser's stacks grow inside compiler memory (nothing to free when a
 * compilation is abandoned) up to 10000 entries, then "memory exhausted". */

%define api.pure full
%define api.prefix {vesk_}
%define parse.trace
%lex-param {void *yyscanner}
%parse-param {void *yyscanner}
%parse-param {compile_context *cstate}

%code requires {
#include "filter/gencode.h"

/* The value of the expression-like symbols: the test built so far and the
   qualifiers in force after it. */
struct parse_expr {
    qualifier q;
    int atm_field;
    int mtp3_field;
    code_block *b;
};
}

%code {
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "filter/gencode-prims.h"
#include "filter/grammar-int.h"

/* Stack storage from compiler memory; released with it. */
#define YYSTACK_ALLOC(size) compiler_alloc(cstate, (size))
#define YYSTACK_ALLOC_MAXIMUM 0x7fffffff
#define YYINITDEPTH 200
#define YYMAXDEPTH 10000

int vesk_lex(VESK_STYPE *value, void *scanner);

/* Parser trace (parser debug level set and tracing on): to standard
   error in the trace colours, each line prefixed with "grammar(%u): " and
   the source line. */
static void parser_trace(unsigned line, const char *format, ...) __attribute__((format(printf, 2, 3)));
#define YYFPRINTF(stream, ...) parser_trace(__LINE__, __VA_ARGS__)

static void vesk_error(void *, compile_context *cstate, const char *message)
{
    parser_error_hook(cstate, message);
}

static const qualifier qerr = {QUAL_UNDEF, QUAL_UNDEF, QUAL_UNDEF};

static qualifier make_qual(int proto, int dir, int addr)
{
    qualifier q;
    q.addr = uint8_t(addr);
    q.proto = uint8_t(proto);
    q.dir = uint8_t(dir);
    return q;
}

static const value_name llc_s_frame_names[] = {
    {1, "rr"}, {5, "rnr"}, {9, "rej"}, {0, nullptr},
};

static const value_name llc_u_frame_names[] = {
    {0x03, "ui"}, {0x63, "ua"}, {0x43, "disc"}, {0x0f, "dm"}, {0x6f, "sabme"},
    {0xe3, "test"}, {0xaf, "xid"}, {0x87, "frmr"}, {0, nullptr},
};

static const value_name ieee80211_type_names[] = {
    {8, "data"}, {0, "mgt"}, {0, "management"}, {4, "ctl"}, {4, "control"}, {0, nullptr},
};

static const value_name ieee80211_mgt_subtype_names[] = {
    {0x00, "assocreq"}, {0x00, "assoc-req"}, {0x10, "assocresp"}, {0x10, "assoc-resp"},
    {0x20, "reassocreq"}, {0x20, "reassoc-req"}, {0x30, "reassocresp"}, {0x30, "reassoc-resp"},
    {0x40, "probereq"}, {0x40, "probe-req"}, {0x50, "proberesp"}, {0x50, "probe-resp"},
    {0x80, "beacon"}, {0x90, "atim"}, {0xa0, "disassoc"}, {0xa0, "disassociation"},
    {0xb0, "auth"}, {0xb0, "authentication"}, {0xc0, "deauth"}, {0xc0, "deauthentication"},
    {0, nullptr},
};

static const value_name ieee80211_ctl_subtype_names[] = {
    {0xa0, "ps-poll"}, {0xb0, "rts"}, {0xc0, "cts"}, {0xd0, "ack"}, {0xe0, "cf-end"},
    {0xf0, "cf-end-ack"}, {0, nullptr},
};

static const value_name ieee80211_data_subtype_names[] = {
    {0x00, "data"}, {0x10, "data-cf-ack"}, {0x20, "data-cf-poll"}, {0x30, "data-cf-ack-poll"},
    {0x40, "null"}, {0x50, "cf-ack"}, {0x60, "cf-poll"}, {0x70, "cf-ack-poll"},
    {0x80, "qos-data"}, {0x90, "qos-data-cf-ack"}, {0xa0, "qos-data-cf-poll"},
    {0xb0, "qos-data-cf-ack-poll"}, {0xc0, "qos"}, {0xe0, "qos-cf-poll"}, {0xf0, "qos-cf-ack-poll"},
    {0, nullptr},
};

struct subtype_table {
    int type;
    const value_name *names;
};

static const subtype_table ieee80211_subtype_tables[] = {
    {0x00, ieee80211_mgt_subtype_names},
    {0x04, ieee80211_ctl_subtype_names},
    {0x08, ieee80211_data_subtype_names},
    {0, nullptr},
};

static const value_name ieee80211_dir_names[] = {
    {0, "nods"}, {1, "tods"}, {2, "fromds"}, {3, "dstods"}, {0, nullptr},
};

static int subtype_value(compile_context *cx, int type, const char *name)
{
    const subtype_table *t = ieee80211_subtype_tables;
    for (; t->names != nullptr; ++t)
        if (t->type == type)
            break;
    if (t->names == nullptr)
        compile_error(cx, "unknown 802.11 type");
    int value = value_of_name(name, t->names);
    if (value == -1)
        compile_error(cx, "unknown 802.11 subtype name");
    return value;
}

static int type_subtype_value(compile_context *cx, const char *name)
{
    for (const subtype_table *t = ieee80211_subtype_tables; t->names != nullptr; ++t) {
        int value = value_of_name(name, t->names);
        if (value != -1)
            return value | t->type;
    }
    compile_error(cx, "unknown 802.11 type name");
}

static code_block *llc_by_name(compile_context *cx, const char *name)
{
    if (casefold_strcmp(name, "i") == 0)
        return build_llc_i_test(cx);
    if (casefold_strcmp(name, "s") == 0)
        return build_llc_s_test(cx);
    if (casefold_strcmp(name, "u") == 0)
        return build_llc_u_test(cx);
    int kind = value_of_name(name, llc_s_frame_names);
    if (kind != -1)
        return build_llc_s_kind_test(cx, kind);
    kind = value_of_name(name, llc_u_frame_names);
    if (kind != -1)
        return build_llc_u_kind_test(cx, kind);
    compile_error(cx, "unknown LLC type name \"%s\"", name);
}

[[noreturn]] static void no_pf_ifname(compile_context *cx)
{
    compile_error(cx, "libvesk was compiled without pf support");
}

[[noreturn]] static void no_pf(compile_context *cx)
{
    compile_error(cx, "libvesk was compiled on a machine without pf support");
}

static code_block *host_number_test(compile_context *cx, const char *text, qualifier q)
{
    switch (q.addr) {
    case ADDR_PORT: compile_error(cx, "'port' modifier applied to ip host");
    case ADDR_PORTRANGE: compile_error(cx, "'portrange' modifier applied to ip host");
    case ADDR_PROTO: compile_error(cx, "'proto' modifier applied to ip host");
    case ADDR_PROTOCHAIN: compile_error(cx, "'protochain' modifier applied to ip host");
    default: return build_number_test(cx, text, 0, q);
    }
}
}

%union {
    int i;
    uint32_t h;
    char *s;
    unsigned char *e;
    arith_value *a;
    parse_expr blk;
    code_block *rblk;
}

/* Token numbers 258 onwards follow this order. */
%token DST SRC HOST GATEWAY NET NETMASK PORT PORTRANGE LESS GREATER PROTO PROTOCHAIN
%token CBYTE ARP RARP IP SCTP TCP UDP ICMP IGMP IGRP PIM VRRP CARP ATALK AARP DECNET LAT SCA MOPRC MOPDL
%token TK_BROADCAST TK_MULTICAST NUM INBOUND OUTBOUND PF_IFNAME PF_RSET PF_RNR PF_SRNR PF_REASON PF_ACTION
%token TYPE SUBTYPE DIR ADDR1 ADDR2 ADDR3 ADDR4 RA TA LINK GEQ LEQ NEQ
%token ID EID HID HID6 AID LSH RSH LEN
%token IPV6 ICMPV6 AH ESP VLAN MPLS PPPOED PPPOES GENEVE ISO ESIS CLNP ISIS L1 L2 IIH LSP SNP CSNP PSNP STP IPX NETBEUI LANE
%token LLC METAC BCC SC ILMIC OAMF4EC OAMF4SC OAM OAMF4 CONNECTMSG METACONNECT VPI VCI RADIO
%token FISU LSSU MSU HFISU HLSSU HMSU SIO OPC DPC SLS HSIO HOPC HDPC HSLS
%token AND OR
%token UMINUS

%type <blk> expr id nid pid term rterm qid head null and or not paren
%type <blk> atmvalue atmfieldvalue atmlistvalue atmfield
%type <blk> mtp3value mtp3fieldvalue mtp3listvalue mtp3field
%type <i> pqual dqual aqual ndaqual pname relop irelop byteop
%type <i> type subtype type_subtype dir reason atmtype atmmultitype mtp2type
%type <a> arth narth
%type <rblk> other pfvar p80211 pllc
%type <h> pnum
%type <s> ID HID HID6
%type <e> EID AID
%type <h> NUM

/* "and" and "or" share one level and "not" binds to what follows through
   the grammar itself. '%' and '^' have no level: the parser shifts them
   (the 38 expected conflicts), so each takes everything up to the end of
   the arithmetic expression as its right operand. */
%expect 38
%left '|'
%left '&'
%left LSH RSH
%left '+' '-'
%left '*' '/'
%precedence UMINUS

%%
prog:	  null expr		{ finish_filter(cstate, $2.b); }
	| null
	;
null:	  %empty		{ $$.q = qerr; $$.b = nullptr; $$.atm_field = 0; $$.mtp3_field = 0; }
	;
expr:	  term
	| expr and term		{ join_and($1.b, $3.b); $$ = $3; }
	| expr and id		{ join_and($1.b, $3.b); $$ = $3; }
	| expr or term		{ join_or($1.b, $3.b); $$ = $3; }
	| expr or id		{ join_or($1.b, $3.b); $$ = $3; }
	;
and:	  AND			{ $$ = $<blk>0; }
	;
or:	  OR			{ $$ = $<blk>0; }
	;
id:	  nid
	| pnum			{ $$.q = $<blk>0.q;
				  $$.b = build_number_test(cstate, nullptr, $1, $$.q); }
	| paren pid ')'		{ $$ = $2; }
	;
nid:	  ID			{ $$.q = $<blk>0.q; $$.b = build_name_test(cstate, $1, $$.q); }
	| HID '/' NUM		{ $$.q = $<blk>0.q;
				  $$.b = build_masked_net_test(cstate, $1, nullptr, int($3), $$.q); }
	| HID NETMASK HID	{ $$.q = $<blk>0.q;
				  $$.b = build_masked_net_test(cstate, $1, $3, 0, $$.q); }
	| HID			{ $$.q = $<blk>0.q; $$.b = host_number_test(cstate, $1, $$.q); }
	| HID6 '/' NUM		{ $$.q = $<blk>0.q;
				  $$.b = build_ipv6_test(cstate, $1, nullptr, int($3), $$.q); }
	| HID6			{ $$.q = $<blk>0.q;
				  $$.b = build_ipv6_test(cstate, $1, nullptr, 128, $$.q); }
	| EID			{ $$.q = $<blk>0.q; $$.b = build_mac_test(cstate, $1, $$.q); }
	| AID			{ $$.q = $<blk>0.q; $$.b = build_arcnet_test(cstate, $1, $$.q); }
	| not id		{ invert_test($2.b); $$ = $2; }
	;
not:	  '!'			{ $$ = $<blk>0; }
	;
paren:	  '('			{ $$ = $<blk>0; }
	;
pid:	  nid
	| qid and id		{ join_and($1.b, $3.b); $$ = $3; }
	| qid or id		{ join_or($1.b, $3.b); $$ = $3; }
	;
qid:	  pnum			{ $$.q = $<blk>0.q;
				  $$.b = build_number_test(cstate, nullptr, $1, $$.q); }
	| pid
	;
term:	  rterm
	| not term		{ invert_test($2.b); $$ = $2; }
	;
head:	  pqual dqual aqual	{ $$.q = make_qual($1, $2, $3); }
	| pqual dqual		{ $$.q = make_qual($1, $2, QUAL_DEFAULT); }
	| pqual aqual		{ $$.q = make_qual($1, QUAL_DEFAULT, $2); }
	| pqual PROTO		{ $$.q = make_qual($1, QUAL_DEFAULT, ADDR_PROTO); }
	| pqual PROTOCHAIN	{ $$.q = make_qual($1, QUAL_DEFAULT, ADDR_PROTOCHAIN); }
	| pqual ndaqual		{ $$.q = make_qual($1, QUAL_DEFAULT, $2); }
	;
rterm:	  head id		{ $$ = $2; }
	| paren expr ')'	{ $$.b = $2.b; $$.q = $1.q; }
	| pname			{ $$.b = build_proto_keyword(cstate, $1); $$.q = qerr; }
	| arth relop arth	{ $$.b = build_relation_test(cstate, $2, $1, $3, 0); $$.q = qerr; }
	| arth irelop arth	{ $$.b = build_relation_test(cstate, $2, $1, $3, 1); $$.q = qerr; }
	| other			{ $$.b = $1; $$.q = qerr; }
	| atmtype		{ $$.b = build_atm_type_test(cstate, $1); $$.q = qerr; }
	| atmmultitype		{ $$.b = build_atm_multi_test(cstate, $1); $$.q = qerr; }
	| atmfield atmvalue	{ $$.b = $2.b; $$.q = qerr; }
	| mtp2type		{ $$.b = build_mtp2_type_test(cstate, $1); $$.q = qerr; }
	| mtp3field mtp3value	{ $$.b = $2.b; $$.q = qerr; }
	;
/* protocol level qualifiers */
pqual:	  pname
	| %empty		{ $$ = QUAL_DEFAULT; }
	;
/* 'direction' qualifiers */
dqual:	  SRC			{ $$ = DIR_SRC; }
	| DST			{ $$ = DIR_DST; }
	| SRC OR DST		{ $$ = DIR_SRC_OR_DST; }
	| DST OR SRC		{ $$ = DIR_SRC_OR_DST; }
	| SRC AND DST		{ $$ = DIR_SRC_AND_DST; }
	| DST AND SRC		{ $$ = DIR_SRC_AND_DST; }
	| ADDR1			{ $$ = DIR_ADDR1; }
	| ADDR2			{ $$ = DIR_ADDR2; }
	| ADDR3			{ $$ = DIR_ADDR3; }
	| ADDR4			{ $$ = DIR_ADDR4; }
	| RA			{ $$ = DIR_RA; }
	| TA			{ $$ = DIR_TA; }
	;
/* address type qualifiers */
aqual:	  HOST			{ $$ = ADDR_HOST; }
	| NET			{ $$ = ADDR_NET; }
	| PORT			{ $$ = ADDR_PORT; }
	| PORTRANGE		{ $$ = ADDR_PORTRANGE; }
	;
/* non-directional address type qualifiers */
ndaqual:  GATEWAY		{ $$ = ADDR_GATEWAY; }
	;
pname:	  LINK			{ $$ = PROTO_LINK; }
	| IP			{ $$ = PROTO_IP; }
	| ARP			{ $$ = PROTO_ARP; }
	| RARP			{ $$ = PROTO_RARP; }
	| SCTP			{ $$ = PROTO_SCTP; }
	| TCP			{ $$ = PROTO_TCP; }
	| UDP			{ $$ = PROTO_UDP; }
	| ICMP			{ $$ = PROTO_ICMP; }
	| IGMP			{ $$ = PROTO_IGMP; }
	| IGRP			{ $$ = PROTO_IGRP; }
	| PIM			{ $$ = PROTO_PIM; }
	| VRRP			{ $$ = PROTO_VRRP; }
	| CARP			{ $$ = PROTO_CARP; }
	| ATALK			{ $$ = PROTO_ATALK; }
	| AARP			{ $$ = PROTO_AARP; }
	| DECNET		{ $$ = PROTO_DECNET; }
	| LAT			{ $$ = PROTO_LAT; }
	| SCA			{ $$ = PROTO_SCA; }
	| MOPDL			{ $$ = PROTO_MOPDL; }
	| MOPRC			{ $$ = PROTO_MOPRC; }
	| IPV6			{ $$ = PROTO_IPV6; }
	| ICMPV6		{ $$ = PROTO_ICMPV6; }
	| AH			{ $$ = PROTO_AH; }
	| ESP			{ $$ = PROTO_ESP; }
	| ISO			{ $$ = PROTO_ISO; }
	| ESIS			{ $$ = PROTO_ESIS; }
	| ISIS			{ $$ = PROTO_ISIS; }
	| L1			{ $$ = PROTO_L1; }
	| L2			{ $$ = PROTO_L2; }
	| IIH			{ $$ = PROTO_IIH; }
	| LSP			{ $$ = PROTO_LSP; }
	| SNP			{ $$ = PROTO_SNP; }
	| PSNP			{ $$ = PROTO_PSNP; }
	| CSNP			{ $$ = PROTO_CSNP; }
	| CLNP			{ $$ = PROTO_CLNP; }
	| STP			{ $$ = PROTO_STP; }
	| IPX			{ $$ = PROTO_IPX; }
	| NETBEUI		{ $$ = PROTO_NETBEUI; }
	| RADIO			{ $$ = PROTO_RADIO; }
	;
other:	  pqual TK_BROADCAST	{ $$ = build_broadcast_test(cstate, $1); }
	| pqual TK_MULTICAST	{ $$ = build_multicast_test(cstate, $1); }
	| LESS NUM		{ $$ = build_len_le_test(cstate, $2); }
	| GREATER NUM		{ $$ = build_len_ge_test(cstate, $2); }
	| CBYTE NUM byteop NUM	{ $$ = build_byte_test(cstate, $3, int($2), int($4)); }
	| INBOUND		{ $$ = build_direction_test(cstate, 0); }
	| OUTBOUND		{ $$ = build_direction_test(cstate, 1); }
	| VLAN pnum		{ $$ = build_vlan_test(cstate, int64_t($2)); }
	| VLAN			{ $$ = build_vlan_test(cstate, -1); }
	| MPLS pnum		{ $$ = build_mpls_test(cstate, int64_t($2)); }
	| MPLS			{ $$ = build_mpls_test(cstate, -1); }
	| PPPOED		{ $$ = build_pppoe_discovery_test(cstate); }
	| PPPOES pnum		{ $$ = build_pppoe_session_test(cstate, int64_t($2)); }
	| PPPOES		{ $$ = build_pppoe_session_test(cstate, -1); }
	| GENEVE pnum		{ $$ = build_geneve_test(cstate, int64_t($2)); }
	| GENEVE		{ $$ = build_geneve_test(cstate, -1); }
	| pfvar			{ $$ = $1; }
	| pqual p80211		{ $$ = $2; }
	| pllc			{ $$ = $1; }
	;
pfvar:	  PF_IFNAME ID		{ no_pf_ifname(cstate); }
	| PF_RSET ID		{ no_pf(cstate); }
	| PF_RNR NUM		{ no_pf(cstate); }
	| PF_SRNR NUM		{ no_pf(cstate); }
	| PF_REASON reason	{ no_pf(cstate); }
	| PF_ACTION action	{ no_pf(cstate); }
	;
p80211:   TYPE type SUBTYPE subtype
				{ $$ = build_80211_type_test(cstate, $2 | $4, 0xfc); }
	| TYPE type		{ $$ = build_80211_type_test(cstate, $2, 0x0c); }
	| SUBTYPE type_subtype	{ $$ = build_80211_type_test(cstate, $2, 0xfc); }
	| DIR dir		{ $$ = build_80211_dir_test(cstate, $2); }
	;
type:	  NUM			{ $$ = int($1); }
	| ID			{ $$ = value_of_name($1, ieee80211_type_names);
				  if ($$ == -1) compile_error(cstate, "unknown 802.11 type name"); }
	;
subtype:  NUM			{ $$ = int($1); }
	| ID			{ $$ = subtype_value(cstate, $<i>-1, $1); }
	;
type_subtype: ID		{ $$ = type_subtype_value(cstate, $1); }
	;
pllc:	  LLC			{ $$ = build_llc_test(cstate); }
	| LLC ID		{ $$ = llc_by_name(cstate, $2); }
	| LLC PF_RNR		{ $$ = build_llc_s_kind_test(cstate, 5); }
	;
dir:	  NUM			{ $$ = int($1); }
	| ID			{ $$ = value_of_name($1, ieee80211_dir_names);
				  if ($$ == -1) compile_error(cstate, "unknown 802.11 direction"); }
	;
reason:	  NUM			{ $$ = int($1); }
	| ID			{ no_pf(cstate); }
	;
action:	  ID			{ no_pf(cstate); }
	;
relop:	  '>'			{ $$ = 0x20; }
	| GEQ			{ $$ = 0x30; }
	| '='			{ $$ = 0x10; }
	;
irelop:	  LEQ			{ $$ = 0x20; }
	| '<'			{ $$ = 0x30; }
	| NEQ			{ $$ = 0x10; }
	;
arth:	  pnum			{ $$ = build_load_constant(cstate, $1); }
	| narth
	;
narth:	  pname '[' arth ']'		{ $$ = build_load_packet(cstate, $1, $3, 1); }
	| pname '[' arth ':' NUM ']'	{ $$ = build_load_packet(cstate, $1, $3, int($5)); }
	| arth '+' arth			{ $$ = build_arith(cstate, 0x00, $1, $3); }
	| arth '-' arth			{ $$ = build_arith(cstate, 0x10, $1, $3); }
	| arth '*' arth			{ $$ = build_arith(cstate, 0x20, $1, $3); }
	| arth '/' arth			{ $$ = build_arith(cstate, 0x30, $1, $3); }
	| arth '%' arth			{ $$ = build_arith(cstate, 0x90, $1, $3); }
	| arth '&' arth			{ $$ = build_arith(cstate, 0x50, $1, $3); }
	| arth '|' arth			{ $$ = build_arith(cstate, 0x40, $1, $3); }
	| arth '^' arth			{ $$ = build_arith(cstate, 0xa0, $1, $3); }
	| arth LSH arth			{ $$ = build_arith(cstate, 0x60, $1, $3); }
	| arth RSH arth			{ $$ = build_arith(cstate, 0x70, $1, $3); }
	| '-' arth %prec UMINUS		{ $$ = build_negate(cstate, $2); }
	| paren narth ')'		{ $$ = $2; }
	| LEN				{ $$ = build_load_length(cstate); }
	;
byteop:	  '&'			{ $$ = '&'; }
	| '|'			{ $$ = '|'; }
	| '<'			{ $$ = '<'; }
	| '>'			{ $$ = '>'; }
	| '='			{ $$ = '='; }
	;
pnum:	  NUM
	| paren pnum ')'	{ $$ = $2; }
	;
atmtype: LANE			{ $$ = 30; }
	| METAC			{ $$ = 22; }
	| BCC			{ $$ = 23; }
	| OAMF4EC		{ $$ = 25; }
	| OAMF4SC		{ $$ = 24; }
	| SC			{ $$ = 26; }
	| ILMIC			{ $$ = 27; }
	;
atmmultitype: OAM		{ $$ = 28; }
	| OAMF4			{ $$ = 29; }
	| CONNECTMSG		{ $$ = 70; }
	| METACONNECT		{ $$ = 71; }
	;
/* ATM field types quantifier */
atmfield: VPI			{ $$.atm_field = ATM_VPI; $$.b = nullptr; $$.q = qerr; }
	| VCI			{ $$.atm_field = ATM_VCI; $$.b = nullptr; $$.q = qerr; }
	;
atmvalue: atmfieldvalue
	| relop NUM		{ $$.b = build_atm_field_test(cstate, $<blk>0.atm_field, $2, $1, 0); }
	| irelop NUM		{ $$.b = build_atm_field_test(cstate, $<blk>0.atm_field, $2, $1, 1); }
	| paren atmlistvalue ')' { $$.b = $2.b; $$.q = qerr; }
	;
atmfieldvalue: NUM {
	$$.atm_field = $<blk>0.atm_field;
	$$.b = nullptr;
	if ($$.atm_field == ATM_VPI || $$.atm_field == ATM_VCI)
		$$.b = build_atm_field_test(cstate, $$.atm_field, $1, 0x10, 0);
	}
	;
atmlistvalue: atmfieldvalue
	| atmlistvalue or atmfieldvalue { join_or($1.b, $3.b); $$ = $3; }
	;
/* MTP2 types quantifier */
mtp2type: FISU			{ $$ = MTP2_FISU; }
	| LSSU			{ $$ = MTP2_LSSU; }
	| MSU			{ $$ = MTP2_MSU; }
	| HFISU			{ $$ = MTP2_HFISU; }
	| HLSSU			{ $$ = MTP2_HLSSU; }
	| HMSU			{ $$ = MTP2_HMSU; }
	;
/* MTP3 field types quantifier */
mtp3field: SIO			{ $$.mtp3_field = MTP3_SIO; $$.b = nullptr; $$.q = qerr; }
	| OPC			{ $$.mtp3_field = MTP3_OPC; $$.b = nullptr; $$.q = qerr; }
	| DPC			{ $$.mtp3_field = MTP3_DPC; $$.b = nullptr; $$.q = qerr; }
	| SLS			{ $$.mtp3_field = MTP3_SLS; $$.b = nullptr; $$.q = qerr; }
	| HSIO			{ $$.mtp3_field = MTP3_HSIO; $$.b = nullptr; $$.q = qerr; }
	| HOPC			{ $$.mtp3_field = MTP3_HOPC; $$.b = nullptr; $$.q = qerr; }
	| HDPC			{ $$.mtp3_field = MTP3_HDPC; $$.b = nullptr; $$.q = qerr; }
	| HSLS			{ $$.mtp3_field = MTP3_HSLS; $$.b = nullptr; $$.q = qerr; }
	;
mtp3value: mtp3fieldvalue
	| relop NUM		{ $$.b = build_mtp3_field_test(cstate, $<blk>0.mtp3_field, $2, $1, 0); }
	| irelop NUM		{ $$.b = build_mtp3_field_test(cstate, $<blk>0.mtp3_field, $2, $1, 1); }
	| paren mtp3listvalue ')' { $$.b = $2.b; $$.q = qerr; }
	;
mtp3fieldvalue: NUM {
	$$.mtp3_field = $<blk>0.mtp3_field;
	$$.b = nullptr;
	if ($$.mtp3_field >= MTP3_SIO && $$.mtp3_field <= MTP3_HSLS)
		$$.b = build_mtp3_field_test(cstate, $$.mtp3_field, $1, 0x10, 0);
	}
	;
mtp3listvalue: mtp3fieldvalue
	| mtp3listvalue or mtp3fieldvalue { join_or($1.b, $3.b); $$ = $3; }
	;
%%

static void parser_trace(unsigned line, const char *format, ...)
{
    static bool at_line_start = true;
    char text[512];
    va_list ap;
    va_start(ap, format);
    vsnprintf(text, sizeof text, format, ap);
    va_end(ap);
    if (at_line_start) {
        trace_set_color(10);
        fprintf(stderr, "grammar(%u): ", line);
    }
    trace_set_color(15);
    fputs(text, stderr);
    trace_set_color(0);
    size_t n = strlen(text);
    at_line_start = n > 0 && text[n - 1] == '\n';
}

int parse_filter(void *scanner, compile_context *cx)
{
    vesk_debug = parser_debug_level != 0 && vesk_trace_level() >= 1;
    return vesk_parse(scanner, cx);
}

int value_of_name(const char *name, const value_name *table)
{
    for (; table->name != nullptr; ++table)
        if (casefold_strcmp(table->name, name) == 0)
            return table->value;
    return -1;
}

void parser_error_hook(compile_context *cx, const char *message)
{
    report_syntax_error(cx, message);
}
