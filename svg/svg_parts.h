// Helpers the SVG writer's files share: markup text, PNG data, attribute strings and curve paths.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "module/host/extensions.h"
#include "module/host/objects.h"
#include "dump/text_decoding.h"
#include "paint/paint.h"
#include "svg/integer_text.h"

namespace emfsrc::svg {

using i64 = std::int64_t;
using paint::ArcClosure;
using paint::EllipseShape;
using paint::kBlack;
using paint::kHatchSize;
using paint::kWhite;
using paint::PenStyle;
using paint::RowImage;

// --- markup.cpp -----------------------------------------------------------------------------

// Writes text to the document. The bytes go to the stream's buffer directly: ostream::write
// builds a sentry for every call, and the WebAssembly build's C++ library runs it in a try
// block, which leaves the module for JavaScript and back. A figure takes several writes. As
// ostream::write does, nothing is written once the stream has failed, and a short write marks
// it bad.
inline void putText(std::ostream& out, std::string_view text) {
    if (!out.good()) return;
    const auto size = static_cast<std::streamsize>(text.size());
    if (out.rdbuf()->sputn(text.data(), size) != size) out.setstate(std::ios::badbit);
}

// A whole number in decimal.
void appendInteger(std::string& out, i64 value);
// A number with at most three decimals, trailing zeros dropped, "-0" written as "0"; a value
// that is not finite is written as 0. Independent of the locale.
void appendDecimal(std::string& out, double value);
// appendDecimal's text for a finite |value| below 1e15: the text to_chars gives at three
// decimals (the exact value rounded, ties to even), made with a few double operations and whole
// numbers. to_chars's exact fixed form costs ten times as much, and the WebAssembly build's C++
// library has none for doubles.
void appendThousandths(std::string& out, double value);
// A finite number in full, 17 significant digits that read back as the same double (for a scale
// that three decimals would make inexact). Not finite: 0.
void appendExactDecimal(std::string& out, double value);

// Either of the two, by the argument's type.
template <typename T>
void appendNumber(std::string& out, T value) {
    if constexpr (std::is_integral_v<T>) {
        appendInteger(out, static_cast<i64>(value));
    } else {
        appendDecimal(out, static_cast<double>(value));
    }
}
template <typename T>
std::string number(T value) {
    std::string out;
    appendNumber(out, value);
    return out;
}
// "#rrggbb".
std::string colour(Rgb rgb);
// Appends text that is already UTF-8, escaping &, <, >, " for element content and attributes.
void appendEscaped(std::string& out, const std::string& utf8);

// --- png_data.cpp ---------------------------------------------------------------------------

// The largest images the writer encodes; larger bitmaps are left out of the picture.
constexpr std::uint32_t kMaxPngSide = 1000000;
constexpr std::uint64_t kMaxPngPixels = std::uint64_t(1) << 28;
bool pngSizeAccepted(std::uint32_t width, std::uint32_t height);

using paint::PngRowSource;

// Writes "data:image/png;base64,..." for the image to out, pulling each of its rows from
// nextRow as it is encoded. Returns false when the encoder failed (the data is then cut short).
bool writePngDataUri(std::ostream& out, const RowImage& image, const PngRowSource& nextRow);

// Writes the bytes in base64, without line breaks.
void writeBase64(std::ostream& out, const unsigned char* data, std::size_t size);

// --- image_repeats.cpp --------------------------------------------------------------------

// The pictures of the bitmaps a document has drawn, each with the id of its first <image> and
// the box it filled, so that a repeat (a logo on every page, a bullet before every line) is
// drawn as a <use> of that <image> instead of being encoded again. Only pictures written as
// one band (images.cpp) are looked for, and kHeldBytes of them kept in all; their bytes are
// compared whole, so a repeat is always the very same picture.
class ImageRepeats {
public:
    static constexpr std::size_t kHeldBytes = std::size_t{8} << 20;

    struct Box {
        i64 x0, y0, x1, y1;
    };
    struct Picture {
        std::string id;
        RowImage layout;  // size, depth, palette and alpha of the rows
        std::uint32_t rowOrder;
        std::vector<unsigned char> pixels;
        Box box;  // where its <image> drew it
    };

