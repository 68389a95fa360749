// Tests of curve flattening: tolerance, direction, closure and degenerate or extreme input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "standalone/host.h"

namespace emfsrc {
namespace {

// Flattens arcs and Bezier chains through the host's service table and compares the integer
// polylines that come back with the exact curves, computed here in double. Arc tests pass each
// list to checkArc, which takes the expected sweep from the two rays and samples the true ellipse
// against the polyline. Bezier tests sample the cubic in the same way and also predict step counts
// and rounded vertices. Extreme inputs, whose vertices may not fit 32 bits, are mostly checked for
// bounded counts only. Lists are released by the test that obtained them before it asks the host
// whether it is clean.
constexpr double kPi = 3.14159265358979323846;
// A vertex is rounded to whole units, which moves it by up to half a unit on each axis.
constexpr double kRounding = 0.70711;
// The two errors add up: a chord leaves the curve by at most the tolerance, and moving both its
// ends by up to half a unit diagonal, sqrt(0.5), moves no point of the chord further than that.
constexpr double kCurveToPolyline = kFlattenTolerance + kRounding;

struct Vec {
    double x;
    double y;
};

// Projects p on the line through a and b and clamps the parameter t, so beyond an end the distance
// is to that end. For a (0, 0) and b (10, 0), p (5, 3) has t 0.5 and distance 3, while p (-3, 4)
// has t -0.3, clamped to 0, and distance 5. A segment of no length takes t 0 and measures to a.
double distanceToSegment(Vec p, Point a, Point b) {
    // Converting before subtracting keeps the difference of two far apart coordinates from
    // overflowing 32 bits.
    double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    double length2 = dx * dx + dy * dy;
    double t = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// Needs at least one vertex, because the first one is read unconditionally; a list of one vertex
// gives the distance to that vertex.
double distanceToPolyline(Vec p, const PointList* list) {
    const Point* points = pointsOf(list);
    double best = std::hypot(p.x - points[0].x, p.y - points[0].y);
    for (u32 i = 1; i < list->count; ++i) best = std::min(best, distanceToSegment(p, points[i - 1], points[i]));
    return best;
}

// The cross product over the dot product makes the result independent of both lengths, so the
// vectors need no normalising: (1, 0) to (0, 5) gives atan2(5, 0), a quarter turn.
double angleBetween(Vec from, Vec to) {  // counter-clockwise turn from one direction to the other, in (-pi, pi]
    return std::atan2(from.x * to.y - from.y * to.x, from.x * to.x + from.y * to.y);
}

// A point on the centre defines no ray and counts as angle 0. With both ends on the centre the
// rays are therefore equal and expectedSweep gives a whole turn.
double rayAngle(Point centre, Point p) {
    if (p.x == centre.x && p.y == centre.y) return 0;
    return std::atan2(double(p.y) - centre.y, double(p.x) - centre.x);
}

// Counter-clockwise sweep from the start ray to the end ray; equal rays sweep the whole turn.
double expectedSweep(Point centre, Point start, Point end) {
    // In the "three quarters" case the start ray is at pi/2 and the end ray at 0, so the
    // difference -pi/2 becomes 3 pi/2 after one added turn. The loop compares with 1e-12 and not 0
    // so that equal rays whose angles differ by a rounding error still count as a whole turn.
    double sweep = rayAngle(centre, end) - rayAngle(centre, start);
    while (sweep <= 1e-12) sweep += 2 * kPi;
    return sweep;
}

// The sum of the turns between successive vertices as seen from the centre; every turn must
// be counter-clockwise.
double sweptAngle(const PointList* list, Point centre, bool* clockwiseStep) {
    const Point* p = pointsOf(list);
    double total = 0;
    *clockwiseStep = false;
    // A turn is only known within half a revolution, so the total equals the real sweep only while
    // neighbouring vertices are less than pi apart as seen from the centre. A list of one vertex
    // sweeps 0.
    for (u32 i = 1; i < list->count; ++i) {
        double turn = angleBetween(Vec{double(p[i - 1].x) - centre.x, double(p[i - 1].y) - centre.y},
                                   Vec{double(p[i].x) - centre.x, double(p[i].y) - centre.y});
        // A repeated vertex gives a turn of 0, which is allowed; only a step backwards sets the
        // flag.
        if (turn < 0) *clockwiseStep = true;
        total += turn;
    }
    return total;
}

// The point of the axis-aligned ellipse on the ray at angle a from its centre.
Vec ellipsePoint(Point c, double rx, double ry, double a) {
    // Polar form of the ellipse, where a is the angle of the ray itself and not the parameter of
    // (rx cos, ry sin). With rx 400 and ry 100 it gives 400 at angle 0 and 100 at pi/2. Both radii
    // must be nonzero, so the flat ellipse and the zero radius below are tested without it.
    double r = 1 / std::sqrt(std::pow(std::cos(a) / rx, 2) + std::pow(std::sin(a) / ry, 2));
    return Vec{c.x + r * std::cos(a), c.y + r * std::sin(a)};
}

// Checks one flattened arc of an axis-aligned ellipse against the true curve.
void checkArc(const PointList* list, Point centre, double rx, double ry, Point start, Point end,
              const char* name) {
    ASSERT_NE(list, nullptr) << name;
    // An arc with a nonzero radius needs a start and an end vertex, even when the two coincide
    // after a whole turn.
    ASSERT_GE(list->count, 2u) << name;
    const Point* p = pointsOf(list);
    double from = rayAngle(centre, start);
    double sweep = expectedSweep(centre, start, end);
    // expectedSweep reports equal rays as a full 2 pi, give or take rounding. The polyline must
    // then close exactly, vertex on vertex, and not merely within the rounding distance.
    if (sweep >= 2 * kPi - 1e-12) {
        EXPECT_EQ(p[0].x, p[list->count - 1].x) << name << ": a whole turn ends where it began";
        EXPECT_EQ(p[0].y, p[list->count - 1].y) << name;
    }
    Vec first = ellipsePoint(centre, rx, ry, from), last = ellipsePoint(centre, rx, ry, from + sweep);
    // The end vertices lie on the curve before they are rounded, so only the rounding error is
    // granted here and not the flattening tolerance.
    EXPECT_LE(std::hypot(p[0].x - first.x, p[0].y - first.y), kRounding) << name;
    EXPECT_LE(std::hypot(p[list->count - 1].x - last.x, p[list->count - 1].y - last.y), kRounding) << name;

    bool clockwise;
    // Intermediate turns cancel out of the sum, which leaves the rounding of the two end vertices
    // as its error. At the start of the "wide" ellipse, about 137 units from the centre, a shift
    // of 0.70711 turns the ray by at most about 0.005.
    EXPECT_NEAR(sweptAngle(list, centre, &clockwise), sweep, 0.01) << name;
    EXPECT_FALSE(clockwise) << name;
    constexpr int kSamples = 3000;
    // Distances run from the curve to the polyline, so a stretch of the curve that the vertices
    // skip shows up as a large value. Both ends of the sweep are among the samples.
    double worst = 0;
    for (int k = 0; k <= kSamples; ++k)
        worst = std::max(worst, distanceToPolyline(ellipsePoint(centre, rx, ry, from + sweep * k / kSamples), list));
    EXPECT_LE(worst, kCurveToPolyline) << name;
}

TEST(HostFlatten, CircularArcsRunCounterClockwiseWithinTolerance) {
    struct Case {
        const char* name;
        Point centre;
        i32 radius;
        Point start;
        Point end;
    };
    // Start and end only give directions from the centre; the radius sets the distance. "quarter"
    // starts on the ray through (200, 100), 100 units out, yet its first vertex belongs at (1100,
    // 100). A negative radius stands for its magnitude, so -500 is checked as a circle of 500.
    const Case cases[] = {
        {"quarter", {100, 100}, 1000, {200, 100}, {100, 300}},
        {"three quarters", {100, 100}, 1000, {100, 300}, {200, 100}},
        {"half from the left", {0, 0}, 300, {-1, 0}, {1, 0}},
        {"small", {5, 5}, 3, {6, 5}, {5, 6}},
        {"equal rays, different lengths", {-50, 20}, 400, {-40, 30}, {50, 120}},
        {"both on the centre", {7, 7}, 250, {7, 7}, {7, 7}},
        {"negative radius", {0, 0}, -500, {1, 0}, {0, -1}},
        {"large", {0, 0}, 200000, {0, 1}, {1, 1}},
    };
    StandaloneHost host;
    HostServices* h = host.services();
    for (const Case& c : cases) {
        CircularArcParams params{1, c.centre, c.start, c.end, c.radius};
        PointList* list = h->flattenCircularArc(h, &params);
        double r = std::abs(double(c.radius));
        checkArc(list, c.centre, r, r, c.start, c.end, c.name);
        // The chords of n equal steps stand at most r (1 - cos(sweep / 2n)) off the circle.
        double sweep = expectedSweep(c.centre, c.start, c.end);
        u32 steps = list->count - 1;
        // Half a step is sweep / (2 steps), and the middle of a chord lies r (1 - cos) of that
        // angle inside the circle. A quarter of radius 1000 cut into 36 steps stands about 0.24
        // off. This bounds the step count directly, without the rounding allowance that checkArc
        // has to make.
        EXPECT_LE(r * (1 - std::cos(sweep / (2 * steps))), kFlattenTolerance) << c.name;
        h->freePointList(h, list);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostFlatten, EllipticalArcsRunCounterClockwiseWhicheverWayTheAxesPoint) {
    struct Case {
        const char* name;
        Point centre;
        Point horizontal;
        Point vertical;
        Point start;
        Point end;
    };
    // The axis ends are points, not vectors: "tall, wrapping" has radii 1030 - 1000 = 30 and 2000
    // - (-1000) = 3000. The mirrored cases keep the rays of "wide" and so expect the same
    // counter-clockwise sweep from pi/4 to pi, whichever side of the centre the axis ends lie on.
    const Case cases[] = {
        {"wide", {0, 0}, {400, 0}, {0, 100}, {1, 1}, {-5, 0}},
        {"mirrored x", {0, 0}, {-400, 0}, {0, 100}, {1, 1}, {-5, 0}},
        {"mirrored y", {0, 0}, {400, 0}, {0, -100}, {1, 1}, {-5, 0}},
        {"tall, wrapping", {1000, -1000}, {1030, -1000}, {1000, 2000}, {1000, -999}, {1001, -1000}},
        {"equal rays", {0, 0}, {250, 0}, {0, 90}, {3, -4}, {6, -8}},
    };
    StandaloneHost host;
    HostServices* h = host.services();
    for (const Case& c : cases) {
        EllipticalArcParams params{c.centre, c.horizontal, c.vertical, c.start, c.end};
        PointList* list = h->flattenEllipticalArc(h, &params);
        // Only the x of the horizontal axis end and the y of the vertical one enter the radii, and
        // their signs drop out.
        double rx = std::abs(double(c.horizontal.x) - c.centre.x);
        double ry = std::abs(double(c.vertical.y) - c.centre.y);
        checkArc(list, c.centre, rx, ry, c.start, c.end, c.name);
        h->freePointList(h, list);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostFlatten, DegenerateAndExtremeArcsStayBounded) {
    StandaloneHost host;
    HostServices* h = host.services();

    // Radius 0 collapses the arc to its centre, and one vertex is expected instead of a run of
    // equal ones, although the two rays are a quarter turn apart.
    CircularArcParams point{1, {3, 4}, {10, 4}, {3, 10}, 0};
    PointList* list = h->flattenCircularArc(h, &point);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count, 1u);
    EXPECT_EQ(pointsOf(list)[0].x, 3);
    h->freePointList(h, list);

    // The vertical axis end sits on the centre, so the vertical radius is 0 and the ellipse
    // shrinks to a piece of the x axis.
    EllipticalArcParams flat{{0, 0}, {100, 0}, {0, 0}, {1, 1}, {-1, -1}};
    list = h->flattenEllipticalArc(h, &flat);
    ASSERT_NE(list, nullptr);
    for (u32 i = 0; i < list->count; ++i) EXPECT_EQ(pointsOf(list)[i].y, 0);
    h->freePointList(h, list);

    // The first arc is a whole turn at the largest radius. The second has a radius whose
    // magnitude, 2^31, does not fit in an i32, a start 2^32 - 1 away from the centre on each axis,
    // and an end on the centre itself.
    const CircularArcParams extremes[] = {
        {1, {0, 0}, {1, 0}, {1, 0}, INT32_MAX},
        {1, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MIN}, INT32_MIN},
    };
    for (const CircularArcParams& arc : extremes) {
        list = h->flattenCircularArc(h, &arc);
        ASSERT_NE(list, nullptr);
        // n steps have n + 1 vertices, hence the extra one. Positions are not compared, since
        // points at such distances can lie outside the 32-bit range.
        EXPECT_LE(list->count, kMaxFlattenSteps + 1);
        h->freePointList(h, list);
    }
    // Both radii come to 2^32 - 1, which a 32-bit subtraction could not hold.
    EllipticalArcParams huge{{INT32_MIN, INT32_MAX}, {INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN},
                             {0, 0}, {INT32_MAX, INT32_MIN}};
    list = h->flattenEllipticalArc(h, &huge);
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->count, kMaxFlattenSteps + 1);
    h->freePointList(h, list);
    // Null parameters give a null list, so there is nothing to release before the final check.
    EXPECT_EQ(h->flattenCircularArc(h, nullptr), nullptr);
    EXPECT_EQ(h->flattenEllipticalArc(h, nullptr), nullptr);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Evaluates the cubic with Bernstein weights, which sum to 1 and give exactly the start at t 0 and
// the end at t 1. At t 1/2 they are 1/8, 3/8, 3/8 and 1/8, so the first segment of the chain below
// passes through (500, 0).
Vec bezierPoint(const BezierSegment& s, double t) {
    double mt = 1 - t;
    double a = mt * mt * mt, b = 3 * mt * mt * t, c = 3 * mt * t * t, d = t * t * t;
    return Vec{a * s.start.x + b * s.control1.x + c * s.control2.x + d * s.end.x,
               a * s.start.y + b * s.control1.y + c * s.control2.y + d * s.end.y};
}

// The new list belongs to the caller, who returns it with freeBezierList; flattening it does not
// release it.
BezierList* makeList(HostServices* h, std::initializer_list<BezierSegment> segments) {
    BezierList* list = h->createBezierList(h, u32(segments.size()));
    std::copy(segments.begin(), segments.end(), segmentsOf(list));
    return list;
}

bool samePoint(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

TEST(HostFlatten, BezierChainsPassThroughEverySegmentEndWithinTolerance) {
    StandaloneHost host;
    HostServices* h = host.services();
    // The third segment is a single spot and the fourth starts away from the end of its
    // predecessor, so the polyline must cope with no length and with a gap.
    const BezierSegment chain[] = {
        {{0, 0}, {0, 1000}, {1000, -1000}, {1000, 0}},
        {{1000, 0}, {1500, 500}, {1500, 500}, {2000, 0}},
        {{2000, 0}, {2000, 0}, {2000, 0}, {2000, 0}},
        {{-300, -300}, {-300, 300}, {300, 300}, {300, -300}},  // not joined to the one before
    };
    BezierList* list = makeList(h, {chain[0], chain[1], chain[2], chain[3]});
    PointList* points = h->flattenBezier(h, &list);
    ASSERT_NE(points, nullptr);
    const Point* p = pointsOf(points);
    EXPECT_TRUE(samePoint(p[0], chain[0].start));
    EXPECT_TRUE(samePoint(p[points->count - 1], chain[3].end));
    // This index only moves forward through the whole chain, which is what proves the order. It
    // stays on a matched vertex, so a joint shared by one segment's end and the next one's start
    // may be a single vertex.
    u32 at = 0;
    for (const BezierSegment& s : chain) {
        for (const Point* q : {&s.start, &s.end}) {
            while (at < points->count && !samePoint(p[at], *q)) ++at;
            // Once a point is not found the index stays at the end, and the points after it fail
            // as well.
            EXPECT_LT(at, points->count) << "segment point (" << q->x << ", " << q->y << ") in order";
        }
        double worst = 0;
        for (int k = 0; k <= 2000; ++k) worst = std::max(worst, distanceToPolyline(bezierPoint(s, k / 2000.0), points));
        EXPECT_LE(worst, kCurveToPolyline);
    }
    h->freePointList(h, points);
    h->freeBezierList(h, list);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostFlatten, DegenerateAndExtremeBeziersStayBounded) {
    StandaloneHost host;
    HostServices* h = host.services();
    // A dot still takes one step, and its start and end give the 2 points expected below.
    BezierList* dot = makeList(h, {{{5, 5}, {5, 5}, {5, 5}, {5, 5}}});
    PointList* points = h->flattenBezier(h, &dot);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->count, 2u);
    h->freePointList(h, points);
    h->freeBezierList(h, dot);

    // A list without segments gives an empty point list, which still has to be freed, whereas a
    // null list gives null.
    BezierList* empty = h->createBezierList(h, 0);
    points = h->flattenBezier(h, &empty);
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(points->count, 0u);
    h->freePointList(h, points);
    h->freeBezierList(h, empty);

    BezierList* none = nullptr;
    EXPECT_EQ(h->flattenBezier(h, &none), nullptr);
    EXPECT_EQ(h->flattenBezier(h, nullptr), nullptr);

    // The second difference in x is about -2^33, so step counting must not be done in 32 bits.
    const BezierSegment wild{{INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX},
                             {INT32_MAX, INT32_MAX}};
    BezierList* big = makeList(h, {wild});
    points = h->flattenBezier(h, &big);
    ASSERT_NE(points, nullptr);
    EXPECT_LE(points->count, kMaxFlattenSteps + 1);
    // The cap may coarsen the curve, but the last vertex must still be the exact end.
    EXPECT_TRUE(samePoint(pointsOf(points)[points->count - 1], wild.end));
    h->freePointList(h, points);
    h->freeBezierList(h, big);

    // Many large segments share one budget of points.
    constexpr u32 kSegments = 3000;
    BezierList* many = h->createBezierList(h, kSegments);
    for (u32 k = 0; k < kSegments; ++k) segmentsOf(many)[k] = wild;
    points = h->flattenBezier(h, &many);
    ASSERT_NE(points, nullptr);
    // Consecutive segments are not joined here, since each ends at the largest coordinates and the
    // next starts at the smallest. The allowance of two points per segment, 6000 in all, leaves
    // room for their ends on top of the shared budget.
    EXPECT_LE(points->count, kMaxFlattenedPoints + 2 * kSegments + 1);
    h->freePointList(h, points);
    h->freeBezierList(h, many);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// A segment's step count is ceil(sqrt(3/4 * M / tolerance)), M the longer second difference of
// its control polygon, and its points the cubic's at even steps of t. The count is found with a
// cheap root where that cannot differ from hypot's, so it must equal the hypot formula
// everywhere, most of all where the root is a whole number (second differences (3, 0) or
// (12, 0) give roots 3 and 6) or near one.
TEST(HostFlatten, BezierStepCountsFollowTheToleranceFormulaAtWholeRoots) {
    StandaloneHost host;
    HostServices* h = host.services();
    // The factor 2.0 turns the sums into double before they can overflow. The cap is compared
    // before the conversion, because converting a double that is too large for u32 is undefined.
    // With only the end at (48, 0) the longer difference is 48 and the result 12; at (49, 0) the
    // root is about 12.12 and the result 13.
    auto expectedSteps = [](const BezierSegment& s) {
        double m = std::max(std::hypot(s.start.x - 2.0 * s.control1.x + s.control2.x,
                                       s.start.y - 2.0 * s.control1.y + s.control2.y),
                            std::hypot(s.control1.x - 2.0 * s.control2.x + s.end.x,
                                       s.control1.y - 2.0 * s.control2.y + s.end.y));
        double steps = std::ceil(std::sqrt(0.75 * m / kFlattenTolerance));
        return steps < 1 ? 1u : steps >= kMaxFlattenSteps ? kMaxFlattenSteps : u32(steps);
    };
    std::vector<BezierSegment> cases = {
        {{0, 0}, {3, 0}, {3, 0}, {3, 0}},        // second differences (3, 0) and (0, 0): root 3
        {{0, 0}, {0, 0}, {12, 0}, {0, 0}},       // (12, 0) and (-24, 0): roots 6 and a bit under 8.5
        {{0, 0}, {0, 0}, {3, 4}, {0, 0}},        // (3, 4): M 5
        {{0, 0}, {0, 0}, {0, 0}, {48, 0}},       // root 12
        {{0, 0}, {0, 0}, {0, 0}, {49, 0}},       // just above 12
        {{0, 0}, {0, 0}, {0, 0}, {1 << 27, 0}},  // beyond exact squares
    };
    // The fixed seed repeats the same cases on each run of a given standard library.
    std::mt19937 random(7);
    for (int k = 0; k < 4000; ++k) {
        // The first 2000 segments stay within 40 units, where whole roots and halves are common;
        // the rest reach 2^24.
        const int range = k < 2000 ? 40 : 1 << 24;
        std::uniform_int_distribution<int> coordinate(-range, range);
        auto point = [&] { return Point{coordinate(random), coordinate(random)}; };
        cases.push_back({point(), point(), point(), point()});
    }
    for (const BezierSegment& s : cases) {
        BezierList* list = makeList(h, {s});
        PointList* points = h->flattenBezier(h, &list);
        ASSERT_NE(points, nullptr);
        const u32 steps = expectedSteps(s);
        // A single segment gives its start plus one vertex for each step.
        EXPECT_EQ(points->count, steps + 1)
            << "(" << s.start.x << "," << s.start.y << ") (" << s.control1.x << "," << s.control1.y
            << ") (" << s.control2.x << "," << s.control2.y << ") (" << s.end.x << "," << s.end.y << ")";
        // Each point is the cubic at i / steps rounded half away from zero: small coordinates
        // land on halves often (t = 1/2 gives eighths).
        for (u32 i = 1; i < steps && i < points->count; ++i) {
            // The cubic stays within the range of its control points, so the rounded values fit an
            // i32. With an end x of 4 and zeros elsewhere, t 1/2 gives 0.5, which must become 1,
            // and -4 must give -1.
            const Vec v = bezierPoint(s, static_cast<double>(i) / steps);
            const Point p = pointsOf(points)[i];
            ASSERT_EQ(p.x, i32(std::round(v.x))) << "point " << i << " of " << steps;
            ASSERT_EQ(p.y, i32(std::round(v.y))) << "point " << i << " of " << steps;
        }
        h->freePointList(h, points);
        h->freeBezierList(h, list);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc
