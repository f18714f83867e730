// BFD, MSDP and RPKI-RTR from scapy
// (vectors/make_bfd_msdp_rpki_rtr_vectors.py), and the lengths that must
// not carry a walk past its message.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const vector_row VECTORS[] = {
    {"bfd_v1_md5", "4500004c00010000ff11a79d0a0000010a000002c0000ec800381fce20c403300000000100000002000f4240000493e00000c3500218050000000011000102030405060708090a0b0c0d0e0f"},
    {"bfd_v1_password", "4500003c00010000ff11a7ad0a0000010a000002c0000ec80028cfdf206405200000000722222222001e8480001e84803b9aca0001080168656c6c6f"},
    {"bfd_echo", "4500002400010000ff11a7c50a0000010a000002c0000ec900100cee0102030405060708"},
    {"msdp_sa_data", "4500005300010000400666a20a0000010a000002027f9c40000000010000000150182000b6ae0000010028010a00000900000020e00101010a010101450000140001000040fd8de80a010101e0010101040003"},
    {"msdp_request", "4500003000010000400666c50a0000010a000002027f9c40000000010000000150182000f0fb000002000800e0020202"},
    {"rtr_session", "4500007000010000400666850a0000010a00000201439c400000000100000001501820007b6800000003123400000008000400000000001401182000c00002000000fde900060000000000200120300020010db80000000000000000000000000000fdea000712340000000c00000009"},
    {"rtr_queries", "4500005000010000400666a50a0000010a00000201439c40000000010000000150182000dddd0000000000010000000c00000005000100010000000c0000000500020000000000080008000000000008"},
    {"rtr_error", "4500004900010000400666ac0a0000010a00000201439c40000000010000000150182000c7700000000a00030000002100000008000200000000000800000009626164207175657279"},
};

bytes_t vector(const char *name) { return named_vector(VECTORS, name); }

std::string text_of(const bytes_t &p, int verbose)
{
    return print_packet(RAW_IP, p, opts().v(verbose));
}

std::string text(const char *name, int verbose) { return text_of(vector(name), verbose); }

// What follows the transport header: from the text after the ports on.
std::string after(const std::string &out, const char *from)
{
    size_t at = out.find(from);
    return at == std::string::npos ? "(not found) " + out : out.substr(at);
}

// The IPv4 packet's TCP payload replaced (lengths fixed, checksum left).
bytes_t with_tcp_payload(const char *name, const bytes_t &payload)
{
    bytes_t p = vector(name);
    p.resize(40);
    p.insert(p.end(), payload.begin(), payload.end());
    put16(p, 2, (uint16_t)p.size());
    return p;
}

bytes_t with_udp_payload(const char *name, const bytes_t &payload)
{
    bytes_t p = vector(name);
    p.resize(28);
    p.insert(p.end(), payload.begin(), payload.end());
    put16(p, 2, (uint16_t)p.size());
    put16(p, 24, (uint16_t)(p.size() - 20));
    put16(p, 26, 0);
    return p;
}

} // namespace


const char BFD_TIMERS[] = "\n\tDetection Timer Multiplier: 3 (3000 ms Detection time), BFD Length: 48"
                          "\n\tMy Discriminator: 0x00000001, Your Discriminator: 0x00000002"
                          "\n\t  Desired min Tx Interval:    1000 ms"
                          "\n\t  Required min Rx Interval:    300 ms"
                          "\n\t  Required min Echo Interval:   50 ms";

