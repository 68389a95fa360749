// EMF+ region objects as clips: a region is a tree of rectangles, paths, the empty and the
// infinite region, joined by combine operations. It goes into the clip as a sequence of clip
// combinations, so a tree is taken when each join's right side is a leaf (or, for a
// complement, its left side): the left side replaces the clip, then the leaf combines with it.
// Any other tree is counted as not drawn, and the clip is left as it was. FillRegion fills the
// page within that clip.
#include "module/emfplus/plus_parts.h"
#include "module/record/record.h"
#include "module/state/clip_shapes.h"

namespace emfsrc {

namespace {

using namespace plus;

constexpr u32 kNodeAnd = 0, kNodeUnion = 1, kNodeXor = 2, kNodeExclude = 3, kNodeComplement = 4;
constexpr u32 kNodeRect = 0x10000000, kNodePath = 0x10000001, kNodeEmpty = 0x10000002, kNodeInfinite = 0x10000003;
constexpr u32 kMaxDepth = 32;

u32 modeOfNode(u32 node) {
    switch (node) {
    case kNodeAnd: return RGN_AND;
    case kNodeUnion: return RGN_OR;
    case kNodeXor: return RGN_XOR;
    case kNodeExclude: return RGN_DIFF;
    default: return RGN_DIFF;  // a complement is an exclusion with its sides swapped
    }
}

bool isLeaf(u32 node) {
    return node >= kNodeRect && node <= kNodeInfinite;
}

// A rectangle far around the page: what the infinite region comes to.
Rect everywhere(const EmfSource* source) {
    const Rect f = placedBox(source, source->head.params->pageFrame);
    const i32 reach = 1 << 24;
    return Rect{f.left - reach, f.top - reach, f.right + reach, f.bottom + reach};
}

class RegionClip {
public:
    RegionClip(EmfSource* source, const u8* data, u32 size) : source_(source), data_(data), size_(size) {}

    // Whether the node at `at` can go into the clip with `mode`; *end is where it ends.
    bool expressible(u32 at, u32 mode, u32 depth, u32* end) const {
        if (depth > kMaxDepth || size_ - at < 4 || at > size_) return false;
        const u32 node = readU32(data_ + at);
        at += 4;
        if (isLeaf(node)) return leafEnd(node, at, end);
        if (node > kNodeComplement || mode != RGN_COPY) return false;
        u32 middle = 0;
        if (!expressible(at, RGN_COPY, depth + 1, &middle)) return false;
        const u32 left = readU32(data_ + at);
        const u32 right = middle <= size_ - 4 ? readU32(data_ + middle) : 0xFFFFFFFF;
        // The side that combines into the clip must be a leaf.
        if (node == kNodeComplement ? !isLeaf(left) : !isLeaf(right)) return false;
        return expressible(middle, RGN_COPY, depth + 1, end);
    }

    // Puts the node at `at` (checked by expressible) into the clip with `mode`. 1, or 0 when the
    // host fails.
    u32 apply(u32 at, u32 mode, u32* end) {
        const u32 node = readU32(data_ + at);
        at += 4;
        if (isLeaf(node)) return applyLeaf(node, at, mode, end);
        u32 middle = 0;
        expressible(at, RGN_COPY, 0, &middle);
        if (node == kNodeComplement) {
            // The right side less the left.
            if (!apply(middle, RGN_COPY, end)) return 0;
            u32 ignored = 0;
            return apply(at, RGN_DIFF, &ignored);
        }
        if (!apply(at, RGN_COPY, &middle)) return 0;
        return apply(middle, modeOfNode(node), end);
    }

private:
    bool leafEnd(u32 node, u32 at, u32* end) const {
        u32 length = 0;
        if (node == kNodeRect) length = 16;
        if (node == kNodePath) {
            if (size_ - at < 4 || readU32(data_ + at) > size_ - at - 4) return false;
            length = 4 + readU32(data_ + at);
        }
        if (size_ - at < length) return false;
        *end = at + length;
        return true;
    }

