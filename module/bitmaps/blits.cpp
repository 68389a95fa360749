// Record handlers for the bit-block transfers: a cut-out of the source bitmap placed in its destination.
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "module/bitmaps/bitmaps.h"
#include "module/bitmaps/dib_input.h"
#include "module/objects/objects.h"
#include "module/record/host_owned.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

using i64 = std::int64_t;

// Record offset up to which each handler reads its fixed part before the bitmap: the body
// bytes it requires plus the record header. EMR_BITBLT leaves its last fixed field,
// cbBitsSrc, to the skip.
constexpr u32 kRecordHeaderBytes = 8;
constexpr u32 kBitBltEnd = 96;
constexpr u32 kStretchBltEnd = 108;
constexpr u32 kMaskBltEnd = 128;
constexpr u32 kPlgBltEnd = 140;
constexpr u32 kSetDIBitsEnd = 76;
constexpr u32 kStretchDIBitsEnd = 80;

constexpr u32 PATCOPY = 0x00F00021;
constexpr u32 SRCAND = 0x008800C6;
constexpr u32 SRCPAINT = 0x00EE0086;
constexpr u32 SRCINVERT = 0x00660046;
constexpr u32 NOTSRCCOPY = 0x00330008;
constexpr u32 DSPDxax = 0x00E20746;  // the brush through the source: D ^ ((D ^ P) & S)

// For a host granted alpha images, the rule that shows what raster operation dwRop does with
// its source; false when the source is copied (as for a host that did not ask).
bool ropRule(const EmfSource* source, u32 dwRop, AlphaRule* rule) {
    if (!(source->extensions & EMFSRC_EXT_ALPHA_IMAGES)) return false;
    RopEffect effect;
    switch (dwRop) {
    case SRCAND: effect = RopEffect::WhiteClear; break;
    case SRCPAINT:
    case SRCINVERT: effect = RopEffect::BlackClear; break;
    case NOTSRCCOPY: effect = RopEffect::Invert; break;
    case DSPDxax: effect = RopEffect::PaintWhite; break;
    default: return false;
    }
    *rule = AlphaRule{0, 255, 0, Rgb{0, 0, 0}, effect, source->state.saved.brush.colour};
    return true;
}

// What a blit record says of its bitmap and where it goes, in logical units.
struct Blit {
    // The source rectangle in pixels, extents signed. For the DIB records (dibOrigin 1) y is
    // counted from the DIB's own origin, the bottom row of a bottom-up bitmap; for the others
    // from the top row, as in the source device.
    i32 srcX, srcY, srcCx, srcCy;
    u32 dibOrigin;
    // The rows the record carries, counted as srcY is (EMR_SETDIBITSTODEVICE); scans 0: all.
    u32 firstScan, scans;
    i32 dstX, dstY, dstCx, dstCy;
    u32 usage;
    u32 offBmi, offBits;
    u32 fixedEnd;  // record offset the fixed fields end at
    const AlphaRule* alpha;  // rows with alpha by this rule; null for the rows as stored
    // EMR_PLGBLT: the source rectangle's top-left, top-right and bottom-left corners land on
    // these logical points, in place of the destination rectangle.
    bool parallelogram;
    double plg[6];
};


// The nearest whole number, halves rounded up (so that a whole value stays itself, negative or
// not), held to the i32 range.
i32 wholeNumber(double v) {
    const double t = std::floor(v + 0.5);
    if (!(t > INT32_MIN)) return INT32_MIN;
    if (!(t < INT32_MAX)) return INT32_MAX;
    return static_cast<i32>(t);
}

// The destination coordinate of source edge e: the source rectangle's start edge lands on the
// destination's start edge and its far edge on the far one, whatever the signs.
i32 destinationEdge(i64 e, i64 srcStart, i32 srcExtent, i32 dstStart, i32 dstExtent) {
    return wholeNumber(double(dstStart) + double(e - srcStart) * double(dstExtent) / double(srcExtent));
}

