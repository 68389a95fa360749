// PNG encoding with libpng, written straight into the document as a base64 data URI.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

// Base64 without line breaks, handed to the stream in blocks. Whole 3-byte groups are encoded
// straight from the data the encoder hands over; only the one or two bytes left at the end of a
// call wait for the next.
class Base64Sink {
public:
    explicit Base64Sink(std::ostream& out) : out_(out) {}

    void put(const unsigned char* data, std::size_t length) {
        if (pendingCount_ > 0) {
            while (pendingCount_ < 3 && length > 0) {
                pending_[pendingCount_++] = *data++;
                --length;
            }
            if (pendingCount_ < 3) return;
            if (used_ + 4 > sizeof buffer_) flush();
            encodeGroup(pending_, buffer_ + used_);
            used_ += 4;
            pendingCount_ = 0;
        }
        while (length >= 3) {
            if (used_ + 4 > sizeof buffer_) flush();
            std::size_t groups = length / 3;
            const std::size_t room = (sizeof buffer_ - used_) / 4;
            if (groups > room) groups = room;
            char* to = buffer_ + used_;
            for (std::size_t g = 0; g < groups; ++g, data += 3, to += 4) encodeGroup(data, to);
            used_ += groups * 4;
            length -= groups * 3;
        }
        for (std::size_t i = 0; i < length; ++i) pending_[pendingCount_++] = data[i];
    }

    void finish() {
        if (pendingCount_ > 0) {
            // The last one or two bytes, zero-padded, with '=' for each character past them.
            if (used_ + 4 > sizeof buffer_) flush();
            for (int i = pendingCount_; i < 3; ++i) pending_[i] = 0;
            encodeGroup(pending_, buffer_ + used_);
            buffer_[used_ + 3] = '=';
            if (pendingCount_ == 1) buffer_[used_ + 2] = '=';
            used_ += 4;
            pendingCount_ = 0;
        }
        flush();
    }

private:
    static constexpr char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

    static void encodeGroup(const unsigned char* from, char* to) {
        const std::uint32_t bits = std::uint32_t(from[0]) << 16 | std::uint32_t(from[1]) << 8 | from[2];
        to[0] = kAlphabet[bits >> 18];
        to[1] = kAlphabet[(bits >> 12) & 63];
        to[2] = kAlphabet[(bits >> 6) & 63];
        to[3] = kAlphabet[bits & 63];
    }

    void flush() {
        out_.write(buffer_, static_cast<std::streamsize>(used_));
        used_ = 0;
    }

    std::ostream& out_;
    unsigned char pending_[3] = {};
    int pendingCount_ = 0;
    char buffer_[16384] = {};
    std::size_t used_ = 0;
};

// Settings for images of at least kFastPngBytes bytes of rows: zlib level 1 and, for RGB rows,
// the Up filter on every row, instead of level 6 and a per-row choice among all five filters.
// Measured on our image-carrying files (CPU time of the whole conversion, PNG data): 42 RGB
// images of 143 x 143 pixels 53 -> 20 ms, 133 -> 172 kB (about 15 ms of that file is not image
// encoding); one of 951 x 849 pixels 34 -> 12 ms, 36 -> 57 kB. Up is the fastest single filter
// and its data is within about 10% of the per-row choice at level 1. Smaller images keep libpng's
// defaults: their encoding time is lost in the per-image setup either way, and the defaults give
// the smaller data. Palette rows stay unfiltered, as libpng's defaults have them.
constexpr std::size_t kFastPngBytes = 48 * 1024;  // 128 x 128 RGB pixels
constexpr int kFastPngLevel = 1;
constexpr int kFastPngRgbFilter = PNG_FILTER_UP;

// Everything the encoder touches lives here, in the caller's frame, so that libpng's
// error exit (a longjmp out of png_* calls) skips no destructor.
struct EncodeJob {
    const RowImage* image;
    const PngRowSource* nextRow;
    Base64Sink* sink;
    unsigned char* row;
    std::size_t rowBytes;
    png_color* palette;
    int paletteCount;
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    static_cast<Base64Sink*>(png_get_io_ptr(png))->put(data, length);
}

void flushData(png_structp) {}

[[noreturn]] void onError(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

bool encode(EncodeJob* job) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning);
    if (!png) return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, job->sink, writeData, flushData);
    const RowImage& image = *job->image;
    png_set_IHDR(png, info, image.width, image.height, image.bitDepth,
                 image.palette ? PNG_COLOR_TYPE_PALETTE
                 : image.alpha ? PNG_COLOR_TYPE_RGB_ALPHA
                               : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (image.palette) png_set_PLTE(png, info, job->palette, job->paletteCount);
    if (std::uint64_t(job->rowBytes) * image.height >= kFastPngBytes) {
        png_set_compression_level(png, kFastPngLevel);
        if (!image.palette) png_set_filter(png, PNG_FILTER_TYPE_BASE, kFastPngRgbFilter);
    }
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        std::memset(job->row, 0, job->rowBytes);
        (*job->nextRow)(job->row);
        png_write_row(png, job->row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void writeBase64(std::ostream& out, const unsigned char* data, std::size_t size) {
    Base64Sink sink(out);
    sink.put(data, size);
    sink.finish();
}

bool pngSizeAccepted(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0) return false;
    if (width > kMaxPngSide || height > kMaxPngSide) return false;
    return std::uint64_t(width) * height <= kMaxPngPixels;
}

bool writePngDataUri(std::ostream& out, const RowImage& image, const PngRowSource& nextRow) {
    out << "data:image/png;base64,";
    if (!pngSizeAccepted(image.width, image.height)) return false;
    bool validDepth = image.palette ? (image.bitDepth == 1 || image.bitDepth == 4 ||
                                       image.bitDepth == 8)
                                    : image.bitDepth == 8;
    if (!validDepth) return false;

    // A palette as large as the bit depth allows, so that every stored index names an entry.
    std::vector<png_color> palette;
    if (image.palette) {
        palette.resize(std::size_t(1) << image.bitDepth, png_color{0, 0, 0});
        for (std::size_t i = 0; i < image.colours.size() && i < palette.size(); ++i) {
            palette[i] = png_color{image.colours[i].red, image.colours[i].green,
                                   image.colours[i].blue};
        }
    }
    std::vector<unsigned char> row(paint::rowBytesOf(image));
    Base64Sink sink(out);
    EncodeJob job{&image, &nextRow, &sink, row.data(), row.size(), palette.data(),
                  static_cast<int>(palette.size())};
    bool ok = encode(&job);
    sink.finish();
    return ok;
}

}  // namespace emfsrc::svg
