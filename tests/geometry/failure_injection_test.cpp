// Every host call made for a line, polygon, Bezier, arc or shape record, made to fail in turn.
#include "tests/geometry/geometry_test_support.h"
#include "tests/support/failure_sweep.h"

namespace emfsrc::test {
namespace {

// A record of the given type with rclBounds, a count and that many POINTL points (i, i % 9):
// with 4600 points the body is longer than the read buffer.
void longPointRecord(EmfWriter& w, std::uint32_t type, int count) {
    Body body;
    // The count matches the points written, so the record itself is well formed and a failure in
    // the sweep comes from the host. At 8 bytes a point, 4600 points take 36 800 bytes after the
    // 20 of bounds and count.
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) body.point(i, i % 9);
    w.record(type, body);
}

// Two rectangles, and two triangles, of a gradient each.
void rectangleGradient(EmfWriter& w) {
    // Mode 0 takes two indices per item, so the four make two rectangles over the same two
    // vertices, the second naming its corners in reverse order.
    gradient(w, 0, {{0, 0, {0, 0, 0}}, {30, 10, {3, 0, 0}}}, {0, 1, 1, 0});
}
void triangleGradient(EmfWriter& w) {
    // Mode 2 takes three indices per item: 0, 1, 2 and then 2, 1, 0 are the same triangle walked
    // in opposite directions.
    gradient(w, 2, {{0, 0, {0, 0, 0}}, {30, 0, {2, 0, 0}}, {0, 30, {0, 2, 0}}}, {0, 1, 2, 2, 1, 0});
}

// Each entry has a label, a function that fills a writer and, for the last two, an extension flag.
// The gradient functions are listed twice, without and with that flag, so both settings are swept
// over identical records. Square boxes give circles and 20 by 10 boxes give ellipses, which keeps
// the two kinds of arc apart. The long Bezier counts are whole chains: 1 + 3 * 1540 is a start
// point and 1540 segments, and the "to" form needs no start point. The sweep of -450 degrees is
// more than a full turn.
const FailureScenario kScenarios[] = {
    {"line to", [](EmfWriter& w) { w.moveTo(1, 2).lineTo(3, 4); }},
    {"polyline", [](EmfWriter& w) { w.poly32(EMR_POLYLINE, {{1, 2}, {3, 4}, {5, 6}}); }},
    {"polyline16", [](EmfWriter& w) { w.poly16(EMR_POLYLINE16, {{1, 2}, {3, 4}}); }},
    {"polyline to16", [](EmfWriter& w) { w.poly16(EMR_POLYLINETO16, {{1, 2}, {3, 4}}); }},
    {"polyline to longer than the buffer", [](EmfWriter& w) { longPointRecord(w, 6, 4600); }},
    {"bezier longer than the buffer", [](EmfWriter& w) { longPointRecord(w, 2, 1 + 3 * 1540); }},
    {"bezier to longer than the buffer", [](EmfWriter& w) { longPointRecord(w, 5, 3 * 1540); }},
    {"bezier", [](EmfWriter& w) { w.poly32(EMR_POLYBEZIER, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 9}, {8, 7}, {6, 5}}); }},
    {"bezier to16", [](EmfWriter& w) { w.poly16(EMR_POLYBEZIERTO16, {{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 9}, {8, 7}}); }},
    {"poly polyline", [](EmfWriter& w) { w.polyPoly(EMR_POLYPOLYLINE, true, {{{1, 1}, {2, 2}}, {{3, 3}, {4, 4}, {5, 5}}}); }},
    {"polygon16", [](EmfWriter& w) { w.poly16(EMR_POLYGON16, {{1, 2}, {3, 4}, {5, 1}}); }},
    {"poly polygon16", [](EmfWriter& w) { w.polyPoly(EMR_POLYPOLYGON16, false, {{{1, 1}, {2, 2}, {3, 1}}, {{3, 3}, {4, 4}, {5, 3}}}); }},
    {"arc of a circle", [](EmfWriter& w) { w.arcRecord(EMR_ARC, 0, 0, 10, 10, 10, 5, 5, 0); }},
    {"arc of an ellipse", [](EmfWriter& w) { w.arcRecord(EMR_ARC, 0, 0, 20, 10, 10, 5, 5, 0); }},
    {"arc to of a circle", [](EmfWriter& w) { w.moveTo(1, 1).arcRecord(EMR_ARCTO, 0, 0, 20, 20, 20, 10, 10, 0); }},
    {"arc to of an ellipse", [](EmfWriter& w) { w.arcRecord(EMR_ARCTO, 0, 0, 40, 20, 40, 10, 20, 0); }},
    {"angle arc", [](EmfWriter& w) { w.angleArc(100, 100, 50, 10, 80); }},
    {"angle arc of several pieces", [](EmfWriter& w) { w.angleArc(100, 100, 50, 10, -450); }},
    {"angle arc without sweep", [](EmfWriter& w) { w.angleArc(100, 100, 50, 10, 0); }},
    {"pie", [](EmfWriter& w) { w.arcRecord(EMR_PIE, 0, 0, 10, 10, 10, 5, 5, 0); }},
    {"chord of an ellipse", [](EmfWriter& w) { w.arcRecord(EMR_CHORD, 0, 0, 20, 10, 10, 5, 5, 0); }},
    {"circle", [](EmfWriter& w) { w.boxRecord(EMR_ELLIPSE, 0, 0, 10, 10); }},
    {"ellipse", [](EmfWriter& w) { w.boxRecord(EMR_ELLIPSE, 0, 0, 20, 10); }},
    {"rectangle", [](EmfWriter& w) { w.boxRecord(EMR_RECTANGLE, 0, 0, 20, 10); }},
    {"rounded rectangle", [](EmfWriter& w) { w.roundRect(0, 0, 20, 10, 3, 3); }},
    {"clockwise arc to", [](EmfWriter& w) { w.setU32Record(EMR_SETARCDIRECTION, 2).arcRecord(EMR_ARCTO, 0, 0, 20, 20, 20, 10, 10, 0); }},
    {"pixel", [](EmfWriter& w) { w.record(EMR_SETPIXELV, Body().point(1, 2).colour(255, 0, 0)); }},
    {"rectangle gradient", rectangleGradient},
    {"triangle gradient", triangleGradient},
    {"smooth rectangle gradients", rectangleGradient, EMFSRC_EXT_GRADIENTS},
    {"smooth triangle gradients", triangleGradient, EMFSRC_EXT_GRADIENTS},
};

// These are the operations the sweep is given to fail. One that is missing from this list is not
// exercised here, even if a scenario above calls it.
const HostOp kOps[] = {
    HostOp::Allocate,        HostOp::AllocateZeroed,     HostOp::Resize,              HostOp::CreateObject,
    HostOp::AppendObject,    HostOp::CreatePointList,    HostOp::CreateBezierList,
    HostOp::FlattenCircularArc, HostOp::FlattenEllipticalArc,
};

TEST(GeometryFailures, EveryHostCallFailsCleanlyAndKeepsWhatWasQueued) {
    // The two tables hold all that is specific to geometry. A new record type is covered by adding
    // a scenario, and a new host operation by adding it to kOps; neither needs another test body.
    sweepHostFailures(kScenarios, kOps);
}

}  // namespace
}  // namespace emfsrc::test
