// RIP versions 1 and 2 and RIPng from scapy (vectors/make_rip_vectors.py),
// and the edge cases built from those.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

const vector_row VECTORS[] = {
    {"v2_response", "45000048000100004011909a0a000001e0000009020802080034f05002020000000200070a010000ffff00000000000000000001000200000a020000ffff00ff0a00000900000002"},
    {"v2_text_auth", "45000048000100004011909a0a000001e0000009020802080034c81702020000ffff000273656372657401000000000000000000000200000a010000ffff00000000000000000001"},
    {"v2_md5_auth", "4500005c00010000401190860a000001e00000090208020800487b7002020000ffff0003002c0110000000050000000000000000000200000a010000ffff00000000000000000001ffff000111111111111111111111111111111111"},
    {"v1_response", "45000048000100004011909a0a000001e0000009020802080034f15302010000000200000a010000000000000000000000000003000200000a030000000000000a00000900000003"},
    {"v1_request", "4500003400010000401190ae0a000001e00000090208020800201083010100000000000000000000000000000000000000000010"},
    {"ripng_response", "6000000000341140fe800000000000000000000000000001ff020000000000000000000000000009020902090034506c0201000020010db80000000000000000000000000000200120010db800010000000000000000000000053000"},
    {"ripng_dump_request", "6000000000201140fe800000000000000000000000000001ff020000000000000000000000000009020902090020fcfd010100000000000000000000000000000000000000000010"},
};

bytes_t vector(const char *name) { return named_vector(VECTORS, name); }

// The RIP text: what follows the UDP ports.
std::string rip_text(const std::string &line)
{
    size_t at = line.find(".520: ");
    if (at == std::string::npos)
        at = line.find(".521:");
    return at == std::string::npos ? "(no port) " + line : line.substr(line.find(':', at) + 1);
}

// The IPv4 packet's UDP payload replaced: lengths and checksums fixed.
bytes_t with_rip_payload(const bytes_t &payload, uint16_t extra_after_udp = 0)
{
    bytes_t udp = cat({be16(520), be16(520), be16((uint16_t)(8 + payload.size())), be16(0), payload,
                       bytes_t(extra_after_udp, 0x22)});
    return ipv4(17, udp, {10, 0, 0, 1}, {224, 0, 0, 9});
}

const std::string ENTRY_A = "\n\t  AFI IPv4,        10.1.0.0/16, tag 0x0007, metric: 1, next-hop: self";
const std::string ENTRY_B = "\n\t  AFI IPv4,        10.2.0.0/-1, tag 0x0000, metric: 2, next-hop: 10.0.0.9";

} // namespace

TEST(Rip, VersionsCommandsAndEntries)
{
    struct {
        const char *name;
        int verbose;
        std::string expect;
    } cases[] = {
        {"v2_response", 0, " RIPv2, Response, length: 44"},
        {"v2_response", 1, " \n\tRIPv2, Response, length: 44, routes: 2 or less" + ENTRY_A + ENTRY_B},
        {"v2_text_auth", 1, " \n\tRIPv2, Response, length: 44, routes: 2 or less"
                            "\n\t  Simple Text Authentication data: secret.........."
                            "\n\t  AFI IPv4,        10.1.0.0/16, tag 0x0000, metric: 1, next-hop: self"},
        {"v2_md5_auth", 1, " \n\tRIPv2, Response, length: 64, routes: 3 or less"
                           "\n\t  Auth header: Packet Len 44, Key-ID 1, Auth Data Len 16, SeqNo 5, MBZ 0, MBZ 0"
                           "\n\t  AFI IPv4,        10.1.0.0/16, tag 0x0000, metric: 1, next-hop: self"
                           "\n\t  Auth trailer:\n\t  0x0000:  1111 1111 1111 1111 1111 1111 1111 1111"},
        // A version 1 entry with a next hop is dumped.
        {"v1_response", 1, " \n\tRIPv1, Response, length: 44, routes: 2\n\t  10.1.0.0, metric: 3"
                           "\n\t  0x0000:  0002 0000 0a03 0000 0000 0000 0a00 0009\n\t  0x0010:  0000 0003"},
        {"v1_request", 1, " \n\tRIPv1, Request, length: 24, routes: 1\n\t  AFI 0, 0.0.0.0, metric: 16"},
    };
    for (const auto &k : cases)
        EXPECT_EQ(rip_text(print_packet(RAW_IP, vector(k.name), opts().v(k.verbose))), k.expect + "\n") << k.name;
    // -vv adds the whole message.
    std::string vv = rip_text(print_packet(RAW_IP, vector("v1_request"), opts().v(2)));
    EXPECT_NE(vv.find("\n\tRIPv1, Request, length: 24, routes: 1\n\t  AFI 0, 0.0.0.0, metric: 16"
                      "\n\t0x0000:  0101 0000 0000 0000 0000 0000 0000 0000\n\t0x0010:  0000 0000 0000 0010\n"),
              std::string::npos)
        << vv;
}

