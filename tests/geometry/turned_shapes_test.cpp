// Closed shapes and arcs under a rotating or shearing world transform: built as mapped point lists.
#include <cmath>
#include <functional>

#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Xform {
    float m11, m12, m21, m22, dx, dy;
};

// 30 degrees counter-clockwise in the picture, moved into the page.
const Xform kTurn30{static_cast<float>(std::cos(kPi / 6)), static_cast<float>(std::sin(kPi / 6)),
                    static_cast<float>(-std::sin(kPi / 6)), static_cast<float>(std::cos(kPi / 6)), 300, 300};

// Where a logical point lands: the world transform, then the default page mapping (x, 950 - y).
std::pair<double, double> landing(const Xform& t, double x, double y) {
    return {x * t.m11 + y * t.m21 + t.dx, 950 - (x * t.m12 + y * t.m22 + t.dy)};
}

double distance(std::pair<int, int> a, std::pair<double, double> b) {
    return std::hypot(a.first - b.first, a.second - b.second);
}

Lines traceUnder(const Xform& t, const std::function<void(EmfWriter&)>& draw) {
    EmfWriter w;
    w.setWorldTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy);
    draw(w);
    return traceOf(w.finish());
}

TEST(TurnedShapes, RectanglesKeepTheirCornersWhereTheyBelong) {
    const Xform shear{1, 0, 0.5f, 1, 0, 0};
    for (const Xform& t : {kTurn30, shear}) {
        Lines trace = traceUnder(t, [](EmfWriter& w) { w.boxRecord(EMR_RECTANGLE, 0, 0, 100, 50); });
        ASSERT_EQ(trace.size(), 3u);
        EXPECT_EQ(trace[0], kDefaultFillAttr);
        ASSERT_EQ(trace[1].rfind("GO_POLYGON", 0), 0u) << trace[1];
        auto v = verticesOf(trace[1]);
        ASSERT_EQ(v.size(), 4u);
        const std::pair<int, int> corners[4] = {{0, 0}, {100, 0}, {100, 50}, {0, 50}};
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_LE(distance(v[i], landing(t, corners[i].first, corners[i].second)), 0.71) << i;
        }
    }
}

TEST(TurnedShapes, CirclesAndRoundRectsStayRoundWithinAQuarterUnit) {
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> draw;
        double radius;
    };
    const Case cases[] = {
        {"circle", [](EmfWriter& w) { w.boxRecord(EMR_ELLIPSE, -100, -100, 100, 100); }, 100},
        {"large circle", [](EmfWriter& w) { w.boxRecord(EMR_ELLIPSE, -20000, -20000, 20000, 20000); }, 20000},
    };
    const Xform t{kTurn30.m11, kTurn30.m12, kTurn30.m21, kTurn30.m22, 0, 0};
    for (const Case& c : cases) {
        Lines trace = traceUnder(t, c.draw);
        ASSERT_EQ(trace.size(), 3u) << c.name;
        auto v = verticesOf(trace[1]);
        ASSERT_GE(v.size(), 8u) << c.name;
        const auto centre = landing(t, 0, 0);
        for (std::size_t i = 0; i < v.size(); ++i) {
            // Each vertex on the circle (rounded to whole units), each chord's middle within a
            // quarter unit of it, rounding aside.
            EXPECT_NEAR(distance(v[i], centre), c.radius, 0.75) << c.name << " vertex " << i;
            const auto& next = v[(i + 1) % v.size()];
            std::pair<int, int> mid2{v[i].first + next.first, v[i].second + next.second};
            double middle = std::hypot(mid2.first / 2.0 - centre.first, mid2.second / 2.0 - centre.second);
            // Beyond the page grown by its larger side (950 units), chords may stray a 256th
            // of their distance from it further.
            const double dx = std::max({-950.0 - mid2.first / 2.0, 0.0, mid2.first / 2.0 - (672 + 950)});
            const double dy = std::max({-950.0 - mid2.second / 2.0, 0.0, mid2.second / 2.0 - (950 + 950)});
            const double far = std::hypot(dx, dy) / 256;
            EXPECT_GE(middle, c.radius - 0.25 - 0.75 - far) << c.name << " chord " << i;
        }
    }
    Lines rounded = traceUnder(kTurn30, [](EmfWriter& w) { w.roundRect(0, 0, 100, 60, 20, 20); });
    ASSERT_EQ(rounded.size(), 3u);
    auto v = verticesOf(rounded[1]);
    ASSERT_GE(v.size(), 8u);
    // The first corner's quarter starts on the right side, 10 units below the top of the box.
    EXPECT_LE(distance(v[0], landing(kTurn30, 100, 50)), 0.71);
}

