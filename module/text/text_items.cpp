// One text item: its opaque background, its clip, the font when due, and its runs as GO_TEXT objects.
#include <cmath>
#include <cstring>

#include "module/objects/objects.h"
#include "module/record/host_owned.h"
#include "module/state/numeric.h"
#include "module/state/state.h"
#include "module/text/text.h"

namespace emfsrc {

namespace {

using i64 = std::int64_t;

constexpr u32 ETO_OPAQUE = 0x0002;
constexpr u32 ETO_CLIPPED = 0x0004;
constexpr u32 kTextClipBlockBytes = 16;
constexpr u32 kTextClipKind = 5;
constexpr u32 kWideTextCode = 51;
constexpr u32 kOtherCharsetCode = 7;

struct CharsetCode {
    u8 charSet;
    u8 code;
};

constexpr CharsetCode kCharsetCodes[] = {
    {128, 1},   // SHIFTJIS_CHARSET
    {134, 2},   // GB2312_CHARSET
    {136, 3},   // CHINESEBIG5_CHARSET
    {129, 4},   // HANGUL_CHARSET
    {238, 5},   // EASTEUROPE_CHARSET
    {204, 6},   // RUSSIAN_CHARSET
    {161, 8},   // GREEK_CHARSET
    {162, 9},   // TURKISH_CHARSET
    {177, 10},  // HEBREW_CHARSET
    {178, 11},  // ARABIC_CHARSET
    {186, 12},  // BALTIC_CHARSET
    {163, 13},  // VIETNAMESE_CHARSET
    {222, 41},  // THAI_CHARSET
};

// A logical offset to the nearest whole unit, halves away from zero (the sums are whole numbers
// unless the font is turned), within a range that cannot overflow.
i64 offset(double v) {
    constexpr double kLimit = 4611686018427387904.0;  // 2^62
    if (!(v > -kLimit)) return v != v ? 0 : -static_cast<i64>(kLimit);
    if (v > kLimit) return static_cast<i64>(kLimit);
    return std::llround(v);
}

i32 clampToI32(i64 v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<i32>(v);
}

u32 emitEmptyText(EmfSource* source) {
    HostServices* host = hostOf(source);
    OwnedObject text(source, GO_TEXT);
    if (!text) return 0;
    char* nothing = static_cast<char*>(host->allocate(host, 1));
    if (!nothing) return 0;
    nothing[0] = '\0';
    text.as<GoText>()->characters = nothing;
    text.as<GoText>()->one = 1;
    return appendToQueue(source, text);
}

// The background of ETO_OPAQUE: a rectangle filled in the background colour without outline.
// The pen and brush are lent for it and are back once the fill attributes have gone out.
u32 emitOpaqueBackground(EmfSource* source, const Rect& rcl) {
    const SavedAttributes& s = source->state.saved;
    lendPen(source, PS_NULL, s.pen.width, s.pen.colour);
    lendBrush(source, BS_SOLID, s.bkColor, s.brush.hatch);
    if (!emitFillAttr(source)) return 0;
    OwnedObject rect(source, GO_RECT);
    if (!rect) return 0;
    rect.as<GoRect>()->rect = rcl;
    return appendToQueue(source, rect);
}

u32 emitTextClip(EmfSource* source, const Rect& rcl) {
    HostServices* host = hostOf(source);
    OwnedObject clip(source, GO_TEXT_CLIP);
    if (!clip) return 0;
    auto* block = static_cast<i32*>(host->allocate(host, kTextClipBlockBytes));
    if (!block) return 0;
    block[0] = rcl.right;
    block[1] = rcl.top;
    block[2] = rcl.left;
    block[3] = rcl.bottom;
    GoTextClip* c = clip.as<GoTextClip>();
    c->rightTopLeftBottom = block;
    c->five = kTextClipKind;
    c->blockSize = kTextClipBlockBytes;
    return appendToQueue(source, clip);
}

// Emits an item's runs in order as they close, so that no run list is kept: a run is placed at
// the item's reference point moved by the advances of the characters before it (logical units,
// along the font's escapement, then mapped), or at the current position when the alignment
// updates it.
class RunEmitter {
public:
    RunEmitter(EmfSource* source, const TextItem& item)
        : source_(source), item_(item), next_(item.chars), charset_(textCharsetCode(item.charsetSource)) {
        const i32 escapement = source->state.saved.logFont.lfEscapement % kFullTurn;
        if (escapement != 0) {
            // Counter-clockwise on the y-down logical page.
            const double radians = escapement * kPi / (kFullTurn / 2);
            directionX_ = std::cos(radians);
            directionY_ = -std::sin(radians);
        }
    }

