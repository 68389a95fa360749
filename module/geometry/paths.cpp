// Path brackets: storing the line records of an open bracket and replaying them as figures.
#include <cstring>

#include "module/geometry/figures.h"
#include "module/geometry/geometry.h"
#include "module/geometry/poly_counts.h"
#include "module/geometry/turned_shapes.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/clip_objects.h"
#include "module/state/clip_shapes.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 kPolyMinimumBody = 20;  // rclBounds, count
constexpr u32 kPointRecordBody = 8;
constexpr u32 kArcRecordBody = 32;  // rclBox, ptlStart, ptlEnd

// Reads count points of the current record (mapped) onto the last figure, or begins a new
// figure with the first of them when `newFigure`. The count has been checked against the body.
u32 readFigurePoints(EmfSource* source, FigureSet* set, u32 pointWidth, u32 count, bool newFigure, Point* last) {
    // Room is made point by point (the list grows geometrically): a streamed body's size is
    // only a claim until its bytes arrive, and memory follows the points actually read.
    for (u32 i = 0; i < count; ++i) {
        Point p;
        if (!readMappedPoint(source, pointWidth, &p)) return 0;
        if (i == 0 && newFigure) {
            if (!beginFigure(set, p)) return 0;
        } else {
            if (!reserveFigurePoints(set, 1)) return 0;
            pushFigurePoint(set, p);
        }
        *last = p;
    }
    return 1;
}

// Each replayer reads one stored record presented as the current record and adds its points.
using Replayer = u32 (*)(EmfSource* source, FigureSet* set);

u32 replayMoveTo(EmfSource* source, FigureSet* set) {
    if (!moveToPoint(source)) return 0;
    set->open = 0;
    return 1;
}

u32 replayLineTo(EmfSource* source, FigureSet* set) {
    if (!requireBody(source, kPointRecordBody)) return 0;
    Point to;
    if (!readMappedPoint(source, kPointWidth32, &to)) return 0;
    if (!continueFigure(set, source->state.currentPosition) || !reserveFigurePoints(set, 1)) return 0;
    pushFigurePoint(set, to);
    source->state.currentPosition = to;
    return 1;
}

template <u32 kPointWidth>
u32 replayPolyline(EmfSource* source, FigureSet* set) {
    if (!requireBody(source, kPolyMinimumBody)) return 0;
    u32 count = takePolyCount(source);
    if (count > source->cursor.recordRemaining / kPointWidth) return 0;
    Point last;
    return readFigurePoints(source, set, kPointWidth, count, true, &last);
}

template <u32 kPointWidth>
u32 replayPolylineTo(EmfSource* source, FigureSet* set) {
    if (!requireBody(source, kPolyMinimumBody)) return 0;
    u32 count = takePolyCount(source);
    // As when drawn: the points the body holds.
    u32 held = source->cursor.recordRemaining / kPointWidth;
    if (count > held) count = held;
    if (count == 0) return 1;
    if (!continueFigure(set, source->state.currentPosition)) return 0;
    Point last = source->state.currentPosition;
    if (!readFigurePoints(source, set, kPointWidth, count, false, &last)) return 0;
    source->state.currentPosition = last;
    return 1;
}

// A Bezier chain adds the points of the host's flattening of it.
template <u32 kPointWidth, u32 kFromCurrentPosition>
u32 replayBezier(EmfSource* source, FigureSet* set) {
    HostServices* host = hostOf(source);
    // Only the segments are read: no object is made for a chain that joins a path.
    const u32 segmentCount = takeSegmentCount(source, kPointWidth, kFromCurrentPosition);
    if (segmentCount == 0) return 0;
    OwnedBezierList segments(host, readBezierList(source, segmentCount, kPointWidth, kFromCurrentPosition));
    if (!segments) return 0;
    BezierList* const list = segments.get();
    OwnedPointList flat(host, host->flattenBezier(host, &list));
    if (!flat) return 0;
    const u32 count = flat.get()->count;
    if (count == 0) return 1;
    const Point* p = pointsOf(flat.get());
    if (kFromCurrentPosition ? !continueFigure(set, p[0]) : !beginFigure(set, p[0])) return 0;
    if (!reserveFigurePoints(set, count - 1)) return 0;
    for (u32 i = 1; i < count; ++i) pushFigurePoint(set, p[i]);
    return 1;
}

template <u32 kPointWidth>
u32 replayPolyPolyline(EmfSource* source, FigureSet* set) {
    return buildPolyPolylineList(source, kPointWidth, set);
}

// An arc joined to the current position: the line to the arc's first point, then the arc.
u32 replayArcTo(EmfSource* source, FigureSet* set) {
    const u8* body = requireBody(source, kArcRecordBody);
    if (!body) return 0;
    HostServices* host = hostOf(source);
    AffineMapping turning;
    OwnedPointList arc(host, readTurningMapping(source, &turning)
                                 ? turnedArcPoints(source, body, TurnedArc::Arc, turning)
                                 : flattenArcGeometry(source, computeArcGeometry(source, body)));
    if (!arc || arc.get()->count == 0) return 0;
    const u32 count = arc.get()->count;
    if (!continueFigure(set, source->state.currentPosition) || !reserveFigurePoints(set, count)) return 0;
    for (u32 i = 0; i < count; ++i) pushFigurePoint(set, pointsOf(arc.get())[i]);
    source->state.currentPosition = pointsOf(arc.get())[count - 1];
    return 1;
}

