// The picture as a PNG or as a one-page PDF: the canvas's size, its surface and the walk onto it.
#include <cmath>
#include <string>

#include <cairo-pdf.h>

#include "canvas/canvas_parts.h"

namespace emfsrc::canvas {

namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kPointsPerInch = 72;

// The write callback cairo calls for PDF data, with the output stream as its closure. A failed
// stream is reported as a write error, which cairo keeps in the surface's status, where writePdf's
// last check finds it.
cairo_status_t writeToStream(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::ostream*>(closure);
    out->write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    return *out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

std::string pixels(std::uint64_t width, std::uint64_t height) {
    return std::to_string(width) + " x " + std::to_string(height) + " pixels";
}

// The surface's pixels as a PNG, with the settings of every PNG the converter writes: RGB on a
// background, RGBA (unpremultiplied) without one.
void writeSurfacePng(cairo_surface_t* surface, bool alpha, std::ostream& out) {
    paint::RowImage image;
    image.width = static_cast<std::uint32_t>(cairo_image_surface_get_width(surface));
    image.height = static_cast<std::uint32_t>(cairo_image_surface_get_height(surface));
    image.alpha = alpha;
    const unsigned char* data = cairo_image_surface_get_data(surface);
    const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
    // The row callback is given no row number, so this counter relies on rows being asked for once
    // each, from the top.
    std::uint32_t y = 0;
    const bool ok = paint::encodePng(image, [&](unsigned char* row) {
        // The stride is in bytes and may exceed four times the width, so the row's address is
        // found in bytes before the cast.
        const auto* pixel = reinterpret_cast<const std::uint32_t*>(data + std::size_t(y++) * stride);
        for (std::uint32_t x = 0; x < image.width; ++x) {
            // Each pixel is one native 32-bit value with alpha in its top byte, so shifts read it
            // alike on either byte order. Without alpha the top byte is unused.
            const std::uint32_t p = pixel[x];
            unsigned r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
            if (alpha) {
                const unsigned a = p >> 24;
                if (a != 0 && a != 255) {
                    // Undoes cairo's premultiplication, rounding to nearest: a stored 64 under
                    // alpha 128 gives (16320 + 64) / 128 = 128. Alpha 0 would divide by zero, and
                    // 255 changes nothing.
                    r = (r * 255 + a / 2) / a, g = (g * 255 + a / 2) / a, b = (b * 255 + a / 2) / a;
                }
                row[4 * x] = static_cast<unsigned char>(r), row[4 * x + 1] = static_cast<unsigned char>(g);
                row[4 * x + 2] = static_cast<unsigned char>(b), row[4 * x + 3] = static_cast<unsigned char>(a);
            } else {
                row[3 * x] = static_cast<unsigned char>(r), row[3 * x + 1] = static_cast<unsigned char>(g);
                row[3 * x + 2] = static_cast<unsigned char>(b);
            }
        }
    }, [](void* user, const unsigned char* bytes, std::size_t size) {
        // Captures nothing, so that it can be passed as a plain function; a failed write shows in
        // the stream's state, tested below.
        static_cast<std::ostream*>(user)->write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    }, &out);
    if (!ok || !out) throw CanvasError("cannot write the PNG");
}

}  // namespace

void check(cairo_status_t status, const char* what) {
    if (status != CAIRO_STATUS_SUCCESS) throw CanvasError(std::string(what) + ": " + cairo_status_to_string(status));
}

// Walks the reader's objects into one painter on cr. A memory of SIZE_MAX means no limit;
// otherwise the limit is tested after each object, so the last one painted may overshoot it.
Painted paintWalk(Reader& reader, cairo_t* cr, const paint::PageBox& box, const CanvasSize& size, std::size_t maxCalls,
                  std::size_t memory) {
    CairoPainter painter(cr, box, size, maxCalls);
    Painted painted;
    const StandaloneHost& host = reader.host();
    painted.counts = walkObjects(reader, maxCalls, [&](Handout handout) {
        // The callback returns nothing that could stop the walk, so later objects are simply
        // dropped.
        if (painted.outOfMemory) return;
        painter.write(handout.get(), handout.units);
        if (memory != SIZE_MAX && (host.limitRefusals() > 0 || painter.heldBytes() > memory)) {
            painted.outOfMemory = true;
        }
    });
    // The result then has no leftOut count. The painter's destructor still finishes it, so a group
    // pushed for a clip is popped from cr.
    if (painted.outOfMemory) return painted;
    // Paints the text run still held, which may itself be left out, so this comes before the count
    // is read.
    painter.finish();
    painted.leftOut = painter.leftOut();
    return painted;
}

CanvasSize canvasSizeFor(const paint::PageBox& box, const CanvasOptions& options) {
    if (options.width && options.height) throw CanvasError("give a width or a height, not both");
    // Written as a negated range so that a NaN is refused too.
    if (!(options.dpi >= kMinDpi && options.dpi <= kMaxDpi)) {
        throw CanvasError("the resolution must be from 1 to 10000 pixels an inch");
    }
    const double widthInches = box.widthMm / kMillimetresPerInch, heightInches = box.heightMm / kMillimetresPerInch;
    // For example, 254 mm at 96 pixels an inch is 10 inches, so 960 pixels. A given width or
    // height replaces this, and the other side follows from the page's proportions.
    double width = std::round(widthInches * options.dpi), height = std::round(heightInches * options.dpi);
    if (options.width) {
        width = options.width;
        height = std::round(options.width * heightInches / widthInches);
    } else if (options.height) {
        height = options.height;
        width = std::round(options.height * widthInches / heightInches);
    }
    // A very thin page may round to 0 pixels. A NaN passes through std::max here and is caught by
    // the test below.
    width = std::max(width, 1.0);
    height = std::max(height, 1.0);
    // Tested while still doubles, since converting one out of range to an integer is undefined;
    // the message's figures are capped at 1e18 for the same reason.
    if (!std::isfinite(width) || !std::isfinite(height) || width > kMaxCanvasSide || height > kMaxCanvasSide ||
        width * height > double(kMaxCanvasPixels)) {
        const double shownWidth = std::isfinite(width) ? std::min(width, 1e18) : 1e18;
        const double shownHeight = std::isfinite(height) ? std::min(height, 1e18) : 1e18;
        throw CanvasError("the picture would be " + pixels(std::uint64_t(shownWidth), std::uint64_t(shownHeight)) +
                          ", more than the " + std::to_string(kMaxCanvasPixels) + " pixels (and " +
                          std::to_string(kMaxCanvasSide) + " on a side) painted: ask for fewer with --dpi, --width or --height");
    }
    CanvasSize size;
    size.width = static_cast<std::uint32_t>(width);
    size.height = static_cast<std::uint32_t>(height);
    // The picture is stretched to fill the page, as the SVG's preserveAspectRatio="none" does.
    size.pixelsPerUnitX = width / box.width();
    size.pixelsPerUnitY = height / box.height();
    return size;
}

// Both operators replace what is there instead of blending with it, and the restore brings back
// the caller's operator and source.
void paintBackground(cairo_t* cr, const CanvasOptions& options) {
    cairo_save(cr);
    if (options.transparent) {
        cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
    } else {
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        setColour(cr, options.background);
    }
    cairo_paint(cr);
    cairo_restore(cr);
}

Painted writePng(Reader& reader, std::ostream& out, std::size_t maxCalls, const CanvasOptions& options,
                 const ReaderOpener& another) {
    const paint::PageBox box = paint::pageBoxOf(reader.params());
    const CanvasSize size = canvasSizeFor(box, options);
    Surface surface(cairo_image_surface_create(options.transparent ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24,
                                               int(size.width), int(size.height)));
    check(cairo_surface_status(surface.get()), "cannot make the picture's pixels");
    Context cr(cairo_create(surface.get()));
    if (!options.transparent) paintBackground(cr.get(), options);  // a new surface is transparent
    Painted painted;
    if (const unsigned bands = bandsFor(options, size, maxCalls, bool(another)); bands > 1) {
        // The context is released and pending drawing flushed before the bands are painted;
        // marking the surface dirty afterwards tells cairo its pixels changed behind its back.
        cr.reset();
        cairo_surface_flush(surface.get());
        painted = paintInBands(surface.get(), reader, another, bands, box, size, maxCalls, options);
        cairo_surface_mark_dirty(surface.get());
    } else {
        painted = paintWalk(reader, cr.get(), box, size, maxCalls);
        // Drawing errors stay in the context, so its status is read before it is released.
        check(cairo_status(cr.get()), "cannot paint the picture");
        cr.reset();
    }
    cairo_surface_flush(surface.get());
    writeSurfacePng(surface.get(), options.transparent, out);
    return painted;
}

Painted writePdf(Reader& reader, std::ostream& out, std::size_t maxCalls) {
    const paint::PageBox box = paint::pageBoxOf(reader.params());
    const double widthPt = box.widthMm / kMillimetresPerInch * kPointsPerInch;
    const double heightPt = box.heightMm / kMillimetresPerInch * kPointsPerInch;
    if (!(widthPt > 0 && heightPt > 0 && widthPt < 1e7 && heightPt < 1e7)) {
        throw CanvasError("the page's size cannot be a PDF page");
    }
    // cairo keeps the stream's address, so out must outlive the surface.
    Surface surface(cairo_pdf_surface_create_for_stream(writeToStream, &out, widthPt, heightPt));
    check(cairo_surface_status(surface.get()), "cannot start the PDF");
    // Here a point stands for a pixel: 210 mm is 595.28 points, counted as 596 so that figures on
    // the last partial point are not taken to lie off the page. vectorPage also limits the number
    // of paintings.
    CanvasSize size;
    size.pixelsPerUnitX = widthPt / box.width();
    size.pixelsPerUnitY = heightPt / box.height();
    size.vectorPage = true;
    size.width = static_cast<std::uint32_t>(std::ceil(widthPt));
    size.height = static_cast<std::uint32_t>(std::ceil(heightPt));
    Context cr(cairo_create(surface.get()));
    const Painted painted = paintWalk(reader, cr.get(), box, size, maxCalls);
    check(cairo_status(cr.get()), "cannot paint the picture");
    cr.reset();
    {
        // Finishing the page writes the fonts of its text.
        std::lock_guard lock(fontLock());
        // Finished explicitly, while the status can still be checked: the closing writes may fail,
        // and a destructor could not report it.
        cairo_surface_finish(surface.get());
    }
    check(cairo_surface_status(surface.get()), "cannot write the PDF");
    return painted;
}

}  // namespace emfsrc::canvas
