// EMF+ DrawString: the string at the top left of its layout rectangle, in the font object's
// face, size and style, through the GDI text output (GO_TEXT_ATTR, GO_TEXT and their detail).
// The string format (alignment, wrapping) is not applied.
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

}  // namespace

u32 drawPlusString(EmfSource* source, u32 flags, PlusData& d, bool* drawn) {
    const u32 brush = d.u32le();
    d.u32le();  // string format
    const u32 length = d.u32le();
    const double x = d.f32(), y = d.f32();
    d.skip(8);  // the layout rectangle's size
    if (d.failed() || length > d.left() / 2) {
        d.fail();
        return 1;
    }
    const u8* characters = d.here();
    d.skip(2 * length);
    Rgb colour;
    const PlusObject* font = plusObjectOf(source, flags & 0xFF, plus::kFont);
    if (!font || !plusFillColour(source, flags & kColourFlag, brush, &colour)) {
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

    constexpr u32 kUnitWorld = 0;
    const double em = emSize * (unit == kUnitWorld ? plusLineScale(source) : plusUnitScale(source, unit));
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
    s.saved.textAlign = 0;  // top left, without updating the current position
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
