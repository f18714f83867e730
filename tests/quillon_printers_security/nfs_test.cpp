// Sun RPC and NFS: calls and replies built by scapy and by hand, the
// request table that matches replies to calls (across packets, addresses,
// IPv6 and TCP record marks), the file-handle layouts, -T rpc, and
// truncation at every length.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <initializer_list>
#include <string>

#include "printer_support/no-host-names.h"
#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "quillon_printers_security/frames.h"
#include "quillon_printers_security/vectors/nfs_vectors.h"

using smbt::bytes_t;

namespace {

const int EN10MB = 1;

std::string line(const char *frame, int v = 0, int quiet = 0)
{
    return print_packet(EN10MB, hex_bytes(frame), opts().q(quiet).v(v).K());
}

void put32(bytes_t &b, uint32_t v)
{
    smbt::put16be(b, v >> 16);
    smbt::put16be(b, v & 0xffff);
}

bytes_t words(std::initializer_list<uint32_t> ws)
{
    bytes_t b;
    for (uint32_t w : ws)
        put32(b, w);
    return b;
}

// An RPC call with an empty AUTH_NULL credential and verifier.
bytes_t rpc_call(uint32_t xid, uint32_t vers, uint32_t proc, const bytes_t &args,
                 uint32_t prog = 100003)
{
    bytes_t m = words({xid, 0, 2, prog, vers, proc, 0, 0, 0, 0});
    smbt::append(m, args);
    return m;
}

// An accepted reply with an empty verifier, then the results.
bytes_t rpc_reply(uint32_t xid, const bytes_t &results, uint32_t accept = 0)
{
    bytes_t m = words({xid, 1, 0, 0, 0, accept});
    smbt::append(m, results);
    return m;
}

bytes_t udp_call(const bytes_t &m, uint16_t sport = 800)
{
    return smbt::udp_frame(sport, 2049, m);
}

// From the server back to the client.
bytes_t udp_reply(const bytes_t &m, uint16_t dport = 800)
{
    bytes_t f = smbt::udp_frame(2049, dport, m);
    std::swap_ranges(f.begin() + 26, f.begin() + 30, f.begin() + 30);
    return f;
}

std::string print(const bytes_t &frame, int v = 0, int quiet = 0)
{
    return print_packet(EN10MB, frame, opts().q(quiet).v(v).K());
}

// A version-3 handle of 32 bytes of the Auspex layout: dev 8,1, inode n.
bytes_t fh3(uint32_t inode = 0x1234)
{
    bytes_t b = words({32, 0, 0x0801, 0, inode, 0, 0, 0, 0});
    return b;
}

bytes_t name(const std::string &s)
{
    bytes_t b = words({(uint32_t)s.size()});
    smbt::append(b, s);
    while (b.size() % 4)
        b.push_back(0);
    return b;
}

} // namespace

