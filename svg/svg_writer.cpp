// Turns the graphic object stream into one SVG 1.1 document, written as the objects arrive.
//
// Output coordinates have y pointing up; the root group mirrors the page frame's vertical range
// onto itself so that everything inside it is written in output coordinates unchanged. Text and
// images, which must not come out mirrored, are turned the right way up at their own position.
//
// Choices where the objects leave the drawing open:
// - Mix codes are not carried into the picture: every figure is painted as with a copy pen.
// - Pen widths and rounded-corner sizes reach the writer in the record's logical units; the
//   caller says how many output units a logical unit is as each object arrives (without that,
//   one), and each figure's stroke takes the width under the mapping of its own arrival. A line
//   is never drawn thinner than one output unit, as a cosmetic pen is.
// - Figures fill even-odd unless their GO_FILL_ATTR says WINDING (fill-rule="nonzero").
// - A fill naming a pattern index no GO_PATTERN defined is painted in the fill colour.
// - A region is painted as the union of its spans, without an outline; in invert mode (2) it
//   inverts what lies below (svg/regions.cpp). A GO_CLIP without a rectangle clips nothing.
// - Text is written by the text painter (text.cpp), which says its own choices.
// - Bitmaps of a kind, size or row length the writer cannot show are left out, unread.
// - Consecutive figures with the same presentation attributes share one group that carries them
//   (svg/style_groups.cpp); everything else the writer puts out ends such a run first.
#include "svg/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "standalone/host.h"
#include "standalone/object_types.h"
#include "svg/svg_parts.h"

namespace emfsrc {

using namespace svg;

namespace {

constexpr double kPi = 3.14159265358979323846;
// What one pattern brush may cost: larger ones are left out (their fills take the fill colour).
constexpr std::uint64_t kMaxPatternPixels = std::uint64_t(1) << 22;
// A pattern brush whose definition has been written. Its pixels are written the moment it
// arrives and nothing of them is kept: a DIB pattern becomes a <pattern> at once; a
// monochrome one, whose two colours come from each fill that uses it, becomes a <mask> (white
// where the fill colour shows), and each pair of colours a small <pattern> that paints the
// background colour and then the fill colour through the mask.
struct PatternDefinition {
    std::string id;  // of the <pattern>, or of the <mask> of a monochrome pattern
    bool monochrome = false;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

}  // namespace

struct SvgWriter::State {
    explicit State(std::ostream& o) : out(o), groups(o) {}

    std::ostream& out;
    StyleGroups groups;  // the run of figures that share their attributes
    std::string figureText;  // the point list or Bézier path being built, its buffer kept
    std::vector<char> numberRoom;  // where a batch of numbers is written before it is appended
    i64 minX = 0, minY = 0, maxX = 1, maxY = 1;
    std::size_t imageRowBytesSinceGap = 0;  // see writeBitmapImage
    ImageRepeats imageRepeats;
    bool finished = false;
    bool clipOpen = false;
    u32 clipCount = 0;
    ClipShapes clipShapes;

    // The attributes in force, and the attribute strings built from them (rebuilt when their
    // revision moves on: many writers change the fill for every figure).
    paint::DrawingState drawing;
    std::uint64_t lineAttrsRevision = 0;
    std::string lineAttrs;
    std::uint64_t fillAttrsRevision = 0;
    std::string fillAttrs;

    std::map<std::string, std::string> paintIds;  // hatch and pattern definitions written
    u32 paintCount = 0;
    std::map<u32, PatternDefinition> patterns;
    u32 maskCount = 0;
    u32 gradientCount = 0;
    std::string nextGradientId() { return "lg" + number(i64(++gradientCount)); }

    TextPainter text;

    // Everything but figures is written through here, after the run of figures it follows.
    void put(const std::string& s) {
        groups.end();
        putText(out, s);
    }
    void putIfAny(const std::string& s) {
        if (!s.empty()) put(s);
    }

    void writeHead(const SourceParams& params);
    void closeClip();
    void finish();

    const std::string& strokedFigureAttrs();
    const std::string& closedFigureAttrs();
    std::string fillPaint();
    std::string hatchPaint(u32 code);
    std::string patternPaint();
    void writePatternImage(const GoBitmapFields& b, const RowImage& image);

