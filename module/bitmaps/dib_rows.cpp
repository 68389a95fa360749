// Row functions of uncompressed bitmaps: indexed and 24-bit rows as stored, 16 and 32 bits to RGB.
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

}  // namespace

i32 rowRaw(GoBitmapFields* bitmap, u8* row) {
    DibDescriptor* d = descriptorOf(bitmap);
    if (!d) return -1;
    EmfSource* source = d->source;
    const i32 rows = storedRowCount(d);
    i32 result;
    if (d->rowsDelivered < rows) {
        result = rows + d->padRows - d->rowsDelivered - 1;
        ++d->rowsDelivered;
        // The part of the row that the record does not hold stays zero.
        std::memset(row, 0, d->outRowBytes);
        const u32 n = bodyBytesAtHand(source, d->inRowBytes);
        const u32 copied = n < d->outRowBytes ? n : d->outRowBytes;
        if (copied > 0) std::memcpy(row, source->cursor.readPtr, copied);
        if (d->dibBitCount == 24) {
            for (u32 i = 0; i + 2 < d->outRowBytes; i += 3) {
                u8 blue = row[i];
                row[i] = row[i + 2];
                row[i + 2] = blue;
            }
        }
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
    const i32 result = beginStoredRow(d, row);
    if (result < 0) return -1;
    // Only the pixels the record still holds are converted; the rest of the row stays zero.
    const u32 n = bodyBytesAtHand(source, d->inRowBytes);
    const u32 pixelBytes = d->dibBitCount / 8;
    u32 pixels = n / pixelBytes;
    if (pixels > static_cast<u32>(d->dibWidth)) pixels = static_cast<u32>(d->dibWidth);
    const u8* in = source->cursor.readPtr;
    u8* out = row;
    for (u32 i = 0; i < pixels; ++i, in += pixelBytes, out += 3) {
        if (pixelBytes == 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        } else if (d->rgb555) {
            const u32 v = readU16(in);
            out[0] = widen5(v >> 10);
            out[1] = widen5(v >> 5);
            out[2] = widen5(v);
        } else {
            const u32 v = readU16(in);
            out[0] = widen5(v >> 11);
            out[1] = widen6(v >> 5);
            out[2] = widen5(v);
        }
    }
    consumeBody(source, n);
    return result;
}

}  // namespace emfsrc
