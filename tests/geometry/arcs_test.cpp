// Arcs, pies, chords, ellipses, rectangles and angle arcs, as they come out of the reader.
#include <cmath>

#include "dump/object_text.h"
#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {


using Pts = std::vector<std::pair<int, int>>;

// Every figure of a trace without its attribute objects and GO_END.
Lines figuresOf(const Lines& trace) {
    Lines out;
    for (auto& line : trace) {
        if (line.rfind("GO_LINE_ATTR", 0) == 0 || line.rfind("GO_FILL_ATTR", 0) == 0 || line == "GO_END") continue;
        out.push_back(line);
    }
    return out;
}

TEST(Arcs, ShapesOfABoxFollowItsMappedRadii) {
    struct Case {
        std::uint32_t type;
        int l, t, r, b;
        std::string figure;
    };
    // A logical box (l, t, r, b) maps to (l, 950 - t, r, 950 - b).
    const Case cases[] = {
        {EMR_ELLIPSE, 5, 5, 5, 5, "GO_CIRCLE centre=[5, 945] radius=1"},
        {EMR_ELLIPSE, 0, 0, 10, 10, "GO_CIRCLE centre=[5, 945] radius=5"},
        {EMR_ELLIPSE, 0, 0, 11, 10, "GO_ELLIPSE centre=[6, 945] horizontalAxisEnd=[12, 945] verticalAxisEnd=[6, 950]"},
        // Corners given the other way round give the same radii.
        {EMR_ELLIPSE, 11, 10, 0, 0, "GO_ELLIPSE centre=[6, 945] horizontalAxisEnd=[12, 945] verticalAxisEnd=[6, 950]"},
        // At negative coordinates the centre is rounded toward zero: (-10 - 4 + 1) / 2 = -6.
        {EMR_ELLIPSE, -10, 0, -4, 6, "GO_CIRCLE centre=[-6, 947] radius=3"},
        {EMR_RECTANGLE, 11, 10, 0, 0, "GO_RECT left=11 top=940 right=0 bottom=950"},
        {EMR_ARC, 5, 5, 5, 5, "GO_CIRCLE_ARC centre=[5, 945] start=[0, 950] end=[0, 950] radius=1"},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        if (c.type == EMR_ARC) {
            w.arcRecord(c.type, c.l, c.t, c.r, c.b, 0, 0, 0, 0);
        } else {
            w.boxRecord(c.type, c.l, c.t, c.r, c.b);
        }
        EXPECT_EQ(figuresOf(traceOf(w.finish())), (Lines{c.figure})) << c.figure;
    }
}

TEST(Arcs, ArcsPiesAndChordsCarryTheirEnds) {
    struct Case {
        std::uint32_t type;
        int r;  // the box is (0, 0, r, 10)
        std::string attr;
        std::string figure;
    };
    // Box (0, 0, 10, 10): centre (5, 945), radius 5; ptlStart (10, 5) maps to (10, 945), the
    // centre plus (5, 0); ptlEnd (5, 0) maps to (5, 950).
    const Case cases[] = {
        {EMR_ARC, 10, kDefaultLineAttr, "GO_CIRCLE_ARC centre=[5, 945] start=[10, 945] end=[5, 950] radius=5"},
        {EMR_PIE, 10, kDefaultFillAttr,
         "GO_CIRCLE_CLOSED_ARC closure=\"pie\" centre=[5, 945] start=[5, 0] end=[0, 5] radius=5"},
        {EMR_CHORD, 10, kDefaultFillAttr,
         "GO_CIRCLE_CLOSED_ARC closure=\"chord\" centre=[5, 945] start=[10, 945] end=[5, 950] radius=5"},
        {EMR_ARC, 11, kDefaultLineAttr,
         "GO_ELLIPSE_ARC centre=[6, 945] horizontalAxisEnd=[12, 945] verticalAxisEnd=[6, 950] start=[10, 945] "
         "end=[5, 950]"},
        {EMR_PIE, 11, kDefaultFillAttr,
         "GO_ELLIPSE_CLOSED_ARC closure=\"pie\" centre=[6, 945] horizontalAxisEnd=[12, 945] verticalAxisEnd=[6, 950] "
         "start=[10, 945] end=[5, 950]"},
        {EMR_CHORD, 11, kDefaultFillAttr,
         "GO_ELLIPSE_CLOSED_ARC closure=\"chord\" centre=[6, 945] horizontalAxisEnd=[12, 945] verticalAxisEnd=[6, 950] "
         "start=[10, 945] end=[5, 950]"},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.arcRecord(c.type, 0, 0, c.r, 10, 10, 5, 5, 0);
        EXPECT_EQ(traceOf(w.finish()), (Lines{c.attr, c.figure, "GO_END"})) << c.figure;
    }
}

