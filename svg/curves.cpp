// Path data of arcs, pies and chords, from the part of the ellipse an arc object draws.
#include <cmath>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

constexpr double kPi = 3.14159265358979323846;

using paint::Vec;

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

std::string arcPathData(const EllipseShape& e, double startX, double startY, double endX,
                        double endY, ArcClosure closure) {
    std::string d;
    const paint::ArcSpan span = paint::arcSpanOf(e, startX, startY, endX, endY);
    if (!span.drawn) return d;
    d += "M ";
    if (closure == ArcClosure::Pie) {
        appendPoint(d, Vec{e.cx, e.cy});
        d += " L ";
    }
    appendPoint(d, span.from);
    if (span.whole) {
        // Two half turns through the opposite point, since one arc command cannot close itself.
        Vec opposite{2 * e.cx - span.from.x, 2 * e.cy - span.from.y};
        appendArc(d, e, false, opposite);
        appendArc(d, e, false, span.from);
    } else {
        appendArc(d, e, span.large, span.to);
    }
    if (closure != ArcClosure::Open) d += " Z";
    return d;
}

}  // namespace emfsrc::svg
