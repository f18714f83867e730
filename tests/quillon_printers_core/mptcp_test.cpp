// MPTCP options inside TCP segments: each subtype, the lengths and flags
// each accepts, and the bad-option path of the TCP printer.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "printers/core/mptcp.h"
#include "quillon_printers_core/segments.h"

namespace {

// The options text of a segment with these flags carrying `options` (hex,
// padded by the caller to a multiple of 4).
std::string options_of(uint8_t flags, const char *options)
{
    tcp_fields f;
    f.net = 30, f.flags = flags, f.options = options;
    packet_options o;
    o.absolute_tcp_seq = 1;
    std::string line = print_packet(RAW, tcp4(f), o);
    size_t a = line.find("options [");
    if (a == std::string::npos)
        return line;
    size_t b = line.find("], length", a);
    if (b == std::string::npos)
        return line.substr(a + 9);
    return line.substr(a + 9, b - a - 9);
}

const uint8_t SYN = 0x02, ACK = 0x10, SYNACK = 0x12;

} // namespace

TEST(Mptcp, Subtypes)
{
    struct {
        uint8_t flags;
        const char *options;
        const char *expect;
    } cases[] = {
        {SYN, "1e0c0081 0102030405060708", "mptcp capable csum {0x102030405060708}"},
        {ACK, "1e140001 0102030405060708 1112131415161718",
         "mptcp capable {0x102030405060708,0x1112131415161718}"},
        {SYN, "1e0c0300 0102030405060708", "mptcp capable Unknown Version (3)"},
        {SYN, "1e0c1105 0a0b0c0d 01020304", "mptcp join backup id 5 token 0xa0b0c0d nonce 0x1020304"},
        {SYNACK, "1e101007 0102030405060708 0a0b0c0d", "mptcp join id 7 hmac 0x102030405060708 nonce 0xa0b0c0d"},
        {ACK, "1e181000 000102030405060708090a0b0c0d0e0f10111213",
         "mptcp join hmac 0x000102030405060708090a0b0c0d0e0f10111213"},
        // Data ACK, mapping and checksum; then the same without the checksum.
        {ACK, "1e142005 00000064 000000c8 00000001 0010 abcd", "mptcp dss ack 100 seq 200 subseq 1 len 16 csum 0xabcd"},
        {ACK, "0101 1e122005 00000064 000000c8 00000001 0010", "nop,nop,mptcp dss ack 100 seq 200 subseq 1 len 16"},
        {ACK, "0101 1e1a201f 0000000000000064 00000000000000c8 00000001 0010",
         "nop,nop,mptcp dss fin ack 100 seq 200 subseq 1 len 16"},
        {ACK, "1e082001 00000064", "mptcp dss ack 100"},
        {ACK, "1e042000", "mptcp dss"},
        {ACK, "1e083401 0a000001", "mptcp add-addr id 1 10.0.0.1"},
        {ACK, "0101 1e0a3402 0a000002 1f90", "nop,nop,mptcp add-addr id 2 10.0.0.2:8080"},
        {ACK, "1e143603 20010db8000000000000000000000001", "mptcp add-addr id 3 2001:db8::1"},
        {ACK, "0101 1e064000 0102", "nop,nop,mptcp rem-addr id 0 1 2"},
        {ACK, "1e044007", "mptcp rem-addr id 7"},
        {ACK, "1e045109", "mptcp prio backup id 9"},
        {ACK, "011e0350", "nop,mptcp prio non-backup"},
        {ACK, "1e0c6000 0000000000000063", "mptcp fail seq 99"},
        {ACK, "1e0c7000 00000000000000ff", "mptcp fast-close key 0xff"},
        // The first subtype past those with a printer, and the next.
        {ACK, "1e048000", "mptcp unknown"},
        {ACK, "1e049000", "mptcp unknown"},
        {ACK, "1e04c000", "mptcp unknown"},
        {ACK, "1e04f000", "mptcp unknown"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(options_of(c.flags, c.options), c.expect) << c.options;
}

// Options of the wrong length or on the wrong segment are rejected after
// their name: the TCP printer adds "[bad opt]" and stops.
TEST(Mptcp, RejectedOptions)
{
    struct {
        uint8_t flags;
        const char *options;
        const char *expect_start;
    } cases[] = {
        {ACK, "1e0c0081 0102030405060708", "mptcp capable[bad opt]"},       // length 12 needs SYN
        {SYNACK, "1e140001 0102030405060708 1112131415161718", "mptcp capable[bad opt]"},
        {ACK, "1e0c1105 0a0b0c0d 01020304", "mptcp join[bad opt]"},
        {SYN, "0101 1e0a2001 00000064 0000", "nop,nop,mptcp dss[bad opt]"},              // SYN
        {ACK, "0101 1e0a2001 00000064 0000", "nop,nop,mptcp dss ack 100[bad opt]"},      // 2 stray bytes, M clear
        {ACK, "1e082003 00000064", "mptcp dss ack [bad opt]"},               // 8-byte ack, 4 there
        {ACK, "0101 1e0a2004 00000064 0000", "nop,nop,mptcp dss seq 100[bad opt]"},
        {ACK, "1e073401 0a000001 00", "mptcp add-addr[bad opt]"},
        // One byte short of the 4 that DSS and remove-address need.
        {ACK, "1e0320 00", "mptcp dss[bad opt]"},
        {ACK, "1e0340 00", "mptcp rem-addr[bad opt]"},
        {ACK, "1e085000 00000000", "mptcp prio[bad opt]"},
        {ACK, "1e086000 00000000", "mptcp fail[bad opt]"},
        {ACK, "1e037000", "mptcp fast-close[bad opt]"},
    };
    for (const auto &c : cases) {
        std::string s = options_of(c.flags, c.options);
        EXPECT_EQ(s.substr(0, strlen(c.expect_start)), c.expect_start) << c.options << ": " << s;
    }
}

// Called directly: an option shorter than 3 bytes is refused unprinted.
TEST(Mptcp, ShortOptionPrintsNothing)
{
    captured_context c;
    const uint8_t option[2] = {0x1e, 0x02};
    c.packet(option, sizeof option);
    EXPECT_EQ(mptcp_print(&c.ctx, option, 2, ACK), 0);
    EXPECT_EQ(c.text, "");
    const uint8_t prio[3] = {0x1e, 0x03, 0x51};
    c.packet(prio, sizeof prio);
    EXPECT_EQ(mptcp_print(&c.ctx, prio, 3, ACK), 1);
    EXPECT_EQ(c.text, " prio backup");
    EXPECT_EQ(c.names, (std::vector<std::string>{"mptcp_print", "mp_prio_print"}));
}
