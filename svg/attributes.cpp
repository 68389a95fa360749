// Attribute strings of the SVG writer: strokes, fonts and hatch tiles.
#include <cstring>

#include "standalone/host.h"
#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

}  // namespace

// Full opacity yields no attribute, since 1 is SVG's default. An alpha of 128 gives 128 / 255,
// about 0.502, and 0 is still written out.
std::string opacityAttr(const char* name, u32 alpha) {
    if (alpha >= 255) return "";
    return std::string(" ") + name + "=\"" + number(alpha / 255.0) + "\"";
}

std::string strokeAttrs(const PenStyle& pen) {
    if (pen.style == kLineNone) return " stroke=\"none\"";
    const paint::StrokeShape shape = paint::strokeShapeOf(pen);
    std::string s = " stroke=\"" + colour(pen.colour) + "\" stroke-width=\"" + number(shape.width) + "\"";
    if (shape.dashes.count) {
        s += " stroke-dasharray=\"";
        for (std::size_t i = 0; i < shape.dashes.count; ++i) {
            if (i) s += ' ';
            // Dash lengths are multiples of the stroke width: a length of 3 on a pen 4 wide is
            // written as 12.
            appendNumber(s, shape.dashes.lengths[i] * shape.width);
        }
        s += "\"";
    }
    // The entries must stay in the order of the cap and join enumerators, whose values index these
    // tables unchecked.
    static const char* const kCaps[] = {"butt", "round", "square"};
    static const char* const kJoins[] = {"round", "miter", "bevel"};
    s += " stroke-linecap=\"";
    s += kCaps[static_cast<int>(shape.cap)];
    s += "\" stroke-linejoin=\"";
    s += kJoins[static_cast<int>(shape.join)];
    s += "\"";
    return s;
}

std::string fontAttrs(const FontDescription* font, const char* wholeFace) {
    if (!font) return "";
    // The length is bounded by the array, as a face name that fills it has no terminator.
    std::size_t length = strnlen(font->faceName, sizeof font->faceName);
    std::string face = wholeFace ? validUtf8(wholeFace)
                                 : utf8FromWindows1252(reinterpret_cast<const unsigned char*>(font->faceName), length);
    // Characters that would end the CSS string or the attribute are left out of the name.
    std::string clean;
    // Dropping single bytes cannot split a UTF-8 sequence, because the characters removed are
    // ASCII and the bytes of longer sequences are all 0x80 or above.
    for (char c : face) {
        if (c == '\'' || c == '"' || c == '\\' || c == ';' || c == '<' || c == '>' || c == '&') continue;
        clean += c;
    }
    std::string family;
    if (!clean.empty()) family = "'" + clean + "'";
    // The generic family follows the quoted name as a fallback, or stands alone when no name is
    // left. It goes unquoted, since CSS would read a quoted keyword as an ordinary font name.
    if (const char* generic = paint::genericFamilyOf(font->family, font->pitch)) {
        if (!family.empty()) family += ", ";
        family += generic;
    }
    std::string s;
    if (!family.empty()) s += " font-family=\"" + family + "\"";
    if (font->bold) s += " font-weight=\"bold\"";
    if (font->italic) s += " font-style=\"italic\"";
    // Both decorations share one attribute because XML forbids repeating an attribute on an
    // element.
    if (font->underline && font->strikeOut) {
        s += " text-decoration=\"underline line-through\"";
    } else if (font->underline) {
        s += " text-decoration=\"underline\"";
    } else if (font->strikeOut) {
        s += " text-decoration=\"line-through\"";
    }
    return s;
}

// Each line becomes its own subpath, with the shorter H or V command where it is level or upright:
// (0, 4) to (8, 4) gives "M0 4 H8". No lines give an empty string.
std::string hatchPathData(u32 fillCode) {
    std::string d;
    for (const paint::HatchLine& line : paint::hatchLinesOf(fillCode)) {
        if (!d.empty()) d += ' ';
        d += 'M';
        appendNumber(d, line.x0);
        d += ' ';
        appendNumber(d, line.y0);
        if (line.y0 == line.y1) {
            d += " H";
            appendNumber(d, line.x1);
        } else if (line.x0 == line.x1) {
            d += " V";
            appendNumber(d, line.y1);
        } else {
            d += " L";
            appendNumber(d, line.x1);
            d += ' ';
            appendNumber(d, line.y1);
        }
    }
    return d;
}

}  // namespace emfsrc::svg
