// Rectangles, rounded rectangles, ellipses, arcs, pies and chords under a rotating or shearing mapping.
//
// Two mapped corners cannot describe such a shape: a turned rectangle is no longer axis-parallel
// and a turned circle is an ellipse at an angle. The shape is built in logical coordinates and
// each point is mapped on its own (in double precision, rounded once). Curves are flattened here,
// in the module: for the mapped curve P(t) = C + U cos t + V sin t (U, V the mapped semi-axes),
// |P''| is at most the largest singular value s of [U V], so steps of angle h keep every chord
// within s h^2 / 8 of the curve; h is chosen to keep that at most a quarter output unit.
//
// Where the curve leaves the page frame grown by its larger side on every side (the visible
// region), the steps grow with the distance d beyond it, the chords straying up to a quarter
// unit plus d / 256 from the curve, as the host flattens far arcs: a shape a transform has made
// huge then takes a few dozen points, not the hundreds of thousands a uniform flattening of its
// size would give, most of them rounded onto one another. A point that rounds onto the one
// before it is left out.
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
// Beyond the visible region, chords may stray this much further from the curve per unit of
// distance.
constexpr double kFarToleranceSlope = 1.0 / 256.0;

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

// Largest singular value of [U V]: the most |P''| reaches along the curve.
double curvatureBound(const MappedEllipse& e) {
    const double sum = e.u.x * e.u.x + e.u.y * e.u.y + e.v.x * e.v.x + e.v.y * e.v.y;
    const double det = e.u.x * e.v.y - e.u.y * e.v.x;
    return std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det))) / 2.0);
}

// Chords for a sweep of the given angle along the mapped ellipse.
u32 stepsFor(const MappedEllipse& e, double sweep) {
    const double largest = curvatureBound(e);
    double steps = std::ceil(sweep / kLongestChordAngle);
    if (largest > 0) steps = std::max(steps, std::ceil(sweep * std::sqrt(largest / (8.0 * kTolerance))));
    const double most = std::ceil(kMaxTurnSteps * sweep / kTwoPi);
    if (!(steps <= most)) steps = most;
    if (!(steps >= 1)) return 1;
    return static_cast<u32>(steps);
}

// The page frame grown by its larger side on every side, in output coordinates.
struct VisibleRegion {
    double left, bottom, right, top;
};

VisibleRegion visibleRegionOf(const EmfSource* source) {
    const Rect f = placedBox(source, source->head.params->pageFrame);
    const double left = std::min<double>(f.left, f.right), right = std::max<double>(f.left, f.right);
    const double bottom = std::min<double>(f.top, f.bottom), top = std::max<double>(f.top, f.bottom);
    const double margin = std::max(right - left, top - bottom);
    return VisibleRegion{left - margin, bottom - margin, right + margin, top + margin};
}

double distanceOutside(const VisibleRegion& r, double x, double y) {
    const double dx = std::max({r.left - x, 0.0, x - r.right});
    const double dy = std::max({r.bottom - y, 0.0, y - r.top});
    return std::hypot(dx, dy);
}

// Whether the curve's bounding box, centre +- (hypot(u.x, v.x), hypot(u.y, v.y)), reaches
// beyond the region.
bool leavesRegion(const VisibleRegion& r, const MappedEllipse& e) {
    const double ex = std::hypot(e.u.x, e.v.x), ey = std::hypot(e.u.y, e.v.y);
    return !(e.centre.x - ex >= r.left && e.centre.x + ex <= r.right && e.centre.y - ey >= r.bottom &&
             e.centre.y + ey <= r.top);
}

