// Readers of the current record's body: arrays, stored points, whole bodies, floats.
#include <cstring>

#include "module/record/host_owned.h"
#include "module/record/record.h"

namespace emfsrc {

namespace {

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
        const u8* item = requireBody(source, kItemBytes);
        if (!item) return nullptr;
        if (i == capacity) {
            u32 grown = capacity < kFirstGrowingItems ? kFirstGrowingItems : capacity * 2;
            if (grown > n || grown < capacity) grown = n;
            void* larger = host->resize(host, block.get(), grown * kStoredBytes);
            if (!larger) return nullptr;
            block.resized(larger);
            capacity = grown;
        }
        store(item, block.as<u8>() + std::size_t{i} * kStoredBytes);
        consumeBody(source, kItemBytes);
    }
    return static_cast<u8*>(block.release());
}

template <const u8* (*ReadOne)(const u8*, Point*), u32 kItemBytes>
PointList* readPoints(EmfSource* source, u32 n) {
    // A count the record cannot hold is refused before anything is allocated for it.
    if (n > kMaxPointListCount || n > source->cursor.recordRemaining / kItemBytes) return nullptr;
    HostServices* host = hostOf(source);
    auto readOne = [](const u8* bytes, u8* slot) {
        Point p;
        ReadOne(bytes, &p);
        std::memcpy(slot, &p, sizeof p);
    };
    if (n * kItemBytes > bufferedBodyBytes(source)) {
        OwnedBlock gathered(host, readGrowing<kItemBytes, sizeof(Point)>(source, n, readOne));
        if (!gathered) return nullptr;
        PointList* list = host->createPointList(host, n);
        if (list) std::memcpy(pointsOf(list), gathered.get(), std::size_t{n} * sizeof(Point));
        return list;
    }
    PointList* list = host->createPointList(host, n);
    if (!list) return nullptr;
    Point* points = pointsOf(list);
    for (u32 i = 0; i < n; ++i) {
        readOne(source->cursor.readPtr, reinterpret_cast<u8*>(points + i));
        consumeBody(source, kItemBytes);
    }
    return list;
}

}  // namespace

u32* readU32Array(EmfSource* source, u32 n) {
    if (n > UINT32_MAX / 4 || n > source->cursor.recordRemaining / 4) return nullptr;
    auto copyValue = [](const u8* bytes, u8* slot) {
        u32 v = readU32(bytes);
        std::memcpy(slot, &v, 4);
    };
    if (4 * n > bufferedBodyBytes(source)) return reinterpret_cast<u32*>(readGrowing<4, 4>(source, n, copyValue));
    HostServices* host = hostOf(source);
    auto* values = static_cast<u32*>(host->allocate(host, 4 * n));
    if (!values) return nullptr;
    for (u32 i = 0; i < n; ++i) {
        copyValue(source->cursor.readPtr, reinterpret_cast<u8*>(values + i));
        consumeBody(source, 4);
    }
    return values;
}

PointList* readStoredPointList(EmfSource* source, u32 n, u32 pointWidth) {
    return pointWidth == kPointWidth16 ? readPoints<readPoint16, kPointWidth16>(source, n)
                                       : readPoints<readPoint32, kPointWidth32>(source, n);
}

// The block grows with the bytes that actually arrive, so a record that claims more than the
// stream holds costs no more memory than the stream delivers.
u8* gatherRecordBody(EmfSource* source) {
    return gatherRecordBodyAfter(source, 0);
}

u8* gatherRecordBodyAfter(EmfSource* source, u32 prefix) {
    HostServices* host = hostOf(source);
    if (source->cursor.recordRemaining > UINT32_MAX - prefix) return nullptr;
    const u32 size = prefix + source->cursor.recordRemaining;
    u32 capacity = size - prefix < kReadChunk ? size : prefix + kReadChunk;
    OwnedBlock block(host, host->allocate(host, capacity));
    if (!block) return nullptr;
    const u32 copied = copyRestOfBody(source, [&](u32 bodyHave, u32 n) -> u8* {
        const u32 have = prefix + bodyHave;
        if (n > capacity - have) {
            u32 grown = capacity > size - capacity ? size : 2 * capacity;
            if (grown < have + n) grown = have + n;
            void* moved = host->resize(host, block.get(), grown);
            if (!moved) return nullptr;
            block.resized(moved);
            capacity = grown;
        }
        return block.as<u8>() + have;
    });
    return copied ? static_cast<u8*>(block.release()) : nullptr;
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

}  // namespace emfsrc
