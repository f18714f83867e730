// NetFlow under -T cnfp: versions 1, 5 (48-byte records) and 6 (52) from
// scapy and dpkt, names and numbers of protocols, other versions, records
// bounded by the datagram, and truncation.
#include <gtest/gtest.h>

#include "quillon_printers_app/sflow_builders.h"
#include "printer_support/no-host-names.h"
#include "quillon_printers_app/vectors/cnfp_vectors.h"

namespace {

std::string text(const bytes_t &frame, packet_options o, size_t caplen = (size_t)-1)
{
    std::string s = print_packet(RAW_IP, frame, o, caplen == (size_t)-1 ? frame.size() : caplen);
    const std::string head = "IP 10.0.0.1.2055 > 10.0.0.2.2055: ";
    if (s.compare(0, head.size(), head) != 0)
        return "(no head) " + s;
    return s.substr(head.size(), s.size() - head.size() - 1);
}

const std::string V5_RECORDS = "\n  started 0.010, last 0.020"
                               "\n    192.0.2.1/24:64500:53 > 198.51.100.2/16:64501:5353 >> 10.0.0.254"
                               "\n    udp tos 8, 3 (300 octets) "
                               "\n  started 0.030, last 0.030"
                               "\n    192.0.2.9/32:0:1 > 198.51.100.9/0:0:2 >> 0.0.0.0"
                               "\n    tcp S tos 0, 1 (40 octets) ";

// Without -n the protocols print as names; the hosts stay numbers.
class Cnfp : public testing::Test {
    no_host_names names;
};

} // namespace

TEST_F(Cnfp, ExportsOfEachVersion)
{
    EXPECT_EQ(text(hex_bytes(NETFLOW_V1), opts().T(PACKET_TYPE_CNFP).n(0)),
              "NetFlow v1, 123.456 uptime, 1700000000.000000005,  1 recs"
              "\n  started 1.000, last 2.500"
              "\n    192.0.2.1:1234 > 198.51.100.2:80 >> 10.0.0.254"
              "\n    tcp SA tos 0, 10 (1500 octets) ");
    EXPECT_EQ(text(hex_bytes(NETFLOW_V5), opts().T(PACKET_TYPE_CNFP).n(0)),
              "NetFlow v5, 60.001 uptime, 1700000001.000000007, #42,  2 recs" + V5_RECORDS);
    EXPECT_EQ(text(hex_bytes(NETFLOW_V6), opts().T(PACKET_TYPE_CNFP).n(0)),
              "NetFlow v6, 0.999 uptime, 1700000002.000000009, #77,  1 recs"
              "\n  started 0.100, last 0.200"
              "\n    192.0.2.1/8:1:1000 > 198.51.100.2/9:2:2000 >> 10.0.0.254"
              "\n    tcp FA tos 0, 5 (500 octets) (20<>8 encaps)");
    // -n: protocol numbers.
    std::string n = text(hex_bytes(NETFLOW_V5), opts().T(PACKET_TYPE_CNFP));
    EXPECT_NE(n.find("\n    17 tos 8, 3 (300 octets) "), std::string::npos) << n;
    EXPECT_NE(n.find("\n    6 S tos 0, 1 (40 octets) "), std::string::npos) << n;
    // Without -T cnfp the port is not NetFlow's.
    EXPECT_EQ(text(hex_bytes(NETFLOW_V5), packet_options()), "UDP, length 120");
}

TEST_F(Cnfp, OtherVersionsCountsAndBounds)
{
    auto export_of = [](uint16_t version, uint16_t count, const bytes_t &rest) {
        return udp4(2055, 2055, cat({be16(version), be16(count), zeros(version == 1 ? 12 : 20), rest}));
    };
    EXPECT_EQ(text(udp4(2055, 2055, {0, 9, 0, 0}), opts().T(PACKET_TYPE_CNFP).n(0)), "NetFlow v9");
    EXPECT_EQ(text(udp4(2055, 2055, {0, 10}), opts().T(PACKET_TYPE_CNFP).n(0)), "NetFlow va");
    EXPECT_EQ(text(udp4(2055, 2055, {0}), opts().T(PACKET_TYPE_CNFP).n(0)), "[|cnfp]");
    EXPECT_EQ(text(export_of(5, 0, {}), opts().T(PACKET_TYPE_CNFP).n(0)), "NetFlow v5, 0.000 uptime, 0.000000000, #0,  0 recs");
    EXPECT_EQ(text(export_of(5, 1, zeros(20)), opts().T(PACKET_TYPE_CNFP).n(0)), "NetFlow v5, 0.000 uptime, 0.000000000, #0,  1 recs[|cnfp]");
    EXPECT_EQ(text(export_of(1, 0, {}), opts().T(PACKET_TYPE_CNFP).n(0)).substr(0, 12), "NetFlow v1, ");
    // One record of each size, and one byte short of it.
    for (uint16_t version : {1, 6}) {
        size_t size = version == 1 ? 48 : 52;
        std::string whole = text(export_of(version, 1, zeros(size)), opts().T(PACKET_TYPE_CNFP).n(0));
        EXPECT_EQ(whole.find("[|cnfp]"), std::string::npos) << whole;
        EXPECT_NE(whole.find("\n  started 0.000, last 0.000"), std::string::npos) << whole;
        std::string cut = text(export_of(version, 1, zeros(size - 1)), opts().T(PACKET_TYPE_CNFP).n(0));
        EXPECT_EQ(cut.substr(cut.size() - 14), " 1 recs[|cnfp]") << cut;
    }
    // Three records announced, two there.
    bytes_t v5 = hex_bytes(NETFLOW_V5);
    bytes_t three(v5.begin() + 28, v5.end());
    three[3] = 3;
    EXPECT_EQ(text(udp4(2055, 2055, three), opts().T(PACKET_TYPE_CNFP).n(0)),
              "NetFlow v5, 60.001 uptime, 1700000001.000000007, #42,  3 recs" + V5_RECORDS + "[|cnfp]");
    // A record in the IP packet's trailer, outside the datagram, is not read.
    bytes_t body(v5.begin() + 28, v5.end() - 48);
    body[3] = 2;
    bytes_t record(v5.end() - 48, v5.end());
    std::string t = text(udp4(2055, 2055, body, record), opts().T(PACKET_TYPE_CNFP).n(0));
    EXPECT_EQ(t.substr(t.size() - 7), "[|cnfp]") << t;
    EXPECT_EQ(t.find("192.0.2.9"), std::string::npos) << t;
}

TEST_F(Cnfp, TruncationSweepOfATwoRecordExport)
{
    bytes_t frame = hex_bytes(NETFLOW_V5);
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().T(PACKET_TYPE_CNFP).n(0));
    const size_t start = 28;
    for (size_t n = start; n < frame.size(); n++)
        EXPECT_NE(lines[n].find("[|cnfp]"), std::string::npos) << n << ": " << lines[n];
    // A cut right after the first record keeps it printed.
    EXPECT_NE(lines[start + 24 + 48].find("(300 octets) [|cnfp]"), std::string::npos) << lines[start + 72];
}
