// Record handlers for EMR_FILLRGN, EMR_PAINTRGN and EMR_INVERTRGN, and the region decoder.
#include "module/geometry/geometry.h"
#include "module/objects/objects.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/record/region_data.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 kBoundsBytes = 16;
constexpr u32 kFillRgnFixedBody = 24;   // rclBounds, cbRgnData, ihBrush
constexpr u32 kPaintRgnFixedBody = 20;  // rclBounds, cbRgnData
constexpr u32 kBrushBody = 16;          // ihBrush, LOGBRUSH
constexpr u32 kModePaint = 1;
constexpr u32 kModeInvert = 2;

u16 low16(i32 v) {
    return static_cast<u16>(static_cast<u32>(v) & 0xFFFFu);
}

i32 mappedX(EmfSource* source, i32 x) {
    Point p{x, 0};
    mapPoint(source, &p);
    return p.x;
}
i32 mappedY(EmfSource* source, i32 y) {
    Point p{0, y};
    mapPoint(source, &p);
    return p.y;
}

// Lends the brush of a LOGBRUSH body for the region alone.
u32 lendLogBrush(EmfSource* source) {
    const u8* p = requireBody(source, kBrushBody);
    if (!p) return 0;
    lendBrush(source, readU32(p + 4), Rgb{p[8], p[9], p[10]}, readU32(p + 12));
    return 1;
}

// Lends a pattern brush for the region alone; its first use converts it into a GO_PATTERN,
// which stays converted for later selections.
u32 lendPatternBrush(EmfSource* source, const ObjectEntry* entry) {
    if (entry->body) {
        {
            StoredBodyScope stored(source, entry->createType, entry->body, entry->bodySize);
            if (!createPatternBrush(source)) return 0;
        }
        u32 index = 0;
        if (!findPatternEntry(source, entry->ihObject, &index)) return 0;
        releaseObjectBody(source, entry, index);
    }
    lendBrush(source, BS_PATTERN_TABLE, source->state.saved.brush.colour, entry->patternIndex);
    return 1;
}

// Makes the brush that a table entry describes the fill of the next GO_FILL_ATTR only. Pens,
// fonts and palettes lend nothing: the region is then painted with the current brush.
u32 lendEntryBrush(EmfSource* source, const ObjectEntry* entry) {
    switch (entry->createType) {
    case EMR_CREATEBRUSHINDIRECT: {
        if (!entry->body) return 0;
        StoredBodyScope stored(source, entry->createType, entry->body, entry->bodySize);
        return lendLogBrush(source);
    }
    case EMR_CREATEMONOBRUSH:
    case EMR_CREATEDIBPATTERNBRUSHPT: return lendPatternBrush(source, entry);
    default: return 1;
    }
}

u32 queueRegion(EmfSource* source, u32 cbRgnData, u32 mode) {
    OwnedObject region(hostOf(source), decodeRegion(source, cbRgnData));
    if (!region) return 0;
    region.as<GoRegion>()->mode = mode;
    return appendToQueue(source, region);
}

u32 paintRegion(EmfSource* source, u32 mode) {
    if (!emitPendingFillAttr(source)) return 0;
    const u8* p = requireBody(source, kPaintRgnFixedBody);
    if (!p) return 0;
    const u32 cbRgnData = readU32(p + kBoundsBytes);
    consumeBody(source, kPaintRgnFixedBody);
    return queueRegion(source, cbRgnData, mode);
}

}  // namespace

GraphicObject* decodeRegion(EmfSource* source, u32 cbRgnData) {
    RegionData data;
    // The published layout: a 32-byte header, then nCount RECTL rectangles, all within
    // cbRgnData; a region whose rectangles do not fit is refused before anything is made.
    if (!readRegionData(source, cbRgnData, &data)) return nullptr;
    HostServices* host = hostOf(source);
    OwnedObject object(source, GO_REGION);
    if (!object) return nullptr;
    GoRegion* region = object.as<GoRegion>();
    Point topLeft{data.rcBound.left, data.rcBound.top};
    Point bottomRight{data.rcBound.right, data.rcBound.bottom};
    mapPoint(source, &topLeft);
    mapPoint(source, &bottomRight);
    region->right = bottomRight.x;
    region->top = topLeft.y;
    region->left = topLeft.x;
    region->bottom = bottomRight.y;
    const u16 header[7] = {0,
                           low16(bottomRight.x),
                           low16(topLeft.y),
                           low16(topLeft.x),
                           low16(bottomRight.y),
                           static_cast<u16>(data.nCount & 0xFFFFu),
                           static_cast<u16>(data.nRgnSize & 0xFFFFu)};
    for (u32 i = 0; i < 7; ++i) region->header[i] = header[i];
    region->scans = host->createRegionBlock(host, data.nCount);
    if (!region->scans) return nullptr;
    // Each rectangle is one scan of the block with one span: the block holds exactly nCount
    // entries. Scan y values and span x values are mapped on the axes, each on its own.
    RegionScan* scans = scansOf(region->scans);
    for (u32 i = 0; i < data.nCount; ++i) {
        Rect rect;
        if (!readRegionRect(source, &rect)) return nullptr;
        scans[i].top = mappedY(source, rect.top);
        scans[i].bottom = mappedY(source, rect.bottom);
        if (!host->addRegionSpan(host, &scans[i], mappedX(source, rect.left), mappedX(source, rect.right))) {
            return nullptr;
        }
    }
    return object.release();
}

u32 handleFillRgn(EmfSource* source) {
    const u8* p = requireBody(source, kFillRgnFixedBody);
    if (!p) return 0;
    const u32 cbRgnData = readU32(p + kBoundsBytes);
    const u32 ihBrush = readU32(p + kBoundsBytes + 4);
    consumeBody(source, kFillRgnFixedBody);
    // Unlike a selection, an index that names nothing fails the record.
    const ObjectEntry* entry = lookupObject(source, ihBrush);
    if (!entry || !entry->select) return 0;
    if (!lendEntryBrush(source, entry)) return 0;
    // A lent brush is emitted now and put back at once; the next closed figure carries the
    // current brush again.
    if (!emitPendingFillAttr(source)) return 0;
    return queueRegion(source, cbRgnData, kModePaint);
}

u32 handlePaintRgn(EmfSource* source) {
    return paintRegion(source, kModePaint);
}

u32 handleInvertRgn(EmfSource* source) {
    return paintRegion(source, kModeInvert);
}

}  // namespace emfsrc