TEST(TurnedShapes, PiesChordsAndArcsFollowTheirRays) {
    // A quarter of the circle of radius 50 about (0, 0), from the ray along +x to the ray along -y
    // (counter-clockwise in the page, which turns logical y over).
    const Xform t{kTurn30.m11, kTurn30.m12, kTurn30.m21, kTurn30.m22, 200, 200};
    struct Case {
        std::uint32_t type;
        const char* kind;
        bool centreFirst;
    };
    const Case cases[] = {{EMR_PIE, "GO_POLYGON", true}, {EMR_CHORD, "GO_POLYGON", false}, {EMR_ARC, "GO_POLYLINE", false}};
    for (const Case& c : cases) {
        Lines trace = traceUnder(t, [&c](EmfWriter& w) { w.arcRecord(c.type, -50, -50, 50, 50, 100, 0, 0, -100); });
        ASSERT_EQ(trace.size(), 3u) << c.type;
        EXPECT_EQ(trace[0], c.type == EMR_ARC ? kDefaultLineAttr : kDefaultFillAttr);
        ASSERT_EQ(trace[1].rfind(c.kind, 0), 0u) << trace[1];
        auto v = verticesOf(trace[1]);
        std::size_t first = c.centreFirst ? 1 : 0;
        ASSERT_GT(v.size(), first + 2);
        if (c.centreFirst) {
            EXPECT_LE(distance(v[0], landing(t, 0, 0)), 0.71);
        }
        EXPECT_LE(distance(v[first], landing(t, 50, 0)), 0.71) << c.type;
        EXPECT_LE(distance(v.back(), landing(t, 0, -50)), 0.71) << c.type;
        // A quarter turn, not three quarters: every point lies in the quadrant between the rays.
        for (std::size_t i = first; i < v.size(); ++i) {
            const auto centre = landing(t, 0, 0);
            const auto alongX = landing(t, 50, 0), alongY = landing(t, 0, -50);
            double px = v[i].first - centre.first, py = v[i].second - centre.second;
            EXPECT_GE(px * (alongX.first - centre.first) + py * (alongX.second - centre.second), -50) << i;
            EXPECT_GE(px * (alongY.first - centre.first) + py * (alongY.second - centre.second), -50) << i;
        }
    }
}

TEST(TurnedShapes, AnArcToJoinsTheCurrentPositionToTheTurnedArc) {
    const Xform t{kTurn30.m11, kTurn30.m12, kTurn30.m21, kTurn30.m22, 200, 200};
    Lines trace = traceUnder(t, [](EmfWriter& w) {
        w.moveTo(0, 0).arcRecord(EMR_ARCTO, -50, -50, 50, 50, 100, 0, 0, -100).lineTo(0, 0);
    });
    ASSERT_EQ(trace.size(), 5u);
    auto joining = verticesOf(trace[1]), arc = verticesOf(trace[2]), after = verticesOf(trace[3]);
    ASSERT_EQ(joining.size(), 2u);
    ASSERT_GT(arc.size(), 2u);
    EXPECT_LE(distance(joining[0], landing(t, 0, 0)), 0.71);
    EXPECT_EQ(joining[1], arc.front());
    EXPECT_LE(distance(arc.front(), landing(t, 50, 0)), 0.71);
    EXPECT_LE(distance(arc.back(), landing(t, 0, -50)), 0.71);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], arc.back());
}

