// Printing at scale: quillon -n on captures that stress what grows with a
// capture (the address-to-name caches, the TCP conversation table) and the
// printers whose text is written in many small pieces, each case a ratio
// of the CPU time (user and system) of two runs of the program made in
// the same round:
//   ipv4_sources         300,000 TCP packets from as many IPv4 sources,
//                        against the same packets from 4 sources (goal 2);
//   ipv4_crafted         100,000 packets whose sources share one bucket of
//                        a 4,096-bucket table hashed by multiplying with
//                        0x9E3779B1, against 4 sources (goal 2);
//   ipv4_sources_1m, _2m the first case at 1 and 2 million packets (no
//                        goal; not in a brief run);
//   bgp_vv               -vv on UPDATEs of 60 new prefixes each, 16,000
//                        packets against 8,000 (goal 2.3 per doubling);
//   ospf_vv              -vv on LS updates of 30 new router LSAs each,
//                        20,000 packets against 10,000 (goal 2.3);
//   dns, snmp, beacon, nfs
//                        DNS responses, SNMP responses, 802.11 beacons
//                        with radiotap, NFS calls and replies (handles of
//                        no known layout), each at the default verbosity
//                        against plain TCP of the same packet count
//                        (goal 3);
//   dns_8mb              one 23 KB DNS response whose compressed names
//                        print as 8 MB of text, against printing plain
//                        TCP lines of the same size (goal 2).
// A run of a program on this shared machine varies by tens of percent, so
// every figure comes from rounds: each runs the two programs back to back,
// in turns first and second, and gives one ratio; the figure is the
// median, with the lowest and highest beside it (_lo, _hi). The output of
// each capture is checked once for a text that shows that its printer ran.
// A brief run (--benchmark_min_time below 1 s, as the CI gives) makes one
// round, whose output it checks, and leaves out the cases of a million
// packets and more: it shows that every case runs, not its figure.
//
// QUILLON_BENCH_BIN names another quillon to measure (a build from before
// a change), QUILLON_BENCH_ROUNDS another count of rounds; the captures are
// kept in the build directory.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

bool brief_run;

const char *quillon_bin()
{
    const char *other = getenv("QUILLON_BENCH_BIN");
    return other != nullptr && *other != '\0' ? other : QUILLON_BIN;
}

std::string capture_path(const std::string &name)
{
    return std::string(BUILD_DIR) + "/bench-quillon-print-" + name + ".vesk";
}

// ---- building packets ----

using bytes = std::vector<uint8_t>;

void put8(bytes &b, uint32_t v) { b.push_back((uint8_t)v); }
void put16(bytes &b, uint32_t v)
{
    b.push_back((uint8_t)(v >> 8));
    b.push_back((uint8_t)v);
}
void put32(bytes &b, uint32_t v)
{
    put16(b, v >> 16);
    put16(b, v & 0xffff);
}
void put_le16(bytes &b, uint32_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void put_le32(bytes &b, uint32_t v)
{
    put_le16(b, v & 0xffff);
    put_le16(b, v >> 16);
}
void append(bytes &b, const bytes &more) { b.insert(b.end(), more.begin(), more.end()); }
void append(bytes &b, const std::string &text) { b.insert(b.end(), text.begin(), text.end()); }
void set16(bytes &b, size_t at, uint32_t v)
{
    b[at] = (uint8_t)(v >> 8);
    b[at + 1] = (uint8_t)v;
}

uint32_t sum16(const uint8_t *p, size_t n, uint32_t sum = 0)
{
    for (size_t i = 0; i + 1 < n; i += 2)
        sum += (uint32_t)p[i] << 8 | p[i + 1];
    if (n & 1)
        sum += (uint32_t)p[n - 1] << 8;
    return sum;
}

uint16_t fold(uint32_t sum)
{
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return (uint16_t)~sum;
}

// An IPv4 address from its dotted form's four numbers.
uint32_t ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) { return a << 24 | b << 16 | c << 8 | d; }

