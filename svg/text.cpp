// Text runs as SVG <text>: the realised font, alignment and escapement, decoded characters, text clips.
//
// Choices where the objects leave the drawing open:
// - Text is placed by font-size fractions: the ascent is taken as 0.9 and the descent as 0.2 of
//   the character height for top and bottom alignment. The character width is not used; a
//   height of 0 gets 12 units.
// - A GO_TEXT_CLIP says nothing of where its item ends. It clips the runs that follow it until
//   an object other than text arrives, another text clip comes, or a run starts outside its
//   rectangle (that run belongs to a later item). Text turned by other than a multiple of 90
//   degrees is not clipped: the rectangle is axis-aligned in output space and would cut it.
// - Control characters are left out; what does not decode becomes U+FFFD. A symbol font's
//   characters are its glyphs in the private-use range, except those of the Symbol font, whose
//   Unicode characters are known.
#include <algorithm>

#include <strings.h>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

constexpr double kTextAscent = 0.9;
constexpr double kTextDescent = 0.2;
constexpr double kDefaultTextHeight = 12;
constexpr u32 kSymbolCharsetClass = 3;
constexpr i32 kQuarterTurn = 900;  // tenths of a degree

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

void TextPainter::setAttributes(const GoTextAttr* attr) {
    colour_ = attr->colour;
    height_ = attr->height > 0 ? attr->height : kDefaultTextHeight;
    horizontalAlign_ = attr->horizontalAlign;
    verticalAlign_ = attr->verticalAlign;
    escapement_ = attr->escapement % 3600;
    symbolFont_ = attr->font && attr->font->charsetClass == kSymbolCharsetClass;
    symbolFace_ = symbolFont_ && strncasecmp(attr->font->faceName, "Symbol", sizeof attr->font->faceName) == 0;
    fontAttrs_ = fontAttrs(attr->font);
}

void TextPainter::setClip(const GoTextClip* clip) {
    clipActive_ = false;
    if (!clip->rightTopLeftBottom) return;
    const i32* v = clip->rightTopLeftBottom;
    clipLeft_ = std::min<i64>(v[2], v[0]);
    clipRight_ = std::max<i64>(v[2], v[0]);
    clipBottom_ = std::min<i64>(v[1], v[3]);
    clipTop_ = std::max<i64>(v[1], v[3]);
    clipActive_ = true;
    clipWritten_ = false;
    ++clipCount_;
}

std::string TextPainter::run(const GoText* text) {
    if (!text->characters || text->byteLength == 0) return "";
    std::string utf8;
    for (char32_t c : codePointsOfText(text, symbolFont_)) {
        if (symbolFace_) c = unicodeOfSymbolGlyph(c);
        if (!isControl(c)) appendUtf8(utf8, c);
    }
    if (utf8.empty()) return "";

    const Point at = text->position;
    const bool inside = at.x >= clipLeft_ && at.x <= clipRight_ && at.y >= clipBottom_ && at.y <= clipTop_;
    if (clipActive_ && !inside) clipActive_ = false;
    const bool clipped = clipActive_ && escapement_ % kQuarterTurn == 0;

    std::string s;
    const std::string clipId = "textclip" + number(i64(clipCount_));
    if (clipped) {
        if (!clipWritten_) {
            s += "<defs><clipPath id=\"" + clipId + "\"><rect x=\"" + number(clipLeft_) + "\" y=\"" +
                 number(clipBottom_) + "\" width=\"" + number(clipRight_ - clipLeft_) + "\" height=\"" +
                 number(clipTop_ - clipBottom_) + "\"/></clipPath></defs>\n";
            clipWritten_ = true;
        }
        s += "<g clip-path=\"url(#" + clipId + ")\">";
    }

    double baseline = 0;  // in the text's own y-down space, from the reference point
    if (verticalAlign_ == 1) baseline = kTextAscent * height_;
    if (verticalAlign_ == 5) baseline = -kTextDescent * height_;
    s += "<text x=\"0\" y=\"" + number(baseline) + "\" transform=\"translate(" + number(i64(at.x)) + " " +
         number(i64(at.y)) + ")";
    // Escapement turns counter-clockwise in y-up space; then the text is turned right way up.
    if (escapement_ != 0) s += " rotate(" + number(double(escapement_) / 10) + ")";
    s += " scale(1 -1)\" font-size=\"" + number(height_) + "\"" + fontAttrs_ + " fill=\"" + colour(colour_) + "\"";
    if (horizontalAlign_ == 2) s += " text-anchor=\"end\"";
    if (horizontalAlign_ == 3) s += " text-anchor=\"middle\"";
    s += " xml:space=\"preserve\">";
    appendEscaped(s, utf8);
    s += "</text>";
    if (clipped) s += "</g>";
    return s + "\n";
}

}  // namespace emfsrc::svg
