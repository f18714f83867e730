// Telnet and TFTP: negotiations and sub-negotiations (one and two data
// bytes, a lone IAC at the end), the hex form, the scapy-made TFTP packets
// and hand-made short ones, and truncation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printer_support/capture.h"
#include "printers/app/telnet.h"
#include "printer_support/builders.h"
#include "quillon_printers_app/vectors/telnet_vectors.h"

namespace {

// The text after the addresses' ": " (UDP) or after the TCP line's length.
std::string after(const std::string &printed, bool tcp)
{
    size_t at = tcp ? printed.find("win 512, length ") : printed.find("10.0.0.2.");
    if (at == std::string::npos)
        return "(none) " + printed;
    at = tcp ? printed.find_first_not_of("0123456789", at + 16) : printed.find(": ", at) + 2;
    std::string s = printed.substr(at);
    if (!s.empty() && s.back() == '\n')
        s.pop_back();
    return s;
}

std::string udp_text(uint16_t port, const bytes_t &payload, packet_options o = opts().K(), size_t cut = 0)
{
    bytes_t f = udp4(40000, port, payload);
    return after(print_packet(RAW_IP, f, o, f.size() - cut), false);
}

std::string vector_text(const char *hex, bool tcp, int verbose = 0)
{
    return after(print_packet(RAW_IP, hex_bytes(hex), opts().v(verbose).K()), tcp);
}

} // namespace

TEST(Telnet, Negotiations)
{
    struct {
        const char *what;
        bytes_t payload;
        std::string expect;
    } cases[] = {
        {"WILL and DO", {255, 251, 1, 255, 253, 3}, " [telnet WILL ECHO, DO SUPPRESS GO AHEAD]"},
        {"a run of them", {255, 251, 24, 255, 251, 31, 255, 252, 36, 255, 254, 39},
         " [telnet WILL TERMINAL TYPE, WILL NAWS, WONT OLD-ENVIRON, DONT NEW-ENVIRON]"},
        {"option 40 and above", {255, 253, 45}, " [telnet DO 0x2d]"},
        {"plain commands", {255, 241, 255, 246, 255, 255}, " [telnet NOP, AYT, IAC IAC]"},
        {"terminal type send", {255, 250, 24, 1, 255, 240}, " [telnet SB TERMINAL TYPE SEND SE]"},
        {"terminal type is", {255, 250, 24, 0, 'x', 't', 255, 240},
         " [telnet SB TERMINAL TYPE IS 0x78 0x74 SE]"},
        {"authentication, two data bytes", {255, 250, 37, 0, 2, 255, 240},
         " [telnet SB AUTHENTICATION IS KERBEROS_V5 SE]"},
        {"authentication, type 9", {255, 250, 37, 0, 9, 255, 240}, " [telnet SB AUTHENTICATION IS 0x9 SE]"},
        {"authentication, one data byte", {255, 250, 37, 1, 255, 240}, " [telnet SB AUTHENTICATION SEND SE]"},
        {"encrypt, two data bytes", {255, 250, 38, 1, 1, 255, 240}, " [telnet SB ENCRYPT SUPPORT DES_CFB64 SE]"},
        {"encrypt, one data byte", {255, 250, 38, 3, 255, 240}, " [telnet SB ENCRYPT START SE]"},
        {"sub-negotiation without data", {255, 250, 24, 255, 240}, " [telnet SB TERMINAL TYPE SE]"},
        {"ends in a lone IAC", {255, 250, 24, 1, 255}, ""},
        {"lone IAC after a command", {255, 251, 1, 255, 250, 24, 1, 255}, " [telnet WILL ECHO]"},
        {"no SE at all", {255, 250, 24, 1, 2, 3}, ""},
        {"text", text_bytes("login: "), ""},
        {"command then text", {255, 251, 1, 'h', 'i'}, " [telnet WILL ECHO]"},
        // The first and last entries of each name table and the first
        // value past them.
        {"option 40", {255, 253, 40}, " [telnet DO 0x28]"},
        {"command 236", {255, 236}, " [telnet EOF]"},
        {"command 235 is no command", {255, 235}, ""},
        {"authentication, type 15", {255, 250, 37, 0, 15, 255, 240}, " [telnet SB AUTHENTICATION IS NTLM SE]"},
        {"authentication, type 16", {255, 250, 37, 0, 16, 255, 240}, " [telnet SB AUTHENTICATION IS 0x10 SE]"},
        {"authentication, qualifier 3", {255, 250, 37, 3, 255, 240}, " [telnet SB AUTHENTICATION NAME SE]"},
        {"authentication, qualifier 4", {255, 250, 37, 4, 255, 240}, " [telnet SB AUTHENTICATION 0x4 SE]"},
        {"encrypt, type 9", {255, 250, 38, 1, 9, 255, 240}, " [telnet SB ENCRYPT SUPPORT CAST128_OFB64 SE]"},
        {"encrypt, type 10", {255, 250, 38, 1, 10, 255, 240}, " [telnet SB ENCRYPT SUPPORT 0xa SE]"},
        {"encrypt, qualifier 8", {255, 250, 38, 8, 255, 240}, " [telnet SB ENCRYPT DEC_KEYID SE]"},
        {"encrypt, qualifier 9", {255, 250, 38, 9, 255, 240}, " [telnet SB ENCRYPT 0x9 SE]"},
        {"terminal type info", {255, 250, 24, 2, 255, 240}, " [telnet SB TERMINAL TYPE INFO SE]"},
        {"terminal type qualifier 3", {255, 250, 24, 3, 255, 240}, " [telnet SB TERMINAL TYPE 0x3 SE]"},
    };
    for (const auto &k : cases) {
        bytes_t f = tcp4(40000, 23, k.payload);
        EXPECT_EQ(after(print_packet(RAW_IP, f, opts().K()), true), k.expect) << k.what;
    }
    // The hex form with -X -vvv.
    bytes_t f = tcp4(23, 40000, {255, 251, 1, 255, 250, 24, 1, 255, 240});
    packet_options x = opts().v(3).K();
    x.hex_ascii_dump = 1;
    std::string s = print_packet(RAW_IP, f, x);
    EXPECT_NE(s.find("\nTelnet:\n0x0000:  fffb 01               \tWILL ECHO\n0x0003:  fffa 1801 fff0"
                     "      \tSB TERMINAL TYPE SEND SE\n"),
              std::string::npos)
        << s;
    // Eight bytes are padded to the text's column, nine end the line.
    f = tcp4(23, 40000, {255, 250, 24, 0, 'x', 't', 255, 240, 255, 250, 24, 0, 'x', 't', 'y', 255, 240});
    s = print_packet(RAW_IP, f, x);
    EXPECT_NE(s.find("\nTelnet:\n0x0000:  fffa 1800 7874 fff0\tSB TERMINAL TYPE IS 0x78 0x74 SE\n"
                     "0x0008:  fffa 1800 7874 79ff f0\n\t\t\t\tSB TERMINAL TYPE IS 0x78 0x74 0x79 SE"),
              std::string::npos)
        << s;
    // The IAC SE must lie inside the length given, also when the bytes
    // after it are captured.
    {
        const bytes_t sub = {255, 250, 24, 1, 255, 240};
        guarded_buffer b(sub.size());
        const uint8_t *q = b.place(sub.data(), sub.size());
        captured_context k;
        k.packet(q, sub.size());
        EXPECT_EQ(telnet_parse(&k.ctx, q, 5, 0), -1);
        EXPECT_EQ(telnet_parse(&k.ctx, q, 6, 0), 6);
    }
    // The parse refuses IAC at the segment's last byte: no " SE".
    const bytes_t lone = {255, 250, 24, 1, 255};
    guarded_buffer buf(lone.size());
    const uint8_t *p = buf.place(lone.data(), lone.size());
    captured_context c;
    c.packet(p, lone.size());
    EXPECT_EQ(telnet_parse(&c.ctx, p, (uint32_t)lone.size(), 1), -1);
    EXPECT_EQ(c.text, "SB TERMINAL TYPE");
}

