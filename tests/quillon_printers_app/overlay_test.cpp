// Overlay encapsulations: VXLAN, VXLAN-GPE, Geneve, NSH and OTV, in whole
// packets and on their own headers, and overlays nested through Ethernet.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "printer_support/sweep.h"
#include "printers/app/overlay.h"
#include "quillon_printers_app/vectors/overlay_vectors.h"

namespace {

const int ETHER = 1;
const char *ICMP_TEXT = "IP 192.168.0.1 > 192.168.0.2: ICMP echo request, id 1, seq 1, length 8";
// The inner packet of most cases: IPv4 ICMP echo (28 bytes).
const char *INNER_IP = "4500001c000200004001f98bc0a80001c0a800020800f7fd00010001";
const char *INNER_ETHER = "020000000002 020000000001 0800";

// One overlay printer on `hex`, its length the bytes given (or `length`).
std::string run(void (*fn)(print_context *, const uint8_t *, uint32_t), const std::string &hex, int v = 0,
                int64_t length = -1)
{
    std::vector<uint8_t> b = hex_bytes(hex.c_str());
    reset_name_caches();
    captured_context c;
    c.ctx.numeric = 1;
    c.ctx.verbose = v;
    init_name_caches(&c.ctx, 0, 0);
    guarded_buffer buf(b.size() + 1);
    const uint8_t *p = buf.place(b.data(), b.size());
    c.packet(p, b.size());
    fn(&c.ctx, p, length >= 0 ? (uint32_t)length : (uint32_t)b.size());
    return c.text;
}

} // namespace

TEST(Overlay, Packets)
{
    EXPECT_EQ(print_packet(ETHER, hex_bytes(vec::vxlan), {}),
              std::string("IP 10.0.0.1.12345 > 10.0.0.2.4789: VXLAN, flags [I] (0x08), vni 100\n") + ICMP_TEXT + "\n");
    EXPECT_EQ(print_packet(ETHER, hex_bytes(vec::vxlan_gpe), {}),
              std::string("IP 10.0.0.1.12345 > 10.0.0.2.4790: VXLAN-GPE, flags [IP], vni 200: ") + ICMP_TEXT + "\n");
    EXPECT_EQ(print_packet(ETHER, hex_bytes(vec::otv), {}),
              std::string("IP 10.0.0.1.12345 > 10.0.0.2.8472: OTV, flags [I] (0x08), overlay 0, instance 300\n") +
                  ICMP_TEXT + "\n");
    EXPECT_EQ(print_packet(ETHER, hex_bytes(vec::geneve), {}),
              std::string("IP 10.0.0.1.12345 > 10.0.0.2.6081: Geneve, Flags [none], vni 0x1234, options [8 bytes]: ") +
                  ICMP_TEXT + "\n");
    std::string g2 = print_packet(ETHER, hex_bytes(vec::geneve), opts().e().v(2));
    EXPECT_NE(g2.find("Geneve, Flags [none], vni 0x1234, proto TEB (0x6558), options [class Open Virtual "
                      "Networking (OVN) (0x102) type 0x80(C) len 8 data 00000001]\n\t02:00:00:00:00:01 > "
                      "02:00:00:00:00:02, ethertype IPv4"),
              std::string::npos)
        << g2;
    // NSH with the default TTL of 63: the header length is byte 1's low six
    // bits.
    EXPECT_EQ(print_packet(ETHER, hex_bytes(vec::nsh), {}),
              std::string("NSH, flags [none], service-path-id 0x000042, service-index 0xff: ") + ICMP_TEXT + "\n");
    EXPECT_EQ(print_packet(ETHER, hex_bytes(vec::nsh), opts().e().v(3)),
              "00:11:22:33:44:55 > 00:aa:bb:cc:dd:ee, ethertype NSH (0x894f), length 66: NSH, ver 0, flags [none], "
              "length 6, md type 0x1, next-protocol 0x1, service-path-id 0x000042, service-index 0xff"
              "\n        Context[00]: 0x00000001\n        Context[01]: 0x00000001"
              "\n        Context[02]: 0x00000001\n        Context[03]: 0x00000001"
              "\n    (tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)"
              "\n    192.168.0.1 > 192.168.0.2: ICMP echo request, id 1, seq 1, length 8\n");
    // -T vxlan on another port.
    std::vector<uint8_t> f = hex_bytes(vec::vxlan);
    f[36] = 0x30; // destination port 12345
    f[37] = 0x39;
    packet_options t;
    t.packet_type = PACKET_TYPE_VXLAN;
    t.no_checksum_verify = 1;
    EXPECT_EQ(print_packet(ETHER, f, t),
              std::string("IP 10.0.0.1.12345 > 10.0.0.2.12345: VXLAN, flags [I] (0x08), vni 100\n") + ICMP_TEXT + "\n");
}