struct Span {
    i64 lo, hi;
    bool empty() const { return lo >= hi; }
};
Span spanOf(i64 start, i32 extent) {
    return extent < 0 ? Span{start + extent, start} : Span{start, start + extent};
}
Span clipSpan(Span s, i64 lo, i64 hi) {
    return Span{s.lo > lo ? s.lo : lo, s.hi < hi ? s.hi : hi};
}

// Places the source rectangle of the bitmap at offBmi: its rows and columns outside the
// rectangle, clipped to the bitmap, are never delivered. 1 when a GO_BITMAP was queued or the
// rectangle holds no pixel; 0 on failure, with nothing left made.
// For a host granted turned images: whether the bitmap lands on a parallelogram that is not
// an axis-parallel box (every EMR_PLGBLT counts, its mirrors and all).
bool placedTurned(const EmfSource* source, const Blit& b) {
    if (!(source->extensions & EMFSRC_EXT_TURNED_IMAGES)) return false;
    const double* m = source->state.saved.mappingMatrix.element;
    return b.parallelogram || m[1] != 0 || m[3] != 0;
}

// Where the source's column edge `column` and row edge `row` (counted from its top) land,
// logical units.
Point landing(const Blit& b, i64 topY, i64 column, i64 row) {
    if (b.parallelogram) {
        const double u = double(column - b.srcX) / b.srcCx, v = double(row - topY) / b.srcCy;
        return Point{wholeNumber(b.plg[0] + u * (b.plg[2] - b.plg[0]) + v * (b.plg[4] - b.plg[0])),
                     wholeNumber(b.plg[1] + u * (b.plg[3] - b.plg[1]) + v * (b.plg[5] - b.plg[1]))};
    }
    return Point{destinationEdge(column, b.srcX, b.srcCx, b.dstX, b.dstCx),
                 destinationEdge(row, topY, b.srcCy, b.dstY, b.dstCy)};
}

// The corners of a turned picture, mapped, and the bounding box of the four.
void placeCorners(EmfSource* source, const Blit& b, i64 topY, Span columns, Span rows, GoTurnedBitmap* turned) {
    Point* c = turned->corners;
    c[0] = landing(b, topY, columns.lo, rows.lo);
    c[1] = landing(b, topY, columns.hi, rows.lo);
    c[2] = landing(b, topY, columns.lo, rows.hi);
    for (int k = 0; k < 3; ++k) mapPoint(source, &c[k]);
    const i64 fourthX = i64{c[1].x} + c[2].x - c[0].x, fourthY = i64{c[1].y} + c[2].y - c[0].y;
    i64 minX = fourthX, maxX = fourthX, minY = fourthY, maxY = fourthY;
    for (int k = 0; k < 3; ++k) {
        minX = c[k].x < minX ? c[k].x : minX;
        maxX = c[k].x > maxX ? c[k].x : maxX;
        minY = c[k].y < minY ? c[k].y : minY;
        maxY = c[k].y > maxY ? c[k].y : maxY;
    }
    GoBitmapFields& bitmap = turned->bitmap;
    bitmap.minX = wholeNumber(double(minX));
    bitmap.maxX = wholeNumber(double(maxX));
    bitmap.minY = wholeNumber(double(minY));
    bitmap.maxY = wholeNumber(double(maxY));
    bitmap.topLeftX = c[0].x;
    bitmap.topLeftY = c[0].y;
}

// The blit of a JPEG or PNG: its corners are those of the destination, or the parallelogram's.
EncodedBlit encodedBlitOf(const Blit& b) {
    EncodedBlit e{b.srcX, b.srcY, b.srcCx, b.srcCy, b.dibOrigin, b.offBits - b.offBmi, {}};
    if (b.parallelogram) {
        for (int k = 0; k < 3; ++k) e.corners[k] = Point{wholeNumber(b.plg[2 * k]), wholeNumber(b.plg[2 * k + 1])};
    } else {
        e.corners[0] = Point{b.dstX, b.dstY};
        e.corners[1] = Point{static_cast<i32>(i64{b.dstX} + b.dstCx), b.dstY};
        e.corners[2] = Point{b.dstX, static_cast<i32>(i64{b.dstY} + b.dstCy)};
    }
    return e;
}

