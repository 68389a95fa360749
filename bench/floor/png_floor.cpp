// The floor for writing a large picture's pixels as PNG: libpng alone encoding the pixels of a
// metafile's first EMR_STRETCHDIBITS (24-bit, uncompressed), with the settings the SVG writer
// takes for a large image (zlib level 1, the Up filter on every row), into nothing.
// usage: emfsrc_png_floor FILE   (prints the PNG's size; bench/compare.sh times it)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include <png.h>

namespace {

constexpr std::uint32_t kStretchDIBits = 81;

std::uint32_t u32At(const std::vector<unsigned char>& b, std::size_t at) {
    if (at + 4 > b.size()) return 0;
    std::uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

void countBytes(png_structp png, png_bytep, png_size_t length) {
    *static_cast<std::size_t*>(png_get_io_ptr(png)) += length;
}

void noFlush(png_structp) {}

struct Picture {
    const unsigned char* bits;
    std::uint32_t width, rows;
    std::size_t rowBytes;
    bool topDown;
};

// Everything libpng's error exit may skip lives in the caller's frame.
bool encode(const Picture& picture, std::size_t* written) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, written, countBytes, noFlush);
    png_set_IHDR(png, info, picture.width, picture.rows, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_BASE, PNG_FILTER_TYPE_BASE);
    png_set_compression_level(png, 1);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_write_info(png, info);
    png_set_bgr(png);
    for (std::uint32_t r = 0; r < picture.rows; ++r) {
        // Bottom-up rows unless the picture is stored top-down.
        const std::size_t stored = picture.topDown ? r : picture.rows - 1 - r;
        png_write_row(png, picture.bits + stored * picture.rowBytes);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emfsrc_png_floor FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::size_t at = 0;
    while (at + 8 <= file.size() && u32At(file, at) != kStretchDIBits) {
        const std::uint32_t size = u32At(file, at + 4);
        if (size < 8) break;
        at += size;
    }
    if (at + 80 > file.size() || u32At(file, at) != kStretchDIBits) {
        std::fprintf(stderr, "%s: no EMR_STRETCHDIBITS\n", argv[1]);
        return 1;
    }
    const std::size_t bmi = at + u32At(file, at + 48), bits = at + u32At(file, at + 56);
    const std::uint32_t width = u32At(file, bmi + 4);
    const auto height = static_cast<std::int32_t>(u32At(file, bmi + 8));
    const std::size_t rowBytes = (std::size_t(width) * 3 + 3) / 4 * 4;
    const std::uint32_t rows = static_cast<std::uint32_t>(height < 0 ? -height : height);
    if ((u32At(file, bmi + 14) & 0xFFFF) != 24 || width == 0 || bits + rowBytes * rows > file.size()) {
        std::fprintf(stderr, "%s: not a 24-bit picture within the file\n", argv[1]);
        return 1;
    }
    const Picture picture{file.data() + bits, width, rows, rowBytes, height < 0};
    std::size_t written = 0;
    if (!encode(picture, &written)) {
        std::fprintf(stderr, "libpng failed\n");
        return 1;
    }
    std::printf("%zu bytes of PNG for %u x %u pixels\n", written, width, rows);
    return 0;
}
