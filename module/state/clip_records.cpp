// The clip records but EMR_SELECTCLIPPATH: EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT,
// EMR_EXTSELECTCLIPRGN, EMR_OFFSETCLIPRGN and EMR_SETMETARGN. Each keeps the clip rectangle, as
// far as one rectangle can say what they keep, and tells a host granted clip shapes the shape.
#include <cstdint>

#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/record/region_data.h"
#include "module/state/clip_objects.h"
#include "module/state/clip_shapes.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

// cbRgnData and iMode before the region data of EMR_EXTSELECTCLIPRGN.
constexpr u32 kSelectClipFixedBytes = 8;
constexpr u32 kRectBody = 16;  // rclClip
constexpr u32 kOffsetBody = 8;  // ptlOffset

constexpr u32 RGN_AND = 1;
constexpr u32 RGN_OR = 2;
constexpr u32 RGN_XOR = 3;
constexpr u32 RGN_DIFF = 4;
constexpr u32 RGN_COPY = 5;

i32 clampToI32(std::int64_t v) {
    return static_cast<i32>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
}

// A region's rectangle is in device units of the reference device, which are output units
// with the page turned over within the frame (the flip of the default mapping).
Rect deviceToOutput(const EmfSource* source, const Rect& r) {
    const Rect& frame = source->head.params->pageFrame;
    std::int64_t flip = std::int64_t{frame.top} + frame.bottom;
    return placedBox(source, Rect{r.left, clampToI32(flip - r.top), r.right, clampToI32(flip - r.bottom)});
}

// The page frame, the clip of a picture without one.
Rect pageInOutput(const EmfSource* source) {
    return placedBox(source, source->head.params->pageFrame);
}

struct SelectedRegion {
    u32 nCount;
    Rect bound;  // of the rectangles read, output coordinates; meaningful when nCount > 0
    OwnedBlock figures;  // the rectangles, for clip shapes; else null
};

// Reads every rectangle of the region and gives their bounding box, and for clip shapes the
// rectangles themselves. rcBound is not trusted: writers leave it zero or stale.
u32 readRegion(EmfSource* source, u32 cbRgnData, SelectedRegion* region) {
    RegionData data;
    if (!readRegionData(source, cbRgnData, &data)) return 0;
    region->nCount = data.nCount;
    ClipFigures* figures = nullptr;
    if (clipShapesOn(source)) {
        // readRegionData bounded nCount by the record, so the block is as large as the record.
        if (data.nCount > UINT32_MAX / 4) return 0;
        figures = allocateClipFigures(source, data.nCount, 4 * data.nCount);
        if (!figures) return 0;
        region->figures.resized(figures);
    }
    for (u32 i = 0; i < data.nCount; ++i) {
        Rect r;
        if (!readRegionRect(source, &r)) return 0;
        Rect mapped = deviceToOutput(source, r);
        region->bound = i == 0 ? mapped : unionRects(region->bound, mapped);
        if (figures) putClipRect(figures, i, mapped);
    }
    return 1;
}

}  // namespace

u32 handleExtSelectClipRgn(EmfSource* source) {
    const u8* body = requireBody(source, kSelectClipFixedBytes);
    if (!body) return 0;
    const u32 cbRgnData = readU32(body);
    const u32 iMode = readU32(body + 4);
    consumeBody(source, kSelectClipFixedBytes);

    // Without region data only RGN_COPY means something: back to no clip.
    if (cbRgnData == 0) {
        if (iMode != RGN_COPY) return 1;
        if (clipShapesOn(source) && !liftClipShape(source)) return 0;
        return liftClip(source);
    }

    SelectedRegion region{0, Rect{0, 0, 0, 0}, {hostOf(source), nullptr}};
    if (!readRegion(source, cbRgnData, &region)) return 0;
    if (clipShapesOn(source)) {
        const Rect* single = region.nCount == 1 ? &region.bound : nullptr;
        auto* figures = static_cast<ClipFigures*>(region.figures.release());
        if (!combineClipShape(source, iMode, figures, 1, single)) return 0;
    }
    return combineClip(source, iMode, region.nCount, region.bound);
}

