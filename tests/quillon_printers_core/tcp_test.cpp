// TCP segments printed whole as raw IPv4/IPv6: flags, relative sequence
// numbers across conversations, every option, header-length checks,
// checksums, reset data and the hand-on of the payload.
#include <gtest/gtest.h>

#include "engine/transport-hooks.h"
#include "printer_support/capture.h"
#include "printer_support/options.h"
#include "printers/core/tcp.h"
#include "printers/core/tcp-signature.h"
#include "printer_support/packet.h"
#include "segments.h"

namespace {

} // namespace

// One conversation from the handshake on: the SYN prints absolute numbers
// and leaves the table alone, the SYN+ACK sets the bases, everything after
// prints relative to them in both directions; a SACK block of the server
// is relative to the client's base; -S prints absolute.
TEST(TcpSequence, HandshakeAndDataBothWays)
{
    const std::string C = "IP 10.9.1.1.1025 > 10.9.1.2.2000: ";
    const std::string S = "IP 10.9.1.2.2000 > 10.9.1.1.1025: ";
    auto seg = [](bool from_client, uint8_t flags, uint32_t seq, uint32_t ack,
                  const char *payload = "", const char *options = "") {
        tcp_fields f;
        f.net = 1;
        if (!from_client) {
            f.src = 2, f.dst = 1, f.sport = 2000, f.dport = 1025;
        }
        f.flags = flags, f.seq = seq, f.ack = ack, f.payload = payload, f.options = options;
        return tcp4(f);
    };
    struct {
        std::vector<uint8_t> d;
        packet_options o;
        std::string expect;
    } steps[] = {
        {seg(true, 0x02, 1000, 0), {}, C + "Flags [S], seq 1000, win 512, length 0\n"},
        {seg(false, 0x12, 5000, 1001), {}, S + "Flags [S.], seq 5000, ack 1001, win 512, length 0\n"},
        {seg(true, 0x10, 1001, 5001), {}, C + "Flags [.], ack 1, win 512, length 0\n"},
        {seg(true, 0x18, 1001, 5001, "hello"), {}, C + "Flags [P.], seq 1:6, ack 1, win 512, length 5\n"},
        {seg(false, 0x18, 5001, 1006, "hi"), {}, S + "Flags [P.], seq 1:3, ack 6, win 512, length 2\n"},
        {seg(false, 0x18, 5001, 1006, "hi"), opts().S(),
         S + "Flags [P.], seq 5001:5003, ack 1006, win 512, length 2\n"},
        {seg(false, 0x10, 5003, 1006, "", "0101050a000003f3000003fd"), {},
         S + "Flags [.], ack 6, win 512, options [nop,nop,sack 1 {11:21}], length 0\n"},
        {seg(false, 0x11, 5003, 1006), {}, S + "Flags [F.], seq 3, ack 6, win 512, length 0\n"},
        {seg(true, 0x04, 1006, 0), {}, C + "Flags [R], seq 1006, win 512, length 0\n"},
    };
    int n = 0;
    for (const auto &s : steps)
        EXPECT_EQ(print_packet(RAW, s.d, s.o), s.expect) << "step " << n++;
}

// A conversation first seen mid-stream: its first ACK-bearing segment
// prints absolute numbers and becomes the base; a later SYN+ACK rebases it.
TEST(TcpSequence, FirstSeenMidStreamThenRebased)
{
    tcp_fields a;
    a.net = 2, a.seq = 100, a.ack = 200, a.payload = "abc";
    tcp_fields b;
    b.net = 2, b.src = 2, b.dst = 1, b.sport = 2000, b.dport = 1025, b.seq = 200, b.ack = 103,
    b.payload = "xy";
    tcp_fields synack = b;
    synack.flags = 0x12, synack.seq = 7000, synack.ack = 300, synack.payload = "";
    tcp_fields c = a;
    c.seq = 300, c.ack = 7001, c.payload = "z";
    packet_options o;
    EXPECT_EQ(print_packet(RAW, tcp4(a), o),
              "IP 10.9.2.1.1025 > 10.9.2.2.2000: Flags [.], seq 100:103, ack 200, win 512, length 3\n");
    EXPECT_EQ(print_packet(RAW, tcp4(b), o),
              "IP 10.9.2.2.2000 > 10.9.2.1.1025: Flags [.], seq 1:3, ack 3, win 512, length 2\n");
    EXPECT_EQ(print_packet(RAW, tcp4(synack), o),
              "IP 10.9.2.2.2000 > 10.9.2.1.1025: Flags [S.], seq 7000, ack 300, win 512, length 0\n");
    EXPECT_EQ(print_packet(RAW, tcp4(c), o),
              "IP 10.9.2.1.1025 > 10.9.2.2.2000: Flags [.], seq 1:2, ack 1, win 512, length 1\n");
}

