// Radio headers in front of 802.11 frames: the radiotap field walk with its
// alignment, presence words and namespaces; the AVS and Prism headers.
#include <gtest/gtest.h>

#include "printers/link/radio-headers.h"
#include "quillon_printers_link/vectors/wireless_vectors.h"

namespace {

// An ACK to 66:77:88:99:aa:bb, the frame behind most headers here.
const char *ACK = "d4000000 66778899aabb";
const char *ACK_TEXT = "Acknowledgment RA:66:77:88:99:aa:bb \n";

std::string radiotap(std::initializer_list<const char *> parts, const packet_options &o = {})
{
    return print_packet(DLT_IEEE802_11_RADIO, frame(parts), o);
}

} // namespace

TEST(Radiotap, Fields)
{
    struct {
        std::vector<uint8_t> f;
        const char *expect;
    } cases[] = {
        // Flags with FCS, rate, channel, signal: the beacon's last 4 bytes
        // are its FCS.
        {hex_bytes(vec::rt_basic), "2.0 Mb/s 2412 MHz 11b -60dBm signal Beacon (home) ESS\n"},
        {hex_bytes(vec::rt_mcs),
         "1234us tsft -40dBm signal -95dBm noise 150.0 Mb/s MCS 7 40 MHz short GI "
         "Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // Header padding flag, A-MPDU status (nothing), VHT users: the QoS
        // header is padded from 26 to 28 bytes.
        {hex_bytes(vec::rt_vht),
         "5180 MHz 11a User 0 MCS 9 LDPC FEC User 3 MCS 2 LDPC FEC 80 MHz short GI IP "
         "10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 4\n"},
        // A second presence word: bit 33 has no size, the walk stops there.
        {hex_bytes(vec::rt_ext), "22.0 Mb/s [bit 33] Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // Built by hand from here on. FHSS, lock quality, both attenuations
        // (2 bytes each, so the dBm power is the byte after them), power,
        // antenna, dB signal and noise, RX flags.
        {frame({"0000 1600 907f0000 0102 3400 0500 0300 0f 01 30 05 0000", ACK}),
         "fhset 1 fhpat 2 52 sq -5 tx power -3dB tx attenuation 15dBm tx power antenna 1 48dB "
         "signal 5dB noise Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // Rate 0x85 is an MCS index.
        {frame({"0000 0900 04000000 85", ACK}), "MCS 5 Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // Bit 15 after a lower field: the walk stops, the frame follows.
        {frame({"0000 0900 04800000 02", ACK}), "1.0 Mb/s [bit 15] Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // Channel and XChannel: the channel once, from XChannel.
        {frame({"0000 1400 08000400 8509 a000 40010200 3c14 24 14", ACK}),
         "5180 MHz 11a ht/40+ Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // A vendor namespace skipped, then back to radiotap for the signal.
        {frame({"0000 1b00 040000c0 010000a0 20000000 0c 00 001122 01 0200 aabb c4", ACK}),
         "6.0 Mb/s -60dBm signal Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // A skip length past the header ends the walk; the frame is printed.
        {frame({"0000 1b00 040000c0 010000a0 20000000 0c 00 001122 01 ff00 aabb c4", ACK}),
         "6.0 Mb/s Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // A vendor namespace field cut by the header's end.
        {frame({"0000 1000 040000c0 01000000 0c 00 0011", ACK}),
         "6.0 Mb/s [|802.11]Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // A field that does not fit in the header.
        {frame({"0000 0900 01000000 00", ACK}), "[|802.11]Acknowledgment RA:66:77:88:99:aa:bb \n"},
        // The last presence word says another follows beyond the header.
        {frame({"0000 0800 00000080", ACK}), "[|802.11]\n"},
        {frame({"0000 0600 0000", ACK}), "[|802.11]\n"},
        {frame({"0000 4000 00000000", ACK}), "[|802.11]\n"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(print_packet(DLT_IEEE802_11_RADIO, c.f, {}), c.expect);
}

// The MCS text and the HT rate table, up to the first index past it.
TEST(Radiotap, McsRates)
{
    struct {
        const char *mcs; // known, flags, index
        const char *expect;
    } cases[] = {
        {"07 05 07", "150.0 Mb/s MCS 7 40 MHz short GI "},
        {"07 00 00", "6.5 Mb/s MCS 0 20 MHz long GI "},
        {"03 00 20", "MCS 32 20 MHz "}, // no rate at 20 MHz
        {"03 01 20", "6.0 Mb/s MCS 32 40 MHz "},
        {"07 05 20", "6.7 Mb/s MCS 32 40 MHz short GI "},
        {"07 01 21", "81.0 Mb/s MCS 33 40 MHz long GI "},
        {"07 05 4c", "495.0 Mb/s MCS 76 40 MHz short GI "},
        {"07 00 4c", "214.5 Mb/s MCS 76 20 MHz long GI "},
        {"07 05 4d", "MCS 77 40 MHz short GI "},
        {"02 00 07", "MCS 7 "},                                  // no bandwidth, no guard interval
        {"05 00 07", "20 MHz long GI "},                         // index not known
        {"3f 5c 00", "7.2 Mb/s MCS 0 20 MHz short GI greenfield LDPC FEC RX-STBC2 "},
        {"38 00 00", "mixed BCC FEC RX-STBC0 "},
        {"01 02 00", "20 MHz (L) "},
        {"01 03 00", "20 MHz (U) "},
    };
    for (const auto &c : cases)
        EXPECT_EQ(radiotap({"0000 0b00 00000800", c.mcs, ACK}),
                  std::string(c.expect) + ACK_TEXT)
            << c.mcs;
    EXPECT_FLOAT_EQ(ht_rate_table[0][0], 6.5f);
    EXPECT_FLOAT_EQ(ht_rate_table[31][3], 600.0f);
    EXPECT_FLOAT_EQ(ht_rate_table[76][1], 238.3f);
}

TEST(Radiotap, ChannelText)
{
    struct {
        uint32_t flags;
        uint32_t present;
        const char *expect;
    } cases[] = {
        {0x00a0, 0, "2412 MHz 11b "},
        {0x00c0, 0, "2412 MHz 11g "},
        {0x0480, 0, "2412 MHz 11g "},
        {0x40c0, 0, "2412 MHz 11g/10Mhz "},
        {0x80c0, 0, "2412 MHz 11g/5Mhz "},
        {0x0880, 0, "2412 MHz FHSS "},
        {0x0140, 0, "2412 MHz 11a "},
        {0x4140, 0, "2412 MHz 11a/10Mhz "},
        {0x8140, 0, "2412 MHz 11a/5Mhz "},
        {0x00b0, 0, "2412 MHz 11b Turbo "},
        {0x100a0, 0, "2412 MHz 11b ht/20 "},
        {0x400c0, 0, "2412 MHz 11g ht/40- "},
        {0x200c0, 0, "2412 MHz 11g ht/40+ "},
        {0x300c0, 0, "2412 MHz 11g ht/20 "},
        {0x200c0, 1u << 19, "2412 MHz 11n ht/40+ "},
        {0, 0, "2412 MHz "},
    };
    for (const auto &c : cases) {
        captured_context cc;
        print_chaninfo(&cc.ctx, 2412, c.flags, c.present);
        EXPECT_EQ(cc.text, c.expect) << std::hex << c.flags;
    }
}

TEST(Radiotap, HeaderLengthAndFcsInTheDump)
{
    // -x after the headers: the beacon body and its FCS; the radiotap and
    // 802.11 headers are taken.
    packet_options x;
    x.hex_dump = 1;
    EXPECT_EQ(print_packet(DLT_IEEE802_11_RADIO, hex_bytes(vec::rt_basic), x),
              "2.0 Mb/s 2412 MHz 11b -60dBm signal Beacon (home) ESS\n"
              "\t0x0000:  0000 0000 0000 0000 6400 0100 0004 686f\n"
              "\t0x0010:  6d65 90a4 ae4e\n");
}

TEST(RadioHeaders, AvsAndPrism)
{
    EXPECT_EQ(print_packet(DLT_IEEE802_11_RADIO_AVS, hex_bytes(vec::avs), {}), ACK_TEXT);
    EXPECT_EQ(print_packet(DLT_PRISM_HEADER, hex_bytes(vec::prism), {}), ACK_TEXT);
    // A Prism capture whose first word marks an AVS header.
    std::vector<uint8_t> avs_in_prism = hex_bytes(vec::avs);
    avs_in_prism[0] = 0x80;
    avs_in_prism[1] = 0x21;
    avs_in_prism[2] = 0x10;
    avs_in_prism[3] = 0x01;
    EXPECT_EQ(print_packet(DLT_PRISM_HEADER, avs_in_prism, {}), ACK_TEXT);
    avs_in_prism[3] = 0x02;
    EXPECT_EQ(print_packet(DLT_PRISM_HEADER, avs_in_prism, {}), ACK_TEXT);
    struct {
        int dlt;
        std::vector<uint8_t> f;
    } short_cases[] = {
        {DLT_IEEE802_11_RADIO_AVS, frame({"80211001 00000004", ACK})}, // length below 8
        {DLT_IEEE802_11_RADIO_AVS, frame({"80211001 00000100", ACK})}, // past the capture
        {DLT_IEEE802_11_RADIO_AVS, frame({"802110"})},
        {DLT_PRISM_HEADER, frame({"000000"})},
        {DLT_PRISM_HEADER, frame({"00000044", ACK})},
    };
    for (const auto &c : short_cases)
        EXPECT_EQ(print_packet(c.dlt, c.f, {}), "[|802.11]\n");
}
