// Rectangles, rounded rectangles, ellipses, arcs, pies and chords under a rotating or shearing mapping.
//
// Two mapped corners cannot describe such a shape: a turned rectangle is no longer axis-parallel
// and a turned circle is an ellipse at an angle. The shape is built in logical coordinates and
// each point is mapped on its own (in double precision, rounded once). Curves are flattened here,
// in the module: for the mapped curve P(t) = C + U cos t + V sin t (U, V the mapped semi-axes),
// |P''| is at most the largest singular value s of [U V], so steps of angle h keep every chord
// within s h^2 / 8 of the curve; h is chosen to keep that at most a quarter output unit.
#include <algorithm>
#include <cmath>

#include "module/geometry/turned_shapes.h"
#include "module/objects/objects.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/numeric.h"

namespace emfsrc {

namespace {

constexpr double kTwoPi = 2.0 * kPi;
constexpr double kTolerance = 0.25;               // output units between a chord and the curve
constexpr double kLongestChordAngle = kPi / 4.0;  // at least eight chords a turn, however small
// However large the curve, a whole turn takes at most this many chords.
constexpr u32 kMaxTurnSteps = 1u << 18;

struct Vec {
    double x;
    double y;
};

Vec mapVector(const AffineMapping& m, double x, double y) {
    return Vec{x * m.m11 + y * m.m21, x * m.m12 + y * m.m22};
}
Vec mapPosition(const AffineMapping& m, double x, double y) {
    Vec v = mapVector(m, x, y);
    return Vec{v.x + m.dx, v.y + m.dy};
}
// To the nearest whole unit, halves away from zero, as the host's point mapping rounds: the
// points of a turned shape then lie where mapPoint would have put them.
Point rounded(Vec v) {
    return Point{roundHalfAwayFromZero(v.x), roundHalfAwayFromZero(v.y)};
}

// An ellipse of the logical picture, mapped: centre and the images of its two semi-axes.
struct MappedEllipse {
    Vec centre;
    Vec u;
    Vec v;
};

MappedEllipse mapEllipse(const AffineMapping& m, double cx, double cy, double rx, double ry) {
    return MappedEllipse{mapPosition(m, cx, cy), mapVector(m, rx, 0), mapVector(m, 0, ry)};
}

Point curvePoint(const MappedEllipse& e, double t) {
    const double c = std::cos(t), s = std::sin(t);
    return rounded(Vec{e.centre.x + e.u.x * c + e.v.x * s, e.centre.y + e.u.y * c + e.v.y * s});
}

// Chords for a sweep of the given angle along the mapped ellipse.
u32 stepsFor(const MappedEllipse& e, double sweep) {
    const double sum = e.u.x * e.u.x + e.u.y * e.u.y + e.v.x * e.v.x + e.v.y * e.v.y;
    const double det = e.u.x * e.v.y - e.u.y * e.v.x;
    const double largest = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det))) / 2.0);
    double steps = std::ceil(sweep / kLongestChordAngle);
    if (largest > 0) steps = std::max(steps, std::ceil(sweep * std::sqrt(largest / (8.0 * kTolerance))));
    const double most = std::ceil(kMaxTurnSteps * sweep / kTwoPi);
    if (!(steps <= most)) steps = most;
    if (!(steps >= 1)) return 1;
    return static_cast<u32>(steps);
}

u32 queueShape(EmfSource* source, u32 type, PointList* points) {
    HostServices* host = hostOf(source);
    OwnedPointList list(host, points);
    if (!list) return 0;
    OwnedObject shape(source, type);
    if (!shape) return 0;
    if (type == GO_POLYLINE) {
        shape.as<GoPolyline>()->zero = 0;
        shape.as<GoPolyline>()->points = list.release();
    } else {
        shape.as<GoPolygon>()->points = list.release();
    }
    return appendToQueue(source, shape);
}

struct LogicalBox {
    double left, top, right, bottom;  // left <= right, top <= bottom
};

LogicalBox readBox(const u8* body) {
    Rect r;
    readRect32(body, &r);
    return LogicalBox{std::min<double>(r.left, r.right), std::min<double>(r.top, r.bottom),
                      std::max<double>(r.left, r.right), std::max<double>(r.top, r.bottom)};
}

PointList* rectanglePoints(EmfSource* source, const LogicalBox& b, const AffineMapping& m) {
    HostServices* host = hostOf(source);
    PointList* list = host->createPointList(host, 4);
    if (!list) return nullptr;
    Point* p = pointsOf(list);
    p[0] = rounded(mapPosition(m, b.left, b.top));
    p[1] = rounded(mapPosition(m, b.right, b.top));
    p[2] = rounded(mapPosition(m, b.right, b.bottom));
    p[3] = rounded(mapPosition(m, b.left, b.bottom));
    return list;
}

