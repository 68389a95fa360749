// The EMF+ clip records, for hosts granted clip shapes as well: ResetClip, SetClipRect,
// SetClipPath, SetClipRegion and OffsetClip combine with the clip in force as the GDI clip
// records do, and a rectangle or a path by the complement too. A region by the complement, a
// region the clip cannot take (plus_regions.cpp), and every clip record for a host without clip
// shapes are counted as not drawn.
#include "module/emfplus/plus_parts.h"
#include "module/emfplus/plus_types.h"
#include "module/record/host_owned.h"
#include "module/state/clip_shapes.h"

namespace emfsrc {

namespace {

using namespace plus;

// The complement, CombineMode 5: what the figures let through outside the clip in force.
constexpr u32 kComplement = 6;

// An EMF+ CombineMode (flags bits 8 to 11) as an RGN_ mode, or kComplement; 0 for none.
u32 regionMode(u32 flags) {
    switch ((flags >> 8) & 0xF) {
    case 0: return RGN_COPY;
    case 1: return RGN_AND;
    case 2: return RGN_OR;
    case 3: return RGN_XOR;
    case 4: return RGN_DIFF;
    case 5: return kComplement;
    default: return 0;
    }
}

}  // namespace

ClipFigures* clipFiguresOf(EmfSource* source, const PlusFigures& f) {
    ClipFigures* block = allocateClipFigures(source, f.figureCount, f.pointCount);
    if (!block) return nullptr;
    auto* starts = const_cast<u32*>(clipFigureStarts(block));
    auto* points = const_cast<Point*>(clipFigurePoints(block));
    for (u32 i = 0; i < f.figureCount; ++i) starts[i] = f.starts[i];
    for (u32 k = 0; k < f.pointCount; ++k) points[k] = f.points[k];
    return block;
}

u32 plusClipRecord(EmfSource* source, u32 type, u32 flags, PlusData& d, bool* drawn) {
    if (!clipShapesOn(source)) {
        *drawn = false;
        return 1;
    }
    if (type == kResetClip) return liftClipShape(source);
    if (type == kOffsetClip) {
        const double dx = d.f32(), dy = d.f32();
        if (d.failed()) return 1;
        const Point from = plusToOutput(source, {0, 0}), to = plusToOutput(source, {dx, dy});
        // Output points are whole numbers within 32 bits; a move from one end to the other is
        // held to what the clip's points can take.
        const auto distance = [](i32 a, i32 b) {
            const double v = double(b) - double(a), limit = 1 << 30;
            return static_cast<i32>(v < -limit ? -limit : v > limit ? limit : v);
        };
        return offsetClipShape(source, distance(from.x, to.x), distance(from.y, to.y));
    }
    const u32 mode = regionMode(flags);
    if (mode == 0) {
        *drawn = false;
        return 1;
    }
    PlusFigures f(source);
    if (type == kSetClipRect) {
        const double x = d.f32(), y = d.f32(), w = d.f32(), h = d.f32();
        if (d.failed()) return 1;
        const PlusPoint corners[4] = {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}};
        if (!startFigure(source, f)) return 0;
        for (const PlusPoint& c : corners) {
            if (!addPoint(source, f, plusToOutput(source, c))) return 0;
        }
    } else if (type == kSetClipPath) {
        const PlusObject* path = plusObjectOf(source, flags & 0xFF, plus::kPath);
        bool usable = path != nullptr;
        if (path && !addPath(source, f, path->data, path->size, &usable)) return 0;
        if (!usable || f.overflowed) {
            *drawn = false;
            return 1;
        }
    } else {
        const PlusObject* region = plusObjectOf(source, flags & 0xFF, plus::kRegion);
        if (!region || mode == kComplement) {
            *drawn = false;
            return 1;
        }
        return clipToRegion(source, region->data, region->size, mode, drawn);
    }
    ClipFigures* block = clipFiguresOf(source, f);
    if (!block) return 0;
    if (mode != kComplement) return combineClipShape(source, mode, block, kFillAlternate, nullptr);
    // The figures outside the clip: (clip xor figures) and figures.
    if (!combineClipShape(source, RGN_XOR, block, kFillAlternate, nullptr)) return 0;
    ClipFigures* again = clipFiguresOf(source, f);
    return again && combineClipShape(source, RGN_AND, again, kFillAlternate, nullptr);
}

}  // namespace emfsrc
