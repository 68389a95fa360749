// The line and fill attribute objects that precede stroked and closed figures, and lent pens and brushes.
#include "module/host/extensions.h"
#include "module/record/host_owned.h"
#include "module/objects/objects.h"

namespace emfsrc {

namespace {

constexpr u32 kPenStyleMask = 15;  // the PS_ style in the low four bits of the pen style word


constexpr u32 kBkModeOpaque = 2;

// Line style code by PS_ style.
constexpr u32 kLineStyleByPenStyle[16] = {
    kLineSolid,       //  0 PS_SOLID
    kLineDash,        //  1 PS_DASH
    kLineDot,         //  2 PS_DOT
    kLineDashDot,     //  3 PS_DASHDOT
    kLineDashDotDot,  //  4 PS_DASHDOTDOT
    kLineNone,        //  5 PS_NULL
    kLineSolid,       //  6 PS_INSIDEFRAME
    kLineDash,        //  7 PS_USERSTYLE
    kLineDot,         //  8 PS_ALTERNATE
    kLineSolid,       //  9 ... 15: no style of their own
    kLineSolid,
    kLineSolid,
    kLineSolid,
    kLineSolid,
    kLineSolid,
    kLineSolid,
};

// Fill code by HS_ hatch of a hatched brush; any other hatch draws horizontal lines.
constexpr u32 kFillByHatch[6] = {
    kFillHatchHorizontal,        // 0 HS_HORIZONTAL
    kFillHatchVertical,          // 1 HS_VERTICAL
    kFillHatchForwardDiagonal,   // 2 HS_FDIAGONAL
    kFillHatchBackwardDiagonal,  // 3 HS_BDIAGONAL
    kFillHatchCross,             // 4 HS_CROSS
    kFillHatchDiagonalCross,     // 5 HS_DIAGCROSS
};

struct PenAttributes {
    u32 style;  // line style code
    i32 width;
};

PenAttributes penAttributes(const DrawState& s) {
    u32 psStyle = s.saved.pen.style & kPenStyleMask;
    // An inside-frame pen draws within the figure; the host gets a hairline of it.
    return PenAttributes{kLineStyleByPenStyle[psStyle], psStyle == PS_INSIDEFRAME ? 1 : s.saved.pen.width};
}

u32 fillCodeOf(const DrawState& s, const PatternEntry* pattern) {
    switch (s.saved.brush.style) {
    case BS_NULL: return kFillNone;
    case BS_HATCHED: return s.saved.brush.hatch < 6 ? kFillByHatch[s.saved.brush.hatch] : kFillHatchHorizontal;
    case BS_PATTERN_TABLE: return pattern ? kFillPattern : kFillSolid;
    default: return kFillSolid;
    }
}

// Puts back what lendPen and lendBrush replaced; the next closed figure then carries the
// restored attributes again.
void putBackLentAttributes(DrawState& s) {
    if (s.penRestorePending) {
        s.penRestorePending = 0;
        s.saved.pen = s.penBeforeLending;
        s.fillAttrDirty = 1;
    }
    if (s.brushRestorePending) {
        s.brushRestorePending = 0;
        s.saved.brush = s.brushBeforeLending;
        s.fillAttrDirty = 1;
    }
}

}  // namespace

u32 emitLineAttr(EmfSource* source) {
    DrawState& s = source->state;
    OwnedObject object(source, GO_LINE_ATTR);
    if (!object) return 0;
    s.lineAttrDirty = 0;
    GoLineAttr* attr = object.as<GoLineAttr>();
    PenAttributes pen = penAttributes(s);
    attr->style = pen.style;
    attr->width = pen.width;
    attr->colour = s.saved.pen.colour;
    attr->mixCode = s.saved.mixMode;
    attr->zero32 = 0;
    attr->zero44 = 0;
    // Caps and joins belong to geometric pens; a cosmetic pen is drawn as a hairline.
    attr->penShape = (s.saved.pen.style & kPenGeometric) ? s.saved.pen.style & kPenShapeMask : 0;
    return appendToQueue(source, object);
}

u32 emitFillAttr(EmfSource* source) {
    DrawState& s = source->state;
    OwnedObject object(source, GO_FILL_ATTR);
    if (!object) {
        // A lent pen or brush lasts for one figure only, even when it could not be emitted.
        putBackLentAttributes(s);
        return 0;
    }
    s.fillAttrDirty = 0;
    s.solidFillInForce = 0;
    GoFillAttr* attr = object.as<GoFillAttr>();

    PenAttributes pen = penAttributes(s);
    attr->outlineStyle = pen.style;
    attr->outlineWidth = pen.width;
    attr->outlineColour = s.saved.pen.colour;
    attr->outlined = s.saved.pen.width > 0 && (s.saved.pen.style & kPenStyleMask) != PS_NULL ? 1 : 0;

    // A pattern style whose index names no pattern (a LOGBRUSH with lbStyle 5 says nothing
    // about the table) is filled solid in the brush colour.
    const PatternEntry* pattern = s.saved.brush.style == BS_PATTERN_TABLE ? patternEntryAt(source, s.saved.brush.hatch) : nullptr;
    attr->zero48 = 0;
    attr->fillCode = fillCodeOf(s, pattern);
    if (pattern) {
        attr->patternIndex = patternIndexOut(source, s.saved.brush.hatch);
        // A monochrome pattern is drawn in the text and background colours.
        bool monochrome = pattern->patternKind == kPatternKindMonochrome;
        attr->fillColour = monochrome ? s.saved.textColor : pattern->foreColor;
        attr->backgroundColour = monochrome ? s.saved.bkColor : pattern->backColor;
        attr->backgroundFlag = 1;
    } else {
        attr->fillColour = s.saved.brush.colour;
        attr->backgroundColour = s.saved.bkColor;
        attr->backgroundFlag = s.saved.bkMode == kBkModeOpaque ? 1 : 0;
    }
    attr->mixCode = s.saved.mixMode;
    attr->fillMode = s.saved.polyFillMode;
    const u32 outlineShape =
        attr->outlined && (s.saved.pen.style & kPenGeometric) ? s.saved.pen.style & kPenShapeMask : 0;

    putBackLentAttributes(s);
    if (!appendToQueue(source, object)) return 0;
    if (outlineShape == 0 || !(source->extensions & EMFSRC_EXT_OUTLINE_SHAPE)) return 1;
    // The fill attributes go out again with the next figure when their shape could not.
    OwnedObject shape(source, GO_OUTLINE_SHAPE);
    if (shape) shape.as<GoOutlineShape>()->penShape = outlineShape;
    if (appendToQueue(source, shape)) return 1;
    s.fillAttrDirty = 1;
    return 0;
}

void lendPen(EmfSource* source, u32 style, i32 width, Rgb colour) {
    DrawState& s = source->state;
    if (!s.penRestorePending) {
        s.penBeforeLending = s.saved.pen;
        s.penRestorePending = 1;
    }
    s.saved.pen = Pen{style, width, colour};
    s.fillAttrDirty = 1;
}

void lendBrush(EmfSource* source, u32 style, Rgb colour, u32 hatch) {
    DrawState& s = source->state;
    if (!s.brushRestorePending) {
        s.brushBeforeLending = s.saved.brush;
        s.brushRestorePending = 1;
    }
    s.saved.brush = Brush{style, colour, hatch};
    s.fillAttrDirty = 1;
}

}  // namespace emfsrc