TEST(TurnedShapes, WithoutRotationOrShearTheShapesStayAsTheyAre) {
    // A world transform that only scales and moves.
    Lines trace = traceUnder(Xform{2, 0, 0, 2, 10, 10}, [](EmfWriter& w) {
        w.boxRecord(EMR_RECTANGLE, 0, 0, 10, 5).boxRecord(EMR_ELLIPSE, 0, 0, 10, 10);
    });
    ASSERT_EQ(trace.size(), 4u);
    EXPECT_EQ(trace[1], "GO_RECT left=10 top=940 right=30 bottom=930");
    EXPECT_EQ(trace[2].rfind("GO_CIRCLE ", 0), 0u) << trace[2];
}

TEST(TurnedShapes, EveryHostCallFailsCleanly) {
    EmfWriter w;
    w.setWorldTransform(kTurn30.m11, kTurn30.m12, kTurn30.m21, kTurn30.m22, 0, 0);
    w.boxRecord(EMR_ELLIPSE, 0, 0, 10, 10).roundRect(0, 0, 20, 10, 3, 3).arcRecord(EMR_PIE, 0, 0, 10, 10, 10, 5, 5, 0);
    w.arcRecord(EMR_ARCTO, 0, 0, 10, 10, 10, 5, 5, 0);
    const auto bytes = w.finish();
    for (HostOp op : {HostOp::CreateObject, HostOp::AppendObject, HostOp::CreatePointList}) {
        for (u32 n = 1; n <= 6; ++n) {
            StandaloneHost host;
            host.failNthCall(op, n);
            Outcome out = runEmf(host, bytes);
            EXPECT_TRUE(host.clean()) << host.accountingReport();
        }
    }
}

TEST(TurnedShapes, ShapesATransformMakesHugeTakeFewPointsNoneRepeated) {
    // Under these transforms a shape of 100 units spans up to 10^40: flattened for its size it
    // would take hundreds of thousands of points, nearly all rounded onto the same far corner.
    // What can be seen bounds them: the page's neighbourhood keeps full precision, the rest
    // takes a few chords, and a point that rounds onto the one before is left out.
    const Xform transforms[] = {
        {1e38f, 1e38f, -1e38f, 1e38f, 1e38f, -1e38f},
        {1e10f, 1e9f, -1e9f, 1e10f, 0, 0},
        {1e6f, 1, 1, 1e6f, 0, 0},  // the rim passes through the page
    };
    struct Shape {
        const char* name;
        std::function<void(EmfWriter&)> draw;
    };
    const Shape shapes[] = {
        {"ellipse", [](EmfWriter& w) { w.boxRecord(EMR_ELLIPSE, 0, -100, 200, 100); }},
        {"round rectangle", [](EmfWriter& w) { w.roundRect(0, -100, 200, 100, 150, 150); }},
        {"arc", [](EmfWriter& w) { w.arcRecord(EMR_ARC, 0, -100, 200, 100, 0, 50, 0, -50); }},
        {"pie", [](EmfWriter& w) { w.arcRecord(EMR_PIE, 0, -100, 200, 100, 0, 50, 0, -50); }},
        {"chord", [](EmfWriter& w) { w.arcRecord(EMR_CHORD, 0, -100, 200, 100, 200, 1, 0, -50); }},
    };
    for (const Xform& t : transforms) {
        for (const Shape& shape : shapes) {
            SCOPED_TRACE(std::string(shape.name) + " under m11 " + std::to_string(t.m11));
            const Lines trace = traceUnder(t, shape.draw);
            ASSERT_EQ(trace.size(), 3u);
            const auto v = verticesOf(trace[1]);
            ASSERT_GE(v.size(), 2u);
            EXPECT_LE(v.size(), 500u);
            for (std::size_t i = 1; i < v.size(); ++i) EXPECT_NE(v[i], v[i - 1]) << i;
        }
    }
}

}  // namespace
}  // namespace emfsrc::test
