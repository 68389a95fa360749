// What a host in the same process may ask a running reader beyond the three entry points.
#pragma once

#include "module/host/instance_head.h"

namespace emfsrc {

// Output-unit lengths of one logical unit under the current mapping: along x, along y, and
// for lines (the square root of the mapping's area scale). All 1.0 for a null reader.
void readerUnitLengths(const EmfSource* source, double* x, double* y, double* line);

}  // namespace emfsrc