PointList* ellipsePoints(EmfSource* source, const LogicalBox& b, const AffineMapping& m) {
    const MappedEllipse e = mapEllipse(m, (b.left + b.right) / 2, (b.top + b.bottom) / 2, (b.right - b.left) / 2,
                                       (b.bottom - b.top) / 2);
    const u32 n = stepsFor(e, kTwoPi);
    HostServices* host = hostOf(source);
    PointList* list = host->createPointList(host, n);
    if (!list) return nullptr;
    for (u32 k = 0; k < n; ++k) pointsOf(list)[k] = curvePoint(e, kTwoPi * k / n);
    return list;
}

// Four quarter ellipses of the corner size (szlCorner: the corner ellipse's width and height,
// at most the box's), joined by the straight sides.
PointList* roundRectPoints(EmfSource* source, const LogicalBox& b, const u8* corner, const AffineMapping& m) {
    const double a = std::min(std::fabs(static_cast<double>(readI32(corner))) / 2, (b.right - b.left) / 2);
    const double c = std::min(std::fabs(static_cast<double>(readI32(corner + 4))) / 2, (b.bottom - b.top) / 2);
    const double centres[4][2] = {
        {b.right - a, b.bottom - c}, {b.left + a, b.bottom - c}, {b.left + a, b.top + c}, {b.right - a, b.top + c}};
    const u32 q = stepsFor(mapEllipse(m, 0, 0, a, c), kPi / 2);
    HostServices* host = hostOf(source);
    PointList* list = host->createPointList(host, 4 * (q + 1));
    if (!list) return nullptr;
    Point* p = pointsOf(list);
    for (u32 corner_ = 0; corner_ < 4; ++corner_) {
        const MappedEllipse e = mapEllipse(m, centres[corner_][0], centres[corner_][1], a, c);
        for (u32 k = 0; k <= q; ++k) *p++ = curvePoint(e, kPi / 2 * (corner_ + static_cast<double>(k) / q));
    }
    return list;
}

// Parameter of the point where the ray from the centre through d meets the mapped ellipse,
// with the ellipse traced counter-clockwise in output coordinates (y up), as unturned arcs are.
double parameterOf(const MappedEllipse& e, Vec d) {
    const double det = e.u.x * e.v.y - e.u.y * e.v.x;
    if (det == 0) return std::atan2(d.y, d.x);
    return std::atan2(e.u.x * d.y - e.u.y * d.x, d.x * e.v.y - d.y * e.v.x);
}

}  // namespace

u32 drawTurnedBox(EmfSource* source, const u8* body, TurnedBox shape, const AffineMapping& mapping) {
    const LogicalBox box = readBox(body);
    PointList* points = shape == TurnedBox::Rectangle ? rectanglePoints(source, box, mapping)
                        : shape == TurnedBox::Ellipse ? ellipsePoints(source, box, mapping)
                                                       : roundRectPoints(source, box, body + 16, mapping);
    return queueShape(source, GO_POLYGON, points);
}

PointList* turnedArcPoints(EmfSource* source, const u8* body, TurnedArc shape, const AffineMapping& m) {
    const LogicalBox b = readBox(body);
    MappedEllipse e = mapEllipse(m, (b.left + b.right) / 2, (b.top + b.bottom) / 2, (b.right - b.left) / 2,
                                 (b.bottom - b.top) / 2);
    // Traced counter-clockwise in output coordinates: a mapping that flips turns v round.
    if (e.u.x * e.v.y - e.u.y * e.v.x < 0) e.v = Vec{-e.v.x, -e.v.y};
    Point start, end;
    readPoint32(body + 16, &start);
    readPoint32(body + 24, &end);
    const Vec s = mapPosition(m, start.x, start.y), f = mapPosition(m, end.x, end.y);
    const Vec ds{s.x - e.centre.x, s.y - e.centre.y}, df{f.x - e.centre.x, f.y - e.centre.y};
    const double from = parameterOf(e, ds);
    double sweep = parameterOf(e, df) - from;
    // The same ray at both ends draws the whole curve.
    if (sweep <= 0) sweep += kTwoPi;
    if (std::fabs(ds.x * df.y - ds.y * df.x) <= 1e-9 * (std::fabs(ds.x * df.x) + std::fabs(ds.y * df.y)) &&
        ds.x * df.x + ds.y * df.y > 0) {
        sweep = kTwoPi;
    }
    const u32 n = stepsFor(e, sweep);
    const u32 lead = shape == TurnedArc::Pie ? 1 : 0;
    HostServices* host = hostOf(source);
    PointList* list = host->createPointList(host, lead + n + 1);
    if (!list) return nullptr;
    Point* p = pointsOf(list);
    if (lead) *p++ = rounded(e.centre);
    for (u32 k = 0; k <= n; ++k) *p++ = curvePoint(e, from + sweep * k / n);
    return list;
}

u32 drawTurnedArc(EmfSource* source, const u8* body, TurnedArc shape, const AffineMapping& mapping) {
    return queueShape(source, shape == TurnedArc::Arc ? GO_POLYLINE : GO_POLYGON,
                      turnedArcPoints(source, body, shape, mapping));
}

}  // namespace emfsrc
