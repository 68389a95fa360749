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

// Writes pixel x of a row when it lies inside the row's width: runs that reach past the
// end of the row are clipped there.
struct RowWriter {
    u8* row;
    u32 width;
    u32 x;
    bool nibbles;

    void put(u32 value) {
        if (x >= width) return;
        if (nibbles) {
            putNibble(row, x, value);
        } else {
            row[x] = static_cast<u8>(value);
        }
        ++x;
    }
};

// Decodes the next row of one-byte (RLE8) or nibble (RLE4) pixels.
template <bool kNibbles>
i32 decodeRow(GoBitmapFields* bitmap, u8* row) {
    DibDescriptor* d = descriptorOf(bitmap);
    if (!d) return -1;
    EmfSource* source = d->source;
    const i32 result = beginStoredRow(d, row);
    if (result < 0) return -1;
    RowWriter out{row, static_cast<u32>(d->dibWidth), 0, kNibbles};
    for (;;) {
        // A record that ends inside a row leaves the rest of the row zero.
        if (bodyBytesAtHand(source, 2) < 2) return result;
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
            return result;
        case 1:  // end of bitmap
            d->rowsDelivered = storedRowCount(d);
            return result;
        case 2:  // delta: the bitmap ends for the host here
            d->rowsDelivered = storedRowCount(d);
            return -1;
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
            if (n < stored) return result;
            break;
        }
        }
    }
}

}  // namespace

i32 rowRle8(GoBitmapFields* bitmap, u8* row) {
    return decodeRow<false>(bitmap, row);
}

i32 rowRle4(GoBitmapFields* bitmap, u8* row) {
    return decodeRow<true>(bitmap, row);
}

}  // namespace emfsrc
