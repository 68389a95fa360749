// How a triangle of three colours is painted with linear gradients alone.
#include <cmath>

#include "paint/paint.h"

namespace emfsrc::paint {

TrianglePlan planTriangleGradient(const GoTriangleGradient* g) {
    TrianglePlan plan;
    const Point* p = g->points;
    const ColourBytes* c = g->colours;
    const double ax = double(p[1].x) - p[0].x, ay = double(p[1].y) - p[0].y;
    const double bx = double(p[2].x) - p[0].x, by = double(p[2].y) - p[0].y;
    const double det = ax * by - ay * bx;
    if (det == 0) return plan;  // no area

    // A quantity that is values[i] at p[i] and affine in between, as a gradient line whose ends
    // are its least and greatest value, in the colours ends(least), ends(greatest); false when
    // it does not change.
    auto along = [&](const double (&values)[3], GradientLine& line, auto ends) {
        const double du = values[1] - values[0], dv = values[2] - values[0];
        // The gradient vector: v·(p1 - p0) = du and v·(p2 - p0) = dv.
        const double vx = (du * by - dv * ay) / det, vy = (dv * ax - du * bx) / det;
        const double length2 = vx * vx + vy * vy;
        const double least = std::fmin(values[0], std::fmin(values[1], values[2]));
        const double most = std::fmax(values[0], std::fmax(values[1], values[2]));
        if (!(length2 > 0) || most == least) return false;
        const double s0 = (least - values[0]) / length2, s1 = (most - values[0]) / length2;
        line = GradientLine{p[0].x + vx * s0, p[0].y + vy * s0, p[0].x + vx * s1, p[0].y + vy * s1, ends(least), ends(most)};
        return true;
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
    if (farthest == 0) {
        plan.kind = TrianglePlan::Kind::Flat;
        plan.flat = c[0];
        return plan;
    }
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
        if (along(values, plan.single, [&](double v) { return v < 0.5 ? from : to; })) {
            plan.kind = TrianglePlan::Kind::Single;
        } else {
            plan.kind = TrianglePlan::Kind::Flat;
            plan.flat = c[first];
        }
        return plan;
    }

    // Otherwise each channel is a gradient of its own, added by screening (screen adds colours
    // with no channel in common).
    plan.kind = TrianglePlan::Kind::Channels;
    for (int k = 0; k < 3; ++k) {
        const double values[3] = {channelOf(k, 0), channelOf(k, 1), channelOf(k, 2)};
        auto pure = [k](double v) {
            const auto level = static_cast<std::uint8_t>(v);
            return ColourBytes{k == 0 ? level : std::uint8_t(0), k == 1 ? level : std::uint8_t(0),
                               k == 2 ? level : std::uint8_t(0), 0};
        };
        plan.channelVaries[k] = along(values, plan.channels[k], pure);
        plan.pure[k] = pure(values[0]);
    }
    return plan;
}

}  // namespace emfsrc::paint