u32 placeBitmap(EmfSource* source, const Blit& b) {
    if (!passBytes(source, b.offBmi - b.fixedEnd)) return 0;
    // A bitmap stored as a JPEG or PNG file is handed on as stored, to a host that can show one.
    const u8* header = requireBody(source, 20);
    if (header && isEncodedDib(header) && (source->extensions & EMFSRC_EXT_ENCODED_IMAGES) && b.offBits > b.offBmi) {
        return placeEncodedBitmap(source, encodedBlitOf(b));
    }
    const bool turned = placedTurned(source, b);
    OwnedObject object(source, turned ? u32{GO_TURNED_BITMAP} : u32{GO_BITMAP});
    if (!object) return 0;
    GoBitmapFields* bitmap = turned ? &object.as<GoTurnedBitmap>()->bitmap : &object.as<GoBitmap>()->bitmap;
    DibDescriptor* d = &source->dib.bitmapDescriptor;
    if (!readDib(source, bitmap, d, dibBitsOffset(b.offBmi, b.offBits), b.usage)) return 0;

    // Columns, and rows counted from the top of the picture.
    const i64 width = d->dibWidth;
    const i64 height = d->dibHeight < 0 ? -i64{d->dibHeight} : i64{d->dibHeight};
    const bool bottomUp = d->dibHeight > 0;
    const Span columns = clipSpan(spanOf(b.srcX, b.srcCx), 0, width);
    const i64 topY = b.dibOrigin && bottomUp ? height - b.srcY - b.srcCy : i64{b.srcY};
    Span rows = clipSpan(spanOf(topY, b.srcCy), 0, height);
    if (b.scans != 0) {
        const i64 bandTop = bottomUp ? height - b.firstScan - b.scans : i64{b.firstScan};
        rows = clipSpan(rows, bandTop, bandTop + b.scans);
    }
    if (b.srcCx == 0 || b.srcCy == 0) return 1;
    if (columns.empty() || rows.empty()) {
        // A rectangle that a negative extent takes off the bitmap (ySrc 0, cySrc -2: the rows
        // above its top) may not be what the writer meant: it draws nothing, and is said so.
        // One placed off the bitmap with positive extents is drawn as asked, as nothing.
        if (b.srcCx < 0 || b.srcCy < 0 || b.dstCx < 0 || b.dstCy < 0) countUndrawnRecord(source);
        return 1;
    }

    // Stored rows run from the bottom of a bottom-up bitmap; the record's first stored row is
    // its first scan.
    const i64 firstStored = (bottomUp ? height - rows.hi : rows.lo) - b.firstScan;
    if (firstStored < 0) return 1;

    if (turned) {
        // The corners carry any mirror: the rows and columns come as stored.
        const DibCut cut{static_cast<i32>(firstStored), static_cast<i32>(rows.hi - rows.lo),
                         static_cast<u32>(columns.lo), static_cast<u32>(columns.hi - columns.lo), 0u};
        if (!cutDib(source, bitmap, cut)) return 0;
        if (b.alpha) deliverWithAlpha(bitmap, *b.alpha);
        placeCorners(source, b, topY, columns, rows, object.as<GoTurnedBitmap>());
        return appendToQueue(source, object);
    }

    Point p{destinationEdge(columns.lo, b.srcX, b.srcCx, b.dstX, b.dstCx),
            destinationEdge(rows.lo, topY, b.srcCy, b.dstY, b.dstCy)};
    Point q{destinationEdge(columns.hi, b.srcX, b.srcCx, b.dstX, b.dstCx),
            destinationEdge(rows.hi, topY, b.srcCy, b.dstY, b.dstCy)};
    mapPoint(source, &p);
    mapPoint(source, &q);

    // The picture's left column lies at p.x and its top row at p.y: on the page (y up) it is
    // mirrored when p lies right of q, and upside down when p lies below q.
    const DibCut cut{static_cast<i32>(firstStored), static_cast<i32>(rows.hi - rows.lo),
                     static_cast<u32>(columns.lo), static_cast<u32>(columns.hi - columns.lo),
                     q.x < p.x ? 1u : 0u};
    if (!cutDib(source, bitmap, cut)) return 0;
    if (b.alpha) deliverWithAlpha(bitmap, *b.alpha);
    if (p.y < q.y) bitmap->rowOrder = bitmap->rowOrder == kRowOrderTopDown ? kRowOrderBottomUp : kRowOrderTopDown;

    bitmap->minX = p.x < q.x ? p.x : q.x;
    bitmap->maxX = p.x < q.x ? q.x : p.x;
    bitmap->minY = p.y < q.y ? p.y : q.y;
    bitmap->maxY = p.y < q.y ? q.y : p.y;
    bitmap->topLeftX = bitmap->minX;
    bitmap->topLeftY = bitmap->maxY;
    return appendToQueue(source, object);
}