TEST(Bfd, ControlAndEcho)
{
    EXPECT_EQ(after(text("bfd_v1_md5", 0), "BFD"),
              "BFDv1, Control, State Up, Flags: [Authentication Present], length: 48\n");
    EXPECT_EQ(after(text("bfd_v1_md5", 1), "BFD"),
              "BFDv1, length: 48\n\tControl, State Up, Flags: [Authentication Present], Diagnostic: No Diagnostic "
              "(0x00)" + std::string(BFD_TIMERS) +
                  "\n\tAuthentication: Keyed MD5 (2), length: 24"
                  "\n\t  Auth Key ID: 5, Sequence Number: 0x00000011"
                  "\n\t  Digest: 000102030405060708090a0b0c0d0e0f\n");
    EXPECT_NE(text("bfd_v1_password", 1).find("Control, State Down, Flags: [Poll, Authentication Present]"
                                              ", Diagnostic: No Diagnostic (0x00)"),
              std::string::npos);
    EXPECT_NE(text("bfd_v1_password", 1).find("\n\tAuthentication: Simple Password (1), length: 8"
                                              "\n\t  Auth Key ID: 1, Password: hello\n"),
              std::string::npos);
    EXPECT_EQ(after(text("bfd_echo", 1), "BFD"), "BFD, Echo, length: 8\n\t0x0000:  0102 0304 0506 0708\n");
    // Version 2, version 0, a password section of length 3, a cut digest.
    bytes_t p = vector("bfd_v1_md5");
    bytes_t bfd(p.begin() + 28, p.end());
    bfd[0] = 0x40;
    EXPECT_EQ(after(text_of(with_udp_payload("bfd_v1_md5", bfd), 0), "BFD"), "BFD, Control, length: 48\n");
    bfd[0] = 0x00;
    bfd[1] = 0xa0;
    EXPECT_EQ(after(text_of(with_udp_payload("bfd_v1_md5", bfd), 0), "BFD"),
              "BFDv0, Control, Flags: [I Hear You, Poll], length: 48\n");
    bfd = bytes_t(p.begin() + 28, p.end());
    bfd[24] = 1;
    bfd[25] = 3;
    EXPECT_NE(text_of(with_udp_payload("bfd_v1_md5", bfd), 1).find("\n\t  Auth Key ID: 5[invalid length 3]\n"),
              std::string::npos);
    bfd = bytes_t(p.begin() + 28, p.begin() + 28 + 24 + 8);
    EXPECT_NE(text_of(with_udp_payload("bfd_v1_md5", bfd), 1).find(", Sequence Number: 0x00000011[|BFD]\n"),
              std::string::npos);
    EXPECT_EQ(after(text_of(with_udp_payload("bfd_v1_md5", bytes_t(bfd.begin(), bfd.begin() + 20)), 1), "3784: "),
              "3784: [|BFD]\n");
    // Authentication sections at each length limit and one byte past it,
    // the section the last bytes of the packet.
    auto with_auth = [&p](const bytes_t &auth) {
        bytes_t b = cat({bytes_t(p.begin() + 28, p.begin() + 28 + 24), auth});
        b[3] = (uint8_t)b.size();
        return after(text_of(with_udp_payload("bfd_v1_md5", b), 1), "\n\tAuthentication");
    };
    struct {
        bytes_t auth;
        std::string tail;
    } auths[] = {
        {cat({{1, 19, 7}, bytes_t(16, 'p')}), "Simple Password (1), length: 19\n\t  Auth Key ID: 7, Password: " +
                                                   std::string(16, 'p') + "\n"},
        {cat({{1, 20, 7}, bytes_t(17, 'p')}), "Simple Password (1), length: 20\n\t  Auth Key ID: 7[invalid length 20]\n"},
        {{1, 4, 7, 'p'}, "Simple Password (1), length: 4\n\t  Auth Key ID: 7, Password: p\n"},
        {cat({{2, 23, 7, 0}, be32(1), bytes_t(15, 0xaa)}), "Keyed MD5 (2), length: 23\n\t  Auth Key ID: 7[invalid length 23]\n"},
        {cat({{2, 25, 7, 0}, be32(1), bytes_t(17, 0xaa)}), "Keyed MD5 (2), length: 25\n\t  Auth Key ID: 7[invalid length 25]\n"},
        {cat({{4, 28, 7, 0}, be32(1), bytes_t(20, 0xbb)}),
         "Keyed SHA1 (4), length: 28\n\t  Auth Key ID: 7, Sequence Number: 0x00000001\n\t  Hash: " +
             std::string(40, 'b') + "\n"},
        {cat({{4, 27, 7, 0}, be32(1), bytes_t(19, 0xbb)}), "Keyed SHA1 (4), length: 27\n\t  Auth Key ID: 7[invalid length 27]\n"},
    };
    for (const auto &a : auths)
        EXPECT_EQ(with_auth(a.auth), "\n\tAuthentication: " + a.tail) << a.tail;
}