TEST(Overlay, Headers)
{
    std::string eth_ip = std::string(INNER_ETHER) + INNER_IP;
    struct {
        void (*fn)(print_context *, const uint8_t *, uint32_t);
        std::string hex;
        int v;
        int64_t length;
        std::string expect;
    } cases[] = {
        {vxlan_print, "00000000 00006400" + eth_ip, 0, -1,
         std::string("VXLAN, flags [.] (0x00), vni 100\n") + ICMP_TEXT},
        {vxlan_print, "08000000 000064", 0, -1, " [|VXLAN]"},
        {vxlan_gpe_print, "0c000009 0000c800" + std::string(INNER_IP), 0, -1,
         "VXLAN-GPE, flags [IP], vni 200: ERROR: unknown-next-protocol"},
        {vxlan_gpe_print, "0c000003 0000c800" + eth_ip, 1, -1,
         "VXLAN-GPE, flags [IP], vni 200\n    IP (tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), "
         "length 28)\n    192.168.0.1 > 192.168.0.2: ICMP echo request, id 1, seq 1, length 8"},
        {vxlan_gpe_print, "0c0000", 0, -1, " [|VXLAN-GPE]"},
        // Geneve: a 4-byte payload has no room for the header.
        {geneve_print, "00006558", 0, -1, "Geneve [|geneve]"},
        {geneve_print, "00006558 00123400", 0, 4, "Geneve [|geneve]"},
        {geneve_print, "40006558 00123400", 0, -1, "Geneve ERROR: unknown-version 1"},
        {geneve_print, "02c06558 001234ff 0102 01 00", 0, -1,
         "Geneve, Flags [OC], vni 0x1234, rsvd 0xff truncated-geneve - 4 bytes missing"},
        {geneve_print, "02006558 00123400 0102 01 00", 0, 20, "Geneve, Flags [none], vni 0x1234 [|geneve]"},
        // An option whose length byte is 0 is 4 bytes long and has no data.
        {geneve_print, "01000800 00123400 0102 01 00" + std::string(INNER_IP), 2, -1,
         std::string("Geneve, Flags [none], vni 0x1234, options [class Open Virtual Networking (OVN) (0x102) type "
                     "0x1 len 4]\n\tIP (tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)"
                     "\n    192.168.0.1 > 192.168.0.2: ICMP echo request, id 1, seq 1, length 8")},
        {geneve_print, "02000800 00123400 0000 01 01 ffffffff" + std::string(INNER_IP), 1, -1,
         "Geneve, Flags [none], vni 0x1234, options [class Standard (0x0) type 0x1 len 8]\n\tIP (tos 0x0, ttl 64, "
         "id 2, offset 0, flags [none], proto ICMP (1), length 28)\n    192.168.0.1 > 192.168.0.2: ICMP echo "
         "request, id 1, seq 1, length 8"},
        {geneve_print, "01000800 00123400 fff0 01 02" + std::string(INNER_IP), 1, -1,
         "Geneve, Flags [none], vni 0x1234, options [class Experimental (0xfff0) type 0x1 len 12 [bad length]]\n\tIP "
         "(tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)\n    192.168.0.1 > "
         "192.168.0.2: ICMP echo request, id 1, seq 1, length 8"},
        // An option one word longer than the options.
        {geneve_print, "01000800 00123400 fff0 01 01" + std::string(INNER_IP), 1, -1,
         "Geneve, Flags [none], vni 0x1234, options [class Experimental (0xfff0) type 0x1 len 8 [bad length]]\n\tIP "
         "(tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)\n    192.168.0.1 > "
         "192.168.0.2: ICMP echo request, id 1, seq 1, length 8"},
        {geneve_print, "00001234 00123400 abcd", 0, -1, "Geneve, Flags [none], vni 0x1234: geneve-proto-0x1234"},
        // NSH.
        {nsh_print, "0fc10101 000042ff" + std::string(INNER_IP), 0, -1,
         "NSH, flags [none], service-path-id 0x000042, service-index 0xff [|NSH]"},
        {nsh_print, "0fc20301 000042ff" + std::string(INNER_IP), 3, -1,
         "NSH, ver 0, flags [none], length 2, md type 0x3, next-protocol 0x1, service-path-id 0x000042, "
         "service-index 0xffERROR: unknown-next-protocol"},
        {nsh_print, "0fc20101 000042ff" + std::string(INNER_IP), 3, -1,
         "NSH, ver 0, flags [none], length 2, md type 0x1, next-protocol 0x1, service-path-id 0x000042, "
         "service-index 0xff\n    IP (tos 0x0, ttl 64, id 2, offset 0, flags [none], proto ICMP (1), length 28)"
         "\n    192.168.0.1 > 192.168.0.2: ICMP echo request, id 1, seq 1, length 8"},
        {nsh_print, "0fc50209 000042ff 0001 02 01 0000000a 0002 03 00", 3, -1,
         "NSH, ver 0, flags [none], length 5, md type 0x2, next-protocol 0x9, service-path-id 0x000042, "
         "service-index 0xff\n        TLV Class 1, Type 2, Len 1\n            Value[00]: 0x0000000a"
         "\n        TLV Class 2, Type 3, Len 0\n    ERROR: unknown-next-protocol"},
        {nsh_print, "0fc40201 000042ff 0001 02 05 0000000a", 3, -1,
         "NSH, ver 0, flags [none], length 4, md type 0x2, next-protocol 0x1, service-path-id 0x000042, "
         "service-index 0xff\n        TLV Class 1, Type 2, Len 5 ERROR: invalid-tlv-length"},
        {nsh_print, "3fc60101 000042ff", 0, -1, "NSH, flags [OC], service-path-id 0x000042, service-index 0xff [|NSH]"},
        // OTV.
        {otv_print, "08000001 0000 0a", 0, -1, "OTV,  [|OTV]"},
        {otv_print, "08000001 00000a00", 0, 8, "OTV, flags [I] (0x08), overlay 1, instance 10\n[|ether]"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(run(c.fn, c.hex, c.v, c.length), c.expect) << c.hex;
}

// NSH in Ethernet in NSH ...: no IP header between the levels, and each
// takes only 22 bytes, so the depth is bounded by the nesting guard.
TEST(Overlay, NestingIsBounded)
{
    std::string stack;
    for (int i = 0; i < 3000; i++)
        stack += "0fc20103 000042ff 020000000002 020000000001 894f ";
    stack += "0fc20101 000042ff" + std::string(INNER_IP);
    std::string line = run(nsh_print, stack);
    EXPECT_NE(line.find("[|nesting too deep]"), std::string::npos);
    EXPECT_EQ(line.find(ICMP_TEXT), std::string::npos);
    std::string shallow;
    for (int i = 0; i < 5; i++)
        shallow += "0fc20103 000042ff 020000000002 020000000001 894f ";
    shallow += "0fc20101 000042ff" + std::string(INNER_IP);
    EXPECT_NE(run(nsh_print, shallow).find(ICMP_TEXT), std::string::npos);
}

TEST(Overlay, TruncationSweep)
{
    for (const char *hex : {vec::vxlan, vec::vxlan_gpe, vec::otv, vec::geneve, vec::nsh})
        for (int v = 0; v < 4; v++)
            expect_sweep(ETHER, hex_bytes(hex), opts().e(v == 3).v(v));
}
