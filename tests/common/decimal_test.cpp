// Numbers of files and the wire keep "." under a locale whose decimal separator is ",".
#include <gtest/gtest.h>

#include <cstdlib>

#include "common/decimal.h"
#include "tests/support/comma_locale.h"

using namespace tarvik;

TEST(Decimal, WritesAndReadsAPointUnderACommaLocale)
{
    test::CommaLocale comma;
    ASSERT_TRUE(comma.ok()) << comma.why();
    // The C library itself now reads "5.5" as 5: what these functions must not do.
    ASSERT_EQ(std::strtod("5.5", nullptr), 5.0);

    EXPECT_EQ(fixedDecimal(5.5, 1), "5.5");
    EXPECT_EQ(fixedDecimal(-0.25, 2), "-0.25");
    EXPECT_EQ(fixedDecimal(0.5 / 32768.0 * 32768.0, 2), "0.50");
    EXPECT_EQ(fixedDecimal(14074000, 6), "14074000.000000");
    EXPECT_EQ(fixedDecimal(13, 0), "13");

    struct Case {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"5.5", true, 5.5},   {" -3.5\t", true, -3.5}, {"+1", true, 1},      {".5", true, 0.5},
        {"7.", true, 7},      {"5,5", false, 0},       {"1e1", false, 0},    {"0x10", false, 0},
        {"inf", false, 0},    {"", false, 0},          {"-", false, 0},      {"1.2.3", false, 0},
        {"1 5", false, 0},    {"--1", false, 0},
    };
    for (const Case& c : cases) {
        double v = -99;
        EXPECT_EQ(parseDecimal(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
    double v = 0;
    EXPECT_FALSE(parseDecimal("1234567890123", v, 12));  // more digits than asked for
}
