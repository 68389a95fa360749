// How a bitmap's delivered rows hold its pixels, and pulling them from its row function.
#include <algorithm>
#include <cstring>

#include "paint/paint.h"

#include "standalone/host.h"

namespace emfsrc::paint {

// Gives the layout of a bitmap's pixels, the bytes in a row and the colours, and pulls its rows
// one at a time. The row size follows from the fields describePixels sets, so that comes first.
// Palette indices are packed and rounded up to whole bytes: 10 pixels of 1 bit take 2 bytes.
std::size_t rowBytesOf(const RowImage& image) {
    if (image.palette) return (std::size_t(image.width) * std::size_t(image.bitDepth) + 7) / 8;
    return std::size_t(image.width) * (image.alpha ? 4 : 3);
}

// Returns false with the image untouched for any other pairing of kind and depth.
bool describePixels(u32 kind, u32 bitsPerPixel, RowImage& image) {
    if (kind == kPixelKindMonochrome && bitsPerPixel == 1) {
        image.palette = true;
        image.bitDepth = 1;
        return true;
    }
    if (kind == kPixelKindIndexed && (bitsPerPixel == 4 || bitsPerPixel == 8)) {
        image.palette = true;
        image.bitDepth = static_cast<int>(bitsPerPixel);
        return true;
    }
    if (kind == kPixelKindRgb && bitsPerPixel == 24) {
        image.palette = false;
        image.bitDepth = 8;
        return true;
    }
    if (kind == kPixelKindRgba && bitsPerPixel == 32) {
        image.palette = false;
        image.alpha = true;
        image.bitDepth = 8;
        return true;
    }
    return false;
}

std::vector<Rgb> tableColours(const ColourTable* table) {
    std::vector<Rgb> colours;
    if (!table) return colours;
    u32 count = entryCount(table);
    // An 8-bit index reaches no further than entry 255.
    if (count > 256) count = 256;
    const Rgb* entries = entriesOf(table);
    colours.assign(entries, entries + count);
    return colours;
}

RowPuller::RowPuller(GoBitmapFields* bitmap, std::size_t rowBytes)
    : bitmap_(bitmap), rowBytes_(rowBytes), buffer_(bitmap->bytesPerRow) {}

void RowPuller::next(unsigned char* row) {
    if (!more_) return;
    // Bytes the row function leaves unwritten read as 0, not as the previous row's.
    std::fill(buffer_.begin(), buffer_.end(), 0);
    const i32 left = bitmap_->rowFunction(bitmap_, buffer_.data());
    // On failure, as on calls after the end, the caller's row keeps its contents.
    if (left < 0) {
        more_ = false;
        return;
    }
    // The two lengths may differ: 30 bytes are taken from a 32-byte delivered row.
    std::memcpy(row, buffer_.data(), std::min<std::size_t>(rowBytes_, buffer_.size()));
    // A return of 0 still delivers this row, so the copy comes first.
    if (left == 0) more_ = false;
}

}  // namespace emfsrc::paint
