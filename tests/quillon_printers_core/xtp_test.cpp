// XTP in raw IPv4: each packet type, the command options, the return
// flag, -q, the control fields and truncation.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "printers/core/xtp.h"
#include "wrap.h"

namespace {

const int RAW = 12;

// Header: key, command options, type, dlen 20, sync 7, seq 100; then `rest`.
std::vector<uint8_t> xtp(const char *key, const char *cmd, const char *type, const char *rest = "")
{
    std::string s = std::string(key) + cmd + "00" + type + "00000014 00000000 00000007 0000000000000064 " + rest;
    return ip4_around(36, s.c_str());
}

const char *KEY = "0000000000000abc";
const char *CONTROL = "00000000000000c8 0000000000001000 00000005 00000000";

// The IP printer's address line, then XTP's own.
const std::string A = "IP 10.0.0.1 > 10.0.0.2: 10.0.0.1 > 10.0.0.2.0xabc: ";

} // namespace

TEST(Xtp, PacketTypes)
{
    packet_options q;
    q.quiet = 1;
    struct {
        std::vector<uint8_t> p;
        packet_options o;
        std::string expect;
    } cases[] = {
        {xtp(KEY, "0000", "20"), {}, A + ". 100:120(20) sync 7"},
        {xtp("8000000000000abc", "0000", "20"), {}, "IP 10.0.0.1 > 10.0.0.2: 10.0.0.1 > 10.0.0.2.0xabc(r): . 100:120(20) sync 7"},
        {xtp(KEY, "0000", "21", CONTROL), {}, A + "C 100(20) rseq 200 alloc 4096 echo 5 sync 7"},
        {xtp(KEY, "0000", "23", CONTROL), {}, A + "E 100(20) rseq 200 alloc 4096 echo 5 sync 7"},
        {xtp(KEY, "0000", "25", (std::string(CONTROL) + " 8000000000000def").c_str()), {},
         A + "T 100(20) rseq 200 alloc 4096 echo 5 0xdef(r) sync 7"},
        // Without the extra key, T prints without it.
        {xtp(KEY, "0000", "25", CONTROL), {}, A + "T 100(20) rseq 200 alloc 4096 echo 5 sync 7"},
        {xtp(KEY, "0000", "27", "ffffffffffffffff 0000000000001000 00000005 00000000"), {},
         A + "J 100(20) rseq 18446744073709551615 alloc 4096 echo 5 sync 7"},
        {xtp(KEY, "0000", "28"), {}, A + "D 100(20) sync 7"},
        {xtp(KEY, "0000", "22", "0000000000000000 00000000 1770 1388"), {},
         "IP 10.0.0.1 > 10.0.0.2: 10.0.0.1.5000 > 10.0.0.2.6000.0xabc: F 0:20(20) sync 7"},
        {xtp(KEY, "0000", "24"), {}, A + "Error: unknown packet type: 36\n"},
        {xtp(KEY, "0000", "20"), q, A + "xtp 20"},
        {ip4_around(36, "0000000000000abc 0000 0020"), {}, "IP 10.0.0.1 > 10.0.0.2: [|xtp]"},
    };
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(RAW, c.p, c.o), c.expect + "\n") << "case " << n++;
}

// Every set option bit is listed, not only the highest.
TEST(Xtp, CommandOptionsListEverySetBit)
{
    struct {
        const char *cmd;
        const char *expect;
    } cases[] = {
        {"0001", ".(Bt)"},
        {"0003", ".(Bt,En)"},
        {"4880", ".(Fn,Mc,Nc)"},
        {"ffff", ".(Bt,En,Eo,Wc,Rc,Dr,Sr,Fn,Nf,So,Re,Mc,Ne,Eg,Nc)"},
        {"8000", ".()"},
    };
    for (const auto &c : cases) {
        std::string line = print_packet(RAW, xtp(KEY, c.cmd, "20"), packet_options{});
        EXPECT_EQ(line, A + c.expect + " 100:120(20) sync 7\n") << c.cmd;
    }
}

// The fields past the 32-byte header are read only when captured: a
// control packet or a FIRST packet cut there prints the marker.
TEST(Xtp, FieldsPastTheHeaderAreChecked)
{
    EXPECT_EQ(print_packet(RAW, xtp(KEY, "0000", "21", "00000000000000c8 00000000"), packet_options{}),
              A + "C[|xtp]\n");
    EXPECT_EQ(print_packet(RAW, xtp(KEY, "0000", "22", "0000000000000000 00000000 1770"), packet_options{}),
              "IP 10.0.0.1 > 10.0.0.2: 10.0.0.1 > 10.0.0.2.[|xtp]\n");
    for (auto p : {xtp(KEY, "0003", "25", (std::string(CONTROL) + " 8000000000000def").c_str()),
                   xtp(KEY, "0000", "22", "0000000000000000 00000000 1770 1388")}) {
        auto lines = truncation_sweep(RAW, p, packet_options{});
        for (size_t n = 20; n < 52 && n + 1 < lines.size(); n++)
            EXPECT_NE(lines[n].find("[|xtp]"), std::string::npos) << n << ": " << lines[n];
        EXPECT_EQ(lines.back().find("[|xtp]"), std::string::npos) << lines.back();
    }
}

// Called with a length below the header's although 32 bytes are captured.
TEST(Xtp, ShortLength)
{
    captured_context c;
    std::vector<uint8_t> p = xtp(KEY, "0000", "20");
    c.packet(p.data(), p.size());
    xtp_print(&c.ctx, p.data() + 20, 20, p.data());
    EXPECT_EQ(c.text, "truncated-xtp 20");
}
