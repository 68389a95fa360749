// What the rest of the module may call of the bitmap conversion.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// Where a record's pixel bits start, counted from the start of its BITMAPINFO, for readDib:
// 0 (the bits follow the colour table or masks) unless offBits lies beyond offBmi.
inline u32 dibBitsOffset(u32 offBmi, u32 offBits) {
    return offBits > offBmi ? offBits - offBmi : 0;
}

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
// pixels start after a gap behind the colour table; the reader never moves backwards.
u32 readDib(EmfSource* source, GoBitmapFields* bitmap, DibDescriptor* descriptor, u32 bitsOffset = 0);

// The row functions readDib installs. Each delivers the next stored row into a buffer of
// bytesPerRow bytes and returns the number of rows still to come after it, or -1 when it
// delivered none.
i32 rowRaw(GoBitmapFields* bitmap, u8* row);
i32 rowBitfields(GoBitmapFields* bitmap, u8* row);
i32 rowRle8(GoBitmapFields* bitmap, u8* row);
i32 rowRle4(GoBitmapFields* bitmap, u8* row);

}  // namespace emfsrc
