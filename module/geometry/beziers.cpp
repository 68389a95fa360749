// The Bezier builders: chains of cubic segments from EMR_POLYBEZIER and EMR_POLYBEZIERTO of both widths.
#include "module/frame/frame.h"
#include "module/frame/host_owners.h"
#include "module/geometry/geometry.h"
#include "module/state/state.h"

namespace {

constexpr u32 kBoundsBytes = 16;
constexpr u32 kCountBytes = 4;
// A segment past the first start point is three points: two control points and the end.
constexpr u32 kPointsPerSegment = 3;
constexpr u32 kMaxSegmentCount = (UINT32_MAX - 4) / sizeof(BezierSegment);

// A Bezier list that no object has taken yet.
class OwnedBezierList {
public:
    OwnedBezierList(HostServices* host, BezierList* list) : host_(host), list_(list) {}
    OwnedBezierList(const OwnedBezierList&) = delete;
    OwnedBezierList& operator=(const OwnedBezierList&) = delete;
    ~OwnedBezierList() {
        if (list_) host_->freeBezierList(host_, list_);
    }
    explicit operator bool() const { return list_ != nullptr; }
    BezierList* get() const { return list_; }
    BezierList* release() {
        BezierList* list = list_;
        list_ = nullptr;
        return list;
    }

private:
    HostServices* host_;
    BezierList* list_;
};

// Whether a list of segmentCount segments can be made and the rest of the body holds its
// points; a count that fails this is refused before anything is made for it.
bool segmentsFit(const EmfSource* source, u32 segmentCount, u32 pointWidth, u32 fromCurrentPosition) {
    if (segmentCount == 0 || segmentCount > kMaxSegmentCount) return false;
    std::uint64_t bytes = std::uint64_t{segmentCount} * kPointsPerSegment * pointWidth;
    if (!fromCurrentPosition) bytes += pointWidth;
    return bytes <= source->recordRemaining;
}

const u8* readPointAt(const u8* p, u32 pointWidth, Point* point) {
    return pointWidth == kPointWidth16 ? readPoint16(p, point) : readPoint32(p, point);
}

}  // namespace

GraphicObject* buildBezierObject(EmfSource* source, u32 pointWidth, u32 fromCurrentPosition) {
    // rclBounds, the count and the first three points.
    if (!requireBody(source, kBoundsBytes + kCountBytes + kPointsPerSegment * pointWidth)) return nullptr;
    consumeBody(source, kBoundsBytes);
    u32 count = readU32(source->readPtr);
    consumeBody(source, kCountBytes);
    // Points past the last whole segment are left for the next header read to skip.
    u32 segmentCount;
    if (fromCurrentPosition) {
        if (count < 3) return nullptr;
        segmentCount = count / 3;
    } else {
        if (count < 4) return nullptr;
        segmentCount = (count - 1) / 3;
    }
    if (!segmentsFit(source, segmentCount, pointWidth, fromCurrentPosition)) return nullptr;
    OwnedObject bezier(source, GO_BEZIER);
    if (!bezier) return nullptr;
    BezierList* segments = readBezierList(source, segmentCount, pointWidth, fromCurrentPosition);
    if (!segments) return nullptr;
    bezier.as<GoBezier>()->segments = segments;
    return bezier.release();
}

BezierList* readBezierList(EmfSource* source, u32 segmentCount, u32 pointWidth, u32 fromCurrentPosition) {
    if (!segmentsFit(source, segmentCount, pointWidth, fromCurrentPosition)) return nullptr;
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
        p = readPointAt(p, pointWidth, &segment[k].control1);
        p = readPointAt(p, pointWidth, &segment[k].control2);
        readPointAt(p, pointWidth, &segment[k].end);
        consumeBody(source, segmentBytes);
        mapPoint(source, &segment[k].control1);
        mapPoint(source, &segment[k].control2);
        mapPoint(source, &segment[k].end);
    }
    segment[0].start = start;
    for (u32 k = 1; k < segmentCount; ++k) segment[k].start = segment[k - 1].end;
    if (fromCurrentPosition) source->state.currentPosition = segment[segmentCount - 1].end;
    return list.release();
}
