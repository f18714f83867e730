// OpenFlow 1.0 statistics requests and replies, and the Big Switch Networks
// vendor messages. Fixtures from vectors/make_openflow_vectors.py.
#include <gtest/gtest.h>

#include "printer_support/packet.h"
#include "quillon_printers_link/openflow_support.h"
#include "quillon_printers_link/vectors/openflow_vectors.h"

using namespace oft;

TEST(OpenFlow, Statistics)
{
    // Requests: a DESC of the wrong length, flags set, an unknown type.
    std::string hello = std::string(OF_HELLO);
    EXPECT_EQ(of(msg(16, "0000 0000 00000000") + hello, 1),
              OF + "\n\tversion 1.0, type STATS_REQUEST, length 16, xid 0x00000001\n\t type DESC, flags 0x0000 "
                   "(invalid)\n\tversion 1.0, type HELLO, length 8, xid 0x00000001\n");
    EXPECT_EQ(of(msg(16, "0003 0001"), 1),
              OF + "\n\tversion 1.0, type STATS_REQUEST, length 12, xid 0x00000001\n\t type TABLE, flags 0x0001 "
                   "(bogus)\n");
    EXPECT_EQ(of(msg(16, "0007 0000 01020304") + hello, 1),
              OF + "\n\tversion 1.0, type STATS_REQUEST, length 16, xid 0x00000001\n\t type invalid (0x0007), flags "
                   "0x0000\n\tversion 1.0, type HELLO, length 8, xid 0x00000001\n");
    EXPECT_EQ(of(msg(16, "0005 0000 0001 0000 ffffffff"), 1),
              OF + "\n\tversion 1.0, type STATS_REQUEST, length 20, xid 0x00000001\n\t type QUEUE, flags 0x0000\n\t "
                   "port_no 1, queue_id ALL\n");
    EXPECT_EQ(of(msg(16, "ffff 0000 005c16c7 0102"), 1),
              OF + "\n\tversion 1.0, type STATS_REQUEST, length 18, xid 0x00000001\n\t type VENDOR, flags 0x0000, "
                   "vendor 0x005c16c7 (Big Switch Networks)\n\t data (2 octets)\n");
    // Replies: more flag, a DESC text of 256 letters, a short flow entry,
    // tables and queues.
    EXPECT_EQ(of(msg(17, "0007 0001"), 1),
              OF + "\n\tversion 1.0, type STATS_REPLY, length 12, xid 0x00000001\n\t type invalid (0x0007), flags "
                   "0x0001 (MORE)\n");
    std::string desc = std::string(512, '6') + std::string(256 * 2 + 32 * 2 + 256 * 2 + 256 * 2, '0');
    std::string s = of(msg(17, "0000 0000 " + desc), 1);
    EXPECT_NE(s.find("mfr_desc '" + std::string(256, 'f') + "'\n\t  hw_desc ''"), std::string::npos) << s;
    EXPECT_EQ(of(msg(17, "0001 0000 0050 00 00" + std::string(168, '0')), 1),
              OF + "\n\tversion 1.0, type STATS_REPLY, length 100, xid 0x00000001\n\t type FLOW, flags 0x0000\n\t "
                   "length 80 (invalid)\n");
    std::string table = "fe 000000 " + std::string("636c617373696669657200000000000000000000000000000000000000000000") +
                        " 00000003 00000400 00000002 0000000000000009 0000000000000008";
    EXPECT_EQ(of(msg(17, "0003 0000 " + table), 1),
              OF + "\n\tversion 1.0, type STATS_REPLY, length 76, xid 0x00000001\n\t type TABLE, flags 0x0000\n\t "
                   "table_id EMERG, name 'classifier'\n\t  wildcards 0x00000003 (IN_PORT, DL_VLAN)\n\t  max_entries "
                   "1024, active_count 2, lookup_count 9, matched_count 8\n");
    EXPECT_EQ(of(msg(17, "0005 0000 0002 0000 00000007 0000000000000001 0000000000000002 0000000000000003"), 1),
              OF + "\n\tversion 1.0, type STATS_REPLY, length 44, xid 0x00000001\n\t type QUEUE, flags 0x0000\n\t  "
                   "port_no 2, queue_id 7, tx_bytes 1, tx_packets 2, tx_errors 3\n");
    EXPECT_EQ(of(msg(17, "0002 0000 0000000000000001"), 1),
              OF + "\n\tversion 1.0, type STATS_REPLY, length 20, xid 0x00000001\n\t type AGGREGATE, flags 0x0000 "
                   "(invalid)\n");
    // Each fixed body length one byte either side of it: requests of DESC,
    // TABLE, FLOW, AGGREGATE, PORT and QUEUE, replies of DESC and
    // AGGREGATE; a flow entry of 88 bytes and of 87.
    auto zeros = [](size_t n) { return std::string(2 * n, '0'); };
    struct {
        int msg_type;
        unsigned stats_type;
        size_t body; // after the type and flags
    } rules[] = {{16, 0, 0},    {16, 3, 0},    {16, 1, 44},   {16, 2, 44}, {16, 4, 8},
                 {16, 5, 8},    {17, 0, 1056}, {17, 2, 24},   {17, 1, 88}};
    for (const auto &r : rules)
        for (size_t n : {r.body - 1, r.body, r.body + 1}) {
            if (r.body == 0 && n != 1)
                continue;
            char head[16];
            snprintf(head, sizeof head, "%04x 0000 ", r.stats_type);
            std::string body = head + zeros(n);
            if (r.msg_type == 17 && r.stats_type == 1) {
                // The entry's own length, the whole body.
                char len[8];
                snprintf(len, sizeof len, "%04zx", n);
                body = head + std::string(len) + zeros(n - 2);
            }
            if (r.msg_type == 17 && r.stats_type == 1 && n > r.body)
                continue;
            std::string text = of(msg(r.msg_type, body), 1);
            bool invalid = text.find("flags 0x0000 (invalid)\n") != std::string::npos ||
                           text.find("length " + std::to_string(n) + " (invalid)\n") != std::string::npos;
            EXPECT_EQ(invalid, n != r.body) << r.msg_type << "/" << r.stats_type << " " << n << "\n" << text;
        }
}