// Ethernet, IPv4 (with its checksum) and the transport bytes given, whose
// checksum at `sum_at` (TCP 16, UDP 6; none for other protocols) is
// filled in.
bytes ipv4_frame(uint32_t src, uint32_t dst, uint8_t proto, bytes transport, int sum_at,
                 uint8_t ttl = 64)
{
    if (sum_at >= 0) {
        bytes pseudo;
        put32(pseudo, src);
        put32(pseudo, dst);
        put16(pseudo, proto);
        put16(pseudo, (uint32_t)transport.size());
        uint32_t s = sum16(pseudo.data(), pseudo.size());
        set16(transport, (size_t)sum_at, 0);
        uint16_t c = fold(sum16(transport.data(), transport.size(), s));
        set16(transport, (size_t)sum_at, c == 0 && proto == 17 ? 0xffff : c);
    }
    bytes f = {2, 0, 0, 0, 0, 2, 2, 0, 0, 0, 0, 1, 8, 0};
    size_t ip_at = f.size();
    put8(f, 0x45);
    put8(f, 0);
    put16(f, 20 + (uint32_t)transport.size());
    put16(f, 1);
    put16(f, 0x4000);
    put8(f, ttl);
    put8(f, proto);
    put16(f, 0);
    put32(f, src);
    put32(f, dst);
    set16(f, ip_at + 10, fold(sum16(f.data() + ip_at, 20)));
    append(f, transport);
    return f;
}

bytes tcp_segment(uint16_t sport, uint16_t dport, uint32_t seq, uint32_t ack, uint8_t flags,
                  const bytes &payload)
{
    bytes t;
    put16(t, sport);
    put16(t, dport);
    put32(t, seq);
    put32(t, ack);
    put8(t, 5 << 4);
    put8(t, flags);
    put16(t, 512);
    put16(t, 0);
    put16(t, 0);
    append(t, payload);
    return t;
}

bytes udp_datagram(uint16_t sport, uint16_t dport, const bytes &payload)
{
    bytes u;
    put16(u, sport);
    put16(u, dport);
    put16(u, 8 + (uint32_t)payload.size());
    put16(u, 0);
    append(u, payload);
    return u;
}

// A capture file written packet by packet, one second apart every 1,000.
class capture_writer {
public:
    capture_writer(const std::string &path, uint32_t linktype) : path_(path)
    {
        tmp_ = path + ".tmp";
        f_ = fopen(tmp_.c_str(), "wb");
        if (f_ == nullptr)
            abort();
        bytes h;
        put_le32(h, 0xA1B2C3D4u);
        put_le16(h, 2);
        put_le16(h, 4);
        put_le32(h, 0);
        put_le32(h, 0);
        put_le32(h, 262144);
        put_le32(h, linktype);
        fwrite(h.data(), 1, h.size(), f_);
    }
    void add(const bytes &frame)
    {
        bytes r;
        put_le32(r, 1700000000u + count_ / 1000);
        put_le32(r, (count_ % 1000) * 1000);
        put_le32(r, (uint32_t)frame.size());
        put_le32(r, (uint32_t)frame.size());
        fwrite(r.data(), 1, r.size(), f_);
        fwrite(frame.data(), 1, frame.size(), f_);
        count_++;
    }
    // The file appears under its name only when whole.
    void finish()
    {
        if (fclose(f_) != 0 || rename(tmp_.c_str(), path_.c_str()) != 0)
            abort();
    }

private:
    std::string path_, tmp_;
    FILE *f_;
    uint32_t count_ = 0;
};

bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && st.st_size > 0;
}

// ---- the captures ----

// Plain TCP: the same 20-byte segment between two hosts, over 200
// conversations. `source` gives the source address of packet i.
template <typename Source> void write_tcp(const std::string &path, uint32_t packets, Source source)
{
    capture_writer w(path, 1);
    bytes payload(20, 'x');
    for (uint32_t i = 0; i < packets; i++) {
        uint16_t sport = (uint16_t)(1024 + i % 200);
        w.add(ipv4_frame(source(i), ip(192, 168, 0, 1), 6,
                         tcp_segment(sport, 80, i * 20, 7, 0x18, payload), 16));
    }
    w.finish();
}

