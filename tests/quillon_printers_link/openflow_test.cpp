// OpenFlow 1.0: golden text of each message type at the verbosities where
// it changes, the segment walk and length rules, the structures' own rules
// (match wildcards, action and queue lengths, port state), Big Switch
// Networks extensions, and short captures.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "quillon_printers_link/openflow_support.h"
#include "quillon_printers_link/vectors/openflow_vectors.h"

using namespace oft;

TEST(OpenFlow, MessagesAtEachVerbosity)
{
    struct {
        const char *msg;
        int verbose;
        std::string expect;
    } cases[] = {
        {OF_HELLO, 1, "\n\tversion 1.0, type HELLO, length 8, xid 0x00000001"},
        {OF_ECHO_REQUEST, 0, "\n\tversion 1.0, type ECHO_REQUEST, length 12, xid 0x00000002"},
        {OF_ECHO_REQUEST, 1, "\n\tversion 1.0, type ECHO_REQUEST, length 12, xid 0x00000002\n\t data (4 octets)"},
        {OF_ECHO_REQUEST, 2,
         "\n\tversion 1.0, type ECHO_REQUEST, length 12, xid 0x00000002\n\t data (4 octets)\n\t  0x0000:  7069 "
         "6e67                                ping"},
        {OF_ERROR, 1,
         "\n\tversion 1.0, type ERROR, length 20, xid 0x00000003\n\t type BAD_REQUEST, code BAD_LEN\n\t data (8 "
         "octets)"},
        {OF_FEATURES_REQUEST, 1, "\n\tversion 1.0, type FEATURES_REQUEST, length 8, xid 0x00000004"},
        {OF_FEATURES_REPLY, 1,
         "\n\tversion 1.0, type FEATURES_REPLY, length 80, xid 0x00000004\n\t dpid 0x1122334455667788, n_buffers "
         "256, n_tables 2\n\t capabilities 0x000000c7 (FLOW_STATS, TABLE_STATS, PORT_STATS, QUEUE_STATS, "
         "ARP_MATCH_IP)\n\t actions 0x00000fff (OUTPUT, SET_VLAN_VID, SET_VLAN_PCP, STRIP_VLAN, SET_DL_SRC, "
         "SET_DL_DST, SET_NW_SRC, SET_NW_DST, SET_NW_TOS, SET_TP_SRC, SET_TP_DST, ENQUEUE)\n\t  port_no 1, "
         "hw_addr 02:00:00:00:00:11, name 'eth1'"},
        {OF_SET_CONFIG, 1, "\n\tversion 1.0, type SET_CONFIG, length 12, xid 0x00000005\n\t flags FRAG_DROP, "
                           "miss_send_len 128"},
        {OF_PACKET_IN, 1,
         "\n\tversion 1.0, type PACKET_IN, length 68, xid 0x00000006\n\t buffer_id 0x00000100, total_len 0, "
         "in_port 1, reason NO_MATCH\n\t data (50 octets)"},
        {OF_PACKET_IN, 3,
         "\n\tversion 1.0, type PACKET_IN, length 68, xid 0x00000006\n\t buffer_id 0x00000100, total_len 0, "
         "in_port 1, reason NO_MATCH\n\t data (50 octets), frame decoding below\nIP 10.0.0.1.1000 > "
         "10.0.0.2.2000: UDP, length 8"},
        {OF_PACKET_OUT, 1,
         "\n\tversion 1.0, type PACKET_OUT, length 130, xid 0x00000007\n\t buffer_id 0xffffffff, in_port "
         "CONTROLLER\n\t action type OUTPUT, len 8, port CONTROLLER, max_len 128\n\t action type SET_VLAN_VID, "
         "len 8, vlan_vid 5\n\t action type SET_DL_SRC, len 16, dl_addr 02:00:00:00:00:99\n\t action type "
         "SET_NW_DST, len 8, nw_addr 10.9.9.9\n\t action type ENQUEUE, len 16, port 2, queue_id 7\n\t action "
         "type STRIP_VLAN, len 8\n\t data (50 octets)"},
        {OF_FLOW_MOD, 1,
         "\n\tversion 1.0, type FLOW_MOD, length 80, xid 0x00000008\n\t match in_port 1\n\t match dl_type "
         "0x0800\n\t match nw_proto 1\n\t match nw_src 10.0.0.0/24\n\t match icmp_type 8\n\t match icmp_code "
         "0\n\t cookie 0x0000000000000042, command ADD, idle_timeout 10, priority 100, buffer_id NONE, flags "
         "0x0001 (SEND_FLOW_REM)\n\t action type OUTPUT, len 8, port 2"},
        {OF_FLOW_REMOVED, 1,
         "\n\tversion 1.0, type FLOW_REMOVED, length 88, xid 0x00000009\n\t match in_port 1\n\t match dl_type "
         "0x0800\n\t match nw_proto 1\n\t match nw_src 10.0.0.0/24\n\t match icmp_type 8\n\t match icmp_code "
         "0\n\t cookie 0x0000000000000042, priority 100, reason DELETE, duration_sec 30, duration_nsec 5, "
         "idle_timeout 10, packet_count 7, byte_count 700"},
        {OF_PORT_STATUS, 2,
         "\n\tversion 1.0, type PORT_STATUS, length 64, xid 0x0000000a\n\t reason MODIFY\n\t  port_no 1, hw_addr "
         "02:00:00:00:00:11, name 'eth1'\n\t   config 0x00000001 (PORT_DOWN)\n\t   state 0x00000001 "
         "(LINK_DOWN)\n\t   curr 0x000002a0 (1GB_FD, COPPER, AUTONEG)\n\t   advertised 0x00000000\n\t   "
         "supported 0x000002a0 (1GB_FD, COPPER, AUTONEG)\n\t   peer 0x00000000"},
        {OF_PORT_MOD, 1,
         "\n\tversion 1.0, type PORT_MOD, length 32, xid 0x0000000b\n\t port_no 1, hw_addr 02:00:00:00:00:11\n\t "
         "config 0x00000021 (PORT_DOWN, NO_FWD)\n\t mask 0x00000021 (PORT_DOWN, NO_FWD)\n\t advertise 0x00000008 "
         "(100MB_FD)"},
        {OF_STATS_REQUEST_FLOW, 1,
         "\n\tversion 1.0, type STATS_REQUEST, length 56, xid 0x0000000c\n\t type FLOW, flags 0x0000\n\t "
         "table_id ALL, out_port NONE"},
        {OF_STATS_REQUEST_PORT, 1,
         "\n\tversion 1.0, type STATS_REQUEST, length 20, xid 0x0000000d\n\t type PORT, flags 0x0000\n\t port_no "
         "NONE"},
        {OF_STATS_REPLY_DESC, 1,
         "\n\tversion 1.0, type STATS_REPLY, length 1068, xid 0x0000000e\n\t type DESC, flags 0x0000\n\t  "
         "mfr_desc 'Nicira, Inc.'\n\t  hw_desc 'Open vSwitch'\n\t  sw_desc '2.17'\n\t  serial_num 'None'\n\t  "
         "dp_desc 'br0'"},
        {OF_STATS_REPLY_FLOW, 1,
         "\n\tversion 1.0, type STATS_REPLY, length 108, xid 0x0000000f\n\t type FLOW, flags 0x0000\n\t length "
         "96, table_id 0\n\t  match in_port 1\n\t  match dl_type 0x0800\n\t  match nw_proto 1\n\t  match nw_src "
         "10.0.0.0/24\n\t  match icmp_type 8\n\t  match icmp_code 0\n\t  duration_sec 3, duration_nsec 4, "
         "priority 100, idle_timeout 10, hard_timeout 0, cookie 0x0000000000000042, packet_count 2, byte_count "
         "200\n\t  action type OUTPUT, len 8, port 2"},
        {OF_STATS_REPLY_AGGREGATE, 1,
         "\n\tversion 1.0, type STATS_REPLY, length 36, xid 0x00000010\n\t type AGGREGATE, flags 0x0000\n\t "
         "packet_count 5, byte_count 500, flow_count 2"},
        {OF_STATS_REPLY_PORT, 1,
         "\n\tversion 1.0, type STATS_REPLY, length 116, xid 0x00000011\n\t type PORT, flags 0x0000\n\t  port_no 1"},
        {OF_STATS_REPLY_PORT, 2,
         "\n\tversion 1.0, type STATS_REPLY, length 116, xid 0x00000011\n\t type PORT, flags 0x0000\n\t  port_no "
         "1, rx_packets 1, tx_packets 2, rx_bytes 0, tx_bytes 0, rx_dropped 0, tx_dropped 0, rx_errors 0, "
         "tx_errors 0, rx_frame_err 0, rx_over_err 0, rx_crc_err 0, collisions 3"},
        {OF_QUEUE_GET_CONFIG_REPLY, 1,
         "\n\tversion 1.0, type QUEUE_GET_CONFIG_REPLY, length 40, xid 0x00000012\n\t port_no 1\n\t  queue_id 7, "
         "len 24"},
        {OF_QUEUE_GET_CONFIG_REPLY, 2,
         "\n\tversion 1.0, type QUEUE_GET_CONFIG_REPLY, length 40, xid 0x00000012\n\t port_no 1\n\t  queue_id 7, "
         "len 24\n\t   property MIN_RATE, len 16, rate 55.5%"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(of(c.msg, c.verbose), OF + c.expect + "\n") << c.msg << " -v" << c.verbose;
        // At verbosity 0 the header line alone.
        std::string head = c.expect.substr(0, c.expect.find('\n', 1));
        EXPECT_EQ(of(c.msg, 0), OF + head + "\n") << c.msg;
    }
    // Port 6653 as well.
    EXPECT_EQ(of(segment(OF_HELLO, 6653), 1), OF + "\n\tversion 1.0, type HELLO, length 8, xid 0x00000001\n");
}

TEST(OpenFlow, SegmentWalkAndLengthRules)
{
    std::string hello = "\n\tversion 1.0, type HELLO, length 8, xid 0x00000001";
    // Too short for a header; another version; a length below 8.
    EXPECT_EQ(of("01000004", 1), OF + " (invalid)\n");
    EXPECT_EQ(of("04 00 000c 00000009 41424344" + std::string(OF_HELLO), 1),
              OF + "\n\tversion unknown (0x04), type 0x00, length 12, xid 0x00000009" + hello + "\n");
    EXPECT_EQ(of("01 00 0006 00000009" + std::string(OF_HELLO), 1),
              OF + "\n\tversion unknown (0x01), type 0x00, length 6, xid 0x00000009 (invalid)\n");
    // A FEATURES_REQUEST of 12 bytes, then the next message after it.
    EXPECT_EQ(of(msg(5, "41424344") + OF_HELLO, 1),
              OF + "\n\tversion 1.0, type FEATURES_REQUEST, length 12, xid 0x00000001 (invalid)" + hello + "\n");
    // Types above 21 print their header only.
    EXPECT_EQ(of(msg(30, "41424344"), 1), OF + "\n\tversion 1.0, type invalid (0x1e), length 12, xid 0x00000001\n");
    // An ERROR of an unknown type; vendor names from both tables.
    EXPECT_EQ(of(msg(1, "0007 0003"), 1),
              OF + "\n\tversion 1.0, type ERROR, length 12, xid 0x00000001\n\t type invalid (0x0007), code invalid "
                   "(0x0003)\n");
    EXPECT_EQ(of(msg(4, "ff000002 0102"), 1),
              OF + "\n\tversion 1.0, type VENDOR, length 14, xid 0x00000001, vendor 0xff000002 (NoviFlow)\n\t data "
                   "(2 octets)\n");
    EXPECT_EQ(of(msg(4, "00002320"), 1),
              OF + "\n\tversion 1.0, type VENDOR, length 12, xid 0x00000001, vendor 0x00002320 (Nicira Networks)\n");
    // A PACKET_OUT whose actions are longer than the message.
    EXPECT_EQ(of(msg(13, "ffffffff 0001 0010") + OF_HELLO, 1),
              OF + "\n\tversion 1.0, type PACKET_OUT, length 16, xid 0x00000001\n\t buffer_id 0xffffffff, in_port "
                   "1 (invalid)" + hello + "\n");
    // Actions that end where the message ends, and one byte past it.
    EXPECT_EQ(of(msg(13, "ffffffff 0001 0008 0000 0008 0002 0000") + OF_HELLO, 1),
              OF + "\n\tversion 1.0, type PACKET_OUT, length 24, xid 0x00000001\n\t buffer_id 0xffffffff, in_port "
                   "1\n\t action type OUTPUT, len 8, port 2" + hello + "\n");
    EXPECT_EQ(of(msg(13, "ffffffff 0001 0009 0000 0008 0002 0000") + OF_HELLO, 1),
              OF + "\n\tversion 1.0, type PACKET_OUT, length 24, xid 0x00000001\n\t buffer_id 0xffffffff, in_port "
                   "1 (invalid)" + hello + "\n");
    // Capabilities with only unassigned bits.
    std::string caps = msg(6, "0000000000000001 00000000 01 000000 00010000 00000003");
    EXPECT_NE(of(caps, 1).find("\n\t capabilities 0x00010000) (bogus)\n\t actions 0x00000003 (OUTPUT, "
                               "SET_VLAN_VID)\n"),
              std::string::npos)
        << of(caps, 1);
}

// Each type's length rule at its limit and one byte past it: at least or
// exactly so many bytes. The bodies a rule lets through are decoded by the
// length, so a rule one byte short would let a body be taken past its message.
TEST(OpenFlow, LengthRulesAtTheirLimits)
{
    struct {
        int type;
        bool exact;
        size_t length;
    } rules[] = {
        {0, false, 8},   {1, false, 12},  {2, false, 8},   {3, false, 8},   {4, false, 12},  {5, true, 8},
        {6, false, 32},  {7, true, 8},    {8, true, 12},   {9, true, 12},   {10, false, 18}, {11, true, 88},
        {12, true, 64},  {13, false, 16}, {14, false, 72}, {15, true, 32},  {16, false, 12}, {17, false, 12},
        {18, true, 8},   {19, true, 8},   {20, true, 12},  {21, false, 16},
    };
    auto zeros = [](size_t n) {
        std::string h;
        for (size_t i = 0; i < n; i++)
            h += "00";
        return h;
    };
    auto invalid = [&](int type, size_t length) {
        std::string s = of(msg(type, zeros(length - 8)), 1);
        std::string head = ", length " + std::to_string(length) + ", xid 0x00000001";
        EXPECT_NE(s.find(head), std::string::npos) << type << " " << length << "\n" << s;
        return s.find(head + " (invalid)") != std::string::npos;
    };
    for (const auto &r : rules) {
        EXPECT_FALSE(invalid(r.type, r.length)) << "type " << r.type << " at " << r.length;
        if (r.length > 8) {
            EXPECT_TRUE(invalid(r.type, r.length - 1)) << "type " << r.type << " at " << r.length - 1;
        }
        if (r.exact) {
            EXPECT_TRUE(invalid(r.type, r.length + 1)) << "type " << r.type << " at " << r.length + 1;
        }
    }
    // The last type with a rule, and the first without one: its header only.
    EXPECT_EQ(of(msg(21, "0001 000000000000"), 1),
              OF + "\n\tversion 1.0, type QUEUE_GET_CONFIG_REPLY, length 16, xid 0x00000001\n\t port_no 1\n");
    EXPECT_EQ(of(msg(22, "41424344"), 1), OF + "\n\tversion 1.0, type invalid (0x16), length 12, xid 0x00000001\n");
    EXPECT_EQ(of(msg(22, ""), 1), OF + "\n\tversion 1.0, type invalid (0x16), length 8, xid 0x00000001\n");
}

TEST(OpenFlow, PacketDataEndsAtTheFrame)
{
    // A PACKET_IN whose frame claims an IP datagram longer than the frame,
    // then a HELLO: the frame printers stop at the frame's end and the
    // HELLO follows.
    std::string frame = "020000000002 020000000001 0800 45000064 0001 0000 4011 0000 0a000001 0a000002 "
                        "03e8 07d0 0050 0000";
    std::string in = msg(10, "00000100 0000 0001 00 00 " + frame);
    std::string s = of(in + OF_HELLO, 3);
    EXPECT_NE(s.find("frame decoding below\n"), std::string::npos) << s;
    EXPECT_NE(s.find("\n\tversion 1.0, type HELLO, length 8, xid 0x00000001\n"), std::string::npos) << s;
    EXPECT_EQ(s.find("0100 0800"), std::string::npos) << s;
    EXPECT_NE(s.find("IP truncated-ip - 72 bytes missing! 10.0.0.1.1000 > 10.0.0.2.2000: UDP, length 72\n"),
              std::string::npos)
        << s;
}

TEST(OpenFlow, MatchAndActions)
{
    // A FLOW_MOD of `match` (40 bytes), command `cmd`, and `actions`.
    auto flow_mod = [](const std::string &match, const char *cmd, const std::string &actions) {
        return msg(14, match + " 0000000000000001 " + cmd + " 0000 0000 0000 ffffffff 0003 0000 " + actions);
    };
    const std::string ANY = "003fffff 0000 000000000000 000000000000 0000 00 00 0000 00 00 0000 00000000 00000000 0000 0000";
    std::string add = flow_mod(ANY, "0000", "");
    EXPECT_EQ(of(add, 1), OF + "\n\tversion 1.0, type FLOW_MOD, length 72, xid 0x00000001\n\t cookie "
                               "0x0000000000000001, command ADD, buffer_id NONE, flags 0x0000\n");
    EXPECT_EQ(of(flow_mod(ANY, "0003", ""), 1),
              OF + "\n\tversion 1.0, type FLOW_MOD, length 72, xid 0x00000001\n\t cookie 0x0000000000000001, "
                   "command DELETE, out_port 3, flags 0x0000\n");
    // Only bit 22: the bogus text, then every field, prefixes of 32 bits.
    std::string all = "00400000 0001 020000000001 020000000002 0005 03 00 0806 10 02 0000 0a000001 0a000002 0007 0009";
    EXPECT_NE(of(flow_mod(all, "0000", ""), 1)
                  .find("\n\t wildcards 0x00400000 (bogus)\n\t match in_port 1\n\t match dl_src 02:00:00:00:00:01"
                        "\n\t match dl_dst 02:00:00:00:00:02\n\t match dl_vlan 5\n\t match dl_vlan_pcp 3\n\t match "
                        "dl_type 0x0806\n\t match nw_tos 0x10\n\t match arp_opcode 2\n\t match nw_src 10.0.0.1/32"
                        "\n\t match nw_dst 10.0.0.2/32\n\t match tp_src 7\n\t match tp_dst 9\n"),
              std::string::npos)
        << of(flow_mod(all, "0000", ""), 1);
    // ICMP with nw_proto wildcarded keeps tp_src and tp_dst.
    std::string icmp_wild = "0038202f 0000 000000000000 000000000000 0000 00 00 0800 00 01 0000 00000000 00000000 0008 0000";
    EXPECT_NE(of(flow_mod(icmp_wild, "0000", ""), 1).find("match dl_type 0x0800\n\t match tp_src 8\n\t match tp_dst 0"),
              std::string::npos)
        << of(flow_mod(icmp_wild, "0000", ""), 1);

    struct {
        std::string actions;
        std::string expect;
    } cases[] = {
        {"0000 0008 0001 0080", "\n\t action type OUTPUT, len 8, port 1"},
        {"0002 0008 09 000000", "\n\t action type SET_VLAN_PCP, len 8, vlan_pcp 9 (bogus)"},
        {"0001 0008 0000 0000", "\n\t action type SET_VLAN_VID, len 8, vlan_vid 0 (bogus)"},
        {"0008 0008 b8 000000 000a 0008 0050 0000",
         "\n\t action type SET_NW_TOS, len 8, nw_tos 0xb8\n\t action type SET_TP_DST, len 8, tp_port 80"},
        // Unknown types are skipped without a word; a wrong length is bogus.
        {"000c 0008 00000000 0000 0008 0002 0000",
         "\n\t action type invalid (0x000c), len 8\n\t action type OUTPUT, len 8, port 2"},
        {"0000 0010 0001 0000 00000000 00000000 0000 0008 0002 0000",
         "\n\t action type OUTPUT, len 16 (bogus)\n\t action type OUTPUT, len 8, port 2"},
        // A length below 8 or past the list: the rest of the list is skipped.
        {"0000 0004 0001 0000 0000 0008 0002 0000", "\n\t action type OUTPUT, len 4 (invalid)"},
        {"0000 0010 0001 0000", "\n\t action type OUTPUT, len 16 (invalid)"},
        // The limits of an action's length: 8 at least, the list's rest at most.
        {"0000 0007 0001 0000", "\n\t action type OUTPUT, len 7 (invalid)"},
        {"0000 0009 0001 0000 00", "\n\t action type OUTPUT, len 9 (bogus)"},
        {"0000 000a 0001 0000 00", "\n\t action type OUTPUT, len 10 (invalid)"},
        {"0000 0008 0001 0000 0000 0008 0002 00", "\n\t action type OUTPUT, len 8, port 1 (invalid)"},
        // Vendor actions: Big Switch Networks' mirror, others as data.
        {"ffff 0018 005c16c7 00000001 00000003 81000005 01 000000",
         "\n\t action type VENDOR, len 24, vendor 0x005c16c7 (Big Switch Networks)\n\t  subtype MIRROR, dest_port "
         "3, vlan_tag 802.1Q (vlan 5, p 0), copy_stage EGRESS"},
        {"ffff 0018 005c16c7 00000001 00000003 00000005 00 000000",
         "\n\t action type VENDOR, len 24, vendor 0x005c16c7 (Big Switch Networks)\n\t  subtype MIRROR, dest_port "
         "3, vlan_tag none, copy_stage INGRESS"},
        {"ffff 0018 005c16c7 00000001 00000003 88a80005 07 000000",
         "\n\t action type VENDOR, len 24, vendor 0x005c16c7 (Big Switch Networks)\n\t  subtype MIRROR, dest_port "
         "3, vlan_tag unknown (0x88a8), copy_stage unknown (7)"},
        {"ffff 0010 005c16c7 00000002 00000000",
         "\n\t action type VENDOR, len 16, vendor 0x005c16c7 (Big Switch Networks)\n\t  subtype SET_TUNNEL_DST"},
        {"ffff 0010 00002320 01020304 05060708",
         "\n\t action type VENDOR, len 16, vendor 0x00002320 (Nicira Networks)\n\t data (8 octets)"},
        {"ffff 000c 00002320 01020304", "\n\t action type VENDOR, len 12 (bogus)"},
    };
    for (const auto &c : cases) {
        std::string m = flow_mod(ANY, "0000", c.actions);
        EXPECT_EQ(of(m, 1), OF + "\n\tversion 1.0, type FLOW_MOD, length " +
                                std::to_string(hex_bytes(m.c_str()).size()) +
                                ", xid 0x00000001\n\t cookie 0x0000000000000001, command ADD, buffer_id NONE, "
                                "flags 0x0000" + c.expect + "\n")
            << c.actions;
    }
}

TEST(OpenFlow, PortsAndQueues)
{
    // Port state: LINK_DOWN is a bit, bits 8-9 one STP state.
    struct {
        const char *state;
        std::string expect;
    } states[] = {
        {"00000000", "state 0x00000000\n"},
        {"00000200", "state 0x00000200 (STP_FORWARD)\n"},
        {"00000300", "state 0x00000300 (STP_BLOCK)\n"},
        {"00000101", "state 0x00000101 (LINK_DOWN, STP_LEARN)\n"},
        {"00000400", "state 0x00000400) (bogus)\n"},
    };
    for (const auto &c : states) {
        std::string port = "0001 020000000011 65746831000000000000000000000000 00000000 " + std::string(c.state) +
                           " 00000000 00000000 00000000 00000000";
        std::string s = of(msg(12, "02 00000000000000 " + port), 2);
        EXPECT_NE(s.find(c.expect), std::string::npos) << s;
    }
    // A port name of 16 bytes without a NUL; escape bytes print escaped.
    std::string named = "0001 020000000011 1b6162636465666768696a6b6c6d6e6f 00000000 00000000 00000000 00000000 "
                        "00000000 00000000";
    EXPECT_NE(of(msg(12, "00 00000000000000 " + named), 1).find("name '^[abcdefghijklmno'"), std::string::npos);

    // Queue properties: MIN_RATE disabled, an unknown property skipped to
    // its end, a bogus length, a queue longer than its region.
    auto reply = [](const std::string &queues) { return msg(21, "0001 000000000000 " + queues); };
    std::string s = of(reply("00000007 0030 0000 0001 0010 00000000 03e9 000000000000 0005 000c 00000000 01020304 "
                             "0001 000c 00000000 00000000"),
                       2);
    EXPECT_NE(s.find("\n\t  queue_id 7, len 48\n\t   property MIN_RATE, len 16, rate disabled\n\t   property "
                     "invalid (0x0005), len 12\n\t   property MIN_RATE, len 12 (bogus)\n"),
              std::string::npos)
        << s;
    s = of(reply("00000007 0030 0000 0000 0008 00000000"), 1);
    EXPECT_NE(s.find("\n\t  queue_id 7, len 48 (invalid)\n"), std::string::npos) << s;
}

TEST(OpenFlow, ShortCaptures)
{
    // Every cut inside a message ends in the marker; nothing reads past
    // the capture.
    for (const char *v : {OF_ERROR, OF_FEATURES_REPLY, OF_FLOW_MOD, OF_FLOW_REMOVED, OF_PORT_STATUS, OF_PORT_MOD,
                          OF_STATS_REQUEST_FLOW, OF_STATS_REPLY_FLOW, OF_STATS_REPLY_PORT, OF_QUEUE_GET_CONFIG_REPLY}) {
        std::vector<uint8_t> f = segment(v);
        for (int verbose : {0, 1, 2})
            for (size_t n = 40 + 1; n < f.size(); n++)
                EXPECT_NE(of(f, verbose, n).find(" [|openflow]"), std::string::npos) << v << " " << n;
    }
    for (const char *v : {OF_PACKET_IN, OF_PACKET_OUT}) {
        std::vector<uint8_t> f = segment(v);
        for (size_t n = 40 + 1; n < f.size(); n++)
            of(f, 3, n);
    }
}
