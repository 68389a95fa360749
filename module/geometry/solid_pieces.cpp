// Solid polygons without outline, drawn with a lent pen and brush: the pieces of pixels and gradients.
#include "module/geometry/solid_pieces.h"

#include "module/objects/objects.h"
#include "module/record/host_owned.h"

namespace emfsrc {

namespace {


bool sameColour(Rgb a, Rgb b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

}  // namespace

u32 emitSolidFill(EmfSource* source, Rgb colour) {
    DrawState& s = source->state;
    if (s.solidFillInForce && sameColour(s.solidFillColour, colour) && s.solidFillMixMode == s.saved.mixMode) {
        return 1;
    }
    lendPen(source, PS_NULL, 0, colour);
    lendBrush(source, BS_SOLID, colour, 0);
    if (!emitFillAttr(source)) return 0;
    s.solidFillInForce = 1;
    s.solidFillColour = colour;
    s.solidFillMixMode = s.saved.mixMode;
    return 1;
}

u32 queuePolygon(EmfSource* source, const Point* points, u32 count) {
    HostServices* host = hostOf(source);
    OwnedObject polygon(source, GO_POLYGON);
    if (!polygon) return 0;
    PointList* list = host->createPointList(host, count);
    if (!list) return 0;
    polygon.as<GoPolygon>()->points = list;  // the polygon owns it now
    Point* out = pointsOf(list);
    for (u32 i = 0; i < count; ++i) out[i] = points[i];
    return appendToQueue(source, polygon);
}

}  // namespace emfsrc
