#include <gtest/gtest.h>

#include <string>

#include "vesk.h"

TEST(LibraryVersion, NamesAdapterLayerVersion)
{
    const char *text = vesk_lib_version();
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text), "libvesk version 1.0.0 (adapter layer version 1.0.0.0)");
    EXPECT_EQ(text, vesk_lib_version()); // built once
}
