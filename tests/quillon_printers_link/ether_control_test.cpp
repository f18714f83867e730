// The small protocols straight over Ethernet: RRCP, MPCP and the Ethernet
// loopback protocol.
#include <gtest/gtest.h>

#include "quillon_printers_link/switch_support.h"
#include "quillon_printers_link/vectors/switch_vectors.h"

using namespace switcht;

TEST(EtherControl, RrcpMpcpLoopback)
{
    check({
        // RRCP hello query and reply, get, RRCP-REP.
        {ether("8899", "01 00 2379"), 0, "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP query: hello, auth=0x2379"},
        {ether("8899", "01 80 2379 01 02 00aabbccddee 5988 00000000"), 0,
         "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP reply: hello, auth=0x2379 downlink_port=1, uplink_port=2, "
         "uplink_mac=00:aa:bb:cc:dd:ee, vendor_id=00000000 ,chip_id=5988 "},
        {ether("8899", "01 01 2379 0203 04030201 11111111 22222222"), 0,
         "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP query: get addr=0x0302, data=0x01020304, auth=0x2379, "
         "cookie=0x2222222211111111 "},
        {ether("8899", "02 00 0000 000000000000 11111111 22222222"), 0,
         "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP-REP query, cookie=0x2222222211111111 "},
        {ether("8899", "01 01 2379 02"), 0, "00:11:22:33:44:55 > 01:80:c2:00:00:02, RRCP query: get[|rrcp]"},
        // MPCP.
        {ether("8808", "0002 00000064 00 0005"), 1,
         "MPCP, Opcode Gate, Timestamp 100 ticks, length 9\n\tGrant Numbers 0, Flags [ ? ]\n\tSync-Time 5 ticks"},
        {ether("8808", "0002 00000064 09 00000200 0010 0005"), 1,
         "MPCP, Opcode Gate, Timestamp 100 ticks, length 15\n\tGrant Numbers 1, Flags [ Discovery ]"
         "\n\tGrant #1, Start-Time 512 ticks, duration 16 ticks\n\tSync-Time 5 ticks"},
        {ether("8808", "0003 00000064 01 05 0010 0020"), 1,
         "MPCP, Opcode Report, Timestamp 100 ticks, length 12\n\tTotal Queue-Sets 1"
         "\n\t  Queue-Set #1, Report-Bitmap [ Q0, Q2 ]\n\t    Q0 Report, Duration 16 ticks"
         "\n\t    Q2 Report, Duration 32 ticks"},
        {ether("8808", "0004 00000064 03 02"), 1,
         "MPCP, Opcode Register Request, Timestamp 100 ticks, length 8\n\tFlags [ De-Register ], Pending-Grants 2"},
        {ether("8808", "0005 00000064 0007 03 0010 02"), 1,
         "MPCP, Opcode Register, Timestamp 100 ticks, length 12\n\tAssigned-Port 7, Flags [ ACK ]"
         "\n\tSync-Time 16 ticks, Echoed-Pending-Grants 2"},
        // Register ACK flags are values: 1 is ACK alone.
        {ether("8808", "0006 00000064 01 0007 0010"), 1,
         "MPCP, Opcode Register ACK, Timestamp 100 ticks, length 11\n\tEchoed-Assigned-Port 7, Flags [ ACK ]"
         "\n\tEchoed-Sync-Time 16 ticks"},
        {ether("8808", "0006 00000064 07 0007 0010"), 1,
         "MPCP, Opcode Register ACK, Timestamp 100 ticks, length 11\n\tEchoed-Assigned-Port 7, Flags [ Reserved ]"
         "\n\tEchoed-Sync-Time 16 ticks"},
        {ether("8808", "0001 00000064"), 1, "MPCP, Opcode Pause, length 6"},
        {ether("8808", "0009 00000064"), 1, "MPCP, Opcode Unknown (9), Timestamp 100 ticks, length 6\n\t0x0000:  0009 0000 0064"},
        {ether("8808", "0003 00000064 01 05 0010"), 1,
         "MPCP, Opcode Report, Timestamp 100 ticks, length 10\n\tTotal Queue-Sets 1"
         "\n\t  Queue-Set #1, Report-Bitmap [ Q0, Q2 ]\n\t    Q0 Report, Duration 16 ticks\n\t[|MPCP]"},
        // Loopback.
        {ether("9000", "0000 0100 0700 abcd"), 0, "Loopback, skipCount 0, Reply, receipt number 7, data (2 octets)"},
        {ether("9000", "0000 0200 001122334455 ab"), 0,
         "Loopback, skipCount 0, Forward Data, forwarding address 00:11:22:33:44:55, data (1 octets)"},
        {ether("9000", "0900 0100"), 0, "Loopback, skipCount 9 (bogus) (invalid)"},
        {ether("9000", "0000 0300 ab"), 0, "Loopback, skipCount 0,  invalid (3)"},
        {ether("9000", "0800 0000000000000000 0100 0700"), 0,
         "Loopback, skipCount 8, Reply, receipt number 7, data (0 octets)"},
        {ether("9000", "0000 0100"), 0, "Loopback, skipCount 0, Reply (invalid)"},
    });
}
