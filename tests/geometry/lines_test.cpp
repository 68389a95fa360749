// Lines, polylines, polygons and the current position, as they come out of the reader.
#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {


using Poly = std::vector<std::pair<int, int>>;

EmfWriter& poly(EmfWriter& w, std::uint32_t type, bool wide, std::initializer_list<std::pair<int, int>> p) {
    return wide ? w.poly32(type, p) : w.poly16(type, p);
}

TEST(Lines, LineToRunsFromTheCurrentPositionAndMovesIt) {
    EmfWriter w;
    w.moveTo(10, 20).lineTo(30, 40).lineTo(50, 60);
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{kDefaultLineAttr, polyline({{10, 20}, {30, 40}}), polyline({{30, 40}, {50, 60}}), "GO_END"}));
}

TEST(Lines, MoveToEmitsNothingEvenWithPendingAttributes) {
    EmfWriter w;
    w.moveTo(1, 2).moveTo(3, 4);
    EXPECT_EQ(traceOf(w.finish()), (Lines{"GO_END"}));
}

TEST(Lines, TheCurrentPositionKeepsTheMappingItWasSetUnder) {
    EmfWriter w;
    w.moveTo(10, 20).setWindowOrg(5, 5).lineTo(30, 40);
    EXPECT_EQ(traceOf(w.finish()), (Lines{kDefaultLineAttr, polyline({{10, 20}, {25, 35}}), "GO_END"}));
}

TEST(Lines, PolylinesAndPolygonsOfBothWidths) {
    struct Case {
        std::uint32_t type;
        bool wide;
        std::string attr;
        std::string figure;
    };
    const Case cases[] = {
        {EMR_POLYLINE, true, kDefaultLineAttr, polyline({{1, 2}, {3, 4}, {5, 6}})},
        {EMR_POLYLINE16, false, kDefaultLineAttr, polyline({{1, 2}, {3, 4}, {5, 6}})},
        // The first vertex is not repeated: a GO_POLYGON is closed by definition.
        {EMR_POLYGON, true, kDefaultFillAttr, polygon({{1, 2}, {3, 4}, {5, 6}})},
        {EMR_POLYGON16, false, kDefaultFillAttr, polygon({{1, 2}, {3, 4}, {5, 6}})},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        poly(w, c.type, c.wide, {{1, 2}, {3, 4}, {5, 6}});
        EXPECT_EQ(traceOf(w.finish()), (Lines{c.attr, c.figure, "GO_END"})) << "record " << c.type;
    }
}

TEST(Lines, EmptyPolylineHasAnEmptyPointList) {
    EmfWriter w;
    w.poly32(EMR_POLYLINE, {});
    EXPECT_EQ(traceOf(w.finish()), (Lines{kDefaultLineAttr, "GO_POLYLINE points=[]", "GO_END"}));
}

TEST(Lines, PointsCoordinatesAreSignExtended) {
    EmfWriter w;
    w.record(EMR_POLYLINE16, Body().rect(0, 0, 0, 0).u32(2).u16(0xFFFF).u16(0xFFFF).u16(0x7FFF).u16(0x8000));
    EXPECT_EQ(traceOf(w.finish()), (Lines{kDefaultLineAttr, polyline({{-1, -1}, {32767, -32768}}), "GO_END"}));
}

TEST(Lines, PolylineToStartsAtTheCurrentPosition) {
    for (bool wide : {true, false}) {
        EmfWriter w;
        w.moveTo(7, 8);
        poly(w, wide ? EMR_POLYLINETO : EMR_POLYLINETO16, wide, {{1, 2}, {3, 4}});
        w.lineTo(9, 9);
        EXPECT_EQ(traceOf(w.finish()), (Lines{kDefaultLineAttr, polyline({{7, 8}, {1, 2}, {3, 4}}),
                                              polyline({{3, 4}, {9, 9}}), "GO_END"}))
            << (wide ? "POINTL" : "POINTS");
    }
}

