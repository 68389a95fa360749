// What every painter of the object stream keeps alike: the page box, the attributes in force,
// the shapes of arcs, how a bitmap's rows become pixels, where text goes and how clips chain.
// The SVG writer and the cairo painter both draw from these, so that they cannot drift apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "module/host/extensions.h"
#include "module/host/objects.h"
#include "module/host/stream.h"
#include "standalone/reader.h"

namespace emfsrc::paint {

using i64 = std::int64_t;

constexpr Rgb kBlack{0, 0, 0};
constexpr Rgb kWhite{255, 255, 255};
// Hatch tiles are 8 output units square, the size of a GDI hatch cell in device pixels.
constexpr int kHatchSize = 8;

// --- page_box.cpp ---------------------------------------------------------------------------

// The page frame in output coordinates (never empty) and the page's size in millimetres.
struct PageBox {
    i64 minX = 0, minY = 0, maxX = 1, maxY = 1;
    double widthMm = 0, heightMm = 0;
    double width() const { return double(maxX - minX); }
    double height() const { return double(maxY - minY); }
};

// An empty frame gets one unit; an unusable page size is made from the other side and the
// frame's aspect, or from the frame at 96 units an inch.
PageBox pageBoxOf(const SourceParams& params);

// --- drawing_state.cpp ----------------------------------------------------------------------

struct PenStyle {
    u32 style = kLineSolid;
    double width = 1;  // output units
    Rgb colour = kBlack;
    u32 shape = 0;     // a geometric pen's type, end-cap and join bits (GO_LINE_ATTR penShape)
};

struct FillStyle {
    PenStyle outline;
    bool outlined = true;
    u32 fillCode = kFillSolid;
    Rgb fillColour = kWhite;
    Rgb backgroundColour = kWhite;
    bool background = true;
    u32 patternIndex = 0;
    u32 fillMode = kFillModeAlternate;
};

// Dash lengths of a line style in line widths (dashes 6, dots 1, gaps 2, 1 between plain dots);
// count 0 for a solid or null line.
struct DashPattern {
    const double* lengths = nullptr;
    std::size_t count = 0;
};
DashPattern dashPatternOf(u32 lineStyle);

enum class LineCap : std::uint8_t { Butt, Round, Square };
enum class LineJoin : std::uint8_t { Round, Miter, Bevel };
// How a stroke of the pen is drawn: at least one unit wide; a stroke of at most one unit has butt
// caps and round joins, so that dashes drawn as short separate lines stay apart; a wider
// geometric pen has the caps and joins of its style, any other wide pen round ones (flat caps for
// dashes).
struct StrokeShape {
    double width = 1;
    LineCap cap = LineCap::Round;
    LineJoin join = LineJoin::Round;
    DashPattern dashes;
};
StrokeShape strokeShapeOf(const PenStyle& pen);

// The line and fill attributes in force, from GO_LINE_ATTR, GO_FILL_ATTR, GO_OUTLINE_SHAPE and
// GO_OPACITY. Pen widths arrive in logical units; each figure's stroke takes the width under the
// mapping in force when the figure arrives (setUnit before it).
class DrawingState {
public:
    // Takes an attribute object; false for any other, which it leaves alone.
    bool take(const GraphicObject* object);
    // Output units in a logical unit for the objects that arrive next.
    void setUnit(double unit);
    // The units an object arrives with, a length that is not a usable positive number counting as
    // one output unit; its line unit is set for it.
    LogicalUnits arrive(const LogicalUnits& given);
    // A pattern brush was defined again: fills that name it draw differently from now on.
    void patternChanged() { ++fillRevision_; }

