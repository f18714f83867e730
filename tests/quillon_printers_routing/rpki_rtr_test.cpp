// RPKI-RTR PDUs from scapy (vectors/make_bfd_msdp_rpki_rtr_vectors.py), and
// the lengths that must not carry a walk past a PDU.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "quillon_printers_routing/bfd_msdp_rpki_rtr_support.h"

using namespace bmrt;

namespace {

const vector_row VECTORS[] = {
    {"rtr_session", "4500007000010000400666850a0000010a00000201439c400000000100000001501820007b6800000003123400000008000400000000001401182000c00002000000fde900060000000000200120300020010db80000000000000000000000000000fdea000712340000000c00000009"},
    {"rtr_queries", "4500005000010000400666a50a0000010a00000201439c40000000010000000150182000dddd0000000000010000000c00000005000100010000000c0000000500020000000000080008000000000008"},
    {"rtr_error", "4500004900010000400666ac0a0000010a00000201439c40000000010000000150182000c7700000000a00030000002100000008000200000000000800000009626164207175657279"},
};

bytes_t vector(const char *name) { return named_vector(VECTORS, name); }

std::string text(const char *name, int verbose) { return text_of(vector(name), verbose); }

// The IPv4 packet's TCP payload replaced (lengths fixed, checksum left).
bytes_t with_tcp_payload(const char *name, const bytes_t &payload)
{
    bytes_t p = vector(name);
    p.resize(40);
    p.insert(p.end(), payload.begin(), payload.end());
    put16(p, 2, (uint16_t)p.size());
    return p;
}

} // namespace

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
