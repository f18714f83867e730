// PGM packets: ports, type and length; under -v the source identifier,
// the body of the type and the options.
#include "printers/core/pgm.h"

#include "engine/addrtext.h"
#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|pgm]";
const uint8_t IPPROTO_PGM = 113;

enum {
    PGM_SPM = 0,
    PGM_POLL = 1,
    PGM_POLR = 2,
    PGM_ODATA = 4,
    PGM_RDATA = 5,
    PGM_NAK = 8,
    PGM_NULLNAK = 9,
    PGM_NCF = 10,
    PGM_ACK = 11,
    PGM_SPMR = 12,
};

const uint8_t PGM_OPT_BIT_PRESENT = 0x01;
const uint8_t PGM_OPT_END = 0x80;
const uint8_t PGM_OPT_MASK = 0x7f;

enum {
    PGM_OPT_LENGTH = 0,
    PGM_OPT_FRAGMENT = 1,
    PGM_OPT_NAK_LIST = 2,
    PGM_OPT_JOIN = 3,
    PGM_OPT_NAK_BO_IVL = 4,
    PGM_OPT_NAK_BO_RNG = 5,
    PGM_OPT_REDIRECT = 7,
    PGM_OPT_PARITY_PRM = 8,
    PGM_OPT_PARITY_GRP = 9,
    PGM_OPT_CURR_TGSIZE = 10,
    PGM_OPT_NBR_UNREACH = 11,
    PGM_OPT_PATH_NLA = 12,
    PGM_OPT_SYN = 13,
    PGM_OPT_FIN = 14,
    PGM_OPT_RST = 15,
    PGM_OPT_CR = 16,
    PGM_OPT_CRQST = 17,
    PGM_OPT_PGMCC_DATA = 18,
    PGM_OPT_PGMCC_FEEDBACK = 19,
};

// Size of the address of an NLA family: 4, 16, or 0 for one not decoded.
unsigned nla_size(uint16_t family) { return family == 1 ? 4 : family == 2 ? 16 : 0; }

// The text of the NLA whose family is at `family_at` and address at
// `addr_at`; false when not captured or of a family not decoded. *size
// receives the address size.
bool nla_text(const packet_reader *r, size_t family_at, size_t addr_at, char *buf,
              unsigned *size = nullptr)
{
    uint16_t family;
    if (!rd_be16_at(r, family_at, &family))
        return false;
    unsigned n = nla_size(family);
    const uint8_t *a;
    if (n == 0 || !rd_bytes_at(r, addr_at, n, &a))
        return false;
    if (n == 4)
        ipaddr_to_text(a, buf, PGM_NLA_TEXT_SIZE);
    else
        ip6addr_to_text(a, buf, PGM_NLA_TEXT_SIZE);
    if (size != nullptr)
        *size = n;
    return true;
}

} // namespace