// Tens of thousands of conversations with one server (as a busy capture
// has) each keep their own bases while the table grows under them: a
// second segment of every one prints relative to its own first.
TEST(TcpSequence, ManyConversationsOfOneServer)
{
    packet_options o;
    auto segment = [](int client, int port, uint32_t seq, const char *payload) {
        tcp_fields f;
        f.net = 5, f.src = uint8_t(client), f.dst = 1, f.sport = uint16_t(port), f.dport = 9; // a port without a printer
        f.seq = seq, f.ack = 200, f.payload = payload;
        return tcp4(f);
    };
    auto tail = [](const std::string &line) { return line.substr(line.find(": ") + 2); };
    for (int client = 2; client < 252; client++)
        for (int port = 1025; port < 1153; port++)
            ASSERT_EQ(tail(print_packet(RAW, segment(client, port, 100, "abc"), o)),
                      "Flags [.], seq 100:103, ack 200, win 512, length 3\n");
    for (int client = 2; client < 252; client++)
        for (int port = 1025; port < 1153; port++)
            ASSERT_EQ(tail(print_packet(RAW, segment(client, port, 103, "z"), o)),
                      "Flags [.], seq 3:4, ack 1, win 512, length 1\n")
                << client << " " << port;
}

// Equal ports: the greater address is the second side of the key, so both
// directions meet in one entry.
TEST(TcpSequence, EqualPortsOrderedByAddress)
{
    tcp_fields a;
    a.net = 3, a.src = 2, a.dst = 1, a.sport = a.dport = 5000, a.seq = 10, a.ack = 20;
    tcp_fields b;
    b.net = 3, b.src = 1, b.dst = 2, b.sport = b.dport = 5000, b.seq = 20, b.ack = 11, b.payload = "a";
    packet_options o;
    EXPECT_EQ(print_packet(RAW, tcp4(a), o),
              "IP 10.9.3.2.5000 > 10.9.3.1.5000: Flags [.], ack 20, win 512, length 0\n");
    EXPECT_EQ(print_packet(RAW, tcp4(b), o),
              "IP 10.9.3.1.5000 > 10.9.3.2.5000: Flags [.], seq 1:2, ack 1, win 512, length 1\n");
}

// IPv6 conversations live in a table of their own; a SACK block sent by
// the first side of the key is relative to the other side's base.
TEST(TcpSequence, Ipv6AndSackFromFirstSide)
{
    tcp_fields a;
    a.seq = 100, a.ack = 200, a.payload = "abc";
    tcp_fields b;
    b.src = 2, b.dst = 1, b.sport = 2000, b.dport = 1025, b.seq = 200, b.ack = 103, b.payload = "xy";
    tcp_fields sack = a;
    sack.seq = 103, sack.payload = "", sack.options = "0101050a000000cb000000cd";
    packet_options o;
    const std::string C = "IP6 2001:db8:9::1.1025 > 2001:db8:9::2.2000: ";
    EXPECT_EQ(print_packet(RAW, tcp6(a), o), C + "Flags [.], seq 100:103, ack 200, win 512, length 3\n");
    EXPECT_EQ(print_packet(RAW, tcp6(b), o), "IP6 2001:db8:9::2.2000 > 2001:db8:9::1.1025: "
                                             "Flags [.], seq 1:3, ack 3, win 512, length 2\n");
    EXPECT_EQ(print_packet(RAW, tcp6(sack), o),
              C + "Flags [.], ack 1, win 512, options [nop,nop,sack 1 {4:6}], length 0\n");
}