    // The picture of these rows met before, or null; *hash is theirs, for keep().
    const Picture* find(const RowImage& image, std::uint32_t rowOrder, const std::vector<unsigned char>& pixels,
                        std::uint64_t* hash) const;
    // The id the next picture kept takes, or empty when one of `bytes` bytes is not kept.
    std::string idToKeep(std::size_t bytes) const;
    // Keeps a new picture, under the id idToKeep gave, drawn in box.
    void keep(const RowImage& image, std::uint32_t rowOrder, std::vector<unsigned char> pixels, std::uint64_t hash,
              const Box& box, std::string id);

private:
    std::vector<Picture> pictures_;
    std::map<std::uint64_t, std::vector<std::size_t>> byHash_;
    std::size_t heldBytes_ = 0;
};

// --- images.cpp ---------------------------------------------------------------------------

// Writes a GO_BITMAP as an <image> in its rectangle, pulling its rows through the row function
// while the PNG is encoded, so that no more than a row of it is held; a bitmap of a kind, size
// or row length the writer cannot show is left out, unread. A large bitmap is written as bands
// of <image>s, and whitespace follows the images whenever *rowBytesSinceGap (the bytes of rows
// written since the last such gap, kept by the caller) grows large; see images.cpp.
// A bitmap of one band is read whole first: one whose picture `repeats` has met before is drawn
// as a <use> of that picture's <image>.
void writeBitmapImage(std::ostream& out, const GoBitmap* bitmap, std::size_t* rowBytesSinceGap, ImageRepeats& repeats);
// A GO_TURNED_BITMAP the same way, in a group whose transform takes the picture onto its corners.
void writeTurnedImage(std::ostream& out, const GoTurnedBitmap* bitmap, std::size_t* rowBytesSinceGap,
                      ImageRepeats& repeats);
// A GO_ENCODED_IMAGE as an <image> of its bytes (a data URI of its format), the part shown
// placed on its corners; one of no area, or whose part shown is empty, is left out.
void writeEncodedImage(std::ostream& out, const GoEncodedImage* image);

// --- attributes.cpp -------------------------------------------------------------------------

// The stroke attributes of a pen, with a leading space: colour, width (at least one unit),
// dashes scaled by the width, caps and joins; stroke="none" for the null line style. A stroke
// of at most one unit has butt caps and round joins, so that dashes drawn as short separate
// lines stay apart; a wider geometric pen has the caps and joins of its style, any other wide
// pen round ones (flat caps for dashes).
std::string strokeAttrs(const PenStyle& pen);
// ` name="alpha / 255"`, or "" for an opaque 255.
std::string opacityAttr(const char* name, u32 alpha);
// font-family (face name, then the generic CSS family of the family code), weight, style and
// decoration of a font, with a leading space; "" without a font.
// `face`, when given, is the face name (UTF-8) in place of the description's.
std::string fontAttrs(const FontDescription* font, const char* face = nullptr);
// Path data of one hatch tile's lines for a hatch fill code, in the tile's y-up space.
std::string hatchPathData(u32 fillCode);

// --- curves.cpp -----------------------------------------------------------------------------

// Path data of the arc that runs counter-clockwise (y up) from where the ray from the centre
// through `start` meets the ellipse to where the ray through `end` meets it; equal rays give the
// whole ellipse. A pie joins the ends to the centre, a chord joins them to each other.
std::string arcPathData(const EllipseShape& shape, double startX, double startY, double endX,
                        double endY, ArcClosure closure);

// --- gradients.cpp --------------------------------------------------------------------------

// A GO_LINEAR_GRADIENT as a <linearGradient> of that id and the polygon it fills (the polygon
// alone, in one colour, when the colour does not change).
std::string linearGradientMarkup(const GoLinearGradient* gradient, const std::string& id);
// A GO_TRIANGLE_GRADIENT: one two-colour linear gradient when its colours lie on one line of
// colours, else a gradient for each channel, added together by screening; "" for a triangle
// with no area.
std::string triangleGradientMarkup(const GoTriangleGradient* gradient, const std::string& id);

// --- regions.cpp ----------------------------------------------------------------------------

// A figure's markup in two parts: the element without its closing "/>" and its presentation
// attributes (with a leading space), which it may share with the figures beside it.
struct FigureMarkup {
    std::string element;
    std::string attrs;
};

// The figure of a GO_REGION: a path of its spans, filled with fillPaint() in paint mode or
// drawn as an inverting overlay in invert mode (2); an empty element for a region without spans.
FigureMarkup regionMarkup(const GoRegion* region, const std::function<std::string()>& fillPaint);

// --- clip_shapes.cpp ------------------------------------------------------------------------

// The clip shapes of an extended stream: each GO_CLIP_SHAPE becomes a definition, a <clipPath>
// where the clip is an intersection of shapes and a <mask> where it unites, excludes or moves
// them, and the group its figures are drawn in refers to it. Of each clip only whether it became
// a clipPath or a mask is kept.
class ClipShapes {
public:
    // The page frame (output coordinates), which stands for the whole surface.
    void setSurface(i64 minX, i64 minY, i64 maxX, i64 maxY);
    // The definitions of a new clip; "" for a clip out of sequence, which is ignored.
    std::string define(const GoClipShape* shape);
    // The attribute that clips a group to clip number `clip` (and its space before it); "" for
    // no clip or one not defined.
    std::string reference(std::uint32_t clip) const;

private:
    std::string surfaceRect(i64 dx, i64 dy) const;

