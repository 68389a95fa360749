// EMF+ DrawString and DrawDriverString, through the GDI text output (GO_TEXT_ATTR, GO_TEXT and
// their detail) in the font object's face, size and style. DrawString: the string in its layout
// rectangle, placed by its string format's alignments (near, centre or far, along the line and
// across it), a line for each line feed; wrapping, vertical and right-to-left layout are not
// applied. DrawDriverString: characters (not glyph indices, which only the font can
// read) from the first one's place on the baseline, each advanced to the next one's place.
#include <cmath>

#include "module/emfplus/plus_parts.h"
#include "module/record/host_owned.h"
#include "module/state/numeric.h"
#include "module/text/text.h"

namespace emfsrc {

namespace {

using namespace plus;

constexpr u32 kBold = 1, kItalic = 2, kUnderline = 4, kStrikeout = 8;
constexpr i32 kWeightBold = 700, kWeightNormal = 400;

// The logical point of the GDI mapping in force that lands on output point p.
bool logicalOf(const EmfSource* source, Point p, Point* logical) {
    const double* m = source->state.saved.mappingMatrix.element;
    const double det = m[0] * m[4] - m[1] * m[3];
    if (!(std::fabs(det) > 1e-12)) return false;
    double x = p.x - m[6], y = p.y - m[7];
    // mapPoint subtracts the window origin itself while the world transform is the identity.
    const bool windowShift = source->state.saved.worldIsIdentity != 0;
    const double lx = (x * m[4] - y * m[3]) / det, ly = (y * m[0] - x * m[1]) / det;
    const Point org = windowShift ? source->state.saved.windowOrg : Point{0, 0};
    logical->x = roundToWhole(lx + org.x);
    logical->y = roundToWhole(ly + org.y);
    return true;
}

// A string format's alignments: along the line and across it, near, centre or far.
constexpr u32 kNear = 0, kCentre = 1, kFar = 2;
// The line's height for its em: what common faces space their lines by.
constexpr double kLineSpacing = 1.15;
// TA_LEFT, TA_CENTER, TA_RIGHT for near, centre and far.
constexpr u32 kHorizontalAlign[3] = {0, 6, 2};

struct StringPlacement {
    u32 along, across;
};

// A string format's StringAlignment and LineAlign, after its version, flags and language.
StringPlacement placementOf(const EmfSource* source, u32 id) {
    const PlusObject* format = plusObjectOf(source, id, plus::kStringFormat);
    if (!format) return StringPlacement{kNear, kNear};
    PlusData f(source, format->data, format->size);
    f.skip(12);
    const u32 along = f.u32le(), across = f.u32le();
    if (f.failed()) return StringPlacement{kNear, kNear};
    return StringPlacement{along <= kFar ? along : kNear, across <= kFar ? across : kNear};
}


// A font object's em size, unit, style and family name.
struct PlusFont {
    double em;  // output units
    u32 style;
    const u8* name;  // UTF-16LE
    u32 nameLength;
};

bool fontOf(const EmfSource* source, const PlusObject* object, PlusFont* font) {
    PlusData f(source, object->data, object->size);
    f.u32le();  // version
    const double emSize = f.f32();
    const u32 unit = f.u32le();
    font->style = f.u32le();
    f.u32le();  // reserved
    font->nameLength = f.u32le();
    font->name = f.here();
    if (f.failed() || font->nameLength > f.left() / 2 || !std::isfinite(emSize) || emSize <= 0) return false;
    constexpr u32 kUnitWorld = 0;
    font->em = emSize * (unit == kUnitWorld ? plusLineScale(source) : plusUnitScale(source, unit));
    return std::isfinite(font->em);
}

// Draws the characters through the GDI text output in the font, at output point `at` with the
// text alignment `align` (TA_ bits), each advance `dx` (logical u32s, or null) on: the GDI
// state's font, alignment and colour are the text's while it is drawn, and come back after.
u32 drawInFont(EmfSource* source, const PlusFont& font, Rgb colour, Point at, u32 align, const u8* characters,
               u32 length, const u8* dx, bool* drawn) {
    DrawState& s = source->state;
    Point logical;
    const double scaleY = std::fabs(textScales(source).y);
    if (!logicalOf(source, at, &logical) || !(scaleY > 0)) {
        *drawn = false;
        return 1;
    }
    const LogFontA keptFont = s.saved.logFont;
    u16 keptFace[32];
    for (u32 k = 0; k < 32; ++k) keptFace[k] = s.saved.wideFaceName[k];
    const u32 keptAlign = s.saved.textAlign, keptUpdate = s.textUpdateCP;
    const Rgb keptColour = s.saved.textColor;
    const u32 keptBkMode = s.saved.bkMode;

    LogFontA& lf = s.saved.logFont;
    lf = LogFontA{};
    lf.lfHeight = -roundToWhole(font.em / scaleY);
    lf.lfWeight = font.style & kBold ? kWeightBold : kWeightNormal;
    lf.lfItalic = font.style & kItalic ? 1 : 0;
    lf.lfUnderline = font.style & kUnderline ? 1 : 0;
    lf.lfStrikeOut = font.style & kStrikeout ? 1 : 0;
    lf.lfCharSet = 1;  // DEFAULT_CHARSET
    // The baseline's direction: the world transform's x axis, counter-clockwise on the page.
    const double* m = source->plus.world.m;
    lf.lfEscapement = roundToWhole(-std::atan2(m[1], m[0]) * 1800 / kPi);
    const u32 n = font.nameLength < 31 ? font.nameLength : 31;
    for (u32 k = 0; k < 32; ++k) {
        const u16 unitOfName = k < n ? static_cast<u16>(readU16(font.name + 2 * k)) : 0;
        s.saved.wideFaceName[k] = unitOfName;
        lf.lfFaceName[k] = static_cast<char>(unitOfName);
    }
    s.saved.textAlign = align;  // without updating the current position
    s.textUpdateCP = 0;
    s.saved.textColor = colour;
    s.saved.bkMode = 1;  // TRANSPARENT: an EMF+ string paints no background
    s.textAttrDirty = 1;

    TextItem item{};
    item.reference = logical;
    item.nChars = length;
    item.chars = characters;
    item.wide = 1;
    item.dx = dx;
    item.charsetSource = kWideTextCharset;
    const u32 ok = drawTextItem(source, item);

    s.saved.logFont = keptFont;
    for (u32 k = 0; k < 32; ++k) s.saved.wideFaceName[k] = keptFace[k];
    s.saved.textAlign = keptAlign;
    s.textUpdateCP = keptUpdate;
    s.saved.textColor = keptColour;
    s.saved.bkMode = keptBkMode;
    s.textAttrDirty = 1;
    return ok;
}

}  // namespace

u32 drawPlusString(EmfSource* source, u32 flags, PlusData& d, bool* drawn) {
    const u32 brush = d.u32le();
    const u32 formatId = d.u32le();
    const u32 length = d.u32le();
    const double rectX = d.f32(), rectY = d.f32(), rectW = d.f32(), rectH = d.f32();
    if (d.failed() || length > d.left() / 2) {
        d.fail();
        return 1;
    }
    const u8* characters = d.here();
    d.skip(2 * length);
    Rgb colour;
    const PlusObject* object = plusObjectOf(source, flags & 0xFF, plus::kFont);
    u32 alpha = 255;
    PlusFont font;
    if (!object || !plusFillColour(source, flags & kColourFlag, brush, &colour, &alpha) || !fontOf(source, object, &font)) {
        *drawn = false;
        return 1;
    }
    if (length == 0) return 1;
    // Where in the layout rectangle the line goes, by the string format's alignments; the
    // rectangle is in world units, as the em is not.
    const double lineScale = plusLineScale(source);
    const double emWorld = lineScale > 0 ? font.em / lineScale : 0;
    const StringPlacement place = placementOf(source, formatId);
    // The string's lines end at its line feeds; a carriage return before one goes with it.
    constexpr u32 kLineFeed = 0x0A, kReturn = 0x0D;
    u32 lines = 1;
    for (u32 k = 0; k < length; ++k) {
        if (readU16(characters + 2 * k) == kLineFeed) ++lines;
    }
    const double lineHeight = emWorld * kLineSpacing, height = lineHeight * lines;
    const double x = rectX + rectW * place.along / 2;
    const double top = place.across == kNear ? rectY
                       : place.across == kCentre ? rectY + (rectH - height) / 2
                                                 : rectY + rectH - height;
    if (!std::isfinite(x) || !std::isfinite(top)) {
        *drawn = false;
        return 1;
    }
    if (!setPlusOpacity(source, alpha, 255)) return 0;
    // Each line at its top, along the line as the format aligns it.
    u32 line = 0;
    for (u32 start = 0; start <= length; ++line) {
        u32 end = start;
        while (end < length && readU16(characters + 2 * end) != kLineFeed) ++end;
        u32 shown = end - start;
        if (shown > 0 && readU16(characters + 2 * (end - 1)) == kReturn && end < length) --shown;
        const PlusPoint at{x, top + lineHeight * line};
        if (shown > 0 && !drawInFont(source, font, colour, plusToOutput(source, at), kHorizontalAlign[place.along],
                                     characters + 2 * start, shown, nullptr, drawn)) {
            return 0;
        }
        start = end + 1;
    }
    return 1;
}

u32 drawPlusDriverString(EmfSource* source, u32 flags, PlusData& d, bool* drawn) {
    constexpr u32 kCmapLookup = 0x1, kVertical = 0x2, kRealizedAdvance = 0x4;
    constexpr u32 kAlignBaseline = 24;  // TA_BASELINE | TA_LEFT
    const u32 brush = d.u32le(), options = d.u32le();
    d.u32le();  // whether a transform of the glyphs follows them
    const u32 count = d.u32le();
    if (d.failed() || count > d.left() / 10) {
        d.fail();
        return 1;
    }
    const u8* characters = d.here();
    d.skip(2 * count);
    PlusData positions(source, d.here(), 8 * count);
    d.skip(8 * count);
    Rgb colour;
    u32 alpha = 255;
    PlusFont font;
    const PlusObject* object = plusObjectOf(source, flags & 0xFF, plus::kFont);
    // Glyph indices name glyphs of the font itself, which only the font can turn into text.
    if (!(options & kCmapLookup) || (options & kVertical) || !object ||
        !plusFillColour(source, flags & kColourFlag, brush, &colour, &alpha) || !fontOf(source, object, &font)) {
        *drawn = false;
        return 1;
    }
    if (count == 0) return 1;
    // Each character's origin on the baseline; with realized advances only the first is
    // given, the font's advances place the rest.
    HostServices* host = hostOf(source);
    const bool placed = !(options & kRealizedAdvance) && count > 1;
    OwnedBlock advances(host, placed ? host->allocate(host, 4 * count) : nullptr);
    const double firstX = positions.f32(), firstY = positions.f32();
    const PlusPoint first{firstX, firstY};
    if (placed) {
        if (!advances) return 0;
        u8* out = advances.as<u8>();
        Point before;
        if (!logicalOf(source, plusToOutput(source, first), &before)) {
            *drawn = false;
            return 1;
        }
        for (u32 k = 0; k < count; ++k) {
            Point next = before;
            if (k + 1 < count) {
                const double x = positions.f32(), y = positions.f32();
                const PlusPoint p{x, y};
                if (!logicalOf(source, plusToOutput(source, p), &next)) next = before;
            }
            const i32 step = k + 1 < count ? next.x - before.x : 0;
            // Stored as a record stores its advances: 32 bits, little-endian.
            const u32 bits = static_cast<u32>(step);
            for (u32 b = 0; b < 4; ++b) out[4 * k + b] = static_cast<u8>(bits >> (8 * b));
            before = next;
        }
    }
    if (!std::isfinite(first.x) || !std::isfinite(first.y)) {
        *drawn = false;
        return 1;
    }
    if (!setPlusOpacity(source, alpha, 255)) return 0;
    return drawInFont(source, font, colour, plusToOutput(source, first), kAlignBaseline, characters, count,
                      advances.get() ? advances.as<u8>() : nullptr, drawn);
}

}  // namespace emfsrc