std::string plain_tcp(uint32_t packets)
{
    std::string path = capture_path("tcp-" + std::to_string(packets));
    if (!exists(path))
        write_tcp(path, packets, [](uint32_t i) { return ip(10, 0, 0, 1 + i % 4); });
    return path;
}

// Sources 11.0.0.0 and up, each once.
std::string distinct_sources(uint32_t packets)
{
    std::string path = capture_path("sources-" + std::to_string(packets));
    if (!exists(path))
        write_tcp(path, packets, [](uint32_t i) { return ip(11, 0, 0, 0) + i; });
    return path;
}

// Sources whose four bytes, read as a little-endian word and multiplied
// by 0x9E3779B1, keep their top 12 bits 0: one bucket of such a table.
std::string crafted_sources(uint32_t packets)
{
    std::string path = capture_path("crafted-" + std::to_string(packets));
    if (!exists(path))
        write_tcp(path, packets, [](uint32_t i) {
            uint32_t le = (i + 1) * 0x0E8B2F51u; // the inverse of 0x9E3779B1
            return __builtin_bswap32(le);
        });
    return path;
}

// BGP UPDATEs of 60 /24 prefixes each, all prefixes different, in one
// TCP stream from port 179.
std::string bgp_updates(uint32_t packets)
{
    std::string path = capture_path("bgp-" + std::to_string(packets));
    if (exists(path))
        return path;
    capture_writer w(path, 1);
    uint32_t seq = 1000, prefix = 0;
    for (uint32_t i = 0; i < packets; i++) {
        bytes attrs = {0x40, 1, 1, 0,                         // ORIGIN IGP
                       0x40, 2, 4, 2, 1, 0xfd, 0xe9,          // AS_PATH 65001
                       0x40, 3, 4, 10, 0, 0, 1};              // NEXT_HOP 10.0.0.1
        bytes nlri;
        for (int k = 0; k < 60; k++, prefix++) {
            put8(nlri, 24);
            put8(nlri, 1 + (prefix >> 16) % 223);
            put8(nlri, prefix >> 8);
            put8(nlri, prefix);
        }
        bytes msg(16, 0xff);
        put16(msg, 19 + 4 + (uint32_t)attrs.size() + (uint32_t)nlri.size());
        put8(msg, 2);
        put16(msg, 0);
        put16(msg, (uint32_t)attrs.size());
        append(msg, attrs);
        append(msg, nlri);
        w.add(ipv4_frame(ip(10, 0, 0, 1), ip(10, 0, 0, 2), 6,
                         tcp_segment(179, 40179, seq, 5000, 0x18, msg), 16));
        seq += (uint32_t)msg.size();
    }
    w.finish();
    return path;
}

// OSPFv2 LS updates of 30 router LSAs each (one point-to-point link), all
// LSA ids, advertising routers and link ids different.
std::string ospf_updates(uint32_t packets)
{
    std::string path = capture_path("ospf-" + std::to_string(packets));
    if (exists(path))
        return path;
    capture_writer w(path, 1);
    uint32_t id = ip(20, 0, 0, 0);
    for (uint32_t i = 0; i < packets; i++) {
        bytes body;
        put32(body, 30);
        for (int k = 0; k < 30; k++, id += 3) {
            put16(body, 10);          // age
            put8(body, 0x02);         // options: E
            put8(body, 1);            // router LSA
            put32(body, id);          // LS id
            put32(body, id + 1);      // advertising router
            put32(body, 0x80000001u); // sequence
            put16(body, 0);           // checksum
            put16(body, 36);          // length
            put8(body, 0);            // flags
            put8(body, 0);
            put16(body, 1);           // one link
            put32(body, id + 2);      // link id
            put32(body, ip(10, 1, 0, 1));
            put8(body, 1);            // point-to-point
            put8(body, 0);
            put16(body, 10);          // metric
        }
        bytes o;
        put8(o, 2);
        put8(o, 4);
        put16(o, 24 + (uint32_t)body.size());
        put32(o, ip(10, 0, 0, 1));
        put32(o, 0);
        put16(o, 0);
        put16(o, 0);
        put32(o, 0);
        put32(o, 0);
        append(o, body);
        set16(o, 12, fold(sum16(o.data(), o.size())));
        w.add(ipv4_frame(ip(10, 0, 0, 1), ip(224, 0, 0, 5), 89, o, -1, 1));
    }
    w.finish();
    return path;
}

