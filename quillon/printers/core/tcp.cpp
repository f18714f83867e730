// TCP segments: flags, sequence numbers relative to the conversation's
// start, options, the checksum check, reset data and the hand-on of the
// payload by -T type or port.
#include "printers/core/tcp.h"

#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/checksum.h"
#include "engine/grow-table.h"
#include "engine/reader.h"
#include "engine/transport-hooks.h"
#include "printers/core/ip.h"
#include "printers/core/ip6.h"
#include "printers/core/tcp-signature.h"

const value_name tcp_flag_names[] = {
    {0x01, "F"}, {0x02, "S"}, {0x04, "R"}, {0x08, "P"}, {0x10, "."},
    {0x20, "U"}, {0x40, "E"}, {0x80, "W"}, {0, nullptr},
};

const value_name tcp_option_names[] = {
    {0, "eol"},        {1, "nop"},   {2, "mss"},   {3, "wscale"}, {4, "sackOK"},
    {5, "sack"},       {6, "echo"},  {7, "echoreply"}, {8, "TS"}, {11, "cc"},
    {12, "ccnew"},     {13, ""},     {19, "md5"},  {20, "scps"},  {28, "uto"},
    {29, "tcp-ao"},    {30, "mptcp"}, {34, "tfo"}, {254, "exp"},  {0, nullptr},
};

