// The mapping's affine coefficients, for figures that must be built in logical coordinates.
#include "module/state/numeric.h"
#include "module/state/state.h"

namespace emfsrc {

u32 readTurningMapping(EmfSource* source, AffineMapping* mapping) {
    const SavedAttributes& s = source->state.saved;
    // Without a world transform the page mapping only scales and moves, and so does the
    // placement of most pictures drawn inside others.
    if (s.worldIsIdentity && !placementTurns(source)) return 0;
    const Matrix& m = s.mappingMatrix;
    // Only elements 0, 4, 6 and 7 (m11, m22, dx, dy) are ours to read; where the host keeps m12
    // and m21 is its own. Swapping x and y in front of the mapping moves them to elements 0
    // and 4: (swap x M) has m11 = M.m21 and m22 = M.m12.
    HostServices* host = hostOf(source);
    Matrix swapped;
    host->matrixSet(0.0, 1.0, 1.0, 0.0, 0.0, 0.0, &swapped);
    host->matrixMultiply(&swapped, &m);
    const double m12 = swapped.element[4];
    const double m21 = swapped.element[0];
    if (m12 == 0.0 && m21 == 0.0) return 0;
    *mapping = AffineMapping{m.element[0], m12, m21, m.element[4], m.element[6], m.element[7]};
    return 1;
}

}  // namespace emfsrc
