// The counts that lead the poly records: rclBounds and a count, and a poly-poly record's aPolyCounts.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// Skips rclBounds and takes the count after it; the caller's size guard has made both available.
u32 takePolyCount(EmfSource* source);

// A poly-poly record's aPolyCounts as a host block the caller owns, *nPolys saying how many;
// rclBounds and cptl are passed over (the counts alone say how many points follow). Null when
// the body is shorter than rclBounds, nPolys and cptl, or holds fewer counts, or the host has no
// memory.
u32* readPolyCounts(EmfSource* source, u32* nPolys);

}  // namespace emfsrc
