// Bitmaps as <image> elements with PNG data, encoded from the rows as the row function delivers them.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

// Renderers built on libxml2 with its default limits refuse an attribute of more than 10 MB,
// and stop when about 10 MB of the document has gone by without a point where they can drop
// what they have read: with only a newline between large images, their 4 KB reads seldom end
// there. So a bitmap of more rows than this is written in bands, each an <image> of at most this
// many bytes of rows (its data at most about 4/3 of that), and whenever the images written since
// the last gap hold this many, a gap of whitespace longer than those reads follows. The bands
// overlap by one row, the later drawn over the earlier, so that no seam shows between them at a
// fractional scale.
constexpr std::size_t kBandRowBytes = 2u << 20;
constexpr std::size_t kGapBytes = 8192;

using paint::RowPuller;

}  // namespace

namespace {

// Counts rows written as image data; once kBandRowBytes of them have gone by since the last gap,
// writes one.
void countImageRows(std::ostream& out, std::size_t bytes, std::size_t* rowBytesSinceGap) {
    *rowBytesSinceGap += bytes;
    if (*rowBytesSinceGap < kBandRowBytes) return;
    const std::string gap(kGapBytes, ' ');
    putText(out, gap);
    putText(out, "\n");
    *rowBytesSinceGap = 0;
}

// The transform that takes the box `from` onto `to`, with a leading space; empty for the same box.
std::string boxOntoBox(const ImageRepeats::Box& from, const ImageRepeats::Box& to) {
    if (from.x0 == to.x0 && from.y0 == to.y0 && from.x1 == to.x1 && from.y1 == to.y1) return {};
    const double sx = double(to.x1 - to.x0) / double(from.x1 - from.x0);
    const double sy = double(to.y1 - to.y0) / double(from.y1 - from.y0);
    std::string s = " transform=\"matrix(";
    appendExactDecimal(s, sx);
    s += " 0 0 ";
    appendExactDecimal(s, sy);
    s += ' ';
    appendExactDecimal(s, double(to.x0) - sx * double(from.x0));
    s += ' ';
    appendExactDecimal(s, double(to.y0) - sy * double(from.y0));
    s += ")\"";
    return s;
}

// A bitmap of one band, its rows read first: a picture met before is drawn as a <use> of its
// first <image>, moved and scaled onto this box; a new one is written as an <image> with an id,
// for the repeats that may follow.
void writeOnceOrUse(std::ostream& out, GoBitmapFields* b, const RowImage& image, std::size_t rowBytes,
                    const ImageRepeats::Box& box, const std::string& turn, ImageRepeats& repeats,
                    std::size_t* rowBytesSinceGap) {
    // Rows the function does not deliver stay zero, as they do when they are pulled one by one.
    std::vector<unsigned char> pixels(std::size_t{image.height} * rowBytes);
    RowPuller source(b, rowBytes);
    for (std::uint32_t y = 0; y < image.height; ++y) source.next(pixels.data() + std::size_t{y} * rowBytes);
    std::uint64_t hash = 0;
    const ImageRepeats::Picture* seen = repeats.find(image, b->rowOrder, pixels, &hash);
    // A first box of no area cannot be taken onto another: the picture is written again.
    if (seen && seen->box.x1 != seen->box.x0 && seen->box.y1 != seen->box.y0) {
        putText(out, "<use xlink:href=\"#" + seen->id + "\"" + boxOntoBox(seen->box, box) + "/>\n");
        return;
    }
    std::string id = seen ? std::string() : repeats.idToKeep(pixels.size());
    std::string s = "<image";
    if (!id.empty()) s += " id=\"" + id + "\"";
    s += " x=\"" + number(box.x0) + "\" y=\"" + number(box.y0) + "\" width=\"" + number(box.x1 - box.x0) + "\" height=\"" +
         number(box.y1 - box.y0) + "\" preserveAspectRatio=\"none\"" + turn + " xlink:href=\"";
    putText(out, s);
    std::size_t next = 0;
    writePngDataUri(out, image, [&](unsigned char* row) {
        std::memcpy(row, pixels.data() + next * rowBytes, rowBytes);
        ++next;
    });
    putText(out, "\"/>\n");
    countImageRows(out, pixels.size(), rowBytesSinceGap);
    if (!id.empty()) repeats.keep(image, b->rowOrder, std::move(pixels), hash, box, std::move(id));
}

// The bitmap's rows as <image>s filling [x0, x1] x [y0, y1] (y up), the first row at the bottom
// for bottom-up rows, at the top for top-down ones.
void writeImageIn(std::ostream& out, GoBitmapFields* b, i64 x0, i64 y0, i64 x1, i64 y1, std::size_t* rowBytesSinceGap,
                  ImageRepeats& repeats) {
    RowImage image;
    if (!b->rowFunction || !paint::describePixels(b->pixelKind, b->bitsPerPixel, image)) return;
    if (b->width <= 0 || b->height <= 0 || b->bytesPerRow == 0) return;
    if (!pngSizeAccepted(static_cast<std::uint32_t>(b->width), static_cast<std::uint32_t>(b->height))) return;
    image.width = static_cast<std::uint32_t>(b->width);
    image.height = static_cast<std::uint32_t>(b->height);
    const std::size_t rowBytes = paint::rowBytesOf(image);
    // The module delivers rows of bytesPerRow bytes; a wildly larger claim is not believed.
    if (b->bytesPerRow > rowBytes + 64) return;
    if (image.palette) {
        image.colours = paint::tableColours(b->colours);
        if (image.colours.empty() && image.bitDepth == 1) image.colours = {kBlack, kWhite};
    }

    const std::uint32_t rows = image.height;
    const std::uint32_t bandRows = static_cast<std::uint32_t>(std::clamp<std::size_t>(kBandRowBytes / rowBytes, 1, rows));
    // The PNG keeps the rows in delivery order. In y-up space its first row lies at the bottom
    // of the rectangle, which is right for bottom-up rows; top-down rows are turned over.
    const std::string turn =
        b->rowOrder == kRowOrderTopDown ? " transform=\"matrix(1 0 0 -1 0 " + number(y0 + y1) + ")\"" : "";
    if (std::size_t{rows} * rowBytes <= kBandRowBytes) {
        return writeOnceOrUse(out, b, image, rowBytes, {x0, y0, x1, y1}, turn, repeats, rowBytesSinceGap);
    }
    const double rowHeight = double(y1 - y0) / rows;

    // Each band but the last takes the next band's first rows as well, enough of them to reach
    // a pixel past the seam at any scale that shows the image at least a hundred pixels tall
    // or an output unit at least half a pixel wide.
    const double overlapWanted = std::max(rows / 100.0, rowHeight > 0 ? 2.0 / rowHeight : 1.0);
    const std::uint32_t overlap =
        bandRows == rows ? 0 : static_cast<std::uint32_t>(std::clamp(std::ceil(overlapWanted), 1.0, std::max(1.0, bandRows / 2.0)));

    RowPuller source(b, rowBytes);
    std::vector<unsigned char> carried(std::size_t{overlap} * rowBytes), next(carried.size());
    std::uint32_t carriedRows = 0;
    for (std::uint32_t first = 0; first < rows; first += bandRows) {
        const std::uint32_t count = std::min(bandRows, rows - first);
        const std::uint32_t extra = std::min(overlap, rows - first - count);
        RowImage band = image;
        band.height = count + extra;
        std::string s = "<image x=\"" + number(x0) + "\" y=\"";
        if (bandRows == rows) {
            s += number(y0) + "\" width=\"" + number(x1 - x0) + "\" height=\"" + number(y1 - y0);
        } else {
            s += number(double(y0) + first * rowHeight) + "\" width=\"" + number(x1 - x0) + "\" height=\"" +
                 number(band.height * rowHeight);
        }
        s += "\" preserveAspectRatio=\"none\"" + turn + " xlink:href=\"";
        putText(out, s);
        std::uint32_t at = 0;
        writePngDataUri(out, band, [&](unsigned char* row) {
            if (at < carriedRows) {
                std::memcpy(row, carried.data() + std::size_t{at} * rowBytes, rowBytes);
            } else {
                source.next(row);
            }
            if (at >= count) std::memcpy(next.data() + std::size_t{at - count} * rowBytes, row, rowBytes);
            ++at;
        });
        carried.swap(next);
        carriedRows = extra;
        putText(out, "\"/>\n");
        countImageRows(out, std::size_t{band.height} * rowBytes, rowBytesSinceGap);
    }
}

}  // namespace

