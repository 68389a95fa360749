// Custom line caps of EMF+ pens, at the ends of open figures: a cap of a fill path (filled in
// the pen's colour), of a line path (stroked with the pen), or an adjustable arrow. The cap's
// path is in units of the pen's width times the cap's width scale, its y axis along the line
// where it ends, pointing on beyond the end. The base inset, which shortens the line under the
// cap, is not applied.
#include <cmath>

#include "module/emfplus/plus_parts.h"
#include "module/record/record.h"

namespace emfsrc {

namespace {

constexpr u32 kCapDefault = 0, kCapArrow = 1;
constexpr u32 kCapFillPath = 1, kCapLinePath = 2;
// Where a default cap's paths start, and an adjustable arrow's width scale.
constexpr u32 kDefaultPathsAt = 56, kArrowScaleAt = 40;

// The world transform under which cap point (x, y) lands at tip + (x across + y along) output
// units, `across` being `along` turned a quarter to the right on the page.
PlusMatrix capSpace(const EmfSource* source, Point tip, double ux, double uy, double scale) {
    const double a[6] = {-uy * scale, ux * scale, ux * scale, uy * scale, double(tip.x), double(tip.y)};
    return plusWorldForOutput(source, a);
}

// The cap at `tip`, for a line that arrives there from `from`.
u32 drawCap(EmfSource* source, const PlusPen& pen, const u8* cap, u32 size, Point tip, Point from) {
    const double dx = double(tip.x) - from.x, dy = double(tip.y) - from.y, length = std::hypot(dx, dy);
    if (!(length > 0)) return 1;
    PlusData d(source, cap, size);
    d.u32le();  // version
    const u32 type = d.u32le();
    PlusFigures figures(source);
    bool fill = true;
    double widthScale = 1;
    if (type == kCapArrow) {
        const double w = d.f32(), h = d.f32(), inset = d.f32();
        fill = d.u32le() != 0;
        PlusData scale(source, cap + kArrowScaleAt, size > kArrowScaleAt ? size - kArrowScaleAt : 0);
        widthScale = scale.f32();
        if (d.failed() || scale.failed()) return 1;
        WorldOverride space(source, capSpace(source, tip, dx / length, dy / length, pen.width * widthScale));
        const PlusPoint arrow[4] = {{0, 0}, {-w / 2, -h}, {0, -h + inset}, {w / 2, -h}};
        if (!startFigure(source, figures)) return 0;
        for (const PlusPoint& p : arrow) {
            if (!addPoint(source, figures, plusToOutput(source, p))) return 0;
        }
        closeFigure(figures);
    } else if (type == kCapDefault) {
        const u32 flags = d.u32le();
        d.skip(24);  // base cap, base inset, the stroke's caps, join and miter limit
        widthScale = d.f32();
        if (d.failed() || !d.skip(kDefaultPathsAt - d.at())) return 1;
        // The fill path comes first when there are both; it is the one drawn.
        if (!(flags & (kCapFillPath | kCapLinePath))) return 1;
        fill = flags & kCapFillPath;
        const u32 pathSize = d.u32le();
        if (d.failed() || pathSize > d.left()) return 1;
        WorldOverride space(source, capSpace(source, tip, dx / length, dy / length, pen.width * widthScale));
        bool usable = true;
        if (!addPath(source, figures, d.here(), pathSize, &usable)) return 0;
        if (!usable || figures.overflowed) return 1;
    } else {
        return 1;
    }
    if (!std::isfinite(widthScale)) return 1;
    return fill ? fillFigures(source, figures, pen.colour) : strokeFigures(source, figures, pen);
}

// The first point from the figure's end, going back, that differs from the end.
bool pointBefore(const PlusFigures& f, u32 begin, u32 end, bool atEnd, Point* tip, Point* from) {
    *tip = atEnd ? f.points[end - 1] : f.points[begin];
    for (u32 k = 1; k < end - begin; ++k) {
        const Point p = atEnd ? f.points[end - 1 - k] : f.points[begin + k];
        if (p.x != tip->x || p.y != tip->y) {
            *from = p;
            return true;
        }
    }
    return false;
}

}  // namespace

u32 drawPlusLineCaps(EmfSource* source, const PlusFigures& f, const PlusPen& pen) {
    if (!pen.startCap && !pen.endCap) return 1;
    // A filled cap is the pen's colour, as opaque as the pen.
    if (!setPlusOpacity(source, pen.alpha, pen.alpha)) return 0;
    for (u32 i = 0; i < f.figureCount; ++i) {
        const u32 begin = f.starts[i], end = i + 1 < f.figureCount ? f.starts[i + 1] : f.pointCount;
        if (f.closed[i] || end - begin < 2) continue;
        Point tip, from;
        if (pen.endCap && pointBefore(f, begin, end, true, &tip, &from) &&
            !drawCap(source, pen, pen.endCap, pen.endCapSize, tip, from)) {
            return 0;
        }
        if (pen.startCap && pointBefore(f, begin, end, false, &tip, &from) &&
            !drawCap(source, pen, pen.startCap, pen.startCapSize, tip, from)) {
            return 0;
        }
    }
    return 1;
}

}  // namespace emfsrc
