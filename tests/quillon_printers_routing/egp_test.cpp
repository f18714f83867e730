// EGP over IPv4, built by hand from its layout: every message type with the
// class A to C gateway forms of an update.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const char *const V4 = "IP 10.0.0.1 > 10.0.0.2: ";

// EGP header: version, type, code, status, checksum, AS 65, sequence 7,
// then the type's words.
bytes_t egp(uint8_t type, uint8_t code, uint8_t status, const bytes_t &rest, uint8_t version = 2)
{
    return cat({{version, type, code, status}, be16(0), be16(65), be16(7), rest});
}

std::string print(uint8_t proto, const bytes_t &body, int verbose = 0)
{
    return print_packet(RAW_IP, ipv4(proto, body), opts().v(verbose));
}

} // namespace

TEST(Egp, SummaryAndVersion)
{
    EXPECT_EQ(print(8, egp(2, 0, 1, cat({be16(0), {10, 0, 0, 0}}))),
              std::string(V4) + "EGPv2, AS 65, seq 7, length 16\n");
    std::string v3 = print(8, egp(2, 0, 1, cat({be16(0), {10, 0, 0, 0}}), 3), 1);
    EXPECT_NE(v3.find("10.0.0.1 > 10.0.0.2: EGPv3, length 16[version 3]\n"), std::string::npos)
        << v3;
    EXPECT_NE(print(8, zeros(15), 1).find("10.0.0.2: [|egp]\n"), std::string::npos);
}

TEST(Egp, MessageTypes)
{
    struct {
        const char *what;
        bytes_t msg;
        const char *text;
    } cases[] = {
        {"poll", egp(2, 0, 1, cat({be16(0), {10, 0, 0, 0}})), " poll state:up net:10.0.0.0"},
        {"poll, odd status", egp(2, 0, 9, cat({be16(0), {10, 0, 0, 0}})),
         " poll [status 9] net:10.0.0.0"},
        {"acquire request", egp(3, 0, 1, cat({be16(30), be16(120), be16(0)})),
         " acquire request active_mode hello:30 poll:120"},
        {"acquire confirm, status 5", egp(3, 1, 5, cat({be16(30), be16(120), be16(0)})),
         " acquire confirm [status 5] hello:30 poll:120"},
        {"acquire refuse", egp(3, 2, 4, zeros(6)), " acquire refuse administratively_prohibited"},
        {"acquire cease_ack, status 0", egp(3, 4, 0, zeros(6)), " acquire cease_ack unspecified"},
        {"acquire refuse, status 1", egp(3, 2, 1, zeros(6)), " acquire refuse[status 1]"},
        {"acquire, code 5", egp(3, 5, 0, zeros(6)), " acquire[code 5]"},
        {"hello", egp(5, 0, 0, zeros(6)), " hello state:indeterminate"},
        {"i-h-u", egp(5, 1, 2, zeros(6)), " i-h-u state:down"},
        {"reach code 2", egp(5, 2, 2, zeros(6)), "[reach code 2]"},
        {"error", egp(8, 0, 1, cat({be16(4), be32(0)})), " error state:up excessive_polling_rate"},
        {"error reason 9", egp(8, 0, 1, cat({be16(9), be32(0)})), " error state:up [reason 9]"},
        {"type 4", egp(4, 0, 0, zeros(6)), "[type 4]"},
        // Each name table's last entry and the first value past it.
        {"poll, status 2", egp(2, 0, 2, cat({be16(0), {10, 0, 0, 0}})), " poll state:down net:10.0.0.0"},
        {"poll, status 3", egp(2, 0, 3, cat({be16(0), {10, 0, 0, 0}})), " poll [status 3] net:10.0.0.0"},
        {"acquire request, status 2", egp(3, 0, 2, zeros(6)), " acquire request passive_mode hello:0 poll:0"},
        {"acquire request, status 3", egp(3, 0, 3, zeros(6)), " acquire request [status 3] hello:0 poll:0"},
        {"acquire cease, status 7", egp(3, 3, 7, zeros(6)), " acquire cease protocol_violation"},
        {"acquire cease, status 8", egp(3, 3, 8, zeros(6)), " acquire cease[status 8]"},
        {"acquire cease, status 3", egp(3, 3, 3, zeros(6)), " acquire cease insufficient_resources"},
        {"acquire cease, status 2", egp(3, 3, 2, zeros(6)), " acquire cease[status 2]"},
        {"hello, status 3", egp(5, 0, 3, zeros(6)), " hello [status 3]"},
        {"error reason 6", egp(8, 0, 1, cat({be16(6), be32(0)})), " error state:up unsupported_version"},
        {"error reason 7", egp(8, 0, 1, cat({be16(7), be32(0)})), " error state:up [reason 7]"},
    };
    for (const auto &c : cases) {
        std::string text = print(8, c.msg, 1);
        EXPECT_NE(text.find(std::string("EGPv2, length 16") + c.text + "\n"), std::string::npos)
            << c.what << "\n" << text;
    }
}