    const PenStyle& line() const { return line_; }
    const FillStyle& fill() const { return fill_; }
    // How opaque fills and lines are (0 … 255), from the last GO_OPACITY.
    u32 fillAlpha() const { return fillAlpha_; }
    u32 lineAlpha() const { return lineAlpha_; }
    // Each change of what line() or fill() and their alpha give moves a revision on, so that a
    // painter can keep what it built from them until the revision changes.
    std::uint64_t lineRevision() const { return lineRevision_; }
    std::uint64_t fillRevision() const { return fillRevision_; }

private:
    double unit_ = 1;
    PenStyle line_;
    double lineLogicalWidth_ = 1;
    FillStyle fill_;
    double fillLogicalWidth_ = 1;
    u32 fillAlpha_ = 255, lineAlpha_ = 255;
    std::uint64_t lineRevision_ = 1, fillRevision_ = 1;
};

// --- arcs.cpp -------------------------------------------------------------------------------

struct EllipseShape {
    double cx = 0, cy = 0;
    double rx = 0, ry = 0;
    double rotation = 0;  // of the first axis, radians, counter-clockwise
};

// The ellipse given by a centre and the ends of its two semi-axes, as the ellipse objects carry it.
EllipseShape ellipseFromAxes(Point centre, Point horizontalAxisEnd, Point verticalAxisEnd);
EllipseShape circleShape(Point centre, i32 radius);

enum class ArcClosure { Open, Pie, Chord };

struct Vec {
    double x, y;
};

// The part of an ellipse an arc object draws: counter-clockwise (y up) from where the ray from the
// centre through its start meets the ellipse to where the ray through its end does; equal rays
// give the whole ellipse. Angles are the ellipse's own parameter (x = rx·cos t, y = ry·sin t in
// its frame); an ellipse without area draws nothing.
struct ArcSpan {
    bool drawn = false;
    Vec from{0, 0}, to{0, 0};
    double fromParameter = 0;
    double sweep = 0;  // of the parameter, in (0, 2π]
    bool whole = false;
    bool large = false;  // more than half a turn
};
ArcSpan arcSpanOf(const EllipseShape& shape, double startX, double startY, double endX, double endY);

// --- pixels.cpp -----------------------------------------------------------------------------

// How a bitmap's delivered rows hold its pixels: palette images keep the packed rows as the
// bitmap delivers them (1, 4 or 8 bits a pixel), RGB rows three bytes a pixel, RGBA four.
struct RowImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    int bitDepth = 8;           // 1, 4 or 8 for a palette image; 8 for RGB and RGBA
    bool palette = false;
    bool alpha = false;         // RGBA rows (not with a palette)
    std::vector<Rgb> colours;   // palette entries, at most 1 << bitDepth
};

// Bytes of one row of the image.
std::size_t rowBytesOf(const RowImage& image);
// How a bitmap's delivered pixels are laid out; false for a kind no painter can show.
bool describePixels(u32 pixelKind, u32 bitsPerPixel, RowImage& image);
// The entries of a colour table (at most 256); empty without a table.
std::vector<Rgb> tableColours(const ColourTable* table);

// Where a bitmap's delivered rows come from: its row function, then zeros once it has no more.
class RowPuller {
public:
    RowPuller(GoBitmapFields* bitmap, std::size_t rowBytes);
    // Copies the next row (rowBytes bytes; a short row's rest, or a row past the end, is left as
    // it was).
    void next(unsigned char* row);

private:
    GoBitmapFields* bitmap_;
    std::size_t rowBytes_;
    std::vector<unsigned char> buffer_;
    bool more_ = true;
};

// --- gradients.cpp ------------------------------------------------------------------------

// A two-colour linear gradient in output coordinates: `from` at (x1, y1), `to` at (x2, y2).
struct GradientLine {
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    ColourBytes from{}, to{};
};

// How a GO_TRIANGLE_GRADIENT is painted from linear gradients: nothing (no area), one colour,
// one two-colour gradient when its colours lie within two steps of a line of colours, or else
// one gradient for each channel (red, green, blue; a channel that does not change is one pure
// colour), added together by screening them over each other.
struct TrianglePlan {
    enum class Kind : std::uint8_t { Empty, Flat, Single, Channels } kind = Kind::Empty;
    ColourBytes flat{};
    GradientLine single;
    bool channelVaries[3] = {false, false, false};
    GradientLine channels[3];
    ColourBytes pure[3] = {};  // of a channel that does not vary
};
TrianglePlan planTriangleGradient(const GoTriangleGradient* gradient);

// --- png_encoding.cpp ---------------------------------------------------------------------

// Fills one row of rowBytesOf() bytes; the buffer is zeroed before each call.
using PngRowSource = std::function<void(unsigned char* row)>;
// Takes the encoded bytes as they are made.
using PngWrite = void (*)(void* user, const unsigned char* data, std::size_t size);

// Encodes the image as a PNG, pulling each of its rows from nextRow as it is encoded; false when
// the encoder failed (what it wrote is then cut short). Images of 48 KB of rows or more take zlib
// level 1 and, RGB ones, the Up filter on every row (see png_encoding.cpp).
bool encodePng(const RowImage& image, const PngRowSource& nextRow, PngWrite write, void* user);

// --- hatches.cpp ----------------------------------------------------------------------------

// One line of a hatch tile, in the tile's y-up space (0 … kHatchSize on each side).
struct HatchLine {
    double x0, y0, x1, y1;
};
// The lines of a hatch fill code's tile; the diagonals carry the pieces that continue them across
// the tile's corners.
std::vector<HatchLine> hatchLinesOf(u32 fillCode);

// --- text_state.cpp -------------------------------------------------------------------------

enum class TextAnchor : std::uint8_t { Start, Middle, End };
enum class TextBackground : std::uint8_t { None, Cells, Box };

