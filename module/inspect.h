// What a host in the same process may ask a running reader beyond the three entry points.
#pragma once

#include "module/host/instance_head.h"

namespace emfsrc {

// Output-unit lengths of one logical unit under the current mapping: along x, along y, and
// for lines (the square root of the mapping's area scale). All 1.0 for a null reader.
void readerUnitLengths(const EmfSource* source, double* x, double* y, double* line);

// 1 when the data ended before the EMR_EOF record (the reader then ends the picture as that
// record would), 0 otherwise and for a null reader; *recordsRead, when given, receives the
// record headers read since the last rewind.
u32 readerEndedBeforeEof(const EmfSource* source, u32* recordsRead);

}  // namespace emfsrc
