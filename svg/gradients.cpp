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
    const Point* p = g->points;
    const ColourBytes* c = g->colours;
    const double ax = p[1].x - p[0].x, ay = p[1].y - p[0].y;
    const double bx = p[2].x - p[0].x, by = p[2].y - p[0].y;
    const double det = ax * by - ay * bx;
    if (det == 0) return "";  // no area

    // A quantity that is values[i] at p[i] and affine in between, as a linearGradient of `id`
    // whose ends are its least and greatest value, in the colours ends(least), ends(greatest).
    auto along = [&](const double (&values)[3], const std::string& gradientId, auto ends) {
        const double du = values[1] - values[0], dv = values[2] - values[0];
        // The gradient vector: v·(p1 - p0) = du and v·(p2 - p0) = dv.
        const double vx = (du * by - dv * ay) / det, vy = (dv * ax - du * bx) / det;
        const double length2 = vx * vx + vy * vy;
        const double least = std::fmin(values[0], std::fmin(values[1], values[2]));
        const double most = std::fmax(values[0], std::fmax(values[1], values[2]));
        if (!(length2 > 0) || most == least) return std::string();
        const double s0 = (least - values[0]) / length2, s1 = (most - values[0]) / length2;
        return gradientDefinition(gradientId, p[0].x + vx * s0, p[0].y + vy * s0, p[0].x + vx * s1, p[0].y + vy * s1,
                                  ends(least), ends(most));
    };
    auto channelOf = [&](int k, int i) -> double { return k == 0 ? c[i].red : k == 1 ? c[i].green : c[i].blue; };

    // When the third colour lies within two steps of the line through the two farthest apart,
    // one two-colour gradient draws the triangle.
    auto distance2 = [&](int i, int j) {
        double sum = 0;
        for (int k = 0; k < 3; ++k) sum += (channelOf(k, i) - channelOf(k, j)) * (channelOf(k, i) - channelOf(k, j));
        return sum;
    };
    int first = 0;
    for (int i = 1; i < 3; ++i) {
        if (distance2(i, (i + 1) % 3) > distance2(first, (first + 1) % 3)) first = i;
    }
    const int second = (first + 1) % 3, third = (first + 2) % 3;
    const double farthest = distance2(first, second);
    if (farthest == 0) return polygon(p, 3, hex(c[0]));
    double t = 0;
    for (int k = 0; k < 3; ++k) t += (channelOf(k, third) - channelOf(k, first)) * (channelOf(k, second) - channelOf(k, first));
    t /= farthest;
    double offLine = 0;
    for (int k = 0; k < 3; ++k) {
        const double on = channelOf(k, first) + (channelOf(k, second) - channelOf(k, first)) * t;
        offLine = std::fmax(offLine, std::fabs(channelOf(k, third) - on));
    }
    if (offLine <= 2) {
        double values[3];
        values[first] = 0, values[second] = 1, values[third] = std::fmin(1, std::fmax(0, t));
        const ColourBytes from = c[first], to = c[second];
        const std::string definition = along(values, id, [&](double v) { return v < 0.5 ? from : to; });
        return definition.empty() ? polygon(p, 3, hex(c[first])) : definition + polygon(p, 3, "url(#" + id + ")");
    }

    // Otherwise each channel is a gradient of its own, red, green and blue, added by screening
    // them over each other in an isolated group (screen adds colours with no channel in common).
    std::string s = "<g style=\"isolation:isolate\">";
    for (int k = 0; k < 3; ++k) {
        const double values[3] = {channelOf(k, 0), channelOf(k, 1), channelOf(k, 2)};
        auto pure = [k](double v) {
            const auto level = static_cast<std::uint8_t>(v);
            return ColourBytes{k == 0 ? level : std::uint8_t(0), k == 1 ? level : std::uint8_t(0),
                                  k == 2 ? level : std::uint8_t(0), 0};
        };
        const std::string channelId = id + "rgb"[k];
        const std::string definition = along(values, channelId, pure);
        std::string figure = polygon(p, 3, definition.empty() ? hex(pure(values[0])) : "url(#" + channelId + ")");
        if (k > 0) figure.insert(figure.size() - 3, " style=\"mix-blend-mode:screen\"");
        s += definition + figure;
    }
    return s + "</g>\n";
}

}  // namespace emfsrc::svg
