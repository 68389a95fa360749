// Figures cut to a box of user space, for those that reach beyond what cairo's coordinates hold.
#include <algorithm>

#include "canvas/canvas_parts.h"

namespace emfsrc::canvas {

namespace {

using paint::Vec;

// One pass of Sutherland-Hodgman: what of the polygon lies on the inner side of one edge.
template <typename Inside, typename Cross>
std::vector<Vec> clipAgainst(const std::vector<Vec>& in, Inside inside, Cross cross) {
    std::vector<Vec> out;
    if (in.empty()) return out;
    out.reserve(in.size() + 4);
    Vec previous = in.back();
    bool previousIn = inside(previous);
    for (const Vec& p : in) {
        const bool pIn = inside(p);
        if (pIn != previousIn) out.push_back(cross(previous, p));
        if (pIn) out.push_back(p);
        previous = p;
        previousIn = pIn;
    }
    return out;
}

}  // namespace

std::vector<Vec> polygonInside(const Point* points, std::size_t count, const Box& box) {
    std::vector<Vec> v;
    v.reserve(count);
    for (std::size_t i = 0; i < count; ++i) v.push_back(Vec{double(points[i].x), double(points[i].y)});
    auto atX = [](double x) {
        return [x](Vec a, Vec b) { return Vec{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)}; };
    };
    auto atY = [](double y) {
        return [y](Vec a, Vec b) { return Vec{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y}; };
    };
    v = clipAgainst(v, [&](Vec p) { return p.x >= box.x0; }, atX(box.x0));
    v = clipAgainst(v, [&](Vec p) { return p.x <= box.x1; }, atX(box.x1));
    v = clipAgainst(v, [&](Vec p) { return p.y >= box.y0; }, atY(box.y0));
    v = clipAgainst(v, [&](Vec p) { return p.y <= box.y1; }, atY(box.y1));
    return v;
}

std::vector<std::vector<Vec>> polylineInside(const Point* points, std::size_t count, const Box& box) {
    std::vector<std::vector<Vec>> runs;
    std::vector<Vec> run;
    auto flush = [&] {
        if (run.size() >= 2) runs.push_back(std::move(run));
        run.clear();
    };
    for (std::size_t i = 1; i < count; ++i) {
        // Liang-Barsky: the part of the segment inside the box, as t0 … t1 along it.
        const double ax = points[i - 1].x, ay = points[i - 1].y;
        const double dx = double(points[i].x) - ax, dy = double(points[i].y) - ay;
        double t0 = 0, t1 = 1;
        const double p[4] = {-dx, dx, -dy, dy};
        const double q[4] = {ax - box.x0, box.x1 - ax, ay - box.y0, box.y1 - ay};
        bool visible = true;
        for (int k = 0; k < 4 && visible; ++k) {
            if (p[k] == 0) {
                visible = q[k] >= 0;
            } else {
                const double t = q[k] / p[k];
                if (p[k] < 0) t0 = std::max(t0, t);
                else t1 = std::min(t1, t);
                visible = t0 <= t1;
            }
        }
        if (!visible) {
            flush();
            continue;
        }
        const Vec from{ax + t0 * dx, ay + t0 * dy}, to{ax + t1 * dx, ay + t1 * dy};
        // A segment that enters the box starts a new run.
        if (t0 > 0 || run.empty()) {
            flush();
            run.push_back(from);
        }
        run.push_back(to);
        if (t1 < 1) flush();
    }
    flush();
    return runs;
}

}  // namespace emfsrc::canvas