// A blit without a source bitmap fills its destination with the current brush when that is a
// pattern brush or the raster operation is PATCOPY; every other operation draws nothing.
u32 fillDestination(EmfSource* source, const Blit& b, u32 dwRop, bool nullOutline) {
    if (source->state.saved.brush.style != BS_PATTERN_TABLE && dwRop != PATCOPY) return b.offBmi == 0 ? 1 : 0;
    if (nullOutline) {
        lendPen(source, PS_NULL, 1, Rgb{255, 255, 255});
        if (!emitFillAttr(source)) return 0;
    } else if (!emitPendingFillAttr(source)) {
        return 0;
    }
    Point p{b.dstX, b.dstY};
    Point q{wholeNumber(double(b.dstX) + b.dstCx), wholeNumber(double(b.dstY) + b.dstCy)};
    mapPoint(source, &p);
    mapPoint(source, &q);
    OwnedObject polygon(source, GO_POLYGON);
    if (!polygon) return 0;
    HostServices* host = hostOf(source);
    PointList* corners = host->createPointList(host, 4);
    if (!corners) return 0;
    polygon.as<GoPolygon>()->points = corners;
    Point* at = pointsOf(corners);
    at[0] = Point{p.x, p.y};
    at[1] = Point{q.x, p.y};
    at[2] = Point{q.x, q.y};
    at[3] = Point{p.x, q.y};
    return appendToQueue(source, polygon);
}

// The common end of the handlers: the fixed fields are read; the bitmap follows at offBmi.
u32 finishBlit(EmfSource* source, const Blit& b) {
    if (b.offBmi >= b.fixedEnd) return placeBitmap(source, b);
    return b.offBmi == 0 ? 1 : 0;
}

const u8* fixedFields(EmfSource* source, u32 fixedEnd) {
    const u8* p = requireBody(source, fixedEnd - kRecordHeaderBytes);
    if (p) consumeBody(source, fixedEnd - kRecordHeaderBytes);
    return p;
}

// The fields EMR_BITBLT, EMR_STRETCHBLT and EMR_MASKBLT keep in the same places: the
// destination rectangle, the source origin, and the source bitmap's usage and offsets. The
// source extent is left to the caller.
Blit bltFields(const u8* p, u32 fixedEnd) {
    Blit b{};
    b.dstX = readI32(p + 16);
    b.dstY = readI32(p + 20);
    b.dstCx = readI32(p + 24);
    b.dstCy = readI32(p + 28);
    b.srcX = readI32(p + 36);
    b.srcY = readI32(p + 40);
    b.usage = readU32(p + 72);
    b.offBmi = readU32(p + 76);
    b.offBits = readU32(p + 84);
    b.fixedEnd = fixedEnd;
    return b;
}

// The fields EMR_SETDIBITSTODEVICE and EMR_STRETCHDIBITS keep in the same places: the
// destination origin, the source rectangle (y from the DIB's own origin), and the bitmap's
// offsets and usage. The destination extent is left to the caller.
Blit dibBltFields(const u8* p, u32 fixedEnd) {
    Blit b{};
    b.dstX = readI32(p + 16);
    b.dstY = readI32(p + 20);
    b.srcX = readI32(p + 24);
    b.srcY = readI32(p + 28);
    b.srcCx = readI32(p + 32);
    b.srcCy = readI32(p + 36);
    b.dibOrigin = 1;
    b.offBmi = readU32(p + 40);
    b.offBits = readU32(p + 48);
    b.usage = readU32(p + 56);
    b.fixedEnd = fixedEnd;
    return b;
}