TEST(Lines, PolylineToWithoutPointsLeavesTheCurrentPosition) {
    EmfWriter w;
    w.moveTo(7, 8).poly32(EMR_POLYLINETO, {}).lineTo(9, 9);
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{kDefaultLineAttr, polyline({{7, 8}}), polyline({{7, 8}, {9, 9}}), "GO_END"}));
}

TEST(Lines, PolylineToTakesThePointsItsBodyHolds) {
    // cptl says 5, the body holds two points and half of a third.
    EmfWriter w;
    w.moveTo(7, 8).record(EMR_POLYLINETO, Body().rect(0, 0, 0, 0).u32(5).point(1, 2).point(3, 4).i32(99));
    w.lineTo(9, 9);
    EXPECT_EQ(traceOf(w.finish()), (Lines{kDefaultLineAttr, polyline({{7, 8}, {1, 2}, {3, 4}}),
                                          polyline({{3, 4}, {9, 9}}), "GO_END"}));
}

TEST(Lines, RecordsLongerThanTheReadBufferAreReadWhole) {
    // 5000 POINTL points make a body of more than 40 000 bytes; a comment first moves the
    // record off the buffer's start so that points straddle the refills.
    for (std::uint32_t type : {EMR_POLYLINE, EMR_POLYLINETO, EMR_POLYGON}) {
        EmfWriter w;
        w.comment(1001);
        Body body;
        body.rect(0, 0, 0, 0).u32(5000);
        for (int i = 0; i < 5000; ++i) body.point(i, i % 7);
        w.record(type, body).lineTo(-1, -1);
        Lines trace = traceOf(w.finish());
        ASSERT_EQ(trace.size(), type == EMR_POLYGON ? 5u : 4u) << "record " << type;
        std::vector<std::pair<int, int>> vertices = verticesOf(trace[1]);
        std::size_t first = type == EMR_POLYLINETO ? 1 : 0;  // after the current position
        ASSERT_EQ(vertices.size(), 5000 + first) << "record " << type;
        for (int i = 0; i < 5000; i += 997) {
            EXPECT_EQ(vertices[first + static_cast<std::size_t>(i)], (std::pair<int, int>{i, 950 - i % 7})) << "record " << type;
        }
        EXPECT_EQ(vertices.back(), (std::pair<int, int>{4999, 950 - 4999 % 7}));
    }
}

TEST(Lines, PolyPolylinesAndPolyPolygonsFollowTheirCounts) {
    // Polylines are figures of their own; polygons are one shape: its fill keeps them apart
    // (each closed back to its first point, then back to the first polygon's first point) with
    // the pen held back, and each polygon is outlined on its own.
    const Lines polylines{kDefaultLineAttr, polyline({{1, 1}, {2, 2}}), polyline({{3, 3}, {4, 4}, {5, 5}}), "GO_END"};
    const Lines polygons{kPenHeldBackFillAttr,
                         polygon({{1, 1}, {2, 2}, {1, 1}, {3, 3}, {4, 4}, {5, 5}, {3, 3}, {1, 1}}),
                         kDefaultLineAttr,
                         polyline({{1, 1}, {2, 2}, {1, 1}}),
                         polyline({{3, 3}, {4, 4}, {5, 5}, {3, 3}}),
                         "GO_END"};
    struct Case {
        std::uint32_t type;
        bool wide;
        const Lines& expected;
    };
    const Case cases[] = {
        {EMR_POLYPOLYLINE, true, polylines},
        {EMR_POLYPOLYLINE16, false, polylines},
        {EMR_POLYPOLYGON, true, polygons},
        {EMR_POLYPOLYGON16, false, polygons},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.polyPoly(c.type, c.wide, {{{1, 1}, {2, 2}}, {{3, 3}, {4, 4}, {5, 5}}});
        EXPECT_EQ(traceOf(w.finish()), c.expected) << "record " << c.type;
    }
}