TEST(Arcs, RoundRectScalesItsBoxButNotItsCorners) {
    EmfWriter w;
    // MM_ANISOTROPIC with window (100, 100) and viewport (200, 200): (x, y) -> (2x, 950 - 2y).
    w.setMapMode(8).setWindowExt(100, 100).setViewportExt(200, 200).roundRect(10, 10, 20, 20, 4, 6);
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{kDefaultFillAttr, "GO_ROUNDRECT left=20 top=930 right=40 bottom=910 cornerWidth=4 cornerHeight=6",
                     "GO_END"}));
}

TEST(Arcs, AttributesPrecedeOnlyTheFirstOfARun) {
    EmfWriter w;
    w.arcRecord(EMR_ARC, 0, 0, 10, 10, 0, 0, 0, 0).arcRecord(EMR_ARC, 0, 0, 10, 10, 0, 0, 0, 0);
    w.boxRecord(EMR_RECTANGLE, 0, 0, 1, 1).boxRecord(EMR_ELLIPSE, 0, 0, 1, 1);
    Lines trace = traceOf(w.finish());
    ASSERT_EQ(trace.size(), 7u);
    EXPECT_EQ(trace[0], kDefaultLineAttr);
    EXPECT_EQ(trace[3], kDefaultFillAttr);
    EXPECT_EQ(figuresOf(trace).size(), 4u);
}

TEST(Arcs, ShapesInsideAPathBracketAreDrawnAtOnce) {
    EmfWriter w;
    w.record(EMR_BEGINPATH).arcRecord(EMR_ARC, 0, 0, 10, 10, 10, 5, 5, 0).boxRecord(EMR_RECTANGLE, 0, 0, 1, 1);
    w.roundRect(0, 0, 2, 2, 1, 1).poly16(EMR_POLYGON16, {{1, 1}, {2, 2}, {3, 1}}).record(EMR_ENDPATH);
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{kDefaultLineAttr, "GO_CIRCLE_ARC centre=[5, 945] start=[10, 945] end=[5, 950] radius=5",
                     kDefaultFillAttr, "GO_RECT left=0 top=950 right=1 bottom=949",
                     "GO_ROUNDRECT left=0 top=950 right=2 bottom=948 cornerWidth=1 cornerHeight=1",
                     polygon({{1, 1}, {2, 2}, {3, 1}}), "GO_END"}));
}

TEST(Arcs, ShortBodies) {
    struct Case {
        std::uint32_t type;
        std::size_t bodyBytes;
        bool attributesFirst;  // the box shapes emit their attributes before the length check
    };
    const Case cases[] = {
        {EMR_ARC, 28, false},      {EMR_ARCTO, 31, false},    {EMR_PIE, 16, false},
        {EMR_CHORD, 0, false},     {41, 19, false},           {EMR_ELLIPSE, 12, true},
        {EMR_RECTANGLE, 15, true}, {44, 20, true},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.record(c.type, Body().zeros(c.bodyBytes));
        Lines expected = c.attributesFirst ? Lines{"null", kDefaultFillAttr, "GO_END"} : Lines{"null", "GO_END"};
        EXPECT_EQ(traceOf(w.finish()), expected) << "record " << c.type;
    }
}

TEST(Arcs, ArcToJoinsTheCurrentPositionToTheFlattenedArc) {
    EmfWriter w;
    // Circle box (0, 0, 20, 20): centre (10, 940), radius 10. Start ray through (20, 940), end
    // ray through (10, 950): a quarter turn counter-clockwise on the output.
    w.moveTo(3, 4).arcRecord(EMR_ARCTO, 0, 0, 20, 20, 20, 10, 10, 0).lineTo(0, 0);
    Lines figures = figuresOf(traceOf(w.finish()));
    ASSERT_EQ(figures.size(), 3u);
    EXPECT_EQ(figures[0], polyline({{3, 4}, {20, 10}}));
    Pts arc = verticesOf(figures[1]);
    ASSERT_GE(arc.size(), 3u);
    EXPECT_EQ(arc.front(), (std::pair<int, int>{20, 940}));
    EXPECT_EQ(arc.back(), (std::pair<int, int>{10, 950}));
    for (auto& p : arc) {
        EXPECT_GE(p.first, 10);
        EXPECT_GE(p.second, 940);
    }
    EXPECT_EQ(figures[2], "GO_POLYLINE points=[[10, 950], " + at(0, 0) + "]");
}

