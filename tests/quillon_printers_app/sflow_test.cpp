// sFlow: header lines for IPv4 and IPv6 agents, each sample kind with its
// records, the indexes above 4095, records bounded by their sample, and
// truncation.
#include <gtest/gtest.h>

#include "quillon_printers_app/sflow_builders.h"

namespace {

const bytes_t RAW_PACKET = sflow_record(1, words32({1, 1514, 4, 128}));
const bytes_t ETHER_FRAME = sflow_record(2, cat({be32(64), zeros(16), be32(0x0800)}));
const bytes_t SWITCH = sflow_record(1001, words32({10, 1, 20, 2}));
const bytes_t UNKNOWN_TYPE = sflow_record(77, {0xde, 0xad, 0xbe, 0xef});
const bytes_t OTHER_ENTERPRISE = sflow_record(0x00001002, {1, 2, 3, 4});
const bytes_t IPV4_DATA = sflow_record(3, zeros(8));

bytes_t flow_sample(uint32_t source, const std::vector<bytes_t> &records)
{
    bytes_t body = words32({7, source, 256, 1000, 0, 3, 4, (uint32_t)records.size()});
    for (const bytes_t &r : records)
        body = cat({body, r});
    return sflow_sample(1, body);
}

const bytes_t GENERIC = sflow_record(1, words32({2, 6, 0, 1000000000, 1, 3, 0, 5000, 10, 11, 12, 13, 14, 15,
                                                  0, 6000, 20, 21, 22, 23, 24, 1}));
const bytes_t ETHERNET = sflow_record(2, words32({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
const bytes_t BASEVG = sflow_record(4, words32({1, 0, 2, 3, 0, 4, 5, 6, 7, 8, 9, 0, 10, 11, 0, 12, 0, 13, 0, 14}));
const bytes_t VLAN = sflow_record(5, words32({100, 0, 2, 3, 4, 5, 6}));
const bytes_t PROCESSOR = sflow_record(1001, words32({10, 20, 30, 0, 4096, 0, 1024}));

bytes_t counter_sample(uint32_t source, const std::vector<bytes_t> &records)
{
    bytes_t body = words32({8, source, (uint32_t)records.size()});
    for (const bytes_t &r : records)
        body = cat({body, r});
    return sflow_sample(2, body);
}

} // namespace

const std::string FLOW_RECORDS =
    "\n\t    enterprise 0 Raw packet (1) length 16"
    "\n\t      protocol Ethernet (1), length 1514, stripped bytes 4, header_size 128"
    "\n\t    enterprise 0 Ethernet frame (2) length 24"
    "\n\t      frame len 64, type 2048"
    "\n\t    enterprise 0 Extended Switch data (1001) length 16"
    "\n\t      src vlan 10, src pri 1, dst vlan 20, dst pri 2"
    "\n\t    enterprise 0 Unknown (77) length 4";
const std::string FLOW_TAIL = "\n\t    enterprise 1 Unknown (2) length 4"
                              "\n\t    enterprise 0 IPv4 Data (3) length 8";

TEST(Sflow, FlowSampleAndItsRecords)
{
    // Source id: type 1 in the top byte, index 291; then index 5000, above
    // the 12 bits.
    bytes_t d = cat({sflow_header(1), flow_sample(1u << 24 | 291, {RAW_PACKET, ETHER_FRAME, SWITCH,
                                                                  UNKNOWN_TYPE, OTHER_ENTERPRISE, IPV4_DATA})});
    const std::string head = "sFlowv5, IPv4 agent 10.0.0.9, agent-id 1, seqnum 100, uptime 5000, samples 1, "
                             "length 188\n\tflow sample (1), length 152, seqnum 7, type 1, idx 291, rate 256, "
                             "pool 1000, drops 0, input 3 output 4 records 6";
    EXPECT_EQ(udp_text(d, opts().K()), "sFlowv5, IPv4 agent 10.0.0.9, agent-id 1, length 188");
    // The record of an unknown type is dumped at -v only.
    EXPECT_EQ(udp_text(d, opts().v().K()), head + FLOW_RECORDS + "\n\t\t0x0000:  dead beef" + FLOW_TAIL);
    EXPECT_EQ(udp_text(d, opts().v(2).K()), head + FLOW_RECORDS + FLOW_TAIL);
    bytes_t big = cat({sflow_header(1), flow_sample(2u << 24 | 5000, {})});
    EXPECT_NE(udp_text(big, opts().v().K()).find(", type 2, idx 5000, rate 256"), std::string::npos);

    // Three records announced, two there.
    bytes_t three = cat({sflow_header(1), sflow_sample(1, cat({words32({7, 1, 256, 1000, 0, 3, 4, 3}),
                                                                 RAW_PACKET, SWITCH}))});
    std::string s = udp_text(three, opts().v().K());
    const std::string tail = "\n\t      src vlan 10, src pri 1, dst vlan 20, dst pri 2[|SFLOW]";
    ASSERT_GT(s.size(), tail.size());
    EXPECT_EQ(s.substr(s.size() - tail.size()), tail);
}

TEST(Sflow, CounterSampleOfAnIpv6Agent)
{
    // An IPv6 agent: a 16-byte address, and the samples 12 bytes later.
    bytes_t agent6 = cat({be16(0x2001), be16(0x0db8), zeros(11), {9}});
    bytes_t d = cat({sflow_header(1, agent6), counter_sample(5000, {GENERIC, ETHERNET, BASEVG, VLAN, PROCESSOR})});
    EXPECT_EQ(udp_text(d, opts().K()), "sFlowv5, IPv6 agent 2001:db8::9, agent-id 1, length 376");
    EXPECT_EQ(udp_text(d, opts().v().K()),
              "sFlowv5, IPv6 agent 2001:db8::9, agent-id 1, seqnum 100, uptime 5000, samples 1, length 376"
              "\n\tcounter sample (2), length 328, seqnum 8, type 0, idx 5000, records 5"
              "\n\t    enterprise 0, Generic counter (1) length 88"
              "\n\t      ifindex 2, iftype 6, ifspeed 1000000000, ifdirection 1 (full-duplex)"
              "\n\t      ifstatus 3, adminstatus: up, operstatus: up"
              "\n\t      In octets 5000, unicast pkts 10, multicast pkts 11, broadcast pkts 12, discards 13"
              "\n\t      In errors 14, unknown protos 15"
              "\n\t      Out octets 6000, unicast pkts 20, multicast pkts 21, broadcast pkts 22, discards 23"
              "\n\t      Out errors 24, promisc mode 1"
              "\n\t    enterprise 0, Ethernet counter (2) length 52"
              "\n\t      align errors 1, fcs errors 2, single collision 3, multiple collision 4, test error 5"
              "\n\t      deferred 6, late collision 7, excessive collision 8, mac trans error 9"
              "\n\t      carrier error 10, frames too long 11, mac receive errors 12, symbol errors 13"
              "\n\t    enterprise 0, 100 BaseVG counter (4) length 80"
              "\n\t      in high prio frames 1, in high prio octets 2"
              "\n\t      in norm prio frames 3, in norm prio octets 4"
              "\n\t      in ipm errors 5, oversized 6, in data errors 7, null addressed frames 8"
              "\n\t      out high prio frames 9, out high prio octets 10, trans into frames 11"
              "\n\t      in hc high prio octets 12, in hc norm prio octets 13, out hc high prio octets 14"
              "\n\t    enterprise 0, Vlan counter (5) length 28"
              "\n\t      vlan_id 100, octets 2, unicast_pkt 3, multicast_pkt 4, broadcast_pkt 5, discards 6"
              "\n\t    enterprise 0, Processor counter (1001) length 28"
              "\n\t      5sec 10, 1min 20, 5min 30, total_mem 4096, total_mem 1024");
    // A counter record of enterprise 1 is named Unknown and not decoded.
    bytes_t other = cat({sflow_header(1), counter_sample(1, {sflow_record(0x00001002, zeros(52))})});
    std::string s = udp_text(other, opts().v().K());
    EXPECT_EQ(s.substr(s.find("\n\t    ")), "\n\t    enterprise 1, Unknown (2) length 52");
}

TEST(Sflow, ExpandedAndOtherSamples)
{
    bytes_t d = cat({sflow_header(2), sflow_sample(3, words32({1, 2, 70000, 256, 100, 0, 0, 3, 0, 4, 0})),
                     sflow_sample(4, words32({1, 2, 70000, 1})), VLAN});
    EXPECT_EQ(udp_text(d, opts().v().K()),
              "sFlowv5, IPv4 agent 10.0.0.9, agent-id 1, seqnum 100, uptime 5000, samples 2, length 140"
              "\n\texpanded flow sample (3), length 44, seqnum 1, type 2, idx 70000, rate 256, pool 100, "
              "drops 0, records 0"
              "\n\texpanded counter sample (4), length 16, seqnum 1, type 2, idx 70000, records 1[|SFLOW]");
    // The records are read inside their sample: the one the counter sample
    // announces lies after it, and is not taken.
    bytes_t inside = cat({sflow_header(1), sflow_sample(4, cat({words32({1, 2, 70000, 1}), VLAN}))});
    EXPECT_NE(udp_text(inside, opts().v().K()).find("records 1\n\t    enterprise 0, Vlan counter (5) length 28"),
              std::string::npos);

    bytes_t seven = cat({sflow_header(1), sflow_sample(7, {1, 2, 3, 4})});
    const std::string head = "sFlowv5, IPv4 agent 10.0.0.9, agent-id 1, seqnum 100, uptime 5000, samples 1, "
                             "length 40\n\tUnknown (7), length 4,";
    EXPECT_EQ(udp_text(seven, opts().v().K()), head + "\n\t    0x0000:  0102 0304");
    EXPECT_EQ(udp_text(seven, opts().v(2).K()), head);
    EXPECT_EQ(udp_text(sflow_header(0, {10, 0, 0, 9}, 4), opts().v().K()), "sFlow version 4 packet not supported");
    // A sample longer than the datagram, and a sample of length 0.
    EXPECT_EQ(udp_text(cat({sflow_header(1), be32(1), be32(100), zeros(8)}), opts().v().K()),
              "sFlowv5, IPv4 agent 10.0.0.9, agent-id 1, seqnum 100, uptime 5000, samples 1, length 44"
              "\n\tflow sample (1), length 100,[|SFLOW]");
    EXPECT_EQ(udp_text(cat({sflow_header(2), be32(2), be32(0), zeros(8)}), opts().v().K()),
              "sFlowv5, IPv4 agent 10.0.0.9, agent-id 1, seqnum 100, uptime 5000, samples 2, length 44"
              "\n\tcounter sample (2), length 0,");
    packet_options q = opts().K();
    q.quiet = 1;
    EXPECT_EQ(udp_text(seven, q), "UDP, length 40");
}

TEST(Sflow, TruncationSweepOfAFlowSample)
{
    bytes_t d = cat({sflow_header(1), flow_sample(1u << 24 | 291, {RAW_PACKET, ETHER_FRAME, SWITCH})});
    bytes_t frame = udp4(6343, 6343, d);
    std::vector<std::string> lines = truncation_sweep(RAW_IP, frame, opts().v().K());
    for (size_t n = 28; n < frame.size(); n++)
        EXPECT_NE(lines[n].find("[|SFLOW]"), std::string::npos) << n << ": " << lines[n];
    EXPECT_EQ(lines[frame.size()].find("[|"), std::string::npos);
}

// Each sample and record read as whole words: at its size the fields
// print, one byte short (the sample's end) it is cut; a read of one word
// more or less than the size would change one of the two.
TEST(Sflow, FixedSizesAtTheirLimits)
{
    struct {
        uint32_t sample; // 1, 3: flow; 2, 4: counter
        uint32_t record; // 0: the sample's own fixed part
        size_t size;
        const char *field; // a text the whole one prints
    } cases[] = {
        {1, 0, 32, "records 0"},     {2, 0, 12, "records 0"},     {3, 0, 44, "records 0"},
        {4, 0, 16, "records 0"},     {2, 1, 88, "promisc mode 0"}, {2, 2, 52, "symbol errors 0"},
        {2, 4, 80, "out hc high prio octets 0"}, {2, 5, 28, "discards 0"},
        {2, 1001, 28, "total_mem 0"}, {1, 1, 16, "header_size 0"}, {1, 2, 24, "frame len 0, type 0"},
        {1, 1001, 16, "dst pri 0"},
    };
    for (const auto &k : cases) {
        for (size_t n : {k.size, k.size - 1}) {
            bytes_t body;
            if (k.record == 0) {
                body = zeros(n);
            } else {
                size_t head = k.sample == 1 ? 32 : 12;
                body = zeros(head);
                body[head - 1] = 1; // one record
                body = cat({body, be32(k.record), be32((uint32_t)n), zeros(n)});
            }
            std::string s = udp_text(cat({sflow_header(1), sflow_sample(k.sample, body)}), opts().v().K());
            std::string what = std::to_string(k.sample) + "/" + std::to_string(k.record) + " of " + std::to_string(n);
            if (n == k.size) {
                EXPECT_NE(s.find(k.field), std::string::npos) << what << "\n" << s;
                EXPECT_EQ(s.find("[|SFLOW]"), std::string::npos) << what << "\n" << s;
            } else {
                EXPECT_EQ(s.find(k.field), std::string::npos) << what << "\n" << s;
                EXPECT_EQ(s.substr(s.size() - 8), "[|SFLOW]") << what << "\n" << s;
            }
        }
    }
    // A record whose length runs one byte past its sample.
    bytes_t body = cat({words32({8, 1, 1}), be32(5), be32(29), words32({100, 0, 2, 3, 4, 5, 6})});
    EXPECT_EQ(udp_text(cat({sflow_header(1), sflow_sample(2, body)}), opts().v().K()),
              "sFlowv5, IPv4 agent 10.0.0.9, agent-id 1, seqnum 100, uptime 5000, samples 1, length 84"
              "\n\tcounter sample (2), length 48, seqnum 8, type 0, idx 1, records 1"
              "\n\t    enterprise 0, Vlan counter (5) length 29[|SFLOW]");
}
