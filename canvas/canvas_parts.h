// The cairo painter and what its files share: paints, images, clips, gradients and text.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <cairo.h>
#include <pango/pango.h>

#include "canvas/canvas.h"
#include "paint/paint.h"
#include "standalone/reader.h"

namespace emfsrc::canvas {

using paint::i64;

// Held by whatever lays out, paints or lets go of text: the cairo and pango of this system share
// FreeType faces between threads without guarding every use of them, and workers painting text at
// once crashed in FT_Load_Glyph. Letting go of a surface or a context may let go of its fonts, and
// finishing a PDF writes them.
std::recursive_mutex& fontLock();

// Owners of cairo objects.
struct SurfaceRelease {
    void operator()(cairo_surface_t* s) const {
        std::lock_guard lock(fontLock());
        cairo_surface_destroy(s);
    }
};
struct PatternRelease {
    void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
struct ContextRelease {
    void operator()(cairo_t* c) const {
        std::lock_guard lock(fontLock());
        cairo_destroy(c);
    }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceRelease>;
using Pattern = std::unique_ptr<cairo_pattern_t, PatternRelease>;
using Context = std::unique_ptr<cairo_t, ContextRelease>;

void setColour(cairo_t* cr, Rgb colour, u32 alpha = 255);

// --- images.cpp -----------------------------------------------------------------------------

// How images are resampled: smoothly, or, on a page whose viewer scales it (`vectorPage`),
// smoothly only where they are made smaller; an enlarged one keeps its pixels' edges there, as
// viewers smooth it each their own way.
struct ImageScaling {
    bool vectorPage = false;
};

// Paints a bitmap's rows into [x0, x1] x [y0, y1] of the current user space (y up), the first
// row at the bottom for bottom-up rows, at the top for top-down ones, pulling them in bands so
// that no more than a band of its pixels is held.
void paintBitmapIn(cairo_t* cr, GoBitmapFields* bitmap, double x0, double y0, double x1, double y1, ImageScaling scaling);
void paintTurnedBitmap(cairo_t* cr, const GoTurnedBitmap* bitmap, ImageScaling scaling);
void paintEncodedImage(cairo_t* cr, const GoEncodedImage* image, ImageScaling scaling);
// An image surface of a bitmap's pixels whose rows the host kept (a pattern brush's), in the tile's
// y-up space, in these palette colours (a monochrome one's two). Null for a kind or size not shown.
Surface surfaceOfStoredPixels(const GoBitmapFields& bitmap, const std::vector<Rgb>& colours);

// --- clips.cpp ------------------------------------------------------------------------------

// The clip shapes of an extended stream. An intersection of figures on a chain of them is set
// as cairo's clip; any other clip becomes a coverage the painter draws its figures through.
class ClipShapes {
public:
    // Takes a new clip; false for one out of sequence, which is ignored.
    bool define(const GoClipShape* shape);
    bool known(u32 clip) const { return chain_.known(clip); }
    bool isIntersection(u32 clip) const { return chain_.kindOf(clip) == paint::ClipChain::Kind::Intersection; }
    // Sets a known intersection as cr's clip (on top of the clip cr has).
    void clipTo(cairo_t* cr, u32 clip) const;
    // The coverage of a known clip, as an alpha pattern in cr's device space, painted within
    // cr's clip (which should be none).
    Pattern coverage(cairo_t* cr, u32 clip) const;
    // What the clips kept so far take.
    std::size_t heldBytes() const;

private:
    // A clip's figures are kept with every other clip's, in two arrays: its figures' starts from
    // `firstStart` (each an index into points_), its points from `firstPoint`.
    struct Clip {
        u32 parent = 0;
        u32 combine = CLIP_AND;
        u32 fillMode = 1;
        i32 dx = 0, dy = 0;
        std::size_t firstStart = 0, startCount = 0;
        std::size_t firstPoint = 0, pointCount = 0;
    };
    void appendFigures(cairo_t* cr, const Clip& clip) const;
    void paintCoverage(cairo_t* cr, u32 clip) const;

