// The state a bitmap's row function works from, and the instance's descriptor shared by blits.
#pragma once

#include "module/host/objects.h"

namespace emfsrc {

struct EmfSource;

struct DibDescriptor {
    EmfSource* source;  // whose input the rows are read from
    i32 rowsDelivered;
    u32 coreHeader;   // 1 for a 12-byte header
    i32 colourCount;  // the default colour-table size of the bit count; 0 above 8 bits
    i32 dibWidth;     // as stored
    i32 dibHeight;    // as stored: negative for a top-down bitmap
    u32 dibBitCount;
    u32 outRowBytes;  // delivered row bytes
    u32 inRowBytes;   // stored row bytes, a multiple of 4
    i32 padRows;      // rows added at the end by monochrome padding
    i32 padRowsLeft;  // added rows not yet delivered
    i32 padBits;      // pixels added at the end of each row by monochrome padding (0 ... 7)
    u8 padFill;       // 0x00 or 0xFF, the byte added rows are filled with
    u32 rgb555;       // 1 when 16-bit pixels use the 5-5-5 layout

    // The part of the stored bitmap that is delivered: all of it, unless a blit cuts a source
    // rectangle out (cutDib). Rows are counted in storage order from the record's first row.
    i32 rows;            // stored rows delivered
    i32 skipRows;        // stored rows still to pass over before the first delivered one
    u32 firstColumn;     // first stored column delivered
    u32 columns;         // columns delivered
    u32 mirrorColumns;   // 1: each row is delivered right to left
    // Run-length decoding across a delta escape.
    i32 blankRows;       // whole rows a delta passed over, still to be delivered blank
    u32 startColumn;     // where the next decoded row resumes after a delta

    // Rows with alpha (kPixelKindRgba): the row function of the stored kind fills the start of
    // each row, which is then widened to RGBA in place.
    u32 alphaRows;          // 1: rows are delivered as RGBA
    u32 alphaFromPixels;    // a 32-bit bitmap's fourth byte is its (premultiplied) alpha
    u32 constantAlpha;      // 0 … 255, applied to every pixel
    u32 colourKeyed;        // pixels of keyColour are transparent
    Rgb keyColour;
    u32 ropEffect;          // a RopEffect
    Rgb paintColour;        // the brush of RopEffect::PaintWhite
    RowFunction storedRow;
    u32 indexRgbaMade;      // 1: DibScratch::indexRgba holds this bitmap's colours with alpha
};

struct DibScratch {
    DibDescriptor bitmapDescriptor;  // reused by every blit: only the latest delivers rows
    // An indexed bitmap's rows with alpha: the RGBA pixel of each index, made at its first row.
    u8 indexRgba[256][4];
};

}  // namespace emfsrc