    u32 applyLeaf(u32 node, u32 at, u32 mode, u32* end) {
        leafEnd(node, at, end);
        if (node == kNodeInfinite) {
            if (mode == RGN_COPY || mode == RGN_OR) return liftClipShape(source_);
            if (mode == RGN_AND) return 1;
            return combineClipRectShape(source_, mode, everywhere(source_));
        }
        if (node == kNodeEmpty) {
            // No area: the clip as it was for OR, XOR and DIFF; nothing for AND and COPY.
            if (mode != RGN_AND && mode != RGN_COPY) return 1;
            const Point p = plusToOutput(source_, {0, 0});
            return combineClipRectShape(source_, RGN_COPY, Rect{p.x, p.y, p.x, p.y});
        }
        PlusFigures f(source_);
        if (node == kNodeRect) {
            PlusData d(source_, data_ + at, 16);
            const double x = d.f32(), y = d.f32(), w = d.f32(), h = d.f32();
            const PlusPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
            if (!startFigure(source_, f)) return 0;
            for (const PlusPoint& c : corners) {
                if (!addPoint(source_, f, plusToOutput(source_, c))) return 0;
            }
        } else {
            bool usable = true;
            if (!addPath(source_, f, data_ + at + 4, readU32(data_ + at), &usable)) return 0;
            // A path its data does not hold, or one too long, clips to nothing.
            if (!usable || f.overflowed || f.figureCount == 0) {
                const Point p = plusToOutput(source_, {0, 0});
                return combineClipRectShape(source_, mode == RGN_AND || mode == RGN_COPY ? RGN_COPY : RGN_OR,
                                            Rect{p.x, p.y, p.x, p.y});
            }
        }
        ClipFigures* block = clipFiguresOf(source_, f);
        if (!block) return 0;
        return combineClipShape(source_, mode, block, kFillAlternate, nullptr);
    }

    EmfSource* source_;
    const u8* data_;
    u32 size_;
};

}  // namespace

u32 fillPlusRegion(EmfSource* source, u32 flags, PlusData& d, bool* drawn) {
    const u32 brush = d.u32le();
    if (d.failed()) return 1;
    const PlusObject* region = plusObjectOf(source, flags & 0xFF, plus::kRegion);
    Rgb colour;
    u32 alpha = 255;
    if (!region || !clipShapesOn(source) || !plusFillColour(source, flags & kColourFlag, brush, &colour, &alpha)) {
        *drawn = false;
        return 1;
    }
    // The page filled within the clip the region makes of the clip in force, which comes back
    // after.
    const ClipShapeState kept = source->state.clipShape;
    bool taken = true;
    if (!clipToRegion(source, region->data, region->size, RGN_AND, &taken)) return 0;
    if (!taken) {
        *drawn = false;
        return 1;
    }
    PlusFigures page(source);
    Point corners[4];
    pageCorners(source, corners);
    if (!startFigure(source, page)) return 0;
    for (const Point& c : corners) {
        if (!addPoint(source, page, c)) return 0;
    }
    closeFigure(page);
    const u32 filled = setPlusOpacity(source, alpha, 255) && fillWithBrush(source, page, flags & kColourFlag, brush, colour, drawn);
    return restoreClipShape(source, kept) && filled;
}

u32 clipToRegion(EmfSource* source, const u8* region, u32 size, u32 mode, bool* drawn) {
    // A region's data: its version and node count, then its nodes from the root.
    constexpr u32 kNodesAt = 8;
    RegionClip clip(source, region, size);
    u32 end = 0;
    if (size < kNodesAt || !clip.expressible(kNodesAt, mode, 0, &end)) {
        *drawn = false;
        return 1;
    }
    return clip.apply(kNodesAt, mode, &end);
}

}  // namespace emfsrc
