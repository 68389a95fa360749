// Where text runs go: the realised font, alignment and escapement, decoded characters, text clips.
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
//   own bounding box), and the item's last run ends its clip. A run whose decoded characters do
//   not match its offsets one for one (double-byte code pages, surrogate pairs) is laid out as
//   without detail.
// - Control characters are left out; what does not decode becomes U+FFFD. A symbol font's
//   characters are its glyphs in the private-use range, except those of the Symbol font, whose
//   Unicode characters are known.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <strings.h>

#include "dump/text_decoding.h"
#include "paint/paint.h"

namespace emfsrc::paint {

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

const char* genericFamilyOf(u32 family, u32 pitch) {
    switch (family) {
    case 1: return "serif";
    case 2: return "sans-serif";
    case 3: return "monospace";
    case 4: return "cursive";
    case 5: return "fantasy";
    default: return pitch == 1 ? "monospace" : nullptr;
    }
}

void TextState::setAttributes(const GoTextAttr* attr) {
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
    wholeFace_.clear();
    ++fontRevision_;
}

void TextState::setFontDetail(const GoFontDetail* detail) {
    fontSize_ = detail->heightKind == kHeightOfCell ? height_ * kEmShareOfCell : height_;
    const std::size_t length = strnlen(detail->faceName, sizeof detail->faceName);
    if (hasFont_ && length > 0) {
        wholeFace_ = validUtf8(std::string(detail->faceName, length));
        ++fontRevision_;
    }
}

void TextState::setClip(const GoTextClip* clip) {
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

void TextState::run(const GoText* text) {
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
        pending_.clipIsNew = !clipWritten_;
        clipWritten_ = true;
    }
    pending_.at = at;
    pending_.units = text->charset == 51 ? text->byteLength / 2 : text->byteLength;
    pending_.held = true;
}

const TextRunLayout* TextState::flush() {
    if (!pending_.held) return nullptr;
    pending_.held = false;
    return layOut(nullptr);
}

const TextRunLayout* TextState::detail(const GoTextDetail* detail) {
    const TextRunLayout* layout = nullptr;
    if (pending_.held) {
        pending_.held = false;
        layout = layOut(detail);
    }
    if (detail->flags & EMFSRC_TEXT_ENDS_ITEM) clipActive_ = false;
    return layout;
}

const TextRunLayout* TextState::layOut(const GoTextDetail* detail) {
    const PendingRun& run = pending_;
    TextRunLayout& l = layout_;
    // Offsets are used when each decoded character has its own.
    l.placed = detail && (detail->flags & EMFSRC_TEXT_OFFSETS) && detail->offsets && detail->count == run.units &&
               run.characters.size() == run.units;
    const bool opaque = detail && (detail->flags & EMFSRC_TEXT_OPAQUE);
    // Where the run starts along the baseline, from its reference point, by the alignment.
    double start = 0;
    if (l.placed && horizontalAlign_ == 2) start = -double(detail->extent);
    if (l.placed && horizontalAlign_ == 3) start = -double(detail->extent) / 2;

    l.at = run.at;
    l.rotation = double(escapement_) / 10;
    l.fontSize = fontSize_;
    l.baseline = 0;
    if (verticalAlign_ == 1) l.baseline = kTextAscent * fontSize_;
    if (verticalAlign_ == 5) l.baseline = -kTextDescent * fontSize_;
    l.xs.clear();
    if (l.placed) {
        for (std::size_t k = 0; k < run.characters.size(); ++k) {
            if (!isControl(run.characters[k])) l.xs.push_back(start + detail->offsets[k]);
        }
    }
    l.anchor = TextAnchor::Start;
    if (!l.placed && horizontalAlign_ == 2) l.anchor = TextAnchor::End;
    if (!l.placed && horizontalAlign_ == 3) l.anchor = TextAnchor::Middle;
    l.drawn = run.drawn;
    l.colour = colour_;
    l.alpha = alpha_;
    l.font = hasFont_ ? &font_ : nullptr;
    l.wholeFace = wholeFace_;
    l.fontRevision = fontRevision_;
    l.clipped = run.clipped;
    l.clipIsNew = run.clipIsNew;
    l.clipNumber = clipCount_;
    l.clipLeft = clipLeft_;
    l.clipBottom = clipBottom_;
    l.clipRight = clipRight_;
    l.clipTop = clipTop_;
    // An opaque run's cells: with offsets, a rectangle as long as its advances reach and as high
    // as the font's ascent and descent; without, its own box.
    l.background = TextBackground::None;
    if (opaque) {
        const ColourBytes& b = detail->background;
        l.backgroundColour = Rgb{b.red, b.green, b.blue};
        const bool cells = l.placed && detail->extent != 0;
        l.background = cells ? TextBackground::Cells : TextBackground::Box;
        if (cells) {
            l.cellLeft = std::min(start, start + detail->extent);
            l.cellWidth = std::abs(double(detail->extent));
            l.cellTop = l.baseline - kTextAscent * fontSize_;
            l.cellHeight = (kTextAscent + kTextDescent) * fontSize_;
        }
    }
    return &l;
}

}  // namespace emfsrc::paint