namespace {

enum : uint8_t {
    TH_FIN = 0x01,
    TH_SYN = 0x02,
    TH_RST = 0x04,
    TH_ACK = 0x10,
    TH_URG = 0x20,
};

enum : uint8_t {
    TCPOPT_EOL = 0,
    TCPOPT_NOP = 1,
    TCPOPT_MAXSEG = 2,
    TCPOPT_WSCALE = 3,
    TCPOPT_SACKOK = 4,
    TCPOPT_SACK = 5,
    TCPOPT_ECHO = 6,
    TCPOPT_ECHOREPLY = 7,
    TCPOPT_TIMESTAMP = 8,
    TCPOPT_CC = 11,
    TCPOPT_CCNEW = 12,
    TCPOPT_CCECHO = 13,
    TCPOPT_SIGNATURE = 19,
    TCPOPT_SCPS = 20,
    TCPOPT_UTO = 28,
    TCPOPT_TCPAO = 29,
    TCPOPT_MPTCP = 30,
    TCPOPT_FASTOPEN = 34,
    TCPOPT_EXPERIMENT2 = 254,
};

const uint8_t PROTO_TCP = 6;
const uint32_t TCP_HDR = 20;
const uint16_t NFS_PORT = 2049;

// One conversation, keyed by both addresses and both ports in a fixed
// order, so that both directions find the same entry.
template <size_t N> struct tcp_conversation {
    uint8_t first[N];       // address the key puts first
    uint8_t second[N];      // the other address
    uint32_t ports;         // first side's port << 16 | second side's port
    uint32_t base_seq;      // subtracted from the first side's sequence numbers
    uint32_t base_ack;      // subtracted from the first side's acknowledgements
};

// The key's bytes (both addresses and the ports) lie in a row.
template <size_t N> uint64_t conversation_hash(const tcp_conversation<N> &c)
{
    static_assert(offsetof(tcp_conversation<N>, ports) ==
                  offsetof(tcp_conversation<N>, first) + 2 * N);
    return keyed_hash_bytes(c.first, 2 * N + 4);
}

// The conversations of a run; the tables grow with them.
template <size_t N> using conversation_table = grow_table<tcp_conversation<N>>;
conversation_table<4> tcp_conversations_v4;
conversation_table<16> tcp_conversations_v6;

// Conversations are carved from zeroed blocks of 64, which are never
// freed (the table points into them for the rest of the run).
template <size_t N> tcp_conversation<N> *new_conversation(print_context *ctx)
{
    static tcp_conversation<N> *block;
    static size_t left;
    if (left == 0) {
        block = (tcp_conversation<N> *)calloc(64, sizeof *block);
        if (block == nullptr)
            ctx->error_hook(ctx, "tcp_print: calloc");
        left = 64;
    }
    left--;
    return block++;
}

struct seq_state {
    int direction = 0;
    uint32_t base_seq = 0;
    uint32_t base_ack = 0;
};

// The key of a segment's conversation and its hash.
template <size_t N> struct conversation_key {
    tcp_conversation<N> key;
    int direction;
    uint64_t hash;
    conversation_table<N> *table;
};

template <size_t N>
conversation_key<N> conversation_of(conversation_table<N> &table, const uint8_t *src,
                                    const uint8_t *dst, uint16_t sport, uint16_t dport)
{
    conversation_key<N> c;
    int cmp = memcmp(src, dst, N);
    c.direction = sport > dport ? 1 : (sport == dport && cmp > 0 ? 1 : 0);
    memset(&c.key, 0, sizeof c.key);
    if (c.direction == 0) {
        memcpy(c.key.first, src, N);
        memcpy(c.key.second, dst, N);
        c.key.ports = (uint32_t)sport << 16 | dport;
    } else {
        memcpy(c.key.first, dst, N);
        memcpy(c.key.second, src, N);
        c.key.ports = (uint32_t)dport << 16 | sport;
    }
    c.hash = conversation_hash(c.key);
    c.table = &table;
    // The bucket is rarely in the cache in a capture of many conversations:
    // its load overlaps the printing of the address line.
    table.prefetch(c.hash);
    return c;
}

// Makes seq and ack relative (when the conversation is known) and keeps
// the bases for the SACK option.
template <size_t N>
void relative_numbers(print_context *ctx, const conversation_key<N> &c, uint8_t flags,
                      uint32_t *seq, uint32_t *ack, seq_state *st)
{
    const tcp_conversation<N> &key = c.key;
    const int direction = c.direction;
    tcp_conversation<N> *th = c.table->find(c.hash, [&key](const tcp_conversation<N> &t) {
        return t.ports == key.ports && memcmp(t.first, key.first, N) == 0 &&
               memcmp(t.second, key.second, N) == 0;
    });
    if (th == nullptr || (flags & TH_SYN)) {
        if (th == nullptr) {
            th = new_conversation<N>(ctx);
            memcpy(th->first, key.first, N);
            memcpy(th->second, key.second, N);
            th->ports = key.ports;
            c.table->add(ctx, th, c.hash, "tcp_print: calloc");
        }
        if (direction == 0) {
            th->base_seq = *seq;
            th->base_ack = *ack - 1;
        } else {
            th->base_ack = *seq;
            th->base_seq = *ack - 1;
        }
    } else if (direction == 0) {
        *seq -= th->base_seq;
        *ack -= th->base_ack;
    } else {
        *seq -= th->base_ack;
        *ack -= th->base_seq;
    }
    st->direction = direction;
    st->base_seq = th->base_seq;
    st->base_ack = th->base_ack;
}

// What the segment's option walk needs besides the options.
struct segment {
    const uint8_t *ip_header;
    const uint8_t *tcp;
    uint32_t hlen;
    uint32_t length;
    uint8_t flags;
    seq_state st;
};

enum option_end { OPT_DONE, OPT_BAD, OPT_TRUNC };

// Each further byte i of [start, start + n) as "%02x"; false at the first
// byte not captured.
bool print_hex_bytes(const printer_out &out, const packet_reader *r, size_t start, size_t n)
{
    for (size_t i = 0; i < n; i++) {
        uint8_t b;
        if (!rd_u8_at(r, start + i, &b))
            return false;
        out("%02x", b);
    }
    return true;
}

option_end tcp_options_print(print_context *ctx, const printer_out &out, const segment &sg)
{
    packet_reader o = reader_of(ctx, sg.tcp + TCP_HDR, sg.hlen - TCP_HDR);
    uint32_t left = sg.hlen - TCP_HDR;
    size_t pos = 0;
    char sep = '\0';
    option_end result = OPT_DONE;
    while (left > 0) {
        if (sep != '\0')
            out("%c", sep);
        uint8_t opt;
        if (!rd_u8_at(&o, pos, &opt)) {
            result = OPT_TRUNC;
            break;
        }
        uint32_t len;
        size_t value;
        if (opt == TCPOPT_EOL || opt == TCPOPT_NOP) {
            len = 1;
            value = pos + 1;
        } else {
            uint8_t l;
            if (!rd_u8_at(&o, pos + 1, &l)) {
                result = OPT_TRUNC;
                break;
            }
            len = l;
            if (len < 2 || len > left) {
                result = OPT_BAD;
                break;
            }
            left--;
            value = pos + 2;
        }
        left--;
        out("%s", value_to_name(tcp_option_names, "unknown-%u", opt));

        // "needs n": n more than is left is a bad option, n not captured a
        // truncation.
        auto needs = [&](uint32_t n) -> option_end {
            if (n > left)
                return OPT_BAD;
            if (!rd_has_at(&o, value, n))
                return OPT_TRUNC;
            return OPT_DONE;
        };
        uint32_t datalen = 0;
        option_end e = OPT_DONE;
        switch (opt) {
        case TCPOPT_EOL:
        case TCPOPT_NOP:
        case TCPOPT_SACKOK:
            break;
        case TCPOPT_MAXSEG: {
            datalen = 2;
            uint16_t mss = 0;
            if ((e = needs(datalen)) == OPT_DONE && rd_be16_at(&o, value, &mss))
                out(" %u", mss);
            break;
        }
        case TCPOPT_WSCALE: {
            datalen = 1;
            uint8_t ws = 0;
            if ((e = needs(datalen)) == OPT_DONE && rd_u8_at(&o, value, &ws))
                out(" %u", ws);
            break;
        }
        case TCPOPT_SACK: {
            datalen = len - 2;
            if (datalen % 8 != 0) {
                out(" invalid sack");
                break;
            }
            uint32_t base = sg.st.direction == 1 ? sg.st.base_seq : sg.st.base_ack;
            out(" %d ", (int)(datalen / 8));
            for (uint32_t i = 0; i < datalen; i += 8) {
                uint32_t s, f;
                if (!rd_be32_at(&o, value + i, &s) || !rd_be32_at(&o, value + i + 4, &f)) {
                    e = OPT_TRUNC;
                    break;
                }
                out("{%u:%u}", s - base, f - base);
            }
            break;
        }
        case TCPOPT_ECHO:
        case TCPOPT_ECHOREPLY:
        case TCPOPT_CC:
        case TCPOPT_CCNEW:
        case TCPOPT_CCECHO: {
            datalen = 4;
            uint32_t v = 0;
            if ((e = needs(datalen)) == OPT_DONE && rd_be32_at(&o, value, &v))
                out(" %u", v);
            break;
        }
        case TCPOPT_TIMESTAMP: {
            datalen = 8;
            uint32_t val = 0, ecr = 0;
            if ((e = needs(datalen)) == OPT_DONE && rd_be32_at(&o, value, &val) &&
                rd_be32_at(&o, value + 4, &ecr))
                out(" val %u ecr %u", val, ecr);
            break;
        }
        case TCPOPT_SIGNATURE: {
            datalen = 16;
            const uint8_t *sig = nullptr;
            if ((e = needs(datalen)) != OPT_DONE || !rd_bytes_at(&o, value, 16, &sig))
                break;
            out(" ");
            int v = tcp_verify_signature(ctx, sg.ip_header, sg.tcp, sg.tcp + sg.hlen,
                                         sg.length - sg.hlen, sig);
            if (v == SIG_VALID) {
                out("valid");
            } else if (v == SIG_INVALID) {
                out("invalid");
            } else if (v == SIG_UNCHECKED) {
                out("can't check - ");
                print_hex_bytes(out, &o, value, 16);
            }
            break;
        }
        case TCPOPT_SCPS: {
            datalen = 2;
            uint8_t cap = 0, id = 0;
            if ((e = needs(datalen)) == OPT_DONE && rd_u8_at(&o, value, &cap) &&
                rd_u8_at(&o, value + 1, &id))
                out(" cap %02x id %u", cap, id);
            break;
        }
        case TCPOPT_UTO: {
            datalen = 2;
            uint16_t v = 0;
            if ((e = needs(datalen)) != OPT_DONE || !rd_be16_at(&o, value, &v))
                break;
            out(" 0x%x", v);
            out(" %u", (v & 1) ? (unsigned)(v >> 1) * 60 : (unsigned)(v >> 1));
            break;
        }
        case TCPOPT_TCPAO: {
            datalen = len - 2;
            if (datalen < 2) {
                out(" invalid");
                break;
            }
            uint8_t b;
            if ((e = needs(1)) != OPT_DONE || !rd_u8_at(&o, value, &b))
                break;
            out(" keyid %u", b);
            if ((e = needs(2)) != OPT_DONE || !rd_u8_at(&o, value + 1, &b))
                break;
            out(" rnextkeyid %u", b);
            if (datalen > 2) {
                out(" mac 0x");
                for (uint32_t i = 2; i < datalen && e == OPT_DONE; i++)
                    if ((e = needs(i + 1)) == OPT_DONE && rd_u8_at(&o, value + i, &b))
                        out("%02x", b);
            }
            break;
        }
        case TCPOPT_MPTCP: {
            datalen = len - 2;
            if ((e = needs(datalen)) != OPT_DONE)
                break;
            mptcp_option_fn mptcp = find_mptcp_option_printer();
            const uint8_t *option = nullptr;
            if (mptcp != nullptr && rd_bytes_at(&o, pos, len, &option)) {
                if (mptcp(ctx, option, len, sg.flags) == 0)
                    e = OPT_BAD;
            } else if (datalen != 0) {
                // Not decoded: the bytes as of an unknown option.
                out(" 0x");
                print_hex_bytes(out, &o, value, datalen);
            }
            break;
        }
        case TCPOPT_FASTOPEN: {
            datalen = len - 2;
            const uint8_t *v = nullptr;
            if ((e = needs(datalen)) != OPT_DONE || !rd_bytes_at(&o, value, datalen, &v))
                break;
            out(" ");
            print_tcp_fastopen_option(ctx, v, datalen, 0);
            break;
        }
        case TCPOPT_EXPERIMENT2: {
            datalen = len - 2;
            if ((e = needs(datalen)) != OPT_DONE)
                break;
            uint16_t magic = 0;
            if (datalen < 2 || !rd_be16_at(&o, value, &magic)) {
                e = OPT_BAD;
                break;
            }
            out("-");
            const uint8_t *v = nullptr;
            if (magic == TCP_FASTOPEN_MAGIC && rd_bytes_at(&o, value + 2, datalen - 2, &v))
                print_tcp_fastopen_option(ctx, v, datalen - 2, 1);
            else
                out("%04x", magic);
            break;
        }
        default:
            datalen = len - 2;
            if (datalen != 0) {
                out(" 0x");
                for (uint32_t i = 0; i < datalen && e == OPT_DONE; i++) {
                    uint8_t b;
                    if ((e = needs(i + 1)) == OPT_DONE && rd_u8_at(&o, value + i, &b))
                        out("%02x", b);
                }
            }
            break;
        }
        if (e != OPT_DONE) {
            result = e;
            break;
        }
        pos = value + datalen;
        left -= datalen;
        uint32_t hdr = (opt == TCPOPT_EOL || opt == TCPOPT_NOP) ? 1 : 2;
        if (datalen + hdr != len)
            out("[len %d]", (int)len);
        sep = ',';
        if (opt == TCPOPT_EOL)
            break;
    }
    if (result != OPT_DONE) {
        out(result == OPT_BAD ? "[bad opt]" : "[|tcp]");
        if (sep == ',')
            out(">");
    } else {
        out("]");
    }
    return result;
}

// NFS over TCP: the record mark, then an RPC call to or a reply from port
// 2049.
void tcp_nfs_print(print_context *ctx, const printer_out &out, const port_payload &p)
{
    packet_reader r = reader_of(ctx, p.bytes, p.length);
    uint32_t mark, xid, direction;
    if (p.length < 4 || !rd_be32_at(&r, 0, &mark))
        return;
    uint32_t fraglen = mark & 0x7fffffff;
    if (fraglen > p.length - 4)
        fraglen = p.length - 4;
    if (!rd_be32_at(&r, 8, &direction) || !rd_be32_at(&r, 4, &xid))
        return;
    const uint8_t *message = p.bytes + 4;
    if (direction == 0 && p.dport == NFS_PORT) {
        if (rpc_print_fn fn = find_rpc_printer("nfsreq_noaddr")) {
            out(": NFS request xid %u ", xid);
            fn(ctx, message, fraglen, p.ip_header);
        }
    } else if (direction == 1 && p.sport == NFS_PORT) {
        if (rpc_print_fn fn = find_rpc_printer("nfsreply_noaddr")) {
            out(": NFS reply xid %u ", xid);
            fn(ctx, message, fraglen, p.ip_header);
        }
    }
}

// The port dispatch: the first row of the port table, in its order, that
// holds either port (dispatch.h).
void tcp_port_dispatch(print_context *ctx, const printer_out &out, port_payload p)
{
    const port_row *row = find_tcp_port_row(p.sport, p.dport, p.length);
    if (row == nullptr)
        return;
    if (row->columns.colon)
        out(": ");
    p.bytes += row->columns.length_prefix;
    p.length -= row->columns.length_prefix;
    row->fn(ctx, &p);
}

} // namespace