TEST(Msdp, MessagesAndLengths)
{
    EXPECT_EQ(after(text("msdp_sa_data", 0), " msdp:"), " msdp: SA 1 entries [w/data] Keepalive\n");
    EXPECT_EQ(after(text("msdp_sa_data", 1), " msdp:"), " msdp: [len 40] SA 1 entries [w/data] [len 3] Keepalive\n");
    std::string vv = after(text("msdp_sa_data", 2), " msdp:");
    EXPECT_NE(vv.find(" [w/data] IP (tos 0x0, ttl 64, id 1, offset 0, flags [none], proto unknown (253), length 20)"
                      "\n    10.1.1.1 > 224.1.1.1: "),
              std::string::npos)
        << vv;
    EXPECT_NE(vv.find(" [len 3] Keepalive\n"), std::string::npos) << vv;
    EXPECT_EQ(after(text("msdp_request", 0), " msdp:"), " msdp: SA-Request for 224.2.2.2\n");
    struct {
        bytes_t payload;
        std::string expect;
    } cases[] = {
        {{4, 0, 2}, " [|msdp]\n"},
        {{8, 0, 3}, " [|msdp]\n"},
        {{4, 0x05, 0xdd}, " [|msdp]\n"},
        {{4, 0, 4, 0}, " msdp: Keepalive[len=4] \n"},
        {{5, 0, 3}, " msdp: Notification\n"},
        {{7, 0, 3}, " msdp: [type=7 len=3]\n"},
        // The longest first message; an SA whose entries end with it, and
        // one with a byte of data after them.
        {cat({{4, 0x05, 0xdc}, zeros(1497)}), " msdp: [len 1500] Keepalive[len=1500] \n"},
        {cat({{1, 0, 20, 1}, zeros(16)}), " msdp: SA 1 entries\n"},
        {cat({{1, 0, 21, 1}, zeros(17)}), " msdp: SA 1 entries [w/data]\n"},
        // A second message longer than what is left ends the walk.
        {{4, 0, 3, 4, 0, 9, 0}, " msdp: Keepalive [|msdp]\n"},
        {{4, 0, 3, 4, 0, 5, 0}, " msdp: Keepalive [|msdp]\n"},
    };
    for (const auto &k : cases) {
        std::string out = text_of(with_tcp_payload("msdp_request", k.payload), 0);
        EXPECT_EQ(out.substr(out.find(" ", out.find("length ") + 7)), k.expect) << out;
    }
}

