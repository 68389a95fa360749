// Path brackets: stored line records replayed as figures kept apart, filled, stroked or both.
#include <functional>

#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {

// Writes small metafiles holding path brackets and compares the whole trace of objects read back
// with the expected lines. Most behaviours are rows of a table that runCases plays, each with its
// own writer; the tests after it look at single vertices, a very large path or a failing host.
// Records inside a bracket are stored and take effect when a drawing or clip record replays them,
// so the order of records decides the result. Expected points are given in logical units, and the
// default mapping turns y into 950 - y. A record that fails shows up as "null" in the trace.
EmfWriter& bare(EmfWriter& w, std::uint32_t type) {
    return w.record(type);
}

// A polyline from the starting current position, output (0, 0), to logical points.
std::string fromOrigin(const std::vector<std::pair<int, int>>& logical) {
    // The start is output (0, 0), which is not where logical (0, 0) lands: that maps to (0, 950).
    // Dropping the first character of the formatted list removes its opening bracket, so (4, 4)
    // gives [[0, 0], [4, 946]].
    return "GO_POLYLINE points=[[0, 0], " + points(logical).substr(1);
}

struct Case {
    const char* name;
    std::function<void(EmfWriter&)> write;
    Lines expected;
};

// A mismatch is reported under the case's name and the loop goes on, so one run shows every broken
// case.
void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EmfWriter w;
        c.write(w);
        EXPECT_EQ(traceOf(w.finish()), c.expected) << c.name;
    }
}

