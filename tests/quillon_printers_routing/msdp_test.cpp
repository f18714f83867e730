// MSDP messages from their layout under scapy's TCP
// (vectors/make_bfd_msdp_rpki_rtr_vectors.py), and the lengths that must not
// carry a walk past its message.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "quillon_printers_routing/bfd_msdp_rpki_rtr_support.h"

using namespace bmrt;

namespace {

const vector_row VECTORS[] = {
    {"msdp_sa_data", "4500005300010000400666a20a0000010a000002027f9c40000000010000000150182000b6ae0000010028010a00000900000020e00101010a010101450000140001000040fd8de80a010101e0010101040003"},
    {"msdp_request", "4500003000010000400666c50a0000010a000002027f9c40000000010000000150182000f0fb000002000800e0020202"},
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
