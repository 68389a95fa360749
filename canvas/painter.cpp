// Paints the graphic object stream through cairo, from the attributes, arcs, text layout and clip
// chain every painter shares; the choices the objects leave open are those of the SVG writer.
//
// - User space is output coordinates (y up) over the page box; pen widths and corner sizes take
//   the mapping of their own object's arrival, and a line is never thinner than one output unit.
// - Mix codes are not carried into the picture: every figure is painted as with a copy pen.
// - Figures fill even-odd unless their GO_FILL_ATTR says WINDING.
// - A fill naming a pattern index no GO_PATTERN defined is painted in the fill colour; hatch and
//   pattern tiles start at x 0 and y minY + maxY, as the SVG writer's patterns do.
// - A clip that is an intersection of figures is cairo's clip; under any other, the figures are
//   drawn into a group that is painted through the clip's coverage when the clip changes.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "canvas/canvas_parts.h"
#include "standalone/host.h"
#include "standalone/object_types.h"

namespace emfsrc::canvas {

namespace {

constexpr double kPi = 3.14159265358979323846;
// What one pattern brush may cost: larger ones are left out (their fills take the fill colour).
constexpr std::uint64_t kMaxPatternPixels = std::uint64_t(1) << 22;
constexpr u32 kRegionInvert = 2;
// SVG's default miter limit, so that miter joins end where they do in the SVG.
constexpr double kMiterLimit = 4;

// A pattern brush as the host kept its pixels (its rows as delivered, and its colours).
struct StoredPattern {
    GoBitmapFields fields{};
    std::vector<unsigned char> pixels;
    std::vector<Rgb> colours;
    bool monochrome = false;
};

// What the pattern brushes kept may hold, beyond a share of the input.
constexpr std::size_t kPatternBytes = std::size_t(16) << 20;

}  // namespace

void setColour(cairo_t* cr, Rgb c, u32 alpha) {
    if (alpha >= 255) {
        cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    } else {
        cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha / 255.0);
    }
}

struct CairoPainter::State {
    State(cairo_t* c, const paint::PageBox& b, const CanvasSize& s, std::size_t maxCalls)
        : cr(c), box(b), size(s), patternBytes(kPatternBytes + std::min(maxCalls, std::size_t(1) << 40) / 4),
          patternBytesLeft(patternBytes), budget(s, maxCalls) {
        // A band of the picture is an image surface whose device offset puts it at its rows.
        cairo_surface_t* target = cairo_get_target(cr);
        if (cairo_surface_get_type(target) == CAIRO_SURFACE_TYPE_IMAGE) {
            double x = 0, y = 0;
            cairo_surface_get_device_offset(target, &x, &y);
            rowsFrom = -y;
            rowsTo = -y + cairo_image_surface_get_height(target);
        }
    }

    cairo_t* cr;
    paint::PageBox box;
    CanvasSize size;
    paint::DrawingState drawing;
    paint::TextState text;
    TextPaint textPaint;
    ClipShapes clipShapes;
    std::map<u32, StoredPattern> patterns;
    // The surface of the pattern last filled with, in the colours it was made with.
    u32 surfaceIndex = 0;
    Rgb surfaceZero{0, 0, 0}, surfaceOne{0, 0, 0};
    Surface patternSurface;
    // The hatch tile last filled with, in the colours it was drawn in.
    struct HatchTile {
        u32 code = 0;
        Rgb colour{0, 0, 0}, backgroundColour{0, 0, 0};
        bool background = false;
        double unitsPerPixel = 1;
        Surface surface;
    } hatch;
    // What the patterns' pixels may take (a PDF page keeps each surface it was filled with), and
    // what they may still take.
    std::size_t patternBytes;
    std::size_t patternBytesLeft;
    PaintBudget budget;
    // The path being built: its box in user space, the edge rows its outline crosses and its
    // length on the canvas, and whether it is empty (nothing of it is on cairo's path).
    Box pathBox{0, 0, 0, 0};
    double pathRows = 0, pathLength = 0;
    bool pathEmpty = true;
    // The rows of the picture its target holds: all of them, or a band's.
    double rowsFrom = 0, rowsTo = 1e300;
    // Under a clip that is a coverage, figures go into a group painted through it at the end.
    Pattern coverage;
    bool finished = false;

    ImageScaling scaling() const { return ImageScaling{size.vectorPage}; }

