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

// A pattern brush as the host kept its pixels, and the surface of its last colours.
struct StoredPattern {
    GoBitmapFields fields{};
    std::vector<unsigned char> pixels;
    std::vector<Rgb> colours;
    ColourTable* table = nullptr;
    bool monochrome = false;
    Surface surface;
    Rgb zero{0, 0, 0}, one{0, 0, 0};
};

}  // namespace

void setColour(cairo_t* cr, Rgb c, u32 alpha) {
    if (alpha >= 255) {
        cairo_set_source_rgb(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0);
    } else {
        cairo_set_source_rgba(cr, c.red / 255.0, c.green / 255.0, c.blue / 255.0, alpha / 255.0);
    }
}

struct CairoPainter::State {
    State(cairo_t* c, const paint::PageBox& b, const CanvasSize& s) : cr(c), box(b), size(s) {}

    cairo_t* cr;
    paint::PageBox box;
    CanvasSize size;
    paint::DrawingState drawing;
    paint::TextState text;
    TextPaint textPaint;
    ClipShapes clipShapes;
    std::map<u32, StoredPattern> patterns;
    // Under a clip that is a coverage, figures go into a group painted through it at the end.
    Pattern coverage;
    bool finished = false;

    ImageScaling scaling() const { return ImageScaling{size.vectorPage}; }

    // The user space: output coordinates, y up.
    void setUserSpace() {
        cairo_matrix_t m;
        cairo_matrix_init(&m, size.pixelsPerUnitX, 0, 0, -size.pixelsPerUnitY, -double(box.minX) * size.pixelsPerUnitX,
                          double(box.maxY) * size.pixelsPerUnitY);
        cairo_set_matrix(cr, &m);
    }

    void endCoverage() {
        if (!coverage) return;
        // Both groups were made under the user space, which is in force again here.
        cairo_pop_group_to_source(cr);
        cairo_mask(cr, coverage.get());
        coverage.reset();
    }
    void selectClip(u32 clip);
    void setClipRect(const GoClip* clip);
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
    void stroke(const paint::PenStyle& pen, u32 alpha);

    void pathOfPoints(const PointList* points, bool closed);
    void pathOfBezier(const GoBezier* bezier);
    void pathOfRect(const Rect& r, double rx, double ry);
    void pathOfEllipse(const paint::EllipseShape& e);
    bool pathOfArc(const paint::EllipseShape& e, double sx, double sy, double ex, double ey, paint::ArcClosure closure);
    void paintRegion(const GoRegion* region);
    void paintText(const paint::TextRunLayout* run) {
        if (run) textPaint.paint(cr, *run);
    }
};

// --- clips -------------------------------------------------------------------------------------

void CairoPainter::State::selectClip(u32 clip) {
    endCoverage();
    cairo_reset_clip(cr);
    if (!clipShapes.known(clip)) return;
    if (clipShapes.isIntersection(clip)) {
        clipShapes.clipTo(cr, clip);
        return;
    }
    coverage = clipShapes.coverage(cr, clip);
    if (coverage) cairo_push_group(cr);
}

void CairoPainter::State::setClipRect(const GoClip* clip) {
    endCoverage();
    cairo_reset_clip(cr);
    if (clip->clipOn == 0 || !clip->rect) return;
    const Rect& r = clip->rect->rect;
    cairo_new_path(cr);
    cairo_rectangle(cr, std::min(r.left, r.right), std::min(r.top, r.bottom), std::abs(double(r.right) - r.left),
                    std::abs(double(r.bottom) - r.top));
    cairo_clip(cr);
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
    // The tile is drawn at the canvas's resolution (at least one pixel a unit), so that its lines
    // are as sharp as the figures'.
    const double perUnit = std::clamp(std::ceil(std::max(size.pixelsPerUnitX, size.pixelsPerUnitY)), 1.0, 16.0);
    const int side = static_cast<int>(paint::kHatchSize * perUnit);
    Surface tile(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, side, side));
    Context t(cairo_create(tile.get()));
    cairo_scale(t.get(), perUnit, perUnit);
    if (fill.background) {
        setColour(t.get(), fill.backgroundColour);
        cairo_paint(t.get());
    }
    for (const paint::HatchLine& line : paint::hatchLinesOf(code)) {
        cairo_move_to(t.get(), line.x0, line.y0);
        cairo_line_to(t.get(), line.x1, line.y1);
    }
    cairo_set_line_width(t.get(), 1);
    cairo_set_line_cap(t.get(), CAIRO_LINE_CAP_BUTT);
    setColour(t.get(), fill.fillColour);
    cairo_stroke(t.get());
    t.reset();
    Pattern pattern(cairo_pattern_create_for_surface(tile.get()));
    anchorTile(pattern.get(), 1 / perUnit);
    cairo_set_source(cr, pattern.get());
}