TEST(Nfs, CallsAndRepliesFromScapy)
{
    struct {
        const char *frame;
        int v;
        std::string text;
    } cases[] = {
        {GETATTR_CALL, 0, "IP 10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4097 104 getattr fh 8,1/4660\n"},
        {GETATTR_REPLY, 0, "IP 10.0.0.2.2049 > 10.0.0.1.800: NFS reply xid 4097 reply ok 112 getattr REG 644 ids 1000/100 sz 5000\n"},
        {LOOKUP_CALL, 0, "IP 10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4098 120 lookup fh 8,1/4660 \"notes.txt\"\n"},
        {LOOKUP_REPLY_ERR, 0, "IP 10.0.0.2.2049 > 10.0.0.1.800: NFS reply xid 4098 reply ok 32 lookup ERROR: No such file or directory\n"},
        // A 30-byte handle takes 32 bytes: the offset and count follow.
        {READ_CALL_FH30, 0, "IP 10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4099 116 read fh 0,1/17301504 4096 bytes @ 4294967296\n"},
        {READ_REPLY, 0, "IP 10.0.0.2.2049 > 10.0.0.1.800: NFS reply xid 4099 reply ok 132 read\n"},
        {WRITE_CALL, 1, "    10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4100 128 write fh 8,1/4660 4 (4) bytes @ 8192 <filesync>\n"},
        {WRITE_REPLY, 0, "IP 10.0.0.2.2049 > 10.0.0.1.800: NFS reply xid 4100 reply ok 52 write\n"},
        {ACCESS_CALL, 0, "IP 10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4101 108 access fh 8,1/4660 NFS_ACCESS_LOOKUP|NFS_ACCESS_MODIFY\n"},
        {ACCESS_REPLY, 1, "    10.0.0.2.2049 > 10.0.0.1.800: NFS reply xid 4101 reply ok 36 access attr: c 0006\n"},
        {FSINFO_CALL, 0, "IP 10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4102 104 fsinfo fh 8,1/4660\n"},
        {FSINFO_REPLY, 1, "    10.0.0.2.2049 > 10.0.0.1.800: NFS reply xid 4102 reply ok 80 fsinfo POST: rtmax 65536 rtpref 32768 wtmax 65536 wtpref 32768 dtpref 8192 rtmult 4096 wtmult 4096 maxfsz 1099511627776 delta 0.000000005 \n"},
        {PATHCONF_CALL, 0, "IP 10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4103 104 pathconf fh 8,1/4660\n"},
        {PATHCONF_REPLY, 0, "IP 10.0.0.2.2049 > 10.0.0.1.800: NFS reply xid 4103 reply ok 56 pathconf linkmax 32000 namemax 255    \n"},
        {READDIRPLUS_CALL, 1, "    10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 4104 128 readdirplus fh 8,1/4660 512 bytes @ 0 max 4096 verf 0403020108070605\n"},
    };
    for (const auto &k : cases) {
        std::string out = line(k.frame, k.v);
        if (k.v > 0)
            out = out.substr(out.find('\n') + 1);
        EXPECT_EQ(out, k.text) << k.frame;
    }
    // Times of version 3 carry nanoseconds.
    line(READ_CALL_FH30);
    std::string vv = line(READ_REPLY, 2);
    EXPECT_NE(vv.find(" read REG 644 ids 1000/100 sz 5000 nlink 1 rdev 0/0 fsid 42 fileid 1234 "
                      "a/m/ctime 1600000000.000000005 1600000001.500000000 1600000002.999999999 4 bytes EOF\n"),
              std::string::npos)
        << vv;
    line(WRITE_CALL);
    vv = line(WRITE_REPLY, 2);
    EXPECT_NE(vv.find("reply ok 52 write PRE: POST: 4 bytes <filesync>\n"), std::string::npos) << vv;
    // -q hides the status error (under -T rpc: the UDP printer decodes no
    // NFS by port under -q).
    line(LOOKUP_CALL);
    packet_options q = opts().q().K();
    q.packet_type = PACKET_TYPE_RPC;
    EXPECT_EQ(print_packet(EN10MB, hex_bytes(LOOKUP_REPLY_ERR), q), "IP 10.0.0.2.2049 > 10.0.0.1.4098: reply ok 32 lookup\n");
}

TEST(Nfs, MoreVersion3PairsFromScapy)
{
    // Each call, then its reply at -v (the reply's line after the IP line).
    struct {
        const char *call;
        const char *reply;
        std::string call_text;
        std::string reply_text;
    } cases[] = {
        {SETATTR_CALL, SETATTR_REPLY, "148 setattr fh 8,1/4660", "reply ok 144 setattr POST: REG 644 ids 1000/100 sz 5000"},
        {CREATE_CALL, CREATE_REPLY, "140 create fh 8,1/4660 \"new\"", "reply ok 164 create fh 8,1/4660 REG 644 ids 1000/100 sz 5000"},
        {READDIR_CALL, READDIR_REPLY, "124 readdir fh 8,1/4660 1024 bytes @ 5", "reply ok 48 readdir POST: verf 0403020108070605"},
        {FSSTAT_CALL, FSSTAT_REPLY, "104 fsstat fh 8,1/4660",
         "reply ok 84 fsstat POST: tbytes 1000000000 fbytes 500000000 abytes 400000000 tfiles 1000 ffiles 500 afiles 400 invar 0"},
        {READLINK_CALL, READLINK_REPLY, "104 readlink fh 8,1/4660", "reply ok 44 readlink \"/target\""},
        {LINK_CALL, LINK_REPLY, "148 link fh 8,1/4660 -> fh 8,1/4660 \"hard\"", "reply ok 40 link file POST: dir: POST:"},
        {REMOVE_CALL, REMOVE_REPLY, "112 remove fh 8,1/4660 \"old\"", "reply ok 36 remove ERROR: Permission denied POST:"},
        {RENAME_CALL, RENAME_REPLY, "156 rename fh 8,1/4660 \"a\" -> fh 8,1/4660 \"b\"", "reply ok 44 rename from: POST: to: POST:"},
        {COMMIT_CALL, COMMIT_REPLY, "116 commit fh 8,1/4660 8192 bytes @ 0", "reply ok 44 commit POST:"},
    };
    for (const auto &k : cases) {
        std::string c = line(k.call);
        EXPECT_EQ(c.substr(c.find(" xid ") + 10), k.call_text + "\n") << k.call;
        std::string r = line(k.reply, 1);
        EXPECT_EQ(r.substr(r.find(" xid ") + 10), k.reply_text + "\n") << k.reply;
    }
    // At -vv the setattr reply adds the pre-operation times, in nanoseconds.
    line(SETATTR_CALL);
    std::string vv = line(SETATTR_REPLY, 2);
    EXPECT_NE(vv.find("setattr PRE: sz 4096 mtime 1600000001.000000007 ctime 1600000002.000000008 POST:"),
              std::string::npos)
        << vv;
}

