// Readers of record fields: single values at a byte pointer and arrays pulled from the current record.
#include <cstring>

#include "module/frame/frame.h"
#include "module/frame/host_owners.h"
#include "module/state/state.h"

namespace {

// Makes k more bytes of the current record available at readPtr; false when the record or
// the stream has no more.
bool nextItemReady(EmfSource* source, u32 k) {
    if (source->recordRemaining < k) return false;
    if (source->readEnd - source->readPtr < static_cast<long>(k) && refillBuffer(source) < k) return false;
    return true;
}

// Items of a record larger than the read buffer are gathered into a block that grows with the
// bytes that actually arrive: such a record's size is only a claim until the stream delivers
// it, and a 40-byte file claiming a 2 GB polygon must not make the reader allocate 2 GB.
constexpr u32 kFirstGrowingItems = 4096;

// Reads n items of kItemBytes each, storing kStoredBytes per item through store(bytes, slot);
// returns a host block (offset 16/24) holding all n, or null when the record or the stream
// ends first or the host has no memory (the items read so far stay consumed).
template <u32 kItemBytes, u32 kStoredBytes, typename Store>
u8* readGrowing(EmfSource* source, u32 n, Store store) {
    HostServices* host = hostOf(source);
    OwnedBlock block(host, nullptr);
    u32 capacity = 0;
    for (u32 i = 0; i < n; ++i) {
        if (!nextItemReady(source, kItemBytes)) return nullptr;
        if (i == capacity) {
            u32 grown = capacity < kFirstGrowingItems ? kFirstGrowingItems : capacity * 2;
            if (grown > n || grown < capacity) grown = n;
            void* larger = host->resize(host, block.get(), grown * kStoredBytes);
            if (!larger) return nullptr;
            block.resized(larger);
            capacity = grown;
        }
        store(source->readPtr, block.as<u8>() + std::size_t{i} * kStoredBytes);
        consumeBody(source, kItemBytes);
    }
    return static_cast<u8*>(block.release());
}

template <const u8* (*ReadOne)(const u8*, Point*), u32 kItemBytes>
PointList* readPointList(EmfSource* source, u32 n) {
    // A count the record cannot hold is refused before anything is allocated for it.
    if (n > kMaxPointListCount || n > source->recordRemaining / kItemBytes) return nullptr;
    HostServices* host = hostOf(source);
    auto readMapped = [source](const u8* bytes, u8* slot) {
        Point p;
        ReadOne(bytes, &p);
        mapPoint(source, &p);
        std::memcpy(slot, &p, sizeof p);
    };
    if (n * kItemBytes > bufferedBodyBytes(source)) {
        OwnedBlock gathered(host, readGrowing<kItemBytes, sizeof(Point)>(source, n, readMapped));
        if (!gathered) return nullptr;
        PointList* list = host->createPointList(host, n);
        if (list) std::memcpy(pointsOf(list), gathered.get(), std::size_t{n} * sizeof(Point));
        return list;
    }
    PointList* list = host->createPointList(host, n);
    if (!list) return nullptr;
    Point* points = pointsOf(list);
    for (u32 i = 0; i < n; ++i) {
        readMapped(source->readPtr, reinterpret_cast<u8*>(points + i));
        consumeBody(source, kItemBytes);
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
    auto copyValue = [](const u8* bytes, u8* slot) {
        u32 v = readU32(bytes);
        std::memcpy(slot, &v, 4);
    };
    if (4 * n > bufferedBodyBytes(source)) return reinterpret_cast<u32*>(readGrowing<4, 4>(source, n, copyValue));
    HostServices* host = hostOf(source);
    auto* values = static_cast<u32*>(host->allocate(host, 4 * n));
    if (!values) return nullptr;
    for (u32 i = 0; i < n; ++i) {
        copyValue(source->readPtr, reinterpret_cast<u8*>(values + i));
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