void put_name(bytes &b, const std::vector<std::string> &labels)
{
    for (const std::string &l : labels) {
        put8(b, (uint32_t)l.size());
        append(b, l);
    }
    put8(b, 0);
}

// DNS responses: a question for www.host<i>.example.com and five answers:
// its CNAME web.example.com (compressed), that name's address and three
// name servers for it, each a label of its own before a pointer.
std::string dns_responses(uint32_t packets)
{
    std::string path = capture_path("dns-" + std::to_string(packets));
    if (exists(path))
        return path;
    capture_writer w(path, 1);
    for (uint32_t i = 0; i < packets; i++) {
        bytes d;
        put16(d, i & 0xffff);
        put16(d, 0x8180);
        put16(d, 1);
        put16(d, 5);
        put16(d, 0);
        put16(d, 0);
        std::string host = "host" + std::to_string(i % 5000);
        put_name(d, {"www", host, "example", "com"});
        uint32_t example_at = 12 + 4 + 1 + (uint32_t)host.size();
        put16(d, 1);
        put16(d, 1);
        put16(d, 0xc00c); // www.host<i>.example.com
        put16(d, 5);
        put16(d, 1);
        put32(d, 300);
        put16(d, 6);
        uint32_t cname_at = (uint32_t)d.size();
        put8(d, 3);
        append(d, std::string("web"));
        put16(d, 0xc000 | example_at);
        put16(d, 0xc000 | cname_at);
        put16(d, 1);
        put16(d, 1);
        put32(d, 300);
        put16(d, 4);
        put32(d, ip(93, 184, 216, 34));
        for (int k = 1; k <= 3; k++) {
            std::string ns = "nameserver" + std::to_string(k) + "-" + std::to_string(i % 977);
            put16(d, 0xc000 | cname_at);
            put16(d, 2);
            put16(d, 1);
            put32(d, 86400);
            put16(d, 1 + (uint32_t)ns.size() + 2);
            put8(d, (uint32_t)ns.size());
            append(d, ns);
            put16(d, 0xc000 | example_at);
        }
        w.add(ipv4_frame(ip(10, 0, 0, 53), ip(10, 0, 0, 2), 17,
                         udp_datagram(53, (uint16_t)(30000 + i % 20000), d), 6));
    }
    w.finish();
    return path;
}

// ---- BER for SNMP ----

bytes tlv(uint8_t tag, const bytes &content)
{
    bytes b = {tag};
    size_t n = content.size();
    if (n < 128) {
        put8(b, (uint32_t)n);
    } else if (n < 256) {
        put8(b, 0x81);
        put8(b, (uint32_t)n);
    } else {
        put8(b, 0x82);
        put16(b, (uint32_t)n);
    }
    append(b, content);
    return b;
}

bytes ber_int(uint8_t tag, uint32_t v)
{
    bytes c;
    for (int shift = 24; shift >= 0; shift -= 8)
        if (!c.empty() || (v >> shift) != 0 || shift == 0)
            put8(c, v >> shift);
    if (c[0] & 0x80)
        c.insert(c.begin(), 0);
    return tlv(tag, c);
}

bytes ber_oid(const std::vector<uint32_t> &arcs)
{
    bytes c = {(uint8_t)(arcs[0] * 40 + arcs[1])};
    for (size_t i = 2; i < arcs.size(); i++) {
        uint32_t v = arcs[i];
        bytes sub;
        do {
            sub.insert(sub.begin(), (uint8_t)((v & 0x7f) | (sub.empty() ? 0 : 0x80)));
            v >>= 7;
        } while (v != 0);
        append(c, sub);
    }
    return tlv(0x06, c);
}

bytes ber_text(const std::string &s)
{
    bytes c(s.begin(), s.end());
    return tlv(0x04, c);
}

