// Path brackets: storing the line records of an open bracket and replaying them as figures.
#include "module/geometry/figures.h"
#include "module/geometry/geometry.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 kBoundsBytes = 16;
constexpr u32 kPolyMinimumBody = 20;      // rclBounds, count
constexpr u32 kPolyPolyMinimumBody = 24;  // rclBounds, nPolys, cptl
constexpr u32 kPointRecordBody = 8;

u32 takeCount(EmfSource* source) {
    consumeBody(source, kBoundsBytes);
    u32 count = readU32(source->cursor.readPtr);
    consumeBody(source, 4);
    return count;
}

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
    u32 count = takeCount(source);
    if (count > source->cursor.recordRemaining / kPointWidth) return 0;
    Point last;
    return readFigurePoints(source, set, kPointWidth, count, true, &last);
}

template <u32 kPointWidth>
u32 replayPolylineTo(EmfSource* source, FigureSet* set) {
    if (!requireBody(source, kPolyMinimumBody)) return 0;
    u32 count = takeCount(source);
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
    OwnedObject bezier(host, buildBezierObject(source, kPointWidth, kFromCurrentPosition));
    if (!bezier) return 0;
    OwnedPointList flat(host, host->flattenBezier(host, &bezier.as<GoBezier>()->segments));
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

u32 replayRecord(EmfSource* source, const PathRecord* record, FigureSet* set) {
    Replayer replay = replayerOf(record->storedType);
    if (!replay) return 0;
    // The stored body becomes the current record; the streamed record's cursor comes back
    // when the scope ends, whatever the replay did.
    StoredBodyScope stored(source, record->storedType, record->body, record->bodySize);
    return replay(source, set);
}

// Replays every stored record into figures, oldest first, and draws them. The path is
// discarded whatever happens.
u32 handlePathDraw(EmfSource* source, FigureDrawing drawing) {
    PathStore& path = source->path;
    if (path.inPathBracket) {
        discardPath(source);
        return 0;
    }
    if (!path.pathRecords) return 1;
    FigureSet set(hostOf(source));
    for (const PathRecord* record = path.pathRecords; record; record = record->next) {
        if (!replayRecord(source, record, &set)) {
            discardPath(source);
            return 0;
        }
    }
    discardPath(source);
    return drawFigures(source, &set, drawing);
}

}  // namespace

void discardPath(EmfSource* source) {
    HostServices* host = hostOf(source);
    PathRecord* record = source->path.pathRecords;
    while (record) {
        PathRecord* next = record->next;
        if (record->body) host->free(host, record->body);
        host->free(host, record);
        record = next;
    }
    source->path.pathRecords = nullptr;
    source->path.lastRecord = nullptr;
}

namespace {

u32 failStoring(EmfSource* source) {
    discardPath(source);
    source->path.storeFailed = 1;
    return 0;
}

}  // namespace

u32 storePathRecord(EmfSource* source) {
    if (source->path.storeFailed) return 1;
    HostServices* host = hostOf(source);
    OwnedBlock node(host, host->allocate(host, sizeof(PathRecord)));
    if (!node) return failStoring(source);
    PathRecord* record = node.as<PathRecord>();
    record->storedType = source->cursor.recordType;
    record->bodySize = source->cursor.recordRemaining;
    record->body = nullptr;
    record->next = nullptr;
    if (record->bodySize > 0) {
        record->body = gatherRecordBody(source);
        if (!record->body) return failStoring(source);
    }
    // The newest record is kept at hand, so that storing never walks the list.
    PathStore& path = source->path;
    if (path.pathRecords) {
        path.lastRecord->next = record;
    } else {
        path.pathRecords = record;
    }
    path.lastRecord = static_cast<PathRecord*>(node.release());
    return 1;
}

u32 buildPolyPolylineList(EmfSource* source, u32 pointWidth, FigureSet* set) {
    if (!requireBody(source, kPolyPolyMinimumBody)) return 0;
    u32 nPolys = takeCount(source);
    consumeBody(source, 4);  // cptl
    HostServices* host = hostOf(source);
    OwnedBlock counts(host, readU32Array(source, nPolys));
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
