// Attribute strings of the SVG writer: strokes, fonts, hatch tiles and bitmap pixel kinds.
#include <cstring>

#include "standalone/host.h"
#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

// The CSS generic family for a font family code, or null.
const char* genericFamily(u32 family, u32 pitch) {
    switch (family) {
    case 1: return "serif";
    case 2: return "sans-serif";
    case 3: return "monospace";
    case 4: return "cursive";
    case 5: return "fantasy";
    default: return pitch == 1 ? "monospace" : nullptr;
    }
}

}  // namespace

std::string opacityAttr(const char* name, u32 alpha) {
    if (alpha >= 255) return "";
    return std::string(" ") + name + "=\"" + number(alpha / 255.0) + "\"";
}

std::string strokeAttrs(const PenStyle& pen) {
    if (pen.style == kLineNone) return " stroke=\"none\"";
    double width = pen.width > 1 ? pen.width : 1;
    std::string s = " stroke=\"" + colour(pen.colour) + "\" stroke-width=\"" + number(width) + "\"";
    // Dash lengths in stroke widths: dashes 6, dots 1, gaps 2 (1 between plain dots).
    static const double kDash[] = {6, 2};
    static const double kDot[] = {1, 1};
    static const double kDashDot[] = {6, 2, 1, 2};
    static const double kDashDotDot[] = {6, 2, 1, 2, 1, 2};
    const double* lengths = nullptr;
    std::size_t count = 0;
    switch (pen.style) {
    case kLineDash: lengths = kDash, count = 2; break;
    case kLineDot: lengths = kDot, count = 2; break;
    case kLineDashDot: lengths = kDashDot, count = 4; break;
    case kLineDashDotDot: lengths = kDashDotDot, count = 6; break;
    default: break;
    }
    if (lengths) {
        s += " stroke-dasharray=\"";
        for (std::size_t i = 0; i < count; ++i) {
            if (i) s += ' ';
            appendNumber(s, lengths[i] * width);
        }
        s += "\"";
    }
    const char* cap = lengths ? "butt" : "round";
    const char* join = "round";
    if (width <= 1) {
        cap = "butt";
    } else if (pen.shape & kPenGeometric) {
        u32 endCap = pen.shape & kPenEndCapMask, joinKind = pen.shape & kPenJoinMask;
        cap = endCap == kPenEndCapFlat ? "butt" : endCap == kPenEndCapSquare ? "square" : "round";
        join = joinKind == kPenJoinMiter ? "miter" : joinKind == kPenJoinBevel ? "bevel" : "round";
    }
    s += " stroke-linecap=\"";
    s += cap;
    s += "\" stroke-linejoin=\"";
    s += join;
    s += "\"";
    return s;
}

std::string fontAttrs(const FontDescription* font, const char* wholeFace) {
    if (!font) return "";
    std::size_t length = strnlen(font->faceName, sizeof font->faceName);
    std::string face = wholeFace ? validUtf8(wholeFace)
                                 : utf8FromWindows1252(reinterpret_cast<const unsigned char*>(font->faceName), length);
    // Characters that would end the CSS string or the attribute are left out of the name.
    std::string clean;
    for (char c : face) {
        if (c == '\'' || c == '"' || c == '\\' || c == ';' || c == '<' || c == '>' || c == '&') continue;
        clean += c;
    }
    std::string family;
    if (!clean.empty()) family = "'" + clean + "'";
    if (const char* generic = genericFamily(font->family, font->pitch)) {
        if (!family.empty()) family += ", ";
        family += generic;
    }
    std::string s;
    if (!family.empty()) s += " font-family=\"" + family + "\"";
    if (font->bold) s += " font-weight=\"bold\"";
    if (font->italic) s += " font-style=\"italic\"";
    if (font->underline && font->strikeOut) {
        s += " text-decoration=\"underline line-through\"";
    } else if (font->underline) {
        s += " text-decoration=\"underline\"";
    } else if (font->strikeOut) {
        s += " text-decoration=\"line-through\"";
    }
    return s;
}

bool describePixels(u32 kind, u32 bitsPerPixel, PngImage& image) {
    if (kind == kPixelKindMonochrome && bitsPerPixel == 1) {
        image.palette = true;
        image.bitDepth = 1;
        return true;
    }
    if (kind == kPixelKindIndexed && (bitsPerPixel == 4 || bitsPerPixel == 8)) {
        image.palette = true;
        image.bitDepth = static_cast<int>(bitsPerPixel);
        return true;
    }
    if (kind == kPixelKindRgb && bitsPerPixel == 24) {
        image.palette = false;
        image.bitDepth = 8;
        return true;
    }
    if (kind == kPixelKindRgba && bitsPerPixel == 32) {
        image.palette = false;
        image.alpha = true;
        image.bitDepth = 8;
        return true;
    }
    return false;
}

std::vector<Rgb> tableColours(const ColourTable* table) {
    std::vector<Rgb> colours;
    if (!table) return colours;
    u32 count = entryCount(table);
    if (count > 256) count = 256;
    const Rgb* entries = entriesOf(table);
    colours.assign(entries, entries + count);
    return colours;
}

std::string hatchPathData(u32 fillCode) {
    // The diagonals carry the pieces that continue them across the tile's corners. In y-up
    // space the backward diagonal rises to the right and the forward diagonal falls.
    std::string d;
    bool horizontal = fillCode == kFillHatchHorizontal || fillCode == kFillHatchCross;
    bool vertical = fillCode == kFillHatchVertical || fillCode == kFillHatchCross;
    bool rising = fillCode == kFillHatchBackwardDiagonal || fillCode == kFillHatchDiagonalCross;
    bool falling = fillCode == kFillHatchForwardDiagonal || fillCode == kFillHatchDiagonalCross;
    if (horizontal) d += "M0 0.5 H8 ";
    if (vertical) d += "M0.5 0 V8 ";
    if (rising) d += "M-1 -1 L9 9 M-1 7 L1 9 M7 -1 L9 1 ";
    if (falling) d += "M-1 9 L9 -1 M-1 1 L1 -1 M7 9 L9 7 ";
    if (!d.empty()) d.pop_back();
    return d;
}

}  // namespace emfsrc::svg