    // Emits the next n characters as a run; advance is the sum of their advances (logical
    // units), used to place what follows unless this is the item's last run.
    u32 emit(u32 n, i64 advance, bool last) {
        HostServices* host = hostOf(source_);
        DrawState& s = source_->state;
        const u32 bytes = item_.wide ? 2 * n : n;
        OwnedObject object(source_, GO_TEXT);
        if (!object) return 0;
        char* characters = static_cast<char*>(host->allocate(host, bytes + 1));
        if (!characters) return 0;
        std::memcpy(characters, next_, bytes);
        characters[bytes] = '\0';
        next_ += bytes;
        GoText* text = object.as<GoText>();
        text->characters = characters;
        text->byteLength = bytes;
        text->charset = charset_;
        text->one = 1;

        Point at{clampToI32(item_.reference.x + offset(workX_)), clampToI32(item_.reference.y + offset(workY_))};
        if (s.textUpdateCP) {
            at = s.currentPosition;
        } else {
            mapPoint(source_, &at);
        }
        text->position = at;
        text->positionAgain = at;

        if (last) {
            // The realised width stands for each character of the last run.
            if (s.textUpdateCP) {
                s.currentPosition.x = clampToI32(s.currentPosition.x + static_cast<i64>(s.realisedCharWidth) * n);
            }
        } else if (s.textUpdateCP) {
            const i32 moved = roundToWhole(static_cast<double>(advance) * textScales(source_).x);
            s.currentPosition.x = clampToI32(static_cast<i64>(s.currentPosition.x) + moved);
        } else {
            workX_ += static_cast<double>(advance) * directionX_;
            workY_ += static_cast<double>(advance) * directionY_;
        }
        if (!appendToQueue(source_, object)) return 0;
        const u32 first = emitted_;
        emitted_ += n;
        return textDetailGranted(source_) ? emitTextDetail(source_, item_, first, n, last) : 1;
    }

private:
    EmfSource* source_;
    const TextItem& item_;
    const u8* next_;
    u32 charset_;
    double directionX_ = 1, directionY_ = 0;
    double workX_ = 0, workY_ = 0;  // logical offset of the next run from the reference point
    u32 emitted_ = 0;               // characters of the runs emitted so far
};

// Cuts the string where an advance is wider than twice the realised character width, so that
// widely spaced text (justified words, tabulated columns) keeps its horizontal layout while
// ordinary text stays in one piece. The width is in output units and the advances logical:
// the width is compared in logical units.
u32 emitRuns(EmfSource* source, const TextItem& item) {
    RunEmitter runs(source, item);
    if (!item.dx) return runs.emit(item.nChars, 0, true);
    const double scaleX = textScales(source).x;
    const double absScale = scaleX < 0 ? -scaleX : scaleX;
    const double widthLogical = absScale > 0 ? source->state.realisedCharWidth / absScale : 0;
    const bool splits = absScale > 0;
    u32 runStart = 0;
    u32 closed = 0;
    i64 runAdvance = 0;
    for (u32 i = 0; i < item.nChars; ++i) {
        const u32 dx = readU32(item.dx + 4 * std::size_t{i});
        // Advances may be negative; they place the runs as signed values, while a negative one
        // compared with the width counts as very large.
        runAdvance += static_cast<i32>(dx);
        if (splits && static_cast<double>(dx) > 2 * widthLogical && closed + 1 < item.nChars) {
            if (!runs.emit(i + 1 - runStart, runAdvance, false)) return 0;
            ++closed;
            runStart = i + 1;
            runAdvance = 0;
        }
    }
    return runs.emit(item.nChars - runStart, 0, true);
}

}  // namespace

u32 textCharsetCode(u32 charsetSource) {
    if (charsetSource == kWideTextCharset) return kWideTextCode;
    for (const CharsetCode& c : kCharsetCodes) {
        if (c.charSet == charsetSource) return c.code;
    }
    return kOtherCharsetCode;
}

u32 drawTextItem(EmfSource* source, const TextItem& item) {
    // Writers paint a background with an opaque item of no characters (a page-sized rectangle in
    // the background colour), so its rectangle is painted; otherwise an empty item draws nothing
    // but its empty run: no clip and no font.
    if (item.hasRect && (item.fOptions & ETO_OPAQUE) && !emitOpaqueBackground(source, item.rcl)) return 0;
    if (item.nChars == 0) return emitEmptyText(source);
    // Nothing later undoes a text clip: the host applies it to the item's runs.
    if (item.hasRect && (item.fOptions & ETO_CLIPPED) && !emitTextClip(source, item.rcl)) return 0;
    if (fontRealisationDue(source) && !realiseFont(source)) return 0;
    return emitRuns(source, item);
}

}  // namespace emfsrc
