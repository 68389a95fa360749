// Tests of the host's matrix operations: product order, direct element writes and rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "standalone/host.h"

namespace emfsrc {
namespace {

// Builds matrices through the host's service table, multiplies them and checks where integer
// points land. The mapping service overwrites the point it is given, so the tests go through a
// helper that works on its own copy and returns it. Multiplication likewise stores the product in
// its first argument. The cases cover the order of products, elements written without the setter,
// and rounding at halves and at the 32-bit limits.
Point mapped(HostServices* h, const Matrix& m, Point p) {
    h->matrixMapPoint(&p, &m);
    return p;
}

TEST(HostMatrix, ProductAppliesTheFirstMatrixFirst) {
    StandaloneHost host;
    HostServices* h = host.services();
    Matrix translate, scale, m;
    h->matrixSet(1, 0, 0, 1, 10, 0, &translate);
    h->matrixSet(2, 0, 0, 3, 0, 0, &scale);
    // Multiplying overwrites its first operand, so a copy is used and translate stays intact for
    // the second product.
    m = translate;
    h->matrixMultiply(&m, &scale);  // (1, 1) -> (11, 1) -> (22, 3)
    Point p = mapped(h, m, Point{1, 1});
    EXPECT_EQ(p.x, 22);
    EXPECT_EQ(p.y, 3);
    m = scale;
    h->matrixMultiply(&m, &translate);  // (1, 1) -> (2, 3) -> (12, 3)
    p = mapped(h, m, Point{1, 1});
    EXPECT_EQ(p.x, 12);
    EXPECT_EQ(p.y, 3);

    Matrix rotate;
    h->matrixSet(0, 1, -1, 0, 0, 0, &rotate);  // x' = -y, y' = x
    p = mapped(h, rotate, Point{3, 4});
    EXPECT_EQ(p.x, -4);
    EXPECT_EQ(p.y, 3);
    // The result lands in the block being read, so the product must not depend on elements it has
    // already replaced. Two quarter turns take (3, 4) to (-4, 3) and then to (-3, -4).
    h->matrixMultiply(&rotate, &rotate);  // the same block on both sides: a half turn
    p = mapped(h, rotate, Point{3, 4});
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, -4);

    Matrix identity;
    h->matrixIdentity(&identity);
    // Double holds any 32-bit integer exactly, so the extremes must come back unchanged.
    p = mapped(h, identity, Point{INT32_MIN, INT32_MAX});
    EXPECT_EQ(p.x, INT32_MIN);
    EXPECT_EQ(p.y, INT32_MAX);
    EXPECT_TRUE(host.clean());
}

TEST(HostMatrix, DirectlyWrittenScaleAndOffsetElementsAreHonoured) {
    StandaloneHost host;
    HostServices* h = host.services();
    Matrix m;
    std::memset(&m, 0, sizeof m);  // as in a zero-filled reader instance
    // Elements 0 and 4 scale x and y, 6 and 7 are added to them: 0.5 * 100 + 0 = 50 and -0.5 * 200
    // + 950 = 850.
    m.element[0] = 0.5;
    m.element[4] = -0.5;
    m.element[6] = 0;
    m.element[7] = 950;
    m.flags = kMatrixDirectWrite;
    Point p = mapped(h, m, Point{100, 200});
    EXPECT_EQ(p.x, 50);
    EXPECT_EQ(p.y, 850);
    Matrix other;
    h->matrixSet(1, 0, 0, 1, 5, 5, &other);
    // Multiplying must honour the direct writes as well, and the offset of 5 is added after them:
    // 50 + 5 and 850 + 5.
    h->matrixMultiply(&m, &other);
    p = mapped(h, m, Point{100, 200});
    EXPECT_EQ(p.x, 55);
    EXPECT_EQ(p.y, 855);
    EXPECT_TRUE(host.clean());
}

TEST(HostMatrix, MapPointRoundsHalfAwayFromZeroAndClamps) {
    StandaloneHost host;
    HostServices* h = host.services();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double offset;
        i32 expected;
    };
    // Some limits are reached by rounding and not by clamping: 2147483646.6 rounds to INT32_MAX
    // itself. NaN maps to 0.
    const Case cases[] = {
        {2.5, 3},          {-2.5, -3},         {2.4999999, 2},      {-0.5, -1},
        {0.5, 1},          {0.49999999, 0},    {1e12, INT32_MAX},   {-1e12, INT32_MIN},
        {inf, INT32_MAX},  {-inf, INT32_MIN},  {std::nan(""), 0},   {2147483646.6, INT32_MAX},
        {-2147483648.4, INT32_MIN},            {-2147483647.6, INT32_MIN}, {2147483646.4, 2147483646},
    };
    for (const Case& c : cases) {
        Matrix m;
        // Mapping the origin leaves only the offset, and its negative in y tests the same value
        // with the other sign.
        h->matrixSet(1, 0, 0, 1, c.offset, -c.offset, &m);
        Point p = mapped(h, m, Point{0, 0});
        EXPECT_EQ(p.x, c.expected) << c.offset;
        // The limits are not mirror images: 1e12 clamps to INT32_MAX but -1e12 to INT32_MIN, and
        // negating INT32_MIN would overflow.
        if (!std::isnan(c.offset) && c.expected != INT32_MIN && c.expected != INT32_MAX) {
            EXPECT_EQ(p.y, -c.expected) << c.offset;
        }
    }
    Matrix half;
    h->matrixSet(0.5, 0, 0, 0.5, 0, 0, &half);
    // The exact results are -2.5 and 1.5, so both coordinates round away from zero.
    Point p = mapped(h, half, Point{-5, 3});
    EXPECT_EQ(p.x, -3);
    EXPECT_EQ(p.y, 2);
    EXPECT_TRUE(host.clean());
}

}  // namespace
}  // namespace emfsrc
