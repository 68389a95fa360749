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
// - With text detail, a run whose characters the record placed has each placed by its offset
//   (an x for each character, anchored at the start), a cell height is drawn at 0.89 of its
//   size (the em's share of a common face's cell), an opaque run's cells are painted in its
//   background colour beneath it (as far as its advances reach, or, without them, the text's
//   own bounding box, by a filter), and
//   the item's last run ends its clip. A run whose decoded characters do not match its offsets
//   one for one (double-byte code pages, surrogate pairs) is written as without detail.
// - Control characters are left out; what does not decode becomes U+FFFD. A symbol font's
//   characters are its glyphs in the private-use range, except those of the Symbol font, whose
//   Unicode characters are known.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <strings.h>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

constexpr double kTextAscent = 0.9;
constexpr double kTextDescent = 0.2;
constexpr double kDefaultTextHeight = 12;
constexpr u32 kSymbolCharsetClass = 3;
constexpr i32 kQuarterTurn = 900;  // tenths of a degree
constexpr double kEmShareOfCell = 0.89;
constexpr u32 kHeightOfCell = 2;

bool isControl(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F);
}

}  // namespace

void TextPainter::setAttributes(const GoTextAttr* attr) {
    colour_ = attr->colour;
    height_ = attr->height > 0 ? attr->height : kDefaultTextHeight;
    fontSize_ = height_;
    horizontalAlign_ = attr->horizontalAlign;
    verticalAlign_ = attr->verticalAlign;
    escapement_ = attr->escapement % 3600;
    symbolFont_ = attr->font && attr->font->charsetClass == kSymbolCharsetClass;
    symbolFace_ = symbolFont_ && strncasecmp(attr->font->faceName, "Symbol", sizeof attr->font->faceName) == 0;
    hasFont_ = attr->font != nullptr;
    if (hasFont_) font_ = *attr->font;
    fontAttrs_ = fontAttrs(attr->font);
}

