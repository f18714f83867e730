// MPTCP option subtypes. The TCP printer has checked that the whole option
// is captured; the reader here is bounded by the option's length.
#include "printers/core/mptcp.h"

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

const uint8_t TH_SYN = 0x02;
const uint8_t TH_ACK = 0x10;

typedef int (*mptcp_subtype_fn)(print_context *ctx, const packet_reader *o, uint32_t len,
                                uint8_t flags);

// A reader over exactly the option's bytes.
packet_reader option_reader(const uint8_t *option, uint32_t length)
{
    packet_reader r;
    r.cur = option;
    r.end = option + length;
    return r;
}

int mp_capable_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    printer_out out{ctx, "mp_capable_print"};
    if (!((len == 12 && (flags & TH_SYN)) || (len == 20 && (flags & (TH_SYN | TH_ACK)) == TH_ACK)))
        return 0;
    uint8_t b2, b3;
    uint64_t skey;
    if (!rd_u8_at(o, 2, &b2) || !rd_u8_at(o, 3, &b3) || !rd_be64_at(o, 4, &skey))
        return 0;
    if ((b2 & 0x0f) != 0) {
        out(" Unknown Version (%d)", b2 & 0x0f);
        return 1;
    }
    if (b3 & 0x80)
        out(" csum");
    out(" {0x%llx", (unsigned long long)skey);
    uint64_t rkey;
    if (len == 20 && rd_be64_at(o, 12, &rkey))
        out(",0x%llx", (unsigned long long)rkey);
    out("}");
    return 1;
}

int mp_join_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    printer_out out{ctx, "mp_join_print"};
    bool syn = flags & TH_SYN, ack = flags & TH_ACK;
    if (!((len == 12 && syn) || (len == 16 && syn && ack) || (len == 24 && ack)))
        return 0;
    uint8_t b2, id;
    if (!rd_u8_at(o, 2, &b2) || !rd_u8_at(o, 3, &id))
        return 0;
    if (len != 24) {
        if (b2 & 0x01)
            out(" backup");
        out(" id %u", id);
    }
    uint32_t token, nonce;
    uint64_t hmac;
    switch (len) {
    case 12:
        if (rd_be32_at(o, 4, &token) && rd_be32_at(o, 8, &nonce))
            out(" token 0x%x nonce 0x%x", token, nonce);
        break;
    case 16:
        if (rd_be64_at(o, 4, &hmac) && rd_be32_at(o, 12, &nonce))
            out(" hmac 0x%llx nonce 0x%x", (unsigned long long)hmac, nonce);
        break;
    case 24: {
        out(" hmac 0x");
        uint8_t b;
        for (uint32_t i = 4; i < 24; i++)
            if (rd_u8_at(o, i, &b))
                out("%02x", b);
        break;
    }
    }
    return 1;
}

int mp_dss_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    printer_out out{ctx, "mp_dss_print"};
    if (len < 4 || (flags & TH_SYN))
        return 0;
    uint8_t f;
    if (!rd_u8_at(o, 3, &f))
        return 0;
    if (f & 0x10)
        out(" fin");
    packet_reader r = rd_sub(o, 4, len - 4);
    auto number = [&](bool eight) {
        if (eight) {
            uint64_t v;
            if (!rd_be64(&r, &v))
                return false;
            out("%llu", (unsigned long long)v);
        } else {
            uint32_t v;
            if (!rd_be32(&r, &v))
                return false;
            out("%u", v);
        }
        return true;
    };
    if (f & 0x01) {
        out(" ack ");
        if (!number(f & 0x02))
            return 0;
    }
    if (!(f & 0x04))
        return rd_left(&r) == 0 ? 1 : 0;
    out(" seq ");
    if (!number(f & 0x08))
        return 0;
    uint32_t subseq;
    if (!rd_be32(&r, &subseq))
        return 0;
    out(" subseq %u", subseq);
    uint16_t dlen;
    if (!rd_be16(&r, &dlen))
        return 0;
    out(" len %u", dlen);
    uint16_t csum;
    if (rd_left(&r) >= 2 && rd_be16(&r, &csum))
        out(" csum 0x%x", csum);
    return rd_left(&r) == 0 ? 1 : 0;
}

