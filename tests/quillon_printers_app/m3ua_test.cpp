// M3UA in SCTP DATA chunks (scapy, vectors/make_mobility_m3ua_vectors.py).
#include <gtest/gtest.h>

#include <time.h>

#include "printer_support/builders.h"

namespace {

const vector_row M3UA[] = {
    {"aspup", "45000048000100004084662f0a0000010a0000020b590b5900000001381bbef100000028000000010000000000000003010003010000001800110008000000010004000561000000"},
    {"aspac", "4500004000010000408466370a0000010a0000020b590b59000000011ea5fa5e0000002000000001000000000000000301000401000000100006000800000001"},
    {"class7", "45000038000100004084663f0a0000010a0000020b590b59000000013b77c4a5000000180000000100000000000000030100070100000008"},
    {"corrupted", "45000038000100004084663f0a0000010a0000020b590b5900000001fe1cb43b000000180000000100000000000000030100030100000064"},
    {"long_param", "4500006000010000408466170a0000010a0000020b590b5900000001169d0d420000002000000001000000000000000301000301000000100011000c000000010000002000000002000000000000000301000303000000100009000801020304"},
};

} // namespace

TEST(M3ua, MessagesAtVeryVerbose)
{
    struct {
        const char *name;
        std::string expect;
    } cases[] = {
        // A 5-byte parameter is padded to 8: the next is read at 8.
        {"aspup", "\n\t\tASP Up Message\n\t\t\tASP Identifier: (length 8)\n\t\t\tINFO String: (length 5)"},
        {"aspac", "\n\t\tASP Active Message\n\t\t\tRouting Context: 0x00000001"},
        {"class7", "\n\t\tUnknown message class 7"},
        {"corrupted", "\n\t\tASP Up Message\n\t\t\t@@@@@@ Corrupted length 100 of message @@@@@@"},
        // A parameter whose end lies in the next chunk is not read there.
        {"long_param", "\n\t\tASP Up Message (invalid)"},
    };
    for (const auto &k : cases) {
        bytes_t p;
        for (const vector_row &v : M3UA)
            if (std::string(v.name) == k.name)
                p = hex_bytes(v.hex);
        std::string line = print_packet(RAW_IP, p, opts().v(2));
        EXPECT_NE(line.find(k.expect), std::string::npos) << k.name << ": " << line;
        EXPECT_EQ(line.find("[|m3ua]"), std::string::npos) << k.name << ": " << line;
        // Below -vv nothing of M3UA.
        EXPECT_EQ(print_packet(RAW_IP, p, opts().v()).find("Message"), std::string::npos) << k.name;
    }
    // The Routing Context parameter's length: its value needs 8 (at 4 the
    // next parameter starts at the value); below 4, or one byte past the
    // message, the parameters are invalid.
    for (const auto &k : std::vector<std::pair<uint8_t, std::string>>{
             {8, "\n\t\t\tRouting Context: 0x00000001"}, {7, "\n\t\t\tRouting Context:  (invalid)"},
             {4, "\n\t\t\tRouting Context:  (invalid) (invalid)"}, {3, " (invalid)"}, {9, " (invalid)"}}) {
        bytes_t q;
        for (const vector_row &v : M3UA)
            if (std::string(v.name) == "aspac")
                q = hex_bytes(v.hex);
        q[20 + 12 + 16 + 8 + 3] = k.first;
        std::string line = print_packet(RAW_IP, q, opts().v(2));
        EXPECT_NE(line.find("\n\t\tASP Active Message" + k.second + "\n"), std::string::npos)
            << (int)k.first << ": " << line;
    }
    bytes_t p = hex_bytes(M3UA[0].hex);
    auto lines = truncation_sweep(RAW_IP, p, opts().v(2));
    // Cut in the M3UA header or a parameter (the chunk's data starts at 48).
    for (size_t n = 48; n + 1 < p.size(); n++)
        EXPECT_NE(lines[n].find("[|"), std::string::npos) << n << ": " << lines[n];
}