// Every option kind, the length and bound checks of the walk, and its two
// error ends ("[bad opt]", with ">" after an earlier option).
TEST(TcpOptions, EachKind)
{
    struct {
        const char *hex;
        const char *expect; // after "options ["
    } cases[] = {
        {"020405b4", "mss 1460], length 0"},
        {"01030307", "nop,wscale 7], length 0"},
        {"01010402", "nop,nop,sackOK], length 0"},
        {"0101050a0000000a00000014", "nop,nop,sack 1 {10:20}], length 0"},
        {"050900000000000000000000", "sack invalid sack,eol], length 0"},
        {"060600000009 0000", "echo 9,eol], length 0"},
        {"07060000000b 0101", "echoreply 11,nop,nop], length 0"},
        {"0101080a0000000100000002", "nop,nop,TS val 1 ecr 2], length 0"},
        {"0b0600000005 0101", "cc 5,nop,nop], length 0"},
        {"0c0600000006 0101", "ccnew 6,nop,nop], length 0"},
        {"0d0600000007 0101", " 7,nop,nop], length 0"},
        {"14040a03", "scps cap 0a id 3], length 0"},
        {"1c040065", "uto 0x65 3000], length 0"},
        {"1c040064", "uto 0x64 50], length 0"},
        {"1d060102aabb 0101", "tcp-ao keyid 1 rnextkeyid 2 mac 0xaabb,nop,nop], length 0"},
        {"1d030100", "tcp-ao invalid,eol], length 0"},
        // The two key ids and no MAC, and a MAC of one byte.
        {"1d040102", "tcp-ao keyid 1 rnextkeyid 2], length 0"},
        {"1d050102aa 000000", "tcp-ao keyid 1 rnextkeyid 2 mac 0xaa,eol], length 0"},
        {"22020101", "tfo  cookiereq,nop,nop], length 0"},
        {"220a0102030405060708 0101", "tfo  cookie 0102030405060708,nop,nop], length 0"},
        {"2205010203000000", "tfo  invalid,eol], length 0"},
        {"fe08f98901020304", "exp-tfo cookie 01020304], length 0"},
        {"fe04f989", "exp-tfo cookiereq], length 0"},
        {"fe041234", "exp-1234], length 0"},
        {"fe031200", "exp[bad opt]"},
        {"6304abcd", "unknown-99 0xabcd], length 0"},
        {"63020101", "unknown-99,nop,nop], length 0"},
        {"01010000 00000000", "nop,nop,eol], length 0"},
        {"01630100", "nop,[bad opt]>"},
        {"080c0000000100000002 0101", "TS val 1 ecr 2[len 12],nop,nop], length 0"},
        {"02080000", "[bad opt]"},
        {"0101 0208 0000 0000", "nop,nop,[bad opt]>"},
        {"0101 0206 0000 0000", "nop,nop,mss 0[len 6],eol], length 0"},
        {"1312000102030405060708090a0b0c0d0e0f 0101",
         "md5 shared secret not supplied with -M, can't check - "
         "000102030405060708090a0b0c0d0e0f,nop,nop], length 0"},
    };
    for (const auto &k : cases) {
        tcp_fields f;
        f.net = 4, f.seq = 1, f.ack = 2, f.options = k.hex;
        EXPECT_EQ(print_packet(RAW, tcp4(f), opts().S()),
                  std::string("IP 10.9.4.1.1025 > 10.9.4.2.2000: Flags [.], ack 2, win 512, options [") +
                      k.expect + "\n")
            << k.hex;
    }
}

// MPTCP options go to the MPTCP printer when there is one, else their
// bytes print as those of an undecoded option.
TEST(TcpOptions, MptcpHandOff)
{
    tcp_fields f;
    f.net = 4, f.flags = 0x02, f.options = "1e0c0081 0102030405060708";
    std::string line = print_packet(RAW, tcp4(f), opts().S());
    const std::string head = "IP 10.9.4.1.1025 > 10.9.4.2.2000: Flags [S], seq 0, win 512, options [mptcp";
    if (find_mptcp_option_printer() == nullptr) {
        EXPECT_EQ(line, head + " 0x00810102030405060708], length 0\n");
    } else {
        EXPECT_EQ(line, head + " capable csum {0x102030405060708}], length 0\n");
        f.flags = 0x10; // capable of length 12 needs SYN
        EXPECT_EQ(print_packet(RAW, tcp4(f), opts().S()),
                  "IP 10.9.4.1.1025 > 10.9.4.2.2000: Flags [.], ack 0, win 512, options [mptcp capable[bad opt]\n");
    }
}

