// Bitmaps, turned bitmaps and encoded images painted through cairo image surfaces.
#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#include "canvas/canvas_parts.h"

namespace emfsrc::canvas {

namespace {

// A bitmap is pulled in bands of at most this many bytes of pixels, each painted as it is full.
constexpr std::size_t kBandBytes = std::size_t(16) << 20;
// cairo's image surfaces are at most this many pixels on a side; a wider bitmap is left out.
constexpr std::size_t kMaxSurfaceSide = 32767;
// The largest encoded image decoded; a larger one is left out.
constexpr std::uint64_t kMaxDecodedPixels = std::uint64_t(1) << 24;

std::uint32_t premultiplied(unsigned r, unsigned g, unsigned b, unsigned a) {
    if (a != 255) {
        r = (r * a + 127) / 255;
        g = (g * a + 127) / 255;
        b = (b * a + 127) / 255;
    }
    return (std::uint32_t(a) << 24) | (std::uint32_t(r) << 16) | (std::uint32_t(g) << 8) | b;
}

std::uint32_t opaque(Rgb c) {
    return premultiplied(c.red, c.green, c.blue, 255);
}

// One delivered row into cairo's premultiplied ARGB words.
void convertRow(const paint::RowImage& image, const unsigned char* row, std::uint32_t* out) {
    const std::uint32_t w = image.width;
    if (image.palette) {
        const int depth = image.bitDepth;
        const unsigned mask = (1u << depth) - 1;
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::size_t bit = std::size_t(x) * std::size_t(depth);
            const unsigned shift = 8u - unsigned(depth) - unsigned(bit % 8);
            const unsigned index = (unsigned(row[bit / 8]) >> shift) & mask;
            out[x] = index < image.colours.size() ? opaque(image.colours[index]) : opaque(paint::kBlack);
        }
    } else if (image.alpha) {
        for (std::uint32_t x = 0; x < w; ++x) out[x] = premultiplied(row[4 * x], row[4 * x + 1], row[4 * x + 2], row[4 * x + 3]);
    } else {
        for (std::uint32_t x = 0; x < w; ++x) out[x] = premultiplied(row[3 * x], row[3 * x + 1], row[3 * x + 2], 255);
    }
}

std::uint32_t* rowOf(cairo_surface_t* surface, int y) {
    unsigned char* data = cairo_image_surface_get_data(surface);
    return reinterpret_cast<std::uint32_t*>(data + std::size_t(y) * std::size_t(cairo_image_surface_get_stride(surface)));
}

// How a bitmap's rows become pixels; false for a kind, size or row length not shown.
bool describeBitmap(const GoBitmapFields& b, paint::RowImage& image) {
    if (!paint::describePixels(b.pixelKind, b.bitsPerPixel, image)) return false;
    if (b.width <= 0 || b.height <= 0 || b.bytesPerRow == 0) return false;
    if (std::size_t(b.width) > kMaxSurfaceSide) return false;
    image.width = static_cast<std::uint32_t>(b.width);
    image.height = static_cast<std::uint32_t>(b.height);
    // The module delivers rows of bytesPerRow bytes; a wildly larger claim is not believed.
    if (b.bytesPerRow > paint::rowBytesOf(image) + 64) return false;
    if (image.palette) {
        image.colours = paint::tableColours(b.colours);
        if (image.colours.empty() && image.bitDepth == 1) image.colours = {paint::kBlack, paint::kWhite};
    }
    return true;
}

Surface imageSurface(int width, int height) {
    Surface s(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
    if (cairo_surface_status(s.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
    return s;
}

// The filter for a surface painted under cr's matrix now.
cairo_filter_t filterFor(cairo_t* cr, ImageScaling scaling) {
    if (!scaling.vectorPage) return CAIRO_FILTER_GOOD;
    double ax = 1, ay = 0, bx = 0, by = 1;
    cairo_user_to_device_distance(cr, &ax, &ay);
    cairo_user_to_device_distance(cr, &bx, &by);
    // A source pixel a point or more across is enlarged at any usual viewing resolution.
    return std::hypot(ax, ay) > 1 && std::hypot(bx, by) > 1 ? CAIRO_FILTER_NEAREST : CAIRO_FILTER_GOOD;
}

bool invertible(const cairo_matrix_t& m) {
    const double det = m.xx * m.yy - m.xy * m.yx;
    return std::isfinite(det) && det != 0;
}

// --- encoded images ---

struct PngBytes {
    const unsigned char* at;
    std::size_t left;
};

cairo_status_t readPngBytes(void* closure, unsigned char* data, unsigned int length) {
    auto* bytes = static_cast<PngBytes*>(closure);
    if (length > bytes->left) return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, bytes->at, length);
    bytes->at += length;
    bytes->left -= length;
    return CAIRO_STATUS_SUCCESS;
}

struct JpegFailure {
    jpeg_error_mgr manager;
    std::jmp_buf back;
};

void jpegFailed(j_common_ptr info) {
    std::longjmp(reinterpret_cast<JpegFailure*>(info->err)->back, 1);
}
void jpegQuiet(j_common_ptr, int) {}

// Decodes a JPEG into `surface` (made here); false when the data is not a JPEG it can read. No
// object with a destructor lives between the setjmp and a longjmp.
bool decodeJpeg(const unsigned char* bytes, std::size_t size, Surface& surface) {
    jpeg_decompress_struct info;
    JpegFailure failure;
    info.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = jpegFailed;
    failure.manager.emit_message = jpegQuiet;
    // Set after the setjmp and read after a longjmp: kept in memory, not in registers.
    cairo_surface_t* volatile made = nullptr;
    unsigned char* volatile line = nullptr;
    if (setjmp(failure.back)) {
        jpeg_destroy_decompress(&info);
        std::free(line);
        if (made) cairo_surface_destroy(made);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    const std::uint64_t pixels = std::uint64_t(info.output_width) * info.output_height;
    if (info.output_components != 3 || pixels == 0 || pixels > kMaxDecodedPixels) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    made = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(info.output_width), int(info.output_height));
    line = static_cast<unsigned char*>(std::malloc(std::size_t(info.output_width) * 3));
    if (cairo_surface_status(made) != CAIRO_STATUS_SUCCESS || !line) {
        jpeg_destroy_decompress(&info);
        std::free(line);
        cairo_surface_destroy(made);
        return false;
    }
    cairo_surface_flush(made);
    while (info.output_scanline < info.output_height) {
        const int y = int(info.output_scanline);
        JSAMPROW rows[1] = {line};
        jpeg_read_scanlines(&info, rows, 1);
        std::uint32_t* out = rowOf(made, y);
        for (JDIMENSION x = 0; x < info.output_width; ++x) out[x] = premultiplied(line[3 * x], line[3 * x + 1], line[3 * x + 2], 255);
    }
    cairo_surface_mark_dirty(made);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(line);
    surface.reset(made);
    return true;
}

Surface decodedImage(const GoEncodedImage* image) {
    Surface surface;
    switch (image->format) {
    case ENCODED_PNG: {
        // The header's size is checked before cairo decodes the pixels.
        if (image->byteCount < 24) return nullptr;
        const unsigned char* h = image->bytes + 16;
        auto bigEndian = [](const unsigned char* b) {
            return (std::uint64_t(b[0]) << 24) | (std::uint64_t(b[1]) << 16) | (std::uint64_t(b[2]) << 8) | std::uint64_t(b[3]);
        };
        const std::uint64_t w = bigEndian(h), ht = bigEndian(h + 4);
        if (w * ht == 0 || w * ht > kMaxDecodedPixels) return nullptr;
        PngBytes bytes{image->bytes, image->byteCount};
        surface.reset(cairo_image_surface_create_from_png_stream(readPngBytes, &bytes));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return nullptr;
        return surface;
    }
    case ENCODED_JPEG:
        if (!decodeJpeg(image->bytes, image->byteCount, surface)) return nullptr;
        return surface;
    case ENCODED_RGBA_ROWS: {
        const std::uint64_t pixels = std::uint64_t(u32(image->width)) * u32(image->height);
        if (image->width <= 0 || image->height <= 0 || pixels > kMaxDecodedPixels || pixels * 4 != image->byteCount) {
            return nullptr;
        }
        surface = imageSurface(image->width, image->height);
        if (!surface) return nullptr;
        cairo_surface_flush(surface.get());
        const unsigned char* p = image->bytes;
        for (int y = 0; y < image->height; ++y) {
            std::uint32_t* out = rowOf(surface.get(), y);
            for (int x = 0; x < image->width; ++x, p += 4) out[x] = premultiplied(p[0], p[1], p[2], p[3]);
        }
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }
    default: return nullptr;  // GIF is not decoded
    }
}

}  // namespace

void paintBitmapIn(cairo_t* cr, GoBitmapFields* b, double x0, double y0, double x1, double y1, ImageScaling scaling) {
    paint::RowImage image;
    if (!b->rowFunction || !describeBitmap(*b, image)) return;
    const std::size_t rowBytes = paint::rowBytesOf(image);
    const std::uint32_t rows = image.height;
    const std::uint32_t bandRows = static_cast<std::uint32_t>(
        std::clamp<std::size_t>(kBandBytes / (std::size_t(image.width) * 4), 1, std::min<std::size_t>(rows, kMaxSurfaceSide)));
    Surface band = imageSurface(int(image.width), int(bandRows));
    if (!band) return;
    std::vector<unsigned char> row(std::max<std::size_t>(rowBytes, 1));
    paint::RowPuller source(b, rowBytes);
    const double across = (x1 - x0) / image.width, rowHeight = (y1 - y0) / rows;
    const bool topDown = b->rowOrder == kRowOrderTopDown;
    for (std::uint32_t first = 0; first < rows; first += bandRows) {
        const std::uint32_t count = std::min(bandRows, rows - first);
        cairo_surface_flush(band.get());
        for (std::uint32_t k = 0; k < count; ++k) {
            std::fill(row.begin(), row.end(), 0);
            source.next(row.data());
            convertRow(image, row.data(), rowOf(band.get(), int(k)));
        }
        cairo_surface_mark_dirty(band.get());
        // Bottom-up rows climb from y0; top-down rows descend from y1.
        cairo_matrix_t m;
        if (topDown) {
            cairo_matrix_init(&m, across, 0, 0, -rowHeight, x0, y1 - first * rowHeight);
        } else {
            cairo_matrix_init(&m, across, 0, 0, rowHeight, x0, y0 + first * rowHeight);
        }
        if (!invertible(m)) return;
        Surface part;
        cairo_surface_t* drawn = band.get();
        if (count < bandRows) {
            part.reset(cairo_surface_create_for_rectangle(band.get(), 0, 0, image.width, count));
            drawn = part.get();
        }
        // A band but the last reaches a device pixel and a half into the next one, its last row
        // repeated there, so that the next band's edge is blended over the picture, not over
        // what lies below it, and no seam shows between them.
        const bool last = first + count >= rows;
        cairo_save(cr);
        cairo_transform(cr, &m);
        double dx = 0, dy = 1;
        cairo_user_to_device_distance(cr, &dx, &dy);
        const double rowPixels = std::hypot(dx, dy);
        const double reach = last ? 0 : std::min(std::ceil(1.5 / std::max(rowPixels, 1e-6)), double(rows));
        Pattern pattern(cairo_pattern_create_for_surface(drawn));
        cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
        cairo_pattern_set_filter(pattern.get(), filterFor(cr, scaling));
        cairo_set_source(cr, pattern.get());
        cairo_new_path(cr);
        cairo_rectangle(cr, 0, 0, image.width, count + reach);
        cairo_fill(cr);
        cairo_restore(cr);
    }
}

void paintTurnedBitmap(cairo_t* cr, const GoTurnedBitmap* object, ImageScaling scaling) {
    GoBitmapFields* b = const_cast<GoBitmapFields*>(&object->bitmap);
    if (b->width <= 0 || b->height <= 0) return;
    // The picture is painted in a box of its own pixels, [0, width] x [0, height] with its top row
    // at the top (y up), which one matrix takes onto the corners: its top-left (0, height) onto
    // corners[0], top-right (width, height) onto corners[1], bottom-left (0, 0) onto corners[2].
    const Point* c = object->corners;
    const double w = b->width, h = b->height;
    cairo_matrix_t m;
    cairo_matrix_init(&m, (double(c[1].x) - c[0].x) / w, (double(c[1].y) - c[0].y) / w, (double(c[0].x) - c[2].x) / h,
                      (double(c[0].y) - c[2].y) / h, double(c[2].x), double(c[2].y));
    if (!invertible(m)) return;
    cairo_save(cr);
    cairo_transform(cr, &m);
    paintBitmapIn(cr, b, 0, 0, w, h, scaling);
    cairo_restore(cr);
}

void paintEncodedImage(cairo_t* cr, const GoEncodedImage* image, ImageScaling scaling) {
    if (!image->bytes || image->byteCount == 0 || image->width <= 0 || image->height <= 0) return;
    const i32* part = image->source;
    if (part[2] == 0 || part[3] == 0) return;
    // The part shown fills the parallelogram of the corners: its top-left on corners[0], its top
    // edge along corners[1], its left edge along corners[2]; a negative width or height of the
    // part shows it mirrored.
    const Point* c = image->corners;
    const double ax = double(c[1].x) - c[0].x, ay = double(c[1].y) - c[0].y;
    const double bx = double(c[2].x) - c[0].x, by = double(c[2].y) - c[0].y;
    if (ax * by - ay * bx == 0) return;
    Surface pixels = decodedImage(image);
    if (!pixels) return;
    // The image is stored at its own pixel size; the part is in the units of width and height.
    const double sx = double(cairo_image_surface_get_width(pixels.get())) / image->width;
    const double sy = double(cairo_image_surface_get_height(pixels.get())) / image->height;
    const double px = part[2] < 0 ? double(part[0]) + part[2] : part[0];
    const double py = part[3] < 0 ? double(part[1]) + part[3] : part[1];
    const double pw = std::fabs(double(part[2])), ph = std::fabs(double(part[3]));

    cairo_save(cr);
    cairo_matrix_t frame;  // the unit square onto the parallelogram
    cairo_matrix_init(&frame, ax, ay, bx, by, c[0].x, c[0].y);
    cairo_transform(cr, &frame);
    cairo_new_path(cr);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_clip(cr);
    if (part[2] < 0) {
        cairo_translate(cr, 1, 0);
        cairo_scale(cr, -1, 1);
    }
    if (part[3] < 0) {
        cairo_translate(cr, 0, 1);
        cairo_scale(cr, 1, -1);
    }
    cairo_scale(cr, 1 / pw, 1 / ph);
    cairo_translate(cr, -px, -py);
    cairo_scale(cr, 1 / sx, 1 / sy);
    Pattern pattern(cairo_pattern_create_for_surface(pixels.get()));
    cairo_pattern_set_filter(pattern.get(), filterFor(cr, scaling));
    cairo_set_source(cr, pattern.get());
    cairo_rectangle(cr, 0, 0, cairo_image_surface_get_width(pixels.get()), cairo_image_surface_get_height(pixels.get()));
    cairo_fill(cr);
    cairo_restore(cr);
}

Surface surfaceOfStoredPixels(const GoBitmapFields& b, const std::vector<Rgb>& colours) {
    paint::RowImage image;
    if (!b.hostPixels || !describeBitmap(b, image)) return nullptr;
    if (image.palette) image.colours = colours;
    Surface surface = imageSurface(int(image.width), int(image.height));
    if (!surface) return nullptr;
    // Rows beyond the pixels the host kept, and bytes beyond a short row, stay zero.
    const std::size_t rowBytes = paint::rowBytesOf(image);
    const std::size_t storedRows = b.hostPixelBytes / b.bytesPerRow;
    const std::size_t copy = std::min<std::size_t>(rowBytes, b.bytesPerRow);
    const auto* pixels = static_cast<const unsigned char*>(b.hostPixels);
    std::vector<unsigned char> row(std::max<std::size_t>(rowBytes, 1));
    cairo_surface_flush(surface.get());
    for (std::uint32_t r = 0; r < image.height; ++r) {
        std::fill(row.begin(), row.end(), 0);
        if (r < storedRows) std::memcpy(row.data(), pixels + r * std::size_t(b.bytesPerRow), copy);
        // In the tile's y-up space bottom-up rows sit right; top-down rows are turned over.
        const std::uint32_t y = b.rowOrder == kRowOrderTopDown ? image.height - 1 - r : r;
        convertRow(image, row.data(), rowOf(surface.get(), int(y)));
    }
    cairo_surface_mark_dirty(surface.get());
    return surface;
}

}  // namespace emfsrc::canvas
