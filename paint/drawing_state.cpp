// The line and fill attributes in force, and how a pen's stroke is shaped.
#include <cmath>

#include "paint/paint.h"

#include "standalone/host.h"

namespace emfsrc::paint {

// Holds the line and fill attributes that figures are drawn with and turns a pen into stroke
// geometry. take copies attribute objects into the held styles and keeps each pen width in logical
// units beside its scaled value. arrive cleans an object's units and hands the line unit to
// setUnit, which rescales both widths. strokeShapeOf works on the scaled width, so the unit has to
// be set before a figure's stroke is shaped.
DashPattern dashPatternOf(u32 lineStyle) {
    // Static, because the returned pattern only points at its lengths.
    static const double kDash[] = {6, 2};
    static const double kDot[] = {1, 1};
    static const double kDashDot[] = {6, 2, 1, 2};
    static const double kDashDotDot[] = {6, 2, 1, 2, 1, 2};
    switch (lineStyle) {
    case kLineDash: return {kDash, 2};
    case kLineDot: return {kDot, 2};
    case kLineDashDot: return {kDashDot, 4};
    case kLineDashDotDot: return {kDashDotDot, 6};
    default: return {};
    }
}

StrokeShape strokeShapeOf(const PenStyle& pen) {
    StrokeShape s;
    // A NaN width fails the comparison and also becomes 1.
    s.width = pen.width > 1 ? pen.width : 1;
    s.dashes = dashPatternOf(pen.style);
    s.cap = s.dashes.count ? LineCap::Butt : LineCap::Round;
    s.join = LineJoin::Round;
    // Tested before the geometric bits, so a thin geometric pen ignores its own cap and join.
    if (s.width <= 1) {
        s.cap = LineCap::Butt;
    } else if (pen.shape & kPenGeometric) {
        const u32 endCap = pen.shape & kPenEndCapMask, join = pen.shape & kPenJoinMask;
        s.cap = endCap == kPenEndCapFlat ? LineCap::Butt : endCap == kPenEndCapSquare ? LineCap::Square : LineCap::Round;
        s.join = join == kPenJoinMiter ? LineJoin::Miter : join == kPenJoinBevel ? LineJoin::Bevel : LineJoin::Round;
    }
    return s;
}

void DrawingState::setUnit(double unit) {
    // An unchanged unit leaves the revisions alone, so what a painter has built stays usable.
    if (unit == unit_) return;
    unit_ = unit;
    // Scaled from the logical width, so changes don't compound: width 3 gives 6 at unit 2, then
    // 1.5 at unit 0.5.
    line_.width = lineLogicalWidth_ * unit_;
    fill_.outline.width = fillLogicalWidth_ * unit_;
    ++lineRevision_;
    ++fillRevision_;
}

LogicalUnits DrawingState::arrive(const LogicalUnits& given) {
    // Zero, negative, infinite and NaN lengths all become 1.
    auto usable = [](double v) { return std::isfinite(v) && v > 0 ? v : 1.0; };
    const LogicalUnits units{usable(given.x), usable(given.y), usable(given.line)};
    setUnit(units.line);
    return units;
}

bool DrawingState::take(const GraphicObject* object) {
    switch (objectType(object)) {
    case GO_LINE_ATTR: {
        const GoLineAttr* attr = payloadAs<GoLineAttr>(object);
        line_.style = attr->style;
        line_.colour = attr->colour;
        line_.shape = attr->penShape;
        lineLogicalWidth_ = attr->width;
        line_.width = lineLogicalWidth_ * unit_;
        ++lineRevision_;
        return true;
    }
    case GO_FILL_ATTR: {
        const GoFillAttr* attr = payloadAs<GoFillAttr>(object);
        fill_.outline.style = attr->outlineStyle;
        fill_.outline.shape = 0;  // round, unless a GO_OUTLINE_SHAPE follows
        fillLogicalWidth_ = attr->outlineWidth;
        fill_.outline.width = fillLogicalWidth_ * unit_;
        fill_.outline.colour = attr->outlineColour;
        fill_.outlined = attr->outlined == 1;
        fill_.fillCode = attr->fillCode;
        fill_.fillColour = attr->fillColour;
        fill_.backgroundColour = attr->backgroundColour;
        fill_.background = attr->backgroundFlag == 1;
        fill_.patternIndex = attr->patternIndex;
        fill_.fillMode = attr->fillMode;
        ++fillRevision_;
        return true;
    }
    case GO_OUTLINE_SHAPE:
        // Has to follow its GO_FILL_ATTR, which would reset the shape to 0.
        fill_.outline.shape = payloadAs<GoOutlineShape>(object)->penShape;
        ++fillRevision_;
        return true;
    case GO_OPACITY: {
        const GoOpacity* opacity = payloadAs<GoOpacity>(object);
        // Values above 255 are capped, so 300 counts as 255.
        fillAlpha_ = opacity->fillAlpha < 255 ? opacity->fillAlpha : 255;
        lineAlpha_ = opacity->lineAlpha < 255 ? opacity->lineAlpha : 255;
        ++lineRevision_;
        ++fillRevision_;
        return true;
    }
    default: return false;
    }
}

}  // namespace emfsrc::paint