TEST(TcpHeader, LengthChecksAndQuiet)
{
    tcp_fields f;
    f.net = 6, f.payload = "hello";
    packet_options q;
    q.quiet = 1;
    EXPECT_EQ(print_packet(RAW, tcp4(f), q), "IP 10.9.6.1.1025 > 10.9.6.2.2000: tcp 5\n");
    tcp_fields s = f;
    s.data_offset = 4;
    EXPECT_EQ(print_packet(RAW, tcp4(s), {}),
              "IP 10.9.6.1.1025 > 10.9.6.2.2000:  tcp 9 [bad hdr length 16 - too short, < 20]\n");
    tcp_fields l = f;
    l.data_offset = 15, l.payload = "";
    EXPECT_EQ(print_packet(RAW, tcp4(l), opts().S()),
              "IP 10.9.6.1.1025 > 10.9.6.2.2000: Flags [.] [bad hdr length 60 - too long, > 20]\n");
    EXPECT_EQ(print_packet(RAW, tcp4(l), q),
              "IP 10.9.6.1.1025 > 10.9.6.2.2000: tcp -40 [bad hdr length 60 - too long, > 20]\n");
    tcp_fields flags = f;
    flags.flags = 0, flags.payload = "";
    EXPECT_EQ(print_packet(RAW, tcp4(flags), {}),
              "IP 10.9.6.1.1025 > 10.9.6.2.2000: Flags [none], win 512, length 0\n");
    flags.flags = 0xe0, flags.urp = 7;
    EXPECT_EQ(print_packet(RAW, tcp4(flags), {}),
              "IP 10.9.6.1.1025 > 10.9.6.2.2000: Flags [UEW], win 512, urg 7, length 0\n");
}

// Checksums of segments built by scapy: checked only under -v, not with
// -K; a wrong field names the right one.
TEST(TcpChecksum, VerboseAndK)
{
    const char *good = "4500002d00010000400666c60a0100010a010002040107d00000000700000009501800644bac000068656c6c6f";
    const char *bad = "4500002d00010000400666c60a0100010a010002040107d00000000700000009501800641234000068656c6c6f";
    const char *good6 = "600000000019064020010db800000000000000000000000120010db8000000000000000000000002"
                        "040107d0000000070000000950180064043c000068656c6c6f";
    packet_options v = opts().S();
    v.verbose = 1;
    packet_options k = v;
    k.no_checksum_verify = 1;
    const std::string ip = "IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto TCP (6), length 45)\n"
                           "    10.1.0.1.1025 > 10.1.0.2.2000: Flags [P.]";
    const std::string rest = ", seq 7:12, ack 9, win 100, length 5\n";
    EXPECT_EQ(print_packet(RAW, hex_bytes(good), v), ip + ", cksum 0x4bac (correct)" + rest);
    EXPECT_EQ(print_packet(RAW, hex_bytes(bad), v), ip + ", cksum 0x1234 (incorrect -> 0x4bac)" + rest);
    EXPECT_EQ(print_packet(RAW, hex_bytes(bad), k), ip + rest);
    std::string six = print_packet(RAW, hex_bytes(good6), v);
    EXPECT_NE(six.find("2001:db8::1.1025 > 2001:db8::2.2000: Flags [P.], cksum 0x043c (correct), seq 7:12"),
              std::string::npos)
        << six;
    // A fragment is not summed.
    auto frag = hex_bytes(good);
    frag[6] = 0x20; // more fragments
    std::string fragline = print_packet(RAW, frag, v);
    EXPECT_EQ(fragline.find(", cksum 0x"), std::string::npos) << fragline;
    // The segment cut short: not summed, nothing said.
    auto cut = hex_bytes(good);
    std::string shortline = print_packet(RAW, cut, v, cut.size() - 1);
    EXPECT_EQ(shortline.find("cksum"), std::string::npos) << shortline;
}

// Reset data under -v: at most 30 bytes through the escaping printer,
// "+" when there were more, "!RST" when not all is captured.
TEST(TcpReset, DataUnderVerbose)
{
    packet_options v = opts().S();
    v.verbose = 1;
    v.no_checksum_verify = 1;
    tcp_fields f;
    f.net = 5, f.flags = 0x04, f.payload = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    const std::string head = "    10.9.5.1.1025 > 10.9.5.2.2000: Flags [R], seq 0:40, win 512, length 40";
    std::string line = print_packet(RAW, tcp4(f), v);
    EXPECT_NE(line.find(head + " [RST+ ABCDEFGHIJKLMNOPQRSTUVWXYZ0123]\n"), std::string::npos) << line;
    auto d = tcp4(f);
    line = print_packet(RAW, d, v, d.size() - 20);
    EXPECT_NE(line.find(" [!RST+ ABCDEFGHIJKLMNOPQRST]\n"), std::string::npos) << line;
    f.payload = std::string("reset\x01", 6);
    line = print_packet(RAW, tcp4(f), v);
    EXPECT_NE(line.find("length 6 [RST reset\\0x01]\n"), std::string::npos) << line;
    // Without -v the data is not printed.
    EXPECT_EQ(print_packet(RAW, tcp4(f), opts().S()),
              "IP 10.9.5.1.1025 > 10.9.5.2.2000: Flags [R], seq 0:6, win 512, length 6\n");
}

