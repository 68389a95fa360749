// EMR_GRADIENTFILL for hosts granted EMFSRC_EXT_GRADIENTS: each rectangle one linear gradient,
// each triangle one smooth triangle.
#include <cmath>

#include "module/geometry/gradient_items.h"
#include "module/host/extensions.h"
#include "module/record/host_owned.h"
#include "module/state/numeric.h"

namespace emfsrc {

namespace {

Point whole(Spot s) {
    return Point{roundToWhole(s.x), roundToWhole(s.y)};
}

u8 channel(double v) {
    const i32 r = roundToWhole(v);
    return static_cast<u8>(r < 0 ? 0 : r > 255 ? 255 : r);
}

ColourBytes packed(const GradientColour3& c) {
    return ColourBytes{channel(c.c[0]), channel(c.c[1]), channel(c.c[2]), 0};
}

double dot(Spot a, Spot b) {
    return a.x * b.x + a.y * b.y;
}

}  // namespace

u32 queueTriangle(EmfSource* source, const Point (&points)[3], const GradientColour3* const (&colours)[3]) {
    OwnedObject object(source, GO_TRIANGLE_GRADIENT);
    if (!object) return 0;
    auto* triangle = object.as<GoTriangleGradient>();
    for (int k = 0; k < 3; ++k) {
        triangle->points[k] = points[k];
        triangle->colours[k] = packed(*colours[k]);
    }
    return appendToQueue(source, object);
}

u32 queueLinearGradient(EmfSource* source, Spot from, Spot to, const GradientColour3& colour0,
                        const GradientColour3& colour1, const Spot (&corners)[4]) {
    OwnedObject object(source, GO_LINEAR_GRADIENT);
    if (!object) return 0;
    auto* gradient = object.as<GoLinearGradient>();
    gradient->from = whole(from);
    gradient->to = stepsBetween(colour0, colour1) == 0 ? gradient->from : whole(to);
    gradient->colour0 = packed(colour0);
    gradient->colour1 = packed(colour1);
    for (int k = 0; k < 4; ++k) gradient->corners[k] = whole(corners[k]);
    return appendToQueue(source, object);
}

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
    return queueLinearGradient(source, p00, Spot{p00.x + direction.x, p00.y + direction.y}, a.colour, b.colour,
                               {p00, p10, p11, p01});
}

u32 emitTriangleGradient(EmfSource* source, const GradientVertex& a, const GradientVertex& b, const GradientVertex& c) {
    const Point points[3] = {whole(mappedSpot(source, a.logical)), whole(mappedSpot(source, b.logical)),
                             whole(mappedSpot(source, c.logical))};
    return queueTriangle(source, points, {&a.colour, &b.colour, &c.colour});
}

}  // namespace emfsrc