    // Device pixels of user lengths across and down.
    double deviceX(double ux) const { return (ux - double(box.minX)) * size.pixelsPerUnitX; }
    double deviceY(double uy) const { return (double(box.maxY) - uy) * size.pixelsPerUnitY; }
    // The user box cairo's coordinates can hold, well outside the picture.
    Box farBox() const {
        constexpr double kReach = 1 << 22;  // device pixels beyond the picture
        const double rx = kReach / size.pixelsPerUnitX, ry = kReach / size.pixelsPerUnitY;
        return Box{double(box.minX) - rx, double(box.minY) - ry, double(box.maxX) + rx, double(box.maxY) + ry};
    }
    // The widest stroke painted, in user units: 2^22 pixels across. cairo makes a round join or
    // cap of as many vertices as the square root of the pen's width on the picture, so a pen of
    // 10^16 units, as a hostile file's mapping can give one, would take gigabytes and minutes.
    // And cairo's coordinates reach only 2^23 pixels: the edge of a wider stroke of a figure at
    // the edge of farBox(), 2^22 pixels out, would pass them. This stroke of a figure within
    // 2^21 pixels of the picture covers all of it, as any wider one does.
    double widestStroke() const {
        constexpr double kWidest = 1 << 22;
        return kWidest / std::max(size.pixelsPerUnitX, size.pixelsPerUnitY);
    }
    bool inside(const Box& outer, const Box& b) const {
        return b.x0 >= outer.x0 && b.x1 <= outer.x1 && b.y0 >= outer.y0 && b.y1 <= outer.y1;
    }
    // Starts a path whose user box is b; its cost is added as it is built.
    void startPath(const Box& b) {
        cairo_new_path(cr);
        pathBox = b;
        pathRows = 0;
        pathLength = 0;
        pathEmpty = false;
    }
    // Charges the path (or any painting in pathBox) for `passes` paintings with edges that
    // reach `margin` user units beyond it; false when it is not painted: it lies off the picture,
    // or the budget cannot pay for it (then it is counted as left out), or it lies outside the
    // band of rows painted. One of the paintings may cover only `coverPixels`, less than its box:
    // a stroke, or a run of text.
    bool admit(double margin, double passes, double rows, double coverPixels = -1, bool inBox = true) {
        const double x0 = std::max(0.0, deviceX(pathBox.x0 - margin)), x1 = std::min(double(size.width), deviceX(pathBox.x1 + margin));
        const double y0 = std::max(0.0, deviceY(pathBox.y1 + margin)), y1 = std::min(double(size.height), deviceY(pathBox.y0 - margin));
        if (pathEmpty || !(x0 < x1) || !(y0 < y1)) return false;
        const double height = (pathBox.y1 - pathBox.y0 + 2 * margin) * size.pixelsPerUnitY;
        const double boxArea = (x1 - x0) * (y1 - y0);
        const double area = coverPixels >= 0 ? boxArea * (passes - 1) + std::min(boxArea, coverPixels) : boxArea * passes;
        if (!budget.charge(PaintBudget::rowsOfFigure(rows, height), area)) return false;
        // Charged as the whole picture's painting is, so that every band leaves out the same; but
        // not painted in a band it cannot reach (a mitred corner reaches 5 widths out). A
        // painting not `inBox` may reach anywhere.
        if (!inBox) return true;
        const double reach = 10 * margin * size.pixelsPerUnitY + 2;
        return deviceY(pathBox.y1) - reach < rowsTo && deviceY(pathBox.y0) + reach > rowsFrom;
    }
    double pixelsPerUnit() const { return std::max(size.pixelsPerUnitX, size.pixelsPerUnitY); }

    // A figure cairo's coordinates cannot hold, and that is not made of points, is left out.
    bool within(const Box& b) {
        if (inside(farBox(), b)) return true;
        budget.charge(-1, -1);
        pathEmpty = true;
        cairo_new_path(cr);
        return false;
    }
    // The picture's rows from user y0 to y1 (y0 <= y1), which are all a rasteriser walks.
    double rowsOn(double y0, double y1) const {
        return std::max(0.0, std::min(double(size.height), deviceY(y0)) - std::max(0.0, deviceY(y1)));
    }
    double rowsOf(const Box& b) const { return 2 * rowsOn(b.y0, b.y1) + 2; }
    // Adds a straight edge's rows on the picture, and its length where it can reach the picture.
    void chargeSegment(paint::Vec a, paint::Vec b) {
        pathRows += rowsOn(std::min(a.y, b.y), std::max(a.y, b.y)) + 1;
        const double x0 = deviceX(std::min(a.x, b.x)), x1 = deviceX(std::max(a.x, b.x));
        const double reach = double(size.width + size.height);
        if (x1 < -reach || x0 > size.width + reach || rowsOn(std::min(a.y, b.y) - reach, std::max(a.y, b.y) + reach) <= 0) return;
        pathLength += std::hypot((b.x - a.x) * size.pixelsPerUnitX, (b.y - a.y) * size.pixelsPerUnitY);
    }
    double lengthOf(const Box& b) const {
        return 2 * ((b.x1 - b.x0) * size.pixelsPerUnitX + (b.y1 - b.y0) * size.pixelsPerUnitY);
    }

    // The user space: output coordinates, y up.
    void setUserSpace() {
        cairo_matrix_t m;
        cairo_matrix_init(&m, size.pixelsPerUnitX, 0, 0, -size.pixelsPerUnitY, -double(box.minX) * size.pixelsPerUnitX,
                          double(box.maxY) * size.pixelsPerUnitY);
        cairo_set_matrix(cr, &m);
    }

    // The clip in force, applied to cr only when something is drawn under it: files that change
    // the clip far more often than they draw cost no more than their drawing.
    enum class ClipKind : std::uint8_t { None, Rect, Shape };
    ClipKind clipKind = ClipKind::None;
    Rect clipRect{};
    u32 clipShape = 0;
    bool clipApplied = true;

    void endCoverage() {
        if (!coverage) return;
        // Both groups were made under the user space, which is in force again here.
        cairo_pop_group_to_source(cr);
        cairo_mask(cr, coverage.get());
        coverage.reset();
    }
    void selectClip(u32 clip);
    void setClipRect(const GoClip* clip);
    // Applies the clip in force, when it is not yet; called before anything is drawn.
    void applyClip();
    void finish();

    // Sources.
    void setFillSource();
    void setHatchSource(u32 code);
    bool setPatternSource();
    void storePattern(const GoPattern* pattern);
    void anchorTile(cairo_pattern_t* pattern, double tileUnitsPerPixel);

    // Paints the path cr holds and clears it: filled with the fill and outlined with its outline
    // when closed, else stroked with the line.
    void paintPath(bool closed);
    void stroke(const paint::PenStyle& pen, const paint::StrokeShape& shape, u32 alpha);

