/*
 * Checks the text made from byte counts, in steps of 1000 and of 1024, and from durations, using
 * tables of input and expected text.
 */
#include "core/Utilities.h"

#include <gtest/gtest.h>

struct SizeCase {
    int64_t bytes;
    const char* text;
};

TEST(DecimalSizes, pickTheUnitBeforeRounding)
{
    // The unit is chosen first: 999999 is below a million, so it stays in KB and rounds to 1000
    // KB, not 1.00 MB.
    const SizeCase cases[] = {
        {0, "0 bytes"},
        {999, "999 bytes"},
        {1000, "1.00 KB"},
        {15300, "15.3 KB"},
        {999999, "1000 KB"},
        {1000000, "1.00 MB"},
        {123456789, "123 MB"},
        {1000000000, "1.00 GB"},
        {1000000000000, "1.00 TB"},
        {2500000000000000, "2500 TB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utilities::filesizeToMacHumanString(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(Base2Sizes, stepByPowersOf1024)
{
    const SizeCase cases[] = {
        {1023, "1023 bytes"},  {1024, "1.00 KiB"},       {10240, "10.0 KiB"},         {1048575, "1024 KiB"},
        {1048576, "1.00 MiB"}, {1073741824, "1.00 GiB"}, {1099511627776, "1.00 TiB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utilities::filesizeToBase2HumanString(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}

TEST(Durations, roundUpToTheNextSecond)
{
    // The bytes field holds milliseconds here: 59001 rounds up to 60 seconds and carries into
    // 00:01:00. Zero and negative durations give empty text.
    const SizeCase cases[] = {
        {-5, ""},
        {0, ""},
        {1, "00:00:01"},
        {1000, "00:00:01"},
        {1001, "00:00:02"},
        {59001, "00:01:00"},
        {3599999, "01:00:00"},
        {360000000, "100:00:00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatDurationUpToSeconds(c.bytes), QString::fromUtf8(c.text)) << c.bytes;
}