// Port 43 goes to the text printer after ": "; a -T type other than the
// TCP ones stops the segment after its length.
TEST(TcpDispatch, WhoisAndPacketTypes)
{
    tcp_fields f;
    f.net = 7, f.dport = 43, f.flags = 0x18, f.payload = "example.com\r\n";
    std::string line = print_packet(RAW, tcp4(f), opts().S());
    const std::string head = "IP 10.9.7.1.1025 > 10.9.7.2.43: Flags [P.], seq 0:13, ack 0, win 512, length 13";
    EXPECT_EQ(line, head + ": WHOIS: example.com\n");
    packet_options t = opts().S();
    t.packet_type = PACKET_TYPE_RTP;
    EXPECT_EQ(print_packet(RAW, tcp4(f), t), head + "\n");
    // No printer on the port: the segment ends with its length.
    f.dport = 2000;
    EXPECT_EQ(print_packet(RAW, tcp4(f), opts().S()),
              "IP 10.9.7.1.1025 > 10.9.7.2.2000: Flags [P.], seq 0:13, ack 0, win 512, length 13\n");
}

// Every captured length of a segment with options and data: no read
// past the capture, and the marker wherever the header or options are cut.
TEST(TcpTruncation, Sweep)
{
    tcp_fields f;
    f.net = 8, f.flags = 0x04;
    f.options = "020405b4 0101050a0000000100000002 1312000102030405060708090a0b0c0d0e0f 0101";
    f.payload = "resetdata";
    auto d = tcp4(f);
    packet_options v = opts().S();
    v.verbose = 2;
    auto lines = truncation_sweep(RAW, d, v);
    size_t hdr_end = 20 + 20 + 36;
    for (size_t n = 24; n < hdr_end; n++)
        EXPECT_NE(lines[n].find("[|tcp]"), std::string::npos) << n << ": " << lines[n];
    for (size_t n = 20; n < 24; n++)
        EXPECT_NE(lines[n].find("10.9.8.1 > 10.9.8.2: [|tcp]"), std::string::npos) << n << ": " << lines[n];
    for (size_t n = hdr_end; n < d.size(); n++)
        EXPECT_NE(lines[n].find("snaplen too short, can't check - "), std::string::npos) << lines[n];
    EXPECT_NE(lines[d.size()].find(" [RST resetdata]"), std::string::npos) << lines[d.size()];
}

// The printer names stored for colouring: the segment printer, the reset
// data and Fast Open printers, the signature reason text.
TEST(TcpPrinterNames, EachPrinterNamesItself)
{
    tcp_fields f;
    f.net = 9, f.flags = 0x04, f.options = "22020101 1312000102030405060708090a0b0c0d0e0f 0101", f.payload = "x";
    auto d = tcp4(f);
    captured_context c;
    c.packet(d.data(), d.size());
    c.ctx.verbose = 1;
    c.ctx.no_checksum_verify = 1;
    c.ctx.numeric = 1;
    tcp_print(&c.ctx, d.data() + 20, (uint32_t)d.size() - 20, d.data(), 0);
    auto has = [&](const char *name) {
        for (const std::string &n : c.names)
            if (n == name)
                return true;
        return false;
    };
    EXPECT_TRUE(has("tcp_print"));
    EXPECT_TRUE(has("print_tcp_fastopen_option"));
    EXPECT_TRUE(has("tcp_verify_signature"));
    EXPECT_TRUE(has("print_tcp_rst_data"));
    EXPECT_EQ(c.names.front(), "tcp_print");
    EXPECT_EQ(c.names.back(), "print_tcp_rst_data");
}

// An IPv6 payload length of 0 (a jumbogram) is never summed; the same
// segment with its length is.
TEST(TcpChecksum, Ipv6JumbogramNotSummed)
{
    tcp_fields f;
    f.flags = 0x18, f.payload = "hello";
    auto d = tcp6(f);
    for (int jumbo = 0; jumbo < 2; jumbo++) {
        if (jumbo)
            d[4] = d[5] = 0;
        captured_context c;
        c.packet(d.data(), d.size());
        c.ctx.verbose = 1;
        c.ctx.absolute_tcp_seq = 1;
        c.ctx.numeric = 1;
        tcp_print(&c.ctx, d.data() + 40, (uint32_t)d.size() - 40, d.data(), 0);
        EXPECT_EQ(c.text.find(", cksum") == std::string::npos, jumbo == 1) << c.text;
    }
}