void TextPainter::setFontDetail(const GoFontDetail* detail) {
    fontSize_ = detail->heightKind == kHeightOfCell ? height_ * kEmShareOfCell : height_;
    const std::size_t length = strnlen(detail->faceName, sizeof detail->faceName);
    if (hasFont_ && length > 0) fontAttrs_ = fontAttrs(&font_, std::string(detail->faceName, length).c_str());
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

void TextPainter::run(const GoText* text) {
    pending_ = PendingRun{};
    if (!text->characters || text->byteLength == 0) return;
    for (char32_t c : codePointsOfText(text, symbolFont_)) {
        if (symbolFace_) c = unicodeOfSymbolGlyph(c);
        pending_.characters += c;
        if (!isControl(c)) pending_.drawn += c;
    }
    if (pending_.drawn.empty()) return;

    const Point at = text->position;
    const bool inside = at.x >= clipLeft_ && at.x <= clipRight_ && at.y >= clipBottom_ && at.y <= clipTop_;
    if (clipActive_ && !inside) clipActive_ = false;
    pending_.clipped = clipActive_ && escapement_ % kQuarterTurn == 0;
    if (pending_.clipped) {
        const std::string clipId = "textclip" + number(i64(clipCount_));
        if (!clipWritten_) {
            pending_.clipPrefix += "<defs><clipPath id=\"" + clipId + "\"><rect x=\"" + number(clipLeft_) + "\" y=\"" +
                                   number(clipBottom_) + "\" width=\"" + number(clipRight_ - clipLeft_) +
                                   "\" height=\"" + number(clipTop_ - clipBottom_) + "\"/></clipPath></defs>\n";
            clipWritten_ = true;
        }
        pending_.clipPrefix += "<g clip-path=\"url(#" + clipId + ")\">";
    }
    pending_.at = at;
    pending_.units = text->charset == 51 ? text->byteLength / 2 : text->byteLength;
    pending_.held = true;
}

std::string TextPainter::flush() {
    if (!pending_.held) return "";
    pending_.held = false;
    return markup(pending_, nullptr);
}

std::string TextPainter::detail(const GoTextDetail* detail) {
    std::string s;
    if (pending_.held) {
        pending_.held = false;
        s = markup(pending_, detail);
    }
    if (detail->flags & EMFSRC_TEXT_ENDS_ITEM) clipActive_ = false;
    return s;
}

std::string TextPainter::markup(const PendingRun& run, const GoTextDetail* detail) {
    // Offsets are used when each decoded character has its own.
    const bool placed = detail && (detail->flags & EMFSRC_TEXT_OFFSETS) && detail->offsets &&
                        detail->count == run.units && run.characters.size() == run.units;
    const bool opaque = detail && (detail->flags & EMFSRC_TEXT_OPAQUE);
    // Where the run starts along the baseline, from its reference point, by the alignment.
    double start = 0;
    if (placed && horizontalAlign_ == 2) start = -double(detail->extent);
    if (placed && horizontalAlign_ == 3) start = -double(detail->extent) / 2;

    std::string s = run.clipPrefix;
    // An opaque run's cells: with offsets, a rectangle as long as its advances reach and as high
    // as the font's ascent and descent; without, its own box, flooded by a filter as large.
    const bool cells = opaque && placed && detail->extent != 0;
    std::string background;
    if (opaque && !cells) {
        const ColourBytes& b = detail->background;
        const std::string fill = colour(Rgb{b.red, b.green, b.blue});
        auto known = backgrounds_.find(fill);
        if (known == backgrounds_.end()) {
            known = backgrounds_.emplace(fill, "textbg" + number(i64(backgrounds_.size() + 1))).first;
            s += "<defs><filter id=\"" + known->second + "\" x=\"0\" y=\"0\" width=\"1\" height=\"1\"><feFlood flood-color=\"" +
                 fill + "\"/><feMerge><feMergeNode/><feMergeNode in=\"SourceGraphic\"/></feMerge></filter></defs>\n";
        }
        background = " filter=\"url(#" + known->second + ")\"";
    }
    double baseline = 0;  // in the text's own y-down space, from the reference point
    if (verticalAlign_ == 1) baseline = kTextAscent * fontSize_;
    if (verticalAlign_ == 5) baseline = -kTextDescent * fontSize_;
    std::string transform = "translate(" + number(i64(run.at.x)) + " " + number(i64(run.at.y)) + ")";
    // Escapement turns counter-clockwise in y-up space; then the text is turned right way up.
    if (escapement_ != 0) transform += " rotate(" + number(double(escapement_) / 10) + ")";
    transform += " scale(1 -1)";
    if (cells) {
        const ColourBytes& b = detail->background;
        const double left = std::min(start, start + detail->extent), width = std::abs(double(detail->extent));
        s += "<rect x=\"" + number(left) + "\" y=\"" + number(baseline - kTextAscent * fontSize_) + "\" width=\"" +
             number(width) + "\" height=\"" + number((kTextAscent + kTextDescent) * fontSize_) + "\" transform=\"" +
             transform + "\" fill=\"" + colour(Rgb{b.red, b.green, b.blue}) + "\"/>";
    }
    std::string x = "0";
    if (placed) {
        x.clear();
        for (std::size_t k = 0; k < run.characters.size(); ++k) {
            if (isControl(run.characters[k])) continue;
            if (!x.empty()) x += ' ';
            x += number(start + detail->offsets[k]);
        }
    }
    s += "<text x=\"" + x + "\" y=\"" + number(baseline) + "\" transform=\"" + transform + "\" font-size=\"" +
         number(fontSize_) + "\"" + fontAttrs_ + " fill=\"" + colour(colour_) + "\"" + opacity_ + background;
    if (!placed && horizontalAlign_ == 2) s += " text-anchor=\"end\"";
    if (!placed && horizontalAlign_ == 3) s += " text-anchor=\"middle\"";
    s += " xml:space=\"preserve\">";
    std::string utf8;
    for (char32_t c : run.drawn) appendUtf8(utf8, c);
    appendEscaped(s, utf8);
    s += "</text>";
    if (run.clipped) s += "</g>";
    return s + "\n";
}

}  // namespace emfsrc::svg
