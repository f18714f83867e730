// Babel: a 4-byte header, then TLVs of type (1) and length (1), with
// sub-TLVs after some bodies. Every address is held as 16 bytes (IPv4 in
// the IPv4-mapped form); an Update may set the packet's default prefixes,
// which later Updates of the same packet draw omitted bytes from.
#include "printers/routing/babel.h"

#include <stdio.h>
#include <string.h>

#include "engine/addrtoname.h"
#include "engine/reader.h"

namespace {

const char BABEL_TRUNC[] = "[|babel]";
const char INVALID[] = " (invalid)";

enum { PAD1 = 0, PADN = 1, ACK_REQ = 2, ACK = 3, HELLO = 4, IHU = 5, ROUTER_ID = 6, NEXT_HOP = 7, UPDATE = 8,
       REQUEST = 9, MH_REQUEST = 10, TSPC = 11, HMAC = 12, SS_UPDATE = 13, SS_REQUEST = 14, SS_MH_REQUEST = 15 };

const uint8_t V4_MAPPED[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
const uint8_t LINK_LOCAL[8] = {0xfe, 0x80, 0, 0, 0, 0, 0, 0};

struct tlv_info {
    const char *word; // without -v
    const char *line; // with -v
    int min;          // smallest length with -v; -1: none
};

const tlv_info TLVS[] = {
    {" pad1", "\n\tPad 1", -1},
    {" padN", "\n\tPad %d", -1},
    {" ack-req", "\n\tAcknowledgment Request ", 6},
    {" ack", "\n\tAcknowledgment ", 2},
    {" hello", "\n\tHello ", 6},
    {" ihu", "\n\tIHU ", 6},
    {" router-id", "\n\tRouter Id", 10},
    {" nh", "\n\tNext Hop", 2},
    {" update", "\n\tUpdate", 10},
    {" request", "\n\tRequest ", 2},
    {" mh-request", "\n\tMH-Request ", 14},
    {" tspc", "\n\tTS/PC ", 6},
    {" hmac", "\n\tHMAC ", 18},
    {" ss-update", "\n\tSS-Update", 10},
    {" ss-request", "\n\tSS-Request ", 3},
    {" ss-mh-request", "\n\tSS-MH-Request ", 14},
};

bool is_v4_mapped(const uint8_t *v) { return memcmp(v, V4_MAPPED, sizeof V4_MAPPED) == 0; }

// The prefix length to hand the prefix text: AE 1 counts from the mapped
// form's 96 bits.
unsigned text_plen(uint8_t ae, uint8_t plen) { return ae == 1 ? plen + 96u : plen; }

} // namespace

const value_name babel_diversity_channel_names[] = {{0, "reserved"}, {255, "all"}, {0, nullptr}};

const char *babel_interval_text(uint16_t v)
{
    static char buf[8];
    if (v == 0)
        return "0.0s (bogus)";
    snprintf(buf, sizeof buf, "%u.%02us", v / 100u, v % 100u);
    return buf;
}

const char *babel_update_interval_text(uint16_t v)
{
    return v == 0xffff ? "infinity" : babel_interval_text(v);
}

const char *babel_timestamp_text(uint32_t v)
{
    static char buf[13];
    snprintf(buf, sizeof buf, "%u.%06us", v / 1000000u, v % 1000000u);
    return buf;
}

const char *babel_router_id_text(const uint8_t *id)
{
    static char buf[25];
    snprintf(buf, sizeof buf, "%02x:%02x:%02x:%02x:%02x:%02x:%02x:%02x", id[0], id[1], id[2], id[3], id[4], id[5],
             id[6], id[7]);
    return buf;
}

const char *babel_prefix_text(print_context *ctx, const uint8_t *value, unsigned plen)
{
    static char buf[50];
    if (plen >= 96 && is_v4_mapped(value))
        snprintf(buf, sizeof buf, "%s/%u", getname(ctx, value + 12), plen - 96);
    else
        snprintf(buf, sizeof buf, "%s/%u", getname6(ctx, value), plen);
    return buf;
}

const char *babel_address_text(print_context *ctx, const uint8_t *value)
{
    return is_v4_mapped(value) ? getname(ctx, value + 12) : getname6(ctx, value);
}

int babel_read_prefix(print_context *ctx, uint8_t ae, int plen, uint8_t omitted, const uint8_t *data,
                      const uint8_t *default_prefix, uint32_t avail, uint8_t *out)
{
    packet_reader r = reader_of(ctx, data, avail);
    unsigned count = plen < 0 ? (ae == 1 ? 4u : 16u) : ((unsigned)plen + 7) / 8;
    if (count > 16 || ae > 3)
        return -1;
    uint8_t v[16];
    memset(v, 0, sizeof v);
    // Bytes are copied only when the count exceeds what is omitted: a
    // negative difference is no size.
    switch (ae) {
    case 0:
        memcpy(out, v, sizeof v);
        return 0;
    case 1:
    case 2: {
        unsigned base = ae == 1 ? 12 : 0;
        if (omitted > (ae == 1 ? 4 : 16) || (ae == 1 && count > 4))
            return -1;
        unsigned take = count > omitted ? count - omitted : 0;
        if (take > avail)
            return -1;
        if (ae == 1)
            memcpy(v, V4_MAPPED, sizeof V4_MAPPED);
        if (omitted > 0) {
            if (default_prefix == nullptr)
                return -1;
            memcpy(v, default_prefix, base + omitted);
        }
        if (take > 0 && !rd_copy_at(&r, 0, v + base + omitted, take))
            return -1;
        memcpy(out, v, sizeof v);
        return (int)take;
    }
    default: {
        unsigned take = count > 8 ? count - 8 : 0;
        if (take > avail)
            return -1;
        memcpy(v, LINK_LOCAL, sizeof LINK_LOCAL);
        if (take > 0 && !rd_copy_at(&r, 0, v + 8, take))
            return -1;
        memcpy(out, v, sizeof v);
        return (int)take;
    }
    }
}

void subtlvs_print(print_context *ctx, const uint8_t *start, const uint8_t *end, uint8_t parent)
{
    printer_out out{ctx, "subtlvs_print"};
    packet_reader r = reader_of(ctx, start, bytes_before(start, end));
    while (rd_left(&r) > 0) {
        uint8_t type, len;
        rd_u8(&r, &type);
        if (type == 0) {
            out(" sub-pad1");
            continue;
        }
        if (!rd_u8(&r, &len) || rd_left(&r) < len) {
            out("%s", INVALID);
            return;
        }
        packet_reader b = rd_sub(&r, 0, len);
        rd_skip(&r, len);
        switch (type) {
        case 1:
            out(" sub-padn");
            break;
        case 2:
            out(" sub-diversity");
            if (len == 0)
                out(" empty");
            for (unsigned i = 0; i < len; i++) {
                uint8_t c = 0;
                rd_u8_at(&b, i, &c);
                out("%s%s", i == 0 ? " " : "-", value_to_name(babel_diversity_channel_names, "%u", c));
            }
            if (parent != UPDATE && parent != SS_UPDATE)
                out(" (bogus)");
            break;
        case 3: {
            out(" sub-timestamp");
            uint32_t t1 = 0, t2 = 0;
            if (parent == HELLO) {
                if (len < 4) {
                    out("%s", INVALID);
                    return;
                }
                rd_be32_at(&b, 0, &t1);
                out(" %s", babel_timestamp_text(t1));
            } else if (parent == IHU) {
                if (len < 8) {
                    out("%s", INVALID);
                    return;
                }
                rd_be32_at(&b, 0, &t1);
                rd_be32_at(&b, 4, &t2);
                out(" %s", babel_timestamp_text(t1));
                out("|%s", babel_timestamp_text(t2));
            } else {
                out(" (bogus)");
            }
            break;
        }
        default:
            out(" sub-unknown-0x%02x", type);
            break;
        }
    }
}

void babel_print_v2(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "babel_print_v2"};
    packet_reader pr = reader_of_captured(ctx, bp);
    uint16_t bodylen;
    if (!rd_be16_at(&pr, 2, &bodylen) || !rd_has(&pr, 4)) {
        out(" [|babel]");
        return;
    }
    if (length < 4) {
        out("%s", INVALID);
        return;
    }
    out(" (%u)", bodylen);
    // The TLV offsets count from the body: the payload holds length - 4.
    const uint32_t room = length - 4;
    uint8_t v4_default[16], v6_default[16];
    memset(v4_default, 0, sizeof v4_default);
    memcpy(v4_default, V4_MAPPED, sizeof V4_MAPPED);
    memset(v6_default, 0, sizeof v6_default);
    const uint8_t *body = bp + 4;
    uint32_t i = 0;
    while (i < bodylen) {
        packet_reader r = reader_of_captured(ctx, body + i);
        uint8_t type, len;
        if (!rd_u8_at(&r, 0, &type)) {
            out(" [|babel]");
            return;
        }
        if (type == PAD1) {
            out(ctx->verbose ? "\n\tPad 1" : " pad1");
            i += 1;
            continue;
        }
        if (!rd_u8_at(&r, 1, &len)) {
            out(" [|babel]");
            return;
        }
        if (i + 2 > bodylen || i + 2 > room) {
            out("%s", INVALID);
            return;
        }
        if (!rd_has(&r, 2u + len)) {
            out(" [|babel]");
            return;
        }
        if (i + 2 + len > bodylen || i + 2 + len > room) {
            out("%s", INVALID);
            return;
        }
        const uint8_t *tlv = body + i;
        const uint8_t *tlv_end = tlv + 2 + len;
        i += 2 + len;
        r = reader_of(ctx, tlv, 2u + len);
        auto u8 = [&r](size_t off) {
            uint8_t v = 0;
            rd_u8_at(&r, off, &v);
            return v;
        };
        auto be16 = [&r](size_t off) {
            uint16_t v = 0;
            rd_be16_at(&r, off, &v);
            return v;
        };
        auto be32 = [&r](size_t off) {
            uint32_t v = 0;
            rd_be32_at(&r, off, &v);
            return v;
        };
        // Router ids are copied out of the packet before they are formatted.
        auto router_id = [&r](size_t off) {
            uint8_t id[8];
            memset(id, 0, sizeof id);
            rd_copy_at(&r, off, id, sizeof id);
            return babel_router_id_text(id);
        };
        const tlv_info *info = type < sizeof TLVS / sizeof TLVS[0] ? &TLVS[type] : nullptr;
        if (!ctx->verbose) {
            if (info == nullptr) {
                out(" unknown");
            } else if (type == UPDATE) {
                out(" update");
                if (len < 2) {
                    out("/truncated");
                } else {
                    uint8_t flags = u8(3);
                    out("%s%s%s", (flags & 0x80) ? "/prefix" : "", (flags & 0x40) ? "/id" : "",
                        (flags & 0x3f) ? "/unknown" : "");
                }
            } else {
                out("%s", info->word);
            }
            continue;
        }
        if (info == nullptr) {
            out("\n\tUnknown message type %d", type);
            continue;
        }
        if (type == PADN)
            out(info->line, len + 2);
        else
            out("%s", info->line);
        if (info->min >= 0 && len < info->min) {
            out("%s", INVALID);
            return;
        }
        uint8_t prefix[16], source[16];
        uint8_t ae = u8(2);
        switch (type) {
        case ACK_REQ:
            out("%04x %s", be16(4), babel_interval_text(be16(6)));
            break;
        case ACK:
            out("%04x", be16(2));
            break;
        case HELLO:
            out("seqno %u interval %s", be16(4), babel_interval_text(be16(6)));
            if (len > 6)
                subtlvs_print(ctx, tlv + 8, tlv_end, HELLO);
            break;
        case IHU: {
            int used = babel_read_prefix(ctx, ae, -1, 0, tlv + 8, nullptr, len - 6u, prefix);
            if (used < 0) {
                out("%s", BABEL_TRUNC);
                break;
            }
            out("%s txcost %u interval %s", babel_address_text(ctx, prefix), be16(4), babel_interval_text(be16(6)));
            if ((uint32_t)used < len - 6u)
                subtlvs_print(ctx, tlv + 8 + used, tlv_end, IHU);
            break;
        }
        case ROUTER_ID:
            out(" %s", router_id(4));
            break;
        case NEXT_HOP: {
            if (babel_read_prefix(ctx, ae, -1, 0, tlv + 4, nullptr, len - 2u, prefix) < 0) {
                out("%s", INVALID);
                return;
            }
            out(" %s", babel_address_text(ctx, prefix));
            break;
        }
        case UPDATE: {
            uint8_t flags = u8(3), plen = u8(4), omitted = u8(5);
            int used = babel_read_prefix(ctx, ae, plen, omitted, tlv + 12, ae == 1 ? v4_default : v6_default,
                                         len - 10u, prefix);
            if (used < 0) {
                out("%s", INVALID);
                return;
            }
            out("%s%s%s", (flags & 0x80) ? "/prefix" : "", (flags & 0x40) ? "/id" : "", (flags & 0x3f) ? "/unknown" : "");
            out(" %s metric %u seqno %u interval %s", babel_prefix_text(ctx, prefix, text_plen(ae, plen)), be16(10),
                be16(8), babel_update_interval_text(be16(6)));
            if (flags & 0x80)
                memcpy(ae == 1 ? v4_default : v6_default, prefix, sizeof prefix);
            if ((uint32_t)used < len - 10u)
                subtlvs_print(ctx, tlv + 12 + used, tlv_end, UPDATE);
            break;
        }
        case REQUEST: {
            uint8_t plen = u8(3);
            if (babel_read_prefix(ctx, ae, plen, 0, tlv + 4, nullptr, len - 2u, prefix) < 0) {
                out("%s", INVALID);
                return;
            }
            out("for %s", ae == 0 ? "any" : babel_prefix_text(ctx, prefix, text_plen(ae, plen)));
            break;
        }
        case MH_REQUEST: {
            uint8_t plen = u8(3);
            if (babel_read_prefix(ctx, ae, plen, 0, tlv + 16, nullptr, len - 14u, prefix) < 0) {
                out("%s", INVALID);
                return;
            }
            out("(%u hops) for %s seqno %u id %s", u8(6), babel_prefix_text(ctx, prefix, text_plen(ae, plen)), be16(4),
                router_id(8));
            break;
        }
        case TSPC:
            out("timestamp %u packetcounter %u", be32(4), be16(2));
            break;
        case HMAC:
            out("key-id %u digest-%u ", be16(2), len - 2u);
            for (unsigned k = 0; k < len - 2u; k++)
                out("%02X", u8(4 + k));
            break;
        case SS_UPDATE: {
            uint8_t src_plen = u8(3), plen = u8(4), omitted = u8(5);
            int used = babel_read_prefix(ctx, ae, plen, omitted, tlv + 12, ae == 1 ? v4_default : v6_default,
                                         len - 10u, prefix);
            int used2 = used < 0 ? -1
                                 : babel_read_prefix(ctx, ae, src_plen, 0, tlv + 12 + used, nullptr,
                                                     len - 10u - (uint32_t)used, source);
            if (used2 < 0) {
                out("%s", INVALID);
                return;
            }
            out(" %s from", babel_prefix_text(ctx, prefix, text_plen(ae, plen)));
            out(" %s metric %u seqno %u interval %s", babel_prefix_text(ctx, source, text_plen(ae, src_plen)),
                be16(10), be16(8), babel_update_interval_text(be16(6)));
            uint32_t after = 12 + (uint32_t)used + (uint32_t)used2;
            if (after < 2u + len)
                subtlvs_print(ctx, tlv + after, tlv_end, SS_UPDATE);
            break;
        }
        case SS_REQUEST:
        case SS_MH_REQUEST: {
            bool mh = type == SS_MH_REQUEST;
            uint8_t plen = u8(3), src_plen = mh ? u8(7) : u8(4);
            uint32_t at = mh ? 16 : 5;
            int used = babel_read_prefix(ctx, ae, plen, 0, tlv + at, nullptr, len + 2u - at, prefix);
            int used2 = used < 0 ? -1
                                 : babel_read_prefix(ctx, ae, src_plen, 0, tlv + at + used, nullptr,
                                                     len + 2u - at - (uint32_t)used, source);
            if (used2 < 0) {
                out("%s", INVALID);
                return;
            }
            if (!mh) {
                if (ae == 0) {
                    out("for any");
                } else {
                    out("for (%s, ", babel_prefix_text(ctx, prefix, text_plen(ae, plen)));
                    out("%s)", babel_prefix_text(ctx, source, text_plen(ae, src_plen)));
                }
            } else {
                out("(%u hops) for (%s, ", u8(6), babel_prefix_text(ctx, prefix, text_plen(ae, plen)));
                out("%s) seqno %u id %s", babel_prefix_text(ctx, source, text_plen(ae, src_plen)), be16(4),
                    router_id(8));
            }
            break;
        }
        default:
            break;
        }
    }
}

void babel_print(print_context *ctx, const uint8_t *bp, uint32_t length)
{
    printer_out out{ctx, "babel_print"};
    packet_reader r = reader_of_captured(ctx, bp);
    out("babel");
    uint8_t magic, version;
    if (!rd_has(&r, 4) || !rd_u8_at(&r, 0, &magic) || !rd_u8_at(&r, 1, &version)) {
        out(" %s", BABEL_TRUNC);
        return;
    }
    if (magic != 42) {
        out(" invalid header");
        return;
    }
    out(" %d", version);
    if (version == 2)
        babel_print_v2(ctx, bp, length);
    else
        out(" unknown version");
}

void babel_udp_print(print_context *ctx, const port_payload *p)
{
    babel_print(ctx, p->bytes, p->length);
}