// xformSrc (body offset 44) takes the source rectangle from the source's logical units to the
// bitmap's pixels. For a host granted turned images an axis-parallel one scales and moves the
// rectangle; one that turns or shears the source, or is no usable number, is not applied.
void applySourceTransform(const EmfSource* source, const u8* p, Blit* b) {
    if (!(source->extensions & EMFSRC_EXT_TURNED_IMAGES)) return;
    double m[6];
    for (u32 k = 0; k < 6; ++k) m[k] = readFloat(source, p + 44 + 4 * k);
    for (double v : m) {
        if (!std::isfinite(v)) return;
    }
    if (m[1] != 0 || m[2] != 0 || m[0] == 0 || m[3] == 0) return;
    const double x = m[0] * b->srcX + m[4], y = m[3] * b->srcY + m[5];
    const double cx = m[0] * b->srcCx, cy = m[3] * b->srcCy;
    for (double v : {x, y, cx, cy}) {
        if (!(std::fabs(v) < 1e9)) return;
    }
    b->srcX = wholeNumber(x);
    b->srcY = wholeNumber(y);
    b->srcCx = wholeNumber(cx);
    b->srcCy = wholeNumber(cy);
}

// EMR_BITBLT and EMR_STRETCHBLT share their fields up to offBitsSrc; EMR_BITBLT's source
// extent is its destination's.
u32 bitBltRecord(EmfSource* source, u32 fixedEnd, bool stretch) {
    const u8* p = fixedFields(source, fixedEnd);
    if (!p) return 0;
    Blit b = bltFields(p, fixedEnd);
    const u32 dwRop = readU32(p + 32);
    b.srcCx = stretch ? readI32(p + 92) : b.dstCx;
    b.srcCy = stretch ? readI32(p + 96) : b.dstCy;
    applySourceTransform(source, p, &b);
    AlphaRule rule{};
    if (ropRule(source, dwRop, &rule)) b.alpha = &rule;
    if (b.offBmi >= fixedEnd) return placeBitmap(source, b);
    return fillDestination(source, b, dwRop, stretch);
}

// EMR_ALPHABLEND and EMR_TRANSPARENTBLT keep EMR_STRETCHBLT's fields, with the blend function
// or the transparent colour where it keeps its raster operation.
u32 alphaBlitRecord(EmfSource* source, bool colourKey) {
    if (!(source->extensions & EMFSRC_EXT_ALPHA_IMAGES)) {
        countUndrawnRecord(source);
        return skipRecordRest(source);
    }
    const u8* p = fixedFields(source, kStretchBltEnd);
    if (!p) return 0;
    Blit b = bltFields(p, kStretchBltEnd);
    b.srcCx = readI32(p + 92);
    b.srcCy = readI32(p + 96);
    applySourceTransform(source, p, &b);
    constexpr u8 AC_SRC_OVER = 0, AC_SRC_ALPHA = 1;
    AlphaRule rule{0, 255, 0, Rgb{0, 0, 0}};
    if (colourKey) {
        rule.colourKeyed = 1;
        rule.keyColour = Rgb{p[32], p[33], p[34]};
    } else {
        // BLENDFUNCTION: the operation, flags, the constant alpha and the alpha format.
        if (p[32] != AC_SRC_OVER) {
            countUndrawnRecord(source);
            return 1;
        }
        rule.constantAlpha = p[34];
        rule.fromPixels = p[35] == AC_SRC_ALPHA ? 1 : 0;
    }
    b.alpha = &rule;
    // Without a source bitmap there is nothing to blend.
    if (b.offBmi < kStretchBltEnd) {
        countUndrawnRecord(source);
        return 1;
    }
    return placeBitmap(source, b);
}

}  // namespace

u32 handleAlphaBlend(EmfSource* source) {
    return alphaBlitRecord(source, false);
}

