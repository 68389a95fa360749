// The ellipses of the arc and ellipse objects, and the part of one an arc object draws.
#include <cmath>

#include "paint/paint.h"

namespace emfsrc::paint {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Rays closer than this (in radians) count as the same ray: the arc is the whole ellipse.
constexpr double kSameRay = 1e-9;

// Where the ray from the centre through (px, py) meets the ellipse, the ray's angle in the
// ellipse's own frame and the ellipse's parameter there. A ray of zero length points along the
// first axis.
struct RayHit {
    Vec point;
    double angle;
    double parameter;
};

RayHit hitRay(const EllipseShape& e, double px, double py) {
    double c = std::cos(e.rotation), s = std::sin(e.rotation);
    double dx = px - e.cx, dy = py - e.cy;
    // Into the ellipse's frame, where its axes lie along x and y.
    double fx = dx * c + dy * s;
    double fy = -dx * s + dy * c;
    if (fx == 0 && fy == 0) fx = 1;
    double t = 1 / std::sqrt((fx / e.rx) * (fx / e.rx) + (fy / e.ry) * (fy / e.ry));
    double hx = fx * t, hy = fy * t;
    return RayHit{Vec{e.cx + hx * c - hy * s, e.cy + hx * s + hy * c}, std::atan2(fy, fx),
                  std::atan2(hy / e.ry, hx / e.rx)};
}

}  // namespace

EllipseShape ellipseFromAxes(Point centre, Point horizontalAxisEnd, Point verticalAxisEnd) {
    EllipseShape e;
    e.cx = centre.x;
    e.cy = centre.y;
    double hx = double(horizontalAxisEnd.x) - centre.x, hy = double(horizontalAxisEnd.y) - centre.y;
    double vx = double(verticalAxisEnd.x) - centre.x, vy = double(verticalAxisEnd.y) - centre.y;
    e.rx = std::hypot(hx, hy);
    e.ry = std::hypot(vx, vy);
    e.rotation = (hx == 0 && hy == 0) ? 0 : std::atan2(hy, hx);
    return e;
}

EllipseShape circleShape(Point centre, i32 radius) {
    EllipseShape e;
    e.cx = centre.x;
    e.cy = centre.y;
    e.rx = e.ry = std::fabs(double(radius));
    return e;
}

ArcSpan arcSpanOf(const EllipseShape& e, double startX, double startY, double endX, double endY) {
    ArcSpan span;
    if (!(e.rx > 0) || !(e.ry > 0)) return span;
    const RayHit from = hitRay(e, startX, startY);
    const RayHit to = hitRay(e, endX, endY);
    double sweep = to.angle - from.angle;
    while (sweep <= 0) sweep += 2 * kPi;
    while (sweep > 2 * kPi) sweep -= 2 * kPi;
    span.drawn = true;
    span.from = from.point;
    span.to = to.point;
    span.whole = sweep < kSameRay || sweep > 2 * kPi - kSameRay;
    // The ray's angle and the parameter turn together, half a turn apart on both at once.
    span.large = sweep > kPi;
    span.fromParameter = from.parameter;
    double parameterSweep = to.parameter - from.parameter;
    while (parameterSweep <= 0) parameterSweep += 2 * kPi;
    while (parameterSweep > 2 * kPi) parameterSweep -= 2 * kPi;
    span.sweep = span.whole ? 2 * kPi : parameterSweep;
    return span;
}

}  // namespace emfsrc::paint
