// Access to a bitmap's stored bytes in the current record, shared by readDib and the row functions.
#pragma once

#include <cstring>

#include "module/bitmaps/dib_scratch.h"
#include "module/record/record.h"

namespace emfsrc {

// Indexed pixel x of a row of 1, 4 or 8 bits a pixel, packed from the high bits of each byte.
inline u32 indexAt(const u8* row, u32 x, u32 bits) {
    const u32 bit = x * bits;
    return (row[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1);
}

inline DibDescriptor* descriptorOf(GoBitmapFields* bitmap) {
    return static_cast<DibDescriptor*>(bitmap->descriptor);
}

// Stored rows the bitmap delivers: |dibHeight|, or the rows of the cut-out.
inline i32 storedRowCount(const DibDescriptor* d) {
    return d->rows;
}

// Passes over the stored rows in front of a cut-out, each inRowBytes long; a record that ends
// first simply has nothing more to deliver.
inline void passUncompressedRows(DibDescriptor* d) {
    EmfSource* source = d->source;
    while (d->skipRows > 0) {
        --d->skipRows;
        const u32 n = bodyBytesAtHand(source, d->inRowBytes);
        consumeBody(source, n);
        if (n < d->inRowBytes) d->skipRows = 0;
    }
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

}  // namespace emfsrc
