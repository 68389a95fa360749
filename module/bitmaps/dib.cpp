// readDib: takes a BITMAPINFO from the record into a GO_BITMAP and picks its row function.
#include <cstdint>
#include <cstring>

#include "module/bitmaps/bitmaps.h"
#include "module/bitmaps/dib_input.h"

namespace emfsrc {

namespace {

i32 signed16(const u8* p) {
    u32 v = readU16(p);
    return v & 0x8000 ? static_cast<i32>(v) - 0x10000 : static_cast<i32>(v);
}

constexpr u32 kCoreHeaderSize = 12;
constexpr u32 kInfoHeaderSize = 40;
// BITMAPV2INFOHEADER and every longer header carry the colour masks at offsets 40 ... 51.
constexpr u32 kHeaderWithMasksSize = 52;
constexpr u32 kMaskBytes = 12;

constexpr u32 BI_RGB = 0;
constexpr u32 BI_RLE8 = 1;
constexpr u32 BI_RLE4 = 2;
constexpr u32 BI_BITFIELDS = 3;

struct DibHeader {
    i32 width;
    i32 height;
    u32 bitCount;
    u32 compression;
    u32 clrUsed;
    u32 core;
    u32 masksInside;  // the header holds the colour masks
    u8 redMaskByte1;  // the second byte of the red mask, when the header holds it
};

// The header at readPtr, consumed whole; 0 when the record does not hold it or its size is
// none of the known kinds (a header shorter than an info header lacks the fields read below).
u32 readHeader(EmfSource* source, DibHeader* h) {
    const u8* p = requireBody(source, 4);
    if (!p) return 0;
    const u32 biSize = readU32(p);
    if (biSize != kCoreHeaderSize && biSize < kInfoHeaderSize) return 0;
    p = requireBody(source, biSize);
    if (!p) return 0;
    if (biSize == kCoreHeaderSize) {
        *h = DibHeader{signed16(p + 4), signed16(p + 6), readU16(p + 10), BI_RGB, 0, 1, 0, 0};
    } else {
        const u32 masksInside = biSize >= kHeaderWithMasksSize ? 1 : 0;
        *h = DibHeader{readI32(p + 4), readI32(p + 8), readU16(p + 14), readU32(p + 16), readU32(p + 32),
                       0, masksInside, masksInside ? p[41] : u8{0}};
    }
    consumeBody(source, biSize);
    return 1;
}

// Whether the bit count takes the compression. 16- and 32-bit BI_RGB bitmaps are common in
// real files; they are the fixed 5-5-5 and blue-green-red-reserved layouts.
bool acceptedKind(u32 bitCount, u32 compression) {
    switch (bitCount) {
    case 1: return compression == BI_RGB;
    case 4: return compression == BI_RGB || compression == BI_RLE4;
    case 8: return compression == BI_RGB || compression == BI_RLE8;
    case 16:
    case 32: return compression == BI_RGB || compression == BI_BITFIELDS;
    case 24: return compression == BI_RGB;
    default: return false;
    }
}

// Stored row bytes before padding to 4, and delivered row bytes.
u32 storedRowBytes(u32 bitCount, u32 w) {
    switch (bitCount) {
    case 1: return (w + 7) / 8;
    case 4: return (w + 1) / 2;
    case 8: return w;
    default: return bitCount / 8 * w;
    }
}
u32 deliveredRowBytes(u32 bitCount, u32 w) {
    return bitCount <= 8 ? storedRowBytes(bitCount, w) : 3 * w;
}

// Reads the n stored colour entries into a new colour table of count entries, which the
// bitmap owns from then on; entries the bitmap does not store are black. `room` is how many
// entries fit before the pixels, as offBits shows it (UINT32_MAX when it does not say): some
// writers store fewer entries than the bit count's table and leave biClrUsed 0, and those
// entries are what there is.
u32 readColourTable(EmfSource* source, GoBitmapFields* bitmap, const DibHeader& h, i32 count, u32 room) {
    u32 n = !h.core && h.clrUsed != 0 ? h.clrUsed : static_cast<u32>(count);
    if (!h.core && h.clrUsed == 0 && room < n) n = room;
    const u32 entrySize = h.core ? 3 : 4;
    if (n > kReadChunk / entrySize) return 0;
    const u8* p = requireBody(source, n * entrySize);
    if (!p) return 0;
    HostServices* host = hostOf(source);
    ColourTable* table = host->createColourTable(host, count);
    if (!table) return 0;
    bitmap->colours = table;
    Rgb* entries = entriesOf(table);
    for (u32 i = 0; i < static_cast<u32>(count); ++i) {
        const u8* stored = p + i * entrySize;
        entries[i] = i < n ? Rgb{stored[2], stored[1], stored[0]} : Rgb{0, 0, 0};
    }
    consumeBody(source, n * entrySize);
    return 1;
}

// A bitmap of DIB_PAL_INDICES stores no colour table: its indices name entries of the
// palette the picture was drawn with, which the file does not carry. One bit per pixel is
// drawn in the text and background colours, as a monochrome bitmap is; deeper indices through
// a grey ramp.
u32 makeIndexColours(EmfSource* source, GoBitmapFields* bitmap, i32 count) {
    HostServices* host = hostOf(source);
    ColourTable* table = host->createColourTable(host, count);
    if (!table) return 0;
    bitmap->colours = table;
    Rgb* entries = entriesOf(table);
    if (count == 2) {
        entries[0] = source->state.saved.textColor;
        entries[1] = source->state.saved.bkColor;
        return 1;
    }
    for (i32 i = 0; i < count; ++i) {
        const u8 grey = static_cast<u8>(i * 255 / (count - 1));
        entries[i] = Rgb{grey, grey, grey};
    }
    return 1;
}

// Passes over n bytes of the record, refilling as often as a long record needs.
u32 skipBytes(EmfSource* source, u32 n) {
    while (n > 0) {
        u32 have = bodyBytesAtHand(source, n);
        if (have == 0) return 0;
        consumeBody(source, have);
        n -= have;
    }
    return 1;
}

// Sets what the host sees of the delivered part (d->columns x d->rows) and adds the
// monochrome padding to it.
u32 layoutDelivery(EmfSource* source, GoBitmapFields* bitmap, DibDescriptor* d) {
    const u32 outRowBytes = deliveredRowBytes(d->dibBitCount, d->columns);
    d->outRowBytes = outRowBytes;
    d->padRows = 0;
    d->padRowsLeft = 0;
    d->padBits = 0;
    d->padFill = 0;
    bitmap->width = static_cast<i32>(d->columns);
    bitmap->height = d->rows;
    bitmap->bytesPerRow = outRowBytes;
    if (source->head.params->padMonochrome == 1 && d->dibBitCount == 1) {
        const Rgb first = entriesOf(bitmap->colours)[0];
        d->padFill = first.red == 0 && first.green == 0 && first.blue == 0 ? 0xFF : 0x00;
        const i32 padRows = (8 - d->rows % 8) % 8;
        if (d->rows > INT32_MAX - padRows) return 0;
        d->padRows = padRows;
        d->padRowsLeft = padRows;
        d->padBits = static_cast<i32>((8 - d->columns % 8) % 8);
        bitmap->height = d->rows + padRows;
        bitmap->width = static_cast<i32>(d->columns) + d->padBits;
    }
    return 1;
}

}  // namespace

u32 readDib(EmfSource* source, GoBitmapFields* bitmap, DibDescriptor* d, u32 bitsOffset, u32 usage) {
    const u32 startRemaining = source->cursor.recordRemaining;
    bitmap->colours = nullptr;
    DibHeader h;
    if (!readHeader(source, &h)) return 0;
    if (h.compression > BI_BITFIELDS || !acceptedKind(h.bitCount, h.compression)) return 0;
    // A bitmap without pixels across, or one whose height has no magnitude, is no bitmap.
    if (h.width <= 0 || h.height == INT32_MIN) return 0;
    // A stored row must fit in the read buffer to be converted in place.
    if (static_cast<u32>(h.width) > kReadChunk * 8) return 0;
    const u32 w = static_cast<u32>(h.width);
    const u32 inRowBytes = (storedRowBytes(h.bitCount, w) + 3) / 4 * 4;
    if (inRowBytes > kReadChunk) return 0;

    const i32 colourCount = h.bitCount <= 8 ? 1 << h.bitCount : 0;
    u32 rgb555 = 0;
    if (colourCount > 0 && usage == kDibPalIndices) {
        if (!makeIndexColours(source, bitmap, colourCount)) return 0;
    } else if (colourCount > 0) {
        const u32 headerEnd = startRemaining - source->cursor.recordRemaining;
        const u32 room = bitsOffset > headerEnd ? (bitsOffset - headerEnd) / 4 : UINT32_MAX;
        if (!readColourTable(source, bitmap, h, colourCount, room)) return 0;
    } else if (h.compression == BI_BITFIELDS) {
        // Some writers store the masks inside a 52-byte or longer header; a 40-byte header is
        // followed by them. Only the red mask's second byte tells 5-5-5 from 5-6-5.
        u8 redMaskByte1 = h.redMaskByte1;
        if (!h.masksInside) {
            const u8* masks = requireBody(source, kMaskBytes);
            if (!masks) return 0;
            redMaskByte1 = masks[1];
            consumeBody(source, kMaskBytes);
        }
        rgb555 = redMaskByte1 == 0x7C ? 1 : 0;
    } else if (h.bitCount == 16) {
        rgb555 = 1;
    }

    // Some writers leave a gap between the colour table and the pixels, which offBits shows.
    // An offBits before the end of the colour table is not followed; one beyond the record
    // names pixels the record does not hold, and the bitmap is refused.
    const u32 consumed = startRemaining - source->cursor.recordRemaining;
    if (bitsOffset > consumed) {
        if (bitsOffset - consumed > source->cursor.recordRemaining) return 0;
        if (!skipBytes(source, bitsOffset - consumed)) return 0;
    }

    const i32 rows = h.height < 0 ? -h.height : h.height;
    bitmap->descriptor = d;
    bitmap->bitsPerPixel = h.bitCount <= 8 ? h.bitCount : 24;
    bitmap->rowOrder = h.height < 0 ? kRowOrderTopDown : kRowOrderBottomUp;
    bitmap->pixelKind = h.bitCount == 1 ? kPixelKindMonochrome
                        : h.bitCount <= 8 ? kPixelKindIndexed
                                          : kPixelKindRgb;

    *d = DibDescriptor{};
    d->source = source;
    d->coreHeader = h.core;
    d->colourCount = colourCount;
    d->dibWidth = h.width;
    d->dibHeight = h.height;
    d->dibBitCount = h.bitCount;
    d->inRowBytes = inRowBytes;
    d->rgb555 = rgb555;
    d->rows = rows;
    d->columns = w;
    if (!layoutDelivery(source, bitmap, d)) return 0;

    const std::uint64_t deliveredBytes = std::uint64_t{static_cast<u32>(bitmap->height)} * bitmap->bytesPerRow;
    if (deliveredBytes > std::uint64_t{kPixelBytesPerRecordByte} * startRemaining + kFreePixelBytes) {
        countUndrawnRecord(source);
        return 0;
    }

    bitmap->rowFunction = h.compression == BI_RLE8                 ? rowRle8
                          : h.compression == BI_RLE4               ? rowRle4
                          : h.bitCount == 16 || h.bitCount == 32 ? rowBitfields
                                                                   : rowRaw;
    return 1;
}

u32 cutDib(EmfSource* source, GoBitmapFields* bitmap, const DibCut& cut) {
    DibDescriptor* d = descriptorOf(bitmap);
    if (!d || cut.rows <= 0 || cut.skipRows < 0 || cut.columns == 0) return 0;
    if (cut.firstColumn >= static_cast<u32>(d->dibWidth) ||
        cut.columns > static_cast<u32>(d->dibWidth) - cut.firstColumn) {
        return 0;
    }
    const std::int64_t storedRows = d->dibHeight < 0 ? -std::int64_t{d->dibHeight} : d->dibHeight;
    if (std::int64_t{cut.skipRows} + cut.rows > storedRows) return 0;
    d->skipRows = cut.skipRows;
    d->rows = cut.rows;
    d->firstColumn = cut.firstColumn;
    d->columns = cut.columns;
    d->mirrorColumns = cut.mirrorColumns;
    return layoutDelivery(source, bitmap, d);
}

}  // namespace emfsrc