// SNMPv2c GetResponses of five system and interface values.
std::string snmp_responses(uint32_t packets)
{
    std::string path = capture_path("snmp-" + std::to_string(packets));
    if (exists(path))
        return path;
    capture_writer w(path, 1);
    for (uint32_t i = 0; i < packets; i++) {
        auto binding = [](const std::vector<uint32_t> &oid, const bytes &value) {
            bytes b = ber_oid(oid);
            append(b, value);
            return tlv(0x30, b);
        };
        bytes list;
        append(list, binding({1, 3, 6, 1, 2, 1, 1, 1, 0},
                             ber_text("Linux router-" + std::to_string(i % 100) +
                                      " 6.1.0-17-amd64 #1 SMP PREEMPT_DYNAMIC Debian x86_64")));
        append(list, binding({1, 3, 6, 1, 2, 1, 1, 2, 0}, ber_oid({1, 3, 6, 1, 4, 1, 8072, 3, 2, 10})));
        append(list, binding({1, 3, 6, 1, 2, 1, 1, 3, 0}, ber_int(0x43, 123456 + i)));
        append(list, binding({1, 3, 6, 1, 2, 1, 1, 5, 0}, ber_text("router-" + std::to_string(i % 100))));
        append(list, binding({1, 3, 6, 1, 2, 1, 2, 2, 1, 10, 1 + i % 8}, ber_int(0x41, 0x7fff0000u + i)));
        bytes pdu = ber_int(0x02, 1000 + i);
        append(pdu, ber_int(0x02, 0));
        append(pdu, ber_int(0x02, 0));
        append(pdu, tlv(0x30, list));
        bytes msg = ber_int(0x02, 1);
        append(msg, ber_text("public"));
        append(msg, tlv(0xa2, pdu));
        w.add(ipv4_frame(ip(10, 0, 0, 161), ip(10, 0, 0, 2), 17,
                         udp_datagram(161, (uint16_t)(30000 + i % 20000), tlv(0x30, msg)), 6));
    }
    w.finish();
    return path;
}

// 802.11 beacons behind radiotap (TSFT, flags, rate, channel, signal):
// SSID, rates, DS parameter, TIM, ERP, extended rates and RSN elements.
std::string beacons(uint32_t packets)
{
    std::string path = capture_path("beacon-" + std::to_string(packets));
    if (exists(path))
        return path;
    capture_writer w(path, 127);
    for (uint32_t i = 0; i < packets; i++) {
        bytes f = {0, 0};
        put_le16(f, 24);
        put_le32(f, 0x2f);
        put_le32(f, i * 102400);
        put_le32(f, 0);
        put8(f, 0);         // flags
        put8(f, 2);         // 1 Mb/s
        put_le16(f, 2437);  // channel 6
        put_le16(f, 0x00a0);
        put8(f, 0xc4);      // -60 dBm
        put8(f, 0);         // pad to the header's length
        uint8_t bss = (uint8_t)(i % 50);
        bytes mac = {0x00, 0x1b, 0x21, 0x10, 0x20, bss};
        put_le16(f, 0x0080);
        put_le16(f, 0);
        append(f, bytes(6, 0xff));
        append(f, mac);
        append(f, mac);
        put_le16(f, (i % 4096) << 4);
        put_le32(f, i * 102400);
        put_le32(f, 0);
        put_le16(f, 100);
        put_le16(f, 0x0431);
        std::string ssid = "office-net-" + std::to_string(bss);
        put8(f, 0);
        put8(f, (uint32_t)ssid.size());
        append(f, ssid);
        append(f, bytes{1, 8, 0x82, 0x84, 0x8b, 0x96, 0x0c, 0x12, 0x18, 0x24});
        append(f, bytes{3, 1, 6});
        append(f, bytes{5, 4, 0, 1, 0, 0});
        append(f, bytes{42, 1, 0});
        append(f, bytes{50, 4, 0x30, 0x48, 0x60, 0x6c});
        append(f, bytes{48, 20, 1, 0, 0x00, 0x0f, 0xac, 4, 1, 0, 0x00, 0x0f, 0xac, 4, 1, 0,
                        0x00, 0x0f, 0xac, 2, 0x0c, 0});
        w.add(f);
    }
    w.finish();
    return path;
}