// Update bodies: the gateway address is the source network's network
// bytes with the gateway's host bytes behind them, by the network's class.
TEST(Egp, UpdateGatewaysByClass)
{
    // One distance (3) with networks of each length: 10/8, 172.16/16, 192.0.2/24.
    bytes_t distance = {3, 3, 10, 172, 16, 192, 0, 2};
    struct {
        const char *what;
        bytes_t source;
        bytes_t host;
        const char *gateway;
    } cases[] = {
        {"class A", {10, 0, 0, 0}, {1, 2, 3}, "10.1.2.3"},
        {"class B", {172, 16, 0, 0}, {7, 9}, "172.16.7.9"},
        {"class C", {192, 168, 4, 0}, {5}, "192.168.4.5"},
        {"outside A to C", {224, 0, 0, 0}, {10, 0, 0, 6}, "10.0.0.6"},
    };
    for (const auto &c : cases) {
        bytes_t body = cat({{1, 0}, c.source, c.host, {1}, distance});
        std::string text = print(8, egp(1, 0, 0x81, body), 1);
        EXPECT_NE(text.find(" update unsolicited state:up "), std::string::npos) << c.what << text;
        EXPECT_NE(text.find(std::string(" int 1 ext 0 int ") + c.gateway +
                            " (d3: 10.0.0.0 172.16.0.0 192.0.2.0)\n"),
                  std::string::npos)
            << c.what << "\n" << text;
    }
    // Internal gateways first, then external, and several distances.
    bytes_t body = cat({{1, 1}, {10, 0, 0, 0}, {0, 0, 1}, {2, 1, 1, 20, 2, 0}, {0, 0, 2}, {1, 4, 1, 30}});
    EXPECT_NE(print(8, egp(1, 0, 1, body), 1)
                  .find(" update state:up 10.0.0.0 int 1 ext 1 int 10.0.0.1 (d1: 20.0.0.0, d2:) "
                        "ext 10.0.0.2 (d4: 30.0.0.0)\n"),
              std::string::npos);
}

TEST(Egp, UpdateCutShort)
{
    // The length ends inside the second network of a distance.
    bytes_t body = cat({{1, 0}, {10, 0, 0, 0}, {1, 2, 3}, {1}, {3, 2, 10, 172}});
    std::string text = print(8, egp(1, 0, 1, body), 1);
    EXPECT_NE(text.find(" int 10.1.2.3 (d3: 10.0.0.0[|]\n"), std::string::npos) << text;
    bytes_t pkt = ipv4(8, egp(1, 0, 1, cat({{1, 1}, {10, 0, 0, 0}, {0, 0, 1}, {1, 1, 1, 20},
                                             {0, 0, 2}, {1, 4, 1, 30}})));
    auto lines = truncation_sweep(RAW_IP, pkt, opts().v());
    for (size_t n = 36; n < pkt.size(); n++)
        EXPECT_NE(lines[n].find("[|]\n"), std::string::npos) << n << "\n" << lines[n];
    for (size_t n = 20; n < 36; n++)
        EXPECT_NE(lines[n].find("[|egp]\n"), std::string::npos) << n << "\n" << lines[n];
}
