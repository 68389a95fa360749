// Access to a bitmap's stored bytes in the current record, shared by readDib and the row functions.
#pragma once

#include <cstring>

#include "module/frame/frame.h"

// Up to n bytes of the current record, contiguous at readPtr: refills the buffer once when
// fewer are buffered and returns how many are at hand, never counting a byte beyond the
// record or beyond readEnd. A stored body presented as the current record lies wholly in
// memory, so it is never refilled.
inline u32 dibBytesAtHand(EmfSource* source, u32 n) {
    if (n > source->recordRemaining) n = source->recordRemaining;
    if (n > kReadChunk) n = kReadChunk;
    if (bufferedBodyBytes(source) < n && source->readBuffer) refillBuffer(source);
    u32 have = bufferedBodyBytes(source);
    return have < n ? have : n;
}

inline DibDescriptor* descriptorOf(GoBitmapFields* bitmap) {
    return static_cast<DibDescriptor*>(bitmap->descriptor);
}

// Rows the bitmap stores: |dibHeight| (readDib rejects the one height without a magnitude).
inline i32 storedRowCount(const DibDescriptor* d) {
    return d->dibHeight < 0 ? -d->dibHeight : d->dibHeight;
}

// Starts the next stored row of a bitmap without padding rows: -1 when every stored row is
// out, else the rows still to come after this one. The row is cleared first, so whatever the
// record does not hold stays zero.
inline i32 beginStoredRow(DibDescriptor* d, u8* row) {
    const i32 rows = storedRowCount(d);
    if (d->rowsDelivered >= rows) return -1;
    const i32 result = rows - d->rowsDelivered - 1;
    ++d->rowsDelivered;
    std::memset(row, 0, d->outRowBytes);
    return result;
}
