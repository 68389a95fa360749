// Flattening of Bezier chains, circular arcs and elliptical arcs into point lists.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

// On x86-64 doubles are worked in SSE2 lanes, the scalar code's own arithmetic, so a curve's x
// and y can share the instructions and still round to the very same coordinates. Elsewhere (a
// 32-bit build may work doubles in wider registers) the scalar form alone is used.
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define EMFSRC_PAIRED_DOUBLES 1
#else
#define EMFSRC_PAIRED_DOUBLES 0
#endif

#include "standalone/host_state.h"
#include "standalone/rounding.h"

namespace emfsrc::detail {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;
// However large or small, an arc gets at least one chord per eighth of a turn.
constexpr double kLongestChordAngle = kPi / 4.0;

struct Vec {
    double x;
    double y;
};

PointList* newPointList(HostState& state, std::size_t count) {
    auto* list = static_cast<PointList*>(
        acquire(state, BlockKind::Points, 4 + count * 8, Fill::Any));
    if (list) list->count = static_cast<u32>(count);
    return list;
}

Point roundedPoint(double x, double y) {
    return Point{roundToI32(x), roundToI32(y)};
}

u32 clampSteps(double steps) {
    if (!(steps >= 1.0)) return 1;
    if (steps >= kMaxFlattenSteps) return kMaxFlattenSteps;
    return static_cast<u32>(steps);
}

// Uniform steps h keep a cubic within 3/4 * M * h^2 of its chords, where M bounds the
// length of the control polygon's second differences (|B''| <= 6 M).
// The step count for a ceiling of the uniform steps, thinned by scale when the list's budget of
// points asks for it.
u32 scaledSteps(double ceiling, double scale) {
    u32 steps = clampSteps(ceiling);
    if (scale < 1.0) steps = clampSteps(std::floor(steps * scale));
    return steps;
}

u32 bezierSteps(const BezierSegment& s, double scale) {
    const double ax = s.start.x - 2.0 * s.control1.x + s.control2.x;
    const double ay = s.start.y - 2.0 * s.control1.y + s.control2.y;
    const double bx = s.control1.x - 2.0 * s.control2.x + s.end.x;
    const double by = s.control1.y - 2.0 * s.control2.y + s.end.y;
    // The second differences are whole numbers. Below 2^26 their squares and sums are exact, so
    // the square root of the larger sum is M within half a unit in the last place, where the
    // library's hypot is within one: the step count, a ceiling, can differ only when the root
    // lies within that of a whole number. Where it does not lie within a generous 1e-9 of
    // one, the cheap root decides; otherwise hypot does, as always.
    constexpr double kExactSquares = 67108864.0;  // 2^26
    if (std::fabs(ax) < kExactSquares && std::fabs(ay) < kExactSquares &&
        std::fabs(bx) < kExactSquares && std::fabs(by) < kExactSquares) {
        const double root = std::sqrt(0.75 * std::sqrt(std::max(ax * ax + ay * ay, bx * bx + by * by)) /
                                      kFlattenTolerance);
        const double below = std::ceil(root * (1.0 - 1e-9)), above = std::ceil(root * (1.0 + 1e-9));
        if (below == above) return scaledSteps(below, scale);
    }
    const double m = std::max(std::hypot(ax, ay), std::hypot(bx, by));
    return scaledSteps(std::ceil(std::sqrt(0.75 * m / kFlattenTolerance)), scale);
}

bool samePoint(Point a, Point b) {
    return a.x == b.x && a.y == b.y;
}

// The step counts of a list's first segments, found while counting and used again while
// emitting, so that each segment's steps are worked out once.
constexpr u32 kKeptSteps = 256;

#if EMFSRC_PAIRED_DOUBLES
// x and y of the four control points, one pair of lanes each.
struct ControlPairs {
    __m128d p0, p1, p2, p3;
};

// The curve point of weights w with x and y worked out side by side, each lane doing exactly
// the scalar operations in the same order, and rounded as roundToI32 rounds. False, with
// nothing written, when a lane lies outside the range where truncation is exact (or is NaN):
// the scalar form then takes the point.
inline bool pairedPoint(const ControlPairs& c, const HostState::BezierWeights& w, Point* out) {
    __m128d v = _mm_mul_pd(_mm_set1_pd(w.a), c.p0);
    v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(w.b), c.p1));
    v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(w.c), c.p2));
    v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(w.d), c.p3));
    const __m128d inRange = _mm_and_pd(_mm_cmplt_pd(v, _mm_set1_pd(2147483646.5)),
                                       _mm_cmpgt_pd(v, _mm_set1_pd(-2147483647.5)));
    if (_mm_movemask_pd(inRange) != 3) return false;
    const __m128i whole = _mm_cvttpd_epi32(v);
    const __m128d fraction = _mm_sub_pd(v, _mm_cvtepi32_pd(whole));
    // The comparisons give all-ones 64-bit lanes; their low halves, gathered, are -1 or 0 per
    // 32-bit result: subtracting "up" adds one, adding "down" takes one away.
    const __m128i up = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmpge_pd(fraction, _mm_set1_pd(0.5))),
                                         _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i down = _mm_shuffle_epi32(_mm_castpd_si128(_mm_cmple_pd(fraction, _mm_set1_pd(-0.5))),
                                           _MM_SHUFFLE(3, 3, 2, 0));
    const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(whole, up), down);
    std::memcpy(out, &rounded, sizeof(Point));
    return true;
}
#endif