    void pathOfPoints(const PointList* points, bool closed);
    void pathOfBezier(const GoBezier* bezier);
    void pathOfRect(const Rect& r, double rx, double ry);
    // Starts the path of an ellipse of area, with cr saved and in the ellipse's own frame (its
    // axes the unit circle's), for the caller to add its arc and restore; false when it is left out.
    bool startEllipse(const paint::EllipseShape& e);
    void pathOfEllipse(const paint::EllipseShape& e);
    bool pathOfArc(const paint::EllipseShape& e, double sx, double sy, double ex, double ey, paint::ArcClosure closure);
    void paintRegion(const GoRegion* region);
    void paintText(const paint::TextRunLayout* run) {
        if (!run) return;
        applyClip();
        // Glyphs are rasterised at their size: a run far larger than any picture is left out.
        constexpr double kLargestGlyph = 16384;  // device pixels
        const double perUnit = pixelsPerUnit();
        if (!(run->fontSize * perUnit <= kLargestGlyph)) {
            budget.charge(-1, -1);
            return;
        }
        // Along the run, its characters (each at most 2 em wide) or its placed ones; across it,
        // its line (at most 3 em high) on the baseline. A turned run may reach as far any way.
        double reach = run->fontSize * (double(run->drawn.size()) + 2);
        for (double x : run->xs) reach = std::max(reach, std::fabs(x) + 2 * run->fontSize);
        const double across = run->rotation == 0 ? std::fabs(run->baseline) + 3 * run->fontSize : std::max(reach, std::fabs(run->baseline) + 3 * run->fontSize);
        const Box b{run->at.x - reach, run->at.y - across, run->at.x + reach, run->at.y + across};
        if (!within(b)) return;
        startPath(b);
        // The box is as far as the run may reach when turned; what it covers is its characters,
        // each within about an em square, and a background of its own box or of the cells the
        // file gives.
        const double em = run->fontSize * perUnit, characters = double(run->drawn.size());
        double cover = characters * em * em;
        if (run->background == paint::TextBackground::Box) cover += 2 * reach * perUnit * 2 * em;
        if (run->background == paint::TextBackground::Cells) {
            cover += std::fabs(run->cellWidth * run->cellHeight) * size.pixelsPerUnitX * size.pixelsPerUnitY;
        }
        // The cells are the file's rectangle, which may lie beyond the box.
        if (!admit(0, 1, 2 * em * characters, cover, run->background != paint::TextBackground::Cells)) return;
        textPaint.paint(cr, *run);
    }
    // Charges a picture painted on the parallelogram of three corners (top-left, top-right,
    // bottom-left). The fourth corner is found in doubles: the file's corners may lie anywhere
    // an int reaches.
    bool admitParallelogram(const Point* c) {
        Box b = boxOf(c, 3);
        const double fourthX = double(c[1].x) + c[2].x - c[0].x, fourthY = double(c[1].y) + c[2].y - c[0].y;
        b.x0 = std::min(b.x0, fourthX), b.x1 = std::max(b.x1, fourthX);
        b.y0 = std::min(b.y0, fourthY), b.y1 = std::max(b.y1, fourthY);
        return admitBox(b, 1);
    }
    // Charges a painting of what lies in the box of these points, `passes` times over.
    bool admitPoints(const Point* p, std::size_t n, double passes) {
        return n != 0 && admitBox(boxOf(p, n), passes);
    }
    static Box boxOf(const Point* p, std::size_t n) {
        Box b{double(p[0].x), double(p[0].y), double(p[0].x), double(p[0].y)};
        for (std::size_t i = 1; i < n; ++i) {
            b.x0 = std::min(b.x0, double(p[i].x)), b.x1 = std::max(b.x1, double(p[i].x));
            b.y0 = std::min(b.y0, double(p[i].y)), b.y1 = std::max(b.y1, double(p[i].y));
        }
        return b;
    }
    bool admitBox(const Box& b, double passes) {
        if (!within(b)) return false;
        startPath(b);
        return admit(0, passes, rowsOf(b) * passes);
    }
};

// --- clips -------------------------------------------------------------------------------------

void CairoPainter::State::selectClip(u32 clip) {
    endCoverage();
    clipKind = clipShapes.known(clip) ? ClipKind::Shape : ClipKind::None;
    clipShape = clip;
    clipApplied = false;
}

void CairoPainter::State::setClipRect(const GoClip* clip) {
    endCoverage();
    clipKind = clip->clipOn != 0 && clip->rect ? ClipKind::Rect : ClipKind::None;
    if (clipKind == ClipKind::Rect) clipRect = clip->rect->rect;
    clipApplied = false;
}

void CairoPainter::State::applyClip() {
    if (clipApplied) return;
    clipApplied = true;
    cairo_reset_clip(cr);
    if (clipKind == ClipKind::Rect) {
        const Rect& r = clipRect;
        cairo_new_path(cr);
        cairo_rectangle(cr, std::min(r.left, r.right), std::min(r.top, r.bottom), std::abs(double(r.right) - r.left),
                        std::abs(double(r.bottom) - r.top));
        cairo_clip(cr);
    } else if (clipKind == ClipKind::Shape) {
        if (clipShapes.isIntersection(clipShape)) {
            clipShapes.clipTo(cr, clipShape);
        } else {
            coverage = clipShapes.coverage(cr, clipShape);
            if (coverage) cairo_push_group(cr);
        }
    }
}

void CairoPainter::State::finish() {
    if (finished) return;
    paintText(text.flush());
    endCoverage();
    finished = true;
}

// --- sources -----------------------------------------------------------------------------------

