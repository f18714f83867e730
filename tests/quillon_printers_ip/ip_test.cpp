// IPv4 datagrams printed whole, as raw IP (link type 12) or inside
// Ethernet: header checks, the verbose line, options, fragments, header
// checksums and the payload hand-on.
#include <gtest/gtest.h>

#include "printer_support/packet.h"

namespace {

const int RAW = 12;

packet_options verbose(int v = 1)
{
    packet_options o;
    o.verbose = v;
    return o;
}

// Protocol 253 (no printer), id 7, ttl 64, "ABCD".
const char *const P253 = "45000018 0007 0000 40fd 65e0 0a000001 0a000002 41424344";

} // namespace

TEST(Ipv4, HeaderLine)
{
    auto d = hex_bytes(P253);
    struct {
        const char *what;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"plain", {}, "IP 10.0.0.1 > 10.0.0.2:  ip-proto-253 4\n"},
        {"names", [] { packet_options o; o.numeric = 0; return o; }(),
         "IP 10.0.0.1 > 10.0.0.2:  exptest-253 4\n"},
        {"-v", verbose(),
         "IP (tos 0x0, ttl 64, id 7, offset 0, flags [none], proto unknown (253), length 24)\n"
         "    10.0.0.1 > 10.0.0.2:  ip-proto-253 4\n"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(print_packet(RAW, d, k.o), k.expect) << k.what;
}
