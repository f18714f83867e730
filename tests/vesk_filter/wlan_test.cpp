// 802.11 captures, bare and behind radio headers: the payload offset is
// computed at run time from the radio header's length and the 802.11
// header (QoS field, data pad).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "vesk-int.h"

namespace {

// IPv4 TCP 10.0.0.1:1234 -> 10.0.0.2:80 behind LLC/SNAP.
std::vector<uint8_t> llc_ip_tcp()
{
    std::vector<uint8_t> b = {0xaa, 0xaa, 0x03, 0, 0, 0, 0x08, 0x00};
    std::vector<uint8_t> ip(40, 0);
    ip[0] = 0x45;
    ip[3] = 40;
    ip[8] = 64;
    ip[9] = 6;
    ip[12] = 10, ip[15] = 1;
    ip[16] = 10, ip[19] = 2;
    ip[20] = 0x04, ip[21] = 0xd2;
    ip[22] = 0, ip[23] = 80;
    b.insert(b.end(), ip.begin(), ip.end());
    return b;
}

// An 802.11 data frame (QoS when qos), with `pad` bytes after the header.
std::vector<uint8_t> wlan_frame(bool qos, int pad)
{
    std::vector<uint8_t> b(qos ? 26 : 24, 0);
    b[0] = qos ? 0x88 : 0x08;
    b[1] = 0x01; // To DS
    for (int i = 0; i < 6; ++i)
        b[4 + i] = uint8_t(0x10 + i), b[10 + i] = uint8_t(0x20 + i), b[16 + i] = uint8_t(0x30 + i);
    b.insert(b.end(), size_t(pad), 0xee);
    auto payload = llc_ip_tcp();
    b.insert(b.end(), payload.begin(), payload.end());
    return b;
}

// Radiotap header with only the flags field (9 bytes: not a multiple of 4).
std::vector<uint8_t> radiotap(bool data_pad)
{
    return {0, 0, 9, 0, 0x02, 0, 0, 0, uint8_t(data_pad ? 0x20 : 0)};
}

uint32_t verdict(int linktype, const char *filter, const std::vector<uint8_t> &pkt)
{
    bpf_program prog{};
    EXPECT_EQ(vesk_compile_novesk(65535, linktype, &prog, filter, 1, 0xffffffff), 0) << filter;
    uint32_t r = bpf_filter(prog.instructions, pkt.data(), uint32_t(pkt.size()), uint32_t(pkt.size()));
    vesk_freecode(&prog);
    return r;
}

TEST(wlan, bare_80211_finds_the_payload)
{
    for (bool qos : {false, true}) {
        auto f = wlan_frame(qos, 0);
        EXPECT_EQ(verdict(105, "ip", f), 65535u) << qos;
        EXPECT_EQ(verdict(105, "tcp port 80", f), 65535u) << qos;
        EXPECT_EQ(verdict(105, "udp", f), 0u) << qos;
        EXPECT_EQ(verdict(105, "host 10.0.0.2", f), 65535u) << qos;
        EXPECT_EQ(verdict(105, "type data", f), 65535u) << qos;
        EXPECT_EQ(verdict(105, "type mgt", f), 0u) << qos;
        EXPECT_EQ(verdict(105, "dir tods", f), 65535u) << qos;
    }
}

TEST(wlan, frame_control_names)
{
    auto qos_data = wlan_frame(true, 0);
    auto plain = wlan_frame(false, 0);
    for (const char *f : {"type data subtype qos-data", "subtype qos-data", "subtype QoS-Data",
                          "type 8 subtype 0x80"}) {
        EXPECT_EQ(verdict(105, f, qos_data), 65535u) << f;
        EXPECT_EQ(verdict(105, f, plain), 0u) << f;
    }
    EXPECT_EQ(verdict(105, "dir ToDS", plain), 65535u);
    EXPECT_EQ(verdict(105, "dir FromDS", plain), 0u);
    plain[1] = 0x02;
    EXPECT_EQ(verdict(105, "dir fromds", plain), 65535u);
    EXPECT_EQ(verdict(105, "dir 2", plain), 65535u);
}

TEST(wlan, radiotap_length_and_data_pad)
{
    // No pad flag: the payload follows the 802.11 header directly.
    for (bool qos : {false, true}) {
        auto pkt = radiotap(false);
        auto f = wlan_frame(qos, 0);
        pkt.insert(pkt.end(), f.begin(), f.end());
        EXPECT_EQ(verdict(127, "tcp port 80", pkt), 65535u) << qos;
        EXPECT_EQ(verdict(127, "ip and not udp", pkt), 65535u) << qos;
        EXPECT_EQ(verdict(127, "radio[2] = 9", pkt), 65535u) << qos;
        EXPECT_EQ(verdict(127, "type data subtype qos-data", pkt), qos ? 65535u : 0u) << qos;
    }
    // Pad flag set on a QoS frame: its 26-byte header is padded to 28. The
    // radio header is 9 bytes long, so padding the absolute offset (35 to
    // 36) would miss the payload at 37.
    auto pkt = radiotap(true);
    auto f = wlan_frame(true, 2);
    pkt.insert(pkt.end(), f.begin(), f.end());
    EXPECT_EQ(verdict(127, "tcp port 80", pkt), 65535u);
    EXPECT_EQ(verdict(127, "ip[9] = 6", pkt), 65535u);
}

TEST(wlan, ppi_headers_carrying_80211)
{
    // PPI: version, flags, 16-bit little-endian length, 32-bit link type.
    std::vector<uint8_t> ppi = {0, 0, 8, 0, 105, 0, 0, 0};
    auto f = wlan_frame(true, 0);
    ppi.insert(ppi.end(), f.begin(), f.end());
    EXPECT_EQ(verdict(192, "tcp port 80", ppi), 65535u);
    EXPECT_EQ(verdict(192, "", ppi), 65535u);
    // Every filter rejects frames of another inner link type.
    ppi[4] = 1;
    EXPECT_EQ(verdict(192, "tcp port 80", ppi), 0u);
    EXPECT_EQ(verdict(192, "not tcp", ppi), 0u);
}

TEST(wlan, avs_and_prism_radio_headers)
{
    // AVS: the length is the big-endian word at 4.
    std::vector<uint8_t> avs(64, 0);
    avs[0] = 0x80, avs[1] = 0x21, avs[2] = 0x10, avs[3] = 0x01;
    avs[7] = 64;
    auto f = wlan_frame(false, 0);
    avs.insert(avs.end(), f.begin(), f.end());
    EXPECT_EQ(verdict(163, "tcp port 80", avs), 65535u);
    // Prism: 144 bytes, or an AVS header inside a Prism capture.
    std::vector<uint8_t> prism(144, 0);
    prism.insert(prism.end(), f.begin(), f.end());
    EXPECT_EQ(verdict(119, "tcp port 80", prism), 65535u);
    std::vector<uint8_t> avs_in_prism = avs;
    EXPECT_EQ(verdict(119, "tcp port 80", avs_in_prism), 65535u);
}

} // namespace

