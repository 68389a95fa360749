// Where a picture drawn inside another lands: an EMF+ image of a metafile is drawn by a reader
// of its own, whose output coordinates go through the placement into the outer picture's.
#pragma once

#include "module/host/services.h"

namespace emfsrc {

struct EmfSource;

// x' = m[0] x + m[2] y + m[4], y' = m[1] x + m[3] y + m[5], from this reader's output
// coordinates to those of the picture it is drawn in. Not placed: the identity.
struct Placement {
    u32 placed;
    double m[6];
    double inverse[6];
    double scale;   // how lengths grow: the square root of |det|
    Matrix matrix;  // m as the host's matrix, for the composed mapping
};

// Puts the picture at `m` (whose determinant is not zero) and recomposes the mapping.
void setPlacement(EmfSource* source, const double (&m)[6]);
// An output point of this reader, in the outer picture's output coordinates.
void placeExact(const EmfSource* source, double* x, double* y);
Point placedPoint(const EmfSource* source, double x, double y);
// The bounding box of a rectangle's placed corners.
Rect placedBox(const EmfSource* source, const Rect& r);
// Whether the placement turns or shears: rectangles do not stay rectangles.
bool placementTurns(const EmfSource* source);

}  // namespace emfsrc