u32 replayCloseFigure(EmfSource*, FigureSet* set) {
    return closeFigure(set);
}

struct ReplayEntry {
    u32 type;
    Replayer replay;
};

// The records a bracket stores, each with how its points enter the path.
constexpr ReplayEntry kReplayers[] = {
    {EMR_POLYBEZIER,      replayBezier<kPointWidth32, 0>},
    {EMR_POLYLINE,        replayPolyline<kPointWidth32>},
    {EMR_POLYBEZIERTO,    replayBezier<kPointWidth32, 1>},
    {EMR_POLYLINETO,      replayPolylineTo<kPointWidth32>},
    {EMR_POLYPOLYLINE,    replayPolyPolyline<kPointWidth32>},
    {EMR_MOVETOEX,        replayMoveTo},
    {EMR_LINETO,          replayLineTo},
    {EMR_ARCTO,           replayArcTo},
    {EMR_CLOSEFIGURE,     replayCloseFigure},
    {EMR_POLYBEZIER16,    replayBezier<kPointWidth16, 0>},
    {EMR_POLYLINE16,      replayPolyline<kPointWidth16>},
    {EMR_POLYBEZIERTO16,  replayBezier<kPointWidth16, 1>},
    {EMR_POLYLINETO16,    replayPolylineTo<kPointWidth16>},
    {EMR_POLYPOLYLINE16,  replayPolyPolyline<kPointWidth16>},
};

Replayer replayerOf(u32 type) {
    for (const ReplayEntry& entry : kReplayers) {
        if (entry.type == type) return entry.replay;
    }
    return nullptr;
}

constexpr u32 kStoredHeaderBytes = 8;  // type, body size

u32 replayRecord(EmfSource* source, u32 type, const u8* body, u32 size, FigureSet* set) {
    Replayer replay = replayerOf(type);
    if (!replay) return 0;
    // The stored body becomes the current record; the streamed record's cursor comes back
    // when the scope ends, whatever the replay did.
    StoredBodyScope stored(source, type, body, size);
    return replay(source, set);
}

// Replays every stored record into figures, oldest first; 0 when a record cannot be replayed.
u32 replayPath(EmfSource* source, FigureSet* set) {
    const PathStore& path = source->path;
    // Nothing is stored while the path is replayed, so the block stays where it is.
    for (u32 at = 0; at < path.usedBytes;) {
        const u8* stored = path.pathRecords + at;
        const u32 type = readU32(stored), size = readU32(stored + 4);
        at += kStoredHeaderBytes + size;
        if (!replayRecord(source, type, stored + kStoredHeaderBytes, size, set)) return 0;
    }
    return 1;
}

// Replays the path and draws its figures. The path is discarded whatever happens.
u32 handlePathDraw(EmfSource* source, FigureDrawing drawing) {
    PathStore& path = source->path;
    if (path.inPathBracket) {
        discardPath(source);
        return 0;
    }
    if (!path.pathRecords) return 1;
    FigureSet set(hostOf(source));
    const u32 replayed = replayPath(source, &set);
    discardPath(source);
    return replayed ? drawFigures(source, &set, drawing) : 0;
}

// The bounding box of every point of the figures, corners ordered as mapped rectangles are
// (y up: top above bottom); 0 when there is no point.
u32 figureBounds(const FigureSet* set, Rect* bound) {
    if (!set->points || set->points->count == 0) return 0;
    const Point* p = pointsOf(set->points);
    i32 minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (u32 i = 1; i < set->points->count; ++i) {
        minX = p[i].x < minX ? p[i].x : minX;
        maxX = p[i].x > maxX ? p[i].x : maxX;
        minY = p[i].y < minY ? p[i].y : minY;
        maxY = p[i].y > maxY ? p[i].y : maxY;
    }
    *bound = Rect{minX, maxY, maxX, minY};
    return 1;
}

}  // namespace

void discardPath(EmfSource* source) {
    HostServices* host = hostOf(source);
    if (source->path.pathRecords) host->free(host, source->path.pathRecords);
    source->path.pathRecords = nullptr;
    source->path.usedBytes = 0;
    source->path.capacity = 0;
}

