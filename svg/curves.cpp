// Path data of arcs, pies and chords from the centre, the axes and the two rays of an arc object.
#include <cmath>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

constexpr double kPi = 3.14159265358979323846;
// Rays closer than this (in radians) count as the same ray: the arc is the whole ellipse.
constexpr double kSameRay = 1e-9;

struct Vec {
    double x, y;
};

// Where the ray from the centre through (px, py) meets the ellipse, and the ray's angle in the
// ellipse's own frame. A ray of zero length points along the first axis.
struct RayHit {
    Vec point;
    double angle;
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
    return RayHit{Vec{e.cx + hx * c - hy * s, e.cy + hx * s + hy * c}, std::atan2(fy, fx)};
}

void appendPoint(std::string& d, Vec p) {
    appendNumber(d, p.x);
    d += ' ';
    appendNumber(d, p.y);
}

// One elliptical arc command to p, counter-clockwise in y-up space (SVG's positive sweep).
void appendArc(std::string& d, const EllipseShape& e, bool large, Vec p) {
    d += " A ";
    appendNumber(d, e.rx);
    d += ' ';
    appendNumber(d, e.ry);
    d += ' ';
    appendNumber(d, e.rotation * 180 / kPi);
    d += large ? " 1 1 " : " 0 1 ";
    appendPoint(d, p);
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

std::string arcPathData(const EllipseShape& e, double startX, double startY, double endX,
                        double endY, ArcClosure closure) {
    std::string d;
    if (!(e.rx > 0) || !(e.ry > 0)) return d;
    RayHit from = hitRay(e, startX, startY);
    RayHit to = hitRay(e, endX, endY);
    double sweep = to.angle - from.angle;
    while (sweep <= 0) sweep += 2 * kPi;
    while (sweep > 2 * kPi) sweep -= 2 * kPi;
    bool whole = sweep < kSameRay || sweep > 2 * kPi - kSameRay;

    d += "M ";
    if (closure == ArcClosure::Pie) {
        appendPoint(d, Vec{e.cx, e.cy});
        d += " L ";
    }
    appendPoint(d, from.point);
    if (whole) {
        // Two half turns through the opposite point, since one arc command cannot close itself.
        Vec opposite{2 * e.cx - from.point.x, 2 * e.cy - from.point.y};
        appendArc(d, e, false, opposite);
        appendArc(d, e, false, from.point);
    } else {
        appendArc(d, e, sweep > kPi, to.point);
    }
    if (closure != ArcClosure::Open) d += " Z";
    return d;
}

}  // namespace emfsrc::svg
