// The lengths of a logical unit in output units, for hosts that scale pen widths.
#include <cmath>

#include "module/inspect.h"
#include "module/state/state.h"

namespace emfsrc {

void readerUnitLengths(const EmfSource* source, double* x, double* y, double* line) {
    *x = *y = *line = 1.0;
    if (!source) return;
    // The matrix keeps m11, m12, m21, m22 in elements 0, 1, 3, 4.
    const double* m = source->state.saved.mappingMatrix.element;
    // hypot(a, 0) is |a| exactly, and most mappings do not turn: the library call is kept for
    // the mappings that do, since hosts ask for every object.
    *x = m[1] == 0.0 ? std::fabs(m[0]) : std::hypot(m[0], m[1]);
    *y = m[3] == 0.0 ? std::fabs(m[4]) : std::hypot(m[3], m[4]);
    *line = std::sqrt(std::fabs(m[0] * m[4] - m[1] * m[3]));
}

}  // namespace emfsrc