// Tiles start at x 0 and y minY + maxY of user space; a tile pixel is tileUnitsPerPixel units.
void CairoPainter::State::anchorTile(cairo_pattern_t* pattern, double tileUnitsPerPixel) {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, 0, -double(box.minY + box.maxY));
    cairo_matrix_t scale;
    cairo_matrix_init_scale(&scale, 1 / tileUnitsPerPixel, 1 / tileUnitsPerPixel);
    cairo_matrix_multiply(&m, &m, &scale);
    cairo_pattern_set_matrix(pattern, &m);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
}

void CairoPainter::State::setHatchSource(u32 code) {
    const paint::FillStyle& fill = drawing.fill();
    const bool same = hatch.surface && hatch.code == code && hatch.background == fill.background &&
                      std::memcmp(&hatch.colour, &fill.fillColour, sizeof(Rgb)) == 0 &&
                      (!fill.background || std::memcmp(&hatch.backgroundColour, &fill.backgroundColour, sizeof(Rgb)) == 0);
    if (!same) {
        // The tile is drawn at about the canvas's resolution, so that painting it scales it
        // little: at least one pixel a unit (its lines as sharp as the figures'), at most 16.
        // A hatch whose period is under two pixels gets a tile of as many periods as make 16
        // pixels, its lines as thin as they show, so that it is not shrunk when painted.
        const double ppu = std::max(size.pixelsPerUnitX, size.pixelsPerUnitY);
        int periods = 1;
        double perUnit = std::clamp(std::ceil(ppu), 1.0, 16.0);
        if (ppu * paint::kHatchSize < 2) {
            constexpr int kMostPeriods = 32;
            periods = std::clamp(static_cast<int>(std::ceil(2 / (ppu * paint::kHatchSize))), 1, kMostPeriods);
            const double sidePixels = std::max(1.0, std::round(periods * paint::kHatchSize * ppu));
            perUnit = sidePixels / (periods * paint::kHatchSize);
        }
        const int side = static_cast<int>(std::lround(periods * paint::kHatchSize * perUnit));
        Surface tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
        Context t(cairo_create(tile.get()));
        cairo_scale(t.get(), perUnit, perUnit);
        if (fill.background) {
            setColour(t.get(), fill.backgroundColour);
            cairo_paint(t.get());
        }
        const std::vector<paint::HatchLine> lines = paint::hatchLinesOf(code);
        for (int i = 0; i < periods; ++i) {
            for (int j = 0; j < periods; ++j) {
                const double dx = i * paint::kHatchSize, dy = j * paint::kHatchSize;
                for (const paint::HatchLine& line : lines) {
                    cairo_move_to(t.get(), line.x0 + dx, line.y0 + dy);
                    cairo_line_to(t.get(), line.x1 + dx, line.y1 + dy);
                }
            }
        }
        cairo_set_line_width(t.get(), 1);
        cairo_set_line_cap(t.get(), CAIRO_LINE_CAP_BUTT);
        setColour(t.get(), fill.fillColour);
        cairo_stroke(t.get());
        t.reset();
        hatch.surface = std::move(tile);
        hatch.code = code;
        hatch.colour = fill.fillColour;
        hatch.background = fill.background;
        hatch.backgroundColour = fill.backgroundColour;
        hatch.unitsPerPixel = 1 / perUnit;
    }
    Pattern pattern(cairo_pattern_create_for_surface(hatch.surface.get()));
    anchorTile(pattern.get(), hatch.unitsPerPixel);
    // Painted at nearly its own size: no filter that averages is needed, and one would cost
    // far more on every pixel filled.
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_BILINEAR);
    cairo_set_source(cr, pattern.get());
}

bool CairoPainter::State::setPatternSource() {
    const paint::FillStyle& fill = drawing.fill();
    auto found = patterns.find(fill.patternIndex);
    if (found == patterns.end()) return false;
    StoredPattern& p = found->second;
    // Bit 0 of a monochrome pattern shows the fill colour, bit 1 the background colour.
    const bool same = patternSurface && surfaceIndex == fill.patternIndex &&
                      (!p.monochrome || (std::memcmp(&surfaceZero, &fill.fillColour, sizeof(Rgb)) == 0 &&
                                         std::memcmp(&surfaceOne, &fill.backgroundColour, sizeof(Rgb)) == 0));
    if (!same) {
        patternSurface.reset();
        const std::size_t bytes = std::size_t(p.fields.width) * std::size_t(p.fields.height) * 4;
        if (size.vectorPage) {
            if (bytes > patternBytesLeft) {
                budget.charge(-1, -1);
                return false;
            }
            patternBytesLeft -= bytes;
        }
        surfaceIndex = fill.patternIndex;
        surfaceZero = fill.fillColour;
        surfaceOne = fill.backgroundColour;
        patternSurface = surfaceOfStoredPixels(p.fields, p.monochrome ? std::vector<Rgb>{surfaceZero, surfaceOne} : p.colours);
    }
    if (!patternSurface) return false;
    Pattern pattern(cairo_pattern_create_for_surface(patternSurface.get()));
    anchorTile(pattern.get(), 1);
    cairo_pattern_set_filter(pattern.get(), CAIRO_FILTER_NEAREST);
    cairo_set_source(cr, pattern.get());
    return true;
}

void CairoPainter::State::setFillSource() {
    const paint::FillStyle& fill = drawing.fill();
    switch (fill.fillCode) {
    case kFillPattern:
        if (setPatternSource()) return;
        break;
    case kFillHatchHorizontal:
    case kFillHatchVertical:
    case kFillHatchBackwardDiagonal:
    case kFillHatchForwardDiagonal:
    case kFillHatchCross:
    case kFillHatchDiagonalCross: setHatchSource(fill.fillCode); return;
    default: break;
    }
    setColour(cr, fill.fillColour);
}