// Where one run of text goes and what it looks like. The run is drawn in its own y-down space:
// from the reference point `at` (output coordinates, y up), turned counter-clockwise by
// `rotation`, then turned the right way up.
struct TextRunLayout {
    Point at{0, 0};
    double rotation = 0;  // degrees
    double fontSize = 12;
    double baseline = 0;  // the baseline's y from the reference point
    // A placed run has an x for each drawn character; any other starts at 0, anchored.
    bool placed = false;
    std::vector<double> xs;
    TextAnchor anchor = TextAnchor::Start;
    std::u32string drawn;  // the characters drawn: control characters left out
    Rgb colour = kBlack;
    u32 alpha = 255;
    const FontDescription* font = nullptr;  // null without a font
    std::string wholeFace;                  // the whole face name (UTF-8), when known
    std::uint64_t fontRevision = 0;         // changes with the font or its whole face name
    // A text clip, an axis-aligned rectangle in output coordinates (y up: bottom below top);
    // `clipIsNew` for the clip's first run.
    bool clipped = false;
    bool clipIsNew = false;
    u32 clipNumber = 0;
    i64 clipLeft = 0, clipBottom = 0, clipRight = 0, clipTop = 0;
    // An opaque run's background: its cells (a rectangle in the run's space) or its own box.
    TextBackground background = TextBackground::None;
    Rgb backgroundColour = kWhite;
    double cellLeft = 0, cellTop = 0, cellWidth = 0, cellHeight = 0;
};

// The text objects: each GO_TEXT becomes a run drawn with the font, colour and alignment of the
// last GO_TEXT_ATTR, inside the clip of its item's GO_TEXT_CLIP.
class TextState {
public:
    void setAttributes(const GoTextAttr* attr);
    // The whole face name and the kind of height of the font just set.
    void setFontDetail(const GoFontDetail* detail);
    // A clip for the runs of the item it precedes.
    void setClip(const GoTextClip* clip);
    // How opaque the text that follows is (0 … 255).
    void setOpacity(u32 alpha) { alpha_ = alpha; }
    // Any object but text ends the item that a clip belongs to.
    void endItem() { clipActive_ = false; }
    // A run is held until the next object shows whether a GO_TEXT_DETAIL places its characters:
    // run() takes it, detail() lays it out placed by the detail, flush() as it is. Both give null
    // when there is no run or it draws nothing; what they give lasts until the next call.
    void run(const GoText* text);
    const TextRunLayout* detail(const GoTextDetail* detail);
    const TextRunLayout* flush();

private:
    const TextRunLayout* layOut(const GoTextDetail* detail);

    struct PendingRun {
        bool held = false;
        Point at{0, 0};
        std::u32string characters;  // decoded, with control characters
        std::u32string drawn;
        bool clipped = false;
        bool clipIsNew = false;
        std::uint32_t units = 0;  // the run's characters as GO_TEXT counts them
    };

    Rgb colour_ = kBlack;
    u32 alpha_ = 255;
    double height_ = 12;
    double fontSize_ = 12;  // the height, less the internal leading of a cell height
    u32 horizontalAlign_ = 1;
    u32 verticalAlign_ = 1;
    i32 escapement_ = 0;
    bool symbolFont_ = false;
    bool symbolFace_ = false;  // the Symbol font itself, whose glyphs have Unicode characters
    bool hasFont_ = false;
    FontDescription font_{};
    std::string wholeFace_;
    std::uint64_t fontRevision_ = 0;
    PendingRun pending_;
    TextRunLayout layout_;

    bool clipActive_ = false;
    bool clipWritten_ = false;
    i64 clipLeft_ = 0, clipBottom_ = 0, clipRight_ = 0, clipTop_ = 0;
    u32 clipCount_ = 0;
};

// The generic family (CSS's names: serif, sans-serif, monospace, cursive, fantasy) of a font's
// family code and pitch, or null.
const char* genericFamilyOf(u32 family, u32 pitch);

// --- clip_chain.cpp -------------------------------------------------------------------------

// How the clips of an extended stream chain: each GO_CLIP_SHAPE makes clip number n from its
// parent. A clip that only cuts its parent by its figures, on a chain of such clips from the
// whole surface, is a plain clip (the intersection of the figures); any other needs coverage
// (a mask) to be drawn through.
class ClipChain {
public:
    enum class Kind : std::uint8_t { Intersection, Coverage };
    // Takes a new clip; false for one out of sequence, which is ignored.
    bool define(const GoClipShape* shape);
    bool known(u32 clip) const { return clip >= 1 && clip <= kinds_.size(); }
    // Of a known clip.
    Kind kindOf(u32 clip) const { return kinds_[clip - 1]; }
    // A parent not defined stands for the whole surface (0).
    u32 parentFor(const GoClipShape* shape) const { return known(shape->parent) ? shape->parent : 0; }
    std::size_t heldBytes() const { return kinds_.capacity() * sizeof(Kind); }

private:
    std::vector<Kind> kinds_;  // of clip number i + 1
};

}  // namespace emfsrc::paint
