// The Bezier builders: chains of cubic segments from EMR_POLYBEZIER and EMR_POLYBEZIERTO of both widths.
#include "module/record/record.h"
#include "module/record/host_owned.h"
#include "module/geometry/geometry.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 kBoundsBytes = 16;
constexpr u32 kCountBytes = 4;
// A segment past the first start point is three points: two control points and the end.
constexpr u32 kPointsPerSegment = 3;
constexpr u32 kMaxSegmentCount = (UINT32_MAX - 4) / sizeof(BezierSegment);

// Whether a list of segmentCount segments can be made and the rest of the body holds its
// points; a count that fails this is refused before anything is made for it.
bool segmentsFit(const EmfSource* source, u32 segmentCount, u32 pointWidth, u32 fromCurrentPosition) {
    if (segmentCount == 0 || segmentCount > kMaxSegmentCount) return false;
    std::uint64_t bytes = std::uint64_t{segmentCount} * kPointsPerSegment * pointWidth;
    if (!fromCurrentPosition) bytes += pointWidth;
    return bytes <= source->cursor.recordRemaining;
}

const u8* readPointAt(const u8* p, u32 pointWidth, Point* point) {
    return pointWidth == kPointWidth16 ? readPoint16(p, point) : readPoint32(p, point);
}

// The segments of a body longer than the buffer. Its size is only a claim until the stream
// delivers it, so its points are gathered (mapped) as they arrive, and the list is asked for
// only once all of them are there.
BezierList* readLongBezierList(EmfSource* source, u32 segmentCount, u32 pointWidth, u32 fromCurrentPosition) {
    HostServices* host = hostOf(source);
    const u32 lead = fromCurrentPosition ? 0 : 1;
    const u32 pointCount = segmentCount * kPointsPerSegment + lead;
    OwnedPointList gathered(host, pointWidth == kPointWidth16 ? readPointList16(source, pointCount)
                                                              : readPointList32(source, pointCount));
    if (!gathered) return nullptr;
    BezierList* list = host->createBezierList(host, segmentCount);
    if (!list) return nullptr;
    const Point* p = pointsOf(gathered.get());
    BezierSegment* segment = segmentsOf(list);
    Point start = fromCurrentPosition ? source->state.currentPosition : p[0];
    for (u32 k = 0; k < segmentCount; ++k) {
        const Point* q = p + lead + k * kPointsPerSegment;
        segment[k] = BezierSegment{start, q[0], q[1], q[2]};
        start = q[2];
    }
    if (fromCurrentPosition) source->state.currentPosition = start;
    return list;
}

}  // namespace

u32 takeSegmentCount(EmfSource* source, u32 pointWidth, u32 fromCurrentPosition) {
    // rclBounds, the count and the first three points.
    if (!requireBody(source, kBoundsBytes + kCountBytes + kPointsPerSegment * pointWidth)) return 0;
    consumeBody(source, kBoundsBytes);
    u32 count = readU32(source->cursor.readPtr);
    consumeBody(source, kCountBytes);
    // Points past the last whole segment are left for the next header read to skip.
    u32 segmentCount;
    if (fromCurrentPosition) {
        if (count < 3) return 0;
        segmentCount = count / 3;
    } else {
        if (count < 4) return 0;
        segmentCount = (count - 1) / 3;
    }
    return segmentsFit(source, segmentCount, pointWidth, fromCurrentPosition) ? segmentCount : 0;
}

GraphicObject* buildBezierObject(EmfSource* source, u32 pointWidth, u32 fromCurrentPosition) {
    const u32 segmentCount = takeSegmentCount(source, pointWidth, fromCurrentPosition);
    if (segmentCount == 0) return nullptr;
    OwnedObject bezier(source, GO_BEZIER);
    if (!bezier) return nullptr;
    BezierList* segments = readBezierList(source, segmentCount, pointWidth, fromCurrentPosition);
    if (!segments) return nullptr;
    bezier.as<GoBezier>()->segments = segments;
    return bezier.release();
}

BezierList* readBezierList(EmfSource* source, u32 segmentCount, u32 pointWidth, u32 fromCurrentPosition) {
    if (!segmentsFit(source, segmentCount, pointWidth, fromCurrentPosition)) return nullptr;
    const u32 pointCount = segmentCount * kPointsPerSegment + (fromCurrentPosition ? 0 : 1);
    if (pointCount * pointWidth > bufferedBodyBytes(source)) {
        return readLongBezierList(source, segmentCount, pointWidth, fromCurrentPosition);
    }
    HostServices* host = hostOf(source);
    OwnedBezierList list(host, host->createBezierList(host, segmentCount));
    if (!list) return nullptr;
    BezierSegment* segment = segmentsOf(list.get());

    Point start = source->state.currentPosition;
    if (!fromCurrentPosition && !readMappedPoint(source, pointWidth, &start)) return nullptr;
    const u32 segmentBytes = kPointsPerSegment * pointWidth;
    for (u32 k = 0; k < segmentCount; ++k) {
        const u8* p = requireBody(source, segmentBytes);
        if (!p) return nullptr;
        Point q[kPointsPerSegment];
        p = readPointAt(p, pointWidth, &q[0]);
        p = readPointAt(p, pointWidth, &q[1]);
        readPointAt(p, pointWidth, &q[2]);
        consumeBody(source, segmentBytes);
        mapPoints(source, q, kPointsPerSegment);
        segment[k].control1 = q[0];
        segment[k].control2 = q[1];
        segment[k].end = q[2];
    }
    segment[0].start = start;
    for (u32 k = 1; k < segmentCount; ++k) segment[k].start = segment[k - 1].end;
    if (fromCurrentPosition) source->state.currentPosition = segment[segmentCount - 1].end;
    return list.release();
}

}  // namespace emfsrc
