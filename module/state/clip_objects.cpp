// Emission of GO_CLIP objects for the clip records and EMR_RESTOREDC, and the clip rectangle's arithmetic.
#include "module/state/clip_objects.h"

#include "module/record/host_owned.h"
#include "module/state/clip_shapes.h"

namespace emfsrc {

namespace {

i32 lowOf(i32 a, i32 b) {
    return a < b ? a : b;
}
i32 highOf(i32 a, i32 b) {
    return a < b ? b : a;
}

// The span [low, high] written back in the order the pair (first, second) has.
void putInOrder(i32 first, i32 second, i32 low, i32 high, i32* a, i32* b) {
    if (first <= second) {
        *a = low;
        *b = high;
    } else {
        *a = high;
        *b = low;
    }
}

}  // namespace

u32 emitClip(EmfSource* source, const Rect* rect) {
    // A host granted clip shapes is told the clip by them alone.
    if (clipShapesOn(source)) return 1;
    OwnedObject clip(source, GO_CLIP);
    if (!clip) return 0;
    auto* payload = clip.as<GoClip>();
    payload->clipOn = 0;
    payload->rect = nullptr;
    if (rect) {
        OwnedObject rectObject(source, GO_RECT);
        if (!rectObject) return 0;
        rectObject.as<GoRect>()->rect = *rect;
        payload->clipOn = 1;
        payload->rect = rectObject.as<GoRect>();
        rectObject.release();  // the clip owns it now
    }
    return appendToQueue(source, clip);
}

bool clipInForce(const DrawState& state) {
    const Rect& r = state.clipRect;
    return state.clipActive && (r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0);
}

u32 applyClip(EmfSource* source, const Rect& rect) {
    if (!emitClip(source, &rect)) return 0;
    source->state.clipActive = 1;
    source->state.clipRect = rect;
    return 1;
}

u32 liftClip(EmfSource* source) {
    if (!clipInForce(source->state)) return 1;
    if (!emitClip(source, nullptr)) return 0;
    source->state.clipRect = Rect{0, 0, 0, 0};
    return 1;
}

Rect intersectRects(const Rect& current, const Rect& added) {
    i32 x0 = highOf(lowOf(current.left, current.right), lowOf(added.left, added.right));
    i32 x1 = lowOf(highOf(current.left, current.right), highOf(added.left, added.right));
    i32 y0 = highOf(lowOf(current.top, current.bottom), lowOf(added.top, added.bottom));
    i32 y1 = lowOf(highOf(current.top, current.bottom), highOf(added.top, added.bottom));
    if (x0 > x1 || y0 > y1) return kEmptyClip;
    Rect r;
    putInOrder(added.left, added.right, x0, x1, &r.left, &r.right);
    putInOrder(added.top, added.bottom, y0, y1, &r.top, &r.bottom);
    // A touching edge leaves a rectangle of no area; at the origin it would read as no clip.
    if (r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0) return kEmptyClip;
    return r;
}

Rect unionRects(const Rect& current, const Rect& added) {
    i32 x0 = lowOf(lowOf(current.left, current.right), lowOf(added.left, added.right));
    i32 x1 = highOf(highOf(current.left, current.right), highOf(added.left, added.right));
    i32 y0 = lowOf(lowOf(current.top, current.bottom), lowOf(added.top, added.bottom));
    i32 y1 = highOf(highOf(current.top, current.bottom), highOf(added.top, added.bottom));
    Rect r;
    putInOrder(added.left, added.right, x0, x1, &r.left, &r.right);
    putInOrder(added.top, added.bottom, y0, y1, &r.top, &r.bottom);
    return r;
}

bool rectCovers(const Rect& outer, const Rect& inner) {
    return lowOf(outer.left, outer.right) <= lowOf(inner.left, inner.right) &&
           highOf(outer.left, outer.right) >= highOf(inner.left, inner.right) &&
           lowOf(outer.top, outer.bottom) <= lowOf(inner.top, inner.bottom) &&
           highOf(outer.top, outer.bottom) >= highOf(inner.top, inner.bottom);
}

}  // namespace emfsrc
