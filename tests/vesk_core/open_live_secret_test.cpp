#include <gtest/gtest.h>

#include <string>

#include "vesk.h"

// A source that is taken as a local device name can still carry user
// information; the failure text names the device without it.
TEST(OpenLive, FailureTextLeavesThePasswordOut)
{
    for (const char *source : {"RVESK://bob:secret@host/eth0", "Rvesk://bob:secret@host:2002/eth0"}) {
        SCOPED_TRACE(source);
        char errbuf[VESK_ERRBUF_SIZE] = "";
        vesk_t *p = vesk_open_live(source, 65535, 0, 100, errbuf);
        if (p != nullptr) {
            vesk_close(p);
            GTEST_SKIP() << "a device of that name exists here";
        }
        std::string text(errbuf);
        EXPECT_EQ(text.find("secret"), std::string::npos) << text;
        EXPECT_EQ(text.find("bob"), std::string::npos) << text;
        EXPECT_NE(text.find("host"), std::string::npos) << text;
    }
}