u32 combineClip(EmfSource* source, u32 iMode, u32 pieces, const Rect& bound) {
    const DrawState& s = source->state;
    const bool inForce = clipInForce(s);
    const bool empty = pieces == 0;
    // One rectangle per clip: several pieces, and the modes that add to or cut from the clip,
    // become the bounding box of what the drawing system would keep.
    switch (iMode) {
    case RGN_COPY: return applyClip(source, empty ? kEmptyClip : bound);
    case RGN_AND:
        if (empty) return applyClip(source, kEmptyClip);
        return applyClip(source, inForce ? intersectRects(s.clipRect, bound) : bound);
    case RGN_OR:
    case RGN_XOR:
        // Without a clip everything is drawn, and stays so; with one, the union bounds both.
        if (!inForce || empty) return 1;
        return applyClip(source, unionRects(s.clipRect, bound));
    case RGN_DIFF:
        // Cutting from the clip can empty it; any smaller remainder keeps its bounding box.
        if (inForce && !empty && pieces == 1 && rectCovers(bound, s.clipRect)) {
            return applyClip(source, kEmptyClip);
        }
        return 1;
    default: return 1;  // no combination of that number: the clip stays
    }
}

namespace {

// The rectangle of EMR_INTERSECTCLIPRECT or EMR_EXCLUDECLIPRECT in output coordinates.
u32 readMappedRect(EmfSource* source, Rect* rect) {
    const u8* body = requireBody(source, kRectBody);
    if (!body) return 0;
    readRect32(body, rect);
    mapRect(source, rect);
    return 1;
}

}  // namespace

u32 handleIntersectClipRect(EmfSource* source) {
    Rect clip;
    if (!readMappedRect(source, &clip)) return 0;
    if (clipShapesOn(source) && !combineClipRectShape(source, RGN_AND, clip)) return 0;
    // The clip becomes what both the clip in force and the rectangle let through.
    if (clipInForce(source->state)) clip = intersectRects(source->state.clipRect, clip);
    return applyClip(source, clip);
}

u32 handleExcludeClipRect(EmfSource* source) {
    Rect excluded;
    if (!readMappedRect(source, &excluded)) return 0;
    if (clipShapesOn(source) && !combineClipRectShape(source, RGN_DIFF, excluded)) return 0;
    // A clip rectangle cannot hold a hole: only an exclusion that leaves nothing is drawn.
    const DrawState& s = source->state;
    Rect visible = clipInForce(s) ? s.clipRect : pageInOutput(source);
    if (!rectCovers(excluded, visible)) return 1;
    return applyClip(source, kEmptyClip);
}

u32 handleOffsetClipRgn(EmfSource* source) {
    const u8* body = requireBody(source, kOffsetBody);
    if (!body) return 0;
    // The offset is a logical length: its output length is the difference of two mapped points.
    Point origin{0, 0}, moved;
    readPoint32(body, &moved);
    mapPoint(source, &origin);
    mapPoint(source, &moved);
    std::int64_t dx = std::int64_t{moved.x} - origin.x, dy = std::int64_t{moved.y} - origin.y;
    if (clipShapesOn(source) && !offsetClipShape(source, clampToI32(dx), clampToI32(dy))) return 0;
    const DrawState& s = source->state;
    if (!clipInForce(s)) return 1;
    const Rect& r = s.clipRect;
    Rect shifted{clampToI32(r.left + dx), clampToI32(r.top + dy), clampToI32(r.right + dx), clampToI32(r.bottom + dy)};
    // An empty clip moved onto the origin must not read as no clip.
    if (shifted.left == 0 && shifted.top == 0 && shifted.right == 0 && shifted.bottom == 0) shifted = kEmptyClip;
    return applyClip(source, shifted);
}

// The clip rectangle has no meta region: the record changes it only for clip shapes.
u32 handleSetMetaRgn(EmfSource* source) {
    if (clipShapesOn(source)) setMetaClipShape(source);
    return skipRecordRest(source);
}

}  // namespace emfsrc