HostState::BezierWeights weightsAt(u32 i, u32 steps) {
    double t = static_cast<double>(i) / steps;
    double mt = 1.0 - t;
    return {mt * mt * mt, 3.0 * mt * mt * t, 3.0 * mt * t * t, t * t * t};
}

// The weights of the inner points of a segment of `steps` steps, steps <= kCachedBezierSteps.
std::span<const HostState::BezierWeights> cachedWeights(HostState& state, u32 steps) {
    if (steps < 2) return {};
    if (state.bezierWeights.empty()) {
        constexpr u32 kLast = HostState::kCachedBezierSteps;
        state.bezierWeights.resize(std::size_t{kLast - 1} * (kLast - 2) / 2 + kLast - 1);
    }
    HostState::BezierWeights* row = state.bezierWeights.data() + std::size_t{steps - 1} * (steps - 2) / 2;
    if (!state.bezierWeightsMade[steps]) {
        for (u32 i = 1; i < steps; ++i) row[i - 1] = weightsAt(i, steps);
        state.bezierWeightsMade[steps] = true;
    }
    return {row, steps - 1};
}

double farTolerance(double distance) {
    return kFlattenTolerance + distance * kFarToleranceSlope;
}

// How far (x, y) lies outside the visible region; 0 inside it or without a frame.
double distanceOutside(const HostState& state, double x, double y) {
    if (!state.hasVisibleFrame) return 0;
    double dx = std::max({state.visibleLeft - x, 0.0, x - state.visibleRight});
    double dy = std::max({state.visibleBottom - y, 0.0, y - state.visibleTop});
    return std::hypot(dx, dy);
}

// Beziers far from the picture. A segment whose control points all lie within the visible
// region is flattened uniformly, as without a frame. One that reaches beyond it is split in
// halves until each piece lies within the region, wholly beyond it, or is no larger than the
// region; a piece wholly beyond it, d units away at its nearest (the curve lies within its
// control points' box), is flattened to farTolerance(d). So a curve a transform has made
// huge takes chords where it can be seen and few elsewhere.
struct CubicPiece {
    double x[4];
    double y[4];
};

// The depth of halving beyond which a piece is flattened as it is.
constexpr int kMaxPieceDepth = 24;

struct PieceBox {
    double left, bottom, right, top;
};

