// ARP, RARP, inverse ARP and ATM ARP over Ethernet.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"

namespace {

const int ETHER = 1;

const char *REQUEST = "ffffffffffff001122334455080600010800060400010011223344550a0000020000000000000a000001";
const char *REQUEST_THA =
    "ffffffffffff001122334455080600010800060400010011223344550a00000200aabbccddee0a000001";

} // namespace

TEST(Arp, EveryOperation)
{
    struct {
        const char *frame;
        packet_options o;
        const char *expect;
    } cases[] = {
        {REQUEST, {}, "ARP, Request who-has 10.0.0.1 tell 10.0.0.2, length 28\n"},
        {REQUEST, opts().v(),
         "ARP, Ethernet (len 6), IPv4 (len 4), Request who-has 10.0.0.1 tell 10.0.0.2, length 28\n"},
        {REQUEST_THA, {}, "ARP, Request who-has 10.0.0.1 (00:aa:bb:cc:dd:ee) tell 10.0.0.2, length 28\n"},
        {"ffffffffffff001122334455080600010800060400020011223344550a00000200aabbccddee0a000001", {},
         "ARP, Reply 10.0.0.2 is-at 00:11:22:33:44:55, length 28\n"},
        {"ffffffffffff001122334455803500010800060400030011223344550000000000112233445500000000", {},
         "ARP, Reverse Request who-is 00:11:22:33:44:55 tell 00:11:22:33:44:55, length 28\n"},
        {"0011223344550011223344558035000108000604000400aabbccddee0a0000090011223344550a000003", {},
         "ARP, Reverse Reply 00:11:22:33:44:55 at 10.0.0.3, length 28\n"},
        {"ffffffffffff001122334455080600010800060400080011223344550a00000200aabbccddee0a000001", {},
         "ARP, Inverse Request who-is 00:aa:bb:cc:dd:ee tell 00:11:22:33:44:55, length 28\n"},
        {"ffffffffffff001122334455080600010800060400090011223344550a00000200aabbccddee0a000001", {},
         "ARP, Inverse Reply 00:11:22:33:44:55 at 10.0.0.2, length 28\n"},
        // An operation without a form is dumped, without the length.
        {"ffffffffffff0011223344550806000108000604000a0011223344550a00000200aabbccddee0a000001", {},
         "ARP, NACK Reply \n\t0x0000:  0001 0800 0604 000a 0011 2233 4455 0a00  ..........\"3DU..\n"
         "\t0x0010:  0002 00aa bbcc ddee 0a00 0001            ............\n"},
        // Not IPv4: the hardware/protocol line, then only the length.
        {"ffffffffffff0011223344550806000186dd0610000100112233445520010db800000000000000000000000100000000000020010db8000000000000000000000002",
         {}, "ARP, Ethernet (len 6), IPv6 (len 16), length 52\n"},
        {"ffffffffffff0011223344550806000186dd0610000100112233445520010db800000000000000000000000100000000000020010db8000000000000000000000002",
         opts().v(),
         "ARP, Ethernet (len 6), IPv6 (len 16), Request who-has <wrong proto type> tell <wrong proto type>, length 52\n"},
        // IPv4 type with a 6-byte protocol address.
        {"ffffffffffff00112233445508060001080006060001001122334455 0a0000020000 000000000000 0a0000010000",
         {}, "ARP, Ethernet (len 6), IPv4 (len 6), length 32\n"},
        {"ffffffffffff00112233445508060001080006060001001122334455 0a0000020000 000000000000 0a0000010000",
         opts().v(),
         "ARP, Ethernet (len 6), IPv4 (len 6), Request who-has <wrong len> tell <wrong len>, length 32\n"},
        // Unknown hardware and protocol types.
        {"ffffffffffff0011223344550806 0063 1234 0204 0001 aaaa 01020304 bbbb 05060708", {},
         "ARP, Unknown Hardware (99) (len 2), Unknown Protocol (0x1234) (len 4), length 20\n"},
    };
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, hex_bytes(c.frame), c.o), c.expect) << "case " << n++;
}