// The points of the curve from parameter `from` over `sweep`, in at most n chords, the end
// left out when `closed` (a whole turn, whose end is its start): uniform steps within the visible region, longer ones beyond it (a step that moves
// the point by at most half its distance d keeps the chord at least d / 2 out, where
// bound * h^2 / 8 may reach kTolerance + d / 512). Points that round onto the one before are
// skipped; `emit` sees the rest, and the count of those is returned.
template <typename Emit>
u32 traceCurve(const MappedEllipse& e, const VisibleRegion& region, double from, double sweep, u32 n, bool closed,
               Point* last, bool haveLast, Emit emit) {
    u32 count = 0;
    auto put = [&](Point p) {
        if (haveLast && p.x == last->x && p.y == last->y) return;
        *last = p;
        haveLast = true;
        emit(count++, p);
    };
    const double uniform = sweep / n, end = from + sweep;
    if (!leavesRegion(region, e)) {
        const u32 points = closed ? n : n + 1;
        for (u32 k = 0; k < points; ++k) put(curvePoint(e, from + sweep * k / n));
        return count;
    }
    const double bound = curvatureBound(e);
    auto stepAt = [&](double t) {
        const double c = std::cos(t), s = std::sin(t);
        const double d = distanceOutside(region, e.centre.x + e.u.x * c + e.v.x * s, e.centre.y + e.u.y * c + e.v.y * s);
        const double far = std::min({std::sqrt(8.0 * (kTolerance + d * kFarToleranceSlope / 2.0) / bound),
                                     d / (2.0 * bound), kLongestChordAngle});
        return std::max(uniform, far);
    };
    put(curvePoint(e, from));
    double t = from;
    for (u32 k = 1; k < n; ++k) {
        t += stepAt(t);
        if (t >= end) break;
        put(curvePoint(e, t));
    }
    if (!closed) put(curvePoint(e, end));
    return count;
}

// A point list of what `trace` emits: it is traced twice, once to count and once to fill.
template <typename Trace>
PointList* tracedList(EmfSource* source, Trace trace) {
    const u32 count = trace([](u32, Point) {});
    if (count == 0) return nullptr;
    HostServices* host = hostOf(source);
    PointList* list = host->createPointList(host, count);
    if (!list) return nullptr;
    Point* out = pointsOf(list);
    trace([out](u32 k, Point p) { out[k] = p; });
    return list;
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
    const VisibleRegion region = visibleRegionOf(source);
    return tracedList(source, [&](auto emit) {
        Point last{};
        return traceCurve(e, region, 0, kTwoPi, n, true, &last, false, emit);
    });
}

// Four quarter ellipses of the corner size (szlCorner: the corner ellipse's width and height,
// at most the box's), joined by the straight sides.
PointList* roundRectPoints(EmfSource* source, const LogicalBox& b, const u8* corner, const AffineMapping& m) {
    const double a = std::min(std::fabs(static_cast<double>(readI32(corner))) / 2, (b.right - b.left) / 2);
    const double c = std::min(std::fabs(static_cast<double>(readI32(corner + 4))) / 2, (b.bottom - b.top) / 2);
    const double centres[4][2] = {
        {b.right - a, b.bottom - c}, {b.left + a, b.bottom - c}, {b.left + a, b.top + c}, {b.right - a, b.top + c}};
    const u32 q = stepsFor(mapEllipse(m, 0, 0, a, c), kPi / 2);
    const VisibleRegion region = visibleRegionOf(source);
    return tracedList(source, [&](auto emit) {
        Point last{};
        u32 count = 0;
        for (u32 k = 0; k < 4; ++k) {
            const MappedEllipse e = mapEllipse(m, centres[k][0], centres[k][1], a, c);
            count += traceCurve(e, region, kPi / 2 * k, kPi / 2, q, false, &last, count > 0,
                                [&](u32 i, Point p) { emit(count + i, p); });
        }
        return count;
    });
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
    const bool pie = shape == TurnedArc::Pie;
    const VisibleRegion region = visibleRegionOf(source);
    return tracedList(source, [&](auto emit) {
        Point last = rounded(e.centre);
        if (pie) emit(0, last);
        const u32 lead = pie ? 1 : 0;
        return lead + traceCurve(e, region, from, sweep, n, false, &last, pie,
                                 [&](u32 k, Point p) { emit(lead + k, p); });
    });
}

u32 drawTurnedArc(EmfSource* source, const u8* body, TurnedArc shape, const AffineMapping& mapping) {
    return queueShape(source, shape == TurnedArc::Arc ? GO_POLYLINE : GO_POLYGON,
                      turnedArcPoints(source, body, shape, mapping));
}

}  // namespace emfsrc
