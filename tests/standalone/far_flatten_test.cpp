// Flattening of arcs far from the page: few chords there, the same chords on and near it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "standalone/host.h"

namespace emfsrc {
namespace {

struct Flattened {
    std::vector<Point> points;
};

// The circular arc of the parameters on a host that knows the page frame, or one that does not.
Flattened flatten(const CircularArcParams& params, const Rect* frame) {
    StandaloneHost host;
    if (frame) host.setVisibleFrame(*frame);
    HostServices* hs = host.services();
    Flattened out;
    PointList* list = hs->flattenCircularArc(hs, &params);
    EXPECT_TRUE(list);
    if (list) {
        out.points.assign(pointsOf(list), pointsOf(list) + list->count);
        hs->freePointList(hs, list);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out;
}

bool samePoints(const Flattened& a, const Flattened& b) {
    if (a.points.size() != b.points.size()) return false;
    for (std::size_t i = 0; i < a.points.size(); ++i) {
        if (a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y) return false;
    }
    return true;
}

constexpr Rect kPage{0, 0, 1000, 700};
constexpr i32 kHuge = 0x7fffffff;

TEST(FarFlatten, ArcsOnAndNearThePageKeepEveryChord) {
    const CircularArcParams cases[] = {
        {1, {500, 350}, {900, 350}, {900, 350}, 300},      // a whole circle on the page
        {1, {-200, -300}, {500, -300}, {-200, 400}, 700},   // a quarter reaching out of the page
        {1, {1500, 900}, {1900, 900}, {1500, 1300}, 400},   // within the page's size beside it
    };
    for (const CircularArcParams& c : cases) {
        EXPECT_TRUE(samePoints(flatten(c, &kPage), flatten(c, nullptr)));
    }
}

TEST(FarFlatten, ArcsFarFromThePageGetAFewChordsPerTurn) {
    struct Case {
        const char* name;
        CircularArcParams params;
        std::size_t atMost;
    };
    const Case cases[] = {
        {"a circle of radius 2^31 - 1 around the page", {1, {500, 350}, {kHuge, 350}, {kHuge, 350}, kHuge}, 60},
        {"a circle far beside the page", {1, {1000000000, 0}, {1000001000, 0}, {1000001000, 0}, 100000}, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Flattened far = flatten(c.params, &kPage);
        EXPECT_LE(far.points.size(), c.atMost);
        EXPECT_GT(flatten(c.params, nullptr).points.size(), 10 * c.atMost);
        // A whole turn still ends where it began, on the curve.
        ASSERT_GE(far.points.size(), 2u);
        EXPECT_EQ(far.points.front().x, far.points.back().x);
        EXPECT_EQ(far.points.front().y, far.points.back().y);
    }
}

TEST(FarFlatten, AnArcCrossingThePageStaysWithinTheToleranceThere) {
    // A circle of radius 10^8 whose rim passes through the page: its chords near the page keep
    // the full tolerance, so the page sees a curve as smooth as without a frame.
    const i32 r = 100000000;
    const CircularArcParams params{1, {500, 350 - r}, {500, 350}, {501, 350}, r};
    const Flattened far = flatten(params, &kPage);
    ASSERT_GE(far.points.size(), 2u);
    double worst = 0;
    for (std::size_t i = 1; i < far.points.size(); ++i) {
        const Point a = far.points[i - 1], b = far.points[i];
        const double mx = (double(a.x) + b.x) / 2, my = (double(a.y) + b.y) / 2;
        if (mx < -1000 || mx > 2000 || my < -700 || my > 1400) continue;
        // The chord's midpoint lies off the circle by its sagitta, plus rounding.
        const double off = std::fabs(std::hypot(mx - 500, my - (350.0 - r)) - r);
        worst = std::max(worst, off);
    }
    EXPECT_LE(worst, kFlattenTolerance + 1.0);
    EXPECT_LT(far.points.size(), flatten(params, nullptr).points.size());
}

// The points of a one-segment Bezier list on a host that knows the page frame, or one that does not.
Flattened flattenCurve(const BezierSegment& segment, const Rect* frame) {
    StandaloneHost host;
    if (frame) host.setVisibleFrame(*frame);
    HostServices* hs = host.services();
    Flattened out;
    BezierList* list = hs->createBezierList(hs, 1);
    EXPECT_TRUE(list);
    if (!list) return out;
    segmentsOf(list)[0] = segment;
    PointList* points = hs->flattenBezier(hs, &list);
    EXPECT_TRUE(points);
    if (points) {
        out.points.assign(pointsOf(points), pointsOf(points) + points->count);
        hs->freePointList(hs, points);
    }
    hs->freeBezierList(hs, list);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out;
}

Point curveAt(const BezierSegment& s, double t) {
    const double mt = 1 - t, a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
    return Point{static_cast<i32>(std::lround(a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x)),
                 static_cast<i32>(std::lround(a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y))};
}

TEST(FarFlatten, BeziersOnThePageKeepEveryChordAndHugeOnesGetFewElsewhere) {
    struct Case {
        const char* name;
        BezierSegment segment;
        std::size_t atMost;  // 0: the same points as without a frame
    };
    const Case cases[] = {
        {"on the page", {{0, 0}, {300, 900}, {700, -200}, {1000, 700}}, 0},
        {"within the page's size beside it", {{-900, -600}, {-900, 1300}, {1900, 1300}, {1900, -600}}, 0},
        // A curve through the page whose control points lie 2^24 units out, as a path of
        // small curves under a scale of 65536 becomes.
        {"huge, through the page", {{500, 350}, {1 << 24, 1 << 24}, {-(1 << 24), 1 << 24}, {-(1 << 24), 0}}, 400},
        {"huge, far from the page", {{1 << 28, 0}, {1 << 29, 1 << 28}, {0, 1 << 29}, {1 << 28, 1 << 28}}, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Flattened framed = flattenCurve(c.segment, &kPage), plain = flattenCurve(c.segment, nullptr);
        if (c.atMost == 0) {
            EXPECT_TRUE(samePoints(framed, plain));
            continue;
        }
        EXPECT_LE(framed.points.size(), c.atMost);
        EXPECT_GT(plain.points.size(), 5 * c.atMost);
        ASSERT_GE(framed.points.size(), 2u);
        EXPECT_EQ(framed.points.front().x, c.segment.start.x);
        EXPECT_EQ(framed.points.back().y, c.segment.end.y);
    }
    // Where the huge curve crosses the page, its chords follow it as closely as without a
    // frame: each point there lies on the curve (to rounding) near one of the plain points.
    const BezierSegment huge = cases[2].segment;
    const Flattened framed = flattenCurve(huge, &kPage);
    std::size_t onPage = 0;
    for (const Point& p : framed.points) {
        if (p.x < -1000 || p.x > 2000 || p.y < -1000 || p.y > 1700) continue;
        ++onPage;
        double nearest = 1e30;
        for (int k = 0; k <= 200000; ++k) {
            const Point q = curveAt(huge, k / 200000.0 * 0.001);
            nearest = std::min(nearest, std::hypot(double(p.x) - q.x, double(p.y) - q.y));
        }
        EXPECT_LE(nearest, 2.0) << p.x << ", " << p.y;
    }
    EXPECT_GE(onPage, 1u);
}

}  // namespace
}  // namespace emfsrc
