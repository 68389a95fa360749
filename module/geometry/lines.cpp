// Record handlers and builders for lines, polylines and polygons, and the moves of the current position.
#include "module/record/record.h"
#include "module/record/host_owned.h"
#include "module/geometry/figures.h"
#include "module/geometry/geometry.h"
#include "module/geometry/poly_counts.h"
#include "module/objects/objects.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

// Minimum bodies: rclBounds and the count, or one POINTL.
constexpr u32 kPolyMinimumBody = 20;
constexpr u32 kPointRecordBody = 8;

PointList* readPoints(EmfSource* source, u32 pointWidth, u32 count) {
    return pointWidth == kPointWidth16 ? readPointList16(source, count) : readPointList32(source, count);
}

// An object of the given type holding the record's points: rclBounds, the count, then that
// many points. A count the body cannot hold is refused before anything is made for it.
template <typename Go>
GraphicObject* buildPointsObject(EmfSource* source, u32 pointWidth, u32 type) {
    if (!requireBody(source, kPolyMinimumBody)) return nullptr;
    u32 count = takePolyCount(source);
    if (count > source->cursor.recordRemaining / pointWidth) return nullptr;
    OwnedObject object(source, type);
    if (!object) return nullptr;
    PointList* points = readPoints(source, pointWidth, count);
    if (!points) return nullptr;
    object.as<Go>()->points = points;
    return object.release();
}

// Appends a built object; a failed append destroys it.
u32 queueBuilt(EmfSource* source, GraphicObject* object) {
    OwnedObject owned(hostOf(source), object);
    return appendToQueue(source, owned);
}

// One GO_POLYLINE per polyline of aPolyCounts that has points, each queued as soon as it is
// read; a failure keeps the polylines already queued. A polyline without points draws nothing,
// so a record of a million empty counts makes no object at all.
u32 queuePolylines(EmfSource* source, u32 pointWidth) {
    u32 nPolys = 0;
    HostServices* host = hostOf(source);
    OwnedBlock counts(host, readPolyCounts(source, &nPolys));
    if (!counts) return 0;
    const u32* aPolyCounts = counts.as<u32>();
    for (u32 i = 0; i < nPolys; ++i) {
        if (aPolyCounts[i] > source->cursor.recordRemaining / pointWidth) return 0;
        if (aPolyCounts[i] == 0) continue;
        OwnedObject figure(source, GO_POLYLINE);
        if (!figure) return 0;
        PointList* points = readPoints(source, pointWidth, aPolyCounts[i]);
        if (!points) return 0;
        figure.as<GoPolyline>()->points = points;
        figure.as<GoPolyline>()->zero = 0;
        if (!appendToQueue(source, figure)) return 0;
    }
    return 1;
}

using Builder = GraphicObject* (*)(EmfSource* source, u32 pointWidth);

GraphicObject* buildBezier(EmfSource* source, u32 pointWidth) {
    return buildBezierObject(source, pointWidth, 0);
}
GraphicObject* buildBezierTo(EmfSource* source, u32 pointWidth) {
    return buildBezierObject(source, pointWidth, 1);
}
GraphicObject* buildLineTo(EmfSource* source, u32) {
    return buildLineToObject(source);
}

// A record drawn as one stroked figure: the line attributes when they changed, then the figure.
template <Builder kBuild, u32 kPointWidth>
u32 drawStroked(EmfSource* source) {
    if (!emitPendingLineAttr(source)) return 0;
    return queueBuilt(source, kBuild(source, kPointWidth));
}

template <u32 kPointWidth>
u32 drawPolyPolylineOf(EmfSource* source) {
    return drawPolyPolyline(source, kPointWidth);
}

// Every line record's handler goes through here with its drawing.
u32 lineRecord(EmfSource* source, u32 (*draw)(EmfSource* source)) {
    // Inside a path bracket the record belongs to the path: it is stored before anything is
    // emitted, and drawn when the path is.
    if (source->path.inPathBracket) return storePathRecord(source);
    if (draw(source)) return 1;
    discardPath(source);
    return 0;
}

}  // namespace

u32 readMappedPoint(EmfSource* source, u32 pointWidth, Point* point) {
    const u8* p = requireBody(source, pointWidth);
    if (!p) return 0;
    if (pointWidth == kPointWidth16) {
        readPoint16(p, point);
    } else {
        readPoint32(p, point);
    }
    consumeBody(source, pointWidth);
    mapPoint(source, point);
    return 1;
}

u32 moveToPoint(EmfSource* source) {
    Point p;
    if (!readMappedPoint(source, kPointWidth32, &p)) return 0;
    source->state.currentPosition = p;
    return 1;
}

GraphicObject* buildLineToObject(EmfSource* source) {
    if (!requireBody(source, kPointRecordBody)) return nullptr;
    HostServices* host = hostOf(source);
    OwnedObject line(source, GO_POLYLINE);
    if (!line) return nullptr;
    PointList* points = host->createPointList(host, 2);
    if (!points) return nullptr;
    line.as<GoPolyline>()->points = points;
    line.as<GoPolyline>()->zero = 0;
    Point to;
    if (!readMappedPoint(source, kPointWidth32, &to)) return nullptr;
    pointsOf(points)[0] = source->state.currentPosition;
    pointsOf(points)[1] = to;
    source->state.currentPosition = to;
    return line.release();
}