namespace {

TEST(wlan, address_slots_follow_the_ds_bits)
{
    auto f = wlan_frame(false, 0); // data, To DS: addr1 BSSID, addr2 source, addr3 destination
    struct row {
        const char *filter;
        bool match;
    } rows[] = {
        {"wlan src 20:21:22:23:24:25", true},
        {"wlan dst 30:31:32:33:34:35", true},
        {"wlan dst 10:11:12:13:14:15", false},
        {"wlan addr1 10:11:12:13:14:15", true},
        {"wlan addr2 20:21:22:23:24:25", true},
        {"wlan addr3 30:31:32:33:34:35", true},
        {"wlan addr4 30:31:32:33:34:35", false},
        {"wlan ra 10:11:12:13:14:15", true},
        {"wlan ta 20:21:22:23:24:25", true},
        {"ether host 10:11:12:13:14:15", false},
        {"ether host 30:31:32:33:34:35", true},
        {"broadcast", false},
        {"multicast", false},
    };
    for (const row &r : rows) {
        EXPECT_EQ(verdict(105, r.filter, f), r.match ? 65535u : 0u) << r.filter;
        auto pkt = radiotap(false);
        pkt.insert(pkt.end(), f.begin(), f.end());
        EXPECT_EQ(verdict(127, r.filter, pkt), r.match ? 65535u : 0u) << r.filter << " (radiotap)";
    }
    // From DS only: the source is address 3.
    f[1] = 0x02;
    EXPECT_EQ(verdict(105, "wlan src 30:31:32:33:34:35", f), 65535u);
    // A multicast destination seen through address 3 of a To DS frame.
    f[1] = 0x01;
    f[16] = 0x01;
    EXPECT_EQ(verdict(105, "multicast", f), 65535u);
    // Control frames (ACK) have no source and never match multicast.
    std::vector<uint8_t> ack(10, 0);
    ack[0] = 0xd4;
    ack[4] = 0xff;
    EXPECT_EQ(verdict(105, "multicast", ack), 0u);
    EXPECT_EQ(verdict(105, "wlan addr1 ff:00:00:00:00:00", ack), 65535u);
}

TEST(wlan, token_ring_and_fddi_addresses)
{
    // Token Ring: AC, FC, destination at 2, source at 8.
    std::vector<uint8_t> tr(30, 0);
    for (int i = 0; i < 6; ++i)
        tr[2 + i] = 0xff, tr[8 + i] = uint8_t(0x40 + i);
    EXPECT_EQ(verdict(6, "ether src 40:41:42:43:44:45", tr), 65535u);
    EXPECT_EQ(verdict(6, "broadcast", tr), 65535u);
    EXPECT_EQ(verdict(6, "ether dst 40:41:42:43:44:45", tr), 0u);
    // FDDI: FC, destination at 1, source at 7.
    std::vector<uint8_t> fddi(30, 0);
    for (int i = 0; i < 6; ++i)
        fddi[1 + i] = uint8_t(0x50 + i), fddi[7 + i] = uint8_t(0x60 + i);
    EXPECT_EQ(verdict(10, "ether dst 50:51:52:53:54:55 and ether src 60:61:62:63:64:65", fddi), 65535u);
    EXPECT_EQ(verdict(10, "multicast", fddi), 0u);
    // ARCnet: one-byte addresses, source first.
    std::vector<uint8_t> arc = {0x12, 0x00, 0xd4, 0, 0, 0};
    EXPECT_EQ(verdict(7, "ether src $12", arc), 65535u);
    EXPECT_EQ(verdict(7, "broadcast and ip", arc), 65535u);
}

} // namespace
