// The object stream painted through cairo: a PNG of the picture, or a PDF page of it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>

#include "paint/paint.h"
#include "standalone/host.h"
#include "standalone/reader.h"
#include "standalone/walk.h"

namespace emfsrc::canvas {

// How large a PNG is. By default the page's size at `dpi` pixels an inch; a width or a height in
// pixels (not both) sets the size instead, the other side following the page's aspect.
struct CanvasOptions {
    double dpi = 96;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    bool transparent = false;   // no background: the PNG has an alpha channel
    Rgb background{255, 255, 255};
    // How many bands of rows are painted at once, each on a thread walking a reader of its own:
    // 0 for as many as suit the input's size and the machine (see kBandingBytes). Every band but
    // the first may take kBandMemory of its own.
    unsigned bands = 0;
    // For bands 0: the processors the painting may take, 0 for all the machine has.
    unsigned processors = 0;
};

// Opens another reader over the metafile being painted, at its start and with the same richer
// objects asked for, on a host of its own (one for each thread) that the caller keeps until the
// painting has returned; null when it cannot.
using ReaderOpener = std::function<std::unique_ptr<Reader>()>;

// Asked for as many bands as suit (0), an input of at least this many bytes is painted in bands
// at once, as many as the machine has processors, up to kMostBands; a smaller one is painted
// whole, sooner than the threads start.
constexpr std::size_t kBandingBytes = std::size_t(4) << 20;
constexpr unsigned kMostBands = 8;
// The memory a band after the first may hold beyond its reader's own. A band whose walk needs
// more has its rows painted again after the bands, by the first band's reader started over: the
// PNG is the same, only slower.
constexpr std::size_t kBandMemory = std::size_t(4) << 20;

// The largest picture painted: a larger one is refused before anything is allocated for it.
constexpr std::uint64_t kMaxCanvasPixels = std::uint64_t(1) << 28;
constexpr std::uint32_t kMaxCanvasSide = 32767;  // what a cairo image surface can be
// The dpi accepted.
constexpr double kMinDpi = 1, kMaxDpi = 10000;

// A PNG's pixels, and how many of them an output unit is across and down.
struct CanvasSize {
    std::uint32_t width = 1, height = 1;
    double pixelsPerUnitX = 1, pixelsPerUnitY = 1;
    bool vectorPage = false;  // a PDF page: its units are points, and its viewer scales it
};

// Thrown when a picture cannot be painted: too large, an option out of range, the encoder failed.
class CanvasError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The PNG size for a page; throws CanvasError for one larger than kMaxCanvasPixels, or options
// out of range.
CanvasSize canvasSizeFor(const paint::PageBox& box, const CanvasOptions& options);

// What a program that paints tells a leak checker of its libraries: fontconfig's configuration,
// cairo's scaled fonts and pango's font sets are caches that live until the process ends, and a
// sanitizer's unwinder cannot follow those libraries' frames to who holds them. A program
// returns it from __lsan_default_suppressions().
inline constexpr const char* kLibraryLeakSuppressions =
    "leak:libfontconfig.so\nleak:libcairo.so\nleak:libpango-1.0.so\nleak:libpangocairo-1.0.so\n"
    "leak:libpangoft2-1.0.so\nleak:libharfbuzz.so\nleak:libglib-2.0.so\nleak:libgobject-2.0.so\n"
    "leak:libfreetype.so\n";

// What a painting walk came to: the walk's counts, and the objects left out because painting them
// would have cost more than the walk's call bound allows (see canvas/paint_budget.cpp).
struct Painted {
    WalkCounts counts;
    std::size_t leftOut = 0;
    bool outOfMemory = false;  // a band's painting stopped at its memory bound
    std::uint32_t rowsPaintedAgain = 0;  // rows of bands that did, painted after the bands
};

// What it tells a thread checker: pango loads fontconfig's configuration on a thread of its own,
// cairo and harfbuzz hand objects and tables between threads through atomic operations, and
// these libraries' own synchronisation is invisible to a checker that did not build them. A
// program returns it from __tsan_default_suppressions().
inline constexpr const char* kLibraryRaceSuppressions =
    "race:libfontconfig.so\nrace:libpango-1.0.so\nrace:libpangoft2-1.0.so\nrace:libglib-2.0.so\n"
    "race:libcairo.so\nrace:libharfbuzz.so\nrace:libpixman-1.so\nrace:libfreetype.so\n";

// Writes the PNG of reader's objects, from where it stands up to GO_END in at most maxCalls calls,
// to out. The size is known before the walk starts; the pixels are held while it goes on. With
// `another`, the picture may be painted in bands at once (options.bands), the first with reader
// and each other with a reader `another` opens; each band's painting is the whole picture's, cut
// to its rows, so the PNG is the same however many bands paint it.
Painted writePng(Reader& reader, std::ostream& out, std::size_t maxCalls, const CanvasOptions& options,
                 const ReaderOpener& another = {});

// Writes a one-page PDF of the picture, the page the picture's size in points (text stays text).
Painted writePdf(Reader& reader, std::ostream& out, std::size_t maxCalls);

}  // namespace emfsrc::canvas