TEST(Lines, PolyPolylineIgnoresItsTotalCount) {
    EmfWriter w;
    w.record(EMR_POLYPOLYLINE, Body().rect(0, 0, 0, 0).u32(2).u32(1000).u32(1).u32(2).point(1, 1).point(2, 2).point(3, 3));
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{kDefaultLineAttr, polyline({{1, 1}}), polyline({{2, 2}, {3, 3}}), "GO_END"}));
}

TEST(Lines, PolyPolylineCutShortKeepsTheFiguresBeforeTheCut) {
    // The second figure claims three points; the body ends after its first. The polylines
    // before the cut stay queued; a poly-polygon is one shape and draws nothing.
    struct Case {
        std::uint32_t type;
        Lines expected;
    };
    const Case cases[] = {
        {EMR_POLYPOLYLINE, {"null", kDefaultLineAttr, polyline({{1, 1}, {2, 2}}), "GO_END"}},
        {EMR_POLYPOLYGON, {"null", "GO_END"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.record(c.type, Body().rect(0, 0, 0, 0).u32(2).u32(5).u32(2).u32(3).point(1, 1).point(2, 2).point(3, 3));
        EXPECT_EQ(traceOf(w.finish()), c.expected) << "record " << c.type;
    }
}

TEST(Lines, PolyPolyWithoutFiguresDrawsNothing) {
    // Neither empty counts nor an empty list of counts make an object: a polyline without
    // points is no figure, and a poly-polygon reads its figures before its attributes.
    struct Case {
        std::uint32_t type;
        std::vector<std::vector<std::pair<int, int>>> polys;
        std::size_t traceSize;
    };
    const std::vector<std::pair<int, int>> none;
    const Case cases[] = {
        {EMR_POLYPOLYLINE16, {}, 2},       // the line attributes, GO_END
        {EMR_POLYPOLYLINE16, {none, none, none}, 2},
        {EMR_POLYPOLYGON16, {}, 1},        // GO_END
        {EMR_POLYPOLYGON16, {none, none}, 1},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.polyPoly(c.type, false, c.polys);
        Lines trace = traceOf(w.finish());
        EXPECT_EQ(trace.size(), c.traceSize) << "record " << c.type;
        EXPECT_EQ(trace.back(), "GO_END");
    }
}

TEST(Lines, PolyPolylineOfAMillionEmptyCountsMakesNoObject) {
    // 2^20 zero counts: no figure, so nothing is made or queued for them.
    for (std::uint32_t type : {EMR_POLYPOLYLINE16, EMR_POLYPOLYGON16, EMR_POLYPOLYLINE}) {
        const std::uint32_t nPolys = 1u << 20;
        Body body;
        body.rect(0, 0, 0, 0).u32(nPolys).u32(0).zeros(std::size_t{nPolys} * 4);
        EmfWriter w;
        w.record(type, body);
        StandaloneHost host;
        Outcome out = runEmf(host, w.finish());
        EXPECT_TRUE(host.clean()) << host.accountingReport();
        EXPECT_EQ(out.failedCalls, 0u);
        EXPECT_EQ(host.calls(HostOp::CreateObject), type == EMR_POLYPOLYGON16 ? 1u : 2u) << "record " << type;
        EXPECT_EQ(out.objects.back(), "GO_END");
    }
}

TEST(Lines, AttributesPrecedeOnlyTheFirstFigureOfARun) {
    EmfWriter w;
    w.poly16(EMR_POLYLINE16, {{1, 1}, {2, 2}}).lineTo(3, 3).poly16(EMR_POLYGON16, {{1, 1}, {2, 2}, {3, 1}});
    w.poly16(EMR_POLYGON16, {{1, 1}, {2, 2}, {3, 1}});
    // The current position starts at the output origin.
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{kDefaultLineAttr, polyline({{1, 1}, {2, 2}}), "GO_POLYLINE points=[[0, 0], " + at(3, 3) + "]",
                     kDefaultFillAttr,
                     polygon({{1, 1}, {2, 2}, {3, 1}}), polygon({{1, 1}, {2, 2}, {3, 1}}), "GO_END"}));
}

