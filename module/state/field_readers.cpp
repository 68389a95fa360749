// Readers of record fields: single values at a byte pointer and arrays pulled from the current record.
#include <cstring>

#include "module/frame/frame.h"
#include "module/state/state.h"

namespace {

// Makes k more bytes of the current record available at readPtr; false when the record or
// the stream has no more.
bool nextItemReady(EmfSource* source, u32 k) {
    if (source->recordRemaining < k) return false;
    if (source->readEnd - source->readPtr < static_cast<long>(k) && refillBuffer(source) < k) return false;
    return true;
}

template <const u8* (*ReadOne)(const u8*, Point*), u32 kItemBytes>
PointList* readPointList(EmfSource* source, u32 n) {
    // A count the record cannot hold is refused before anything is allocated for it.
    if (n > kMaxPointListCount || n > source->recordRemaining / kItemBytes) return nullptr;
    HostServices* host = hostOf(source);
    PointList* list = host->createPointList(host, n);
    if (!list) return nullptr;
    Point* points = pointsOf(list);
    for (u32 i = 0; i < n; ++i) {
        if (!nextItemReady(source, kItemBytes)) {
            host->freePointList(host, list);
            return nullptr;
        }
        Point p;
        ReadOne(source->readPtr, &p);
        consumeBody(source, kItemBytes);
        mapPoint(source, &p);
        points[i] = p;
    }
    return list;
}

}  // namespace

i32 readS16(const u8* p) {
    i32 v = static_cast<i32>(readU16(p));
    return v > 32767 ? v - 65536 : v;
}

const u8* readPoint16(const u8* p, Point* point) {
    point->x = readS16(p);
    point->y = readS16(p + 2);
    return p + 4;
}

const u8* readPoint32(const u8* p, Point* point) {
    point->x = readI32(p);
    point->y = readI32(p + 4);
    return p + 8;
}

const u8* readRect32(const u8* p, Rect* rect) {
    rect->left = readI32(p);
    rect->top = readI32(p + 4);
    rect->right = readI32(p + 8);
    rect->bottom = readI32(p + 12);
    return p + 16;
}

double readFloat(const EmfSource* source, const u8* p) {
    u8 bytes[4] = {p[0], p[1], p[2], p[3]};
    if (source->floatByteOrder == 1) {
        bytes[0] = p[3];
        bytes[1] = p[2];
        bytes[2] = p[1];
        bytes[3] = p[0];
    }
    float value;
    std::memcpy(&value, bytes, 4);
    return value;
}

u32* readU32Array(EmfSource* source, u32 n) {
    if (n > UINT32_MAX / 4 || n > source->recordRemaining / 4) return nullptr;
    HostServices* host = hostOf(source);
    auto* values = static_cast<u32*>(host->allocate(host, 4 * n));
    if (!values) return nullptr;
    for (u32 i = 0; i < n; ++i) {
        if (!nextItemReady(source, 4)) {
            host->free(host, values);
            return nullptr;
        }
        values[i] = readU32(source->readPtr);
        consumeBody(source, 4);
    }
    return values;
}

PointList* readPointList16(EmfSource* source, u32 n) {
    return readPointList<readPoint16, 4>(source, n);
}

PointList* readPointList32(EmfSource* source, u32 n) {
    return readPointList<readPoint32, 8>(source, n);
}