namespace {

constexpr u32 kFirstStoreCapacity = 4096;

u32 failStoring(EmfSource* source) {
    discardPath(source);
    source->path.storeFailed = 1;
    return 0;
}

// Makes room for `more` bytes after the stored ones: 1, or 0 when the size would not fit in
// 32 bits or the host has no memory (the block is then as it was).
u32 reserveStoreBytes(EmfSource* source, u32 more) {
    PathStore& path = source->path;
    if (!path.pathRecords) path.usedBytes = path.capacity = 0;
    if (more > UINT32_MAX - path.usedBytes) return 0;
    const u32 needed = path.usedBytes + more;
    if (needed <= path.capacity) return 1;
    u32 grown = path.capacity < kFirstStoreCapacity ? kFirstStoreCapacity : path.capacity;
    while (grown < needed) grown = grown > UINT32_MAX / 2 ? needed : grown * 2;
    HostServices* host = hostOf(source);
    void* block = host->resize(host, path.pathRecords, grown);
    if (!block) return 0;
    path.pathRecords = static_cast<u8*>(block);
    path.capacity = grown;
    return 1;
}

}  // namespace

u32 storePathRecord(EmfSource* source) {
    PathStore& path = source->path;
    if (path.storeFailed) return 1;
    const u32 type = source->cursor.recordType, size = source->cursor.recordRemaining;
    if (size > UINT32_MAX - kStoredHeaderBytes || !reserveStoreBytes(source, kStoredHeaderBytes)) return failStoring(source);
    const u32 start = path.usedBytes;
    const u32 copied = copyRestOfBody(source, [&](u32 have, u32 n) -> u8* {
        if (!reserveStoreBytes(source, kStoredHeaderBytes + have + n)) return nullptr;
        return path.pathRecords + start + kStoredHeaderBytes + have;
    });
    if (!copied) return failStoring(source);
    u8* header = path.pathRecords + start;
    for (u32 i = 0; i < 4; ++i) {
        header[i] = static_cast<u8>(type >> (8 * i));
        header[4 + i] = static_cast<u8>(size >> (8 * i));
    }
    path.usedBytes = start + kStoredHeaderBytes + size;
    return 1;
}

u32 buildPolyPolylineList(EmfSource* source, u32 pointWidth, FigureSet* set) {
    u32 nPolys = 0;
    HostServices* host = hostOf(source);
    OwnedBlock counts(host, readPolyCounts(source, &nPolys));
    if (!counts) return 0;
    const u32* aPolyCounts = counts.as<u32>();
    for (u32 i = 0; i < nPolys; ++i) {
        if (aPolyCounts[i] > source->cursor.recordRemaining / pointWidth) return 0;
        Point last;
        if (!readFigurePoints(source, set, pointWidth, aPolyCounts[i], true, &last)) return 0;
    }
    return 1;
}

u32 handleBeginPath(EmfSource* source) {
    source->path.inPathBracket = 1;
    source->path.storeFailed = 0;
    return 1;
}

u32 handleEndPath(EmfSource* source) {
    source->path.inPathBracket = 0;
    return 1;
}

u32 handleAbortPath(EmfSource* source) {
    source->path.inPathBracket = 0;
    discardPath(source);
    return 1;
}

// Outside a bracket the record closes nothing: no figure is open there.
u32 handleCloseFigure(EmfSource* source) {
    return source->path.inPathBracket ? storePathRecord(source) : 1;
}

// The path becomes the clip and is used up by it: writers clip with a path and then open the
// next bracket, whose records would otherwise be drawn together with the clip's outline. Inside
// an open bracket the record does nothing.
// The clip rectangle becomes the path's bounding box, combined with the clip in force by iMode
// as a region of one piece would be; a host granted clip shapes gets the path's figures, with
// the fill mode in force.
namespace {

u32 combineClipFigures(EmfSource* source, u32 iMode, const FigureSet& set) {
    const u32 points = set.points->count;
    ClipFigures* figures = allocateClipFigures(source, set.figureCount, points);
    if (!figures) return 0;
    if (set.figureCount) {
        std::memcpy(const_cast<u32*>(clipFigureStarts(figures)), set.starts, 4 * std::size_t{set.figureCount});
    }
    std::memcpy(const_cast<Point*>(clipFigurePoints(figures)), pointsOf(set.points), 8 * std::size_t{points});
    return combineClipShape(source, iMode, figures, source->state.saved.polyFillMode, nullptr);
}

}  // namespace

u32 handleSelectClipPath(EmfSource* source) {
    // Inside an open bracket there is no path to select yet: the bracket goes on.
    if (source->path.inPathBracket) return 1;
    const u8* body = requireBody(source, 4);
    if (!body) {
        discardPath(source);
        return 0;
    }
    const u32 iMode = readU32(body);
    if (!source->path.pathRecords) return 1;
    FigureSet set(hostOf(source));
    const u32 replayed = replayPath(source, &set);
    discardPath(source);
    if (!replayed) return 0;
    Rect bound;
    if (!figureBounds(&set, &bound)) return 1;
    if (clipShapesOn(source) && !combineClipFigures(source, iMode, set)) return 0;
    return combineClip(source, iMode, 1, bound);
}

u32 handleFillPath(EmfSource* source) {
    return handlePathDraw(source, FigureDrawing::Fill);
}
u32 handleStrokeAndFillPath(EmfSource* source) {
    return handlePathDraw(source, FigureDrawing::Outline);
}
u32 handleStrokePath(EmfSource* source) {
    return handlePathDraw(source, FigureDrawing::Stroke);
}

}  // namespace emfsrc
