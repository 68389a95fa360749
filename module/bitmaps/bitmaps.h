// What the rest of the module may call of the bitmap conversion.
#pragma once

#include "module/host/extensions.h"
#include "module/instance/emf_source.h"

namespace emfsrc {

// Where a record's pixel bits start, counted from the start of its BITMAPINFO, for readDib:
// 0 (the bits follow the colour table or masks) unless offBits lies beyond offBmi.
inline u32 dibBitsOffset(u32 offBmi, u32 offBits) {
    return offBits > offBmi ? offBits - offBmi : 0;
}

// The record's iUsage of a bitmap with indexed pixels: DIB_RGB_COLORS (0) and DIB_PAL_COLORS
// (1) store a colour table, which is read as colours; DIB_PAL_INDICES stores none.
constexpr u32 kDibPalIndices = 2;
// What one bitmap may cost: the rows it delivers may hold at most kPixelBytesPerRecordByte
// bytes for every byte of its record from the BITMAPINFO on, plus kFreePixelBytes. Rows the
// record does not hold are delivered as zeros, so without this a 64-byte record could claim a
// 2048 x 2048 picture and make every consumer of its rows work through 12 MB; with it the work
// of all bitmaps together stays linear in the size of the file. Run-length compression stays
// within the ratio (an RLE8 run of 255 pixels takes 2 bytes, 127.5 to one).
constexpr u32 kPixelBytesPerRecordByte = 128;
constexpr u32 kFreePixelBytes = 4096;

// Reads the BITMAPINFO at readPtr into the bitmap fields of a GO_BITMAP (its payload at
// offset 16) and installs the row function that delivers the pixels afterwards, working from
// the descriptor. 1 when the bitmap is taken; 0 when it is rejected (among others when its
// rows would cost more than kPixelBytesPerRecordByte allows), and the caller destroys
// the object (which owns any colour table made here). bitsOffset (dibBitsOffset) lets the
// pixels start after a gap behind the colour table; the reader never moves backwards, and an
// offset beyond the record refuses the bitmap. usage is the record's iUsage.
u32 readDib(EmfSource* source, GoBitmapFields* bitmap, DibDescriptor* descriptor, u32 bitsOffset = 0,
            u32 usage = 0);

// The part of a bitmap that readDib took which is to be delivered: rows in storage order from
// the record's first stored row, columns from the left, optionally right to left.
struct DibCut {
    i32 skipRows;
    i32 rows;
    u32 firstColumn;
    u32 columns;
    u32 mirrorColumns;
};
// Narrows the bitmap to the cut before any row is fetched: its width, height and row length
// become the cut's. 0 when the cut does not lie inside the stored bitmap.
u32 cutDib(EmfSource* source, GoBitmapFields* bitmap, const DibCut& cut);

// What a raster operation with a source does that alpha can show: SRCAND leaves the destination
// where the source is white, SRCPAINT and SRCINVERT where it is black, NOTSRCCOPY copies the
// source inverted.
// What a raster operation does with its source, shown through alpha: copied; white pixels left
// out (SRCAND); black ones left out (SRCPAINT, SRCINVERT); inverted (NOTSRCCOPY); or the brush
// painted where the source is white and nothing where it is black (0xE20746, the brush through
// a mask, as printer drivers write glyphs).
enum class RopEffect : u32 { Copy, WhiteClear, BlackClear, Invert, PaintWhite };

// How a bitmap's rows get their alpha: a 32-bit bitmap's own (premultiplied) alpha when
// fromPixels, times constantAlpha (0 … 255); pixels of keyColour transparent when colourKeyed;
// then the raster operation's effect.
struct AlphaRule {
    u32 fromPixels;
    u32 constantAlpha;
    u32 colourKeyed;
    Rgb keyColour;
    RopEffect effect = RopEffect::Copy;
    Rgb paint{0, 0, 0};  // the brush's colour, for RopEffect::PaintWhite
};
// Makes a bitmap that readDib (and cutDib) took deliver RGBA rows (kPixelKindRgba) by the
// rule, without padding.
void deliverWithAlpha(GoBitmapFields* bitmap, const AlphaRule& rule);

// Passes over n bytes of the record, refilling as often as a long record needs; 0 when the
// record ends first.
u32 passBytes(EmfSource* source, u32 n);

// A blit whose bitmap is stored as a JPEG or PNG file (encoded_blits.cpp): the source
// rectangle in pixels (y counted as the record counts it), the bytes from the bitmap's header
// to the file's, and where the source's top-left, top-right and bottom-left corners land
// (logical coordinates).
struct EncodedBlit {
    i32 srcX, srcY, srcCx, srcCy;
    u32 dibOrigin;
    u32 bitsAt;
    Point corners[3];
};
// Whether a BITMAPINFOHEADER (20 bytes at hand) says BI_JPEG or BI_PNG.
bool isEncodedDib(const u8* header);
// The GO_ENCODED_IMAGE of such a blit, read from the bitmap's header on; 1, or 0 when the
// record does not hold what it claims or the host fails.
u32 placeEncodedBitmap(EmfSource* source, const EncodedBlit& blit);

// Blit records: each becomes at most one GO_BITMAP, or a filled rectangle without a source.
u32 handleBitBlt(EmfSource* source);
u32 handleStretchBlt(EmfSource* source);
u32 handleMaskBlt(EmfSource* source);
u32 handlePlgBlt(EmfSource* source);
u32 handleSetDIBitsToDevice(EmfSource* source);
u32 handleStretchDIBits(EmfSource* source);
// EMR_ALPHABLEND and EMR_TRANSPARENTBLT: a GO_BITMAP with alpha for a host granted alpha
// images; counted as not drawn for any other.
u32 handleAlphaBlend(EmfSource* source);
u32 handleTransparentBlt(EmfSource* source);

// The row functions readDib installs. Each delivers the next stored row into a buffer of
// bytesPerRow bytes and returns the number of rows still to come after it, or -1 when it
// delivered none.
i32 rowRaw(GoBitmapFields* bitmap, u8* row);
i32 rowBitfields(GoBitmapFields* bitmap, u8* row);
i32 rowRle8(GoBitmapFields* bitmap, u8* row);
i32 rowRle4(GoBitmapFields* bitmap, u8* row);

}  // namespace emfsrc
