// AFS Rx transport: the 28-byte header, the call cache that lets a reply
// be printed by the operation it answers, acknowledgements, and the field
// printers of the service printers.
#include "printers/security/rx.h"

#include <string.h>
#include <time.h>

#include <string>

#include "engine/names.h"
#include "engine/reader.h"
#include "printers/security/net-addresses.h"
#include "printers/security/rx-services.h"

namespace {

const value_name rx_packet_type_names[] = {
    {1, "data"},      {2, "ack"},       {3, "busy"},  {4, "abort"},  {5, "ackall"},
    {6, "challenge"}, {7, "response"},  {8, "debug"}, {9, "params"}, {13, "version"},
    {0, nullptr},
};

struct rx_flag_name {
    uint8_t mask;
    uint8_t type; // 0: any packet type
    const char *name;
};

const rx_flag_name rx_flag_names[] = {
    {1, 0, "client-init"}, {2, 0, "req-ack"},    {4, 0, "last-pckt"}, {8, 0, "more-pckts"},
    {16, 0, "free-pckt"},  {32, 2, "slow-start"}, {32, 1, "jumbogram"},
};

const value_name rx_ack_reason_names[] = {
    {1, "ack requested"}, {2, "duplicate packet"}, {3, "out of sequence"},
    {4, "exceeds window"}, {5, "no buffer space"}, {6, "ping"},
    {7, "ping response"}, {8, "delay"},            {9, "idle"},
    {0, nullptr},
};

// One remembered call: the hosts with their IP version, so that IPv6
// replies are compared with whole addresses.
struct rx_call {
    uint32_t call_number;
    uint32_t ip_version; // 0 empty, 4 or 6
    uint8_t client[16];  // source of the call
    uint8_t server[16];  // destination of the call
    uint16_t service_port;
    uint16_t service_id;
    uint32_t opcode;
};

const int RX_CACHE_SLOTS = 64;
rx_call rx_call_cache[RX_CACHE_SLOTS];
int rx_call_cache_next = 0;
int rx_call_cache_last_match = 0;

typedef void (*service_fn)(print_context *ctx, const uint8_t *data, uint32_t length);
typedef void (*reply_fn)(print_context *ctx, const uint8_t *data, uint32_t length,
                         uint32_t opcode);

struct rx_service {
    uint16_t port;
    service_fn call;
    reply_fn reply;
};

const rx_service rx_services[] = {
    {7000, fs_print, fs_reply_print},     {7001, cb_print, cb_reply_print},
    {7002, prot_print, prot_reply_print}, {7003, vldb_print, vldb_reply_print},
    {7004, kauth_print, kauth_reply_print}, {7005, vol_print, vol_reply_print},
    {7007, bos_print, bos_reply_print},
};

const rx_service *service_of(uint16_t port)
{
    for (const rx_service &s : rx_services)
        if (s.port == port)
            return &s;
    return nullptr;
}

void record_call(uint32_t call_number, const net_addresses &a, uint16_t dport,
                 uint16_t service_id, uint32_t opcode)
{
    rx_call &e = rx_call_cache[rx_call_cache_next];
    rx_call_cache_next = (rx_call_cache_next + 1) % RX_CACHE_SLOTS;
    memset(&e, 0, sizeof e);
    e.call_number = call_number;
    e.ip_version = a.version;
    if (a.version != 0) {
        memcpy(e.client, a.src, address_size(a.version));
        memcpy(e.server, a.dst, address_size(a.version));
    }
    e.service_port = dport;
    e.service_id = service_id;
    e.opcode = opcode;
}

const rx_call *find_call(uint32_t call_number, const net_addresses &a, uint16_t sport,
                         uint16_t service_id)
{
    if (a.version == 0)
        return nullptr;
    size_t n = address_size(a.version);
    int i = rx_call_cache_last_match;
    do {
        const rx_call &e = rx_call_cache[i];
        if (e.ip_version == a.version && e.call_number == call_number &&
            memcmp(e.client, a.dst, n) == 0 && memcmp(e.server, a.src, n) == 0 &&
            e.service_id == service_id && e.service_port == sport) {
            rx_call_cache_last_match = i;
            return &e;
        }
        i = (i + 1) % RX_CACHE_SLOTS;
    } while (i != rx_call_cache_last_match);
    return nullptr;
}

// The packets first + i whose ack byte is `value`, as compact ranges.
void print_ack_ranges(const printer_out &out, const packet_reader &acks, uint32_t n,
                      uint32_t first, uint8_t value, const char *label)
{
    int last = -2, start = -2;
    for (int i = 0; i < (int)n; i++) {
        uint8_t b = 0;
        rd_u8_at(&acks, (size_t)i, &b);
        if (b == value) {
            if (last == -2) {
                out(" %s %d", label, (int)(first + (uint32_t)i));
                start = i;
            } else if (last != i - 1) {
                out(",%d", (int)(first + (uint32_t)i));
                start = i;
            }
            last = i;
        } else if (last == i - 1 && start != last) {
            out("-%d", (int)(first + (uint32_t)i - 1));
        }
    }
    if (last == (int)n - 1 && start != last)
        out("-%d", (int)(first + n - 1));
}

} // namespace