// NFSv3 GETATTR calls and their replies over UDP, the calls' handles of
// the layout Linux servers use (which matches none of the known ones).
std::string nfs_pairs(uint32_t packets)
{
    std::string path = capture_path("nfs-" + std::to_string(packets));
    if (exists(path))
        return path;
    capture_writer w(path, 1);
    for (uint32_t i = 0; i < packets; i++) {
        uint32_t xid = 0x10000 + i / 2;
        bytes m;
        put32(m, xid);
        if (i % 2 == 0) {
            put32(m, 0);
            put32(m, 2);
            put32(m, 100003);
            put32(m, 3);
            put32(m, 1);
            put32(m, 1);  // AUTH_UNIX
            put32(m, 28); // stamp, "client01", uid, gid, no gids
            put32(m, 1700000000u);
            put32(m, 8);
            append(m, std::string("client01"));
            put32(m, 1000);
            put32(m, 1000);
            put32(m, 0);
            put32(m, 0);
            put32(m, 0);
            put32(m, 28);
            bytes fh = {0x01, 0x00, 0x07, 0x00, 0x01, 0x00, 0x2a, 0x00, 0x00, 0x00, 0x00, 0x00,
                        0x9b, 0x3c, 0x4d, 0x5e, 0x00, 0x00, 0x00, 0x00};
            put32(fh, 0x100 + i / 2);
            put32(fh, 0xdeadbeefu);
            append(m, fh);
            w.add(ipv4_frame(ip(10, 0, 0, 2), ip(10, 0, 0, 20), 17, udp_datagram(800, 2049, m), 6));
        } else {
            put32(m, 1);
            put32(m, 0);
            put32(m, 0);
            put32(m, 0);
            put32(m, 0);
            put32(m, 0); // NFS3_OK
            put32(m, 1); // regular file
            put32(m, 0644);
            put32(m, 1);
            put32(m, 1000);
            put32(m, 1000);
            for (int k = 0; k < 16; k++)
                put32(m, k == 1 ? 4096 + i : k == 9 ? 0x100 + i / 2 : (k >= 10 ? 1700000000u : 0));
            w.add(ipv4_frame(ip(10, 0, 0, 20), ip(10, 0, 0, 2), 17, udp_datagram(2049, 800, m), 6));
        }
    }
    w.finish();
    return path;
}

// One DNS response of 23 KB that prints as 8 MB: 700 CNAME answers. The
// first 210 each name a label of 63 bytes and then, by a pointer, the name
// of the answer before (pointers reach the first 16 KiB only); the other
// 490 name the last of them by a pointer alone, 13,440 bytes of text.
std::string dns_8mb()
{
    std::string path = capture_path("dns-8mb");
    if (exists(path))
        return path;
    capture_writer w(path, 1);
    bytes d;
    put16(d, 1);
    put16(d, 0x8180);
    put16(d, 0);
    put16(d, 700);
    put16(d, 0);
    put16(d, 0);
    uint32_t last = 0;
    for (int k = 0; k < 700; k++) {
        put8(d, 0); // the root
        put16(d, 5);
        put16(d, 1);
        put32(d, 60);
        if (k >= 210) {
            put16(d, 2);
            put16(d, 0xc000 | last);
            continue;
        }
        put16(d, k == 0 ? 65 : 66);
        uint32_t at = (uint32_t)d.size();
        put8(d, 63);
        append(d, std::string(63, (char)('a' + k % 26)));
        if (k == 0)
            put8(d, 0);
        else
            put16(d, 0xc000 | last);
        last = at;
    }
    w.add(ipv4_frame(ip(10, 0, 0, 53), ip(10, 0, 0, 2), 17, udp_datagram(53, 30000, d), 6));
    w.finish();
    return path;
}

// ---- running ----

struct run_result {
    double cpu;        // user and system seconds
    std::string check; // the output's first 64 KiB, when asked for
    size_t output_bytes;
};

