// DECnet Phase IV: data headers short, long and padded, routing control
// messages with their segments, NSP messages, and the address texts.
#include <gtest/gtest.h>

#include "engine/addrtoname.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"

namespace {

std::vector<uint8_t> decnet(const std::string &body)
{
    return hex_bytes(("aa0004000104 aa0004000208 6003 " + body).c_str());
}

std::string text(const std::string &body, int v = 0)
{
    packet_options o;
    o.verbose = v;
    std::string s = print_packet(1, decnet(body), o);
    return s.substr(0, s.size() - 1);
}

// A short data header from 2.2 to 1.1, 3 hops, and the NSP message.
std::string short_data(const std::string &nsp)
{
    size_t n = hex_bytes(nsp.c_str()).size() + 6;
    char len[8];
    snprintf(len, sizeof len, "%02x%02x", (unsigned)(n & 0xff), (unsigned)(n >> 8));
    return std::string(len) + "02 0104 0208 02 " + nsp;
}

} // namespace

TEST(Decnet, DataHeaders)
{
    EXPECT_EQ(text(short_data("00 0300 0500 0180 0200")), "2.2 > 1.1 15 data 5>3 ack 1 seg 2 ");
    EXPECT_EQ(text(short_data("00 0300 0500 0180 0200"), 1), "2.2 > 1.1 15 3 hops data 5>3 ack 1 seg 2 ");
    // A padded long header: the length is the field's, padding included.
    EXPECT_EQ(text("2000 82 00 06 00 00 aa0004000104 00 00 aa0004000208 00 05 00 00 18 0000 0700 05 02 dc05", 1),
              "[pad:2] 2.2 > 1.1 32 5 hops conn-initiate 7>0 seg ver 4.0 segsize 1500 ");
    struct {
        std::string body;
        const char *expect;
    } cases[] = {
        {"0500 02 0104 0208", "[|decnet]"},
        // The packet length counts the bytes after it: one past them.
        {"1000 02 0104 0208 02 00 0300 0500 0300", "[|decnet]"},
        // Padding leaves no room for a short header.
        {"0600 84 000000 02 01", "[|decnet]"},
        {"0700 42 0104 0208 02 00", "future-version-decnet\n\t0x0000:  0700 4201 0402 08                        ..B...."},
        {"0700 04 0104 0208 02 00", "unknown message flags under mask\n\t0x0000:  0700 0401 0402 08                        ......."},
        {short_data("00 0300 0500 0300"), "2.2 > 1.1 13 data 5>3 seg 3 "},
        {short_data("30 0300 0500 0280 00a0 0400"), "2.2 > 1.1 17 intr ack 2 ackdat 0 seg 4 "},
        {short_data("30 0300 0500 0280 00b0 0400"), "2.2 > 1.1 17 intr ack 2 nakdat 0 seg 4 "},
        {short_data("00 0300 0500 0190 0400"), "2.2 > 1.1 15 data 5>3 nak 1 seg 4 "},
        {short_data("00 0300 0500 0180"), "2.2 > 1.1 13 data 5>3 ack 1 [|decnet]"},
        {short_data("10 0300 0500 0500 00 02"), "2.2 > 1.1 15 link-service 5>3 [|decnet]"},
        {short_data("10 0300 0500 0180 0200 0000 01 03"), "2.2 > 1.1 19 link-service 5>3 ack 1 seg 2 dat seg count 3 donotsend-data "},
        {short_data("10 0300 0500 0180 0200 0000 04 03"), "2.2 > 1.1 19 link-service 5>3 ack 1 seg 2 intr req count 3 "},
        {short_data("04 0300 0500 0180 02a0"), "2.2 > 1.1 15 data-ack 5>3 ack 1 oack 2 "},
        {short_data("14 0300 0500 0190 02b0"), "2.2 > 1.1 15 ils-ack 5>3 nak 1 nakdat 2 "},
        {short_data("24 0300 0500"), "2.2 > 1.1 11 conn-ack 3"},
        {short_data("28 0300 0500 09 01 0002 03"), "2.2 > 1.1 16 conn-confirm 5>3 msg ver 3.1 segsize 512 optlen 3 "},
        {short_data("38 0300 0500 2a00 00"), "2.2 > 1.1 14 disconn-initiate 5>3 disconnect complete "},
        {short_data("48 0300 0500 6300"), "2.2 > 1.1 13 disconn-confirm 5>3 reason-99 "},
        // Each word of the acknowledgment chain one byte past the packet
        // length, with the bytes captured after it.
        {short_data("00 0300 0500") + " 0300", "2.2 > 1.1 11 data 5>3 [|decnet]"},
        {short_data("00 0300 0500 01") + " 80", "2.2 > 1.1 12 data 5>3 [|decnet]"},
        {short_data("00 0300 0500 0180") + " 0200", "2.2 > 1.1 13 data 5>3 ack 1 [|decnet]"},
        {short_data("00 0300 0500 0180 02") + " 00", "2.2 > 1.1 14 data 5>3 ack 1 [|decnet]"},
        {short_data("30 0300 0500 0280 00a0") + " 0400", "2.2 > 1.1 15 intr ack 2 ackdat 0 [|decnet]"},
        {short_data("30 0300 0500 0280 00a0 04") + " 00", "2.2 > 1.1 16 intr ack 2 ackdat 0 [|decnet]"},
        {short_data("10 0300 0500 0180 0200 0000 01") + " 03", "2.2 > 1.1 18 link-service 5>3 [|decnet]"},
        // A disconnect confirm needs its reason.
        {short_data("48 0300 0500 2a"), "2.2 > 1.1 12 disconn-confirm 5>3 [|decnet]"},
        {short_data("0c 0300 0500"), "2.2 > 1.1 11 reserved-type? c 5 > 3"},
        {short_data("50 0300 0500"), "2.2 > 1.1 11 reserved-subtype? 50 5 > 3"},
        {short_data("08 0300 0500"), "2.2 > 1.1 11 reserved-ctltype? 8 5 > 3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.body), c.expect) << c.body;
}

TEST(Decnet, ControlMessages)
{
    struct {
        std::string body;
        const char *expect;
    } cases[] = {
        {"0c00 01 0104 07 0005 02 00 00 0f00 00", "init endnode verif src 1.1blksize 1280 vers 2 eco 0 ueco 0 hello 15"},
        {"0a00 01 0104 07 0005 02 00 00 0f", "init [|decnet]"},
        {"0600 03 0104 10 0000", "verification src 1.1 fcnval 20"},
        {"0600 05 0104 08 0000", "test src 1.1 data 10"},
        {"1200 0b 02 00 00 aa0004000104 21 0005 40 00 0f00 00",
         "router-hello l2rout nomcast vers 2 eco 0 ueco 0 src 1.1 blksize 1280 pri 64 hello 15"},
        {"2000 0d 02 00 00 aa0004000208 43 0005 000000000000000000 aa0004000104 0f00 00 07",
         "endnode-hello endnode blo vers 2 eco 0 ueco 0 src 2.2 blksize 1280 rtr 1.1 hello 15 data 7"},
        // Segments of a count, a start and count route words each.
        {"1400 07 0104 00 0200 0000 0504 0804 0100 0a00 0308 abcd",
         "lev-1-routing src 1.1 {ids 0-2 cost 5 hops 1} {ids 10-11 cost 3 hops 2} "},
        {"1400 09 0104 00 0100 0100 0504 0200 0400 0308 0308 abcd",
         "lev-2-routing src 1.1 {areas 1-2 cost 5 hops 1} {areas 4-6 cost 3 hops 2} "},
        {"0e00 07 0104 00 0104 0000 0504 0804 abcd", "lev-1-routing src 1.1 "},
        {"0e00 07 0104 00 0500 0000 0504 0804 abcd", "lev-1-routing src 1.1 [|decnet]"},
        {"0600 0f 0104 00 abcd", "unknown control message\n\t0x0000:  0f01 0400 abcd                           ......"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(text(c.body), c.expect) << c.body;
}

TEST(Decnet, AddressTexts)
{
    captured_context c;
    c.ctx.numeric = 1;
    reset_name_caches();
    EXPECT_STREQ(decnet_addr_string(&c.ctx, 0x0401), "1.1");
    EXPECT_STREQ(decnet_addr_string(&c.ctx, 0xffff), "63.1023");
    EXPECT_STREQ(decnet_addr_string(&c.ctx, 0), "0.0");
    c.ctx.numeric = 0;
    EXPECT_STREQ(decnet_addr_string(&c.ctx, 0x0802), "2.2");
    reset_name_caches();
}

TEST(Decnet, TruncationSweep)
{
    for (const std::string &body :
         {short_data("10 0300 0500 0180 0200 0000 01 03"),
          std::string("2000 82 00 06 00 00 aa0004000104 00 00 aa0004000208 00 05 00 00 18 0000 0700 05 02 dc05"),
          std::string("1400 07 0104 00 0200 0000 0504 0804 0100 0a00 0308 abcd"),
          std::string("2000 0d 02 00 00 aa0004000208 43 0005 000000000000000000 aa0004000104 0f00 00 07")})
        for (int v = 0; v < 2; v++) {
            packet_options o;
            o.verbose = v;
            expect_sweep(1, decnet(body), o);
        }
}
