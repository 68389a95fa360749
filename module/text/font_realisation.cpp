// Font realisation: the selected font, text colour and alignment as a GO_TEXT_ATTR, sized by the mapping.
#include <cmath>
#include <cstring>

#include "module/record/host_owned.h"
#include "module/state/numeric.h"
#include "module/text/text.h"

namespace emfsrc {

namespace {

using u64 = std::uint64_t;
using i64 = std::int64_t;

constexpr u32 kFontDescriptionBytes = 132;

constexpr u32 TA_RIGHT = 2;
constexpr u32 TA_CENTER = 6;
constexpr u32 TA_BOTTOM = 8;
constexpr u32 TA_BASELINE = 24;

constexpr u32 kAlignLeft = 1, kAlignRight = 2, kAlignCentre = 3;
constexpr u32 kAlignTop = 1, kAlignBaseline = 4, kAlignBottom = 5;

constexpr u32 kWeightNormal = 400;

// The realised height, width and escapement of a logical font under the current mapping, and
// the height the description's copy of the font carries.
struct FontMetrics {
    i32 height;
    i32 width;
    i32 escapement;
    i32 descriptionHeight;
};

// |trunc(v + 0.5)|, within the i32 range.
i32 absWhole(double v) {
    i32 whole = roundToWhole(v);
    if (whole == INT32_MIN) return INT32_MAX;
    return whole < 0 ? -whole : whole;
}

i32 normalisedEscapement(i64 tenths) {
    i64 e = tenths % kFullTurn;
    return static_cast<i32>(e < 0 ? e + kFullTurn : e);
}

FontMetrics fontMetrics(const EmfSource* source, const LogFontA& f) {
    const TextScales scales = textScales(source);
    FontMetrics m;
    u64 h = static_cast<u64>(absWhole(f.lfHeight * scales.y));
    u64 w = static_cast<u64>(absWhole(f.lfWidth * scales.x));
    m.descriptionHeight = -static_cast<i32>(h);
    // A font without a width is as wide as 6/10 of its height, one without a height 10/6 as high
    // as its width.
    if (w == 0) w = h * 6 / 10;
    if (h == 0) {
        h = w * 10 / 6;
        if (h > INT32_MAX) h = INT32_MAX;
    }
    m.height = static_cast<i32>(h);
    m.width = static_cast<i32>(w);
    m.escapement = mappedEscapement(source, f.lfEscapement);
    return m;
}

u32 familyCode(u8 pitchAndFamily) {
    const u32 family = pitchAndFamily & 0xF0u;
    return family >= 0x10 && family <= 0x50 ? family >> 4 : 0;
}

u32 pitchCode(u8 pitchAndFamily) {
    const u32 pitch = pitchAndFamily & 0x0Fu;
    return pitch == 1 || pitch == 2 ? pitch : 0;
}

u32 charsetClass(u8 charSet) {
    switch (charSet) {
    case 0: return 1;  // ANSI_CHARSET
    case 1: return 0;  // DEFAULT_CHARSET
    case 2: return 3;  // SYMBOL_CHARSET
    default: return 2;
    }
}

}  // namespace

TextScales textScales(const EmfSource* source) {
    const SavedAttributes& s = source->state.saved;
    const double* m = s.mappingMatrix.element;
    const double det = m[0] * m[4] - m[1] * m[3];
    TextScales scales;
    scales.x = std::hypot(m[0], m[1]);
    if (m[0] < 0 || (m[0] == 0 && det < 0)) scales.x = -scales.x;
    scales.y = std::hypot(m[3], m[4]);
    if (m[4] < 0 || (m[4] == 0 && det < 0)) scales.y = -scales.y;
    return scales;
}

i32 mappedEscapement(const EmfSource* source, i32 lfEscapement) {
    const i32 logical = normalisedEscapement(lfEscapement);
    const double* m = source->state.saved.mappingMatrix.element;
    // Without turn or shear the mapping keeps the angle exact: mirrored as each axis is.
    if (m[1] == 0 && m[3] == 0) {
        const bool flipsY = m[4] < 0, flipsX = m[0] < 0;
        if (flipsY && !flipsX) return logical;
        if (!flipsY && !flipsX) return normalisedEscapement(-static_cast<i64>(logical));
        if (flipsY) return normalisedEscapement(kFullTurn / 2 - static_cast<i64>(logical));
        return normalisedEscapement(kFullTurn / 2 + static_cast<i64>(logical));
    }
    // The escapement vector on the y-down logical page, through the mapping's linear part.
    const double radians = logical * kPi / 1800;
    const double dx = std::cos(radians), dy = -std::sin(radians);
    const double ox = dx * m[0] + dy * m[3], oy = dx * m[1] + dy * m[4];
    // Rounded half away from zero, so that a turn and its mirror give opposite tenths.
    return normalisedEscapement(std::lround(std::atan2(oy, ox) * 1800 / kPi));
}

void mapFontAttributes(const EmfSource* source, const LogFontA& f, GoTextAttr* payload, i32* descriptionHeight) {
    const FontMetrics m = fontMetrics(source, f);
    payload->height = m.height;
    payload->width = m.width;
    payload->escapement = m.escapement;
    *descriptionHeight = m.descriptionHeight;

    FontDescription* d = payload->font;
    d->bold = f.lfWeight > static_cast<i32>(kWeightNormal) ? 1 : 0;
    d->italic = f.lfItalic ? 1 : 0;
    d->underline = f.lfUnderline ? 1 : 0;
    d->strikeOut = f.lfStrikeOut ? 1 : 0;
    d->family = familyCode(f.lfPitchAndFamily);
    d->pitch = pitchCode(f.lfPitchAndFamily);
    d->charsetClass = charsetClass(f.lfCharSet);
    const std::size_t nameBytes = strnlen(f.lfFaceName, sizeof f.lfFaceName - 1) + 1;
    std::memcpy(d->faceName, f.lfFaceName, nameBytes);
    d->faceName[sizeof d->faceName - 1] = '\0';
}

u32 realiseFont(EmfSource* source) {
    HostServices* host = hostOf(source);
    DrawState& s = source->state;
    OwnedObject object(source, GO_TEXT_ATTR);
    if (!object) return 0;
    GoTextAttr* attr = object.as<GoTextAttr>();
    attr->font = static_cast<FontDescription*>(host->allocateZeroed(host, 1, kFontDescriptionBytes));
    if (!attr->font) return 0;
    s.textAttrDirty = 0;
    attr->font->one = 1;

    i32 descriptionHeight = 0;
    mapFontAttributes(source, s.saved.logFont, attr, &descriptionHeight);
    attr->font->logFont = s.saved.logFont;
    attr->font->logFont.lfHeight = descriptionHeight;
    s.realisedCharWidth = attr->width;
    s.realisedHeight = attr->height;
    s.realisedEscapement = attr->escapement;

    attr->colour = s.saved.textColor;
    const u32 align = s.saved.textAlign;
    attr->horizontalAlign = (align & TA_CENTER) == TA_CENTER ? kAlignCentre
                            : (align & TA_RIGHT) == TA_RIGHT ? kAlignRight
                                                             : kAlignLeft;
    attr->verticalAlign = (align & TA_BASELINE) == TA_BASELINE ? kAlignBaseline
                          : (align & TA_BOTTOM) == TA_BOTTOM   ? kAlignBottom
                                                               : kAlignTop;
    if (!appendToQueue(source, object)) return 0;
    return textDetailGranted(source) ? emitFontDetail(source) : 1;
}

u32 fontRealisationDue(const EmfSource* source) {
    const DrawState& s = source->state;
    if (s.textAttrDirty) return 1;
    // A new mapping or world transform (drawing programs set one per text item) changes the
    // size or angle the host must draw with, though the font itself stayed.
    const FontMetrics m = fontMetrics(source, s.saved.logFont);
    return m.height != s.realisedHeight || m.width != s.realisedCharWidth || m.escapement != s.realisedEscapement
               ? 1
               : 0;
}

}  // namespace emfsrc