void print_tcp_fastopen_option(print_context *ctx, const uint8_t *bytes, uint32_t length,
                               int experimental)
{
    printer_out out{ctx, "print_tcp_fastopen_option"};
    if (experimental)
        out("tfo");
    if (length == 0) {
        out(" cookiereq");
        return;
    }
    if (length % 2 != 0 || length < 4 || length > 16) {
        out(" invalid");
        return;
    }
    out(" cookie ");
    packet_reader r = reader_of(ctx, bytes, length);
    print_hex_bytes(out, &r, 0, length);
}

void print_tcp_rst_data(print_context *ctx, const uint8_t *bytes, uint32_t length)
{
    printer_out out{ctx, "print_tcp_rst_data"};
    out(ctx_readable(ctx, bytes, length) ? " [RST" : " [!RST");
    if (length > TCP_RST_DATA_MAX) {
        out("+");
        length = TCP_RST_DATA_MAX;
    }
    out(" ");
    packet_reader r = reader_of(ctx, bytes, length);
    uint8_t c;
    while (rd_u8(&r, &c))
        safeputchar(ctx, c);
    out("]");
}

void tcp_print(print_context *ctx, const uint8_t *bytes, uint32_t length,
               const uint8_t *ip_header, int fragmented)
{
    printer_out out{ctx, "tcp_print"};
    packet_reader ipr = reader_of_captured(ctx, ip_header);
    uint8_t vhl = 0, ip_proto = 0;
    rd_u8_at(&ipr, 0, &vhl);
    bool v6 = (vhl >> 4) == 6;
    rd_u8_at(&ipr, v6 ? 6 : 9, &ip_proto);
    const uint8_t *src = nullptr, *dst = nullptr;
    bool have_addrs = v6 ? rd_bytes_at(&ipr, 8, 16, &src) && rd_bytes_at(&ipr, 24, 16, &dst)
                         : rd_bytes_at(&ipr, 12, 4, &src) && rd_bytes_at(&ipr, 16, 4, &dst);
    auto addr_name = [&](const uint8_t *a) { return v6 ? getname6(ctx, a) : getname(ctx, a); };

    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t sport, dport;
    if (!rd_be16_at(&r, 0, &sport) || !rd_be16_at(&r, 2, &dport)) {
        if (have_addrs)
            out("%s > %s: [|tcp]", addr_name(src), addr_name(dst));
        else
            out("[|tcp]");
        return;
    }
    bool relative = !ctx->absolute_tcp_seq && have_addrs;
    conversation_key<4> conv4;
    conversation_key<16> conv6;
    if (relative) {
        if (v6)
            conv6 = conversation_of(tcp_conversations_v6, src, dst, sport, dport);
        else
            conv4 = conversation_of(tcp_conversations_v4, src, dst, sport, dport);
    }

    // The line up to the options is built in one piece.
    text_out line(out);
    if (ip_proto == PROTO_TCP && have_addrs) {
        line.add(addr_name(src));
        line.add('.');
        line.add(tcpport_string(ctx, sport));
        line.add(" > ", 3);
        line.add(addr_name(dst));
        line.add('.');
        line.add(tcpport_string(ctx, dport));
        line.add(": ", 2);
    } else {
        line.add(tcpport_string(ctx, sport));
        line.add(" > ", 3);
        line.add(tcpport_string(ctx, dport));
        line.add(": ", 2);
    }

    uint32_t seq, ack;
    uint8_t off, flags;
    uint16_t win, sum, urp;
    if (!rd_has(&r, TCP_HDR) || !rd_be32_at(&r, 4, &seq) || !rd_be32_at(&r, 8, &ack) ||
        !rd_u8_at(&r, 12, &off) || !rd_u8_at(&r, 13, &flags) || !rd_be16_at(&r, 14, &win) ||
        !rd_be16_at(&r, 16, &sum) || !rd_be16_at(&r, 18, &urp)) {
        line.add("[|tcp]");
        return;
    }
    uint32_t hlen = (uint32_t)(off >> 4) * 4;
    if (hlen < TCP_HDR) {
        line.flush();
        out(" tcp %d [bad hdr length %u - too short, < %lu]", (int)(length - hlen), hlen,
            (unsigned long)TCP_HDR);
        return;
    }
    if (ctx->quiet) {
        line.flush();
        out("tcp %d", (int)(length - hlen));
        if (hlen > length)
            out(" [bad hdr length %u - too long, > %u]", hlen, length);
        return;
    }
    line.add("Flags [", 7);
    line.add(bits_to_names_nosep(tcp_flag_names, "none", flags));
    line.add(']');

    segment sg;
    sg.ip_header = ip_header;
    sg.tcp = bytes;
    sg.hlen = hlen;
    sg.length = length;
    sg.flags = flags;
    if (relative && (flags & TH_ACK)) {
        if (v6)
            relative_numbers(ctx, conv6, flags, &seq, &ack, &sg.st);
        else
            relative_numbers(ctx, conv4, flags, &seq, &ack, &sg.st);
    }

    if (hlen > length) {
        line.add(" [bad hdr length ");
        line.add_unsigned(hlen);
        line.add(" - too long, > ");
        line.add_unsigned(length);
        line.add(']');
        return;
    }

    if (ctx->verbose && !ctx->no_checksum_verify && !fragmented) {
        line.flush();
        bool checked = false;
        uint16_t result = 0;
        if (!v6) {
            if (ctx_readable(ctx, bytes, length)) {
                result = ipv4_pseudo_header_checksum(ctx, ip_header, bytes, length, length,
                                                     PROTO_TCP);
                checked = true;
            }
        } else {
            uint16_t plen = 0;
            if (rd_be16_at(&ipr, 4, &plen) && plen != 0 && ctx_readable(ctx, bytes, length)) {
                result = ipv6_pseudo_header_checksum(ctx, ip_header, bytes, length, length,
                                                     PROTO_TCP);
                checked = true;
            }
        }
        if (checked) {
            out(", cksum 0x%04x", sum);
            if (result == 0)
                out(" (correct)");
            else
                out(" (incorrect -> 0x%04x)", checksum_should_be(sum, result));
        }
    }

    uint32_t plen = length - hlen;
    if (ctx->verbose > 1 || plen != 0 || (flags & (TH_FIN | TH_SYN | TH_RST))) {
        line.add(", seq ", 6);
        line.add_unsigned(seq);
        if (plen != 0) {
            line.add(':');
            line.add_unsigned(seq + plen);
        }
    }
    if (flags & TH_ACK) {
        line.add(", ack ", 6);
        line.add_unsigned(ack);
    }
    line.add(", win ", 6);
    line.add_unsigned(win);
    if (flags & TH_URG) {
        line.add(", urg ", 6);
        line.add_unsigned(urp);
    }
    if (hlen > TCP_HDR) {
        line.add(", options [", 11);
        line.flush();
        if (tcp_options_print(ctx, out, sg) != OPT_DONE)
            return;
    }
    line.add(", length ", 9);
    line.add_unsigned(plen);
    line.flush();
    if (plen == 0)
        return;

    const uint8_t *payload = bytes + hlen;
    if ((flags & TH_RST) && ctx->verbose) {
        print_tcp_rst_data(ctx, payload, plen);
        return;
    }

    port_payload p;
    p.bytes = payload;
    p.length = plen;
    p.ip_header = ip_header;
    p.ip_version = v6 ? 6 : 4;
    p.sport = sport;
    p.dport = dport;
    p.transport_header = bytes;
    if (ctx->packet_type != 0) {
        if (ctx->packet_type == PACKET_TYPE_ZMTP1 || ctx->packet_type == PACKET_TYPE_RESP)
            if (port_fn fn = find_tcp_packet_type_printer(ctx->packet_type))
                fn(ctx, &p);
        return;
    }
    tcp_port_dispatch(ctx, out, p);
}

void nfs_tcp_print(print_context *ctx, const port_payload *p)
{
    printer_out out{ctx, "tcp_print"};
    packet_reader r = reader_of(ctx, p->bytes, p->length);
    if (p->length < 4 || !rd_has(&r, 4))
        return;
    tcp_nfs_print(ctx, out, *p);
}

void tcp_protocol_print(print_context *ctx, const ip_payload *p)
{
    tcp_print(ctx, p->bytes, p->length, p->ip_header, p->fragmented != 0);
}