uint8_t rx_packet_type(print_context *ctx, const uint8_t *data)
{
    packet_reader r = reader_of_captured(ctx, data);
    uint8_t type = 0;
    rd_u8_at(&r, 20, &type);
    return type;
}

uint32_t rx_opcode(print_context *ctx, const uint8_t *data)
{
    packet_reader r = reader_of_captured(ctx, data);
    uint32_t op = 0;
    rd_be32_at(&r, RX_HEADER, &op);
    return op;
}

bool rx_fields::label(const char *text) const
{
    out("%s", text);
    return true;
}

bool rx_fields::word(uint32_t *v)
{
    packet_reader r = reader_of_captured(ctx, pos);
    if (!rd_be32_at(&r, 0, v))
        return false;
    pos += 4;
    return true;
}

bool rx_fields::skip_words(size_t n)
{
    if (!ctx_readable(ctx, pos, 4 * n))
        return false;
    pos += 4 * n;
    return true;
}

bool rx_fields::fid()
{
    packet_reader r = reader_of_captured(ctx, pos);
    uint32_t vol, vnode, uniq;
    if (!rd_be32_at(&r, 0, &vol) || !rd_be32_at(&r, 4, &vnode) || !rd_be32_at(&r, 8, &uniq))
        return false;
    out(" fid %d/%d/%d", (int)vol, (int)vnode, (int)uniq);
    pos += 12;
    return true;
}

bool rx_fields::string(uint32_t max)
{
    uint32_t n;
    packet_reader r = reader_of_captured(ctx, pos);
    if (!rd_be32_at(&r, 0, &n) || n > max)
        return false;
    uint32_t padded = (n + 3) & ~3u;
    if (!rd_has(&r, 4 + (size_t)padded))
        return false;
    out(" \"");
    if (fn_printn(ctx, pos + 4, n, ctx->snapend))
        return false;
    out("\"");
    pos += 4 + padded;
    return true;
}

bool rx_fields::int32()
{
    uint32_t v;
    if (!word(&v))
        return false;
    out(" %d", (int)v);
    return true;
}

bool rx_fields::ulong()
{
    uint32_t v;
    if (!word(&v))
        return false;
    out(" %lu", (unsigned long)v);
    return true;
}

bool rx_fields::u64()
{
    packet_reader r = reader_of_captured(ctx, pos);
    uint64_t v;
    if (!rd_be64_at(&r, 0, &v))
        return false;
    out(" %llu", (unsigned long long)v);
    pos += 8;
    return true;
}

bool rx_fields::date()
{
    uint32_t v;
    if (!word(&v))
        return false;
    time_t t = (time_t)v;
    struct tm tm;
    char buf[256] = "";
    if (localtime_r(&t, &tm) != nullptr)
        strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
    out(" %s", buf);
    return true;
}

bool rx_fields::uuid()
{
    packet_reader r = reader_of_captured(ctx, pos);
    uint32_t w[11];
    for (size_t i = 0; i < 11; i++)
        if (!rd_be32_at(&r, 4 * i, &w[i]))
            return false;
    out(" %08x", w[0]);
    out("%04x", w[1]);
    out("%04x", w[2]);
    for (size_t i = 3; i < 11; i++)
        out("%02x", w[i] & 0xff);
    pos += 44;
    return true;
}

bool rx_fields::char_vector(size_t n)
{
    if (!ctx_readable(ctx, pos, 4 * n))
        return false;
    packet_reader r = reader_of_captured(ctx, pos);
    std::string text;
    for (size_t i = 0; i < n; i++) {
        uint32_t w = 0;
        rd_be32_at(&r, 4 * i, &w);
        text.push_back((char)(w & 0xff));
    }
    out(" \"");
    fn_print(ctx, (const uint8_t *)text.c_str(), nullptr);
    out("\"");
    pos += 4 * n;
    return true;
}

bool rx_fields::ubik_version()
{
    packet_reader r = reader_of_captured(ctx, pos);
    uint32_t a, b;
    if (!rd_be32_at(&r, 0, &a) || !rd_be32_at(&r, 4, &b))
        return false;
    out(" %d.%d", (int)a, (int)b);
    pos += 8;
    return true;
}

