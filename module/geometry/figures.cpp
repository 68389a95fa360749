// Gathering the figures of a path or poly-polygon, and drawing them as polygons and polylines.
#include <cstring>

#include "module/geometry/figures.h"
#include "module/record/host_owned.h"
#include "module/objects/objects.h"

namespace emfsrc {

namespace {

using u64 = std::uint64_t;

constexpr u32 kFirstPointCapacity = 64;
constexpr u32 kFirstFigureCapacity = 8;
constexpr u32 kMaxFigureCount = UINT32_MAX / 4;

u32 grownCapacity(u32 capacity, u64 needed, u32 first, u32 limit) {
    u64 grown = capacity < first ? first : u64{capacity} * 2;
    if (grown < needed) grown = needed;
    if (grown > limit) grown = limit;
    return static_cast<u32>(grown);
}

u32 pointCount(const FigureSet* set) {
    return set->points ? set->points->count : 0;
}

// First point and point count of figure k.
u32 figureStart(const FigureSet* set, u32 k) {
    return set->starts[k];
}
u32 figureLength(const FigureSet* set, u32 k) {
    u32 end = k + 1 < set->figureCount ? set->starts[k + 1] : pointCount(set);
    return end - set->starts[k];
}
const Point* figurePoints(const FigureSet* set, u32 k) {
    return pointsOf(set->points) + figureStart(set, k);
}

bool samePoint(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

// 1 when figure k does not end on its first point: closing it takes one point more.
u32 closingPoints(const FigureSet* set, u32 k) {
    const Point* p = figurePoints(set, k);
    return samePoint(p[0], p[figureLength(set, k) - 1]) ? 0 : 1;
}

// A new point list holding figure k, closed back to its first point when `closed`.
PointList* figureList(const FigureSet* set, u32 k, bool closed) {
    const u32 length = figureLength(set, k);
    const u32 extra = closed ? closingPoints(set, k) : 0;
    if (u64{length} + extra > kMaxPointListCount) return nullptr;
    PointList* list = set->host->createPointList(set->host, length + extra);
    if (!list) return nullptr;
    std::memcpy(pointsOf(list), figurePoints(set, k), std::size_t{length} * sizeof(Point));
    if (extra) pointsOf(list)[length] = figurePoints(set, k)[0];
    return list;
}

// The filling list of several figures: each figure closed back to its own first point, and
// every figure after the first followed by the first figure's first point (the anchor).
//
// The edges that join the figures are therefore the pairs anchor -> first point of figure k
// and first point of figure k -> anchor: each joining edge is walked once in each direction.
// Any ray crosses such a pair twice with opposite directions, so the joins change neither the
// even-odd crossing count nor the non-zero winding number anywhere: the list fills exactly
// like its figures drawn as separate sub-paths, holes included. The SVG writer fills
// GO_POLYGON with even-odd and relies on this.
PointList* joinedFillList(const FigureSet* set) {
    u64 total = 0;
    for (u32 k = 0; k < set->figureCount; ++k) {
        total += u64{figureLength(set, k)} + closingPoints(set, k) + (k > 0 ? 1 : 0);
    }
    if (total > kMaxPointListCount) return nullptr;
    PointList* list = set->host->createPointList(set->host, static_cast<u32>(total));
    if (!list) return nullptr;
    Point* out = pointsOf(list);
    const Point anchor = figurePoints(set, 0)[0];
    for (u32 k = 0; k < set->figureCount; ++k) {
        const u32 length = figureLength(set, k);
        const Point* p = figurePoints(set, k);
        std::memcpy(out, p, std::size_t{length} * sizeof(Point));
        out += length;
        if (closingPoints(set, k)) *out++ = p[0];
        if (k > 0) *out++ = anchor;
    }
    return list;
}

// A single figure's points as gathered become the object's list without a copy.
PointList* takeAllPoints(FigureSet* set) {
    PointList* list = set->points;
    set->points = nullptr;
    set->pointCapacity = 0;
    return list;
}

u32 penDraws(const DrawState& s) {
    return s.saved.pen.width > 0 && (s.saved.pen.style & 15) != PS_NULL ? 1 : 0;
}

// The fill attributes with a null pen: emitted whenever the last GO_FILL_ATTR may carry an
// outline (the fill attributes changed, or the pen draws). The next stroked figure then gets
// its GO_LINE_ATTR again with the real pen.
u32 emitFillWithPenHeldBack(EmfSource* source) {
    DrawState& s = source->state;
    if (!s.fillAttrDirty && !penDraws(s)) return 1;
    lendPen(source, PS_NULL, s.saved.pen.width, s.saved.pen.colour);
    u32 ok = emitFillAttr(source);
    s.lineAttrDirty = 1;
    return ok;
}

u32 queuePolyline(EmfSource* source, PointList* points) {
    HostServices* host = hostOf(source);
    OwnedPointList list(host, points);
    OwnedObject line(source, GO_POLYLINE);
    if (!line) return 0;
    line.as<GoPolyline>()->zero = 0;
    line.as<GoPolyline>()->points = list.release();
    return appendToQueue(source, line);
}

u32 queuePolygon(EmfSource* source, PointList* points) {
    HostServices* host = hostOf(source);
    OwnedPointList list(host, points);
    OwnedObject polygon(source, GO_POLYGON);
    if (!polygon) return 0;
    polygon.as<GoPolygon>()->points = list.release();
    return appendToQueue(source, polygon);
}

// One polyline per figure, closed ones ending on their first point.
u32 queueFigureOutlines(EmfSource* source, const FigureSet* set, bool closed) {
    for (u32 k = 0; k < set->figureCount; ++k) {
        PointList* list = figureList(set, k, closed);
        if (!list) return 0;
        if (!queuePolyline(source, list)) return 0;
    }
    return 1;
}

}  // namespace

FigureSet::~FigureSet() {
    if (points) host->freePointList(host, points);
    if (starts) host->free(host, starts);
}

u32 reserveFigurePoints(FigureSet* set, u32 more) {
    const u64 needed = u64{pointCount(set)} + more;
    if (needed <= set->pointCapacity) return 1;
    if (needed > kMaxPointListCount) return 0;
    const u32 capacity = grownCapacity(set->pointCapacity, needed, kFirstPointCapacity, kMaxPointListCount);
    const u32 count = pointCount(set);
    void* grown = set->host->resize(set->host, set->points, 4 + capacity * 8);
    if (!grown) return 0;
    set->points = static_cast<PointList*>(grown);
    set->points->count = count;
    set->pointCapacity = capacity;
    return 1;
}

u32 beginFigure(FigureSet* set, Point p) {
    if (set->figureCount == set->startCapacity) {
        if (set->figureCount == kMaxFigureCount) return 0;
        const u32 capacity = grownCapacity(set->startCapacity, u64{set->figureCount} + 1, kFirstFigureCapacity, kMaxFigureCount);
        void* grown = set->host->resize(set->host, set->starts, capacity * 4);
        if (!grown) return 0;
        set->starts = static_cast<u32*>(grown);
        set->startCapacity = capacity;
    }
    if (!reserveFigurePoints(set, 1)) return 0;
    set->starts[set->figureCount++] = pointCount(set);
    pushFigurePoint(set, p);
    set->open = 1;
    return 1;
}

u32 continueFigure(FigureSet* set, Point from) {
    if (set->open && samePoint(pointsOf(set->points)[pointCount(set) - 1], from)) return 1;
    return beginFigure(set, from);
}

void pushFigurePoint(FigureSet* set, Point p) {
    pointsOf(set->points)[set->points->count++] = p;
}

u32 closeFigure(FigureSet* set) {
    if (!set->open) return 1;
    set->open = 0;
    const u32 k = set->figureCount - 1;
    if (!closingPoints(set, k)) return 1;
    if (!reserveFigurePoints(set, 1)) return 0;
    pushFigurePoint(set, figurePoints(set, k)[0]);
    return 1;
}

u32 drawFigures(EmfSource* source, FigureSet* set, FigureDrawing drawing) {
    const u32 n = set->figureCount;
    if (drawing == FigureDrawing::Stroke) {
        if (!emitPendingLineAttr(source)) return 0;
        if (n <= 1) return queuePolyline(source, n ? takeAllPoints(set) : nullptr);
        return queueFigureOutlines(source, set, false);
    }
    const bool outlined = drawing == FigureDrawing::Outline && n > 1 && penDraws(source->state);
    if (drawing == FigureDrawing::Fill || outlined) {
        if (!emitFillWithPenHeldBack(source)) return 0;
    } else if (!emitPendingFillAttr(source)) {
        return 0;
    }
    if (n <= 1) return queuePolygon(source, n ? takeAllPoints(set) : nullptr);
    PointList* joined = joinedFillList(set);
    if (!joined || !queuePolygon(source, joined)) return 0;
    if (!outlined) return 1;
    if (!emitPendingLineAttr(source)) return 0;
    return queueFigureOutlines(source, set, true);
}

}  // namespace emfsrc
