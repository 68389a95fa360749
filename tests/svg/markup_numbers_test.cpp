// Tests of the SVG writer's number text: whole numbers at every length and at the i64 limits, and
// decimals exactly as to_chars writes them at three places.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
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

// to_chars's exact fixed form at three places, trailing zeros and "-0" dropped.
std::string standardDecimal(double v) {
    char buffer[40];
    char* end = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3).ptr;
    while (end > buffer && end[-1] == '0') --end;
    if (end > buffer && end[-1] == '.') --end;
    std::string text(buffer, end);
    return text == "-0" ? "0" : text;
}

void expectSameDecimal(double v) {
    std::string made;
    appendDecimal(made, v);
    ASSERT_EQ(made, standardDecimal(v)) << "value " << v;
}

// Ties at half a thousandth (odd sixteenths are exact in binary) go to the even digit, values a
// hair either side of a half go to the nearest, and carries reach the whole number.
TEST(MarkupNumbers, DecimalsAreThoseOfToChars) {
    const double cases[] = {0, -0.0, 1, -1, 0.5, -0.5, 0.0625, 0.1875, 0.3125, -0.0625, 2.0625, 1e-300,
                            -1e-300, 0.0004, -0.0004, 0.0005, -0.0005, 0.0006, -0.0006, 0.9995, 0.99951,
                            -0.9995, 9.9995, 999999.9995, 0.001, 0.1, 0.2, 0.3, 1.23456, -1.23449,
                            123456789.125, 999999999999999.9, 999999999999999.0, -999999999999999.9,
                            4503599627370495.5 / 8, 0.3 * 3, 1.0 / 3, -2.0 / 3, 1e-3 * 1.5, 1e-3 * 2.5};
    for (double v : cases) expectSameDecimal(v);
    for (int n = -4096; n <= 4096; ++n) {
        const double v = n / 16.0;
        expectSameDecimal(v);
        expectSameDecimal(std::nextafter(v, 1e9));
        expectSameDecimal(std::nextafter(v, -1e9));
        expectSameDecimal(v + 123456789);
    }
    for (int k = -20000; k <= 20000; ++k) {
        const double half = (k + 0.5) / 1000;
        expectSameDecimal(half);
        expectSameDecimal(std::nextafter(half, 1e9));
        expectSameDecimal(std::nextafter(half, -1e9));
    }
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-1, 1);
    for (int i = 0; i < 200000; ++i) {
        const double v = unit(random);
        expectSameDecimal(v);
        expectSameDecimal(v * 1000);
        expectSameDecimal(v * 1e7);
        expectSameDecimal(v * 9.99e14);
    }
}

}  // namespace
}  // namespace emfsrc::svg