PieceBox boxOf(const CubicPiece& c) {
    return PieceBox{std::min({c.x[0], c.x[1], c.x[2], c.x[3]}), std::min({c.y[0], c.y[1], c.y[2], c.y[3]}),
                    std::max({c.x[0], c.x[1], c.x[2], c.x[3]}), std::max({c.y[0], c.y[1], c.y[2], c.y[3]})};
}

bool withinRegion(const HostState& state, const PieceBox& b) {
    return b.left >= state.visibleLeft && b.right <= state.visibleRight && b.bottom >= state.visibleBottom &&
           b.top <= state.visibleTop;
}

// Distance from the region to the nearest point of the box; 0 when they meet.
double boxDistance(const HostState& state, const PieceBox& b) {
    double dx = std::max({state.visibleLeft - b.right, 0.0, b.left - state.visibleRight});
    double dy = std::max({state.visibleBottom - b.top, 0.0, b.bottom - state.visibleTop});
    return std::hypot(dx, dy);
}

void halve(const CubicPiece& c, CubicPiece* first, CubicPiece* second) {
    auto split = [](const double* p, double* a, double* b) {
        const double p01 = (p[0] + p[1]) / 2, p12 = (p[1] + p[2]) / 2, p23 = (p[2] + p[3]) / 2;
        const double p012 = (p01 + p12) / 2, p123 = (p12 + p23) / 2, mid = (p012 + p123) / 2;
        a[0] = p[0], a[1] = p01, a[2] = p012, a[3] = mid;
        b[0] = mid, b[1] = p123, b[2] = p23, b[3] = p[3];
    };
    split(c.x, first->x, second->x);
    split(c.y, first->y, second->y);
}

u32 pieceSteps(const CubicPiece& c, double tolerance, double scale) {
    const double m = std::max(std::hypot(c.x[0] - 2 * c.x[1] + c.x[2], c.y[0] - 2 * c.y[1] + c.y[2]),
                              std::hypot(c.x[1] - 2 * c.x[2] + c.x[3], c.y[1] - 2 * c.y[2] + c.y[3]));
    return scaledSteps(std::ceil(std::sqrt(0.75 * m / tolerance)), scale);
}

// Emits the points of a piece after its start, its end last (`end` is the exact end point of
// the segment when the piece is its last).
template <typename Emit>
void emitPiece(const HostState& state, const CubicPiece& c, double scale, int depth, const Point* end, Emit& emit) {
    const PieceBox box = boxOf(c);
    const double d = boxDistance(state, box);
    const double regionSide = std::max(state.visibleRight - state.visibleLeft, state.visibleTop - state.visibleBottom);
    const bool small = box.right - box.left <= regionSide && box.top - box.bottom <= regionSide;
    if (d == 0 && !withinRegion(state, box) && !small && depth < kMaxPieceDepth) {
        CubicPiece a, b;
        halve(c, &a, &b);
        emitPiece(state, a, scale, depth + 1, nullptr, emit);
        emitPiece(state, b, scale, depth + 1, end, emit);
        return;
    }
    const u32 steps = pieceSteps(c, d > 0 ? farTolerance(d) : kFlattenTolerance, scale);
    for (u32 i = 1; i < steps; ++i) {
        const HostState::BezierWeights w = weightsAt(i, steps);
        emit(roundedPoint(w.a * c.x[0] + w.b * c.x[1] + w.c * c.x[2] + w.d * c.x[3],
                          w.a * c.y[0] + w.b * c.y[1] + w.c * c.y[2] + w.d * c.y[3]));
    }
    emit(end ? *end : roundedPoint(c.x[3], c.y[3]));
}