bool CairoPainter::State::setPatternSource() {
    const paint::FillStyle& fill = drawing.fill();
    auto found = patterns.find(fill.patternIndex);
    if (found == patterns.end()) return false;
    StoredPattern& p = found->second;
    if (p.monochrome && (!p.surface || std::memcmp(&p.zero, &fill.fillColour, sizeof(Rgb)) != 0 ||
                         std::memcmp(&p.one, &fill.backgroundColour, sizeof(Rgb)) != 0)) {
        // Bit 0 shows the fill colour, bit 1 the background colour.
        p.zero = fill.fillColour;
        p.one = fill.backgroundColour;
        p.surface = surfaceOfStoredPixels(p.fields, p.zero, p.one);
    }
    if (!p.surface) return false;
    Pattern pattern(cairo_pattern_create_for_surface(p.surface.get()));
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
    patterns.erase(object->patternIndex);
    if (!paint::describePixels(b.pixelKind, b.bitsPerPixel, image)) return;
    if (b.width <= 0 || b.height <= 0 || !b.hostPixels || b.bytesPerRow == 0) return;
    if (std::uint64_t(b.width) * std::uint64_t(b.height) > kMaxPatternPixels) return;
    StoredPattern p;
    p.fields = b;
    p.monochrome = b.pixelKind == kPixelKindMonochrome;
    if (p.monochrome) {
        // The pixels are kept, for the colours of each fill that uses them.
        const auto* bytes = static_cast<const unsigned char*>(b.hostPixels);
        p.pixels.assign(bytes, bytes + b.hostPixelBytes);
        p.fields.hostPixels = p.pixels.data();
        p.fields.colours = nullptr;
    } else {
        p.surface = surfaceOfStoredPixels(b, paint::kBlack, paint::kWhite);
        if (!p.surface) return;
    }
    patterns.emplace(object->patternIndex, std::move(p));
}

// --- figures -----------------------------------------------------------------------------------

void CairoPainter::State::stroke(const paint::PenStyle& pen, u32 alpha) {
    if (pen.style == kLineNone) return;
    const paint::StrokeShape shape = paint::strokeShapeOf(pen);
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
        if (fill.outlined) stroke(fill.outline, drawing.lineAlpha());
    } else {
        stroke(drawing.line(), drawing.lineAlpha());
    }
    cairo_new_path(cr);
}

void CairoPainter::State::pathOfPoints(const PointList* points, bool closed) {
    if (!points || points->count == 0) return;
    const Point* p = pointsOf(points);
    cairo_new_path(cr);
    cairo_move_to(cr, p[0].x, p[0].y);
    for (u32 i = 1; i < points->count; ++i) cairo_line_to(cr, p[i].x, p[i].y);
    if (closed) cairo_close_path(cr);
}

