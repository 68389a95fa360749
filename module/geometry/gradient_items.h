// The items of an EMR_GRADIENTFILL, as the two ways of drawing them share them: solid pieces
// for the base catalogue, smooth gradient objects for hosts granted EMFSRC_EXT_GRADIENTS.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

struct GradientColour3 {
    double c[3];  // red, green, blue on the 8-bit scale
};

struct GradientVertex {
    Point logical;
    GradientColour3 colour;
};

struct Spot {
    double x, y;  // output coordinates
};

// The spot rounded to the nearest output unit.
Point whole(Spot s);

// The vertex's point in output coordinates, unrounded.
Spot mappedSpot(EmfSource* source, Point logical);

inline Spot lerp(Spot a, Spot b, double t) {
    return Spot{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

// The largest difference of one channel between two colours, in 8-bit steps.
double stepsBetween(const GradientColour3& a, const GradientColour3& b);

// Queues one GO_LINEAR_GRADIENT over the quadrilateral `corners`, its colour running from
// `from` to `to`; and one GO_TRIANGLE_GRADIENT. Output coordinates. 1, or 0 on failure.
u32 queueLinearGradient(EmfSource* source, Spot from, Spot to, const GradientColour3& colour0,
                        const GradientColour3& colour1, const Spot (&corners)[4]);
u32 queueTriangle(EmfSource* source, const Point (&points)[3], const GradientColour3* const (&colours)[3]);

// The gradient pieces the current record may still make, within what the file has left; the
// record adds what it made to DrawState::gradientPiecesMade.
u32 gradientPiecesLeft(EmfSource* source);

// Queues one GO_LINEAR_GRADIENT for the rectangle between a's and b's points, its colour
// running from a to b along x (horizontal) or y. 1, or 0 on failure.
u32 emitLinearGradient(EmfSource* source, const GradientVertex& a, const GradientVertex& b, bool horizontal);

// Queues one GO_TRIANGLE_GRADIENT for the triangle. 1, or 0 on failure.
u32 emitTriangleGradient(EmfSource* source, const GradientVertex& a, const GradientVertex& b, const GradientVertex& c);

}  // namespace emfsrc