// Whether a segment's control points reach beyond the visible region.
bool leavesRegion(const HostState& state, const BezierSegment& s) {
    if (!state.hasVisibleFrame) return false;
    const CubicPiece c{{double(s.start.x), double(s.control1.x), double(s.control2.x), double(s.end.x)},
                       {double(s.start.y), double(s.control1.y), double(s.control2.y), double(s.end.y)}};
    return !withinRegion(state, boxOf(c));
}

// The points of a segment that leaves the region, after its start.
template <typename Emit>
void emitFarSegment(const HostState& state, const BezierSegment& s, double scale, Emit emit) {
    const CubicPiece c{{double(s.start.x), double(s.control1.x), double(s.control2.x), double(s.end.x)},
                       {double(s.start.y), double(s.control1.y), double(s.control2.y), double(s.end.y)}};
    emitPiece(state, c, scale, 0, &s.end, emit);
}

// Points a flattened list of count segments holds at the given scale of steps; the steps of
// the first kKeptSteps segments go to kept (0 for a segment that leaves the visible region).
u64 bezierPointCount(const HostState& state, const BezierSegment* segments, u32 count, double scale, u32* kept) {
    u64 total = 1;
    Point previous = segments[0].start;
    for (u32 k = 0; k < count; ++k) {
        if (!samePoint(segments[k].start, previous)) ++total;
        u32 steps = 0;
        if (leavesRegion(state, segments[k])) {
            u64 points = 0;
            emitFarSegment(state, segments[k], scale, [&points](Point) { ++points; });
            total += points;
        } else {
            steps = bezierSteps(segments[k], scale);
            total += steps;
        }
        if (k < kKeptSteps) kept[k] = steps;
        previous = segments[k].end;
    }
    return total;
}

PointList* flattenBezier(HostServices* host, BezierList* const* bezierField) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::FlattenBezier)) return nullptr;
    if (!bezierField) return nullptr;
    const BezierList* list = *bezierField;
    const LiveBlocks::Entry* entry = liveEntry(state, list, kindBit(BlockKind::Beziers));
    if (!entry) return nullptr;
    u32 count = static_cast<u32>(std::min<std::size_t>(list->hostWord, (entry->size - 4) / 32));
    if (count == 0) return newPointList(state, 0);
    const BezierSegment* segments = segmentsOf(list);

    double scale = 1.0;
    u32 kept[kKeptSteps];
    u64 total = bezierPointCount(state, segments, count, scale, kept);
    if (total > kMaxFlattenedPoints) {
        scale = static_cast<double>(kMaxFlattenedPoints) / static_cast<double>(total);
        total = bezierPointCount(state, segments, count, scale, kept);
    }
    if (total > kMaxPointListCount) return nullptr;
    PointList* result = newPointList(state, static_cast<std::size_t>(total));
    if (!result) return nullptr;

    Point* out = pointsOf(result);
    std::size_t n = 0;
    out[n++] = segments[0].start;
    for (u32 k = 0; k < count; ++k) {
        const BezierSegment& s = segments[k];
        if (!samePoint(s.start, out[n - 1])) out[n++] = s.start;
        if (k < kKeptSteps ? kept[k] == 0 : leavesRegion(state, s)) {
            emitFarSegment(state, s, scale, [&](Point p) { out[n++] = p; });
            continue;
        }
        u32 steps = k < kKeptSteps ? kept[k] : bezierSteps(s, scale);
        // The control points as doubles once, not again for every point: the stores to out
        // could alias them as far as the compiler knows.
        const double x0 = s.start.x, x1 = s.control1.x, x2 = s.control2.x, x3 = s.end.x;
        const double y0 = s.start.y, y1 = s.control1.y, y2 = s.control2.y, y3 = s.end.y;
        auto scalarPoint = [&](const HostState::BezierWeights& w) {
            return roundedPoint(w.a * x0 + w.b * x1 + w.c * x2 + w.d * x3,
                                w.a * y0 + w.b * y1 + w.c * y2 + w.d * y3);
        };
        if (steps <= HostState::kCachedBezierSteps) {
#if EMFSRC_PAIRED_DOUBLES
            const ControlPairs pairs{_mm_set_pd(y0, x0), _mm_set_pd(y1, x1), _mm_set_pd(y2, x2),
                                     _mm_set_pd(y3, x3)};
            for (const HostState::BezierWeights& w : cachedWeights(state, steps)) {
                if (!pairedPoint(pairs, w, &out[n])) out[n] = scalarPoint(w);
                ++n;
            }
#else
            for (const HostState::BezierWeights& w : cachedWeights(state, steps)) out[n++] = scalarPoint(w);
#endif
        } else {
            for (u32 i = 1; i < steps; ++i) out[n++] = scalarPoint(weightsAt(i, steps));
        }
        out[n++] = s.end;
    }
    return result;
}

