// SCTP in raw IPv4 and IPv6: chunk walk and separators, DATA, INIT, SACK,
// ForCES marks, length faults, padding and truncation.
#include <gtest/gtest.h>

#include "printer_support/options.h"
#include "printer_support/packet.h"
#include "wrap.h"

namespace {

const int RAW = 12;

const char *INIT = "4500003400010000408466430a0000010a0000021388177000000000b276312e01000014112233440000ffff000a000b000003e8";
const char *DATA = "4500003c000100004084663b0a0000010a0000021388177000000001107d1a7c00030015000003e8000100020000002e68656c6c6f0000000b000004";
const char *SACK = "4500003c000100004084663b0a0000010a00000213881770000000010b8070380300001c000003e800001000000200010002000300050009000003e7";
const char *HB6 = "600000000010844020010db800000000000000000000000120010db80000000000000000000000021388177000000001050cdde504000004";

std::vector<uint8_t> sctp(const char *packet) { return ip4_around(132, packet); }

const std::string A = "IP 10.0.0.1.5000 > 10.0.0.2.6000: sctp";

} // namespace

TEST(Sctp, Chunks)
{
    struct {
        std::vector<uint8_t> p;
        packet_options o;
        std::string expect;
    } cases[] = {
        {sctp("13881770 00000000 00000000"), {}, A},
        {hex_bytes(INIT), {},
         A + " (1) [INIT] [init tag: 287454020] [rwnd: 65535] [OS: 10] [MIS: 11] [init TSN: 1000] "},
        {hex_bytes(DATA), {}, A + " (1) [DATA] (B)(E) [TSN: 1000] [SID: 1] [SSEQ 2] [PPID 0x2e] , (2) [COOKIE ACK] "},
        {hex_bytes(DATA), opts().v(2),
         A + "\n\t1) [DATA] (B)(E) [TSN: 1000] [SID: 1] [SSEQ 2] [PPID 0x2e] [Payload:\n\t0x0000:  6865 6c6c 6f                             hello]"
             "\n\t2) [COOKIE ACK] "},
        {hex_bytes(SACK), {},
         A + " (1) [SACK] [cum ack 1000] [a_rwnd 4096] [#gap acks 2] [#dup tsns 1] "
             "\n\t\t[gap ack block #1: start = 1002, end = 1003] "
             "\n\t\t[gap ack block #2: start = 1005, end = 1009] "
             "\n\t\t[dup TSN #1: 999] "},
        // More gap blocks announced than the chunk holds: the list stops at its end.
        {sctp("13881770 00000000 00000000 03000014 000003e8 00001000 00050000 00020003"), {},
         A + " (1) [SACK] [cum ack 1000] [a_rwnd 4096] [#gap acks 5] [#dup tsns 0] "
             "\n\t\t[gap ack block #1: start = 1002, end = 1003] "},
        {hex_bytes(HB6), {}, "IP6 2001:db8::1.5000 > 2001:db8::2.6000: sctp (1) [HB REQ] "},
        // Unordered DATA with no user data.
        {sctp("13881770 00000000 00000000 00040010 00000001 00010002 00000003"), {},
         A + " (1) [DATA] (U) [TSN: 1] [SID: 1] [SSEQ 2] [PPID M3UA] bogus chunk length 16]"},
        {sctp("13881770 00000000 00000000 0100000c 00000001 00010002"), {}, A + " (1) [INIT] bogus chunk length 12]"},
        {sctp("13881770 00000000 00000000 c7000004"), {}, A + " (1) [Unknown chunk type: 0xc7] "},
        // A 5-byte chunk is padded to 8 before the next one.
        {sctp("13881770 00000000 00000000 04000005 aa000000 0b000004"), {}, A + " (1) [HB REQ] , (2) [COOKIE ACK] "},
        // Length faults.
        {sctp("13881770 00000000 00000000 0b000003"), {}, A + " (1) [Bad chunk length 3, < size of chunk descriptor]"},
        {sctp("13881770 00000000 00000000 0b000008"), {}, A + " (1) [Bad chunk length 8, > remaining data in packet]"},
        {sctp("13881770 00000000 00000000 0b000004 0000"), {}, A + " (1) [COOKIE ACK] , (2) [chunk descriptor cut off at end of packet]"},
        {sctp("13881770 00000000 00000000 0b000004 000000"), {}, A + " (1) [COOKIE ACK] , (2) [chunk descriptor cut off at end of packet]"},
        // The common header of 12 bytes, and one short.
        {sctp("13881770 00000000 000000"), {}, "IP truncated-sctp - 1 bytes missing!"},
        {sctp("1388"), {}, "IP truncated-sctp - 10 bytes missing!"},
    };
    int n = 0;
    for (const auto &c : cases)
        EXPECT_EQ(flat(print_packet(RAW, c.p, c.o)), c.expect + "\n") << "case " << n++;
}

// A last chunk whose padding would run past the SCTP length ends the walk
// instead of wrapping the remaining count and walking on over whatever
// follows in the capture.
TEST(Sctp, PaddingPastTheEndEndsTheWalk)
{
    std::vector<uint8_t> p = sctp("13881770 00000000 00000000 04000005 aa");
    EXPECT_EQ(print_packet(RAW, p, packet_options{}), A + " (1) [HB REQ] \n");
    // Bytes captured past the IP datagram (Ethernet padding) stay unread.
    std::vector<uint8_t> frame = hex_bytes("ffffffffffff 001122334455 0800");
    frame.insert(frame.end(), p.begin(), p.end());
    for (const char *b : {"000000", "0b0000040b000004"})
        for (uint8_t x : hex_bytes(b))
            frame.push_back(x);
    EXPECT_EQ(print_packet(1, frame, packet_options{}), A + " (1) [HB REQ] \n");
}

// Ports 6704 to 6706 mark ForCES channels; DATA chunks of a ForCES packet
// go to the ForCES printer (when it is built) at any verbosity, never to the
// payload dump.
TEST(Sctp, ForcesChannels)
{
    std::string line = flat(print_packet(
        RAW, sctp("1a301770 00000000 00000000 00030014 00000001 00010002 00000000 01020304"), opts().v(2)));
    EXPECT_EQ(line.rfind("IP 10.0.0.1.6704 > 10.0.0.2.6000: sctp[ForCES HP]\n\t1) [DATA] (B)(E) [TSN: 1] "
                         "[SID: 1] [SSEQ 2] [PPID 0x0] ",
                         0),
              0u)
        << line;
    EXPECT_EQ(line.find("[Payload"), std::string::npos) << line;
    line = print_packet(RAW, sctp("13881a32 00000000 00000000 0b000004"), packet_options{});
    EXPECT_EQ(line, "IP 10.0.0.1.5000 > 10.0.0.2.6706: sctp[ForCES LP] (1) [COOKIE ACK] \n");
}

TEST(Sctp, TruncationSweep)
{
    for (const char *hex : {INIT, DATA, SACK, HB6}) {
        auto lines = truncation_sweep(RAW, hex_bytes(hex), opts().v(2));
        std::string whole = lines.back();
        for (size_t n = 0; n + 1 < lines.size(); n++)
            EXPECT_NE(lines[n], whole) << n;
        EXPECT_EQ(whole.find("[|"), std::string::npos) << whole;
    }
}
