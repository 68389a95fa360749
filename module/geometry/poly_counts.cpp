// The counts that lead the poly records: rclBounds and a count, and a poly-poly record's aPolyCounts.
#include "module/geometry/poly_counts.h"

#include "module/record/record.h"

namespace emfsrc {

namespace {

constexpr u32 kBoundsBytes = 16;
constexpr u32 kPolyPolyMinimumBody = 24;  // rclBounds, nPolys, cptl

}  // namespace

u32 takePolyCount(EmfSource* source) {
    consumeBody(source, kBoundsBytes);
    u32 count = readU32(source->cursor.readPtr);
    consumeBody(source, 4);
    return count;
}

u32* readPolyCounts(EmfSource* source, u32* nPolys) {
    if (!requireBody(source, kPolyPolyMinimumBody)) return nullptr;
    *nPolys = takePolyCount(source);
    consumeBody(source, 4);  // cptl
    return readU32Array(source, *nPolys);
}

}  // namespace emfsrc