int signOf(i64 v) {
    return (v > 0) - (v < 0);
}

u64 magnitude(i64 v) {
    return v < 0 ? static_cast<u64>(-v) : static_cast<u64>(v);
}

// a * b == c * d exactly, for factors below 2^32 in magnitude (the products fit in u64).
bool productsEqual(i64 a, i64 b, i64 c, i64 d) {
    int sign = signOf(a) * signOf(b);
    if (sign != signOf(c) * signOf(d)) return false;
    return sign == 0 || magnitude(a) * magnitude(b) == magnitude(c) * magnitude(d);
}

struct Ray {
    i64 x;
    i64 y;
};

// The ray from centre through p; a point on the centre marks the ray along +x.
Ray rayOf(Point centre, Point p) {
    Ray ray{i64{p.x} - centre.x, i64{p.y} - centre.y};
    if (ray.x == 0 && ray.y == 0) ray.x = 1;
    return ray;
}

bool sameRay(Ray a, Ray b) {
    return productsEqual(a.x, b.y, a.y, b.x) && signOf(a.x) == signOf(b.x) &&
           signOf(a.y) == signOf(b.y);
}

// Whether the whole curve centre + u cos(t) + v sin(t) may reach beyond the visible region:
// its bounding box, centre +- (hypot(u.x, v.x), hypot(u.y, v.y)), is not inside it.
bool leavesVisibleRegion(const HostState& state, Point centre, Vec u, Vec v) {
    if (!state.hasVisibleFrame) return false;
    double ex = std::hypot(u.x, v.x), ey = std::hypot(u.y, v.y);
    return centre.x - ex < state.visibleLeft || centre.x + ex > state.visibleRight ||
           centre.y - ey < state.visibleBottom || centre.y + ey > state.visibleTop;
}