TEST(Arcs, ArcToOfAnEllipseUsesTheEllipticalFlattening) {
    EmfWriter w;
    w.arcRecord(EMR_ARCTO, 0, 0, 40, 20, 40, 10, 20, 0);
    StandaloneHost host;
    Outcome out = runEmf(host, w.finish());
    EXPECT_EQ(host.calls(HostOp::FlattenEllipticalArc), 1u);
    EXPECT_EQ(host.calls(HostOp::FlattenCircularArc), 0u);
    Lines figures = figuresOf(out.trace);
    ASSERT_EQ(figures.size(), 2u);
    Pts arc = verticesOf(figures[1]);
    ASSERT_FALSE(arc.empty());
    EXPECT_EQ(arc.front(), (std::pair<int, int>{40, 940}));
    EXPECT_EQ(arc.back(), (std::pair<int, int>{20, 950}));
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(Arcs, AFailedArcToLeavesTheCurrentPosition) {
    EmfWriter w;
    w.moveTo(3, 4).arcRecord(EMR_ARCTO, 0, 0, 20, 20, 20, 10, 10, 0).lineTo(0, 0);
    StandaloneHost host;
    host.failNthCall(HostOp::FlattenCircularArc, 1);
    Outcome out = runEmf(host, w.finish());
    EXPECT_EQ(out.trace, (Lines{"null", kDefaultLineAttr, polyline({{3, 4}, {0, 0}}), "GO_END"}));
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Angle arcs: the circle (100, 100) of radius 50 maps to centre (100, 850); angle 0 lies at
// (150, 850) and angle 90 at (100, 900) on the output.
struct AngleCase {
    const char* name;
    float start;
    float sweep;
    std::pair<int, int> first, last;
    // The quadrants (counter-clockwise from the positive x axis, 0 ... 3) the arc may enter.
    std::vector<int> quadrants;
    // A sweep beyond a whole turn draws the turn, back to `first`; the next figure starts at
    // `last` all the same.
    bool beyondATurn = false;
};

// The quadrant of a point off the axes, or -1 on an axis through the centre.
int quadrantOf(std::pair<int, int> p) {
    int dx = p.first - 100, dy = p.second - 850;
    if (dx == 0 || dy == 0) return -1;
    if (dy > 0) return dx > 0 ? 0 : 1;
    return dx < 0 ? 2 : 3;
}

// What an angle arc draws: the line from the current position to the arc, the arc object's
// curve as the host flattens it (counter-clockwise on the page, whichever way the sweep ran),
// and the figure after it, which starts at the new current position.
struct AngleArcDrawn {
    Pts joining, curve, next;
    u32 curveType = 0;
};

AngleArcDrawn drawnAngleArc(const std::vector<std::uint8_t>& bytes) {
    AngleArcDrawn drawn;
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        EXPECT_TRUE(reader);
        if (!reader) return drawn;
        std::size_t failed = 0;
        HostServices* hs = host.services();
        std::vector<Pts> polylines;
        for (const ObjectPtr& o : reader->readAll(1000, &failed)) {
            const u32 type = objectType(o.get());
            PointList* flat = nullptr;
            if (type == GO_CIRCLE_ARC) flat = hs->flattenCircularArc(hs, &payloadAs<GoCircleArc>(o.get())->arc);
            if (type == GO_ELLIPSE_ARC) flat = hs->flattenEllipticalArc(hs, &payloadAs<GoEllipseArc>(o.get())->arc);
            if (flat) {
                drawn.curveType = type;
                for (u32 k = 0; k < flat->count; ++k) drawn.curve.push_back({pointsOf(flat)[k].x, pointsOf(flat)[k].y});
                hs->freePointList(hs, flat);
            }
            if (type == GO_POLYLINE) polylines.push_back(verticesOf(describeObject(o.get(), false)));
        }
        EXPECT_EQ(failed, 0u);
        if (!polylines.empty()) drawn.joining = polylines.front();
        if (polylines.size() > 1) drawn.next = polylines.back();
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return drawn;
}

// Whether the curve's ends are a and b, in either order.
bool endsAre(const Pts& curve, std::pair<int, int> a, std::pair<int, int> b) {
    if (curve.empty()) return false;
    return (curve.front() == a && curve.back() == b) || (curve.front() == b && curve.back() == a);
}

TEST(Arcs, AngleArcsRunFromTheStartAngleOverTheSweep) {
    const AngleCase cases[] = {
        {"quarter", 0, 90, {150, 850}, {100, 900}, {0}},
        {"quarter backwards", 90, -90, {100, 900}, {150, 850}, {0}},
        {"three quarters backwards", 0, -270, {150, 850}, {100, 900}, {1, 2, 3}},
        {"whole turn", 0, 360, {150, 850}, {150, 850}, {0, 1, 2, 3}},
        {"turn and a quarter", 0, 450, {150, 850}, {100, 900}, {0, 1, 2, 3}, true},
        {"turns beyond counting", 0, 1e30f, {150, 850}, {75, 893}, {0, 1, 2, 3}, true},
        {"two turns and a half backwards", 0, -900, {150, 850}, {50, 850}, {0, 1, 2, 3}, true},
        {"start beyond a turn", 720, 90, {150, 850}, {100, 900}, {0}},
    };
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w;
        w.moveTo(0, 0).angleArc(100, 100, 50, c.start, c.sweep).lineTo(0, 0);
        const AngleArcDrawn drawn = drawnAngleArc(w.finish());
        EXPECT_EQ(drawn.curveType, static_cast<u32>(GO_CIRCLE_ARC));
        EXPECT_EQ(drawn.joining, (Pts{{0, 950}, c.first}));
        ASSERT_GE(drawn.curve.size(), 2u);
        // One arc object, however many turns the sweep makes: beyond a turn, the whole circle.
        EXPECT_TRUE(endsAre(drawn.curve, c.first, c.beyondATurn ? c.first : c.last));
        std::vector<int> seen(4, 0);
        for (auto& p : drawn.curve) {
            double distance = std::hypot(p.first - 100.0, p.second - 850.0);
            EXPECT_NEAR(distance, 50.0, 1.0);
            if (quadrantOf(p) >= 0) seen[static_cast<std::size_t>(quadrantOf(p))] = 1;
        }
        for (int q : c.quadrants) seen[static_cast<std::size_t>(q)] = 0;
        EXPECT_EQ(seen, std::vector<int>(4, 0)) << "the arc enters another quadrant";
        ASSERT_FALSE(drawn.next.empty());
        EXPECT_EQ(drawn.next.front(), c.last);
    }
}

TEST(Arcs, AngleArcWithoutSweepIsItsStartPoint) {
    EmfWriter w;
    w.moveTo(0, 0).angleArc(100, 100, 50, 90, 0);
    EXPECT_EQ(figuresOf(traceOf(w.finish())),
              (Lines{"GO_POLYLINE points=[[0, 950], [100, 900]]", "GO_POLYLINE points=[[100, 900]]"}));
}

TEST(Arcs, AngleArcsUnderMirroringAndStretchingMappings) {
    struct Case {
        const char* name;
        std::int32_t viewportCx;
        u32 curveType;
        std::pair<int, int> first, last;
    };
    // MM_ANISOTROPIC: a viewport x extent of -100 maps (x, y) to (-x, 950 - y): the mapped box
    // (-50, 900, -150, 800) has its centre at (-99, 850), rounded toward zero. One of 200 maps
    // (x, y) to (2x, 950 - y): the circle of radius 50 becomes an ellipse 100 by 50.
    const Case cases[] = {
        {"mirrored", -100, GO_CIRCLE_ARC, {-149, 850}, {-99, 900}},
        {"stretched", 200, GO_ELLIPSE_ARC, {300, 850}, {200, 900}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w;
        w.setMapMode(8).setWindowExt(100, 100).setViewportExt(c.viewportCx, 100).angleArc(100, 100, 50, 0, 90);
        w.lineTo(0, 0);
        const AngleArcDrawn drawn = drawnAngleArc(w.finish());
        EXPECT_EQ(drawn.curveType, c.curveType);
        ASSERT_GE(drawn.curve.size(), 3u);
        EXPECT_TRUE(endsAre(drawn.curve, c.first, c.last));
        ASSERT_FALSE(drawn.next.empty());
        EXPECT_EQ(drawn.next.front(), c.last);
        // The quarter between the two ends, on the side of the page the mapping puts it.
        for (auto& p : drawn.curve) {
            EXPECT_GE(p.first, std::min(c.first.first, c.last.first));
            EXPECT_LE(p.first, std::max(c.first.first, c.last.first));
            EXPECT_GE(p.second, 850);
        }
    }
}

TEST(Arcs, AngleArcsThatCannotBeDrawnFail) {
    struct Case {
        const char* name;
        std::int32_t x;
        std::uint32_t radius;
        float start, sweep;
    };
    const Case cases[] = {
        {"negative radius", 0, 0x80000000u, 0, 90},
        {"infinite start", 0, 5, INFINITY, 90},
        {"undefined sweep", 0, 5, 0, NAN},
        {"box beyond the coordinate range", INT32_MAX - 2, 5, 0, 90},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.angleArc(c.x, 0, c.radius, c.start, c.sweep);
        EXPECT_EQ(traceOf(w.finish()), (Lines{"null", "GO_END"})) << c.name;
    }
}

}  // namespace
}  // namespace emfsrc::test
