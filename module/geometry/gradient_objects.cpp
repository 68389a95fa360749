// The smooth gradient objects, as EMR_GRADIENTFILL and EMF+ gradient brushes queue them. They
// are made here, apart from their callers: GCC 12 under -fsanitize=thread at -O2 dropped the
// stores of an array built in the same file before a call that took it by reference.
#include "module/geometry/gradient_items.h"
#include "module/host/extensions.h"
#include "module/record/host_owned.h"
#include "module/state/numeric.h"

namespace emfsrc {

Point whole(Spot s) {
    return Point{roundToWhole(s.x), roundToWhole(s.y)};
}

namespace {

u8 channel(double v) {
    const i32 r = roundToWhole(v);
    return static_cast<u8>(r < 0 ? 0 : r > 255 ? 255 : r);
}

ColourBytes packed(const GradientColour3& c) {
    return ColourBytes{channel(c.c[0]), channel(c.c[1]), channel(c.c[2]), 0};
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
    gradient->corners[0] = whole(corners[0]);
    gradient->corners[1] = whole(corners[1]);
    gradient->corners[2] = whole(corners[2]);
    gradient->corners[3] = whole(corners[3]);
    return appendToQueue(source, object);
}

}  // namespace emfsrc