    paint::ClipChain chain_;  // an intersection becomes a clipPath, anything else a mask
    i64 minX_ = 0, minY_ = 0, maxX_ = 1, maxY_ = 1;
};

// --- text.cpp -------------------------------------------------------------------------------

// The text objects as <text> elements, laid out by the text state: run() holds a run, detail()
// gives its markup placed by a GO_TEXT_DETAIL, flush() as it is (both "" when there is none or it
// draws nothing).
class TextPainter {
public:
    paint::TextState& state() { return state_; }
    void run(const GoText* text) { state_.run(text); }
    // The markup of the run laid out, or ""; valid until the next call.
    const std::string& detail(const GoTextDetail* detail);
    const std::string& flush();

private:
    const std::string& markup(const paint::TextRunLayout* layout);

    paint::TextState state_;
    std::uint64_t fontAttrsRevision_ = ~std::uint64_t(0);
    std::string fontAttrs_;
    std::string markup_;  // the last run's markup, its buffer kept
    std::string utf8_;    // the last run's characters
    std::map<std::string, std::string> backgrounds_;  // the filter of each background colour
};

// --- style_groups.cpp -----------------------------------------------------------------------

// Consecutive figures with the same presentation attributes share one <g> that carries them. The
// first figure of a run is held back until the next one shows whether the run goes on, so that a
// figure on its own keeps its attributes on itself and no group holds a single figure. Whatever
// else is written (definitions, clip groups, text, images, the end of the document) must call
// end() first: a group holds nothing but its figures and never straddles a clip group's boundary,
// and no definition is written inside a group whose attributes its content would inherit.
class StyleGroups {
public:
    explicit StyleGroups(std::ostream& out) : out_(out) {}
    StyleGroups(const StyleGroups&) = delete;
    StyleGroups& operator=(const StyleGroups&) = delete;

    // Writes (or holds) one figure; `element` and `attrs` as in FigureMarkup. The element's
    // string is taken: it is left with other content and its buffer, for the caller to clear and
    // build the next figure in, so that a document's figures reuse two buffers.
    void figure(std::string& element, const std::string& attrs);
    void figure(std::string&& element, const std::string& attrs) { figure(element, attrs); }
    // Ends the run: writes a held figure with its attributes, or closes the open group.
    void end();

private:
    void put(std::string_view s);

    std::ostream& out_;
    std::string attrs_;  // the run's attributes
    std::string held_;   // the run's first figure while it is alone
    bool holding_ = false;
    bool open_ = false;
};

}  // namespace emfsrc::svg
