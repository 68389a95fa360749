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

}  // namespace
}  // namespace emfsrc