TEST(Nfs, RpcPacketType)
{
    packet_options o = opts().K();
    o.packet_type = PACKET_TYPE_RPC;
    EXPECT_EQ(print_packet(EN10MB, hex_bytes(GETPORT_CALL), o), "IP 10.0.0.1.0x2001 > 10.0.0.2.0x6f: 84 getport 100000.2\n");
    EXPECT_EQ(print_packet(EN10MB, hex_bytes(DUMP_CALL), o), "IP 10.0.0.1.0x2002 > 10.0.0.2.0x6f: 68 dump\n");
    EXPECT_EQ(print_packet(EN10MB, hex_bytes(GETPORT_REPLY), o), "IP 10.0.0.2.2049 > 10.0.0.1.8193: reply ok 28\n");
    // Names and numbers without -n; an unnamed procedure, another RPC
    // version; a call cut before its procedure.
    no_host_names names;
    o.numeric = 0;
    EXPECT_EQ(print_packet(EN10MB, smbt::udp_frame(900, 111, rpc_call(0x77, 2, 3, {}, 100005)), o),
              "IP 10.0.0.1.0x77 > 10.0.0.2.sunrpc: 40 getport #100005.2\n");
    o.numeric = 1;
    bytes_t v3 = rpc_call(0x78, 1, 9, {}, 100005);
    v3[11] = 3;
    EXPECT_EQ(print_packet(EN10MB, smbt::udp_frame(900, 111, v3), o),
              "IP 10.0.0.1.0x78 > 10.0.0.2.0x6f: 40  proc #9 [rpcver 3]\n");
    bytes_t cut = smbt::udp_frame(900, 111, rpc_call(0x79, 2, 3, {}));
    EXPECT_EQ(print_packet(EN10MB, cut, o, 42 + 20), "IP 10.0.0.1.0x79 > 10.0.0.2.0x6f: 40 [|rpc]\n");
}

