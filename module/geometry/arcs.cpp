// Record handlers for arcs, pies, chords, ellipses and rectangles.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "module/record/record.h"
#include "module/record/host_owned.h"
#include "module/state/numeric.h"
#include "module/geometry/geometry.h"
#include "module/geometry/turned_shapes.h"
#include "module/objects/objects.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

using i64 = std::int64_t;

// Minimum bodies: rclBox, ptlStart, ptlEnd; rclBox; rclBox and szlCorner;
// ptlCenter, nRadius, eStartAngle, eSweepAngle.
constexpr u32 kArcBody = 32;
constexpr u32 kBoxBody = 16;
constexpr u32 kRoundRectBody = 24;
constexpr u32 kAngleArcBody = 20;

// Distance from the centre of the points that mark an angle arc's rays: far enough out that
// rounding them to whole units keeps the ray's direction to about a millionth of a radian.
constexpr double kRayMarkerDistance = 1048576.0;

i32 clampToI32(i64 v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<i32>(v);
}

// Sums and differences of output coordinates saturate instead of wrapping.
i32 plus(i32 a, i32 b) {
    return clampToI32(i64{a} + b);
}
i32 minus(i32 a, i32 b) {
    return clampToI32(i64{a} - b);
}

// Centre and radii of a mapped box, whichever way round its corners lie.
ArcGeometry boxGeometry(const Rect& box) {
    ArcGeometry g{};
    i64 width = std::abs(i64{box.right} - box.left);
    i64 height = std::abs(i64{box.top} - box.bottom);
    g.rx = clampToI32((width + 1) / 2);
    g.ry = clampToI32((height + 1) / 2);
    // Integer division truncates toward zero, so a box at negative coordinates has its centre
    // rounded toward zero as well.
    g.cx = clampToI32((i64{box.left} + box.right + 1) / 2);
    g.cy = clampToI32((i64{box.top} + box.bottom + 1) / 2);
    if (g.rx == 0) g.rx = 1;
    if (g.ry == 0) g.ry = 1;
    return g;
}

Rect readMappedBox(EmfSource* source, const u8* body) {
    Rect box;
    readRect32(body, &box);
    mapRect(source, &box);
    return box;
}

Point centreOf(const ArcGeometry& g) {
    return Point{g.cx, g.cy};
}
Point horizontalAxisEnd(const ArcGeometry& g) {
    return Point{plus(g.cx, g.rx), g.cy};
}
Point verticalAxisEnd(const ArcGeometry& g) {
    return Point{g.cx, plus(g.cy, g.ry)};
}

CircularArcParams circularArc(const ArcGeometry& g, Point start, Point end) {
    return CircularArcParams{1, centreOf(g), start, end, g.rx};
}

EllipticalArcParams ellipticalArc(const ArcGeometry& g, Point start, Point end) {
    return EllipticalArcParams{centreOf(g), horizontalAxisEnd(g), verticalAxisEnd(g), start, end};
}

// The host's flattening of the arc of g's circle or ellipse from the ray through start to the
// ray through end.
PointList* flattenArc(EmfSource* source, const ArcGeometry& g, Point start, Point end) {
    HostServices* host = hostOf(source);
    if (g.rx == g.ry) {
        CircularArcParams params = circularArc(g, start, end);
        return host->flattenCircularArc(host, &params);
    }
    EllipticalArcParams params = ellipticalArc(g, start, end);
    return host->flattenEllipticalArc(host, &params);
}

// Queues the two polylines of an arc drawn from the current position: the line to the arc's
// first point, then the arc itself; the current position moves to the arc's last point. Takes
// the arc's list, which it releases on failure unless an object holds it.
u32 queueArcFromCurrentPosition(EmfSource* source, PointList* arcPoints) {
    HostServices* host = hostOf(source);
    OwnedPointList arc(host, arcPoints);
    // A list without points has no end to join to.
    if (!arc || arc.get()->count == 0) return 0;
    const Point first = pointsOf(arc.get())[0];
    const Point last = pointsOf(arc.get())[arc.get()->count - 1];

    OwnedObject joining(source, GO_POLYLINE);
    if (!joining) return 0;
    PointList* two = host->createPointList(host, 2);
    if (!two) return 0;
    joining.as<GoPolyline>()->zero = 0;
    joining.as<GoPolyline>()->points = two;
    pointsOf(two)[0] = source->state.currentPosition;
    pointsOf(two)[1] = first;

    OwnedObject curve(source, GO_POLYLINE);
    if (!curve) return 0;
    curve.as<GoPolyline>()->zero = 0;
    curve.as<GoPolyline>()->points = arc.release();

    if (!appendToQueue(source, joining) || !appendToQueue(source, curve)) return 0;
    source->state.currentPosition = last;
    return 1;
}

