// Tests of the SVG writer's number text: whole numbers at every length and at the i64 limits.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "svg/svg_parts.h"

namespace emfsrc::svg {
namespace {

TEST(MarkupNumbers, WholeNumbersAreWrittenInDecimal) {
    const struct {
        i64 value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {-7, "-7"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {-100, "-100"},
        {1009, "1009"},
        {2147483647, "2147483647"},
        {-2147483648LL, "-2147483648"},
        {std::numeric_limits<i64>::max(), "9223372036854775807"},
        {std::numeric_limits<i64>::min(), "-9223372036854775808"},
    };
    for (const auto& c : cases) {
        std::string out = "x=";
        appendInteger(out, c.value);
        EXPECT_EQ(out, std::string("x=") + c.text);
    }
}

// Every power of ten and its neighbours, where the digit count changes, against std::to_string.
TEST(MarkupNumbers, DigitCountBoundaries) {
    i64 power = 1;
    for (int digits = 1; digits <= 18; ++digits, power *= 10) {
        for (i64 v : {power - 1, power, power + 1, -(power - 1), -power, -(power + 1)}) {
            std::string out;
            appendInteger(out, v);
            EXPECT_EQ(out, std::to_string(v));
        }
    }
}

// Coordinates below 10^8 take a path that builds all eight digits at once: every digit of every
// lane must come out right, and nothing may be written past the number's room.
TEST(MarkupNumbers, SweepOfCoordinateValuesMatchesStandardText) {
    auto check = [](i64 v) {
        char buffer[kIntegerRoom + 1];
        buffer[kIntegerRoom] = '#';
        const char* end = writeInteger(buffer, v);
        ASSERT_EQ(std::string(static_cast<const char*>(buffer), end), std::to_string(v));
        ASSERT_EQ(buffer[kIntegerRoom], '#');
    };
    for (i64 v = -200000; v <= 200000; ++v) check(v);
    for (i64 v = 0; v < 100000000; v += 9973) {
        check(v);
        check(-v);
    }
    for (i64 v = 99999990; v <= 100000010; ++v) check(v);
}

}  // namespace
}  // namespace emfsrc::svg