TEST(Telnet, TruncationSweepOfASubNegotiation)
{
    bytes_t f = tcp4(40000, 23, {255, 250, 37, 0, 2, 255, 240});
    std::vector<std::string> lines = truncation_sweep(RAW_IP, f, opts().K());
    for (size_t n = 40; n < f.size(); n++)
        EXPECT_NE(lines[n].find(" [|telnet]"), std::string::npos) << n << ": " << lines[n];
    EXPECT_NE(lines[f.size()].find(" [telnet SB AUTHENTICATION IS KERBEROS_V5 SE]"), std::string::npos);
}

TEST(Tftp, Packets)
{
    EXPECT_EQ(vector_text(TFTP_RRQ_OPTIONS, false), " 38 RRQ \"boot.img\" octet blksize 1428 tsize 0");
    EXPECT_EQ(vector_text(TFTP_WRQ, false), " 18 WRQ \"up.txt\" netascii");
    EXPECT_EQ(vector_text(TFTP_DATA, false), " 9 DATA block 7");
    EXPECT_EQ(vector_text(TFTP_ACK, false), " 4 ACK block 7");
    EXPECT_EQ(vector_text(TFTP_ERROR, false), " 19 ERROR ENOTFOUND \"File not found\"");
    EXPECT_EQ(vector_text(TFTP_OACK, false), " 15 OACK blksize 1428");
    struct {
        const char *what;
        bytes_t payload;
        std::string expect;
    } cases[] = {
        {"opcode 9", {0, 9, 'x'}, " 3 tftp-#9"},
        {"one byte", {0}, " 1 [|tftp]"},
        {"error without a message", {0, 5, 0, 1}, " 4 ERROR ENOTFOUND [|tftp]"},
        {"error code 9", {0, 5, 0, 9, 'e', 0}, " 6 ERROR tftp-err-#9 \" \"e\""},
        {"error message without NUL", {0, 5, 0, 2, 'n', 'o'}, " 6 ERROR EACCESS \"no\" [|tftp]"},
        {"RRQ without name", {0, 1}, " 2 RRQ [|tftp]"},
        {"RRQ without mode", {0, 1, 'a', 0}, " 4 RRQ \"a\" [|tftp]"},
        {"RRQ mode without NUL", {0, 1, 'a', 0, 'o', 'c'}, " 6 RRQ \"a\" oc [|tftp]"},
        {"RRQ empty option", {0, 1, 'a', 0, 'o', 0, 0}, " 7 RRQ \"a\" o"},
        {"ACK short", {0, 4, 1}, " 3 ACK [|tftp]"},
        {"empty OACK", {0, 6}, " 2 OACK"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(udp_text(69, k.payload), k.expect) << k.what;
    // -T tftp on another port.
    packet_options t = opts().K();
    t.packet_type = PACKET_TYPE_TFTP;
    EXPECT_EQ(after(print_packet(RAW_IP, udp4(3000, 3001, {0, 4, 0, 1}), t), false), " 4 ACK block 1");

    bytes_t f = hex_bytes(TFTP_RRQ_OPTIONS);
    std::vector<std::string> lines = truncation_sweep(RAW_IP, f, opts().K());
    for (size_t n = 28; n < f.size(); n++)
        EXPECT_NE(lines[n].find(" [|tftp]"), std::string::npos) << n << ": " << lines[n];
}