TEST(Paths, StoredRecordsReplayAsFiguresKeptApart) {
    runCases({
        {"one figure of line-tos, stroked: each point once; the position moves at replay",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(10, 10).lineTo(20, 10).lineTo(20, 30);
             bare(w, EMR_ENDPATH);
             // The line after the stroke starts at (20, 30), the end of the replayed path, which
             // shows that replay moved the current position.
             bare(w, EMR_STROKEPATH).lineTo(40, 40);
         },
         {kDefaultLineAttr, polyline({{10, 10}, {20, 10}, {20, 30}}), polyline({{20, 30}, {40, 40}}), "GO_END"}},
        {"two figures filled: each closed to its own first point, then back to the first figure's",
         [](EmfWriter& w) {
             // The polygon has 4 + 4 + 1 points: each figure with its first point repeated, then
             // (1, 1) once more, so that the link between the figures is traced out and back and
             // encloses nothing.
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1).lineTo(9, 9).moveTo(3, 3).lineTo(6, 3).lineTo(6, 6);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_FILLPATH);
         },
         {kPenHeldBackFillAttr,
          polygon({{1, 1}, {9, 1}, {9, 9}, {1, 1}, {3, 3}, {6, 3}, {6, 6}, {3, 3}, {1, 1}}), "GO_END"}},
        {"two figures stroked: one polyline each, open figures stay open",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1).moveTo(3, 3).lineTo(6, 3);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultLineAttr, polyline({{1, 1}, {9, 1}}), polyline({{3, 3}, {6, 3}}), "GO_END"}},
        {"close figure ends the figure on its first point; the next line starts a new one",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1).lineTo(9, 9);
             // Closing adds (1, 1) to the figure but leaves the current position at (9, 9), so the
             // next figure starts there.
             bare(w, EMR_CLOSEFIGURE).lineTo(20, 20);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultLineAttr, polyline({{1, 1}, {9, 1}, {9, 9}, {1, 1}}), polyline({{9, 9}, {20, 20}}), "GO_END"}},
        {"stroke and fill of two figures: filled with the pen held back, then each outlined closed",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1).lineTo(9, 9).moveTo(3, 3).lineTo(6, 3).lineTo(6, 6);
             bare(w, EMR_ENDPATH);
             // The fill's polygon contains the link between the figures, so the pen must not draw
             // it. The outlines follow as separate polylines, closed although the bracket holds no
             // close record.
             bare(w, EMR_STROKEANDFILLPATH);
         },
         {kPenHeldBackFillAttr,
          polygon({{1, 1}, {9, 1}, {9, 9}, {1, 1}, {3, 3}, {6, 3}, {6, 6}, {3, 3}, {1, 1}}), kDefaultLineAttr,
          polyline({{1, 1}, {9, 1}, {9, 9}, {1, 1}}), polyline({{3, 3}, {6, 3}, {6, 6}, {3, 3}}), "GO_END"}},
        {"stroke and fill of one figure: one polygon carrying the current pen",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1).lineTo(9, 9);
             bare(w, EMR_ENDPATH);
             // With a single figure there is no link to hide, so one polygon can carry both pen
             // and brush, and its first point is not repeated.
             bare(w, EMR_STROKEANDFILLPATH);
         },
         {kDefaultFillAttr, polygon({{1, 1}, {9, 1}, {9, 9}}), "GO_END"}},
        {"a path of moves alone still makes its shape, without a point list",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).moveTo(2, 2);
             bare(w, EMR_ENDPATH);
             // The line starts from (2, 2): the moves were replayed even though they left no
             // points to draw.
             bare(w, EMR_FILLPATH).lineTo(5, 5);
         },
         {kPenHeldBackFillAttr, "GO_POLYGON points=null", kDefaultLineAttr, polyline({{2, 2}, {5, 5}}), "GO_END"}},
        {"selecting the path as the clip uses it up: the next bracket starts afresh",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 4);
             bare(w, EMR_ENDPATH);
             // Mode 5 is RGN_COPY, so the box of the path becomes the clip: y 1 and 4 map to 949
             // and 946. The clip is switched off again before GO_END.
             w.setU32Record(EMR_SELECTCLIPPATH, 5);
             bare(w, EMR_BEGINPATH).moveTo(5, 5).lineTo(6, 6);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {"GO_CLIP clipOn=1 rect={left=1 top=949 right=9 bottom=946}", kDefaultLineAttr, polyline({{5, 5}, {6, 6}}),
          "GO_CLIP clipOn=0 rect=null", "GO_END"}},
        {"a path clips to its bounding box, combined with the clip in force by its mode",
         [](EmfWriter& w) {
             w.intersectClip(0, 0, 100, 100);
             // The path spans x 50 to 200 and y 20 to 80. Intersected with the clip of 0 to 100,
             // its right edge comes back to 100 while the other three edges are the path's own.
             bare(w, EMR_BEGINPATH).moveTo(50, 20).lineTo(200, 60).lineTo(60, 80);
             bare(w, EMR_ENDPATH);
             w.setU32Record(EMR_SELECTCLIPPATH, 1);  // RGN_AND
         },
         {"GO_CLIP clipOn=1 rect={left=0 top=950 right=100 bottom=850}",
          "GO_CLIP clipOn=1 rect={left=50 top=930 right=100 bottom=870}", "GO_CLIP clipOn=0 rect=null", "GO_END"}},
        {"a clip path record without its mode fails and uses the path up",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 4);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_SELECTCLIPPATH);
             // The path is already gone, so this stroke finds nothing stored and adds neither an
             // object nor a second null.
             bare(w, EMR_STROKEPATH);
         },
         {"null", "GO_END"}},
        {"a path-drawing record with nothing stored draws nothing",
         [](EmfWriter& w) { bare(w, EMR_FILLPATH); },
         {"GO_END"}},
        {"a path-drawing record inside an open bracket fails and discards the path",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1);
             // This is the one null in the trace. The end and stroke records after it have no path
             // to work on and pass silently.
             bare(w, EMR_STROKEPATH);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {"null", "GO_END"}},
        {"two brackets join into one path; a line-to continues the figure of the first",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(5, 1);
             bare(w, EMR_ENDPATH);
             // There is no move here, so the line runs on from (5, 1) and both brackets give one
             // figure of three points.
             bare(w, EMR_BEGINPATH).lineTo(5, 5);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultLineAttr, polyline({{1, 1}, {5, 1}, {5, 5}}), "GO_END"}},
        {"polygons and rectangles inside a bracket are drawn at once and stay out of the path",
         [](EmfWriter& w) {
             // The stored line still starts at output (0, 0), because drawing the polygon does not
             // move the current position.
             bare(w, EMR_BEGINPATH).poly16(EMR_POLYGON16, {{1, 1}, {2, 2}, {3, 1}}).lineTo(4, 4);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultFillAttr, polygon({{1, 1}, {2, 2}, {3, 1}}), kDefaultLineAttr, fromOrigin({{4, 4}}), "GO_END"}},
        {"the mapping in force when the path is drawn maps the stored points",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(10, 10).lineTo(20, 20);
             bare(w, EMR_ENDPATH);
             // The origin changes after the bracket has ended, yet (10, 10) is drawn at (5, 5) and
             // (20, 20) at (15, 15): points are kept unmapped until the replay.
             w.setWindowOrg(5, 5);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultLineAttr, polyline({{5, 5}, {15, 15}}), "GO_END"}},
        {"abort path discards the records: their moves never happen",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).moveTo(100, 100);
             // This line comes after the abort, so it is drawn at once, from the origin and not
             // from (100, 100). The stroke that follows has nothing to draw.
             bare(w, EMR_ABORTPATH).lineTo(5, 5);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultLineAttr, fromOrigin({{5, 5}}), "GO_END"}},
        {"records of both widths join in record order; a polyline starts a figure, a polyline-to goes on",
         [](EmfWriter& w) {
             // A polyline neither uses nor moves the current position, so the polyline-to starts
             // at the origin and not at (2, 1). The 16-bit one on the next line then extends that
             // same figure to (4, 4).
             bare(w, EMR_BEGINPATH).poly16(EMR_POLYLINE16, {{1, 1}, {2, 1}}).poly32(EMR_POLYLINETO, {{3, 3}});
             w.poly16(EMR_POLYLINETO16, {{4, 4}}).poly32(EMR_POLYLINE, {{7, 7}, {8, 8}});
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultLineAttr, polyline({{1, 1}, {2, 1}}), fromOrigin({{3, 3}, {4, 4}}), polyline({{7, 7}, {8, 8}}),
          "GO_END"}},
        {"a poly-polyline adds one figure per polyline with points",
         [](EmfWriter& w) {
             bare(w, EMR_BEGINPATH).polyPoly(EMR_POLYPOLYLINE16, false, {{{1, 1}, {2, 2}}, {}, {{5, 5}, {6, 5}, {6, 6}}});
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH);
         },
         {kDefaultLineAttr, polyline({{1, 1}, {2, 2}}), polyline({{5, 5}, {6, 5}, {6, 6}}), "GO_END"}},
        {"fill path with clean attributes still holds the pen back, and the next line gets its pen again",
         [](EmfWriter& w) {
             // These two leave both the fill and the line attributes already sent, so the later
             // attribute lines can come only from the pen being held back and given back.
             w.poly16(EMR_POLYGON16, {{1, 1}, {2, 2}, {3, 1}}).poly16(EMR_POLYLINE16, {{0, 0}, {1, 0}});
             bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1).lineTo(9, 9);
             bare(w, EMR_ENDPATH);
             bare(w, EMR_FILLPATH).lineTo(3, 3);
         },
         {kDefaultFillAttr, polygon({{1, 1}, {2, 2}, {3, 1}}), kDefaultLineAttr, polyline({{0, 0}, {1, 0}}),
          kPenHeldBackFillAttr, polygon({{1, 1}, {9, 1}, {9, 9}}), kDefaultLineAttr, polyline({{9, 9}, {3, 3}}),
          "GO_END"}},
        {"a stored record that fails at replay drops the path; the moves replayed before it stay",
         [](EmfWriter& w) {
             // A line-to needs 8 bytes for its point and this body has 4. Storing it raises no
             // error; the single null comes from the replay.
             bare(w, EMR_BEGINPATH).moveTo(1, 1).record(EMR_LINETO, Body().u32(4));
             bare(w, EMR_ENDPATH);
             bare(w, EMR_STROKEPATH).lineTo(2, 2);
         },
         // The short record fails at replay: the path is dropped, the position stays (1, 1).
         {"null", kDefaultLineAttr, polyline({{1, 1}, {2, 2}}), "GO_END"}},
    });
}