void CairoPainter::State::pathOfBezier(const GoBezier* bezier) {
    const BezierList* list = bezier->segments;
    const u32 count = segmentCount(list);
    cairo_new_path(cr);
    if (!list || count == 0) return;
    const BezierSegment* segments = segmentsOf(list);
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
    cairo_new_path(cr);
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

void CairoPainter::State::pathOfEllipse(const paint::EllipseShape& e) {
    cairo_new_path(cr);
    if (!(e.rx > 0) || !(e.ry > 0)) return;
    cairo_save(cr);
    cairo_translate(cr, e.cx, e.cy);
    cairo_rotate(cr, e.rotation);
    cairo_scale(cr, e.rx, e.ry);
    cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
    cairo_close_path(cr);
    cairo_restore(cr);
}

bool CairoPainter::State::pathOfArc(const paint::EllipseShape& e, double sx, double sy, double ex, double ey,
                                    paint::ArcClosure closure) {
    cairo_new_path(cr);
    const paint::ArcSpan span = paint::arcSpanOf(e, sx, sy, ex, ey);
    if (!span.drawn) return false;
    cairo_save(cr);
    cairo_translate(cr, e.cx, e.cy);
    cairo_rotate(cr, e.rotation);
    cairo_scale(cr, e.rx, e.ry);
    if (closure == paint::ArcClosure::Pie) cairo_move_to(cr, 0, 0);
    cairo_arc(cr, 0, 0, 1, span.fromParameter, span.fromParameter + span.sweep);
    if (closure != paint::ArcClosure::Open) cairo_close_path(cr);
    cairo_restore(cr);
    return true;
}

void CairoPainter::State::paintRegion(const GoRegion* region) {
    cairo_new_path(cr);
    if (region->scans) {
        const u32 count = scanCount(region->scans);
        const RegionScan* scans = scansOf(region->scans);
        for (u32 i = 0; i < count; ++i) {
            const double top = scans[i].top, bottom = scans[i].bottom;
            for (const auto& span : regionSpans(&scans[i])) {
                cairo_rectangle(cr, span.first, std::min(top, bottom), double(span.second) - span.first, std::abs(bottom - top));
            }
        }
    } else {
        cairo_rectangle(cr, std::min(region->left, region->right), std::min(region->top, region->bottom),
                        std::abs(double(region->right) - region->left), std::abs(double(region->bottom) - region->top));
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

CairoPainter::CairoPainter(cairo_t* cr, const paint::PageBox& box, const CanvasSize& size)
    : state_(std::make_unique<State>(cr, box, size)) {
    state_->setUserSpace();
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
}

CairoPainter::~CairoPainter() {
    state_->finish();
}

void CairoPainter::finish() {
    state_->finish();
}

void CairoPainter::write(const GraphicObject* object, const LogicalUnits& given) {
    // One painter per object type, in the catalogue's order; `partOfText` for the objects that
    // go on the text item being painted (any other ends it).
    struct Painter {
        u32 type;
        bool partOfText;
        void (*paint)(State& st, const GraphicObject* object, const LogicalUnits& units);
    };
    using O = const GraphicObject*;
    using U = const LogicalUnits&;
    using paint::ArcClosure;
    static constexpr Painter kPainters[] = {
        {GO_END, false, [](State&, O, U) {}},
        {GO_POLYLINE, false,
         [](State& st, O o, U) {
             st.pathOfPoints(payloadAs<GoPolyline>(o)->points, false);
             st.paintPath(false);
         }},
        {GO_CIRCLE_ARC, false,
         [](State& st, O o, U) {
             const CircularArcParams& a = payloadAs<GoCircleArc>(o)->arc;
             if (st.pathOfArc(paint::circleShape(a.centre, a.radius), a.start.x, a.start.y, a.end.x, a.end.y, ArcClosure::Open)) {
                 st.paintPath(false);
             }
         }},
        {GO_ELLIPSE_ARC, false,
         [](State& st, O o, U) {
             const EllipticalArcParams& a = payloadAs<GoEllipseArc>(o)->arc;
             if (st.pathOfArc(paint::ellipseFromAxes(a.centre, a.horizontalAxisEnd, a.verticalAxisEnd), a.start.x, a.start.y,
                              a.end.x, a.end.y, ArcClosure::Open)) {
                 st.paintPath(false);
             }
         }},
        {GO_BEZIER, false,
         [](State& st, O o, U) {
             st.pathOfBezier(payloadAs<GoBezier>(o));
             st.paintPath(false);
         }},
        {GO_POLYGON, false,
         [](State& st, O o, U) {
             const PointList* points = payloadAs<GoPolygon>(o)->points;
             if (!points || points->count == 0) return;
             st.pathOfPoints(points, true);
             st.paintPath(true);
         }},
        {GO_RECT, false,
         [](State& st, O o, U) {
             st.pathOfRect(payloadAs<GoRect>(o)->rect, 0, 0);
             st.paintPath(true);
         }},
        {GO_ROUNDRECT, false,
         [](State& st, O o, U units) {
             const GoRoundRect* r = payloadAs<GoRoundRect>(o);
             st.pathOfRect(r->rect, std::fabs(r->cornerWidth * units.x), std::fabs(r->cornerHeight * units.y));
             st.paintPath(true);
         }},
        {GO_CIRCLE, false,
         [](State& st, O o, U) {
             const GoCircle* c = payloadAs<GoCircle>(o);
             st.pathOfEllipse(paint::circleShape(c->centre, c->radius));
             st.paintPath(true);
         }},
        {GO_ELLIPSE, false,
         [](State& st, O o, U) {
             const GoEllipse* e = payloadAs<GoEllipse>(o);
             st.pathOfEllipse(paint::ellipseFromAxes(e->centre, e->horizontalAxisEnd, e->verticalAxisEnd));
             st.paintPath(true);
         }},
        {GO_CIRCLE_CLOSED_ARC, false,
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
        {GO_ELLIPSE_CLOSED_ARC, false,
         [](State& st, O o, U) {
             const GoEllipseClosedArc* a = payloadAs<GoEllipseClosedArc>(o);
             if (st.pathOfArc(paint::ellipseFromAxes(a->centre, a->horizontalAxisEnd, a->verticalAxisEnd), a->start.x,
                              a->start.y, a->end.x, a->end.y, a->closure == kClosurePie ? ArcClosure::Pie : ArcClosure::Chord)) {
                 st.paintPath(true);
             }
         }},
        {GO_REGION, false, [](State& st, O o, U) { st.paintRegion(payloadAs<GoRegion>(o)); }},
        {GO_TEXT, true, [](State& st, O o, U) { st.text.run(payloadAs<GoText>(o)); }},
        {GO_BITMAP, false,
         [](State& st, O o, U) {
             GoBitmapFields* b = const_cast<GoBitmapFields*>(&payloadAs<GoBitmap>(o)->bitmap);
             paintBitmapIn(st.cr, b, std::min(b->minX, b->maxX), std::min(b->minY, b->maxY), std::max(b->minX, b->maxX),
                           std::max(b->minY, b->maxY), st.scaling());
         }},
        {GO_PATTERN, false, [](State& st, O o, U) { st.storePattern(payloadAs<GoPattern>(o)); }},
        {GO_CLIP, false, [](State& st, O o, U) { st.setClipRect(payloadAs<GoClip>(o)); }},
        {GO_LINE_ATTR, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_FILL_ATTR, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_TEXT_ATTR, true, [](State& st, O o, U) { st.text.setAttributes(payloadAs<GoTextAttr>(o)); }},
        {GO_TEXT_CLIP, true, [](State& st, O o, U) { st.text.setClip(payloadAs<GoTextClip>(o)); }},
        {GO_CLIP_SHAPE, false,
         [](State& st, O o, U) {
             const GoClipShape* shape = payloadAs<GoClipShape>(o);
             st.endCoverage();
             if (st.clipShapes.define(shape)) st.selectClip(shape->clip);
         }},
        {GO_CLIP_SELECT, false, [](State& st, O o, U) { st.selectClip(payloadAs<GoClipSelect>(o)->clip); }},
        {GO_LINEAR_GRADIENT, false, [](State& st, O o, U) { paintLinearGradient(st.cr, payloadAs<GoLinearGradient>(o)); }},
        {GO_TRIANGLE_GRADIENT, false,
         [](State& st, O o, U) { paintTriangleGradient(st.cr, payloadAs<GoTriangleGradient>(o)); }},
        {GO_FONT_DETAIL, true, [](State& st, O o, U) { st.text.setFontDetail(payloadAs<GoFontDetail>(o)); }},
        {GO_TEXT_DETAIL, true, [](State& st, O o, U) { st.paintText(st.text.detail(payloadAs<GoTextDetail>(o))); }},
        {GO_TURNED_BITMAP, false, [](State& st, O o, U) { paintTurnedBitmap(st.cr, payloadAs<GoTurnedBitmap>(o), st.scaling()); }},
        {GO_OUTLINE_SHAPE, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_OPACITY, true,
         [](State& st, O o, U) {
             st.drawing.take(o);
             st.text.setOpacity(st.drawing.fillAlpha());
         }},
        {GO_ENCODED_IMAGE, false, [](State& st, O o, U) { paintEncodedImage(st.cr, payloadAs<GoEncodedImage>(o), st.scaling()); }},
    };
    static_assert(coversObjectTypes(kPainters), "one painter per object type, in the catalogue's order");

    State& st = *state_;
    if (!object || st.finished) return;
    // A length that is not a usable positive number counts as one output unit.
    auto usable = [](double v) { return std::isfinite(v) && v > 0 ? v : 1.0; };
    const LogicalUnits units{usable(given.x), usable(given.y), usable(given.line)};
    st.drawing.setUnit(units.line);
    const ObjectTypeRow* row = objectTypeRow(objectType(object));
    const Painter* painter = row ? &kPainters[row - kObjectTypeRows] : nullptr;
    // A text run held for its detail is painted before anything else comes.
    if (objectType(object) != GO_TEXT_DETAIL) st.paintText(st.text.flush());
    if (!painter || !painter->partOfText) st.text.endItem();
    if (painter) painter->paint(st, object, units);
}

}  // namespace emfsrc::canvas
