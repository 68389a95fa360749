// Reading the header and rectangles of a region's RGNDATA.
#include "module/record/region_data.h"

#include "module/record/record.h"

namespace emfsrc {

namespace {

// Decodes a region's header and rectangles from the current record's body. The header goes first:
// it checks the rectangle count and leaves the cursor on the first rectangle, after which each
// call takes one more.
Rect readStoredRect(const u8* p) {
    return Rect{readI32(p), readI32(p + 4), readI32(p + 8), readI32(p + 12)};
}

}  // namespace

u32 readRegionData(EmfSource* source, u32 cbRgnData, RegionData* region) {
    if (cbRgnData < kRegionHeaderBytes || cbRgnData > source->cursor.recordRemaining) return 0;
    const u8* header = requireBody(source, kRegionHeaderBytes);
    if (!header) return 0;
    const u32 nCount = readU32(header + 8);
    // Dividing avoids the overflow a multiplied count could cause. 64 bytes of data leave room for
    // (64 - 32) / 16 = 2 rectangles.
    if (nCount > (cbRgnData - kRegionHeaderBytes) / kRegionRectBytes) return 0;
    region->nCount = nCount;
    region->nRgnSize = readU32(header + 12);
    region->rcBound = readStoredRect(header + 16);
    // Consumed only after every check has passed, so a refused region leaves its bytes unconsumed.
    consumeBody(source, kRegionHeaderBytes);
    return 1;
}

u32 readRegionRect(EmfSource* source, Rect* rect) {
    const u8* p = requireBody(source, kRegionRectBytes);
    if (!p) return 0;
    *rect = readStoredRect(p);
    consumeBody(source, kRegionRectBytes);
    return 1;
}

}  // namespace emfsrc
