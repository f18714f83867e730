// BFD from scapy (vectors/make_bfd_msdp_rpki_rtr_vectors.py), and the
// truncation sweeps of the BFD, MSDP and RPKI-RTR packets.
#include <gtest/gtest.h>

#include "printer_support/builders.h"
#include "quillon_printers_routing/bfd_msdp_rpki_rtr_support.h"

using namespace bmrt;

namespace {

const vector_row VECTORS[] = {
    {"bfd_v1_md5", "4500004c00010000ff11a79d0a0000010a000002c0000ec800381fce20c403300000000100000002000f4240000493e00000c3500218050000000011000102030405060708090a0b0c0d0e0f"},
    {"bfd_v1_password", "4500003c00010000ff11a7ad0a0000010a000002c0000ec80028cfdf206405200000000722222222001e8480001e84803b9aca0001080168656c6c6f"},
    {"bfd_echo", "4500002400010000ff11a7c50a0000010a000002c0000ec900100cee0102030405060708"},
    {"msdp_sa_data", "4500005300010000400666a20a0000010a000002027f9c40000000010000000150182000b6ae0000010028010a00000900000020e00101010a010101450000140001000040fd8de80a010101e0010101040003"},
    {"rtr_session", "4500007000010000400666850a0000010a00000201439c400000000100000001501820007b6800000003123400000008000400000000001401182000c00002000000fde900060000000000200120300020010db80000000000000000000000000000fdea000712340000000c00000009"},
    {"rtr_error", "4500004900010000400666ac0a0000010a00000201439c40000000010000000150182000c7700000000a00030000002100000008000200000000000800000009626164207175657279"},
};

bytes_t vector(const char *name) { return named_vector(VECTORS, name); }

std::string text(const char *name, int verbose) { return text_of(vector(name), verbose); }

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

TEST(RtProtocols, TruncationSweeps)
{
    for (const char *name : {"bfd_v1_md5", "bfd_v1_password", "msdp_sa_data", "rtr_session", "rtr_error"})
        for (int verbose = 0; verbose <= 2; verbose++) {
            auto lines = truncation_sweep(RAW_IP, vector(name), opts().v(verbose));
            EXPECT_EQ(lines.back().find("[|"), std::string::npos) << name << " -v" << verbose << lines.back();
        }
}