    void writePattern(const GoPattern* pattern);
    void writeClip(const GoClip* clip);
    void openClipGroup(u32 clip);

    // The kept buffer for a batch of numbers, at least `bytes` long.
    char* roomForNumbers(std::size_t bytes);
    void writePoints(const char* element, const PointList* points, const std::string& attrs);
    void writeBezier(const GoBezier* bezier);
    void writePath(const std::string& d, const std::string& attrs);
    void writeRect(const Rect& r, double rx, double ry);
    void writeEllipse(const EllipseShape& e);
    void writeRegion(const GoRegion* region);
};

void SvgWriter::State::writeHead(const SourceParams& params) {
    const paint::PageBox box = paint::pageBoxOf(params);
    minX = box.minX;
    minY = box.minY;
    maxX = box.maxX;
    maxY = box.maxY;
    clipShapes.setSurface(minX, minY, maxX, maxY);
    const double widthMm = box.widthMm, heightMm = box.heightMm;

    std::string s =
        "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
        "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\""
        " version=\"1.1\" width=\"";
    s += number(widthMm) + "mm\" height=\"" + number(heightMm) + "mm\" viewBox=\"";
    s += number(minX) + " " + number(minY) + " " + number(maxX - minX) + " " + number(maxY - minY);
    // The width and height in millimetres are the page's true size; a reference device with
    // unequal pixel sizes makes the viewBox's aspect differ from theirs, and the picture is
    // stretched to fill the page rather than letterboxed.
    s += "\" preserveAspectRatio=\"none";
    // y' = minY + maxY - y maps the frame's vertical range onto itself, turned over: the same
    // flip (top + bottom - y) the reader applies to device coordinates.
    s += "\">\n<g transform=\"matrix(1 0 0 -1 0 " + number(minY + maxY) +
         ")\" fill-rule=\"evenodd\">\n";
    put(s);
}

void SvgWriter::State::closeClip() {
    if (!clipOpen) return;
    put("</g>\n");
    clipOpen = false;
}

void SvgWriter::State::finish() {
    if (finished) return;
    putIfAny(text.flush());
    closeClip();
    put("</g>\n</svg>\n");
    out.flush();
    finished = true;
}

// --- attributes --------------------------------------------------------------------------------

const std::string& SvgWriter::State::strokedFigureAttrs() {
    if (lineAttrsRevision != drawing.lineRevision()) {
        lineAttrs = " fill=\"none\"" + strokeAttrs(drawing.line()) + opacityAttr("stroke-opacity", drawing.lineAlpha());
        lineAttrsRevision = drawing.lineRevision();
    }
    return lineAttrs;
}

const std::string& SvgWriter::State::closedFigureAttrs() {
    if (fillAttrsRevision != drawing.fillRevision()) {
        const paint::FillStyle& fill = drawing.fill();
        // Built in place, in the string's kept buffer.
        fillAttrs = " fill=\"";
        fillAttrs += fillPaint();
        fillAttrs += '"';
        // The root group fills even-odd (ALTERNATE); WINDING figures say otherwise.
        if (fill.fillMode == kFillModeWinding) fillAttrs += " fill-rule=\"nonzero\"";
        PenStyle none;
        none.style = kLineNone;
        fillAttrs += strokeAttrs(fill.outlined ? fill.outline : none);
        fillAttrs += opacityAttr("fill-opacity", drawing.fillAlpha());
        if (fill.outlined) fillAttrs += opacityAttr("stroke-opacity", drawing.lineAlpha());
        fillAttrsRevision = drawing.fillRevision();
    }
    return fillAttrs;
}

// The fill paint of the current fill attributes; writes the definition it needs on first use.
std::string SvgWriter::State::fillPaint() {
    const paint::FillStyle& fill = drawing.fill();
    switch (fill.fillCode) {
    case kFillNone: return "none";
    case kFillPattern: return patternPaint();
    case kFillHatchHorizontal:
    case kFillHatchVertical:
    case kFillHatchBackwardDiagonal:
    case kFillHatchForwardDiagonal:
    case kFillHatchCross:
    case kFillHatchDiagonalCross: return hatchPaint(fill.fillCode);
    default: return colour(fill.fillColour);
    }
}

std::string SvgWriter::State::hatchPaint(u32 code) {
    const paint::FillStyle& fill = drawing.fill();
    std::string key = "hatch " + number(i64(code)) + " " + colour(fill.fillColour) + " " +
                      (fill.background ? colour(fill.backgroundColour) : "none");
    auto found = paintIds.find(key);
    if (found != paintIds.end()) return "url(#" + found->second + ")";
    std::string id = "hatch" + number(i64(++paintCount));
    paintIds.emplace(key, id);

    std::string size = number(i64(kHatchSize));
    std::string s = "<defs><pattern id=\"" + id +
                    "\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"" + number(minY + maxY) +
                    "\" width=\"" + size + "\" height=\"" + size + "\">";
    if (fill.background) {
        s += "<rect width=\"" + size + "\" height=\"" + size + "\" fill=\"" +
             colour(fill.backgroundColour) + "\"/>";
    }
    s += "<path d=\"" + hatchPathData(code) + "\" fill=\"none\" stroke=\"" + colour(fill.fillColour) +
         "\" stroke-width=\"1\"/></pattern></defs>\n";
    put(s);
    return "url(#" + id + ")";
}

std::string SvgWriter::State::patternPaint() {
    const paint::FillStyle& fill = drawing.fill();
    auto found = patterns.find(fill.patternIndex);
    if (found == patterns.end()) return colour(fill.fillColour);
    const PatternDefinition& pattern = found->second;
    if (!pattern.monochrome) return "url(#" + pattern.id + ")";
    // A monochrome pattern takes its two colours from the fill: one definition per pair.
    std::string key = "pattern " + number(i64(fill.patternIndex)) + " " + colour(fill.fillColour) + " " +
                      colour(fill.backgroundColour);
    auto known = paintIds.find(key);
    if (known != paintIds.end()) return "url(#" + known->second + ")";
    std::string id = "pattern" + number(i64(++paintCount));
    paintIds.emplace(key, id);

    std::string size = "width=\"" + number(i64(pattern.width)) + "\" height=\"" + number(i64(pattern.height)) + "\"";
    put("<defs><pattern id=\"" + id + "\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"" +
        number(minY + maxY) + "\" " + size + "><rect " + size + " fill=\"" + colour(fill.backgroundColour) +
        "\"/><rect " + size + " fill=\"" + colour(fill.fillColour) + "\" mask=\"url(#" + pattern.id +
        ")\"/></pattern></defs>\n");
    return "url(#" + id + ")";
}

// The pattern's pixels as an <image> of its tile, pulled from the host's copy of its rows.
void SvgWriter::State::writePatternImage(const GoBitmapFields& b, const RowImage& image) {
    std::string width = number(i64(image.width)), height = number(i64(image.height));
    std::string s = "<image width=\"" + width + "\" height=\"" + height +
                    "\" preserveAspectRatio=\"none\" image-rendering=\"optimizeSpeed\"";
    // Rows come as delivered: bottom-up rows sit right in y-up space, top-down rows are
    // turned over within the tile.
    if (b.rowOrder == kRowOrderTopDown) s += " transform=\"matrix(1 0 0 -1 0 " + height + ")\"";
    s += " xlink:href=\"";
    put(s);
    // Rows beyond the pixels the host kept, and bytes beyond a short row, stay zero.
    const std::size_t rowBytes = paint::rowBytesOf(image);
    const std::size_t storedRows = b.hostPixelBytes / b.bytesPerRow;
    const std::size_t copy = std::min<std::size_t>(rowBytes, b.bytesPerRow);
    const unsigned char* pixels = static_cast<const unsigned char*>(b.hostPixels);
    std::size_t next = 0;
    writePngDataUri(out, image, [&](unsigned char* row) {
        if (next < storedRows) std::memcpy(row, pixels + next * std::size_t(b.bytesPerRow), copy);
        ++next;
    });
    put("\"/>");
}

void SvgWriter::State::writePattern(const GoPattern* object) {
    const GoBitmapFields& b = object->bitmap;
    RowImage image;
    if (!paint::describePixels(b.pixelKind, b.bitsPerPixel, image)) return;
    if (b.width <= 0 || b.height <= 0 || !b.hostPixels || b.bytesPerRow == 0) return;
    if (std::uint64_t(b.width) * std::uint64_t(b.height) > kMaxPatternPixels) return;
    image.width = static_cast<std::uint32_t>(b.width);
    image.height = static_cast<std::uint32_t>(b.height);
    PatternDefinition pattern;
    pattern.monochrome = b.pixelKind == kPixelKindMonochrome;
    pattern.width = image.width;
    pattern.height = image.height;
    std::string size = "width=\"" + number(i64(image.width)) + "\" height=\"" + number(i64(image.height)) + "\"";
    if (pattern.monochrome) {
        // Bit 0 shows the fill colour, bit 1 the background colour.
        image.colours = {kWhite, kBlack};
        pattern.id = "patternmask" + number(i64(++maskCount));
        put("<defs><mask id=\"" + pattern.id + "\" maskUnits=\"userSpaceOnUse\" x=\"0\" y=\"0\" " + size + ">");
        writePatternImage(b, image);
        put("</mask></defs>\n");
    } else {
        image.colours = paint::tableColours(b.colours);
        pattern.id = "pattern" + number(i64(++paintCount));
        put("<defs><pattern id=\"" + pattern.id + "\" patternUnits=\"userSpaceOnUse\" x=\"0\" y=\"" +
            number(minY + maxY) + "\" " + size + ">");
        writePatternImage(b, image);
        put("</pattern></defs>\n");
    }
    patterns[object->patternIndex] = pattern;
    // A fill that names this index draws with the new pattern from now on.
    drawing.patternChanged();
    // Its keys sort together, so only they are visited.
    std::string prefix = "pattern " + number(i64(object->patternIndex)) + " ";
    auto it = paintIds.lower_bound(prefix);
    while (it != paintIds.end() && it->first.rfind(prefix, 0) == 0) it = paintIds.erase(it);
}

void SvgWriter::State::writeClip(const GoClip* clip) {
    closeClip();
    if (clip->clipOn == 0 || !clip->rect) return;
    const Rect& r = clip->rect->rect;
    std::string id = "clip" + number(i64(++clipCount));
    std::string s = "<defs><clipPath id=\"" + id + "\"><rect x=\"" +
                    number(std::min<i64>(r.left, r.right)) + "\" y=\"" +
                    number(std::min<i64>(r.top, r.bottom)) + "\" width=\"" +
                    number(std::llabs(i64(r.right) - r.left)) + "\" height=\"" +
                    number(std::llabs(i64(r.bottom) - r.top)) + "\"/></clipPath></defs>\n";
    s += "<g clip-path=\"url(#" + id + ")\">\n";
    put(s);
    clipOpen = true;
}

// A clip shape is in force until the next clip object, as a GO_CLIP is.
void SvgWriter::State::openClipGroup(u32 clip) {
    closeClip();
    const std::string ref = clipShapes.reference(clip);
    if (ref.empty()) return;
    put("<g" + ref + ">\n");
    clipOpen = true;
}

// --- figures -----------------------------------------------------------------------------------

// Point lists are most of a document's bytes. Their numbers are written in batches into a kept
// buffer with room for the longest form of the batch, then appended to the figure's string, so
// that the string grows once a batch rather than for every number and no room is cleared.
namespace {

constexpr std::size_t kPointRoom = 2 * kIntegerRoom + 1;  // two numbers and a separator
constexpr u32 kPointBatch = 256;

char* writePoint(char* at, const Point& p, char separator) {
    at = writeInteger(at, i64(p.x));
    *at++ = separator;
    return writeInteger(at, i64(p.y));
}

}  // namespace

char* SvgWriter::State::roomForNumbers(std::size_t bytes) {
    if (numberRoom.size() < bytes) numberRoom.resize(bytes);
    return numberRoom.data();
}

void SvgWriter::State::writePoints(const char* element, const PointList* points, const std::string& attrs) {
    if (!points || points->count == 0) return;
    std::string& s = figureText;
    s = "<";
    s += element;
    s += " points=\"";
    const Point* p = pointsOf(points);
    char* const room = roomForNumbers(std::size_t(kPointBatch) * (kPointRoom + 1));
    for (u32 i = 0; i < points->count;) {
        const u32 batch = std::min(points->count - i, kPointBatch);
        char* w = room;
        for (const u32 stop = i + batch; i < stop; ++i) {
            if (i) *w++ = ' ';
            w = writePoint(w, p[i], ',');
        }
        s.append(room, w);
    }
    s += "\"";
    groups.figure(s, attrs);
}

void SvgWriter::State::writeBezier(const GoBezier* bezier) {
    const BezierList* list = bezier->segments;
    u32 count = segmentCount(list);
    if (!list || count == 0) return;
    const BezierSegment* segments = segmentsOf(list);
    std::string& s = figureText;
    s = "<path d=\"";
    // A segment takes at most " M ", its start, " C " and three points with spaces between.
    constexpr std::size_t kSegmentRoom = 4 * kPointRoom + 8;
    char* const room = roomForNumbers(std::size_t(kPointBatch) * kSegmentRoom);
    for (u32 k = 0; k < count;) {
        const u32 batch = std::min(count - k, kPointBatch);
        char* w = room;
        for (const u32 stop = k + batch; k < stop; ++k) {
            const BezierSegment& g = segments[k];
            bool joined = k > 0 && segments[k - 1].end.x == g.start.x && segments[k - 1].end.y == g.start.y;
            if (!joined) {
                if (k) *w++ = ' ';
                *w++ = 'M';
                *w++ = ' ';
                w = writePoint(w, g.start, ' ');
            }
            *w++ = ' ';
            *w++ = 'C';
            *w++ = ' ';
            w = writePoint(w, g.control1, ' ');
            *w++ = ' ';
            w = writePoint(w, g.control2, ' ');
            *w++ = ' ';
            w = writePoint(w, g.end, ' ');
        }
        s.append(room, w);
    }
    s += "\"";
    groups.figure(s, strokedFigureAttrs());
}

void SvgWriter::State::writePath(const std::string& d, const std::string& attrs) {
    if (d.empty()) return;
    groups.figure("<path d=\"" + d + "\"", attrs);
}

void SvgWriter::State::writeRect(const Rect& r, double rx, double ry) {
    const std::string& attrs = closedFigureAttrs();
    // Built in the kept figure buffer: documents of many small rectangles are common.
    std::string& s = figureText;
    s = "<rect x=\"";
    appendInteger(s, std::min<i64>(r.left, r.right));
    s += "\" y=\"";
    appendInteger(s, std::min<i64>(r.top, r.bottom));
    s += "\" width=\"";
    appendInteger(s, std::llabs(i64(r.right) - r.left));
    s += "\" height=\"";
    appendInteger(s, std::llabs(i64(r.bottom) - r.top));
    s += '"';
    if (rx > 0 && ry > 0) {
        // The corner sizes are the corner ellipse's whole width and height.
        s += " rx=\"";
        appendDecimal(s, rx / 2);
        s += "\" ry=\"";
        appendDecimal(s, ry / 2);
        s += '"';
    }
    groups.figure(s, attrs);
}

void SvgWriter::State::writeEllipse(const EllipseShape& e) {
    const std::string& attrs = closedFigureAttrs();
    std::string s;
    if (e.rx == e.ry) {
        s = "<circle cx=\"" + number(e.cx) + "\" cy=\"" + number(e.cy) + "\" r=\"" + number(e.rx) + "\"";
    } else {
        s = "<ellipse cx=\"" + number(e.cx) + "\" cy=\"" + number(e.cy) + "\" rx=\"" +
            number(e.rx) + "\" ry=\"" + number(e.ry) + "\"";
        if (e.rotation != 0) {
            s += " transform=\"rotate(" + number(e.rotation * 180 / kPi) + " " + number(e.cx) + " " +
                 number(e.cy) + ")\"";
        }
    }
    groups.figure(std::move(s), attrs);
}

void SvgWriter::State::writeRegion(const GoRegion* region) {
    FigureMarkup figure = regionMarkup(region, [this] { return fillPaint(); });
    if (!figure.element.empty()) groups.figure(std::move(figure.element), figure.attrs);
}

// --- the writer ------------------------------------------------------------------------------

SvgWriter::SvgWriter(std::ostream& out, const SourceParams& params)
    : state_(std::make_unique<State>(out)) {
    state_->writeHead(params);
}

SvgWriter::~SvgWriter() {
    state_->finish();
}

void SvgWriter::finish() {
    state_->finish();
}

void SvgWriter::write(const GraphicObject* object, const LogicalUnits& given) {
    // One painter per object type, in the catalogue's order. Figures may join the run of
    // figures before them, and attribute objects write nothing; any other object ends the run
    // before it is written (a bitmap writes its image straight out). The text objects go on
    // the text item being written; any other ends it.
    struct Painter {
        u32 type;
        bool keepsFigureRun;
        bool partOfText;
        void (*paint)(State& st, const GraphicObject* object, const LogicalUnits& units);
    };
    using O = const GraphicObject*;
    using U = const LogicalUnits&;
    static constexpr Painter kPainters[] = {
        {GO_END, false, false, [](State&, O, U) {}},
        {GO_POLYLINE, true, false,
         [](State& st, O o, U) { st.writePoints("polyline", payloadAs<GoPolyline>(o)->points, st.strokedFigureAttrs()); }},
        {GO_CIRCLE_ARC, true, false,
         [](State& st, O o, U) {
             const CircularArcParams& a = payloadAs<GoCircleArc>(o)->arc;
             st.writePath(arcPathData(paint::circleShape(a.centre, a.radius), a.start.x, a.start.y, a.end.x, a.end.y,
                                      ArcClosure::Open),
                          st.strokedFigureAttrs());
         }},
        {GO_ELLIPSE_ARC, true, false,
         [](State& st, O o, U) {
             const EllipticalArcParams& a = payloadAs<GoEllipseArc>(o)->arc;
             st.writePath(arcPathData(paint::ellipseFromAxes(a.centre, a.horizontalAxisEnd, a.verticalAxisEnd), a.start.x,
                                      a.start.y, a.end.x, a.end.y, ArcClosure::Open),
                          st.strokedFigureAttrs());
         }},
        {GO_BEZIER, true, false, [](State& st, O o, U) { st.writeBezier(payloadAs<GoBezier>(o)); }},
        {GO_POLYGON, true, false,
         [](State& st, O o, U) {
             const PointList* points = payloadAs<GoPolygon>(o)->points;
             if (points && points->count > 0) st.writePoints("polygon", points, st.closedFigureAttrs());
         }},
        {GO_RECT, true, false, [](State& st, O o, U) { st.writeRect(payloadAs<GoRect>(o)->rect, 0, 0); }},
        {GO_ROUNDRECT, true, false,
         [](State& st, O o, U units) {
             const GoRoundRect* r = payloadAs<GoRoundRect>(o);
             st.writeRect(r->rect, std::fabs(r->cornerWidth * units.x), std::fabs(r->cornerHeight * units.y));
         }},
        {GO_CIRCLE, true, false,
         [](State& st, O o, U) {
             const GoCircle* c = payloadAs<GoCircle>(o);
             st.writeEllipse(paint::circleShape(c->centre, c->radius));
         }},
        {GO_ELLIPSE, true, false,
         [](State& st, O o, U) {
             const GoEllipse* e = payloadAs<GoEllipse>(o);
             st.writeEllipse(paint::ellipseFromAxes(e->centre, e->horizontalAxisEnd, e->verticalAxisEnd));
         }},
        {GO_CIRCLE_CLOSED_ARC, true, false,
         [](State& st, O o, U) {
             const GoCircleClosedArc* a = payloadAs<GoCircleClosedArc>(o);
             const bool pie = a->closure == kClosurePie;
             // A pie's ends are relative to the centre, a chord's absolute.
             const double ox = pie ? a->centre.x : 0, oy = pie ? a->centre.y : 0;
             const std::string d = arcPathData(paint::circleShape(a->centre, a->radius), ox + a->start.x, oy + a->start.y,
                                               ox + a->end.x, oy + a->end.y, pie ? ArcClosure::Pie : ArcClosure::Chord);
             if (!d.empty()) st.writePath(d, st.closedFigureAttrs());
         }},
        {GO_ELLIPSE_CLOSED_ARC, true, false,
         [](State& st, O o, U) {
             const GoEllipseClosedArc* a = payloadAs<GoEllipseClosedArc>(o);
             const std::string d =
                 arcPathData(paint::ellipseFromAxes(a->centre, a->horizontalAxisEnd, a->verticalAxisEnd), a->start.x,
                             a->start.y, a->end.x, a->end.y, a->closure == kClosurePie ? ArcClosure::Pie : ArcClosure::Chord);
             if (!d.empty()) st.writePath(d, st.closedFigureAttrs());
         }},
        {GO_REGION, true, false, [](State& st, O o, U) { st.writeRegion(payloadAs<GoRegion>(o)); }},
        {GO_TEXT, false, true, [](State& st, O o, U) { st.text.run(payloadAs<GoText>(o)); }},
        {GO_BITMAP, false, false,
         [](State& st, O o, U) { writeBitmapImage(st.out, payloadAs<GoBitmap>(o), &st.imageRowBytesSinceGap, st.imageRepeats); }},
        {GO_PATTERN, false, false, [](State& st, O o, U) { st.writePattern(payloadAs<GoPattern>(o)); }},
        {GO_CLIP, false, false, [](State& st, O o, U) { st.writeClip(payloadAs<GoClip>(o)); }},
        {GO_LINE_ATTR, true, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_FILL_ATTR, true, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_TEXT_ATTR, true, true, [](State& st, O o, U) { st.text.state().setAttributes(payloadAs<GoTextAttr>(o)); }},
        {GO_TEXT_CLIP, true, true, [](State& st, O o, U) { st.text.state().setClip(payloadAs<GoTextClip>(o)); }},
        {GO_CLIP_SHAPE, false, false,
         [](State& st, O o, U) {
             const GoClipShape* shape = payloadAs<GoClipShape>(o);
             st.closeClip();
             st.put(st.clipShapes.define(shape));
             st.openClipGroup(shape->clip);
         }},
        {GO_CLIP_SELECT, false, false, [](State& st, O o, U) { st.openClipGroup(payloadAs<GoClipSelect>(o)->clip); }},
        {GO_LINEAR_GRADIENT, false, false,
         [](State& st, O o, U) { st.put(linearGradientMarkup(payloadAs<GoLinearGradient>(o), st.nextGradientId())); }},
        {GO_TRIANGLE_GRADIENT, false, false,
         [](State& st, O o, U) { st.put(triangleGradientMarkup(payloadAs<GoTriangleGradient>(o), st.nextGradientId())); }},
        {GO_FONT_DETAIL, true, true, [](State& st, O o, U) { st.text.state().setFontDetail(payloadAs<GoFontDetail>(o)); }},
        {GO_TEXT_DETAIL, false, true,
         [](State& st, O o, U) { st.putIfAny(st.text.detail(payloadAs<GoTextDetail>(o))); }},
        {GO_TURNED_BITMAP, false, false,
         [](State& st, O o, U) { writeTurnedImage(st.out, payloadAs<GoTurnedBitmap>(o), &st.imageRowBytesSinceGap, st.imageRepeats); }},
        {GO_OUTLINE_SHAPE, true, false, [](State& st, O o, U) { st.drawing.take(o); }},
        {GO_OPACITY, true, true,
         [](State& st, O o, U) {
             st.drawing.take(o);
             st.text.state().setOpacity(st.drawing.fillAlpha());
         }},
        {GO_ENCODED_IMAGE, false, false, [](State& st, O o, U) { writeEncodedImage(st.out, payloadAs<GoEncodedImage>(o)); }},
    };
    static_assert(coversObjectTypes(kPainters), "one painter per object type, in the catalogue's order");

    State& st = *state_;
    if (!object || st.finished) return;
    const LogicalUnits units = st.drawing.arrive(given);
    // An object outside the catalogue draws nothing, and ends the text item and the run.
    const ObjectTypeRow* row = objectTypeRow(objectType(object));
    const Painter* painter = row ? &kPainters[row - kObjectTypeRows] : nullptr;
    // A text run held for its detail is written before anything else comes.
    if (objectType(object) != GO_TEXT_DETAIL) st.putIfAny(st.text.flush());
    if (!painter || !painter->partOfText) st.text.state().endItem();
    if (!painter || !painter->keepsFigureRun) st.groups.end();
    if (painter) painter->paint(st, object, units);
}

}  // namespace emfsrc