u32 handleTransparentBlt(EmfSource* source) {
    return alphaBlitRecord(source, true);
}

u32 handleBitBlt(EmfSource* source) {
    return bitBltRecord(source, kBitBltEnd, false);
}

u32 handleStretchBlt(EmfSource* source) {
    return bitBltRecord(source, kStretchBltEnd, true);
}

// The mask is not applied: the source bitmap is placed whole through its rectangle.
u32 handleMaskBlt(EmfSource* source) {
    const u8* p = fixedFields(source, kMaskBltEnd);
    if (!p) return 0;
    Blit b = bltFields(p, kMaskBltEnd);
    b.srcCx = b.dstCx;
    b.srcCy = b.dstCy;
    applySourceTransform(source, p, &b);
    return finishBlit(source, b);
}

// The parallelogram is reduced to the axis-parallel box of its four corners unless the host was
// granted turned images, and the mask is not applied.
u32 handlePlgBlt(EmfSource* source) {
    const u8* p = fixedFields(source, kPlgBltEnd);
    if (!p) return 0;
    i64 x[4], y[4];
    for (u32 i = 0; i < 3; ++i) {
        x[i] = readI32(p + 16 + 8 * i);
        y[i] = readI32(p + 20 + 8 * i);
    }
    x[3] = x[1] + x[2] - x[0];
    y[3] = y[1] + y[2] - y[0];
    i64 minX = x[0], maxX = x[0], minY = y[0], maxY = y[0];
    for (u32 i = 1; i < 4; ++i) {
        minX = x[i] < minX ? x[i] : minX;
        maxX = x[i] > maxX ? x[i] : maxX;
        minY = y[i] < minY ? y[i] : minY;
        maxY = y[i] > maxY ? y[i] : maxY;
    }
    Blit b{};
    b.parallelogram = true;
    for (u32 i = 0; i < 3; ++i) {
        b.plg[2 * i] = double(x[i]);
        b.plg[2 * i + 1] = double(y[i]);
    }
    b.dstX = wholeNumber(double(minX));
    b.dstY = wholeNumber(double(minY));
    b.dstCx = wholeNumber(double(maxX - minX));
    b.dstCy = wholeNumber(double(maxY - minY));
    b.srcX = readI32(p + 40);
    b.srcY = readI32(p + 44);
    b.srcCx = readI32(p + 48);
    b.srcCy = readI32(p + 52);
    b.usage = readU32(p + 84);
    b.offBmi = readU32(p + 88);
    b.offBits = readU32(p + 96);
    b.fixedEnd = kPlgBltEnd;
    return finishBlit(source, b);
}

// Copies the source rectangle one to one; the record carries cScans rows from iStartScan on.
u32 handleSetDIBitsToDevice(EmfSource* source) {
    const u8* p = fixedFields(source, kSetDIBitsEnd);
    if (!p) return 0;
    Blit b = dibBltFields(p, kSetDIBitsEnd);
    b.dstCx = b.srcCx;
    b.dstCy = b.srcCy;
    b.firstScan = readU32(p + 60);
    b.scans = readU32(p + 64);
    // A record that carries no row draws nothing.
    if (b.scans == 0) return b.offBmi == 0 || b.offBmi >= b.fixedEnd ? 1 : 0;
    return finishBlit(source, b);
}

u32 handleStretchDIBits(EmfSource* source) {
    const u8* p = fixedFields(source, kStretchDIBitsEnd);
    if (!p) return 0;
    Blit b = dibBltFields(p, kStretchDIBitsEnd);
    b.dstCx = readI32(p + 64);
    b.dstCy = readI32(p + 68);
    AlphaRule rule{};
    if (ropRule(source, readU32(p + 60), &rule)) b.alpha = &rule;
    return finishBlit(source, b);
}

u32 passBytes(EmfSource* source, u32 n) {
    while (n > 0) {
        const u32 have = bodyBytesAtHand(source, n);
        if (have == 0) return 0;
        consumeBody(source, have);
        n -= have;
    }
    return 1;
}

}  // namespace emfsrc
