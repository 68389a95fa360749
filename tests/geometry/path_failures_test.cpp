// Every host call made for paths, poly-polygons and regions, made to fail in turn, replays included.
#include "tests/geometry/geometry_test_support.h"
#include "tests/support/failure_sweep.h"

namespace emfsrc::test {
namespace {

// Builds a table of record sequences that draw with paths, poly-polygons and regions, and hands it
// to a sweep that makes host calls fail. The helpers append to the EmfWriter they are given and
// the scenarios leave it unfinished, so a scenario is just its records in order. A path scenario
// ends its bracket with EMR_ENDPATH before the record that draws it, because the stored records
// are replayed at that later record.
EmfWriter& bare(EmfWriter& w, std::uint32_t type) {
    return w.record(type);
}

// Each rectangle takes 16 bytes after the 32-byte header, so three give 80 bytes. They are 5 wide
// and start 10 apart, {0, 10, 5, 20} then {10, 10, 15, 20}, so none of them touch.
Body regionData(int rectangles) {
    Body b;
    b.u32(32).u32(1).u32(static_cast<std::uint32_t>(rectangles)).u32(static_cast<std::uint32_t>(16 * rectangles));
    b.rect(0, 0, 100, 100);
    for (int i = 0; i < rectangles; ++i) b.rect(10 * i, 10, 10 * i + 5, 20);
    return b;
}

// A negative ihBrush leaves the brush field out, as paint and invert records have none. The
// parameter is 64 bits wide so that a stock index such as 0x80000004 stays positive and gets
// written.
void regionRecord(EmfWriter& w, std::uint32_t type, std::int64_t ihBrush, const Body& data) {
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(data.size()));
    if (ihBrush >= 0) body.u32(static_cast<std::uint32_t>(ihBrush));
    body.bytes(data.data());
    w.record(type, body);
}

// A polyline-to of count POINTL points, longer than the read buffer from 4100 points on.
void longPolylineTo(EmfWriter& w, int count) {
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) body.point(i, i % 9);
    w.record(EMR_POLYLINETO, body);
}

void twoFigures(EmfWriter& w) {
    bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(90, 1).lineTo(90, 90);
    // The second figure has no close record of its own: its Bezier ends on (30, 30), where the
    // figure began.
    bare(w, EMR_CLOSEFIGURE).moveTo(30, 30).poly16(EMR_POLYLINETO16, {{60, 30}, {60, 60}});
    w.poly32(EMR_POLYBEZIERTO, {{40, 70}, {35, 65}, {30, 30}});
    bare(w, EMR_ENDPATH);
}

const FailureScenario kScenarios[] = {
    {"stroke path of two figures with a Bezier", [](EmfWriter& w) { twoFigures(w); bare(w, EMR_STROKEPATH); }},
    {"fill path of two figures", [](EmfWriter& w) { twoFigures(w); bare(w, EMR_FILLPATH); }},
    {"stroke and fill path of two figures", [](EmfWriter& w) { twoFigures(w); bare(w, EMR_STROKEANDFILLPATH); }},
    {"stroke path of one figure", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(5, 5);
         bare(w, EMR_ENDPATH);
         bare(w, EMR_STROKEPATH);
     }},
    {"path of poly-polylines of both widths", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).polyPoly(EMR_POLYPOLYLINE16, false, {{{1, 1}, {2, 2}}, {{5, 5}, {6, 5}, {6, 6}}});
         w.polyPoly(EMR_POLYPOLYLINE, true, {{{7, 7}, {8, 8}}});
         w.poly16(EMR_POLYBEZIER16, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
         bare(w, EMR_ENDPATH);
         bare(w, EMR_STROKEANDFILLPATH);
     }},
    {"path with a record longer than the read buffer", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).moveTo(1, 1);
         // 4600 points of 8 bytes make 36,800 bytes, well past the 4100-point mark.
         longPolylineTo(w, 4600);
         bare(w, EMR_ENDPATH);
         bare(w, EMR_FILLPATH);
     }},
    {"path with an arc-to", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).moveTo(1, 1).arcRecord(EMR_ARCTO, 0, 0, 40, 20, 40, 10, 20, 0).lineTo(3, 3);
         bare(w, EMR_ENDPATH);
         bare(w, EMR_STROKEANDFILLPATH);
     }},
    {"outlined donut", [](EmfWriter& w) {
         w.polyPoly(EMR_POLYPOLYGON16, false, {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}});
     }},
    {"paint region", [](EmfWriter& w) { regionRecord(w, EMR_PAINTRGN, -1, regionData(3)); }},
    {"invert region", [](EmfWriter& w) { regionRecord(w, EMR_INVERTRGN, -1, regionData(2)); }},
    {"fill region with a stock brush", [](EmfWriter& w) { regionRecord(w, EMR_FILLRGN, 0x80000004, regionData(2)); }},
    {"fill region with a DIB pattern brush", [](EmfWriter& w) {
         Body dib;
         // A row of two 24-bit pixels takes 6 bytes and is padded to 8, hence the two zeros after
         // each row.
         dib.dibInfoHeader(2, 2, 24).bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
         w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, 1, dib, 40);
         regionRecord(w, EMR_FILLRGN, 1, regionData(2));
     }},
};

TEST(PathFailures, EveryHostCallFailsCleanlyAndKeepsWhatWasQueued) {
    sweepHostFailures(kScenarios, everyOpButTake());
}

}  // namespace
}  // namespace emfsrc::test