    paint::ClipChain chain_;
    std::vector<Clip> clips_;  // of clip number i + 1
    std::vector<std::uint32_t> starts_;
    std::vector<Point> points_;
};

// --- text.cpp -------------------------------------------------------------------------------

// Paints laid-out text runs through pango; keeps one layout and the last font's description.
class TextPaint {
public:
    TextPaint();
    ~TextPaint();
    TextPaint(const TextPaint&) = delete;
    TextPaint& operator=(const TextPaint&) = delete;
    void paint(cairo_t* cr, const paint::TextRunLayout& run);

private:
    void setFont(const paint::TextRunLayout& run);
    PangoLayout* layout_ = nullptr;
    PangoFontDescription* font_ = nullptr;
    PangoAttrList* attributes_ = nullptr;
    std::uint64_t fontRevision_ = 0;
    double fontSize_ = 0;
};

// --- gradients.cpp --------------------------------------------------------------------------

void paintLinearGradient(cairo_t* cr, const GoLinearGradient* gradient);
// A page whose viewer scales it (`vectorPage`) gets the channels in a group; pixels get them added.
void paintTriangleGradient(cairo_t* cr, const GoTriangleGradient* gradient, bool vectorPage);

// --- paint_budget.cpp -----------------------------------------------------------------------

// What painting may still cost; see paint_budget.cpp.
class PaintBudget {
public:
    PaintBudget(const CanvasSize& size, std::size_t maxCalls);
    // Charges a painting of `edgeRows` edge rows over `area` pixels; false, counting it as left
    // out, when it would spend more than is left.
    bool charge(double edgeRows, double area);
    std::size_t leftOut() const { return leftOut_; }
    // The rows to charge for a figure whose edges cross `edgeRows` rows over `heightPixels` rows.
    static double rowsOfFigure(double edgeRows, double heightPixels);

private:
    double rowsLeft_ = 0, areaLeft_ = 0, paintingsLeft_ = 0;
    std::size_t leftOut_ = 0;
};

// --- far_points.cpp -------------------------------------------------------------------------

// A box of user space, x0 <= x1 and y0 <= y1.
struct Box {
    double x0, y0, x1, y1;
};

// cairo keeps coordinates in 24.8 fixed point, within about 8 million pixels of the origin.
// A figure that reaches further is cut to a box well inside that and well outside the picture:
// a polygon to its part inside the box (its fill inside the picture is unchanged), a polyline
// to its pieces inside it, each a run of points.
std::vector<paint::Vec> polygonInside(const Point* points, std::size_t count, const Box& box);
std::vector<std::vector<paint::Vec>> polylineInside(const Point* points, std::size_t count, const Box& box);

// --- painter.cpp ----------------------------------------------------------------------------

// Paints the objects one at a time onto cr, whose user space is set to output coordinates
// (y up) over the page box at the canvas size.
class CairoPainter {
public:
    // `maxCalls` is the walk's call bound, which sets what painting may cost.
    CairoPainter(cairo_t* cr, const paint::PageBox& box, const CanvasSize& size, std::size_t maxCalls);
    ~CairoPainter();
    CairoPainter(const CairoPainter&) = delete;
    CairoPainter& operator=(const CairoPainter&) = delete;
    void write(const GraphicObject* object, const LogicalUnits& units = LogicalUnits());
    // Paints what is held (a text run, a masked group). Called once, at the end.
    void finish();
    // Objects left out because painting them would have cost more than the budget allowed.
    std::size_t leftOut() const;
    // What the painter keeps from one object to the next and that grows with the walk: the
    // clips and the pattern brushes' pixels.
    std::size_t heldBytes() const;

    struct State;

private:
    std::unique_ptr<State> state_;
};

// --- output.cpp -----------------------------------------------------------------------------

// Throws CanvasError "what: <cairo's reason>" unless status is success.
void check(cairo_status_t status, const char* what);

// Paints all of cr's target with options' background: its colour, or nothing for a transparent one.
void paintBackground(cairo_t* cr, const CanvasOptions& options);

// The walk of reader painted onto cr, whose target is the picture of `size` (or its band). With a
// `memory` bound, painting stops once the painter holds more than that or reader's host has
// refused an allocation (`outOfMemory`), and the walk goes on to the end without it.
Painted paintWalk(Reader& reader, cairo_t* cr, const paint::PageBox& box, const CanvasSize& size, std::size_t maxCalls,
                  std::size_t memory = SIZE_MAX);

// --- bands.cpp ------------------------------------------------------------------------------

// How many bands a picture is painted in: options.bands, or for 0 as many as the input's size
// and the machine suit; 1 when no other reader can be opened.
unsigned bandsFor(const CanvasOptions& options, const CanvasSize& size, std::size_t maxCalls, bool canOpenAnother);
// Paints picture (an image surface of `size`) in `bands` bands at once: the first from reader on
// this thread, each other from a reader `another` opens, on a thread of its own; rows painted
// again are first set to options' background. Throws the first band's failure after every band
// has ended.
Painted paintInBands(cairo_surface_t* picture, Reader& reader, const ReaderOpener& another, unsigned bands,
                     const paint::PageBox& box, const CanvasSize& size, std::size_t maxCalls,
                     const CanvasOptions& options);

}  // namespace emfsrc::canvas