// The arc of centre + u cos(t) + v sin(t) from the ray through start counter-clockwise (y up)
// to the ray through end; equal rays give the whole curve, ending where it began.
PointList* flattenArc(HostState& state, Point centre, Vec u, Vec v, Point start, Point end) {
    double det = u.x * v.y - u.y * v.x;
    if (det < 0) {
        // The same curve traced the other way round, so that t grows counter-clockwise.
        v = Vec{-v.x, -v.y};
        det = -det;
    }
    // Parameter of the curve point on a ray: solves u cos t + v sin t = k d for k > 0. A flat
    // curve (det 0) has no such point on most rays; it takes the ray's own angle instead.
    auto parameterOf = [&](Ray d) {
        double dx = static_cast<double>(d.x), dy = static_cast<double>(d.y);
        if (det > 0) return std::atan2(u.x * dy - u.y * dx, dx * v.y - dy * v.x);
        return std::atan2(dy, dx);
    };
    Ray startRay = rayOf(centre, start), endRay = rayOf(centre, end);
    double from = parameterOf(startRay);
    double sweep = sameRay(startRay, endRay) ? kTwoPi : parameterOf(endRay) - from;
    if (sweep <= 0) sweep += kTwoPi;
    bool whole = sweep >= kTwoPi;

    // |p''| = |u cos t + v sin t| is at most the largest singular value of [u v]; a step of
    // angle s then keeps chords within bound * s^2 / 8 of the curve.
    double sum = u.x * u.x + u.y * u.y + v.x * v.x + v.y * v.y;
    double bound = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det))) / 2.0);
    if (!(bound > 0)) {
        PointList* list = newPointList(state, 1);
        if (list) pointsOf(list)[0] = centre;
        return list;
    }
    double steps = std::max(std::ceil(sweep * std::sqrt(bound / (8.0 * kFlattenTolerance))),
                            std::ceil(sweep / kLongestChordAngle));
    u32 n = clampSteps(steps);
    auto pointAt = [&](double t) {
        double c = std::cos(t), s = std::sin(t);
        return roundedPoint(centre.x + u.x * c + v.x * s, centre.y + u.y * c + v.y * s);
    };
    if (!leavesVisibleRegion(state, centre, u, v)) {
        PointList* list = newPointList(state, std::size_t{n} + 1);
        if (!list) return nullptr;
        Point* out = pointsOf(list);
        for (u32 k = 0; k <= n; ++k) out[k] = pointAt(from + sweep * (static_cast<double>(k) / n));
        if (whole) out[n] = out[0];
        return list;
    }

    // Steps of at least the uniform one, longer where the curve lies far from the region: a
    // step that moves the point by at most half its distance d keeps the chord's points at
    // least d / 2 away, where the tolerance allows bound * h^2 / 8 <= farTolerance(d / 2).
    const double uniformStep = sweep / n, sweepEnd = from + sweep;
    auto stepAt = [&](double t) {
        double c = std::cos(t), s = std::sin(t);
        double d = distanceOutside(state, centre.x + u.x * c + v.x * s, centre.y + u.y * c + v.y * s);
        double far = std::min({std::sqrt(8.0 * farTolerance(d / 2.0) / bound), d / (2.0 * bound),
                               kLongestChordAngle});
        return std::max(uniformStep, far);
    };
    // Never more than n steps: the last goes to the end of the sweep.
    auto walk = [&](auto emit) {
        u32 count = 0;
        emit(count++, pointAt(from));
        double t = from;
        for (u32 k = 1; k < n; ++k) {
            t += stepAt(t);
            if (t >= sweepEnd) break;
            emit(count++, pointAt(t));
        }
        emit(count++, pointAt(sweepEnd));
        return count;
    };
    u32 count = walk([](u32, Point) {});
    PointList* list = newPointList(state, count);
    if (!list) return nullptr;
    Point* out = pointsOf(list);
    walk([&](u32 k, Point p) { out[k] = p; });
    if (whole) out[count - 1] = out[0];
    return list;
}

PointList* flattenCircularArc(HostServices* host, const CircularArcParams* params) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::FlattenCircularArc)) return nullptr;
    if (!params) return nullptr;
    double r = std::fabs(static_cast<double>(params->radius));
    return flattenArc(state, params->centre, Vec{r, 0}, Vec{0, r}, params->start, params->end);
}

PointList* flattenEllipticalArc(HostServices* host, const EllipticalArcParams* params) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::FlattenEllipticalArc)) return nullptr;
    if (!params) return nullptr;
    Point c = params->centre;
    Vec u{static_cast<double>(params->horizontalAxisEnd.x) - c.x,
          static_cast<double>(params->horizontalAxisEnd.y) - c.y};
    Vec v{static_cast<double>(params->verticalAxisEnd.x) - c.x,
          static_cast<double>(params->verticalAxisEnd.y) - c.y};
    return flattenArc(state, c, u, v, params->start, params->end);
}

}  // namespace

void installFlattening(HostServices& table) {
    table.flattenBezier = flattenBezier;
    table.flattenCircularArc = flattenCircularArc;
    table.flattenEllipticalArc = flattenEllipticalArc;
}

}  // namespace emfsrc::detail
