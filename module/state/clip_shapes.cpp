// The clip as a shape: each clip record makes one numbered clip from the one in force, so the
// work and the output of a clip record are its own figures, however many clips came before.
#include "module/state/clip_shapes.h"

#include <cstdint>

#include "module/record/host_owned.h"
#include "module/state/clip_objects.h"

namespace emfsrc {

namespace {

constexpr u32 RGN_AND = 1;
constexpr u32 RGN_OR = 2;
constexpr u32 RGN_XOR = 3;
constexpr u32 RGN_COPY = 5;

// The deepest chain of combinations a clip may hang from. A host resolves a clip through its
// parents (an SVG renderer recurses through them), so a file of many combinations must not
// build an unbounded chain: a clip deeper than this starts again from its bounding box.
constexpr u32 kMaxClipDepth = 32;

constexpr u32 kFillAlternate = 1;

using OwnedFigures = OwnedBlock;

struct NewClip {
    u32 parent;
    u32 parentDepth;
    u32 combine;
};

// Queues a GO_CLIP_SHAPE numbered next and makes it the clip in force, with `depth`. Takes
// `figures`.
u32 emitClipShape(EmfSource* source, const NewClip& made, OwnedFigures& figures, u32 fillMode, i32 dx, i32 dy) {
    DrawState& s = source->state;
    if (s.clipShapesMade == UINT32_MAX) return 0;
    OwnedObject object(source, GO_CLIP_SHAPE);
    if (!object) return 0;
    auto* shape = object.as<GoClipShape>();
    shape->clip = s.clipShapesMade + 1;
    shape->parent = made.parent;
    shape->combine = made.combine;
    shape->fillMode = fillMode;
    shape->dx = dx;
    shape->dy = dy;
    shape->figures = static_cast<ClipFigures*>(figures.release());  // the object owns them now
    const u32 number = shape->clip;
    if (!appendToQueue(source, object)) return 0;
    s.clipShapesMade = number;
    s.clipShape.clip = number;
    s.clipShape.clipDepth = made.parentDepth + 1;
    s.clipShape.clipIsRect = 0;
    return 1;
}

// The clip to build on: `parent` itself, or, when it hangs too deep, a new clip of its bounding
// box (which the base clip rectangle keeps) hung from the whole surface.
u32 shallowParent(EmfSource* source, u32 parent, u32 depth, NewClip* made) {
    made->parent = parent;
    made->parentDepth = depth;
    if (depth < kMaxClipDepth) return 1;
    const DrawState& s = source->state;
    const Rect box = clipInForce(s) ? s.clipRect : placedBox(source, source->head.params->pageFrame);
    OwnedFigures figures(hostOf(source), allocateClipFigures(source, 1, 4));
    if (!figures) return 0;
    putClipRect(static_cast<ClipFigures*>(figures.get()), 0, box);
    if (!emitClipShape(source, NewClip{0, 0, CLIP_AND}, figures, kFillAlternate, 0, 0)) return 0;
    made->parent = s.clipShape.clip;
    made->parentDepth = s.clipShape.clipDepth;
    return 1;
}

}  // namespace

ClipFigures* allocateClipFigures(EmfSource* source, u32 figures, u32 points) {
    const std::uint64_t bytes = 8 + 4 * std::uint64_t{figures} + 8 * std::uint64_t{points};
    if (bytes > UINT32_MAX) return nullptr;
    HostServices* host = hostOf(source);
    auto* block = static_cast<ClipFigures*>(host->allocate(host, static_cast<u32>(bytes)));
    if (!block) return nullptr;
    block->figureCount = figures;
    block->pointCount = points;
    return block;
}

void putClipRect(ClipFigures* figures, u32 index, const Rect& r) {
    auto* starts = const_cast<u32*>(clipFigureStarts(figures));
    auto* points = const_cast<Point*>(clipFigurePoints(figures)) + 4 * std::size_t{index};
    starts[index] = 4 * index;
    points[0] = Point{r.left, r.top};
    points[1] = Point{r.right, r.top};
    points[2] = Point{r.right, r.bottom};
    points[3] = Point{r.left, r.bottom};
}

u32 combineClipShape(EmfSource* source, u32 iMode, ClipFigures* given, u32 fillMode, const Rect* rect) {
    OwnedFigures figures(hostOf(source), given);
    if (iMode < RGN_AND || iMode > RGN_COPY) return 1;
    DrawState& s = source->state;
    ClipShapeState& c = s.clipShape;
    const bool ownClip = c.clip != c.meta;
    // Without a clip of its own the meta region (or the whole surface) is what there is: OR
    // leaves it whole, XOR and DIFF cut the figures out of it, COPY and AND cut it to them.
    u32 parent = ownClip ? c.clip : c.meta;
    u32 depth = ownClip ? c.clipDepth : c.metaDepth;
    u32 combine = iMode;
    if (iMode == RGN_COPY) {
        parent = c.meta;
        depth = c.metaDepth;
        combine = CLIP_AND;
    } else if (!ownClip) {
        if (iMode == RGN_OR) return 1;
        if (iMode == RGN_XOR) combine = CLIP_DIFF;
    }
    // A rectangle cut from a rectangle is one rectangle: it hangs from the meta region directly.
    Rect folded{};
    const bool keepsRect = rect && combine == CLIP_AND && (parent == c.meta || c.clipIsRect);
    if (keepsRect) {
        folded = parent == c.meta ? *rect : intersectRects(c.rect, *rect);
        if (parent != c.meta) {
            parent = c.meta;
            depth = c.metaDepth;
            if (folded.left == kEmptyClip.left && folded.top == kEmptyClip.top && folded.right == kEmptyClip.right &&
                folded.bottom == kEmptyClip.bottom) {
                // Nothing is left: the empty shape says so.
                figures.reset();
                figures.resized(allocateClipFigures(source, 0, 0));
                if (!figures) return 0;
            } else {
                putClipRect(static_cast<ClipFigures*>(figures.get()), 0, folded);
            }
        }
    }
    NewClip made{};
    if (!shallowParent(source, parent, depth, &made)) return 0;
    made.combine = combine;
    if (!emitClipShape(source, made, figures, fillMode, 0, 0)) return 0;
    if (keepsRect && made.parent == c.meta) {
        c.clipIsRect = 1;
        c.rect = folded;
    }
    return 1;
}

u32 combineClipRectShape(EmfSource* source, u32 iMode, const Rect& rect) {
    ClipFigures* figures = allocateClipFigures(source, 1, 4);
    if (!figures) return 0;
    putClipRect(figures, 0, rect);
    return combineClipShape(source, iMode, figures, kFillAlternate, &rect);
}

u32 offsetClipShape(EmfSource* source, i32 dx, i32 dy) {
    ClipShapeState& c = source->state.clipShape;
    if (c.clip == c.meta || (dx == 0 && dy == 0)) return 1;
    OwnedFigures none(hostOf(source), nullptr);
    NewClip made{};
    if (!shallowParent(source, c.clip, c.clipDepth, &made)) return 0;
    made.combine = CLIP_OFFSET;
    return emitClipShape(source, made, none, kFillAlternate, dx, dy);
}

u32 liftClipShape(EmfSource* source) {
    ClipShapeState saved = source->state.clipShape;
    saved.clip = saved.meta;
    saved.clipDepth = saved.metaDepth;
    saved.clipIsRect = 0;
    return restoreClipShape(source, saved);
}

void setMetaClipShape(EmfSource* source) {
    ClipShapeState& c = source->state.clipShape;
    c.meta = c.clip;
    c.metaDepth = c.clipDepth;
    c.clipIsRect = 0;
}

u32 restoreClipShape(EmfSource* source, const ClipShapeState& saved) {
    ClipShapeState& c = source->state.clipShape;
    const bool differs = saved.clip != c.clip;
    // The state is restored even when the host cannot be told, as the clip rectangle is.
    c = saved;
    if (!differs) return 1;
    OwnedObject select(source, GO_CLIP_SELECT);
    if (!select) return 0;
    select.as<GoClipSelect>()->clip = saved.clip;
    return appendToQueue(source, select);
}

u32 endClipShapes(EmfSource* source) {
    ClipShapeState none{};
    return restoreClipShape(source, none);
}

}  // namespace emfsrc