GraphicObject* buildPolylineObject(EmfSource* source, u32 pointWidth) {
    return buildPointsObject<GoPolyline>(source, pointWidth, GO_POLYLINE);
}

GraphicObject* buildPolylineToObject(EmfSource* source, u32 pointWidth) {
    if (!requireBody(source, kPolyMinimumBody)) return nullptr;
    u32 count = takePolyCount(source);
    // Some records claim more points than their body holds; the figure takes the points that
    // are there, so that no vertex of it is left unwritten.
    u32 held = source->cursor.recordRemaining / pointWidth;
    if (count > held) count = held;
    if (count >= kMaxPointListCount) return nullptr;
    HostServices* host = hostOf(source);
    OwnedObject line(source, GO_POLYLINE);
    if (!line) return nullptr;
    // The size of a body longer than the buffer is only a claim until the stream delivers it:
    // such points are gathered as they arrive, before a list of their count is asked for.
    const bool buffered = count * pointWidth <= bufferedBodyBytes(source);
    OwnedPointList gathered(host, buffered ? nullptr : readPoints(source, pointWidth, count));
    if (!buffered && !gathered) return nullptr;
    PointList* points = host->createPointList(host, count + 1);
    if (!points) return nullptr;
    line.as<GoPolyline>()->points = points;
    Point* vertex = pointsOf(points);
    Point last = source->state.currentPosition;
    vertex[0] = last;
    for (u32 i = 1; i <= count; ++i) {
        if (gathered) {
            last = pointsOf(gathered.get())[i - 1];
        } else if (!readMappedPoint(source, pointWidth, &last)) {
            return nullptr;
        }
        vertex[i] = last;
    }
    // Without a point the record has no end, and the current position stays where it was.
    source->state.currentPosition = last;
    return line.release();
}

u32 drawPolyPolyline(EmfSource* source, u32 pointWidth) {
    if (!emitPendingLineAttr(source)) return 0;
    return queuePolylines(source, pointWidth);
}

u32 drawPolygon(EmfSource* source, u32 pointWidth) {
    if (!emitPendingFillAttr(source)) return 0;
    // The first vertex is not repeated at the end: a GO_POLYGON is closed by definition.
    return queueBuilt(source, buildPointsObject<GoPolygon>(source, pointWidth, GO_POLYGON));
}

// The polygons of the record are one shape: several of them fill as one GO_POLYGON that keeps
// the holes, and an outline is drawn per polygon (drawFigures). Polygons without points add
// nothing; a record without any points draws nothing.
u32 drawPolyPolygon(EmfSource* source, u32 pointWidth) {
    FigureSet set(hostOf(source));
    if (!buildPolyPolylineList(source, pointWidth, &set)) return 0;
    if (set.figureCount == 0) return 1;
    return drawFigures(source, &set, FigureDrawing::Outline);
}

u32 handlePolyBezier(EmfSource* source) {
    return lineRecord(source, drawStroked<buildBezier, kPointWidth32>);
}
u32 handlePolyBezier16(EmfSource* source) {
    return lineRecord(source, drawStroked<buildBezier, kPointWidth16>);
}
u32 handlePolyBezierTo(EmfSource* source) {
    return lineRecord(source, drawStroked<buildBezierTo, kPointWidth32>);
}
u32 handlePolyBezierTo16(EmfSource* source) {
    return lineRecord(source, drawStroked<buildBezierTo, kPointWidth16>);
}
u32 handlePolyline(EmfSource* source) {
    return lineRecord(source, drawStroked<buildPolylineObject, kPointWidth32>);
}
u32 handlePolyline16(EmfSource* source) {
    return lineRecord(source, drawStroked<buildPolylineObject, kPointWidth16>);
}
u32 handlePolylineTo(EmfSource* source) {
    return lineRecord(source, drawStroked<buildPolylineToObject, kPointWidth32>);
}
u32 handlePolylineTo16(EmfSource* source) {
    return lineRecord(source, drawStroked<buildPolylineToObject, kPointWidth16>);
}
u32 handleLineTo(EmfSource* source) {
    return lineRecord(source, drawStroked<buildLineTo, kPointWidth32>);
}
u32 handleMoveToEx(EmfSource* source) {
    return lineRecord(source, moveToPoint);
}
u32 handlePolyPolyline(EmfSource* source) {
    return lineRecord(source, drawPolyPolylineOf<kPointWidth32>);
}
u32 handlePolyPolyline16(EmfSource* source) {
    return lineRecord(source, drawPolyPolylineOf<kPointWidth16>);
}

u32 handlePolygon(EmfSource* source) {
    return drawPolygon(source, kPointWidth32);
}
u32 handlePolygon16(EmfSource* source) {
    return drawPolygon(source, kPointWidth16);
}
u32 handlePolyPolygon(EmfSource* source) {
    return drawPolyPolygon(source, kPointWidth32);
}
u32 handlePolyPolygon16(EmfSource* source) {
    return drawPolyPolygon(source, kPointWidth16);
}

}  // namespace emfsrc
