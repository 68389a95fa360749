// PNG encoding with libpng, from rows pulled one at a time, with settings chosen by the image's size.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "paint/paint.h"

namespace emfsrc::paint {

namespace {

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
    PngWrite write;
    void* user;
    unsigned char* row;
    std::size_t rowBytes;
    png_color* palette;
    int paletteCount;
};

void writeData(png_structp png, png_bytep data, png_size_t length) {
    const EncodeJob* job = static_cast<const EncodeJob*>(png_get_io_ptr(png));
    job->write(job->user, data, length);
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
    png_set_write_fn(png, job, writeData, flushData);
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

bool encodePng(const RowImage& image, const PngRowSource& nextRow, PngWrite write, void* user) {
    const bool validDepth = image.palette ? (image.bitDepth == 1 || image.bitDepth == 4 || image.bitDepth == 8)
                                          : image.bitDepth == 8;
    if (!validDepth || image.width == 0 || image.height == 0) return false;
    // A palette as large as the bit depth allows, so that every stored index names an entry.
    std::vector<png_color> palette;
    if (image.palette) {
        palette.resize(std::size_t(1) << image.bitDepth, png_color{0, 0, 0});
        for (std::size_t i = 0; i < image.colours.size() && i < palette.size(); ++i) {
            palette[i] = png_color{image.colours[i].red, image.colours[i].green, image.colours[i].blue};
        }
    }
    std::vector<unsigned char> row(rowBytesOf(image));
    EncodeJob job{&image, &nextRow, write, user, row.data(), row.size(), palette.data(), static_cast<int>(palette.size())};
    return encode(&job);
}

}  // namespace emfsrc::paint
