// GO_LINEAR_GRADIENT and GO_TRIANGLE_GRADIENT as SVG: a <linearGradient> in user space and the
// figure it fills.
#include <cmath>

#include "svg/svg_parts.h"

namespace emfsrc::svg {

namespace {

std::string hex(ColourBytes c) {
    return colour(Rgb{c.red, c.green, c.blue});
}

bool same(ColourBytes a, ColourBytes b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// <linearGradient id=… from (x1, y1) to (x2, y2), colour0 at its start, colour1 at its end>.
std::string gradientDefinition(const std::string& id, double x1, double y1, double x2, double y2, ColourBytes colour0,
                               ColourBytes colour1) {
    std::string s = "<linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"";
    appendDecimal(s, x1);
    s += "\" y1=\"";
    appendDecimal(s, y1);
    s += "\" x2=\"";
    appendDecimal(s, x2);
    s += "\" y2=\"";
    appendDecimal(s, y2);
    s += "\"><stop offset=\"0\" stop-color=\"" + hex(colour0) + "\"/><stop offset=\"1\" stop-color=\"" + hex(colour1) +
         "\"/></linearGradient>";
    return s;
}

std::string polygon(const Point* points, int count, const std::string& fill) {
    std::string s = "<polygon points=\"";
    for (int k = 0; k < count; ++k) {
        if (k) s += ' ';
        appendInteger(s, points[k].x);
        s += ',';
        appendInteger(s, points[k].y);
    }
    s += "\" fill=\"" + fill + "\" stroke=\"none\"/>\n";
    return s;
}

}  // namespace

std::string linearGradientMarkup(const GoLinearGradient* g, const std::string& id) {
    // A gradient with no length paints its last colour, as SVG does.
    if ((g->from.x == g->to.x && g->from.y == g->to.y) || same(g->colour0, g->colour1)) {
        return polygon(g->corners, 4, hex(g->colour1));
    }
    return gradientDefinition(id, g->from.x, g->from.y, g->to.x, g->to.y, g->colour0, g->colour1) +
           polygon(g->corners, 4, "url(#" + id + ")");
}

std::string triangleGradientMarkup(const GoTriangleGradient* g, const std::string& id) {
    const paint::TrianglePlan plan = paint::planTriangleGradient(g);
    const Point* p = g->points;
    auto definition = [](const std::string& gradientId, const paint::GradientLine& l) {
        return gradientDefinition(gradientId, l.x1, l.y1, l.x2, l.y2, l.from, l.to);
    };
    switch (plan.kind) {
    case paint::TrianglePlan::Kind::Empty: return "";
    case paint::TrianglePlan::Kind::Flat: return polygon(p, 3, hex(plan.flat));
    case paint::TrianglePlan::Kind::Single: return definition(id, plan.single) + polygon(p, 3, "url(#" + id + ")");
    case paint::TrianglePlan::Kind::Channels: break;
    }
    // Each channel in an isolated group, screened over the ones before it.
    std::string s = "<g style=\"isolation:isolate\">";
    for (int k = 0; k < 3; ++k) {
        const std::string channelId = id + "rgb"[k];
        const bool varies = plan.channelVaries[k];
        std::string figure = polygon(p, 3, varies ? "url(#" + channelId + ")" : hex(plan.pure[k]));
        if (k > 0) figure.insert(figure.size() - 3, " style=\"mix-blend-mode:screen\"");
        s += (varies ? definition(channelId, plan.channels[k]) : std::string()) + figure;
    }
    return s + "</g>\n";
}

}  // namespace emfsrc::svg
