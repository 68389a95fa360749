// The placement of a picture drawn inside another: applying it, undoing it, and boxes of it.
#include "module/state/placement.h"

#include <algorithm>
#include <cmath>

#include "module/instance/emf_source.h"
#include "module/state/mapping_internal.h"
#include "module/state/numeric.h"

namespace emfsrc {

// The determinant divides four of the inverse's terms, so a zero one would fill it with infinities
// or NaNs. For m = {2, 0, 0, 2, 10, 20} it is 4, the inverse {0.5, 0, 0, 0.5, -5, -10} and the
// scale 2.
void setPlacement(EmfSource* source, const double (&m)[6]) {
    Placement& p = source->placement;
    const double det = m[0] * m[3] - m[1] * m[2];
    for (int i = 0; i < 6; ++i) p.m[i] = m[i];
    p.inverse[0] = m[3] / det;
    p.inverse[1] = -m[1] / det;
    p.inverse[2] = -m[2] / det;
    p.inverse[3] = m[0] / det;
    p.inverse[4] = -(p.inverse[0] * m[4] + p.inverse[2] * m[5]);
    p.inverse[5] = -(p.inverse[1] * m[4] + p.inverse[3] * m[5]);
    p.scale = std::sqrt(std::fabs(det));
    HostServices* host = hostOf(source);
    host->matrixSet(m[0], m[1], m[2], m[3], m[4], m[5], &p.matrix);
    p.placed = 1;
    // Comes last because the composed mapping takes in the placement set above.
    recomposeMapping(source);
}

void placeExact(const EmfSource* source, double* x, double* y) {
    const Placement& p = source->placement;
    if (!p.placed) return;
    // Both inputs are copied first, since *x is overwritten before *y is computed from it.
    const double px = *x, py = *y;
    *x = p.m[0] * px + p.m[2] * py + p.m[4];
    *y = p.m[1] * px + p.m[3] * py + p.m[5];
}

Point placedPoint(const EmfSource* source, double x, double y) {
    placeExact(source, &x, &y);
    // Rounds even when nothing is placed; roundToWhole pulls negatives up, so -399.0 gives -398.
    return Point{roundToWhole(x), roundToWhole(y)};
}

Rect placedBox(const EmfSource* source, const Rect& r) {
    if (!source->placement.placed) return r;
    // All four corners are needed: after a turn, two opposite ones no longer bound the rest.
    const Point corners[4] = {placedPoint(source, r.left, r.top), placedPoint(source, r.right, r.top),
                              placedPoint(source, r.right, r.bottom), placedPoint(source, r.left, r.bottom)};
    i32 minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
    for (const Point& c : corners) {
        minX = std::min(minX, c.x), maxX = std::max(maxX, c.x);
        minY = std::min(minY, c.y), maxY = std::max(maxY, c.y);
    }
    // The box keeps the orientation of the rectangle it came from.
    const bool xRises = r.left <= r.right, yRises = r.top <= r.bottom;
    // Mirrored by x' = 100 - x, left 10 and right 30 land on 90 and 70, and the box runs from 70
    // to 90.
    const Rect box{xRises ? minX : maxX, yRises ? minY : maxY, xRises ? maxX : minX, yRises ? maxY : minY};
    return box;
}

// Mirrors and half turns leave m[1] and m[2] at zero, so they give false.
bool placementTurns(const EmfSource* source) {
    const Placement& p = source->placement;
    return p.placed && (p.m[1] != 0 || p.m[2] != 0);
}

}  // namespace emfsrc
