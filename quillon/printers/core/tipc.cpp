// TIPC: data, internal (link-level protocol) and neighbour-detection
// message headers in one line, link-level fields under -v.
#include "printers/core/tipc.h"

#include "engine/names.h"
#include "engine/reader.h"

namespace {

const char TRUNC[] = "[|TIPC]";

const value_name tipc_user_names[] = {
    {0, "Low Importance Data payload"},
    {1, "Medium Importance Data payload"},
    {2, "High Importance Data payload"},
    {3, "Critical Importance Data payload"},
    {5, "Broadcast Link Protocol internal"},
    {6, "Message Bundler Protocol internal"},
    {7, "Link State Protocol internal"},
    {8, "Connection Manager internal"},
    {10, "Link Changeover Protocol internal"},
    {11, "Name Table Update Protocol internal"},
    {12, "Message Fragmentation Protocol internal"},
    {13, "Neighbor Detection Protocol internal"},
    {0, nullptr},
};

const value_name tipc_mtype_names[] = {
    {0, "CONN_MSG"}, {1, "MCAST_MSG"}, {2, "NAMED_MSG"}, {3, "DIRECT_MSG"}, {0, nullptr},
};

const value_name tipc_link_conf_mtype_names[] = {
    {0, "Link request"}, {1, "Link response"}, {0, nullptr},
};

// The header's words, read as far as they are captured.
struct tipc_words {
    uint32_t w[10] = {};
    int have = 0; // words captured, from word 0
};

tipc_words read_words(print_context *ctx, const uint8_t *bytes)
{
    tipc_words t;
    packet_reader r = reader_of_captured(ctx, bytes);
    while (t.have < 10 && rd_be32_at(&r, 4 * (size_t)t.have, &t.w[t.have]))
        t.have++;
    return t;
}

unsigned version(uint32_t w0) { return w0 >> 29; }
unsigned user(uint32_t w0) { return (w0 >> 25) & 0x0f; }
unsigned hsize(uint32_t w0) { return (w0 >> 21) & 0x0f; }
unsigned msize(uint32_t w0) { return w0 & 0xffff; }
unsigned mtype(uint32_t w1) { return w1 >> 29; }
unsigned zone(uint32_t a) { return a >> 24; }
unsigned cluster(uint32_t a) { return (a >> 12) & 0xfff; }
unsigned node(uint32_t a) { return a & 0xfff; }

void print_payload(print_context *ctx, const tipc_words &t)
{
    printer_out out{ctx, "print_payload"};
    if (t.have < 6) {
        out("%s", TRUNC);
        return;
    }
    const uint32_t *w = t.w;
    const char *u = value_to_name(tipc_user_names, "unknown", user(w[0]));
    const char *ty = value_to_name(tipc_mtype_names, "Unknown", mtype(w[1]));
    if (hsize(w[0]) <= 6) {
        out("TIPC v%u.0 %u.%u.%u:%u > %u, headerlength %u bytes, MessageSize %u bytes, %s, messageType %s",
            version(w[0]), zone(w[3]), cluster(w[3]), node(w[3]), w[4], w[5], hsize(w[0]) * 4,
            msize(w[0]), u, ty);
        return;
    }
    if (t.have < 8) {
        out("%s", TRUNC);
        return;
    }
    out("TIPC v%u.0 %u.%u.%u:%u > %u.%u.%u:%u, headerlength %u bytes, MessageSize %u bytes, %s, messageType %s",
        version(w[0]), zone(w[6]), cluster(w[6]), node(w[6]), w[4], zone(w[7]), cluster(w[7]),
        node(w[7]), w[5], hsize(w[0]) * 4, msize(w[0]), u, ty);
    if (ctx->verbose)
        out("\n\tPrevious Node %u.%u.%u, Broadcast Ack %u, Link Ack %u, Link Sequence %u", zone(w[3]),
            cluster(w[3]), node(w[3]), w[1] & 0xffff, w[2] >> 16, w[2] & 0xffff);
}

void print_internal(print_context *ctx, const tipc_words &t)
{
    printer_out out{ctx, "print_internal"};
    if (t.have < 8) {
        out("%s", TRUNC);
        return;
    }
    const uint32_t *w = t.w;
    out("TIPC v%u.0 %u.%u.%u > %u.%u.%u, headerlength %u bytes, MessageSize %u bytes, %s, messageType %s (0x%08x)",
        version(w[0]), zone(w[6]), cluster(w[6]), node(w[6]), zone(w[7]), cluster(w[7]), node(w[7]),
        hsize(w[0]) * 4, msize(w[0]), value_to_name(tipc_user_names, "unknown", user(w[0])),
        value_to_name(tipc_mtype_names, "Unknown", mtype(w[1])), w[1]);
    if (!ctx->verbose)
        return;
    if (t.have < 10) {
        out("%s", TRUNC);
        return;
    }
    out("\n\tPrevious Node %u.%u.%u, Session No. %u, Broadcast Ack %u, Sequence Gap %u,  Broadcast Gap "
        "After %u, Broadcast Gap To %u, Last Sent Packet No. %u, Next sent Packet No. %u, Transport "
        "Sequence %u, msg_count %u, Link Tolerance %u",
        zone(w[3]), cluster(w[3]), node(w[3]), w[5] >> 16, w[1] & 0xffff, (w[1] >> 16) & 0x1fff,
        w[2] >> 16, w[2] & 0xffff, w[4] >> 16, w[4] & 0xffff, w[8], w[9] >> 16, w[9] & 0xffff);
}

void print_link_conf(print_context *ctx, const tipc_words &t)
{
    printer_out out{ctx, "print_link_conf"};
    if (t.have < 4) {
        out("%s", TRUNC);
        return;
    }
    const uint32_t *w = t.w;
    out("TIPC v%u.0 %u.%u.%u > %u.%u.%u, headerlength %u bytes, MessageSize %u bytes, %s, messageType %s",
        version(w[0]), zone(w[3]), cluster(w[3]), node(w[3]), zone(w[2]), cluster(w[2]), node(w[2]),
        hsize(w[0]) * 4, msize(w[0]), value_to_name(tipc_user_names, "unknown", user(w[0])),
        value_to_name(tipc_link_conf_mtype_names, "Unknown", mtype(w[1])));
    if (!ctx->verbose)
        return;
    if (t.have < 6) {
        out("%s", TRUNC);
        return;
    }
    out("\n\tNodeSignature %u, network_id %u, media_id %u", w[1] & 0xffff, w[4], w[5] & 0xff);
}

} // namespace

void tipc_print(print_context *ctx, const uint8_t *bytes, uint32_t length, uint32_t caplen)
{
    (void)length;
    (void)caplen;
    printer_out out{ctx, "tipc_print"};
    tipc_words t = read_words(ctx, bytes);
    if (t.have < 1) {
        out("%s", TRUNC);
        return;
    }
    switch (user(t.w[0])) {
    case 0:
    case 1:
    case 2:
    case 3:
    case 8:
    case 11:
        print_payload(ctx, t);
        break;
    case 5:
    case 6:
    case 7:
    case 10:
    case 12:
        print_internal(ctx, t);
        break;
    case 13:
        print_link_conf(ctx, t);
        break;
    default:
        break;
    }
}

void tipc_ethertype_print(print_context *ctx, const ethertype_payload *p)
{
    tipc_print(ctx, p->bytes, p->length, p->caplen);
}
