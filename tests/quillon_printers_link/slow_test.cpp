// Slow protocols (LACP, Marker, OAM), and the truncation sweep of the slow,
// Cisco switch and Ethernet control frames.
#include <gtest/gtest.h>

#include "printer_support/sweep.h"
#include "quillon_printers_link/switch_support.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

using namespace switcht;

namespace {

const char *OAM_INFO_TLV = "01 10 01 0001 05 1f 05ee 00120f 01020304";

} // namespace

TEST(Slow, LacpAndMarker)
{
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), {}), "LACPv1, length 110\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), opts().v()),
              "LACPv1, length 110"
              "\n\tActor Information TLV (0x01), length 20"
              "\n\t  System 00:11:22:33:44:55, System Priority 32768, Key 13, Port 1, Port Priority 255"
              "\n\t  State Flags [Activity, Aggregation, Synchronization, Collecting, Distributing]"
              "\n\tPartner Information TLV (0x02), length 20"
              "\n\t  System 00:aa:bb:cc:dd:ee, System Priority 32768, Key 14, Port 2, Port Priority 255"
              "\n\t  State Flags [Activity, Timeout, Aggregation, Synchronization, Collecting, Distributing]"
              "\n\tCollector Information TLV (0x03), length 16\n\t  Max Delay 5"
              "\n\tTerminator TLV (0x00), length 0\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::marker), opts().v()),
              "MARKERv1, length 110\n\tMarker Information TLV (0x01), length 16"
              "\n\t  Request System 00:11:22:33:44:55, Request Port 7, Request Transaction ID 0x01020304"
              "\n\tTerminator TLV (0x00), length 0\n");
    check({
        {ether("8809", "0102"), 0, "LACP version 2 packet not supported"},
        {ether("8809", "0202"), 0, "MARKER version 2 packet not supported"},
        {ether("8809", ""), 0, " (packet is too short)"},
        {ether("8809", "01"), 1, "\n\t\t packet is too short"},
        // Subtype 10: dumped also without -v.
        {ether("8809", "0a01 abcd"), 0, "unknown (10), length 4\n\t0x0000:  0a01 abcd"},
        // An actor TLV of 18 bytes: the error, and a dump only at -vv.
        {ether("8809", "0101 0112 80000011223344550000000000000000 0000"), 1,
         "LACPv1, length 22\n\tActor Information TLV (0x01), length 18\n\t    ERROR: illegal length - should be 20"
         "\n\tTerminator TLV (0x00), length 0"},
        {ether("8809", "0101 0112 80000011223344550000000000000000"), 2,
         "LACPv1, length 20\n\tActor Information TLV (0x01), length 18\n\t    ERROR: illegal length - should be 20"
         "\n\t  0x0000:  8000 0011 2233 4455 0000 0000 0000 0000"},
        {ether("8809", "0101 0501"), 1,
         "LACPv1, length 4\n\tUnknown TLV (0x05), length 1\n\t    ERROR: illegal length - should be >= 2"},
        {ether("8809", "0101 0504 abcd"), 1, "LACPv1, length 6\n\tUnknown TLV (0x05), length 4\n\t  0x0000:  abcd"},
        {ether("8809", "0101 0508 abcd"), 1, "LACPv1, length 6\n\tUnknown TLV (0x05), length 8\n\t\t packet is too short"},
    });
    // Cut in the actor TLV: exceeded.
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), opts().v(), 14 + 10),
              "LACPv1, length 110\n\tActor Information TLV (0x01), length 20\n\t\t packet exceeded snapshot\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), {}, 14 + 1), " (packet exceeded snapshot)\n");
    EXPECT_EQ(print_packet(DLT_EN10MB, hex_bytes(vec::lacp), {}, 14), " (packet exceeded snapshot)\n");
}

