// EMR_GRADIENTFILL for hosts granted EMFSRC_EXT_GRADIENTS: each rectangle one linear gradient,
// each triangle one smooth triangle.
#include <cmath>

#include "module/geometry/gradient_items.h"
#include "module/host/extensions.h"

namespace emfsrc {

namespace {

double dot(Spot a, Spot b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

u32 emitLinearGradient(EmfSource* source, const GradientVertex& a, const GradientVertex& b, bool horizontal) {
    const Spot p00 = mappedSpot(source, a.logical), p11 = mappedSpot(source, b.logical);
    const Spot p10 = mappedSpot(source, Point{b.logical.x, a.logical.y});
    const Spot p01 = mappedSpot(source, Point{a.logical.x, b.logical.y});
    // `along` runs from a's side to b's, `across` along the sides where the colour holds: the
    // gradient's direction is the part of `along` square to `across`.
    const Spot along = horizontal ? Spot{p10.x - p00.x, p10.y - p00.y} : Spot{p01.x - p00.x, p01.y - p00.y};
    const Spot across = horizontal ? Spot{p01.x - p00.x, p01.y - p00.y} : Spot{p10.x - p00.x, p10.y - p00.y};
    Spot direction = along;
    const double acrossLength2 = dot(across, across);
    if (acrossLength2 > 0) {
        const double share = dot(along, across) / acrossLength2;
        direction = Spot{along.x - across.x * share, along.y - across.y * share};
    }
    const Spot corners[4] = {p00, p10, p11, p01};
    return queueLinearGradient(source, p00, Spot{p00.x + direction.x, p00.y + direction.y}, a.colour, b.colour, corners);
}

u32 emitTriangleGradient(EmfSource* source, const GradientVertex& a, const GradientVertex& b, const GradientVertex& c) {
    const Point points[3] = {whole(mappedSpot(source, a.logical)), whole(mappedSpot(source, b.logical)),
                             whole(mappedSpot(source, c.logical))};
    return queueTriangle(source, points, {&a.colour, &b.colour, &c.colour});
}

}  // namespace emfsrc