TEST(Nfs, HandWrittenCalls)
{
    struct {
        const char *what;
        bytes_t msg;
        int v;
        std::string text;
    } cases[] = {
        {"v2 getattr", rpc_call(1, 2, 1, bytes_t(32, 0)), 0, " getattr fh 0,0/0"},
        {"v2 lookup becomes nop", rpc_call(2, 2, 3, {}), 0, " nop"},
        {"v2 readdir", rpc_call(3, 2, 16, [] {
             bytes_t b(32, 0);
             smbt::append(b, words({7, 512}));
             return b;
         }()), 0, " readdir fh 0,0/0 512 bytes @ 7"},
        {"v4 compound by number only", rpc_call(4, 4, 1, bytes_t(40, 0)), 0, " proc-1"},
        {"v3 null", rpc_call(5, 3, 0, {}), 0, " null"},
        {"v3 mknod", rpc_call(6, 3, 11, [] {
             bytes_t b = fh3();
             smbt::append(b, name("dev"));
             smbt::append(b, words({4, 1, 0640, 0, 1, 5, 0, 2, 100, 7, 0, 8, 1}));
             return b;
         }()), 1, " mknod fh 8,1/4660 \"dev\" CHR 8/1 mode 640 gid 5"},
        {"v3 mknod with times", rpc_call(7, 3, 11, [] {
             bytes_t b = fh3();
             smbt::append(b, name("p"));
             smbt::append(b, words({7, 0, 0, 0, 0, 2, 100, 7, 0}));
             return b;
         }()), 2, " mknod fh 8,1/4660 \"p\" FIFO atime 100.000000007"},
        {"v3 symlink", rpc_call(8, 3, 10, [] {
             bytes_t b = fh3();
             smbt::append(b, name("ln"));
             smbt::append(b, words({1, 0777, 0, 0, 0, 0, 0}));
             smbt::append(b, name("target"));
             return b;
         }()), 1, " symlink fh 8,1/4660 \"ln\" ->\"target\" mode 777"},
        {"v3 rename", rpc_call(9, 3, 14, [] {
             bytes_t b = fh3();
             smbt::append(b, name("a"));
             smbt::append(b, fh3(5));
             smbt::append(b, name("b"));
             return b;
         }()), 0, " rename fh 8,1/4660 \"a\" -> fh 8,1/5 \"b\""},
        {"v3 commit", rpc_call(10, 3, 21, [] {
             bytes_t b = fh3();
             smbt::append(b, words({0, 4096, 100}));
             return b;
         }()), 0, " commit fh 8,1/4660 100 bytes @ 4096"},
        {"access full", rpc_call(11, 3, 4, [] {
             bytes_t b = fh3();
             smbt::append(b, words({0x3f}));
             return b;
         }()), 0, " access fh 8,1/4660 NFS_ACCESS_FULL"},
        {"access other bits", rpc_call(12, 3, 4, [] {
             bytes_t b = fh3();
             smbt::append(b, words({0x40}));
             return b;
         }()), 0, " access fh 8,1/4660 0040"},
        // A name whose length is near 2^32 is not captured.
        {"huge name", rpc_call(13, 3, 3, [] {
             bytes_t b = fh3();
             smbt::append(b, words({0xfffffffe, 0x41414141}));
             return b;
         }()), 0, " lookup fh 8,1/4660  [|nfs]"},
        {"handle cut", rpc_call(14, 3, 1, words({32, 0, 0})), 0, " getattr [|nfs]"},
        // The version-2 procedure table's last entry and the first
        // number past it; the last version-3 procedure with arguments and
        // the first past it.
        {"v2 procedure 25", rpc_call(16, 2, 25, {}), 0, " nop"},
        {"v2 procedure 26", rpc_call(17, 2, 26, {}), 0, " proc-26"},
        {"v2 statfs", rpc_call(18, 2, 17, bytes_t(32, 0)), 0, " fsstat fh 0,0/0"},
        {"v3 procedure 22", rpc_call(19, 3, 22, fh3()), 0, " proc-22"},
    };
    for (const auto &k : cases) {
        std::string out = print(udp_call(k.msg), k.v);
        std::string head = "NFS request xid ";
        size_t at = out.find(head);
        ASSERT_NE(at, std::string::npos) << k.what << ": " << out;
        at = out.find(' ', at + head.size());
        EXPECT_EQ(out.substr(at), " " + std::to_string(k.msg.size()) + k.text + "\n") << k.what;
    }
    // A call whose header is cut prints its length and the marker.
    bytes_t m = rpc_call(15, 3, 1, fh3());
    std::string out = print_packet(EN10MB, udp_call(m), opts().K(), 42 + 20);
    EXPECT_EQ(out, "IP 10.0.0.1.800 > 10.0.0.2.2049: NFS request xid 15 76 [|nfs]\n");
}