// The arc objects run counter-clockwise from the start ray to the end ray. Under AD_CLOCKWISE
// the record means the other slice of the ellipse: the counter-clockwise arc from the end ray
// back to the start ray.
bool runsClockwise(const EmfSource* source) {
    return source->state.saved.arcDirection == kArcClockwise;
}

ArcGeometry orientedArcGeometry(EmfSource* source, const u8* body) {
    ArcGeometry g = computeArcGeometry(source, body);
    if (runsClockwise(source)) {
        std::swap(g.sx, g.ex);
        std::swap(g.sy, g.ey);
    }
    return g;
}

u32 drawClosedArc(EmfSource* source, u32 closure) {
    const u8* body = requireBody(source, kArcBody);
    if (!body) return 0;
    if (!emitPendingFillAttr(source)) return 0;
    AffineMapping turning;
    if (readTurningMapping(source, &turning)) {
        return drawTurnedArc(source, body, closure == kClosurePie ? TurnedArc::Pie : TurnedArc::Chord, turning);
    }
    ArcGeometry g = orientedArcGeometry(source, body);
    if (g.rx == g.ry) {
        OwnedObject shape(source, GO_CIRCLE_CLOSED_ARC);
        if (!shape) return 0;
        GoCircleClosedArc* arc = shape.as<GoCircleClosedArc>();
        arc->one = 1;
        arc->closure = closure;
        arc->centre = centreOf(g);
        // A pie gives its ends relative to the centre, a chord as they are.
        if (closure == kClosurePie) {
            arc->start = Point{minus(g.sx, g.cx), minus(g.sy, g.cy)};
            arc->end = Point{minus(g.ex, g.cx), minus(g.ey, g.cy)};
        } else {
            arc->start = Point{g.sx, g.sy};
            arc->end = Point{g.ex, g.ey};
        }
        arc->radius = g.rx;
        return appendToQueue(source, shape);
    }
    OwnedObject shape(source, GO_ELLIPSE_CLOSED_ARC);
    if (!shape) return 0;
    GoEllipseClosedArc* arc = shape.as<GoEllipseClosedArc>();
    arc->closure = closure;
    arc->centre = centreOf(g);
    arc->horizontalAxisEnd = horizontalAxisEnd(g);
    arc->verticalAxisEnd = verticalAxisEnd(g);
    arc->start = Point{g.sx, g.sy};
    arc->end = Point{g.ex, g.ey};
    return appendToQueue(source, shape);
}

// Angle arcs. The point at angle a of the circle (X, Y, r) lies at (X + r cos a, Y - r sin a)
// in logical coordinates, so that growing angles run counter-clockwise in a picture whose
// logical y axis points down, as the drawing system draws it; a negative sweep runs the other
// way. The mapping turns the circle into g's circle or ellipse, possibly mirrored.
struct AngleArc {
    ArcGeometry g;
    double xSign;  // +1 when angle 0 maps to the right of the centre, else -1
    double ySign;  // +1 when angle 90 maps above the centre, else -1
};

// The output direction of the point at the given angle (in degrees) of the arc's curve.
void curveDirection(const AngleArc& arc, double degrees, double* dx, double* dy) {
    double a = degrees * (kPi / 180.0);
    *dx = arc.xSign * arc.g.rx * std::cos(a);
    *dy = arc.ySign * arc.g.ry * std::sin(a);
}

Point curvePoint(const AngleArc& arc, double degrees) {
    double dx, dy;
    curveDirection(arc, degrees, &dx, &dy);
    // Halves away from zero, as the host rounds the points of the curve it draws.
    return Point{roundHalfAwayFromZero(arc.g.cx + dx), roundHalfAwayFromZero(arc.g.cy + dy)};
}

// A point on the ray from the centre through the curve point at the given angle.
Point rayMarker(const AngleArc& arc, double degrees) {
    double dx, dy;
    curveDirection(arc, degrees, &dx, &dy);
    double length = std::hypot(dx, dy);
    double scale = length > 0 ? kRayMarkerDistance / length : 0;
    return Point{roundToWhole(arc.g.cx + dx * scale), roundToWhole(arc.g.cy + dy * scale)};
}

