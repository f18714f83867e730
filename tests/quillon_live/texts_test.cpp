// The texts of the adapter details: link speeds and address lists.
#include <gtest/gtest.h>

#include <stdint.h>

#include "win32-stuff.h"

namespace {

TEST(AdapterTexts, LinkSpeedIsTheMeasuredSpeedInBitsPerSecond)
{
    struct row {
        uint64_t speed;
        const char *text;
    } rows[] = {
        {0, "0 bit/s"},
        {500, "500 bit/s"},
        {999, "999 bit/s"},
        {1000, "1 kbit/s"},
        {1500000, "1.5 Mbit/s"},
        {54000000, "54 Mbit/s"},
        {100000000, "100 Mbit/s"},
        {1000000000, "1 Gbit/s"},
        {10000000000ull, "10 Gbit/s"},
        {2500000000000ull, "2.5 Tbit/s"},
    };
    for (const row &r : rows)
        EXPECT_STREQ(format_link_speed(r.speed), r.text) << r.speed;
}

TEST(AdapterTexts, AddressListsJoinWithCommas)
{
    EXPECT_STREQ(join_address_texts(0, nullptr), "<None>");
    const char *one[] = {"10.0.0.1"};
    EXPECT_STREQ(join_address_texts(1, one), "10.0.0.1");
    const char *three[] = {"10.0.0.1", "fe80::1", "192.0.2.7"};
    EXPECT_STREQ(join_address_texts(3, three), "10.0.0.1, fe80::1, 192.0.2.7");
}

} // namespace
