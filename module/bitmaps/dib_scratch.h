// The state a bitmap's row function works from, and the instance's descriptor shared by blits.
#pragma once

#include "module/host/types.h"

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
};

struct DibScratch {
    DibDescriptor bitmapDescriptor;  // reused by every blit: only the latest delivers rows
};

}  // namespace emfsrc