int add_addr_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    (void)flags;
    printer_out out{ctx, "add_addr_print"};
    uint8_t b2, id;
    if (!rd_u8_at(o, 2, &b2) || !rd_u8_at(o, 3, &id))
        return 0;
    unsigned ipver = b2 & 0x0f;
    if (!((ipver == 4 && (len == 8 || len == 10)) || (ipver == 6 && (len == 20 || len == 22))))
        return 0;
    const uint8_t *addr;
    uint16_t port;
    out(" id %u", id);
    if (ipver == 4) {
        if (rd_bytes_at(o, 4, 4, &addr))
            out(" %s", getname(ctx, addr));
        if (len == 10 && rd_be16_at(o, 8, &port))
            out(":%u", port);
    } else {
        if (rd_bytes_at(o, 4, 16, &addr))
            out(" %s", getname6(ctx, addr));
        if (len == 22 && rd_be16_at(o, 20, &port))
            out(":%u", port);
    }
    return 1;
}

int remove_addr_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    (void)flags;
    printer_out out{ctx, "remove_addr_print"};
    if (len < 4)
        return 0;
    out(" id");
    uint8_t b;
    for (uint32_t i = 3; i < len; i++)
        if (rd_u8_at(o, i, &b))
            out(" %u", b);
    return 1;
}

int mp_prio_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    (void)flags;
    printer_out out{ctx, "mp_prio_print"};
    uint8_t b2, id;
    if ((len != 3 && len != 4) || !rd_u8_at(o, 2, &b2))
        return 0;
    out((b2 & 0x01) ? " backup" : " non-backup");
    if (len == 4 && rd_u8_at(o, 3, &id))
        out(" id %u", id);
    return 1;
}

int mp_fail_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    (void)flags;
    printer_out out{ctx, "mp_fail_print"};
    uint64_t seq;
    if (len != 12 || !rd_be64_at(o, 4, &seq))
        return 0;
    out(" seq %llu", (unsigned long long)seq);
    return 1;
}

int mp_fast_close_print(print_context *ctx, const packet_reader *o, uint32_t len, uint8_t flags)
{
    (void)flags;
    printer_out out{ctx, "mp_fast_close_print"};
    uint64_t key;
    if (len != 12 || !rd_be64_at(o, 4, &key))
        return 0;
    out(" key 0x%llx", (unsigned long long)key);
    return 1;
}

int mp_unknown_print(print_context *, const packet_reader *, uint32_t, uint8_t) { return 1; }

struct mptcp_subtype {
    const char *name;
    mptcp_subtype_fn print;
};

const mptcp_subtype mptcp_subtype_printers[] = {
    {"capable", mp_capable_print},   {"join", mp_join_print},
    {"dss", mp_dss_print},           {"add-addr", add_addr_print},
    {"rem-addr", remove_addr_print}, {"prio", mp_prio_print},
    {"fail", mp_fail_print},         {"fast-close", mp_fast_close_print},
    {"unknown", mp_unknown_print},
};

} // namespace

int mptcp_print(print_context *ctx, const uint8_t *option, uint32_t length, uint8_t tcp_flags)
{
    printer_out out{ctx, "mptcp_print"};
    if (length < 3)
        return 0;
    packet_reader o = option_reader(option, length);
    uint8_t b2;
    if (!rd_u8_at(&o, 2, &b2))
        return 0;
    unsigned subtype = b2 >> 4;
    if (subtype > 8)
        subtype = 8;
    out(" %s", mptcp_subtype_printers[subtype].name);
    return mptcp_subtype_printers[subtype].print(ctx, &o, length, tcp_flags);
}
