// Row functions of uncompressed bitmaps: indexed and 24-bit rows as stored, 16 and 32 bits to RGB.
#include <algorithm>
#include <cstring>

#include "module/bitmaps/bitmaps.h"
#include "module/bitmaps/dib_input.h"

namespace emfsrc {

namespace {

constexpr u8 kLowBitMasks[8] = {0, 1, 3, 7, 15, 31, 63, 127};

u8 widen5(u32 v) {
    return static_cast<u8>((v & 31) * 255 / 31);
}
u8 widen6(u32 v) {
    return static_cast<u8>((v & 63) * 255 / 63);
}

// Where delivered pixel i of a row comes from in the stored row.
u32 storedColumn(const DibDescriptor* d, u32 i) {
    return d->firstColumn + (d->mirrorColumns ? d->columns - 1 - i : i);
}

// Writes an indexed pixel into a zeroed row (see indexAt).
void putIndex(u8* row, u32 x, u32 bits, u32 value) {
    const u32 bit = x * bits;
    row[bit / 8] = static_cast<u8>(row[bit / 8] | value << (8 - bits - bit % 8));
}

// Delivers the cut-out of a stored row of which n bytes are at hand; the row is zero already,
// and pixels the record does not hold stay zero.
void copyStoredRow(const DibDescriptor* d, const u8* in, u32 n, u8* row) {
    const u32 bits = d->dibBitCount;
    if (!d->mirrorColumns && d->firstColumn * bits % 8 == 0) {
        const u32 start = d->firstColumn * bits / 8;
        if (start < n) {
            const u32 have = n - start;
            std::memcpy(row, in + start, have < d->outRowBytes ? have : d->outRowBytes);
        }
        if (bits == 24) {
            // The length is read once: the row is written through bytes, which may alias it.
            const u32 rowBytes = d->outRowBytes;
            for (u32 i = 0; i + 2 < rowBytes; i += 3) {
                const u8 blue = row[i];
                row[i] = row[i + 2];
                row[i + 2] = blue;
            }
        }
        return;
    }
    for (u32 i = 0; i < d->columns; ++i) {
        const u32 x = storedColumn(d, i);
        if ((x * bits + bits + 7) / 8 > n) continue;
        if (bits == 24) {
            row[3 * i] = in[3 * x + 2];
            row[3 * i + 1] = in[3 * x + 1];
            row[3 * i + 2] = in[3 * x];
        } else {
            putIndex(row, i, bits, indexAt(in, x, bits));
        }
    }
}

// Converts to RGB, with toRgb, the pixels of a stored row of which n bytes are at hand; the
// row is zero already, and pixels the record does not hold stay zero. One instantiation per
// stored format keeps the test of the format out of the loop over the pixels, and the
// descriptor's fields are read once: the row is written through bytes, which may alias them.
template <u32 kPixelBytes, u32 kOutBytes = 3, typename ToRgb>
void convertStoredRow(const DibDescriptor* d, const u8* stored, u32 n, u8* row, ToRgb toRgb) {
    const u32 held = n / kPixelBytes, columns = d->columns, first = d->firstColumn;
    if (!d->mirrorColumns) {
        // Stored columns first, first + 1, ...: those below `held` are at hand.
        const u32 count = held > first ? std::min(columns, held - first) : 0;
        const u8* in = stored + std::size_t{first} * kPixelBytes;
        for (u32 i = 0; i < count; ++i) toRgb(in + std::size_t{i} * kPixelBytes, row + std::size_t{kOutBytes} * i);
        return;
    }
    for (u32 i = 0; i < columns; ++i) {
        const u32 x = first + columns - 1 - i;
        if (x < held) toRgb(stored + std::size_t{x} * kPixelBytes, row + std::size_t{kOutBytes} * i);
    }
}

}  // namespace

i32 rowRaw(GoBitmapFields* bitmap, u8* row) {
    DibDescriptor* d = descriptorOf(bitmap);
    if (!d) return -1;
    EmfSource* source = d->source;
    passUncompressedRows(d);
    const i32 rows = storedRowCount(d);
    i32 result;
    if (d->rowsDelivered < rows) {
        result = rows + d->padRows - d->rowsDelivered - 1;
        ++d->rowsDelivered;
        // The part of the row that the record does not hold stays zero.
        std::memset(row, 0, d->outRowBytes);
        const u32 n = bodyBytesAtHand(source, d->inRowBytes);
        copyStoredRow(d, source->cursor.readPtr, n, row);
        consumeBody(source, n);
    } else if (d->padRowsLeft > 0) {
        result = rows + d->padRows - d->rowsDelivered - 1;
        ++d->rowsDelivered;
        --d->padRowsLeft;
        std::memset(row, d->padFill, d->outRowBytes);
    } else {
        return -1;
    }
    if (d->padBits > 0 && d->outRowBytes > 0) {
        u8& last = row[d->outRowBytes - 1];
        const u8 mask = kLowBitMasks[d->padBits & 7];
        last = d->padFill == 0xFF ? static_cast<u8>(last | mask) : static_cast<u8>(last & ~mask);
    }
    return result;
}

i32 rowBitfields(GoBitmapFields* bitmap, u8* row) {
    DibDescriptor* d = descriptorOf(bitmap);
    if (!d) return -1;
    EmfSource* source = d->source;
    passUncompressedRows(d);
    const i32 result = beginStoredRow(d, row);
    if (result < 0) return -1;
    // Only the pixels the record still holds are converted; the rest of the row stays zero.
    const u32 n = bodyBytesAtHand(source, d->inRowBytes);
    const u8* stored = source->cursor.readPtr;
    if (d->dibBitCount == 32 && d->alphaFromPixels) {
        // Rows with alpha keep the fourth byte.
        convertStoredRow<4, 4>(d, stored, n, row, [](const u8* in, u8* out) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
            out[3] = in[3];
        });
    } else if (d->dibBitCount == 32) {
        convertStoredRow<4>(d, stored, n, row, [](const u8* in, u8* out) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        });
    } else if (d->rgb555) {
        convertStoredRow<2>(d, stored, n, row, [](const u8* in, u8* out) {
            const u32 v = readU16(in);
            out[0] = widen5(v >> 10);
            out[1] = widen5(v >> 5);
            out[2] = widen5(v);
        });
    } else {
        convertStoredRow<2>(d, stored, n, row, [](const u8* in, u8* out) {
            const u32 v = readU16(in);
            out[0] = widen5(v >> 11);
            out[1] = widen6(v >> 5);
            out[2] = widen5(v);
        });
    }
    consumeBody(source, n);
    return result;
}

}  // namespace emfsrc