void rx_ack_print(print_context *ctx, const uint8_t *data, uint32_t length)
{
    printer_out out{ctx, "rx_ack_print"};
    if (length < RX_HEADER)
        return;
    const uint8_t *body = data + RX_HEADER;
    packet_reader r = reader_of_captured(ctx, body);
    uint16_t bufspace, maxskew;
    uint32_t first, serial;
    uint8_t reason, n;
    // The fixed part ends with the count; the ack bytes follow at once.
    if (!rd_has(&r, 18) || !rd_be16_at(&r, 0, &bufspace) || !rd_be16_at(&r, 2, &maxskew) ||
        !rd_be32_at(&r, 4, &first) || !rd_be32_at(&r, 12, &serial) || !rd_u8_at(&r, 16, &reason) ||
        !rd_u8_at(&r, 17, &n)) {
        out(" [|ack]");
        return;
    }
    if (ctx->verbose > 2)
        out(" bufspace %d maxskew %d", bufspace, maxskew);
    out(" first %d serial %d reason %s", (int)first, (int)serial,
        value_to_name(rx_ack_reason_names, "#%d", reason));
    if (n != 0) {
        if (!rd_has_at(&r, 18, n)) {
            out(" [|ack]");
            return;
        }
        packet_reader acks = rd_sub(&r, 18, n);
        print_ack_ranges(out, acks, n, first, 1, "acked");
        print_ack_ranges(out, acks, n, first, 0, "nacked");
    }
    if (ctx->verbose > 1) {
        static const char *const labels[] = {" ifmtu", " maxmtu", " rwind", " maxpackets"};
        for (size_t i = 0; i < 4; i++) {
            uint32_t v;
            if (!rd_be32_at(&r, 18 + (size_t)n + 3 + 4 * i, &v))
                break;
            out("%s", labels[i]);
            out(" %d", (int)v);
        }
    }
}

void rx_print(print_context *ctx, const uint8_t *data, uint32_t length, uint16_t sport,
              uint16_t dport, const uint8_t *ip)
{
    printer_out out{ctx, "rx_print"};
    packet_reader r = reader_of_captured(ctx, data);
    uint32_t cid, call_number, seq, serial;
    uint8_t type, flags, secindex;
    uint16_t service_id;
    if (!rd_has(&r, RX_HEADER) || !rd_be32_at(&r, 4, &cid) || !rd_be32_at(&r, 8, &call_number) ||
        !rd_be32_at(&r, 12, &seq) || !rd_be32_at(&r, 16, &serial) || !rd_u8_at(&r, 20, &type) ||
        !rd_u8_at(&r, 21, &flags) || !rd_u8_at(&r, 23, &secindex) ||
        !rd_be16_at(&r, 26, &service_id)) {
        out(" [|rx] (%d)", (int)length);
        return;
    }
    out(" rx %s", value_to_name(rx_packet_type_names, "type %d", type));
    if (ctx->verbose > 0) {
        if (ctx->verbose > 1)
            out(" cid %08x call# %d", cid, (int)call_number);
        out(" seq %d ser %d", (int)seq, (int)serial);
        if (ctx->verbose > 2)
            out(" secindex %d serviceid %hu", secindex, service_id);
        if (ctx->verbose > 1) {
            bool first = true;
            for (const rx_flag_name &f : rx_flag_names) {
                if ((flags & f.mask) == 0 || (f.type != 0 && f.type != type))
                    continue;
                out("%s<%s>", first ? " " : ",", f.name);
                first = false;
            }
        }
    }

    net_addresses a = addresses_of(ctx, ip);
    bool client_init = (flags & 1) != 0;
    if (type == RX_PACKET_DATA && seq == 1 && client_init) {
        uint32_t opcode;
        if (rd_be32_at(&r, RX_HEADER, &opcode))
            record_call(call_number, a, dport, service_id, opcode);
        if (const rx_service *s = service_of(dport))
            s->call(ctx, data, length);
    } else {
        const rx_call *call = nullptr;
        if (((type == RX_PACKET_DATA && seq == 1) || type == RX_PACKET_ABORT) && !client_init)
            call = find_call(call_number, a, sport, service_id);
        if (call != nullptr) {
            if (const rx_service *s = service_of(sport))
                s->reply(ctx, data, length, call->opcode);
        } else if (type == 2) {
            rx_ack_print(ctx, data, length);
        }
    }
    out(" (%d)", (int)length);
}

void rx_udp_print(print_context *ctx, const port_payload *p)
{
    rx_print(ctx, p->bytes, p->length, p->sport, p->dport, p->ip_header);
}
