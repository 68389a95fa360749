// Rows with alpha: a bitmap's rows of the stored kind widened in place to red, green, blue, alpha.
#include <cstring>

#include "module/bitmaps/bitmaps.h"
#include "module/bitmaps/dib_input.h"

namespace emfsrc {

namespace {

// The alpha of a pixel of colour (r, g, b) whose own alpha is `own`.
u8 alphaOf(const DibDescriptor* d, u8 r, u8 g, u8 b, u32 own) {
    if (d->colourKeyed && r == d->keyColour.red && g == d->keyColour.green && b == d->keyColour.blue) return 0;
    const auto effect = static_cast<RopEffect>(d->ropEffect);
    if (effect == RopEffect::WhiteClear && r == 255 && g == 255 && b == 255) return 0;
    if (effect == RopEffect::BlackClear && r == 0 && g == 0 && b == 0) return 0;
    return static_cast<u8>(own * d->constantAlpha / 255);
}

// A finished RGBA pixel of NOTSRCCOPY shows the source's colours inverted; one of the brush
// through a mask the brush where the source is white (nearer white than black, for a source
// of other colours) and nothing elsewhere.
void applyEffect(const DibDescriptor* d, u8* row) {
    const auto effect = static_cast<RopEffect>(d->ropEffect);
    if (effect != RopEffect::Invert && effect != RopEffect::PaintWhite) return;
    for (u32 i = 0; i < d->columns; ++i) {
        u8* p = row + 4 * std::size_t{i};
        if (effect == RopEffect::Invert) {
            p[0] = static_cast<u8>(255 - p[0]);
            p[1] = static_cast<u8>(255 - p[1]);
            p[2] = static_cast<u8>(255 - p[2]);
            continue;
        }
        const bool white = u32{p[0]} + p[1] + p[2] >= 384;
        p[0] = d->paintColour.red;
        p[1] = d->paintColour.green;
        p[2] = d->paintColour.blue;
        if (!white) p[3] = 0;
    }
}

// Whether alphaOf gives every pixel of alpha `own` the same alpha, whatever its colour.
bool alphaIgnoresColour(const DibDescriptor* d) {
    const auto effect = static_cast<RopEffect>(d->ropEffect);
    return !d->colourKeyed && effect != RopEffect::WhiteClear && effect != RopEffect::BlackClear;
}

// The RGBA pixel of every index: the colour table's entries, black past its end.
void makeIndexRgba(const DibDescriptor* d, const GoBitmapFields* bitmap, u8 (*table)[4]) {
    const Rgb* colours = bitmap->colours ? entriesOf(bitmap->colours) : nullptr;
    const u32 count = static_cast<u32>(d->colourCount);
    for (u32 index = 0; index < 256; ++index) {
        const Rgb c = colours && index < count ? colours[index] : Rgb{0, 0, 0};
        table[index][0] = c.red;
        table[index][1] = c.green;
        table[index][2] = c.blue;
        table[index][3] = alphaOf(d, c.red, c.green, c.blue, 255);
    }
}

// Widens the row's `columns` pixels of the stored kind to RGBA, from the last pixel back, so
// that no pixel is overwritten before it is read: pixel i's stored bytes lie at or before
// byte 4i.
void widenRow(DibDescriptor* d, const GoBitmapFields* bitmap, u8* row) {
    const u32 columns = d->columns;
    const u32 bits = d->dibBitCount;
    if (bits <= 8) {
        u8(*table)[4] = d->source->dib.indexRgba;
        if (!d->indexRgbaMade) {
            makeIndexRgba(d, bitmap, table);
            d->indexRgbaMade = 1;
        }
        if (bits == 8) {
            for (u32 i = columns; i-- > 0;) std::memcpy(row + 4 * std::size_t{i}, table[row[i]], 4);
        } else {
            for (u32 i = columns; i-- > 0;) std::memcpy(row + 4 * std::size_t{i}, table[indexAt(row, i, bits)], 4);
        }
        return;
    }
    if (d->alphaFromPixels) {
        // Already four bytes a pixel, the colour premultiplied by the alpha. An opaque pixel's
        // colour is its own; a clear one's is black.
        for (u32 i = 0; i < columns; ++i) {
            u8* p = row + 4 * std::size_t{i};
            const u32 a = p[3];
            if (a == 0) {
                p[0] = p[1] = p[2] = 0;
            } else if (a != 255) {
                for (u32 k = 0; k < 3; ++k) {
                    const u32 straight = (p[k] * 255u + a / 2) / a;
                    p[k] = static_cast<u8>(straight > 255 ? 255 : straight);
                }
            }
            p[3] = alphaOf(d, p[0], p[1], p[2], a);
        }
        return;
    }
    const bool plainAlpha = alphaIgnoresColour(d);
    const u8 opaque = alphaOf(d, 0, 0, 0, 255);  // every opaque pixel's, when plainAlpha
    for (u32 i = columns; i-- > 0;) {
        const u8 r = row[3 * std::size_t{i}], g = row[3 * std::size_t{i} + 1], b = row[3 * std::size_t{i} + 2];
        u8* out = row + 4 * std::size_t{i};
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = plainAlpha ? opaque : alphaOf(d, r, g, b, 255);
    }
}

i32 rowAlpha(GoBitmapFields* bitmap, u8* row) {
    DibDescriptor* d = descriptorOf(bitmap);
    if (!d || !d->storedRow) return -1;
    const i32 result = d->storedRow(bitmap, row);
    if (result >= 0) {
        widenRow(d, bitmap, row);
        applyEffect(d, row);
    }
    return result;
}

}  // namespace

void deliverWithAlpha(GoBitmapFields* bitmap, const AlphaRule& rule) {
    DibDescriptor* d = descriptorOf(bitmap);
    // Rows with alpha are never padded for one-bit hosts.
    d->padRows = d->padRowsLeft = d->padBits = 0;
    d->alphaRows = 1;
    d->alphaFromPixels = rule.fromPixels && d->dibBitCount == 32 ? 1 : 0;
    d->constantAlpha = rule.constantAlpha;
    d->colourKeyed = rule.colourKeyed;
    d->keyColour = rule.keyColour;
    d->ropEffect = static_cast<u32>(rule.effect);
    d->paintColour = rule.paint;
    if (d->alphaFromPixels) d->outRowBytes = 4 * d->columns;
    d->storedRow = bitmap->rowFunction;
    d->indexRgbaMade = 0;
    bitmap->width = static_cast<i32>(d->columns);
    bitmap->height = d->rows;
    bitmap->bytesPerRow = 4 * d->columns;
    bitmap->bitsPerPixel = 32;
    bitmap->pixelKind = kPixelKindRgba;
    bitmap->rowFunction = rowAlpha;
}

}  // namespace emfsrc