void CairoPainter::State::storePattern(const GoPattern* object) {
    const GoBitmapFields& b = object->bitmap;
    paint::RowImage image;
    drawing.patternChanged();
    if (surfaceIndex == object->patternIndex) patternSurface.reset();
    if (auto old = patterns.find(object->patternIndex); old != patterns.end()) {
        patternBytesLeft += old->second.pixels.size();
        patterns.erase(old);
    }
    if (!paint::describePixels(b.pixelKind, b.bitsPerPixel, image)) return;
    if (b.width <= 0 || b.height <= 0 || !b.hostPixels || b.bytesPerRow == 0) return;
    if (std::uint64_t(b.width) * std::uint64_t(b.height) > kMaxPatternPixels) return;
    // The pixels are kept as the host holds them, and a surface made of them when a fill uses it.
    if (b.hostPixelBytes > patternBytesLeft) {
        budget.charge(-1, -1);
        return;
    }
    StoredPattern p;
    p.fields = b;
    p.monochrome = b.pixelKind == kPixelKindMonochrome;
    const auto* bytes = static_cast<const unsigned char*>(b.hostPixels);
    p.pixels.assign(bytes, bytes + b.hostPixelBytes);
    p.fields.hostPixels = p.pixels.data();
    p.fields.colours = nullptr;
    if (!p.monochrome) p.colours = paint::tableColours(b.colours);
    patternBytesLeft -= p.pixels.size();
    patterns.emplace(object->patternIndex, std::move(p));
}

// --- figures -----------------------------------------------------------------------------------

void CairoPainter::State::stroke(const paint::PenStyle& pen, const paint::StrokeShape& shape, u32 alpha) {
    if (pen.style == kLineNone) return;
    cairo_set_line_width(cr, shape.width);
    static constexpr cairo_line_cap_t kCaps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND, CAIRO_LINE_CAP_SQUARE};
    static constexpr cairo_line_join_t kJoins[] = {CAIRO_LINE_JOIN_ROUND, CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_BEVEL};
    cairo_set_line_cap(cr, kCaps[static_cast<int>(shape.cap)]);
    cairo_set_line_join(cr, kJoins[static_cast<int>(shape.join)]);
    cairo_set_miter_limit(cr, kMiterLimit);
    double dashes[6];
    for (std::size_t i = 0; i < shape.dashes.count; ++i) dashes[i] = shape.dashes.lengths[i] * shape.width;
    cairo_set_dash(cr, dashes, static_cast<int>(shape.dashes.count), 0);
    setColour(cr, pen.colour, alpha);
    cairo_stroke_preserve(cr);
}

