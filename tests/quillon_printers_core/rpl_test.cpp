// RPL control messages (ICMPv6 type 155), printed whole as raw IPv6.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "quillon_printers_core/icmp6_support.h"

using namespace icmp6t;

namespace {

const bytes_t DAGID = cat({be16(0x2001), be16(0x0db8), zeros(11), {1}});

bytes_t rpl(uint8_t code, const bytes_t &body) { return icmp6(155, code, body); }

// DIO: instance 1, version 2, rank 256, grounded, storing (mop 1),
// preference 3, DTSN 10; then `options`.
bytes_t dio(const bytes_t &options = {})
{
    return rpl(1, cat({{1, 2}, be16(256), {0x80 | 1 << 3 | 3, 10, 0, 0}, DAGID, options}));
}

const bytes_t CONFIG = cat({{4, 14}, zeros(14)});

} // namespace

TEST(Rpl, MessagesAndBases)
{
    bytes_t dao_plain = rpl(2, {1, 0x80, 0, 5});
    bytes_t dao_d = rpl(2, cat({{1, 0xc0, 0, 5}, DAGID}));
    bytes_t ack = rpl(3, {1, 0, 5, 0});
    bytes_t ack_d = rpl(3, cat({{1, 0x80, 5, 2}, DAGID}));
    struct {
        const char *what;
        bytes_t pkt;
        packet_options o;
        std::string expect;
    } cases[] = {
        {"secured", rpl(0x81, zeros(4)), opts().v(), "ICMP6, RPL, (SEC) [worktodo]"},
        {"secured, plain", rpl(0x80, {}), opts(), "ICMP6, RPL, (SEC) [worktodo], length 4"},
        {"DIS", rpl(0, {0, 0}), opts(), "ICMP6, RPL, (CLR)DODAG Information Solicitation, length 6"},
        {"DIS, -v", rpl(0, {0, 0}), opts().v(), "ICMP6, RPL, (CLR)DODAG Information Solicitation"},
        {"DIO", dio(), opts(), "ICMP6, RPL, (CLR)DODAG Information Object, length 28"},
        {"DIO, -v", dio(), opts().v(),
         "ICMP6, RPL, (CLR)DODAG Information Object [dagid:2001:db8::1,seq:10,instance:1,rank:256,"
         "grounded,mop:storing,prf:3]"},
        // Without the D flag a DAO is 4 bytes: no identifier to wait for.
        {"DAO without identifier", dao_plain, opts().v(),
         "ICMP6, RPL, (CLR)Destination Advertisement Object [dagid:<elided>,seq:5,instance:1,acK,80]"},
        {"DAO with identifier", dao_d, opts().v(),
         "ICMP6, RPL, (CLR)Destination Advertisement Object [dagid:2001:db8::1,seq:5,instance:1,acK,"
         "Dagid,c0]"},
        {"DAO, plain", dao_d, opts(), "ICMP6, RPL, (CLR)Destination Advertisement Object, length 24"},
        {"DAO-ACK", ack, opts().v(),
         "ICMP6, RPL, (CLR)Destination Advertisement Object Ack [dagid:<elided>,seq:5,instance:1,"
         "status:0]"},
        {"DAO-ACK with identifier", ack_d, opts().v(),
         "ICMP6, RPL, (CLR)Destination Advertisement Object Ack [dagid:2001:db8::1,seq:5,instance:1,"
         "status:2]"},
        {"unknown code", rpl(0x7f, {}), opts(), "ICMP6, RPL, (CLR)RPL message, unknown code 127, length 4"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(body6(k.pkt, k.o), k.expect + "\n") << k.what;

    // Short captures of each base.
    struct {
        const char *what;
        const bytes_t &pkt;
        size_t body_bytes;
        std::string expect;
    } cuts[] = {
        {"DIO", dio(), 23,
         "ICMP6, RPL, (CLR)DODAG Information Object [|truncated]"},
        {"DAO header", dao_plain, 3,
         "ICMP6, RPL, (CLR)Destination Advertisement Object [|truncated]"},
        {"DAO identifier", dao_d, 19,
         "ICMP6, RPL, (CLR)Destination Advertisement Object [|truncated]"},
        {"DAO-ACK header", ack, 3,
         "ICMP6, RPL, (CLR)Destination Advertisement Object Ack [|dao-truncated]"},
        {"DAO-ACK identifier", ack_d, 10,
         "ICMP6, RPL, (CLR)Destination Advertisement Object Ack [|dao-truncated]"},
    };
    for (const auto &k : cuts)
        EXPECT_EQ(body6(k.pkt, opts().v(), 40 + 4 + k.body_bytes), k.expect + "\n") << k.what;
    EXPECT_EQ(body6(dio(), opts(), 40 + 1), "[|icmp6]\n");
}

TEST(Rpl, Options)
{
    bytes_t opt7 = {7, 2, 0xaa, 0xbb};
    struct {
        const char *what;
        bytes_t pkt;
        int verbose;
        std::string options; // what follows the base
    } cases[] = {
        {"pads", dio({0, 0, 0}), 2, " opt:pad0 opt:pad0 opt:pad0"},
        {"config and unknown", dio(cat({CONFIG, opt7})), 2, " opt:config len:16  opt:subopt:7 len:4 "},
        {"hex with -vvv", dio(cat({opt7, {0}})), 3, " opt:subopt:7 len:4  0x0000:  aabb opt:pad0"},
        {"not with -v", dio(cat({CONFIG})), 1, ""},
        {"option cut at the end", dio(cat({CONFIG, {1, 9, 0}})), 2, " opt:config len:16 "},
        {"one byte only", dio({1}), 2, ""},
        {"DAO options", rpl(2, cat({{1, 0, 0, 5}, {0}, opt7})), 2, " opt:pad0 opt:subopt:7 len:4 "},
        {"DAO-ACK options", rpl(3, cat({{1, 0x80, 5, 0}, DAGID, opt7})), 2, " opt:subopt:7 len:4 "},
    };
    for (const auto &k : cases) {
        std::string out = body6(k.pkt, opts().v(k.verbose));
        size_t base = out.find(']');
        ASSERT_NE(base, std::string::npos) << k.what << ": " << out;
        EXPECT_EQ(out.substr(base + 1), k.options + "\n") << k.what;
    }
    // -vvv: the data of an option in hex.
    bytes_t long_opt = dio({9, 4, 1, 2, 3, 4});
    std::string out = body6(long_opt, opts().v(3));
    EXPECT_NE(out.find(" opt:rpltargetdesc len:6  0x0000:  0102 0304\n"), std::string::npos) << out;
}

TEST(Rpl, TruncationSweep)
{
    std::vector<bytes_t> fixtures = {
        dio(cat({{0}, CONFIG, {7, 2, 1, 2}})),
        rpl(2, cat({{1, 0xc0, 0, 5}, DAGID, {0, 7, 2, 1, 2}})),
        rpl(3, cat({{1, 0x80, 5, 0}, DAGID, {5, 1, 0}})),
    };
    for (const auto &f : fixtures) {
        for (int v = 0; v <= 3; v++) {
            packet_options o = opts().v(v);
            o.wire_length = (int64_t)f.size();
            auto lines = truncation_sweep(RAW_IP, f, o);
            EXPECT_EQ(lines.back(), print_packet(RAW_IP, f, o));
            for (size_t n = 44; n < lines.size(); n++)
                EXPECT_NE(lines[n].find("ICMP6, RPL, (CLR)"), std::string::npos) << n;
        }
    }
}