run_result run_quillon(const std::vector<std::string> &flags, const std::string &capture,
                       bool keep)
{
    std::string out_path = std::string(BUILD_DIR) + "/bench-quillon-print-out.txt";
    pid_t pid = fork();
    if (pid == 0) {
        int fd = open(keep ? out_path.c_str() : "/dev/null", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int null = open("/dev/null", O_WRONLY);
        dup2(fd, 1);
        dup2(null, 2);
        std::vector<std::string> args = {quillon_bin()};
        args.insert(args.end(), flags.begin(), flags.end());
        args.push_back("-r");
        args.push_back(capture);
        std::vector<char *> argv;
        for (const std::string &a : args)
            argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    struct rusage ru;
    wait4(pid, &status, 0, &ru);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        fprintf(stderr, "%s on %s failed\n", quillon_bin(), capture.c_str());
        abort();
    }
    run_result r;
    r.cpu = (double)ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + (double)ru.ru_stime.tv_sec +
            ru.ru_stime.tv_usec / 1e6;
    r.output_bytes = 0;
    if (keep) {
        FILE *f = fopen(out_path.c_str(), "rb");
        char buf[65536];
        size_t n = fread(buf, 1, sizeof buf, f);
        r.check.assign(buf, n);
        fseek(f, 0, SEEK_END);
        r.output_bytes = (size_t)ftell(f);
        fclose(f);
        unlink(out_path.c_str());
    }
    return r;
}

struct spread {
    double median, lo, hi;
};

spread spread_of(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    double median = n % 2 != 0 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
    return {median, v.front(), v.back()};
}

struct side {
    std::vector<std::string> flags;
    std::string capture;
    const char *expect; // a text its output holds
};

// Rounds of the measured run and its baseline, in turns first; the ratio
// of their CPU times against the goal.
void compare(benchmark::State &state, const char *name, const side &measured,
             const side &baseline, double goal, const char *goal_text)
{
    // The output of each side is checked once: in a run of its own before
    // the rounds, or in a brief run in its only round.
    auto run_checked = [&](const side &s, bool keep) {
        run_result r = run_quillon(s.flags, s.capture, keep);
        if (keep && r.check.find(s.expect) == std::string::npos) {
            fprintf(stderr, "%s: the output of %s lacks \"%s\":\n%.600s\n", name,
                    s.capture.c_str(), s.expect, r.check.c_str());
            abort();
        }
        if (keep)
            state.counters[&s == &measured ? "output_bytes" : "baseline_output_bytes"] =
                (double)r.output_bytes;
        return r.cpu;
    };
    if (!brief_run) {
        run_checked(measured, true);
        run_checked(baseline, true);
    }
    int rounds = brief_run ? 1 : 7;
    if (const char *r = getenv("QUILLON_BENCH_ROUNDS"))
        rounds = atoi(r) > 0 ? atoi(r) : rounds;
    std::vector<double> ratios, cpu_measured, cpu_baseline;
    double total = 0;
    for (int round = 0; round < rounds; round++) {
        bool keep = brief_run;
        double m, b;
        if (round % 2 == 0) {
            m = run_checked(measured, keep);
            b = run_checked(baseline, keep);
        } else {
            b = run_checked(baseline, keep);
            m = run_checked(measured, keep);
        }
        ratios.push_back(m / b);
        cpu_measured.push_back(m);
        cpu_baseline.push_back(b);
        total += m + b;
    }
    state.SetIterationTime(total / rounds);
    spread s = spread_of(ratios);
    state.counters["ratio"] = s.median;
    state.counters["ratio_lo"] = s.lo;
    state.counters["ratio_hi"] = s.hi;
    state.counters["cpu_s"] = spread_of(cpu_measured).median;
    state.counters["baseline_cpu_s"] = spread_of(cpu_baseline).median;
    if (goal > 0) {
        state.counters["goal"] = goal;
        printf("%-16s %6.2fx (%.2f to %.2f over %d rounds; %.3f s against %.3f s), goal %s: %s\n",
               name, s.median, s.lo, s.hi, rounds, spread_of(cpu_measured).median,
               spread_of(cpu_baseline).median, goal_text, s.median <= goal ? "met" : "missed");
    } else {
        printf("%-16s %6.2fx (%.2f to %.2f over %d rounds; %.3f s against %.3f s)\n", name,
               s.median, s.lo, s.hi, rounds, spread_of(cpu_measured).median,
               spread_of(cpu_baseline).median);
    }
    fflush(stdout);
}

const std::vector<std::string> N = {"-n"};
const std::vector<std::string> NVV = {"-n", "-vv"};
const char *const TCP_LINE = "Flags [P.], seq";

// The first `count` packets of a capture (-c), so that one file serves
// the cases of several sizes.
std::vector<std::string> first(std::vector<std::string> flags, uint32_t count)
{
    flags.push_back("-c");
    flags.push_back(std::to_string(count));
    return flags;
}

// Plain TCP of `packets` packets: the first of 300,000, or of 2 million.
side tcp_side(uint32_t packets)
{
    return {first(N, packets), plain_tcp(packets <= 300000 ? 300000 : 2000000), TCP_LINE};
}

#define CASE(fn) \
    void BM_##fn(benchmark::State &state) \
    { \
        for (auto _ : state) \
            fn(state); \
    } \
    BENCHMARK(BM_##fn)->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond)

void ipv4_sources(benchmark::State &state)
{
    compare(state, "ipv4_sources", {N, distinct_sources(300000), "IP 11.0.1.0.1"},
            tcp_side(300000), 2.0, "within 2x");
}
CASE(ipv4_sources);

void ipv4_crafted(benchmark::State &state)
{
    compare(state, "ipv4_crafted", {N, crafted_sources(100000), TCP_LINE},
            tcp_side(100000), 2.0, "within 2x");
}
CASE(ipv4_crafted);

// Registered in main, unless the run is brief.
void ipv4_sources_large(benchmark::State &state, uint32_t packets, const char *name)
{
    for (auto _ : state)
        compare(state, name, {first(N, packets), distinct_sources(2000000), TCP_LINE},
                tcp_side(packets), 0, "");
}

void bgp_vv(benchmark::State &state)
{
    compare(state, "bgp_vv", {NVV, bgp_updates(16000), "Updated routes:"},
            {first(NVV, 8000), bgp_updates(16000), "Updated routes:"}, 2.3,
            "at most 2.3x per doubling");
}
CASE(bgp_vv);

void ospf_vv(benchmark::State &state)
{
    compare(state, "ospf_vv", {NVV, ospf_updates(20000), "Router LSA"},
            {first(NVV, 10000), ospf_updates(20000), "Router LSA"}, 2.3,
            "at most 2.3x per doubling");
}
CASE(ospf_vv);

void dns(benchmark::State &state)
{
    compare(state, "dns", {N, dns_responses(200000), "NS nameserver3-0.example.com."},
            tcp_side(200000), 3.0, "within 3x");
}
CASE(dns);

void snmp(benchmark::State &state)
{
    compare(state, "snmp", {N, snmp_responses(200000), "GetResponse"},
            tcp_side(200000), 3.0, "within 3x");
}
CASE(snmp);

void beacon(benchmark::State &state)
{
    compare(state, "beacon", {N, beacons(200000), "Beacon (office-net-"},
            tcp_side(200000), 3.0, "within 3x");
}
CASE(beacon);

void nfs(benchmark::State &state)
{
    compare(state, "nfs", {N, nfs_pairs(200000), "getattr fh Unknown/"}, tcp_side(200000), 3.0,
            "within 3x");
}
CASE(nfs);

void dns_8mb_case(benchmark::State &state)
{
    // Plain TCP lines of about the same bytes: 8 MB at about 100 a line.
    compare(state, "dns_8mb", {N, dns_8mb(), "CNAME aaaa"}, tcp_side(80000), 2.0,
            "within 2x of printing as many bytes of TCP lines");
}
CASE(dns_8mb_case);

} // namespace

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; i++)
        if (strncmp(argv[i], "--benchmark_min_time=", 21) == 0 && atof(argv[i] + 21) < 1)
            brief_run = true;
    if (!brief_run) {
        benchmark::RegisterBenchmark("BM_ipv4_sources_1m", ipv4_sources_large, 1000000u, "ipv4_sources_1m")
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark("BM_ipv4_sources_2m", ipv4_sources_large, 2000000u, "ipv4_sources_2m")
            ->Iterations(1)->UseManualTime()->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