bool samePoint(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

void reversePoints(PointList* list) {
    Point* p = pointsOf(list);
    for (u32 i = 0, j = list->count; i + 1 < j; ++i, --j) {
        Point t = p[i];
        p[i] = p[j - 1];
        p[j - 1] = t;
    }
}

// The angle arc from startDegrees over sweepDegrees as one arc object, queued after the line
// from the current position to its first point; the current position moves to where the sweep
// ends. A sweep of more than a turn draws the whole curve once: the turns beyond it draw the
// same curve again. The object runs counter-clockwise on the page, so a sweep that runs the
// other way there is given from its end ray back to its start ray.
u32 queueAngleArc(EmfSource* source, const AngleArc& arc, double startDegrees, double sweepDegrees) {
    const double magnitude = std::min(std::fabs(sweepDegrees), 360.0);
    const double to = startDegrees + (sweepDegrees < 0 ? -magnitude : magnitude);
    const Point first = curvePoint(arc, startDegrees);
    Point a = rayMarker(arc, startDegrees), b = rayMarker(arc, to);
    // A sweep too small to move the ray off the start is an arc of one point.
    if (magnitude < 360.0 && samePoint(a, b)) {
        HostServices* host = hostOf(source);
        PointList* single = host->createPointList(host, 1);
        if (single) pointsOf(single)[0] = first;
        return queueArcFromCurrentPosition(source, single);
    }
    if ((to > startDegrees) != (arc.xSign * arc.ySign > 0)) std::swap(a, b);

    OwnedObject joining(source, GO_POLYLINE);
    if (!joining) return 0;
    HostServices* host = hostOf(source);
    PointList* two = host->createPointList(host, 2);
    if (!two) return 0;
    joining.as<GoPolyline>()->zero = 0;
    joining.as<GoPolyline>()->points = two;
    pointsOf(two)[0] = source->state.currentPosition;
    pointsOf(two)[1] = first;
    OwnedObject curve(source, arc.g.rx == arc.g.ry ? GO_CIRCLE_ARC : GO_ELLIPSE_ARC);
    if (!curve) return 0;
    if (arc.g.rx == arc.g.ry) {
        curve.as<GoCircleArc>()->arc = circularArc(arc.g, a, b);
    } else {
        curve.as<GoEllipseArc>()->arc = ellipticalArc(arc.g, a, b);
    }
    if (!appendToQueue(source, joining) || !appendToQueue(source, curve)) return 0;
    source->state.currentPosition = curvePoint(arc, startDegrees + std::fmod(sweepDegrees, 360.0));
    return 1;
}

}  // namespace

PointList* flattenArcGeometry(EmfSource* source, const ArcGeometry& g) {
    if (!runsClockwise(source)) return flattenArc(source, g, Point{g.sx, g.sy}, Point{g.ex, g.ey});
    // As for EMR_ARCTO outside a path: the other way round, reversed, so that it still starts
    // at the start ray.
    PointList* arc = flattenArc(source, g, Point{g.ex, g.ey}, Point{g.sx, g.sy});
    if (arc) reversePoints(arc);
    return arc;
}

ArcGeometry computeArcGeometry(EmfSource* source, const u8* body) {
    ArcGeometry g = boxGeometry(readMappedBox(source, body));
    Point start, end;
    readPoint32(body + 16, &start);
    readPoint32(body + 24, &end);
    mapPoint(source, &start);
    mapPoint(source, &end);
    g.sx = start.x;
    g.sy = start.y;
    g.ex = end.x;
    g.ey = end.y;
    return g;
}

u32 handleArc(EmfSource* source) {
    const u8* body = requireBody(source, kArcBody);
    if (!body) return 0;
    if (!emitPendingLineAttr(source)) return 0;
    AffineMapping turning;
    if (readTurningMapping(source, &turning)) return drawTurnedArc(source, body, TurnedArc::Arc, turning);
    ArcGeometry g = orientedArcGeometry(source, body);
    Point start{g.sx, g.sy}, end{g.ex, g.ey};
    if (g.rx == g.ry) {
        OwnedObject arc(source, GO_CIRCLE_ARC);
        if (!arc) return 0;
        arc.as<GoCircleArc>()->arc = circularArc(g, start, end);
        return appendToQueue(source, arc);
    }
    OwnedObject arc(source, GO_ELLIPSE_ARC);
    if (!arc) return 0;
    arc.as<GoEllipseArc>()->arc = ellipticalArc(g, start, end);
    return appendToQueue(source, arc);
}