void pgm_print(print_context *ctx, const uint8_t *bytes, uint32_t length, const uint8_t *ip_header)
{
    printer_out out{ctx, "pgm_print"};
    packet_reader ip = reader_of_captured(ctx, ip_header);
    uint8_t vhl = 0, proto = 0;
    rd_u8_at(&ip, 0, &vhl);
    bool v6 = (vhl >> 4) == 6;
    rd_u8_at(&ip, v6 ? 6 : 9, &proto);
    const uint8_t *src = nullptr, *dst = nullptr;
    bool have = v6 ? rd_bytes_at(&ip, 8, 16, &src) && rd_bytes_at(&ip, 24, 16, &dst)
                   : rd_bytes_at(&ip, 12, 4, &src) && rd_bytes_at(&ip, 16, 4, &dst);
    auto addr = [&](const uint8_t *a) { return v6 ? getname6(ctx, a) : getname(ctx, a); };

    packet_reader r = reader_of_captured(ctx, bytes);
    uint16_t sport, dport;
    if (!rd_be16_at(&r, 0, &sport) || !rd_be16_at(&r, 2, &dport)) {
        if (have)
            out("%s > %s: ", addr(src), addr(dst));
        out("%s", TRUNC);
        return;
    }
    if (proto == IPPROTO_PGM && have)
        out("%s.%s > %s.%s: ", addr(src), tcpport_string(ctx, sport), addr(dst),
            tcpport_string(ctx, dport));
    else
        out("%s > %s: ", tcpport_string(ctx, sport), tcpport_string(ctx, dport));

    uint8_t type, options;
    uint16_t tsdu;
    const uint8_t *gsi;
    if (!rd_has(&r, 16) || !rd_u8_at(&r, 4, &type) || !rd_u8_at(&r, 5, &options) ||
        !rd_bytes_at(&r, 8, 6, &gsi) || !rd_be16_at(&r, 14, &tsdu)) {
        out("%s", TRUNC);
        return;
    }
    out("PGM, length %u", tsdu);
    if (!ctx->verbose)
        return;
    uint8_t g[6];
    rd_copy_at(&r, 8, g, 6);
    out(" 0x%02x%02x%02x%02x%02x%02x ", g[0], g[1], g[2], g[3], g[4], g[5]);

    char nla[PGM_NLA_TEXT_SIZE], group[PGM_NLA_TEXT_SIZE];
    unsigned n1 = 0, n2 = 0;
    size_t pos;
    uint32_t seq, trail, lead, ivl, rnd, mask;
    uint16_t round;
    switch (type) {
    case PGM_SPM:
        if (!rd_has(&r, 32) || !rd_be32_at(&r, 16, &seq) || !rd_be32_at(&r, 20, &trail) ||
            !rd_be32_at(&r, 24, &lead) || !nla_text(&r, 28, 32, nla, &n1)) {
            out("%s", TRUNC);
            return;
        }
        out("SPM seq %u trail %u lead %u nla %s", seq, trail, lead, nla);
        pos = 32 + n1;
        break;
    case PGM_POLL:
        if (!rd_has(&r, 24) || !rd_be32_at(&r, 16, &seq) || !rd_be16_at(&r, 20, &round)) {
            out("%s", TRUNC);
            return;
        }
        out("POLL seq %u round %u", seq, round);
        pos = 24;
        break;
    case PGM_POLR:
        if (!rd_has(&r, 28) || !rd_be32_at(&r, 16, &seq) || !rd_be16_at(&r, 20, &round) ||
            !nla_text(&r, 24, 28, nla, &n1) || !rd_be32_at(&r, 28 + n1, &ivl) ||
            !rd_be32_at(&r, 32 + n1, &rnd) || !rd_be32_at(&r, 36 + n1, &mask)) {
            out("%s", TRUNC);
            return;
        }
        out("POLR seq %u round %u nla %s ivl %u rnd 0x%08x mask 0x%08x", seq, round, nla, ivl, rnd,
            mask);
        pos = 40 + n1;
        break;
    case PGM_ODATA:
    case PGM_RDATA:
        if (!rd_be32_at(&r, 16, &seq) || !rd_be32_at(&r, 20, &trail)) {
            out("%s", TRUNC);
            return;
        }
        out(type == PGM_ODATA ? "ODATA trail %u seq %u" : "RDATA trail %u seq %u", trail, seq);
        pos = 24;
        break;
    case PGM_NAK:
    case PGM_NULLNAK:
    case PGM_NCF:
        if (!rd_has(&r, 24) || !rd_be32_at(&r, 16, &seq) || !nla_text(&r, 20, 24, nla, &n1) ||
            !nla_text(&r, 24 + n1, 28 + n1, group, &n2)) {
            out("%s", TRUNC);
            return;
        }
        out(type == PGM_NAK ? "NAK " : type == PGM_NULLNAK ? "NNAK " : "NCF ");
        out("(%s -> %s), seq %u", nla, group, seq);
        pos = 28 + n1 + n2;
        break;
    case PGM_ACK:
        if (!rd_has(&r, 24) || !rd_be32_at(&r, 16, &seq)) {
            out("%s", TRUNC);
            return;
        }
        out("ACK seq %u", seq);
        pos = 24;
        break;
    case PGM_SPMR:
        out("SPMR");
        pos = 16;
        break;
    default:
        out("UNKNOWN type 0x%02x", type);
        pos = 16;
        break;
    }

    if (options & PGM_OPT_BIT_PRESENT) {
        uint8_t t, l;
        uint16_t total;
        if (!rd_u8_at(&r, pos, &t) || !rd_u8_at(&r, pos + 1, &l) || !rd_be16_at(&r, pos + 2, &total)) {
            out("[|OPT]");
            return;
        }
        if ((t & PGM_OPT_MASK) != PGM_OPT_LENGTH) {
            out("[First option bad, should be PGM_OPT_LENGTH, is %u]", t & PGM_OPT_MASK);
            return;
        }
        if (l != 4) {
            out("[Bad OPT_LENGTH option, length %u != 4]", l);
            return;
        }
        if (total < 4) {
            out("[Bad total option length %u < 4]", total);
            return;
        }
        out(" OPTS LEN %d", total);
        uint32_t left = total - 4u;
        pos += 4;
        while (left > 0) {
            if (left < 4) {
                out("[Total option length leaves no room for final option]");
                return;
            }
            if (!rd_u8_at(&r, pos, &t) || !rd_u8_at(&r, pos + 1, &l)) {
                out(" [|OPT]");
                return;
            }
            if (l < 4) {
                out("[Bad option, length %u < %u]", l, 4u);
                break;
            }
            if (left < l) {
                out("[Total option length leaves no room for final option]");
                return;
            }
            if (!rd_has_at(&r, pos, l)) {
                out(" [|OPT]");
                return;
            }
            packet_reader o = rd_sub(&r, pos, l);
            auto bad_len = [&](const char *name, unsigned expect) {
                out("[Bad %s option, length %u != %u]", name, l, expect);
            };
            uint32_t a, b, c;
            uint16_t w;
            unsigned size;
            switch (t & PGM_OPT_MASK) {
            case PGM_OPT_LENGTH:
                if (l != 4) {
                    bad_len("OPT_LENGTH", 4);
                    return;
                }
                rd_be16_at(&o, 2, &w);
                out(" OPTS LEN (extra?) %d", w);
                break;
            case PGM_OPT_FRAGMENT:
                if (l != 16) {
                    bad_len("OPT_FRAGMENT", 16);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                rd_be32_at(&o, 8, &b);
                rd_be32_at(&o, 12, &c);
                out(" FRAG seq %u off %u len %u", a, b, c);
                break;
            case PGM_OPT_NAK_LIST:
                if (l % 4 != 0) {
                    out("[Option length not a multiple of 4]");
                    return;
                }
                out(" NAK LIST");
                for (uint32_t i = 4; i + 4 <= l; i += 4)
                    if (rd_be32_at(&o, i, &a))
                        out(" %u", a);
                break;
            case PGM_OPT_JOIN:
                if (l != 8) {
                    bad_len("OPT_JOIN", 8);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                out(" JOIN %u", a);
                break;
            case PGM_OPT_NAK_BO_IVL:
                if (l != 12) {
                    bad_len("OPT_NAK_BO_IVL", 12);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                rd_be32_at(&o, 8, &b);
                out(" BACKOFF ivl %u ivlseq %u", a, b);
                break;
            case PGM_OPT_NAK_BO_RNG:
                if (l != 12) {
                    bad_len("OPT_NAK_BO_RNG", 12);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                rd_be32_at(&o, 8, &b);
                out(" BACKOFF max %u min %u", a, b);
                break;
            case PGM_OPT_REDIRECT:
                if (l < 8) {
                    out("[Bad OPT_REDIRECT option, length %u < %u]", l, 8u);
                    return;
                }
                rd_be16_at(&o, 4, &w);
                if ((size = nla_size(w)) == 0) {
                    out("%s", TRUNC);
                    return;
                }
                if (l != 8 + size) {
                    out("[Bad OPT_REDIRECT option, length %u != %u + address size]", l, 8u);
                    return;
                }
                nla_text(&o, 4, 8, nla);
                out(" REDIRECT %s", nla);
                break;
            case PGM_OPT_PARITY_PRM:
                if (l != 8) {
                    bad_len("OPT_PARITY_PRM", 8);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                out(" PARITY MAXTGS %u", a);
                break;
            case PGM_OPT_PARITY_GRP:
                if (l != 8) {
                    bad_len("OPT_PARITY_GRP", 8);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                out(" PARITY GROUP %u", a);
                break;
            case PGM_OPT_CURR_TGSIZE:
                if (l != 8) {
                    bad_len("OPT_CURR_TGSIZE", 8);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                out(" PARITY ATGS %u", a);
                break;
            case PGM_OPT_NBR_UNREACH:
                if (l != 4) {
                    bad_len("OPT_NBR_UNREACH", 4);
                    return;
                }
                out(" NBR_UNREACH");
                break;
            case PGM_OPT_PATH_NLA:
                out(" PATH_NLA [%d]", l);
                break;
            case PGM_OPT_SYN:
                if (l != 4) {
                    bad_len("OPT_SYN", 4);
                    return;
                }
                out(" SYN");
                break;
            case PGM_OPT_FIN:
                if (l != 4) {
                    bad_len("OPT_FIN", 4);
                    return;
                }
                out(" FIN");
                break;
            case PGM_OPT_RST:
                if (l != 4) {
                    bad_len("OPT_RST", 4);
                    return;
                }
                out(" RST");
                break;
            case PGM_OPT_CR:
                out(" CR");
                break;
            case PGM_OPT_CRQST:
                if (l != 4) {
                    bad_len("OPT_CRQST", 4);
                    return;
                }
                out(" CRQST");
                break;
            case PGM_OPT_PGMCC_DATA:
            case PGM_OPT_PGMCC_FEEDBACK: {
                bool data = (t & PGM_OPT_MASK) == PGM_OPT_PGMCC_DATA;
                if (l < 12) {
                    out(data ? "[Bad OPT_PGMCC_DATA option, length %u < %u]"
                             : "[Bad PGM_OPT_PGMCC_FEEDBACK option, length %u < %u]",
                        l, 12u);
                    return;
                }
                rd_be32_at(&o, 4, &a);
                rd_be16_at(&o, 8, &w);
                if ((size = nla_size(w)) == 0) {
                    out("%s", TRUNC);
                    return;
                }
                if (l != 12 + size) {
                    out(data ? "[Bad OPT_PGMCC_DATA option, length %u != %u + address size]"
                             : "[Bad OPT_PGMCC_FEEDBACK option, length %u != %u + address size]",
                        l, 12u);
                    return;
                }
                nla_text(&o, 8, 12, nla);
                out(data ? " PGMCC DATA %u %s" : " PGMCC FEEDBACK %u %s", a, nla);
                break;
            }
            default:
                out(" OPT_%02X [%d] ", t, l);
                break;
            }
            left -= l;
            pos += l;
            if (t & PGM_OPT_END)
                break;
        }
    }

    out(" [%u]", length);
    if (ctx->packet_type == PACKET_TYPE_PGM_ZMTP1 && (type == PGM_ODATA || type == PGM_RDATA)) {
        // The ZMTP/1.0 printer, when built; without it the data is not shown.
        if (payload_fn zmtp1 = find_payload_printer("zmtp1_datagram")) {
            const uint8_t *data = nullptr;
            if (rd_bytes_at(&r, pos, 0, &data))
                zmtp1(ctx, data, tsdu);
        }
    }
}

void pgm_protocol_print(print_context *ctx, const ip_payload *p)
{
    pgm_print(ctx, p->bytes, p->length, p->ip_header);
}

void pgm_udp_print(print_context *ctx, const port_payload *p)
{
    pgm_print(ctx, p->bytes, p->length, p->ip_header);
}