TEST(Lines, RecordsShorterThanTheirFixedFieldsFail) {
    struct Case {
        std::uint32_t type;
        std::size_t bodyBytes;
        bool emitsAttributes;  // every figure emits its pending attributes before the check
    };
    const Case cases[] = {
        {EMR_MOVETOEX, 4, false},     {EMR_LINETO, 7, true},          {EMR_POLYLINE, 19, true},
        {EMR_POLYLINE16, 16, true},   {EMR_POLYLINETO16, 19, true},   {EMR_POLYGON, 19, true},
        {EMR_POLYPOLYLINE, 23, true},
        // A poly-polygon chooses its attributes once its figures are read.
        {EMR_POLYPOLYGON16, 20, false},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.record(c.type, Body().zeros(c.bodyBytes));
        Lines trace = traceOf(w.finish());
        ASSERT_FALSE(trace.empty());
        EXPECT_EQ(trace.front(), "null") << "record " << c.type;
        EXPECT_EQ(trace.size(), c.emitsAttributes ? 3u : 2u) << "record " << c.type;
        EXPECT_EQ(trace.back(), "GO_END");
    }
}

TEST(Lines, CountsTheBodyCannotHoldAreRefusedBeforeAnythingIsMade) {
    struct Case {
        std::uint32_t type;
        Body body;
    };
    const Case cases[] = {
        {EMR_POLYLINE, Body().rect(0, 0, 0, 0).u32(0x40000000).point(1, 1)},
        {EMR_POLYGON16, Body().rect(0, 0, 0, 0).u32(0xFFFFFFFF).point16(1, 1)},
        {EMR_POLYPOLYLINE, Body().rect(0, 0, 0, 0).u32(0x40000001).u32(0).u32(1)},
        {EMR_POLYPOLYGON, Body().rect(0, 0, 0, 0).u32(1).u32(0).u32(0x20000000).point(1, 1)},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.record(c.type, c.body);
        StandaloneHost host;
        Outcome out = runEmf(host, w.finish());
        EXPECT_EQ(out.failedCalls, 1u) << "record " << c.type;
        EXPECT_EQ(host.calls(HostOp::CreatePointList), 0u) << "record " << c.type;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(Lines, ClaimedBodiesBeyondTheStreamAllocateNothingForTheClaim) {
    // A record whose nSize and count claim 800 MB of points in a file that ends after 10 000
    // of them: the points are gathered as they arrive and the record fails at the end of the
    // data, without a list of the claimed size ever being asked for.
    const std::uint32_t claimed = 100000000;
    struct Case {
        std::uint32_t type;
        std::uint32_t pointBytes;
    };
    const Case cases[] = {{EMR_POLYLINETO, 8}, {EMR_POLYLINETO16, 4}, {EMR_POLYLINE, 8}, {EMR_POLYGON16, 4}};
    for (const Case& c : cases) {
        Body body;
        body.rect(0, 0, 0, 0).u32(claimed);
        for (int i = 0; i < 10000; ++i) {
            if (c.pointBytes == 8) {
                body.point(i, i);
            } else {
                body.point16(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i));
            }
        }
        EmfWriter w;
        w.rawRecord(c.type, 8 + 20 + claimed * c.pointBytes, body);
        StandaloneHost host;
        host.setMemoryLimit(std::size_t{64} << 20);
        Outcome out = runEmf(host, w.finish(false));
        EXPECT_GE(out.failedCalls, 1u) << "record " << c.type;
        EXPECT_TRUE(linesOfType(out, "GO_POLYLINE").empty()) << "record " << c.type;
        EXPECT_TRUE(linesOfType(out, "GO_POLYGON").empty()) << "record " << c.type;
        EXPECT_EQ(host.calls(HostOp::CreatePointList), 0u) << "record " << c.type;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
