// LWAPP control and data frames over UDP, written from their layouts.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

namespace {

std::string after_udp(const std::string &line)
{
    size_t at = line.find(": ");
    return at == std::string::npos ? line : line.substr(at + 2);
}

const bytes_t AP_MAC = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};

// Transport header: version 0, radio 2, control bit, fragment 7.
bytes_t transport(uint8_t flags, uint16_t length, uint8_t first = 0x10) { return cat({{(uint8_t)(first | flags), 7}, be16(length), be16(0)}); }

// Two control messages: a discovery request with 4 bytes, type 7 empty.
const bytes_t MESSAGES = cat({{1, 3}, be16(4), be32(0x01020304), {9, 9, 9, 9}, {7, 4}, be16(0), be32(0)});

} // namespace

TEST(Lwapp, ControlFramesByDirectionAndVerbosity)
{
    bytes_t to_ap_port = udp4(40000, 12223, cat({AP_MAC, transport(0x04, 20), MESSAGES}));
    EXPECT_EQ(after_udp(print_packet(RAW_IP, to_ap_port, opts())),
              "LWAPPv0, Control frame, Flags [Control Bit], length 32\n");
    EXPECT_EQ(after_udp(print_packet(RAW_IP, to_ap_port, opts().v())),
              "LWAPPv0, Control frame, Radio-id 2, Flags [Control Bit], Frag-id 7, length 20"
              "\n\tAP identity: 00:11:22:33:44:55"
              "\n\t  Msg type: Discovery req (1), Seqnum: 3, Msg len: 4, Session: 0x01020304"
              "\n\t  Msg type: Unknown (7), Seqnum: 4, Msg len: 0, Session: 0x00000000\n");
    // From the port: no identity; a header length of 0 ends after the line.
    bytes_t from_port = udp4(12223, 40000, cat({transport(0x05, 0), MESSAGES}));
    EXPECT_EQ(after_udp(print_packet(RAW_IP, from_port, opts().v())),
              "LWAPPv0, Control frame, Radio-id 2, Flags [Last Fragment Bit, Control Bit], Frag-id 7, length 0\n");
    // The walk stops once the header's length is used up, though more is
    // captured.
    bytes_t short_length = udp4(12223, 40000, cat({transport(0x04, 8), MESSAGES}));
    EXPECT_EQ(after_udp(print_packet(RAW_IP, short_length, opts().v())),
              "LWAPPv0, Control frame, Radio-id 2, Flags [Control Bit], Frag-id 7, length 8"
              "\n\t  Msg type: Discovery req (1), Seqnum: 3, Msg len: 4, Session: 0x01020304\n");
    // A header length past the datagram: the walk stops at the UDP end.
    bytes_t long_length = udp4(12223, 40000, cat({transport(0x04, 400), MESSAGES}));
    EXPECT_EQ(after_udp(print_packet(RAW_IP, long_length, opts().v())),
              "LWAPPv0, Control frame, Radio-id 2, Flags [Control Bit], Frag-id 7, length 400"
              "\n\t  Msg type: Discovery req (1), Seqnum: 3, Msg len: 4, Session: 0x01020304"
              "\n\t  Msg type: Unknown (7), Seqnum: 4, Msg len: 0, Session: 0x00000000"
              "\n\t\t packet exceeded snapshot\n");
    EXPECT_EQ(after_udp(print_packet(RAW_IP, udp4(12223, 40000, cat({transport(0, 0, 0x40), MESSAGES})), opts().v())),
              "LWAPP version 1 packet not supported\n");
}

TEST(Lwapp, DataFramesDumpWhatTheLengthCounts)
{
    const bytes_t frame = {0x41, 0x42, 0x43, 0x44};
    struct {
        uint16_t length;      // the header's length field
        std::string dump;     // what follows the header line
    } cases[] = {
        {4, "\n\t0x0000:  4142 4344"},
        {2, "\n\t0x0000:  4142"},             // below 6: still its own count
        {400, "\n\t0x0000:  4142 4344"},     // never past the datagram
    };
    for (const auto &k : cases) {
        bytes_t p = udp4(12222, 40000, cat({transport(0, k.length), frame}));
        EXPECT_EQ(after_udp(print_packet(RAW_IP, p, opts().v())),
                  "LWAPPv0, Data frame, Radio-id  2, Flags [none], Frag-id  7, length " + std::to_string(k.length) +
                      k.dump + "\n")
            << k.length;
        EXPECT_EQ(after_udp(print_packet(RAW_IP, p, opts())), "LWAPPv0, Data frame, Flags [none], length 10\n");
    }
}

TEST(Lwapp, TruncationSweep)
{
    bytes_t control = udp4(40000, 12223, cat({AP_MAC, transport(0x04, 20), MESSAGES}));
    bytes_t data = udp4(12222, 40000, cat({transport(0, 4), {1, 2, 3, 4}}));
    for (const bytes_t &p : {control, data}) {
        auto lines = truncation_sweep(RAW_IP, p, opts().v());
        // A cut header shows the marker; a later cut shows it or prints,
        // but for a shorter dump, what the whole datagram prints.
        for (size_t n = 28; n < p.size(); n++) {
            bool marked = lines[n].find("\n\t\t packet exceeded snapshot") != std::string::npos;
            if (n < 34) {
                EXPECT_TRUE(marked) << n << ": " << lines[n];
            } else if (!marked) {
                EXPECT_EQ(text_without_dump(lines[n]), text_without_dump(lines.back())) << n;
            }
        }
    }
}