void CairoPainter::State::paintPath(bool closed) {
    // An outline's polygon has both sides of each edge, and each dash is a polygon of its own.
    const paint::PenStyle& pen = closed ? drawing.fill().outline : drawing.line();
    const bool stroked = (!closed || drawing.fill().outlined) && pen.style != kLineNone;
    paint::StrokeShape shape = paint::strokeShapeOf(pen);
    shape.width = std::min(shape.width, widestStroke());
    double period = 0;
    for (std::size_t i = 0; i < shape.dashes.count; ++i) period += shape.dashes.lengths[i] * shape.width;
    const double periodPixels = period * std::min(size.pixelsPerUnitX, size.pixelsPerUnitY);
    const double dashRows = periodPixels > 0 ? pathLength / std::max(periodPixels, 0.25) * 8 : 0;
    const bool filled = closed && drawing.fill().fillCode != kFillNone;
    const double rows = (filled ? pathRows : 0) + (stroked ? 2 * pathRows + dashRows : 0);
    const double passes = double(filled) + double(stroked);
    const double strokeCover = pathLength * (shape.width * pixelsPerUnit() + 1);  // its length times its width
    if (!(stroked ? admit(shape.width, passes, rows, strokeCover) : admit(0, passes, rows))) {
        cairo_new_path(cr);
        return;
    }
    if (closed) {
        const paint::FillStyle& fill = drawing.fill();
        if (fill.fillCode != kFillNone) {
            cairo_set_fill_rule(cr, fill.fillMode == kFillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
            setFillSource();
            const u32 alpha = drawing.fillAlpha();
            if (alpha >= 255) {
                cairo_fill_preserve(cr);
            } else {
                cairo_save(cr);
                cairo_clip_preserve(cr);
                cairo_paint_with_alpha(cr, alpha / 255.0);
                cairo_restore(cr);
            }
        }
        if (fill.outlined) stroke(fill.outline, shape, drawing.lineAlpha());
    } else {
        stroke(drawing.line(), shape, drawing.lineAlpha());
    }
    cairo_new_path(cr);
}

void CairoPainter::State::pathOfPoints(const PointList* points, bool closed) {
    pathEmpty = true;
    if (!points || points->count == 0) return;
    const Point* p = pointsOf(points);
    const u32 n = points->count;
    Box b{double(p[0].x), double(p[0].y), double(p[0].x), double(p[0].y)};
    for (u32 i = 1; i < n; ++i) {
        b.x0 = std::min(b.x0, double(p[i].x)), b.x1 = std::max(b.x1, double(p[i].x));
        b.y0 = std::min(b.y0, double(p[i].y)), b.y1 = std::max(b.y1, double(p[i].y));
    }
    startPath(b);
    pathEmpty = true;
    // The points as they are (Point) or as cut to what cairo holds (Vec).
    auto add = [&](const auto* v, std::size_t count) {
        if (count == 0) return;
        auto at = [&](std::size_t i) { return paint::Vec{double(v[i].x), double(v[i].y)}; };
        pathEmpty = false;
        cairo_move_to(cr, v[0].x, v[0].y);
        for (std::size_t i = 1; i < count; ++i) {
            cairo_line_to(cr, v[i].x, v[i].y);
            chargeSegment(at(i - 1), at(i));
        }
        if (closed) {
            cairo_close_path(cr);
            chargeSegment(at(count - 1), at(0));
        }
    };
    const Box far = farBox();
    if (inside(far, b)) {
        add(p, n);
    } else if (closed) {
        const std::vector<paint::Vec> cut = polygonInside(p, n, far);
        add(cut.data(), cut.size());
    } else {
        for (const std::vector<paint::Vec>& run : polylineInside(p, n, far)) add(run.data(), run.size());
    }
}

void CairoPainter::State::pathOfBezier(const GoBezier* bezier) {
    const BezierList* list = bezier->segments;
    const u32 count = segmentCount(list);
    cairo_new_path(cr);
    pathEmpty = true;
    if (!list || count == 0) return;
    const BezierSegment* segments = segmentsOf(list);
    Box b{double(segments[0].start.x), double(segments[0].start.y), double(segments[0].start.x), double(segments[0].start.y)};
    double rows = 0;
    for (u32 k = 0; k < count; ++k) {
        const BezierSegment& g = segments[k];
        double lo = g.start.y, hi = g.start.y;
        for (const Point& q : {g.start, g.control1, g.control2, g.end}) {
            b.x0 = std::min(b.x0, double(q.x)), b.x1 = std::max(b.x1, double(q.x));
            b.y0 = std::min(b.y0, double(q.y)), b.y1 = std::max(b.y1, double(q.y));
            lo = std::min(lo, double(q.y)), hi = std::max(hi, double(q.y));
        }
        rows += 2 * rowsOn(lo, hi) + 2;
    }
    if (!within(b)) return;
    startPath(b);
    pathRows = rows;
    pathLength = lengthOf(b);
    for (u32 k = 0; k < count; ++k) {
        const BezierSegment& g = segments[k];
        const bool joined = k > 0 && segments[k - 1].end.x == g.start.x && segments[k - 1].end.y == g.start.y;
        if (!joined) cairo_move_to(cr, g.start.x, g.start.y);
        cairo_curve_to(cr, g.control1.x, g.control1.y, g.control2.x, g.control2.y, g.end.x, g.end.y);
    }
}

void CairoPainter::State::pathOfRect(const Rect& r, double rx, double ry) {
    const double x = std::min(r.left, r.right), y = std::min(r.top, r.bottom);
    const double w = std::abs(double(r.right) - r.left), h = std::abs(double(r.bottom) - r.top);
    const Box b{x, y, x + w, y + h};
    cairo_new_path(cr);
    pathEmpty = true;
    if (!inside(farBox(), b)) {
        // Cut to what cairo holds, corners and all.
        const Point corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
        startPath(b);
        pathEmpty = true;
        const std::vector<paint::Vec> cut = polygonInside(corners, 4, farBox());
        if (cut.empty()) return;
        pathEmpty = false;
        cairo_move_to(cr, cut[0].x, cut[0].y);
        for (std::size_t i = 1; i < cut.size(); ++i) cairo_line_to(cr, cut[i].x, cut[i].y);
        cairo_close_path(cr);
        pathRows = rowsOf(b);
        pathLength = lengthOf(b);
        return;
    }
    startPath(b);
    pathRows = rowsOf(b);
    pathLength = lengthOf(b);
    // The corner sizes are the corner ellipse's whole width and height, at most the rectangle's.
    rx = std::min(rx / 2, w / 2);
    ry = std::min(ry / 2, h / 2);
    if (!(rx > 0) || !(ry > 0)) {
        cairo_rectangle(cr, x, y, w, h);
        return;
    }
    auto corner = [&](double cx, double cy, double from) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        cairo_scale(cr, rx, ry);
        cairo_arc(cr, 0, 0, 1, from, from + kPi / 2);
        cairo_restore(cr);
    };
    corner(x + w - rx, y + ry, -kPi / 2);
    corner(x + w - rx, y + h - ry, 0);
    corner(x + rx, y + h - ry, kPi / 2);
    corner(x + rx, y + ry, kPi);
    cairo_close_path(cr);
}

bool CairoPainter::State::startEllipse(const paint::EllipseShape& e) {
    const double reach = std::max(e.rx, e.ry);
    const Box b{e.cx - reach, e.cy - reach, e.cx + reach, e.cy + reach};
    if (!within(b)) return false;
    startPath(b);
    pathRows = rowsOf(b);
    pathLength = lengthOf(b);
    cairo_save(cr);
    cairo_translate(cr, e.cx, e.cy);
    cairo_rotate(cr, e.rotation);
    cairo_scale(cr, e.rx, e.ry);
    return true;
}

