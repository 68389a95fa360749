// EMR_EXTSELECTCLIPRGN, EMR_EXCLUDECLIPRECT and EMR_OFFSETCLIPRGN: the clip records beyond
// EMR_INTERSECTCLIPRECT, as far as one clip rectangle can say what they keep.
#include <cstdint>

#include "module/record/record.h"
#include "module/record/region_data.h"
#include "module/state/clip_objects.h"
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
    return Rect{r.left, clampToI32(flip - r.top), r.right, clampToI32(flip - r.bottom)};
}

// The page frame, the clip of a picture without one.
Rect pageInOutput(const EmfSource* source) {
    return source->head.params->pageFrame;
}

struct SelectedRegion {
    u32 nCount;
    Rect bound;  // of the rectangles read, output coordinates; meaningful when nCount > 0
};

// Reads every rectangle of the region and gives their bounding box. rcBound is not trusted:
// writers leave it zero or stale.
u32 readRegionBound(EmfSource* source, u32 cbRgnData, SelectedRegion* region) {
    RegionData data;
    if (!readRegionData(source, cbRgnData, &data)) return 0;
    region->nCount = data.nCount;
    for (u32 i = 0; i < data.nCount; ++i) {
        Rect r;
        if (!readRegionRect(source, &r)) return 0;
        Rect mapped = deviceToOutput(source, r);
        region->bound = i == 0 ? mapped : unionRects(region->bound, mapped);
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
    if (cbRgnData == 0) return iMode == RGN_COPY ? liftClip(source) : 1;

    SelectedRegion region{0, Rect{0, 0, 0, 0}};
    if (!readRegionBound(source, cbRgnData, &region)) return 0;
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

u32 handleExcludeClipRect(EmfSource* source) {
    const u8* body = requireBody(source, kRectBody);
    if (!body) return 0;
    Rect excluded;
    readRect32(body, &excluded);
    mapRect(source, &excluded);
    // A clip rectangle cannot hold a hole: only an exclusion that leaves nothing is drawn.
    const DrawState& s = source->state;
    Rect visible = clipInForce(s) ? s.clipRect : pageInOutput(source);
    if (!rectCovers(excluded, visible)) return 1;
    return applyClip(source, kEmptyClip);
}

u32 handleOffsetClipRgn(EmfSource* source) {
    const u8* body = requireBody(source, kOffsetBody);
    if (!body) return 0;
    const DrawState& s = source->state;
    if (!clipInForce(s)) return 1;
    // The offset is a logical length: its output length is the difference of two mapped points.
    Point origin{0, 0}, moved;
    readPoint32(body, &moved);
    mapPoint(source, &origin);
    mapPoint(source, &moved);
    std::int64_t dx = std::int64_t{moved.x} - origin.x, dy = std::int64_t{moved.y} - origin.y;
    const Rect& r = s.clipRect;
    Rect shifted{clampToI32(r.left + dx), clampToI32(r.top + dy), clampToI32(r.right + dx), clampToI32(r.bottom + dy)};
    // An empty clip moved onto the origin must not read as no clip.
    if (shifted.left == 0 && shifted.top == 0 && shifted.right == 0 && shifted.bottom == 0) shifted = kEmptyClip;
    return applyClip(source, shifted);
}

}  // namespace emfsrc
