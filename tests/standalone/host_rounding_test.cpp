// Tests of the host's point mapping against rounding by the maths library, at the edges and in bulk.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "standalone/host.h"

namespace emfsrc {
namespace {

// What the mapping means: the full row-vector product, then half away from zero, clamped.
i32 reference(double v) {
    // NaN has to be caught first: it fails both range comparisons below, and converting it to i32
    // is undefined.
    if (std::isnan(v)) return 0;
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double r = std::round(v);
    // Clamping comes before the cast, because converting an out-of-range double is undefined.
    // Infinities end here as well.
    if (r >= 2147483647.0) return INT32_MAX;
    if (r <= -2147483648.0) return INT32_MIN;
    return static_cast<i32>(r);
}

Point referenceMap(const Matrix& m, Point p) {
    // The offsets are elements 6 and 7. The sums below run left to right; another order could
    // change the last bit and push a value across a half.
    const double* e = m.element;
    const double x = p.x, y = p.y;
    return Point{reference(x * e[0] + y * e[3] + e[6]), reference(x * e[1] + y * e[4] + e[7])};
}

TEST(HostRounding, OffsetsAtTheEdgesRoundAsTheLibraryDoes) {
    StandaloneHost host;
    HostServices* h = host.services();
    const double inf = std::numeric_limits<double>::infinity();
    // The neighbours of halves catch shortcuts: the double just below 0.5 must give 0, but adding
    // 0.5 to it rounds up to 1.
    const double offsets[] = {
        0.0, -0.0, 0.5, -0.5, 1.5, -1.5, 2.5, -2.5, std::nextafter(0.5, 0.0), std::nextafter(-0.5, 0.0),
        std::nextafter(1.5, 2.0), 4503599627370495.5, 4503599627370496.0, 9007199254740993.0,
        2147483646.5, std::nextafter(2147483646.5, 0.0), -2147483647.5, std::nextafter(-2147483647.5, 0.0),
        2147483647.0, -2147483648.0, 2147483647.5, -2147483648.5, 1e300, -1e300, inf, -inf,
        std::nan(""), 5e-324, -5e-324, 1e-300,
    };
    for (double offset : offsets) {
        for (double scale : {1.0, 0.5, -3.25}) {
            Matrix m;
            // The offset goes in with both signs, so each value is tried as it is on x and negated
            // on y.
            h->matrixSet(scale, 0, 0, scale, offset, -offset, &m);
            // The origin leaves the offset alone in the sum. The extreme point forces clamping:
            // INT32_MAX at scale 1 with offset 0.5 is 2147483647.5 and must stay INT32_MAX.
            for (Point p : {Point{0, 0}, Point{7, -7}, Point{INT32_MAX, INT32_MIN}}) {
                Point got = p;
                h->matrixMapPoint(&got, &m);
                const Point want = referenceMap(m, p);
                EXPECT_EQ(got.x, want.x) << offset << " " << scale;
                EXPECT_EQ(got.y, want.y) << offset << " " << scale;
            }
        }
    }
    EXPECT_TRUE(host.clean());
}

// Halfway values and their neighbours over many magnitudes, through scaling, turning and NaN
// matrices: every coordinate as the library's rounding gives it.
TEST(HostRounding, BulkMappingMatchesTheLibrary) {
    StandaloneHost host;
    HostServices* h = host.services();
    const double nan = std::nan("");
    const double matrices[][6] = {
        {0.0377, 0, 0, -0.0377, 12.5, 1100.5}, {1, 0, 0, 1, 0.5, -0.5},   {0.5, 0, 0, 0.25, 0, 0},
        {0.8, 0.6, -0.6, 0.8, 3.5, -2.5},      {1, -0.0, -0.0, 1, -0.5, 0.5}, {nan, 0, 0, 1, 0, 0},
        {1, nan, 0, 1, 0, 0},                  {1e9, 0, 0, -1e9, 0, 0},   {3, 1e-17, 0, 3, 0.5, 0.5},
    };
    // A fixed seed makes a failure repeatable. It must not be zero, since shifts and exclusive ors
    // would then give zero for ever.
    std::uint32_t seed = 2463534242u;
    auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    int mismatches = 0;
    for (const auto& e : matrices) {
        Matrix m;
        h->matrixSet(e[0], e[1], e[2], e[3], e[4], e[5], &m);
        for (int i = 0; i < 200000; ++i) {
            // Shifts of 0 to 30 spread the magnitudes: 0 keeps the full i32 range, 30 leaves only
            // -2 to 1.
            const int shift = static_cast<int>(next() % 31);
            const auto x = static_cast<i32>(next()) >> shift, y = static_cast<i32>(next()) >> shift;
            Point got{x, y};
            h->matrixMapPoint(&got, &m);
            const Point want = referenceMap(m, Point{x, y});
            // Counted rather than expected one by one, as nine matrices with 200000 points each
            // could flood the log.
            if (got.x != want.x || got.y != want.y) ++mismatches;
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_TRUE(host.clean());
}

}  // namespace
}  // namespace emfsrc