void CairoPainter::State::pathOfEllipse(const paint::EllipseShape& e) {
    cairo_new_path(cr);
    pathEmpty = true;
    if (!(e.rx > 0) || !(e.ry > 0) || !startEllipse(e)) return;
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

bool CairoPainter::State::pathOfArc(const paint::EllipseShape& e, double sx, double sy, double ex, double ey,
                                    paint::ArcClosure closure) {
    cairo_new_path(cr);
    pathEmpty = true;
    const paint::ArcSpan span = paint::arcSpanOf(e, sx, sy, ex, ey);
    if (!span.drawn || !startEllipse(e)) return false;
    if (closure == paint::ArcClosure::Pie) cairo_move_to(cr, 0, 0);
    cairo_arc(cr, 0, 0, 1, span.fromParameter, span.fromParameter + span.sweep);
    if (closure != paint::ArcClosure::Open) cairo_close_path(cr);
    cairo_restore(cr);
    return true;
}

void CairoPainter::State::paintRegion(const GoRegion* region) {
    cairo_new_path(cr);
    const Box bounds{double(std::min(region->left, region->right)), double(std::min(region->top, region->bottom)),
                     double(std::max(region->left, region->right)), double(std::max(region->top, region->bottom))};
    pathEmpty = true;
    if (!within(bounds)) return;
    startPath(bounds);
    if (region->scans) {
        const u32 count = scanCount(region->scans);
        const RegionScan* scans = scansOf(region->scans);
        for (u32 i = 0; i < count; ++i) {
            const double top = scans[i].top, bottom = scans[i].bottom;
            for (const auto& span : regionSpans(&scans[i])) {
                cairo_rectangle(cr, span.first, std::min(top, bottom), double(span.second) - span.first, std::abs(bottom - top));
                pathRows += 2 * rowsOn(std::min(top, bottom), std::max(top, bottom)) + 2;
            }
        }
    } else {
        cairo_rectangle(cr, bounds.x0, bounds.y0, bounds.x1 - bounds.x0, bounds.y1 - bounds.y0);
        pathRows = rowsOf(bounds);
    }
    if (!admit(0, 1, pathRows)) {
        cairo_new_path(cr);
        return;
    }
    // A region is the union of its spans, without an outline; inverting turns what lies below
    // into its inverse.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    if (region->mode == kRegionInvert) {
        cairo_save(cr);
        cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
        setColour(cr, paint::kWhite);
        cairo_fill(cr);
        cairo_restore(cr);
        return;
    }
    if (drawing.fill().fillCode == kFillNone) {
        cairo_new_path(cr);
        return;
    }
    setFillSource();
    cairo_fill(cr);
}

// --- the painter -------------------------------------------------------------------------------

CairoPainter::CairoPainter(cairo_t* cr, const paint::PageBox& box, const CanvasSize& size, std::size_t maxCalls)
    : state_(std::make_unique<State>(cr, box, size, maxCalls)) {
    state_->setUserSpace();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
}

CairoPainter::~CairoPainter() {
    state_->finish();
}

void CairoPainter::finish() {
    state_->finish();
}

std::size_t CairoPainter::leftOut() const {
    return state_->budget.leftOut();
}

std::size_t CairoPainter::heldBytes() const {
    return state_->clipShapes.heldBytes() + (state_->patternBytes - state_->patternBytesLeft);
}