TEST(OpenFlow, BigSwitchMessages)
{
    auto bsn = [](const std::string &body) { return msg(4, "005c16c7 " + body); };
    const std::string H = "\n\tversion 1.0, type VENDOR, length ";
    const std::string V = ", xid 0x00000001, vendor 0x005c16c7 (Big Switch Networks)";
    struct {
        std::string body;
        std::string expect;
    } cases[] = {
        {"00000000 05 000000 ffffff00", "24" + V + "\n\t subtype SET_IP_MASK, index 5, mask 255.255.255.0"},
        {"00000001 05 00000000000000", "24" + V + "\n\t subtype GET_IP_MASK_REQUEST, index 5"},
        {"00000003 01 000000", "20" + V + "\n\t subtype SET_MIRRORING, report_mirror_ports ON"},
        {"00000005 07 000000", "20" + V + "\n\t subtype GET_MIRRORING_REPLY, report_mirror_ports bogus (7)"},
        {"00000006 00000002 6c73", "22" + V + "\n\t subtype SHELL_COMMAND, service 2, data 'ls'"},
        {"00000007 6f6b1b", "19" + V + "\n\t subtype SHELL_OUTPUT, data 'ok^['"},
        {"00000008 00000001", "20" + V + "\n\t subtype SHELL_STATUS, status 0x00000001"},
        {"00000011 00000009", "20" + V + "\n\t subtype VIRTUAL_PORT_REMOVE_REQUEST, vport_no 9"},
        {"00000009", "16" + V + "\n\t subtype GET_INTERFACES_REQUEST"},
        {"0000001e 01020304", "20" + V + "\n\t subtype unknown (0x0000001e)"},
        {"00000008 00000001 00", "21" + V + "\n\t subtype SHELL_STATUS (invalid)"},
        {"00", "13" + V + " (invalid)"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(of(bsn(c.body), 1), OF + H + c.expect + "\n") << c.body;
    // Each subtype's length rule one byte either side of its length.
    struct {
        unsigned subtype;
        bool exact;
        size_t length;
    } rules[] = {{0, true, 12},  {1, true, 12},  {2, true, 12},  {3, true, 8},  {4, true, 8},
                 {5, true, 8},   {8, true, 8},   {17, true, 8},  {6, false, 8}, {9, true, 4},
                 {13, true, 4},  {19, true, 4},  {21, true, 4},  {27, true, 4}};
    for (const auto &r : rules)
        for (size_t n : {r.length - 1, r.length, r.length + 1}) {
            char sub[16];
            snprintf(sub, sizeof sub, "%08x", r.subtype);
            std::string body = (sub + std::string(2 * n, '0')).substr(0, 2 * n);
            std::string text = of(bsn(body), 1);
            bool invalid = text.find(" (invalid)\n") != std::string::npos;
            bool want = n < r.length || (r.exact && n > r.length);
            EXPECT_EQ(invalid, want) << r.subtype << " " << n << "\n" << text;
        }
    // Shell output running past the capture.
    std::vector<uint8_t> f = segment(bsn("00000007 6f6b6f6b"));
    EXPECT_EQ(of(f, 1, f.size() - 2), OF + H + "20" + V + "\n\t subtype SHELL_OUTPUT, data 'ok' [|openflow]\n");
}
