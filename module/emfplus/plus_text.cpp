// EMF+ DrawString: the string in its layout rectangle, placed by its string format's alignments
// (near, centre or far, along the line and across it), in the font object's face, size and
// style, through the GDI text output (GO_TEXT_ATTR, GO_TEXT and their detail). The string is one
// line: wrapping, line breaks, vertical and right-to-left layout are not applied.
#include <cmath>

#include "module/emfplus/plus_parts.h"
#include "module/state/numeric.h"
#include "module/text/text.h"

namespace emfsrc {

namespace {

constexpr u32 kColourFlag = 0x8000;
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

struct Placement {
    u32 along, across;
};

// A string format's StringAlignment and LineAlign, after its version, flags and language.
Placement placementOf(const EmfSource* source, u32 id) {
    const PlusObject* format = plusObjectOf(source, id, plus::kStringFormat);
    if (!format) return Placement{kNear, kNear};
    PlusData f(source, format->data, format->size);
    f.skip(12);
    const u32 along = f.u32le(), across = f.u32le();
    if (f.failed()) return Placement{kNear, kNear};
    return Placement{along <= kFar ? along : kNear, across <= kFar ? across : kNear};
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
    const PlusObject* font = plusObjectOf(source, flags & 0xFF, plus::kFont);
    u32 alpha = 255;
    if (!font || !plusFillColour(source, flags & kColourFlag, brush, &colour, &alpha)) {
        *drawn = false;
        return 1;
    }
    if (length == 0) return 1;
    PlusData f(source, font->data, font->size);
    f.u32le();  // version
    const double emSize = f.f32();
    const u32 unit = f.u32le(), style = f.u32le();
    f.u32le();  // reserved
    const u32 nameLength = f.u32le();
    if (f.failed() || nameLength > f.left() / 2 || !std::isfinite(emSize) || emSize <= 0) {
        *drawn = false;
        return 1;
    }

    // The em in world units, as the layout rectangle is.
    constexpr u32 kUnitWorld = 0;
    const double lineScale = plusLineScale(source);
    const double em = emSize * (unit == kUnitWorld ? lineScale : plusUnitScale(source, unit));
    const double emWorld = lineScale > 0 ? em / lineScale : 0;
    // Where in the layout rectangle the line goes, by the string format's alignments.
    const Placement place = placementOf(source, formatId);
    const double lineHeight = emWorld * kLineSpacing;
    const double x = rectX + rectW * place.along / 2;
    const double y = place.across == kNear ? rectY
                     : place.across == kCentre ? rectY + (rectH - lineHeight) / 2
                                               : rectY + rectH - lineHeight;
    if (!std::isfinite(x) || !std::isfinite(y)) {
        *drawn = false;
        return 1;
    }
    if (!setPlusOpacity(source, alpha, 255)) return 0;
    DrawState& s = source->state;
    Point at;
    const double scaleY = std::fabs(textScales(source).y);
    if (!logicalOf(source, plusToOutput(source, PlusPoint{x, y}), &at) || !(scaleY > 0)) {
        *drawn = false;
        return 1;
    }
    // The font in the GDI state while the string is drawn; the GDI records' own comes back.
    const LogFontA keptFont = s.saved.logFont;
    u16 keptFace[32];
    for (u32 k = 0; k < 32; ++k) keptFace[k] = s.saved.wideFaceName[k];
    const u32 keptAlign = s.saved.textAlign, keptUpdate = s.textUpdateCP;
    const Rgb keptColour = s.saved.textColor;
    const u32 keptBkMode = s.saved.bkMode;

    LogFontA& lf = s.saved.logFont;
    lf = LogFontA{};
    lf.lfHeight = -roundToWhole(em / scaleY);
    lf.lfWeight = style & kBold ? kWeightBold : kWeightNormal;
    lf.lfItalic = style & kItalic ? 1 : 0;
    lf.lfUnderline = style & kUnderline ? 1 : 0;
    lf.lfStrikeOut = style & kStrikeout ? 1 : 0;
    lf.lfCharSet = 1;  // DEFAULT_CHARSET
    // The baseline's direction: the world transform's x axis, counter-clockwise on the page.
    const double* m = source->plus.world.m;
    lf.lfEscapement = roundToWhole(-std::atan2(m[1], m[0]) * 1800 / kPi);
    const u32 n = nameLength < 31 ? nameLength : 31;
    for (u32 k = 0; k < 32; ++k) {
        const u16 unitOfName = k < n ? static_cast<u16>(readU16(f.here() + 2 * k)) : 0;
        s.saved.wideFaceName[k] = unitOfName;
        lf.lfFaceName[k] = static_cast<char>(unitOfName);
    }
    s.saved.textAlign = kHorizontalAlign[place.along];  // at the top, without updating the current position
    s.textUpdateCP = 0;
    s.saved.textColor = colour;
    s.saved.bkMode = 1;  // TRANSPARENT: an EMF+ string paints no background
    s.textAttrDirty = 1;

    TextItem item{};
    item.reference = at;
    item.nChars = length;
    item.chars = characters;
    item.wide = 1;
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

}  // namespace emfsrc