TEST(Slow, Oam)
{
    const char *local_text =
        "\n\t  Local Information Type (1), length 16\n\t    OAM-Version 1, Revision 1"
        "\n\t    State-Parser-Action looping back, State-MUX-Action discarding"
        "\n\t    OAM-Config Flags [Active, Unidirectional, Remote-Loopback, Link-Events, Variable-Retrieval], "
        "OAM-PDU-Config max-PDU size 1518\n\t    OUI IEEE 802.3 Private (0x00120f), Vendor-Private 0x01020304";
    check({
        {ether("8809", std::string("03 0050 00 ") + OAM_INFO_TLV + "0000"), 1,
         std::string("OAM, length 22\n\tCode Information OAM PDU, Flags [Local Stable, Remote Stable]") +
             local_text + "\n\t  End of TLV marker Information Type (0), length 0"},
        {ether("8809", std::string("03 0050 00 ") + OAM_INFO_TLV), 0, "OAM, length 20"},
        // A local TLV of the wrong length is flagged and dumped.
        {ether("8809", "03 0000 00 020300"), 1,
         "OAM, length 7\n\tCode Information OAM PDU, Flags [none]\n\t  Remote Information Type (2), length 3"
         "\n\t    ERROR: illegal length - should be 16\n\t  0x0000:  0203 00"},
        {ether("8809", "03 0000 00 fe03ab"), 1,
         "OAM, length 7\n\tCode Information OAM PDU, Flags [none]\n\t  Organization specific Information Type "
         "(254), length 3\n\t  0x0000:  fe03 ab"},
        // The four link events at their own lengths.
        {ether("8809", "03 0000 01 0007 0128 000a 0000000000000001 0000000000000002 0000000000000003 "
                       "0000000000000004 00000005"),
         1,
         "OAM, length 46\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Symbol Period Event Link Event Type (1), length 40\n\t    Timestamp 1000 ms, Errored Window 1"
         "\n\t    Errored Threshold 2\n\t    Errors 3\n\t    Error Running Total 4\n\t    Event Running Total 5"},
        {ether("8809", "03 0000 01 0007 021a 000a 000a 00000001 00000002 0000000000000003 00000004"), 1,
         "OAM, length 32\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Event Link Event Type (2), length 26\n\t    Timestamp 1000 ms, Errored Window 10"
         "\n\t    Errored Threshold 1\n\t    Errors 2\n\t    Error Running Total 3\n\t    Event Running Total 4"},
        {ether("8809", "03 0000 01 0007 031c 000a 000f4240 00000001 00000002 0000000000000003 00000004"), 1,
         "OAM, length 34\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Period Event Link Event Type (3), length 28\n\t    Timestamp 1000 ms, Errored Window "
         "1000000\n\t    Errored Threshold 1\n\t    Errors 2\n\t    Error Running Total 3\n\t    Event Running Total 4"},
        {ether("8809", "03 0000 01 0007 0412 000a 0258 0001 0002 00000003 00000004"), 1,
         "OAM, length 24\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Seconds Summary Event Link Event Type (4), length 18\n\t    Timestamp 1000 ms, "
         "Errored Window 600\n\t    Errored Threshold 1\n\t    Errors 2\n\t    Error Running Total 3"
         "\n\t    Event Running Total 4"},
        {ether("8809", "03 0000 01 0007 0428 000a 0000000000000001 0000000000000002 0000000000000003 "
                       "0000000000000004 00000005"),
         1,
         "OAM, length 46\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Errored Frame Seconds Summary Event Link Event Type (4), length 40"
         "\n\t    ERROR: illegal length - should be 18\n\t  0x0000:  0428 000a 0000 0000 0000 0001 0000 0000"
         "\n\t  0x0010:  0000 0002 0000 0000 0000 0003 0000 0000\n\t  0x0020:  0000 0004 0000 0005"},
        // The first event type past the four with a layout.
        {ether("8809", "03 0000 01 0007 0504 abcd"), 1,
         "OAM, length 10\n\tCode Event Notification OAM PDU, Flags [none]\n\t  Sequence Number 7"
         "\n\t  Reserved Link Event Type (5), length 4\n\t  0x0000:  0504 abcd"},
        {ether("8809", "03 0000 04 01"), 1,
         "OAM, length 5\n\tCode Loopback Control OAM PDU, Flags [none]\n\t  Command Enable OAM Remote Loopback (1)"},
        // A variable request: dumped at -v, only its line at -vv.
        {ether("8809", "03 0000 02 abcd"), 1,
         "OAM, length 6\n\tCode Variable Request OAM PDU, Flags [none]\n\t  0x0000:  abcd"},
        {ether("8809", "03 0000 02 abcd"), 2, "OAM, length 6\n\tCode Variable Request OAM PDU, Flags [none]"},
        {ether("8809", "03 00"), 1, "OAM, length 2\n\t\t packet is too short"},
    });
}

TEST(SwitchSweep, SlowAndCisco)
{
    std::vector<std::vector<uint8_t>> frames = {
        hex_bytes(vec::lacp), hex_bytes(vec::marker), hex_bytes(vec::vtp_summary), hex_bytes(vec::vtp_subset),
        hex_bytes(vec::dtp), hex_bytes(vec::vqp),
        ether("8809", std::string("03 0050 00 ") + OAM_INFO_TLV + "0000"),
        ether("8809", "03 0000 01 0007 021a 000a 000a 00000001 00000002 0000000000000003 00000004"),
        cisco("0111", "21 01 1234 0001 0008 46414b45 0004 0005 07 0007 0008 00000009"),
        ether("8899", "01 80 2379 01 02 00aabbccddee 5988 00000000"),
        ether("8808", "0003 00000064 01 05 0010 0020"),
        ether("9000", "0800 0000000000000000 0200 001122334455 ab"),
    };
    sweep_rule r;
    r.markers = {"[|", " (packet exceeded snapshot)", "\n\t\t packet exceeded snapshot"};
    for (const auto &f : frames)
        for (int v = 0; v < 3; v++)
            expect_sweep(DLT_EN10MB, f, opts().v(v), r);
}
