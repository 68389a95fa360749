// A picture painted in bands of rows at once, each band on a thread of its own with a reader of
// its own over the same metafile.
//
// Every band paints the whole walk as the whole picture would, onto a surface that is its rows of
// the picture's pixels (the surface's device offset puts them where they are in the picture):
// what lies outside its rows costs cairo little, and each band charges the whole picture's budget,
// so that every band leaves out the same objects and the PNG does not depend on the bands.
//
// The first band walks the caller's reader, with whatever memory its host allows. Every other
// band's host may hold only half of kBandMemory more than its reader held on opening, and its
// painter the other half, so that each band takes about kBandMemory more than the whole
// picture's walk. A band that would need more stops painting: once the bands have ended, its
// rows are cleared and painted again from the caller's reader started over.
#include <algorithm>
#include <exception>
#include <thread>
#include <vector>

#include "canvas/canvas_parts.h"

namespace emfsrc::canvas {

namespace {

constexpr std::size_t kBandHostMemory = kBandMemory / 2, kBandPainterMemory = kBandMemory - kBandHostMemory;

// The rows [y0, y1) of picture (an image surface), painted from reader within `memory` (see
// paintWalk); with `clearTo`, the rows are first set to that background.
Painted paintBand(Reader& reader, cairo_surface_t* picture, std::uint32_t y0, std::uint32_t y1, const paint::PageBox& box,
                  const CanvasSize& size, std::size_t maxCalls, std::size_t memory,
                  const CanvasOptions* clearTo = nullptr) {
    unsigned char* data = cairo_image_surface_get_data(picture);
    const int stride = cairo_image_surface_get_stride(picture);
    Surface band(cairo_image_surface_create_for_data(data + std::size_t(y0) * std::size_t(stride),
                                                     cairo_image_surface_get_format(picture),
                                                     cairo_image_surface_get_width(picture), int(y1 - y0), stride));
    check(cairo_surface_status(band.get()), "cannot make a band of the picture");
    cairo_surface_set_device_offset(band.get(), 0, -double(y0));
    Context cr(cairo_create(band.get()));
    if (clearTo) paintBackground(cr.get(), *clearTo);
    const Painted painted = paintWalk(reader, cr.get(), box, size, maxCalls, memory);
    check(cairo_status(cr.get()), "cannot paint the picture");
    cr.reset();
    cairo_surface_flush(band.get());
    return painted;
}

}  // namespace

unsigned bandsFor(const CanvasOptions& options, const CanvasSize& size, std::size_t maxCalls, bool canOpenAnother) {
    if (!canOpenAnother) return 1;
    unsigned bands = options.bands;
    if (bands == 0) {
        if (maxCalls < walkCallBound(kBandingBytes)) return 1;
        const unsigned processors = options.processors ? options.processors : std::thread::hardware_concurrency();
        bands = std::min(kMostBands, std::max(1u, processors));
    }
    // At least 16 rows a band.
    return std::clamp(std::min(bands, size.height / 16), 1u, kMostBands);
}

Painted paintInBands(cairo_surface_t* picture, Reader& reader, const ReaderOpener& another, unsigned bands,
                     const paint::PageBox& box, const CanvasSize& size, std::size_t maxCalls,
                     const CanvasOptions& options) {
    // The other bands' readers, opened before any painting starts: a band whose reader cannot be
    // opened is not made, and the bands are fewer.
    struct Band {
        std::unique_ptr<Reader> reader;
        Painted painted;
        std::exception_ptr error;
    };
    std::vector<Band> others;
    for (unsigned i = 1; i < bands; ++i) {
        Band band;
        band.reader = another();
        if (!band.reader) break;
        StandaloneHost& host = band.reader->host();
        host.setMemoryLimit(host.liveBytes() + kBandHostMemory);
        others.push_back(std::move(band));
    }
    const std::uint32_t count = static_cast<std::uint32_t>(others.size() + 1);
    auto rowAt = [&](std::uint32_t i) { return std::uint32_t(std::uint64_t(size.height) * i / count); };
    std::vector<std::thread> threads;
    threads.reserve(others.size());
    for (std::uint32_t i = 1; i < count; ++i) {
        Band& band = others[i - 1];
        threads.emplace_back([&, i] {
            try {
                band.painted =
                    paintBand(*band.reader, picture, rowAt(i), rowAt(i + 1), box, size, maxCalls, kBandPainterMemory);
            } catch (...) {
                band.error = std::current_exception();
            }
        });
    }
    Painted painted;
    std::exception_ptr error;
    try {
        painted = paintBand(reader, picture, 0, rowAt(1), box, size, maxCalls, SIZE_MAX);
    } catch (...) {
        error = std::current_exception();
    }
    for (std::thread& t : threads) t.join();
    // The rows of the bands that stopped painting, from the first such band's to the last one's.
    std::uint32_t againFrom = size.height, againTo = 0;
    for (std::uint32_t i = 1; i < count; ++i) {
        Band& band = others[i - 1];
        if (!error) error = band.error;
        if (band.painted.outOfMemory) {
            againFrom = std::min(againFrom, rowAt(i));
            againTo = std::max(againTo, rowAt(i + 1));
        }
        band.reader.reset();
    }
    if (error) std::rethrow_exception(error);
    if (againFrom < againTo) {
        if (!reader.restart()) throw CanvasError("cannot read the metafile again to paint the rows of a band");
        paintBand(reader, picture, againFrom, againTo, box, size, maxCalls, SIZE_MAX, &options);
        painted.rowsPaintedAgain = againTo - againFrom;
    }
    // Each band leaves out what the whole picture's budget cannot pay for, as the first one did.
    return painted;
}

}  // namespace emfsrc::canvas