TEST(Rip, TailsVersionZeroAndTheTrailerDump)
{
    bytes_t v2 = vector("v2_response");
    bytes_t payload(v2.begin() + 28, v2.end());
    // Two routes and a 4-byte tail.
    bytes_t tail = cat({payload, {1, 2, 3, 4}});
    EXPECT_EQ(rip_text(print_packet(RAW_IP, with_rip_payload(tail), opts().v())),
              " \n\tRIPv2, Response, length: 48, routes: 2 or less" + ENTRY_A + ENTRY_B + "[|rip]\n");
    // A tail one byte short of an entry.
    bytes_t tail19 = cat({payload, bytes_t(19, 0)});
    EXPECT_EQ(rip_text(print_packet(RAW_IP, with_rip_payload(tail19), opts().v())),
              " \n\tRIPv2, Response, length: 63, routes: 3 or less" + ENTRY_A + ENTRY_B + "[|rip]\n");
    // Version 0: dumped without -v.
    EXPECT_EQ(rip_text(print_packet(RAW_IP, with_rip_payload({2, 0, 0, 0, 0xab, 0xcd}), opts())),
              " RIPv0\n\t0x0000:  0200 0000 abcd\n");
    // The authentication trailer holds the rest of the message after its
    // 4-byte head: 16 bytes here, not the 4 bytes captured after the
    // datagram's end.
    bytes_t md5 = vector("v2_md5_auth");
    bytes_t rip(md5.begin() + 28, md5.end());
    std::string line = rip_text(print_packet(RAW_IP, with_rip_payload(rip, 4), opts().v()));
    EXPECT_NE(line.find("\n\t  Auth trailer:\n\t  0x0000:  1111 1111 1111 1111 1111 1111 1111 1111\n"),
              std::string::npos)
        << line;
    EXPECT_EQ(line.find("2222"), std::string::npos) << line;
}

TEST(Ripng, RequestsAndResponses)
{
    bytes_t resp = vector("ripng_response");
    EXPECT_EQ(rip_text(print_packet(RAW_IP, resp, opts())), "  ripng-resp 2: 2001:db8::/32 (1) 2001:db8:1::/48 [5]\n");
    EXPECT_NE(rip_text(print_packet(RAW_IP, resp, opts().v(2))).find(" ripng-resp 2:\n\t2001:db8::/32 (1)\n\t2001:db8:1::/48 [5]\n"),
              std::string::npos);
    EXPECT_EQ(rip_text(print_packet(RAW_IP, vector("ripng_dump_request"), opts())), "  ripng-req dump\n");
    // 30 bytes: one entry, then 6 left over.
    bytes_t cut(resp.begin(), resp.begin() + 48 + 30);
    cut[5] = 38; // IPv6 payload length
    cut[45] = 38; // UDP length
    EXPECT_EQ(rip_text(print_packet(RAW_IP, cut, opts())), "  ripng-resp 1[30]: 2001:db8::/32 (1)[|ripng]\n");
    // One byte short of the second entry.
    bytes_t short2(resp.begin(), resp.end() - 1);
    short2[5] = (uint8_t)(short2.size() - 40);
    short2[45] = (uint8_t)(short2.size() - 40);
    EXPECT_EQ(rip_text(print_packet(RAW_IP, short2, opts())), "  ripng-resp 1[43]: 2001:db8::/32 (1)[|ripng]\n");
    // An unknown command and another version.
    bytes_t odd = resp;
    odd[48] = 9;
    EXPECT_EQ(rip_text(print_packet(RAW_IP, odd, opts())), "  ripng-9 ?? 44\n");
    odd = vector("ripng_dump_request");
    odd[49] = 2;
    EXPECT_EQ(rip_text(print_packet(RAW_IP, odd, opts())), "  ripng-req dump [vers 2]\n");
}

TEST(Rip, TruncationSweep)
{
    for (const vector_row &v : VECTORS) {
        bytes_t p = hex_bytes(v.hex);
        size_t udp_end = p[0] == 0x45 ? 28 : 48;
        auto lines = truncation_sweep(RAW_IP, p, opts().v());
        // RIP reads whole entries of what is captured: a cut inside the
        // header or an entry shows the marker. RIPng goes by the UDP
        // length: every cut shows it.
        bool ripng = p[0] != 0x45;
        for (size_t n = udp_end; n < p.size(); n++) {
            size_t in_rip = n - udp_end;
            if (ripng || in_rip < 4 || (in_rip - 4) % 20 != 0) {
                EXPECT_NE(lines[n].find("[|rip"), std::string::npos) << v.name << " at " << n << ": " << lines[n];
            }
        }
        EXPECT_EQ(lines.back().find("[|rip"), std::string::npos) << v.name;
    }
}