void writeBitmapImage(std::ostream& out, const GoBitmap* object, std::size_t* rowBytesSinceGap, ImageRepeats& repeats) {
    // The row function works on the object's fields; the object itself is not changed.
    GoBitmapFields* b = const_cast<GoBitmapFields*>(&object->bitmap);
    writeImageIn(out, b, std::min<i64>(b->minX, b->maxX), std::min<i64>(b->minY, b->maxY), std::max<i64>(b->minX, b->maxX),
                 std::max<i64>(b->minY, b->maxY), rowBytesSinceGap, repeats);
}

void writeTurnedImage(std::ostream& out, const GoTurnedBitmap* object, std::size_t* rowBytesSinceGap,
                      ImageRepeats& repeats) {
    GoBitmapFields* b = const_cast<GoBitmapFields*>(&object->bitmap);
    if (b->width <= 0 || b->height <= 0) return;
    // The picture is drawn in a box of its own pixels, [0, width] x [0, height] with its top row
    // at the top (y up), which one matrix takes onto the corners: its top-left (0, height) onto
    // corners[0], top-right (width, height) onto corners[1], bottom-left (0, 0) onto corners[2].
    const Point* c = object->corners;
    const double w = b->width, h = b->height;
    const double m[6] = {(double(c[1].x) - c[0].x) / w, (double(c[1].y) - c[0].y) / w,
                         (double(c[0].x) - c[2].x) / h, (double(c[0].y) - c[2].y) / h, double(c[2].x), double(c[2].y)};
    std::string s = "<g transform=\"matrix(";
    for (int k = 0; k < 6; ++k) {
        if (k) s += ' ';
        s += number(m[k]);
    }
    s += ")\">\n";
    putText(out, s);
    // Rows delivered bottom row first fill the box from its bottom; top-down ones from its top.
    writeImageIn(out, b, 0, 0, b->width, b->height, rowBytesSinceGap, repeats);
    putText(out, "</g>\n");
}