// With -e the link printer has printed the header: no "ARP, " prefix.
TEST(Arp, LinkHeaderDropsThePrefix)
{
    packet_options o;
    o.print_link_header = 1;
    std::string line = print_packet(ETHER, hex_bytes(REQUEST), o);
    EXPECT_NE(line.find("length 42: Request who-has 10.0.0.1 tell 10.0.0.2, length 28\n"),
              std::string::npos)
        << line;
}

// Frame relay ARP: hardware addresses are not MAC addresses (2-byte DLCIs).
TEST(Arp, FrameRelayHardwareAddresses)
{
    std::string line = print_packet(
        ETHER, hex_bytes("ffffffffffff0011223344550806 000f 0800 0204 0002 1841 0a000002 1861 0a000001"),
        packet_options{});
    EXPECT_EQ(line.find("ARP, Reply 10.0.0.2 is-at "), 0u) << line;
    EXPECT_NE(line.find(", length 20\n"), std::string::npos) << line;
}

// Every captured length: the fixed part and the addresses are checked
// before use; a cut before the target protocol address dumps what is there.
TEST(Arp, TruncationSweep)
{
    auto lines = truncation_sweep(ETHER, hex_bytes(REQUEST), packet_options{});
    for (size_t n = 14; n < 22; n++)
        EXPECT_EQ(lines[n], "[|ARP]\n") << n;
    for (size_t n = 22; n < 42; n++)
        EXPECT_EQ(lines[n].rfind("[|ARP]\n\t0x0000:  0001 0800", 0), 0u) << n << ": " << lines[n];
    EXPECT_EQ(lines[42], "ARP, Request who-has 10.0.0.1 tell 10.0.0.2, length 28\n");
}

// ATM ARP (hardware type 19): numbers with subaddresses, and the lengths
// in the low 6 bits of the type/length bytes.
TEST(AtmArp, Operations)
{
    // hrd 19, pro 0800, shtl 0x45 (5 bytes), sstl 0x02, op, spln 4, thtl 3, tstl 0, tpln 4
    auto frame = [](const char *op, const char *thtl) {
        std::string s = "ffffffffffff0011223344550806 0013 0800 45 02 ";
        s += op;
        s += " 04 ";
        s += thtl;
        s += " 00 04  0102030405 aabb 0a000002 ";
        s += thtl[1] == '0' ? "" : "070809";
        s += " 0a000001";
        return hex_bytes(s.c_str());
    };
    struct {
        std::vector<uint8_t> f;
        packet_options o;
        const char *expect;
    } cases[] = {
        {frame("0001", "03"), {}, "ARP, Request who-has 10.0.0.1 (07:08:09) tell 10.0.0.2, length 30\n"},
        {frame("0001", "00"), {}, "ARP, Request who-has 10.0.0.1 tell 10.0.0.2, length 27\n"},
        {frame("0002", "03"), {}, "ARP, Reply 10.0.0.2 is-at 01:02:03:04:05,aa:bb, length 30\n"},
        {frame("0008", "00"), {}, "ARP, Inverse Request who-is <No address> tell 01:02:03:04:05,aa:bb, length 27\n"},
        {frame("0009", "03"), {}, "ARP, Inverse Reply 01:02:03:04:05,aa:bbat 10.0.0.2, length 30\n"},
        {frame("000a", "03"), {}, "ARP, NACK Reply for 10.0.0.2, length 30\n"},
        {frame("0001", "03"), opts().v(),
         "ARP, ATM, IPv4 (len 4/4), Request who-has 10.0.0.1 (07:08:09) tell 10.0.0.2, length 30\n"},
    };
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(ETHER, c.f, c.o), c.expect) << "case " << n++;
    auto lines = truncation_sweep(ETHER, frame("0001", "03"), packet_options{});
    for (size_t n = 14; n < 26; n++)
        EXPECT_EQ(lines[n], "[|ARP]\n") << n;
    for (size_t n = 26; n + 1 < lines.size(); n++)
        EXPECT_EQ(lines[n].rfind("[|ARP]\n\t0x0000:", 0), 0u) << n << ": " << lines[n];
}
