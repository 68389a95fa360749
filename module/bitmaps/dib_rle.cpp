// Row functions of run-length encoded bitmaps (BI_RLE8, BI_RLE4), decoded one row per call.
#include <cstring>

#include "module/bitmaps/bitmaps.h"
#include "module/bitmaps/dib_input.h"

namespace emfsrc {

namespace {

// Writes one pixel of a row of packed nibbles, high nibble first.
void putNibble(u8* row, u32 x, u32 value) {
    u8& b = row[x / 2];
    b = x & 1 ? static_cast<u8>((b & 0xF0) | (value & 15)) : static_cast<u8>((b & 0x0F) | (value & 15) << 4);
}

// Follows the decoding position x across a stored row and writes the pixels that fall inside
// the delivered columns: runs that reach past the end of the row are clipped there. Without a
// row (a row passed over in front of a cut-out) nothing is written.
struct RowWriter {
    u8* row;
    const DibDescriptor* d;
    u32 width;
    u32 x;
    bool nibbles;

    void put(u32 value) {
        if (x >= width) return;
        const u32 first = d->firstColumn;
        if (row && x >= first && x - first < d->columns) {
            const u32 at = d->mirrorColumns ? d->columns - 1 - (x - first) : x - first;
            if (nibbles) {
                putNibble(row, at, value);
            } else {
                row[at] = static_cast<u8>(value);
            }
        }
        ++x;
    }
    void move(u32 dx) { x = dx < width - x ? x + dx : width; }
};

// Decodes the next stored row of one-byte (RLE8) or nibble (RLE4) pixels into row (or into
// nothing when row is null). Returns false when the bitmap ends with this row.
template <bool kNibbles>
bool decodeRow(DibDescriptor* d, u8* row) {
    EmfSource* source = d->source;
    // A delta that moved down by several rows leaves whole rows at index 0, the background.
    if (d->blankRows > 0) {
        --d->blankRows;
        return true;
    }
    RowWriter out{row, d, static_cast<u32>(d->dibWidth), 0, kNibbles};
    out.move(d->startColumn);
    d->startColumn = 0;
    for (;;) {
        // A record that ends inside a row leaves the rest of the row zero.
        if (bodyBytesAtHand(source, 2) < 2) return true;
        const u32 k = source->cursor.readPtr[0];
        const u32 v = source->cursor.readPtr[1];
        consumeBody(source, 2);
        if (k > 0) {
            for (u32 i = 0; i < k && out.x < out.width; ++i) {
                out.put(kNibbles ? (i & 1 ? v & 15 : v >> 4) : v);
            }
            continue;
        }
        switch (v) {
        case 0:  // end of line
            return true;
        case 1:  // end of bitmap
            return false;
        case 2: {
            // Delta: the position moves right by dx and up by dy rows; the pixels passed over
            // stay at index 0. Moving up ends this row.
            if (bodyBytesAtHand(source, 2) < 2) return true;
            const u32 dx = source->cursor.readPtr[0];
            const u32 dy = source->cursor.readPtr[1];
            consumeBody(source, 2);
            out.move(dx);
            if (dy == 0) break;
            d->blankRows = static_cast<i32>(dy - 1);
            d->startColumn = out.x;
            return true;
        }
        default: {
            // Absolute run of v pixels, padded to a whole number of 16-bit words.
            const u32 dataBytes = kNibbles ? (v + 1) / 2 : v;
            const u32 stored = dataBytes + (dataBytes & 1);
            const u32 n = bodyBytesAtHand(source, stored);
            const u8* data = source->cursor.readPtr;
            const u32 available = n < dataBytes ? n : dataBytes;
            for (u32 i = 0; i < v && out.x < out.width; ++i) {
                const u32 at = kNibbles ? i / 2 : i;
                if (at >= available) break;
                out.put(kNibbles ? (i & 1 ? data[at] & 15 : data[at] >> 4) : data[at]);
            }
            consumeBody(source, n);
            if (n < stored) return true;
            break;
        }
        }
    }
}

template <bool kNibbles>
i32 rleRow(GoBitmapFields* bitmap, u8* row) {
    DibDescriptor* d = descriptorOf(bitmap);
    if (!d) return -1;
    while (d->skipRows > 0) {
        --d->skipRows;
        if (!decodeRow<kNibbles>(d, nullptr)) {
            d->skipRows = 0;
            d->rowsDelivered = storedRowCount(d);
        }
    }
    const i32 result = beginStoredRow(d, row);
    if (result < 0) return -1;
    if (!decodeRow<kNibbles>(d, row)) d->rowsDelivered = storedRowCount(d);
    return result;
}

}  // namespace

i32 rowRle8(GoBitmapFields* bitmap, u8* row) {
    return rleRow<false>(bitmap, row);
}

i32 rowRle4(GoBitmapFields* bitmap, u8* row) {
    return rleRow<true>(bitmap, row);
}

}  // namespace emfsrc
