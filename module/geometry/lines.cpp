// Record handlers and builders for lines, polylines and polygons, and the moves of the current position.
#include "module/frame/frame.h"
#include "module/frame/host_owners.h"
#include "module/geometry/geometry.h"
#include "module/objects/objects.h"
#include "module/state/state.h"

namespace {

constexpr u32 EMR_POLYBEZIER = 2;
constexpr u32 EMR_POLYLINE = 4;
constexpr u32 EMR_POLYBEZIERTO = 5;
constexpr u32 EMR_POLYLINETO = 6;
constexpr u32 EMR_POLYPOLYLINE = 7;
constexpr u32 EMR_MOVETOEX = 27;
constexpr u32 EMR_LINETO = 54;
constexpr u32 EMR_POLYBEZIER16 = 85;
constexpr u32 EMR_POLYGON16 = 86;
constexpr u32 EMR_POLYLINE16 = 87;
constexpr u32 EMR_POLYBEZIERTO16 = 88;
constexpr u32 EMR_POLYLINETO16 = 89;
constexpr u32 EMR_POLYPOLYLINE16 = 90;
constexpr u32 EMR_POLYPOLYGON16 = 91;

// Minimum bodies: rclBounds and the count (a poly-poly record also has cptl), or one POINTL.
constexpr u32 kBoundsBytes = 16;
constexpr u32 kPolyMinimumBody = 20;
constexpr u32 kPolyPolyMinimumBody = 24;
constexpr u32 kPointRecordBody = 8;

// Skips rclBounds and takes the count after it; the size guard has made both available.
u32 takeCount(EmfSource* source) {
    consumeBody(source, kBoundsBytes);
    u32 count = readU32(source->readPtr);
    consumeBody(source, 4);
    return count;
}

PointList* readPoints(EmfSource* source, u32 pointWidth, u32 count) {
    return pointWidth == kPointWidth16 ? readPointList16(source, count) : readPointList32(source, count);
}

// Appends a built object; a failed append destroys it.
u32 queueBuilt(EmfSource* source, GraphicObject* object) {
    if (!object) return 0;
    HostServices* host = hostOf(source);
    if (!host->appendObject(host, &source->outputQueue, object, -1)) {
        host->destroyObject(host, object);
        return 0;
    }
    return 1;
}

// The records drawn as one stroked figure: the line attributes when they changed, then the
// figure.
u32 drawStroked(EmfSource* source, u32 type) {
    if (!emitPendingLineAttr(source)) return 0;
    GraphicObject* built = nullptr;
    switch (type) {
    case EMR_POLYBEZIER: built = buildBezierObject(source, kPointWidth32, 0); break;
    case EMR_POLYBEZIER16: built = buildBezierObject(source, kPointWidth16, 0); break;
    case EMR_POLYBEZIERTO: built = buildBezierObject(source, kPointWidth32, 1); break;
    case EMR_POLYBEZIERTO16: built = buildBezierObject(source, kPointWidth16, 1); break;
    case EMR_POLYLINE: built = buildPolylineObject(source, kPointWidth32); break;
    case EMR_POLYLINE16: built = buildPolylineObject(source, kPointWidth16); break;
    case EMR_POLYLINETO: built = buildPolylineToObject(source, kPointWidth32); break;
    case EMR_POLYLINETO16: built = buildPolylineToObject(source, kPointWidth16); break;
    case EMR_LINETO: built = buildLineToObject(source); break;
    default: break;
    }
    return queueBuilt(source, built);
}

u32 drawLineRecord(EmfSource* source) {
    switch (source->recordType) {
    case EMR_MOVETOEX: return handleMoveTo(source);
    case EMR_POLYPOLYLINE: return handlePolyPolyline(source, kPointWidth32);
    case EMR_POLYPOLYLINE16: return handlePolyPolyline(source, kPointWidth16);
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16:
    case EMR_POLYBEZIERTO:
    case EMR_POLYBEZIERTO16:
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYLINETO:
    case EMR_POLYLINETO16:
    case EMR_LINETO: return drawStroked(source, source->recordType);
    default: return 0;
    }
}

// One figure of the given type per count of aPolyCounts, each queued as soon as it is read;
// a failure keeps the figures already queued.
u32 queuePolyFigures(EmfSource* source, u32 pointWidth, u32 type) {
    if (!requireBody(source, kPolyPolyMinimumBody)) return 0;
    u32 nPolys = takeCount(source);
    consumeBody(source, 4);  // cptl: the counts alone say how many points follow
    HostServices* host = hostOf(source);
    OwnedBlock counts(host, readU32Array(source, nPolys));
    if (!counts) return 0;
    const u32* aPolyCounts = counts.as<u32>();
    for (u32 i = 0; i < nPolys; ++i) {
        if (aPolyCounts[i] > source->recordRemaining / pointWidth) return 0;
        OwnedObject figure(source, type);
        if (!figure) return 0;
        PointList* points = readPoints(source, pointWidth, aPolyCounts[i]);
        if (!points) return 0;
        if (type == GO_POLYLINE) {
            figure.as<GoPolyline>()->points = points;
            figure.as<GoPolyline>()->zero = 0;
        } else {
            figure.as<GoPolygon>()->points = points;
        }
        if (!appendToQueue(source, figure)) return 0;
    }
    return 1;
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

u32 handleLineRecord(EmfSource* source) {
    // Inside a path bracket (source->path.inPathBracket) these records belong to the path:
    // the path store is to take a copy of the record here, before anything is emitted, and
    // return its result. Until it does, they are drawn as outside a bracket.
    if (drawLineRecord(source)) return 1;
    discardPath(source);
    return 0;
}

u32 handleMoveTo(EmfSource* source) {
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
    if (!requireBody(source, kPolyMinimumBody)) return nullptr;
    u32 count = takeCount(source);
    // A count the body cannot hold is refused before anything is made for it.
    if (count > source->recordRemaining / pointWidth) return nullptr;
    OwnedObject line(source, GO_POLYLINE);
    if (!line) return nullptr;
    PointList* points = readPoints(source, pointWidth, count);
    if (!points) return nullptr;
    line.as<GoPolyline>()->points = points;
    return line.release();
}

GraphicObject* buildPolylineToObject(EmfSource* source, u32 pointWidth) {
    if (!requireBody(source, kPolyMinimumBody)) return nullptr;
    u32 count = takeCount(source);
    // Some records claim more points than their body holds; the figure takes the points that
    // are there, so that no vertex of it is left unwritten.
    u32 held = source->recordRemaining / pointWidth;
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

u32 handlePolyPolyline(EmfSource* source, u32 pointWidth) {
    if (!emitPendingLineAttr(source)) return 0;
    return queuePolyFigures(source, pointWidth, GO_POLYLINE);
}

u32 handlePolygon(EmfSource* source, u32 pointWidth) {
    if (!emitPendingFillAttr(source)) return 0;
    if (!requireBody(source, kPolyMinimumBody)) return 0;
    u32 count = takeCount(source);
    if (count > source->recordRemaining / pointWidth) return 0;
    OwnedObject polygon(source, GO_POLYGON);
    if (!polygon) return 0;
    // The first vertex is not repeated at the end: a GO_POLYGON is closed by definition.
    PointList* points = readPoints(source, pointWidth, count);
    if (!points) return 0;
    polygon.as<GoPolygon>()->points = points;
    return appendToQueue(source, polygon);
}

u32 handlePolyPolygon(EmfSource* source, u32 pointWidth) {
    if (!emitPendingFillAttr(source)) return 0;
    return queuePolyFigures(source, pointWidth, GO_POLYGON);
}

u32 handlePolygon(EmfSource* source) {
    return handlePolygon(source, source->recordType == EMR_POLYGON16 ? kPointWidth16 : kPointWidth32);
}

u32 handlePolyPolygon(EmfSource* source) {
    return handlePolyPolygon(source, source->recordType == EMR_POLYPOLYGON16 ? kPointWidth16 : kPointWidth32);
}
