// The RGNDATA that region records carry: a 32-byte header, then nCount RECTL rectangles.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// Bytes of the region header (dwSize, iType, nCount, nRgnSize, rcBound) before the rectangles.
constexpr u32 kRegionHeaderBytes = 32;
constexpr u32 kRegionRectBytes = 16;

struct RegionData {
    u32 nCount;    // rectangles that follow the header
    u32 nRgnSize;  // as stored; passed on, never relied on
    Rect rcBound;  // as stored, logical coordinates
};

// Reads the header of the cbRgnData bytes of region data at the cursor and consumes it. 0 when
// the data is shorter than its header, or when its nCount rectangles do not fit in cbRgnData
// or in what remains of the record: such a region is refused before any rectangle is read.
// dwSize, iType and nRgnSize are not trusted: writers fill them inconsistently, and the
// rectangles always start 32 bytes into the data.
u32 readRegionData(EmfSource* source, u32 cbRgnData, RegionData* region);

// The next rectangle of the region, as stored, consumed; 0 when the record ends first.
u32 readRegionRect(EmfSource* source, Rect* rect);

}  // namespace emfsrc