TEST(Paths, BeziersEnterThePathFlattened) {
    EmfWriter w;
    bare(w, EMR_BEGINPATH).moveTo(0, 0).poly32(EMR_POLYBEZIERTO, {{0, 100}, {100, 100}, {100, 0}});
    bare(w, EMR_ENDPATH);
    bare(w, EMR_STROKEPATH);
    Lines trace = traceOf(w.finish());
    ASSERT_EQ(trace.size(), 3u);
    auto vertices = verticesOf(trace[1]);
    // The curve as recorded has four points with its start, so more than eight proves it was
    // flattened. The exact number is left open so that the flattening step may change.
    ASSERT_GT(vertices.size(), 8u);
    EXPECT_EQ(vertices.front(), (std::pair<int, int>{0, 950}));
    EXPECT_EQ(vertices.back(), (std::pair<int, int>{100, 950}));
}

TEST(Paths, AnArcToInsideABracketJoinsThePath) {
    // From (10, 10) a line to the arc's start on the right ray, a quarter circle counter-clockwise
    // on the page to the top ray, then a line on from the arc's end.
    EmfWriter w;
    // The box has its centre at (50, 50). The start ray through (100, 50) meets the arc on the
    // right, the end ray through (50, 0) at the top.
    bare(w, EMR_BEGINPATH).moveTo(10, 10).arcRecord(EMR_ARCTO, 0, 0, 100, 100, 100, 50, 50, 0).lineTo(0, 0);
    bare(w, EMR_ENDPATH);
    bare(w, EMR_STROKEPATH);
    Lines trace = traceOf(w.finish());
    ASSERT_EQ(trace.size(), 3u);
    auto v = verticesOf(trace[1]);
    // The start, both arc ends and the last line account for four points, so more than five means
    // the arc has points in between. It also keeps the indexing below within bounds.
    ASSERT_GT(v.size(), 5u);
    EXPECT_EQ(v[0], (std::pair<int, int>{10, 940}));
    EXPECT_EQ(v[1], (std::pair<int, int>{100, 900}));
    EXPECT_EQ(v[v.size() - 2], (std::pair<int, int>{50, 950}));
    EXPECT_EQ(v.back(), (std::pair<int, int>{0, 950}));
}