void CairoPainter::write(const GraphicObject* object, const LogicalUnits& given) {
    // One painter per object type, in the catalogue's order; `partOfText` for the objects that
    // go on the text item being painted (any other ends it), `draws` for those that paint.
    struct Painter {
        u32 type;
        bool partOfText;
        bool draws;  // draws under the clip in force (which is applied first)
        void (*paint)(State& st, const GraphicObject* object, const LogicalUnits& units);
    };
    using O = const GraphicObject*;
    using U = const LogicalUnits&;
    using paint::ArcClosure;
    static constexpr Painter kPainters[] = {
        {GO_END, false, false, [](State&, O, U) {}},
        {GO_POLYLINE, false, true,
         [](State& st, O o, U) {
             st.pathOfPoints(payloadAs<GoPolyline>(o)->points, false);
             st.paintPath(false);
         }},
        {GO_CIRCLE_ARC, false, true,
         [](State& st, O o, U) {
             const CircularArcParams& a = payloadAs<GoCircleArc>(o)->arc;
             if (st.pathOfArc(paint::circleShape(a.centre, a.radius), a.start.x, a.start.y, a.end.x, a.end.y, ArcClosure::Open)) {
                 st.paintPath(false);
             }
         }},
        {GO_ELLIPSE_ARC, false, true,
         [](State& st, O o, U) {
             const EllipticalArcParams& a = payloadAs<GoEllipseArc>(o)->arc;
             if (st.pathOfArc(paint::ellipseFromAxes(a.centre, a.horizontalAxisEnd, a.verticalAxisEnd), a.start.x, a.start.y,
                              a.end.x, a.end.y, ArcClosure::Open)) {
                 st.paintPath(false);
             }
         }},
        {GO_BEZIER, false, true,
         [](State& st, O o, U) {
             st.pathOfBezier(payloadAs<GoBezier>(o));
             st.paintPath(false);
         }},
        {GO_POLYGON, false, true,
         [](State& st, O o, U) {
             const PointList* points = payloadAs<GoPolygon>(o)->points;
             if (!points || points->count == 0) return;
             st.pathOfPoints(points, true);
             st.paintPath(true);
         }},
        {GO_RECT, false, true,
         [](State& st, O o, U) {
             st.pathOfRect(payloadAs<GoRect>(o)->rect, 0, 0);
             st.paintPath(true);
         }},
        {GO_ROUNDRECT, false, true,
         [](State& st, O o, U units) {
             const GoRoundRect* r = payloadAs<GoRoundRect>(o);
             st.pathOfRect(r->rect, std::fabs(r->cornerWidth * units.x), std::fabs(r->cornerHeight * units.y));
             st.paintPath(true);
         }},
        {GO_CIRCLE, false, true,
         [](State& st, O o, U) {
             const GoCircle* c = payloadAs<GoCircle>(o);
             st.pathOfEllipse(paint::circleShape(c->centre, c->radius));
             st.paintPath(true);
         }},
        {GO_ELLIPSE, false, true,
         [](State& st, O o, U) {
             const GoEllipse* e = payloadAs<GoEllipse>(o);
             st.pathOfEllipse(paint::ellipseFromAxes(e->centre, e->horizontalAxisEnd, e->verticalAxisEnd));
             st.paintPath(true);
         }},
        {GO_CIRCLE_CLOSED_ARC, false, true,
         [](State& st, O o, U) {
             const GoCircleClosedArc* a = payloadAs<GoCircleClosedArc>(o);
             const bool pie = a->closure == kClosurePie;
             // A pie's ends are relative to the centre, a chord's absolute.
             const double ox = pie ? a->centre.x : 0, oy = pie ? a->centre.y : 0;
             if (st.pathOfArc(paint::circleShape(a->centre, a->radius), ox + a->start.x, oy + a->start.y, ox + a->end.x,
                              oy + a->end.y, pie ? ArcClosure::Pie : ArcClosure::Chord)) {
                 st.paintPath(true);
             }
         }},
        {GO_ELLIPSE_CLOSED_ARC, false, true,
         [](State& st, O o, U) {
             const GoEllipseClosedArc* a = payloadAs<GoEllipseClosedArc>(o);
             if (st.pathOfArc(paint::ellipseFromAxes(a->centre, a->horizontalAxisEnd, a->verticalAxisEnd), a->start.x,
                              a->start.y, a->end.x, a->end.y, a->closure == kClosurePie ? ArcClosure::Pie : ArcClosure::Chord)) {
                 st.paintPath(true);
             }
         }},
        {GO_REGION, false, true, [](State& st, O o, U) { st.paintRegion(payloadAs<GoRegion>(o)); }},
        {GO_TEXT, true, false, [](State& st, O o, U) { st.text.run(payloadAs<GoText>(o)); }},
        {GO_BITMAP, false, true,
         [](State& st, O o, U) {
             GoBitmapFields* b = const_cast<GoBitmapFields*>(&payloadAs<GoBitmap>(o)->bitmap);
             const Point corners[2] = {{b->minX, b->minY}, {b->maxX, b->maxY}};
             if (!st.admitPoints(corners, 2, 1)) return;
             paintBitmapIn(st.cr, b, std::min(b->minX, b->maxX), std::min(b->minY, b->maxY), std::max(b->minX, b->maxX),
                           std::max(b->minY, b->maxY), st.scaling());
         }},
        {GO_PATTERN, false, false, [](State& st, O o, U) { st.storePattern(payloadAs<GoPattern>(o)); }},
        {GO_CLIP, false, false, [](State& st, O o, U) { st.setClipRect(payloadAs<GoClip>(o)); }},
        {GO_LINE_ATTR, false, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_FILL_ATTR, false, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_TEXT_ATTR, true, false, [](State& st, O o, U) { st.text.setAttributes(payloadAs<GoTextAttr>(o)); }},
        {GO_TEXT_CLIP, true, false, [](State& st, O o, U) { st.text.setClip(payloadAs<GoTextClip>(o)); }},
        {GO_CLIP_SHAPE, false, false,
         [](State& st, O o, U) {
             const GoClipShape* shape = payloadAs<GoClipShape>(o);
             st.endCoverage();
             if (st.clipShapes.define(shape)) st.selectClip(shape->clip);
         }},
        {GO_CLIP_SELECT, false, false, [](State& st, O o, U) { st.selectClip(payloadAs<GoClipSelect>(o)->clip); }},
        {GO_LINEAR_GRADIENT, false, true,
         [](State& st, O o, U) {
             const GoLinearGradient* g = payloadAs<GoLinearGradient>(o);
             if (st.admitPoints(g->corners, 4, 1)) paintLinearGradient(st.cr, g);
         }},
        {GO_TRIANGLE_GRADIENT, false, true,
         [](State& st, O o, U) {
             const GoTriangleGradient* g = payloadAs<GoTriangleGradient>(o);
             // Three colours off one line are painted four times over.
             if (st.admitPoints(g->points, 3, 4)) paintTriangleGradient(st.cr, g, st.size.vectorPage);
         }},
        {GO_FONT_DETAIL, true, false, [](State& st, O o, U) { st.text.setFontDetail(payloadAs<GoFontDetail>(o)); }},
        {GO_TEXT_DETAIL, true, false, [](State& st, O o, U) { st.paintText(st.text.detail(payloadAs<GoTextDetail>(o))); }},
        {GO_TURNED_BITMAP, false, true,
         [](State& st, O o, U) {
             const GoTurnedBitmap* t = payloadAs<GoTurnedBitmap>(o);
             if (st.admitParallelogram(t->corners)) paintTurnedBitmap(st.cr, t, st.scaling());
         }},
        {GO_OUTLINE_SHAPE, false, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_OPACITY, true, false,
         [](State& st, O o, U) {
             st.drawing.take(o);
             st.text.setOpacity(st.drawing.fillAlpha());
         }},
        {GO_ENCODED_IMAGE, false, true,
         [](State& st, O o, U) {
             const GoEncodedImage* e = payloadAs<GoEncodedImage>(o);
             if (st.admitParallelogram(e->corners)) paintEncodedImage(st.cr, e, st.scaling());
         }},
    };
    static_assert(coversObjectTypes(kPainters), "one painter per object type, in the catalogue's order");

    State& st = *state_;
    if (!object || st.finished) return;
    const LogicalUnits units = st.drawing.arrive(given);
    const ObjectTypeRow* row = objectTypeRow(objectType(object));
    const Painter* painter = row ? &kPainters[row - kObjectTypeRows] : nullptr;
    // A text run held for its detail is painted before anything else comes.
    if (objectType(object) != GO_TEXT_DETAIL) st.paintText(st.text.flush());
    if (!painter || !painter->partOfText) st.text.endItem();
    if (!painter) return;
    if (painter->draws) st.applyClip();
    painter->paint(st, object, units);
}

}  // namespace emfsrc::canvas
