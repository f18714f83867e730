// The load-balancing heartbeat over Ethernet, written from its layout.
#include <gtest/gtest.h>

#include "printer_support/builders.h"

TEST(NlbHeartbeat, PriorityAndAddresses)
{
    bytes_t f = cat({hex_bytes("001122334455 001b21010203 886f"), zeros(8), {1, 0, 0, 0}, {10, 0, 0, 100}, {10, 0, 0, 5}});
    std::string line = print_packet(1, f, opts());
    EXPECT_NE(line.find("MS NLB heartbeat, host priority: 1, cluster IP: 10.0.0.100, host IP: 10.0.0.5\n"),
              std::string::npos)
        << line;
    auto lines = truncation_sweep(1, f, opts());
    for (size_t n = 14; n < f.size(); n++)
        EXPECT_NE(lines[n].find("[|MS NLB]"), std::string::npos) << n << ": " << lines[n];
    EXPECT_EQ(lines.back().find("[|"), std::string::npos);
}