TEST(RpkiRtr, Pdus)
{
    EXPECT_EQ(after(text("rtr_session", 0), ", RPKI"), ", RPKI-RTR\n");
    EXPECT_EQ(after(text("rtr_session", 1), "\n\tRPKI"),
              "\n\tRPKI-RTRv0, Cache Response PDU (3), length: 8\n\t  Session ID: 0x1234"
              "\n\tRPKI-RTRv0, IPV4 Prefix PDU (4), length: 20\n\t  IPv4 Prefix 192.0.2.0/24-32, origin-as 65001, flags 0x01"
              "\n\tRPKI-RTRv0, IPV6 Prefix PDU (6), length: 32"
              "\n\t  IPv6 Prefix 2001:db8::/32-48, origin-as 65002, flags 0x01"
              "\n\tRPKI-RTRv0, End of Data PDU (7), length: 12\n\t  Session ID: 0x1234, Serial: 9\n");
    EXPECT_EQ(after(text("rtr_queries", 1), "\n\tRPKI"),
              "\n\tRPKI-RTRv0, Serial Notify PDU (0), length: 12\n\t  Session ID: 0x0001, Serial: 5"
              "\n\tRPKI-RTRv0, Serial Query PDU (1), length: 12\n\t  Session ID: 0x0001, Serial: 5"
              "\n\tRPKI-RTRv0, Reset Query PDU (2), length: 8\n\tRPKI-RTRv0, Cache Reset PDU (8), length: 8\n");
    EXPECT_NE(text("rtr_queries", 2).find("\n\tRPKI-RTRv0, Reset Query PDU (2), length: 8\n\t  0x0000:  0002 0000 0000 0008"),
              std::string::npos);
    EXPECT_EQ(after(text("rtr_error", 1), "\n\tRPKI"),
              "\n\tRPKI-RTRv0, Error Report PDU (10), length: 33"
              "\n\t  Error code: Invalid Request (3), Encapsulated PDU length: 8\n\t    -----encapsulated PDU-----"
              "\n\tRPKI-RTRv0, Reset Query PDU (2), length: 8\n\t  Error text: bad query\n");
    struct {
        bytes_t payload;
        std::string expect;
    } cases[] = {
        {{1, 2, 0, 0, 0, 0, 0, 8}, "\n\tRPKI-RTRv1 (unknown)\n"},
        {{0, 2, 0, 0}, "(4 bytes is too few to decode) (invalid)\n"},
        {cat({{0, 1, 0, 1}, be32(16), be32(5), be32(0)}), "\n\tRPKI-RTRv0, Serial Query PDU (1), length: 16 (invalid)\n"},
        {cat({{0, 5, 0, 0}, be32(8)}), "\n\tRPKI-RTRv0, Unknown PDU (5), length: 8\n\t  0x0000:  0005 0000 0000 0008\n"},
        // An error text length of 0 ends the report after its PDU.
        {cat({{0, 10, 0, 1}, be32(24), be32(8), {0, 2, 0, 0}, be32(8), be32(0)}),
         "\n\tRPKI-RTRv0, Error Report PDU (10), length: 24\n\t  Error code: Internal Error (1), Encapsulated PDU "
         "length: 8\n\t    -----encapsulated PDU-----\n\tRPKI-RTRv0, Reset Query PDU (2), length: 8\n"},
        // A huge encapsulated length is refused, not wrapped past the report:
        // the text length is not taken from the bytes after it.
        {cat({{0, 10, 0, 0}, be32(20), be32(0xfffffff8), be32(4), {'o', 'o', 'p', 's'}, {0, 2, 0, 0}, be32(8)}),
         "\n\tRPKI-RTRv0, Error Report PDU (10), length: 20\n\t  Error code: Corrupt Data (0), Encapsulated PDU length: "
         "4294967288 (invalid)\n"},
        // A text one byte longer than the report, an encapsulated PDU one
        // byte longer, and a report one byte short of its text length.
        {cat({{0, 10, 0, 0}, be32(20), be32(0), be32(5), {'o', 'o', 'p', 's'}}),
         "\n\tRPKI-RTRv0, Error Report PDU (10), length: 20\n\t  Error code: Corrupt Data (0), Encapsulated PDU length: "
         "0 (invalid)\n"},
        {cat({{0, 10, 0, 1}, be32(24), be32(13), {0, 2, 0, 0}, be32(8), be32(0)}),
         "\n\tRPKI-RTRv0, Error Report PDU (10), length: 24\n\t  Error code: Internal Error (1), Encapsulated PDU "
         "length: 13 (invalid)\n"},
        {cat({{0, 10, 0, 1}, be32(23), be32(8), {0, 2, 0, 0}, be32(8), {0, 0, 0}}),
         "\n\tRPKI-RTRv0, Error Report PDU (10), length: 23\n\t  Error code: Internal Error (1), Encapsulated PDU "
         "length: 8\n\t    -----encapsulated PDU-----\n\tRPKI-RTRv0, Reset Query PDU (2), length: 8 (invalid)\n"},
        {cat({{0, 10, 0, 0}, be32(11), {0, 0, 0}}), "\n\tRPKI-RTRv0, Error Report PDU (10), length: 11 (invalid)\n"},
        // So is a huge text length.
        {cat({{0, 10, 0, 0}, be32(16), be32(0), be32(0xfffffff0)}),
         "\n\tRPKI-RTRv0, Error Report PDU (10), length: 16\n\t  Error code: Corrupt Data (0), Encapsulated PDU length: "
         "0 (invalid)\n"},
    };
    for (const auto &k : cases) {
        std::string out = text_of(with_tcp_payload("rtr_session", k.payload), 1);
        size_t at = out.find("length ", out.find("win "));
        EXPECT_EQ(out.substr(out.find_first_of("\n(", at)), k.expect) << out;
    }
}

TEST(RtProtocols, TruncationSweeps)
{
    for (const char *name : {"bfd_v1_md5", "bfd_v1_password", "msdp_sa_data", "rtr_session", "rtr_error"})
        for (int verbose = 0; verbose <= 2; verbose++) {
            auto lines = truncation_sweep(RAW_IP, vector(name), opts().v(verbose));
            EXPECT_EQ(lines.back().find("[|"), std::string::npos) << name << " -v" << verbose << lines.back();
        }
}