u32 handleArcTo(EmfSource* source) {
    // Inside a path bracket the arc is part of the path, drawn when the path is.
    if (source->path.inPathBracket) return storePathRecord(source);
    const u8* body = requireBody(source, kArcBody);
    if (!body) return 0;
    if (!emitPendingLineAttr(source)) return 0;
    AffineMapping turning;
    if (readTurningMapping(source, &turning)) {
        return queueArcFromCurrentPosition(source, turnedArcPoints(source, body, TurnedArc::Arc, turning));
    }
    // A clockwise arc is flattened the other way round and reversed, so that the line from the
    // current position still meets it at the start ray.
    return queueArcFromCurrentPosition(source, flattenArcGeometry(source, computeArcGeometry(source, body)));
}

u32 handleAngleArc(EmfSource* source) {
    const u8* body = requireBody(source, kAngleArcBody);
    if (!body) return 0;
    Point centre;
    readPoint32(body, &centre);
    u32 radius = readU32(body + 8);
    double startDegrees = readFloat(source, body + 12);
    double sweepDegrees = readFloat(source, body + 16);
    if (radius > static_cast<u32>(INT32_MAX) || !std::isfinite(startDegrees) || !std::isfinite(sweepDegrees)) {
        return 0;
    }
    i64 r = radius;
    i64 left = i64{centre.x} - r, right = i64{centre.x} + r;
    i64 top = i64{centre.y} - r, bottom = i64{centre.y} + r;
    if (left < INT32_MIN || top < INT32_MIN || right > INT32_MAX || bottom > INT32_MAX) return 0;
    if (!emitPendingLineAttr(source)) return 0;

    // Angle 0 lies on the box's right edge, angle 90 on its top edge (y down).
    Rect box{static_cast<i32>(left), static_cast<i32>(top), static_cast<i32>(right), static_cast<i32>(bottom)};
    mapRect(source, &box);
    AngleArc arc{boxGeometry(box), box.right >= box.left ? 1.0 : -1.0, box.top >= box.bottom ? 1.0 : -1.0};
    return queueAngleArc(source, arc, std::fmod(startDegrees, 360.0), sweepDegrees);
}

u32 handlePie(EmfSource* source) {
    return drawClosedArc(source, kClosurePie);
}

u32 handleChord(EmfSource* source) {
    return drawClosedArc(source, kClosureChord);
}

u32 handleEllipse(EmfSource* source) {
    if (!emitPendingFillAttr(source)) return 0;
    const u8* body = requireBody(source, kBoxBody);
    if (!body) return 0;
    AffineMapping turning;
    if (readTurningMapping(source, &turning)) return drawTurnedBox(source, body, TurnedBox::Ellipse, turning);
    ArcGeometry g = boxGeometry(readMappedBox(source, body));
    if (g.rx == g.ry) {
        OwnedObject circle(source, GO_CIRCLE);
        if (!circle) return 0;
        circle.as<GoCircle>()->centre = centreOf(g);
        circle.as<GoCircle>()->radius = g.rx;
        return appendToQueue(source, circle);
    }
    OwnedObject ellipse(source, GO_ELLIPSE);
    if (!ellipse) return 0;
    ellipse.as<GoEllipse>()->centre = centreOf(g);
    ellipse.as<GoEllipse>()->horizontalAxisEnd = horizontalAxisEnd(g);
    ellipse.as<GoEllipse>()->verticalAxisEnd = verticalAxisEnd(g);
    return appendToQueue(source, ellipse);
}

u32 handleRectangle(EmfSource* source) {
    if (!emitPendingFillAttr(source)) return 0;
    const u8* body = requireBody(source, kBoxBody);
    if (!body) return 0;
    AffineMapping turning;
    if (readTurningMapping(source, &turning)) return drawTurnedBox(source, body, TurnedBox::Rectangle, turning);
    OwnedObject rect(source, GO_RECT);
    if (!rect) return 0;
    // The corners stay in their mapped order: a mirroring mapping gives left > right.
    rect.as<GoRect>()->rect = readMappedBox(source, body);
    return appendToQueue(source, rect);
}

u32 handleRoundRect(EmfSource* source) {
    if (!emitPendingFillAttr(source)) return 0;
    const u8* body = requireBody(source, kRoundRectBody);
    if (!body) return 0;
    AffineMapping turning;
    if (readTurningMapping(source, &turning)) return drawTurnedBox(source, body, TurnedBox::RoundRect, turning);
    OwnedObject rect(source, GO_ROUNDRECT);
    if (!rect) return 0;
    GoRoundRect* shape = rect.as<GoRoundRect>();
    shape->rect = readMappedBox(source, body);
    // The corner ellipse keeps the record's logical size.
    shape->cornerWidth = readI32(body + 16);
    shape->cornerHeight = readI32(body + 20);
    return appendToQueue(source, rect);
}

}  // namespace emfsrc
