// Bitmaps as <image> elements with PNG data, encoded from the rows as the row function delivers them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

void writeBitmapImage(std::ostream& out, const GoBitmap* object) {
    // The row function works on the object's fields; the object itself is not changed.
    GoBitmapFields* b = const_cast<GoBitmapFields*>(&object->bitmap);
    PngImage image;
    if (!b->rowFunction || !describePixels(b->pixelKind, b->bitsPerPixel, image)) return;
    if (b->width <= 0 || b->height <= 0 || b->bytesPerRow == 0) return;
    if (!pngSizeAccepted(static_cast<std::uint32_t>(b->width), static_cast<std::uint32_t>(b->height))) return;
    image.width = static_cast<std::uint32_t>(b->width);
    image.height = static_cast<std::uint32_t>(b->height);
    std::size_t rowBytes = pngRowBytes(image);
    // The module delivers rows of bytesPerRow bytes; a wildly larger claim is not believed.
    if (b->bytesPerRow > rowBytes + 64) return;
    if (image.palette) {
        image.colours = tableColours(b->colours);
        if (image.colours.empty() && image.bitDepth == 1) image.colours = {kBlack, kWhite};
    }

    i64 x0 = std::min<i64>(b->minX, b->maxX), x1 = std::max<i64>(b->minX, b->maxX);
    i64 y0 = std::min<i64>(b->minY, b->maxY), y1 = std::max<i64>(b->minY, b->maxY);
    std::string s = "<image x=\"" + number(x0) + "\" y=\"" + number(y0) + "\" width=\"" +
                    number(x1 - x0) + "\" height=\"" + number(y1 - y0) + "\" preserveAspectRatio=\"none\"";
    // The PNG keeps the rows in delivery order. In y-up space its first row lies at the bottom
    // of the rectangle, which is right for bottom-up rows; top-down rows are turned over.
    if (b->rowOrder == kRowOrderTopDown) s += " transform=\"matrix(1 0 0 -1 0 " + number(y0 + y1) + ")\"";
    s += " xlink:href=\"";
    out.write(s.data(), static_cast<std::streamsize>(s.size()));

    std::vector<unsigned char> buffer(b->bytesPerRow);
    bool more = true;
    writePngDataUri(out, image, [&](unsigned char* row) {
        if (!more) return;
        std::fill(buffer.begin(), buffer.end(), 0);
        i32 left = b->rowFunction(b, buffer.data());
        if (left < 0) {
            more = false;
            return;
        }
        std::memcpy(row, buffer.data(), std::min<std::size_t>(rowBytes, buffer.size()));
        if (left == 0) more = false;
    });
    out << "\"/>\n";
}

}  // namespace emfsrc::svg