void writeEncodedImage(std::ostream& out, const GoEncodedImage* image) {
    static constexpr const char* kMime[] = {nullptr, "image/png", "image/jpeg", "image/gif"};
    if (image->format < 1 || image->format > ENCODED_RGBA_ROWS || !image->bytes || image->byteCount == 0) return;
    const bool rows = image->format == ENCODED_RGBA_ROWS;
    if (rows && (!pngSizeAccepted(u32(image->width), u32(image->height)) ||
                 std::uint64_t(image->width) * u32(image->height) * 4 != image->byteCount)) {
        return;
    }
    const i32* part = image->source;
    if (part[2] == 0 || part[3] == 0 || image->width <= 0 || image->height <= 0) return;
    // The part shown fills a box as long as the corners' sides, in output units, which one
    // matrix of unit columns takes onto them: its top-left onto corners[0], its top edge along
    // corners[1], its left edge along corners[2]. Unit columns keep the matrix's few decimals
    // exact enough for any size of picture.
    const Point* c = image->corners;
    const double ax = double(c[1].x) - c[0].x, ay = double(c[1].y) - c[0].y;
    const double bx = double(c[2].x) - c[0].x, by = double(c[2].y) - c[0].y;
    const double across = std::hypot(ax, ay), down = std::hypot(bx, by);
    if (!(across > 0) || !(down > 0)) return;
    std::string s = "<g transform=\"matrix(" + number(ax / across) + " " + number(ay / across) + " " + number(bx / down) +
                    " " + number(by / down) + " " + number(i64(c[0].x)) + " " + number(i64(c[0].y)) + ")\">";
    // A negative width or height of the part shows it mirrored.
    const double px = part[2] < 0 ? double(part[0]) + part[2] : part[0];
    const double py = part[3] < 0 ? double(part[1]) + part[3] : part[1];
    const double pw = std::fabs(double(part[2])), ph = std::fabs(double(part[3]));
    std::string flip;
    if (part[2] < 0 || part[3] < 0) {
        flip = " transform=\"matrix(" + std::string(part[2] < 0 ? "-1" : "1") + " 0 0 " + (part[3] < 0 ? "-1" : "1") + " " +
               number(part[2] < 0 ? across : 0.0) + " " + number(part[3] < 0 ? down : 0.0) + ")\"";
    }
    s += "<svg width=\"" + number(across) + "\" height=\"" + number(down) + "\" viewBox=\"" + number(px) + " " + number(py) +
         " " + number(pw) + " " + number(ph) + "\" preserveAspectRatio=\"none\" overflow=\"hidden\"" + flip + ">";
    s += "<image width=\"" + number(i64(image->width)) + "\" height=\"" + number(i64(image->height)) +
         "\" preserveAspectRatio=\"none\" xlink:href=\"";
    if (!rows) s += std::string("data:") + kMime[image->format] + ";base64,";
    putText(out, s);
    if (rows) {
        // Pixels: a PNG of the rows, encoded as they are pulled.
        RowImage png;
        png.width = u32(image->width);
        png.height = u32(image->height);
        png.alpha = true;
        const std::size_t rowBytes = std::size_t(png.width) * 4;
        std::size_t next = 0;
        writePngDataUri(out, png, [&](unsigned char* row) {
            std::memcpy(row, image->bytes + next * rowBytes, rowBytes);
            ++next;
        });
    } else {
        writeBase64(out, image->bytes, image->byteCount);
    }
    putText(out, "\"/></svg></g>\n");
}

}  // namespace emfsrc::svg