TEST(Nfs, RepliesAndMatching)
{
    auto reply_text = [](const bytes_t &frame, int v = 0) {
        std::string out = print(frame, v);
        size_t at = out.find("reply ");
        at = out.find("reply ", at + 1);
        return out.substr(at);
    };
    // Denied replies and other reply states.
    EXPECT_EQ(reply_text(udp_reply(words({0x500, 1, 1, 0, 2, 2}))), "reply ERR 24: RPC Version mismatch (2-2)\n");
    EXPECT_EQ(reply_text(udp_reply(words({0x501, 1, 1, 1, 5}))), "reply ERR 20: Auth Credentials are too weak\n");
    EXPECT_EQ(reply_text(udp_reply(words({0x502, 1, 1, 1, 9}))), "reply ERR 20: Auth Invalid failure code 9\n");
    EXPECT_EQ(reply_text(udp_reply(words({0x503, 1, 1, 7}))), "reply ERR 16: Unknown reason for rejecting rpc message 7\n");
    EXPECT_EQ(reply_text(udp_reply(words({0x504, 1, 1}))), "reply ERR 12:  [|nfs]\n");
    EXPECT_EQ(reply_text(udp_reply(words({0x505, 1, 4}))), "reply Unknown rpc response code=4 12\n");

    // A call then its reply; the accept status; a status error.
    print(udp_call(rpc_call(0x600, 3, 1, fh3())));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x600, {}, 1))), "reply ok 24 getattr PROG_UNAVAIL\n");
    print(udp_call(rpc_call(0x601, 3, 1, fh3())));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x601, words({10008})))),
              "reply ok 28 getattr ERROR: Request couldn't be completed in time\n");
    print(udp_call(rpc_call(0x602, 3, 1, fh3())));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x602, words({3})))), "reply ok 28 getattr ERROR: unk 3\n");
    // A setattr reply cut inside the verifier: nothing after the name.
    print(udp_call(rpc_call(0x603, 3, 2, fh3())));
    EXPECT_EQ(reply_text(udp_reply(words({0x603, 1, 0, 0, 8, 1}))), "reply ok 24 setattr\n");
    // Version-2 readdir and fsstat results.
    print(udp_call(rpc_call(0x604, 2, 16, bytes_t(40, 0))));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x604, words({0, 1, 2, 1})))),
              "reply ok 40 readdir offset 0x1 size 2  eof\n");
    print(udp_call(rpc_call(0x605, 2, 17, bytes_t(32, 0))));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x605, words({0, 8192, 4096, 100, 50, 40})))),
              "reply ok 48 fsstat tsize 8192 bsize 4096 blocks 100 bfree 50 bavail 40\n");
    // Version-3 fsstat with an error still prints the byte counts.
    print(udp_call(rpc_call(0x606, 3, 18, fh3())));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x606, words({13, 0, 0, 100, 0, 50, 0, 40, 0, 9, 0, 8, 0, 7, 3})))),
              "reply ok 84 fsstat ERROR: Permission denied tbytes 100 fbytes 50 abytes 40\n");
    // A reply to a version-4 call prints the procedure's number only.
    print(udp_call(rpc_call(0x607, 4, 1, {})));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x607, words({0})))), "reply ok 28 proc-1\n");

    // A reply from another address than the call went to is not matched.
    print(udp_call(rpc_call(0x700, 3, 1, fh3())));
    bytes_t other = udp_reply(rpc_reply(0x700, words({0})));
    other[26 + 3] = 9; // source 10.0.0.9
    EXPECT_EQ(reply_text(other), "reply ok 28\n");
    // A retransmitted call takes a second slot; either matches.
    print(udp_call(rpc_call(0x701, 3, 1, fh3())));
    print(udp_call(rpc_call(0x701, 3, 1, fh3())));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x701, words({13})))), "reply ok 28 getattr ERROR: Permission denied\n");
    // 64 newer calls overwrite the oldest.
    print(udp_call(rpc_call(0x800, 3, 1, fh3())));
    for (uint32_t i = 0; i < 63; i++)
        print(udp_call(rpc_call(0x900 + i, 3, 1, fh3())));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x800, words({13})))), "reply ok 28 getattr ERROR: Permission denied\n");
    print(udp_call(rpc_call(0x801, 3, 1, fh3())));
    print(udp_call(rpc_call(0x9ff, 3, 1, fh3())));
    for (uint32_t i = 0; i < 63; i++)
        print(udp_call(rpc_call(0xa00 + i, 3, 1, fh3())));
    EXPECT_EQ(reply_text(udp_reply(rpc_reply(0x801, words({13})))), "reply ok 28\n");
    // Each of 64 calls is found in turn, whichever slot it holds.
    for (uint32_t i = 0; i < 64; i++)
        print(udp_call(rpc_call(0xb00 + i, 3, 1, fh3())));
    for (uint32_t i = 0; i < 64; i++)
        EXPECT_EQ(reply_text(udp_reply(rpc_reply(0xb00 + i, words({13})))),
                  "reply ok 28 getattr ERROR: Permission denied\n")
            << i;
}

