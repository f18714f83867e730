// Kerberos: the version byte, version-4 messages in both byte orders,
// string escapes and short captures.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "printer_support/sweep.h"

namespace {

const int RAW = 12;

// A UDP datagram 10.0.0.1.40000 > 10.0.0.2.750 around a message given as
// hex; the lengths are filled in.
std::vector<uint8_t> udp(const std::string &message_hex)
{
    std::vector<uint8_t> m = hex_bytes(message_hex.c_str());
    std::vector<uint8_t> f = hex_bytes("45000000 00010000 4011 0000 0a000001 0a000002 9c40 02ee 0000 0000");
    size_t total = f.size() + m.size();
    f[2] = (uint8_t)(total >> 8);
    f[3] = (uint8_t)total;
    f[24] = (uint8_t)((total - 20) >> 8);
    f[25] = (uint8_t)(total - 20);
    f.insert(f.end(), m.begin(), m.end());
    return f;
}

std::string text(const char *s)
{
    std::string h;
    char b[4];
    for (const char *p = s; *p; p++) {
        snprintf(b, sizeof b, "%02x", (unsigned char)*p);
        h += b;
    }
    return h + "00";
}

const std::string PRINCIPAL = text("alice") + text("") + text("EXAMPLE.COM");
const std::string LINE = "IP 10.0.0.1.40000 > 10.0.0.2.750: ";

} // namespace

TEST(Kerberos, Messages)
{
    struct {
        std::string hex;
        std::string expect;
    } cases[] = {
        {"0402" + PRINCIPAL + "01020304" + "60" + text("krbtgt") + text("EXAMPLE.COM"),
         " v4 be KDC_REQUEST: alice.@EXAMPLE.COM 480min krbtgt.EXAMPLE.COM"},
        {"0403" + PRINCIPAL + "01020304" + "0c" + text("krbtgt") + text("EXAMPLE.COM"),
         " v4 le KDC_REQUEST: alice.@EXAMPLE.COM 60min krbtgt.EXAMPLE.COM"},
        // The ticket length 10 bytes after the principal, in either order.
        {"0404" + PRINCIPAL + "0102030405060708090a" + "0123", " v4 be KDC_REPLY: alice.@EXAMPLE.COM (291)"},
        {"0405" + PRINCIPAL + "0102030405060708090a" + "2301", " v4 le KDC_REPLY: alice.@EXAMPLE.COM (291)"},
        {"0406" "05" + text("EXAMPLE.COM") + "3a" "1c", " v4 be APPL_REQUEST: v5 EXAMPLE.COM (58) (28)"},
        // The error code is 32 bits in the sender's order.
        {"040a" + PRINCIPAL + "01020304" + "00000008" + text("unknown principal"),
         " v4 be ERR_REPLY: alice.@EXAMPLE.COM PRINCIPAL_UNKNOWN unknown principal"},
        {"040b" + PRINCIPAL + "01020304" + "08000000" + text("unknown principal"),
         " v4 le ERR_REPLY: alice.@EXAMPLE.COM PRINCIPAL_UNKNOWN unknown principal"},
        {"040a" + PRINCIPAL + "01020304" + "00010000" + text("x"), " v4 be ERR_REPLY: alice.@EXAMPLE.COM #65536 x"},
        {"040c" + PRINCIPAL, " v4 be PRIVATE: (unknown)"},
        {"0414" + PRINCIPAL, " v4 be #20: (unknown)"},
        // A string byte with the high bit and a control value.
        {"0402" + std::string("81") + text("") + text("") + text("R") + "01020304" + "01" + text("a") + text("b"),
         " v4 be KDC_REQUEST: M-^A.@R 5min a.b"},
        {"02", " v2"},
        {"6a81", " v5"},
        {"6b81", " v5"},
        {"6c81", ""},
        {"7e", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(RAW, udp(c.hex), {}), LINE + c.expect + "\n") << c.hex;
}

TEST(Kerberos, TruncationSweep)
{
    std::vector<uint8_t> f = udp("040a" + PRINCIPAL + "01020304" + "00000008" + text("unknown principal"));
    std::vector<std::string> lines = truncation_sweep(RAW, f, {});
    EXPECT_EQ(lines[28], LINE + " [|kerberos]\n");
    EXPECT_EQ(lines[29], LINE + " v4 [|kerberos]\n");
    EXPECT_EQ(lines[32], LINE + " v4 be ERR_REPLY: al [|kerberos]\n");
    // Cut inside the error code, then inside the text.
    EXPECT_EQ(lines[28 + 2 + PRINCIPAL.size() / 2 + 6], LINE + " v4 be ERR_REPLY: alice.@EXAMPLE.COM [|kerberos]\n");
    EXPECT_EQ(lines[f.size() - 1], LINE + " v4 be ERR_REPLY: alice.@EXAMPLE.COM PRINCIPAL_UNKNOWN unknown principal [|kerberos]\n");
    for (const std::string &hex : {"0402" + PRINCIPAL + "01020304" + "60" + text("krbtgt") + text("X"),
                                   "0405" + PRINCIPAL + "0102030405060708090a" + "2301",
                                   std::string("0406" "05") + text("EXAMPLE.COM") + "3a" "1c"}) {
        expect_sweep(RAW, udp(hex), {});
    }
}