TEST(Paths, AMillionPointPathIsDrawnWhole) {
    // One figure of 10^6 line segments, stored as one polyline-to record: every point survives.
    const std::uint32_t n = 1000000;
    Body body;
    body.rect(0, 0, 0, 0).u32(n);
    // x and y wrap at different lengths, so the pattern repeats only every 1800 points and a
    // single lost or doubled point shifts all that follow.
    for (std::uint32_t i = 0; i < n; ++i) body.point(static_cast<int>(i % 600), static_cast<int>(i % 900));
    EmfWriter w;
    bare(w, EMR_BEGINPATH).record(EMR_POLYLINETO, body);
    bare(w, EMR_ENDPATH);
    bare(w, EMR_STROKEPATH);
    StandaloneHost host;
    {
        // The inner scope destroys the objects and the reader before the host is asked for its
        // accounts; otherwise what they still hold could count against it.
        auto reader = Reader::openBuffer(host, w.finish(), nullptr);
        ASSERT_TRUE(reader);
        std::size_t failed = 0;
        std::vector<ObjectPtr> objects = reader->readAll(100, &failed);
        EXPECT_EQ(failed, 0u);
        ASSERT_EQ(objects.size(), 3u);
        ASSERT_EQ(objectType(objects[1].get()), GO_POLYLINE);
        const PointList* list = payloadAs<GoPolyline>(objects[1].get())->points;
        ASSERT_TRUE(list);
        // The extra point is the starting position, output (0, 0), which a polyline-to puts in
        // front of its own points.
        ASSERT_EQ(list->count, n + 1);
        const Point* p = pointsOf(list);
        EXPECT_EQ(p[0].x, 0);
        EXPECT_EQ(p[0].y, 0);
        for (std::uint32_t i = 0; i < n; ++i) {
            const int x = static_cast<int>(i % 600), y = 950 - static_cast<int>(i % 900);
            if (p[i + 1].x != x || p[i + 1].y != y) {
                ADD_FAILURE() << "point " << i + 1;
                // Stopping at the first wrong point avoids up to a million failure messages when
                // the list is shifted.
                break;
            }
        }
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(Paths, ARecordThatCannotBeStoredDropsTheRestOfItsBracket) {
    // The store cannot grow for the long record in the middle of the first bracket: the path
    // is discarded and the rest of the bracket is not stored, so no path with a piece missing
    // is drawn. A new bracket records again.
    Body longRecord;
    longRecord.rect(0, 0, 0, 0).u32(5000);
    for (int i = 0; i < 5000; ++i) longRecord.point(i % 100, 5);
    EmfWriter w;
    bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1).record(EMR_POLYLINETO, longRecord).lineTo(9, 9);
    bare(w, EMR_ENDPATH);
    bare(w, EMR_STROKEPATH);
    bare(w, EMR_BEGINPATH).moveTo(2, 2).lineTo(3, 3);
    bare(w, EMR_ENDPATH);
    bare(w, EMR_STROKEPATH);
    StandaloneHost host;
    // The number counts Resize calls, so it must change if reading comes to make another one
    // before the store has to grow.
    host.failNthCall(HostOp::Resize, 2);  // the first made the store, the second would grow it
    Outcome out = runEmf(host, w.finish());
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    // The first bracket leaves a single null: neither its stroke nor the line to (9, 9) after the
    // long record draws anything.
    EXPECT_EQ(out.trace, (Lines{"null", kDefaultLineAttr, polyline({{2, 2}, {3, 3}}), "GO_END"}));
}

TEST(Paths, CloseFigureOutsideABracketAndFlattenOrWidenChangeNothing) {
    EmfWriter w;
    bare(w, EMR_CLOSEFIGURE);
    bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(9, 1);
    bare(w, EMR_ENDPATH);
    // Neither record uses the path up or alters it, so the stroke still finds the two points as
    // recorded.
    bare(w, EMR_FLATTENPATH);
    bare(w, EMR_WIDENPATH);
    bare(w, EMR_STROKEPATH);
    EXPECT_EQ(traceOf(w.finish()), (Lines{kDefaultLineAttr, polyline({{1, 1}, {9, 1}}), "GO_END"}));
}

}  // namespace
}  // namespace emfsrc::test