TEST(Nfs, Ipv6AndTcp)
{
    auto ip6_udp = [](bool call, const bytes_t &m) {
        bytes_t f(smbt::MACS, smbt::MACS + 12);
        smbt::put16be(f, 0x86dd);
        bytes_t h = {0x60, 0, 0, 0};
        smbt::put16be(h, 8 + (uint32_t)m.size());
        h.push_back(17);
        h.push_back(64);
        bytes_t a = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
        bytes_t b = a;
        b[15] = 2;
        smbt::append(h, call ? a : b);
        smbt::append(h, call ? b : a);
        smbt::put16be(h, call ? 800 : 2049);
        smbt::put16be(h, call ? 2049 : 800);
        smbt::put16be(h, 8 + (uint32_t)m.size());
        smbt::put16be(h, 0);
        smbt::append(h, m);
        smbt::append(f, h);
        return f;
    };
    EXPECT_EQ(print(ip6_udp(true, rpc_call(0xb00, 3, 1, fh3()))),
              "IP6 2001:db8::1.800 > 2001:db8::2.2049: NFS request xid 2816 76 getattr fh 8,1/4660\n");
    EXPECT_EQ(print(ip6_udp(false, rpc_reply(0xb00, words({13})))),
              "IP6 2001:db8::2.2049 > 2001:db8::1.800: NFS reply xid 2816 reply ok 28 getattr ERROR: Permission denied\n");

    // Over TCP: the record mark, then the message.
    bytes_t call = rpc_call(0xc00, 3, 1, fh3());
    bytes_t seg = words({0x80000000u | (uint32_t)call.size()});
    smbt::append(seg, call);
    std::string out = print(smbt::tcp_frame(801, 2049, seg));
    EXPECT_NE(out.find(": NFS request xid 3072 76 getattr fh 8,1/4660"), std::string::npos) << out;
    bytes_t rep = rpc_reply(0xc00, words({13}));
    seg = words({0x80000000u | (uint32_t)rep.size()});
    smbt::append(seg, rep);
    bytes_t f = smbt::tcp_frame(2049, 801, seg);
    std::swap_ranges(f.begin() + 26, f.begin() + 30, f.begin() + 30);
    out = print(f);
    EXPECT_NE(out.find(": NFS reply xid 3072 reply ok 28 getattr ERROR: Permission denied"), std::string::npos) << out;
}

TEST(Nfs, TruncationSweep)
{
    // Each call before its reply, so the replies are decoded at every cut.
    const char *pairs[][2] = {
        {GETATTR_CALL, GETATTR_REPLY}, {LOOKUP_CALL, LOOKUP_REPLY_ERR}, {READ_CALL_FH30, READ_REPLY},
        {WRITE_CALL, WRITE_REPLY},     {ACCESS_CALL, ACCESS_REPLY},     {FSINFO_CALL, FSINFO_REPLY},
        {PATHCONF_CALL, PATHCONF_REPLY}, {SETATTR_CALL, SETATTR_REPLY},   {CREATE_CALL, CREATE_REPLY},
        {READDIR_CALL, READDIR_REPLY},   {FSSTAT_CALL, FSSTAT_REPLY},     {READLINK_CALL, READLINK_REPLY},
        {LINK_CALL, LINK_REPLY},         {RENAME_CALL, RENAME_REPLY},     {COMMIT_CALL, COMMIT_REPLY},
    };
    for (int v : {0, 1, 2}) {
        for (const auto &p : pairs) {
            for (const char *f : p) {
                bytes_t frame = hex_bytes(f);
                bool reply = f == p[1];
                if (reply)
                    print(hex_bytes(p[0]), 0);
                const std::string full = print(frame, v);
                for (size_t n = 42 + 8; n < frame.size(); n++) {
                    if (reply)
                        print(hex_bytes(p[0]), 0);
                    std::string out = print_packet(EN10MB, frame, opts().v(v).K(), n);
                    // A cut either left out only bytes that are not read,
                    // or shows as the marker (unless a status error was
                    // printed, which suppresses it).
                    bool error = out.find("ERROR") != std::string::npos;
                    // A setattr reply cut before its results ends without
                    // the marker.
                    bool setattr_cut = out.size() > 9 && out.compare(out.size() - 9, 9, " setattr\n") == 0;
                    if (out != full && !error && !setattr_cut) {
                        EXPECT_NE(out.find(" [|nfs]"), std::string::npos)
                            << f << " at -v" << v << ", cut at " << n << ": " << out;
                    }
                    if (error) {
                        EXPECT_EQ(out.find("[|nfs]"), std::string::npos) << out;
                    }
                }
            }
        }
    }
}
