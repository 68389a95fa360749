// EMF+ coordinates and figures: the record data reader, world to output coordinates, figures
// built from rectangles, points, Béziers, ellipses and paths, and their fills and strokes as
// base objects.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <utility>

// On x86-64 doubles are worked in SSE2 lanes, the scalar code's own arithmetic, so a point's x
// and y can share the instructions and still round to the very same coordinates. Elsewhere (a
// 32-bit build may work doubles in wider registers) the scalar form alone is used.
#if defined(__x86_64__) && defined(__SSE2__)
#include <emmintrin.h>
#define EMFSRC_PAIRED_DOUBLES 1
#else
#define EMFSRC_PAIRED_DOUBLES 0
#endif

#include "module/emfplus/plus_parts.h"
#include "module/geometry/solid_pieces.h"
#include "module/objects/objects.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/numeric.h"

namespace emfsrc {

namespace {

// A Bézier is drawn as at most this many line pieces, one for each few output units of its
// control polygon: the points a record makes stay in proportion to its bytes.
constexpr u32 kMaxBezierPieces = 16;
constexpr double kUnitsPerBezierPiece = 4;
// A four-Bézier ellipse's control distance, for a quarter of a unit circle.
constexpr double kKappa = 0.5522847498307936;

constexpr u32 kUnitDisplay = 1, kUnitPixel = 2, kUnitPoint = 3, kUnitInch = 4, kUnitDocument = 5, kUnitMillimetre = 6;

double unitFactor(u32 unit, double dpi) {
    switch (unit) {
    case kUnitPoint: return dpi / 72;
    case kUnitInch: return dpi;
    case kUnitDocument: return dpi / 300;
    case kUnitMillimetre: return dpi / 25.4;
    case kUnitDisplay:
    case kUnitPixel:
    default: return 1;
    }
}

u32 grow(EmfSource* source, void** block, u32* capacity, u32 needed, u32 itemBytes) {
    if (needed <= *capacity) return 1;
    u32 next = *capacity ? *capacity : 16;
    while (next < needed) {
        if (next > UINT32_MAX / 2 / itemBytes) return 0;
        next *= 2;
    }
    HostServices* host = hostOf(source);
    void* moved = *block ? host->resize(host, *block, next * itemBytes) : host->allocate(host, next * itemBytes);
    if (!moved) return 0;
    *block = moved;
    *capacity = next;
    return 1;
}

}  // namespace

u32 PlusData::u32le() {
    if (!has(4)) {
        failed_ = true;
        at_ = size_;
        return 0;
    }
    const u32 v = readU32(data_ + at_);
    at_ += 4;
    return v;
}

i32 PlusData::i16le() {
    if (!has(2)) {
        failed_ = true;
        at_ = size_;
        return 0;
    }
    const i32 v = readS16(data_ + at_);
    at_ += 2;
    return v;
}

u8 PlusData::byte() {
    if (!has(1)) {
        failed_ = true;
        return 0;
    }
    return data_[at_++];
}

double PlusData::f32() {
    if (!has(4)) {
        failed_ = true;
        at_ = size_;
        return 0;
    }
    const double v = readFloat(source_, data_ + at_);
    at_ += 4;
    return v;
}

double PlusData::relative() {
    const u8 first = byte();
    if (first & 0x80) {
        const i32 wide = (i32(first & 0x7F) << 8) | byte();
        return wide >= 0x4000 ? wide - 0x8000 : wide;
    }
    return first >= 0x40 ? i32(first) - 0x80 : first;
}

bool PlusData::skip(u32 n) {
    if (!has(n)) {
        failed_ = true;
        at_ = size_;
        return false;
    }
    at_ += n;
    return true;
}

PlusPoint plusToOutputExact(const EmfSource* source, PlusPoint p) {
    const PlusState& s = source->plus;
    const double* m = s.world.m;
    const double x = m[0] * p.x + m[2] * p.y + m[4], y = m[1] * p.x + m[3] * p.y + m[5];
    const double devX = x * unitFactor(s.pageUnit, s.dpiX) * s.pageScale;
    const double devY = y * unitFactor(s.pageUnit, s.dpiY) * s.pageScale;
    // Device y turned over within the page frame, as GDI drawing is.
    const Rect& frame = source->head.params->pageFrame;
    PlusPoint out{devX, double(frame.top) + double(frame.bottom) - devY};
    placeExact(source, &out.x, &out.y);
    return out;
}

PlusMatrix plusWorldForOutput(const EmfSource* source, const double (&placed)[6]) {
    // plusToOutputExact is x -> kx x, y -> (top + bottom) - ky y after the world transform; the
    // world transform that lands p on a(p) undoes that after a.
    const PlusState& s = source->plus;
    const double kx = unitFactor(s.pageUnit, s.dpiX) * s.pageScale, ky = unitFactor(s.pageUnit, s.dpiY) * s.pageScale;
    const Rect& frame = source->head.params->pageFrame;
    const double turn = double(frame.top) + double(frame.bottom);
    if (!(kx != 0) || !(ky != 0)) return s.world;
    // The placement of a picture drawn inside another comes last; undone first.
    PlusMatrix target{{placed[0], placed[1], placed[2], placed[3], placed[4], placed[5]}};
    if (source->placement.placed) {
        const double* n = source->placement.inverse;
        target = plusCompose(target, PlusMatrix{{n[0], n[1], n[2], n[3], n[4], n[5]}});
    }
    const double* a = target.m;
    return PlusMatrix{{a[0] / kx, -a[1] / ky, a[2] / kx, -a[3] / ky, a[4] / kx, (turn - a[5]) / ky}};
}

void pageCorners(const EmfSource* source, Point (&corners)[4]) {
    const Rect& f = source->head.params->pageFrame;
    corners[0] = placedPoint(source, f.left, f.top);
    corners[1] = placedPoint(source, f.right, f.top);
    corners[2] = placedPoint(source, f.right, f.bottom);
    corners[3] = placedPoint(source, f.left, f.bottom);
}

Point plusToOutput(const EmfSource* source, PlusPoint p) {
    const PlusPoint q = plusToOutputExact(source, p);
    return Point{roundToWhole(q.x), roundToWhole(q.y)};
}

double plusLineScale(const EmfSource* source) {
    const PlusState& s = source->plus;
    const double* m = s.world.m;
    const double area = std::fabs(m[0] * m[3] - m[1] * m[2]);
    const double placed = source->placement.placed ? source->placement.scale : 1.0;
    return std::sqrt(area) * unitFactor(s.pageUnit, s.dpiX) * s.pageScale * placed;
}

double plusUnitScale(const EmfSource* source, u32 unit) {
    return unitFactor(unit, source->plus.dpiX);
}

namespace {

// Figure blocks up to these sizes are left spare for the next record; larger ones go back.
constexpr u32 kSparePoints = 8192, kSpareFigures = 1024;

void freeFigureBlocks(EmfSource* source, Point* points, u32* starts, u32* closed) {
    HostServices* host = hostOf(source);
    if (points) host->free(host, points);
    if (starts) host->free(host, starts);
    if (closed) host->free(host, closed);
}

}  // namespace

PlusFigures::PlusFigures(EmfSource* owner) : source(owner) {
    PlusSpareFigures& spare = source->plus.spareFigures;
    points = spare.points;
    starts = spare.starts;
    closed = spare.closed;
    pointCapacity = spare.pointCapacity;
    figureCapacity = spare.figureCapacity;
    spare = PlusSpareFigures{};
}

PlusFigures::~PlusFigures() {
    PlusSpareFigures& spare = source->plus.spareFigures;
    // Figures made while others were being drawn (a line cap's, say) find the spare taken.
    const bool spareTaken = spare.points || spare.starts || spare.closed;
    if (!spareTaken && pointCapacity <= kSparePoints && figureCapacity <= kSpareFigures) {
        spare = PlusSpareFigures{points, starts, closed, pointCapacity, figureCapacity};
        return;
    }
    freeFigureBlocks(source, points, starts, closed);
}

void releaseSpareFigures(EmfSource* source) {
    PlusSpareFigures& spare = source->plus.spareFigures;
    freeFigureBlocks(source, spare.points, spare.starts, spare.closed);
    spare = PlusSpareFigures{};
}

PlusPoint readPlusPoint(PlusData& d, u32 flags, PlusPoint last) {
    if (flags & plus::kRelativeFlag) {
        const double dx = d.relative(), dy = d.relative();
        return PlusPoint{last.x + dx, last.y + dy};
    }
    if (flags & plus::kCompressedFlag) return PlusPoint{double(d.i16le()), double(d.i16le())};
    return PlusPoint{d.f32(), d.f32()};
}

u32 startFigure(EmfSource* source, PlusFigures& f) {
    u32 capacity = f.figureCapacity;
    void* starts = f.starts;
    if (!grow(source, &starts, &capacity, f.figureCount + 1, 4)) return 0;
    f.starts = static_cast<u32*>(starts);
    capacity = f.figureCapacity;
    void* closed = f.closed;
    if (!grow(source, &closed, &capacity, f.figureCount + 1, 4)) return 0;
    f.closed = static_cast<u32*>(closed);
    f.figureCapacity = capacity;
    f.starts[f.figureCount] = f.pointCount;
    f.closed[f.figureCount] = 0;
    ++f.figureCount;
    return 1;
}

u32 addPoint(EmfSource* source, PlusFigures& f, Point p) {
    if (f.pointCount >= f.pointLimit) {
        f.overflowed = true;
        return 1;
    }
    if (f.figureCount == 0 && !startFigure(source, f)) return 0;
    void* points = f.points;
    if (!grow(source, &points, &f.pointCapacity, f.pointCount + 1, sizeof(Point))) return 0;
    f.points = static_cast<Point*>(points);
    f.points[f.pointCount++] = p;
    return 1;
}

void closeFigure(PlusFigures& f) {
    if (f.figureCount > 0) f.closed[f.figureCount - 1] = 1;
}

namespace {

Point rounded(PlusPoint p) {
    return Point{roundToWhole(p.x), roundToWhole(p.y)};
}

// The length from a to b, points of whole units: their squares are exact below 2^26, and so is
// the square root of their sum.
double sideLength(Point a, Point b) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    constexpr double kExactSquares = 67108864.0;  // 2^26
    if (std::fabs(dx) < kExactSquares && std::fabs(dy) < kExactSquares) return std::sqrt(dx * dx + dy * dy);
    return std::hypot(dx, dy);
}

// The weights of a Bézier's control points at t = k / pieces for its inner points, made once for
// every number of pieces by the arithmetic the points would take one at a time: row `pieces`
// starts at element (pieces - 1) (pieces - 2) / 2 and holds pieces - 1 entries.
struct BezierWeights {
    double w0, w1, w2, w3;
};

constexpr std::size_t kWeightRows = std::size_t{kMaxBezierPieces - 1} * kMaxBezierPieces / 2;

constexpr std::array<BezierWeights, kWeightRows> bezierWeightTable() {
    std::array<BezierWeights, kWeightRows> table{};
    std::size_t at = 0;
    for (u32 pieces = 2; pieces <= kMaxBezierPieces; ++pieces) {
        for (u32 k = 1; k < pieces; ++k) {
            const double t = double(k) / pieces, u = 1 - t;
            table[at++] = {u * u * u, 3 * u * u * t, 3 * u * t * t, t * t * t};
        }
    }
    return table;
}

constexpr std::array<BezierWeights, kWeightRows> kBezierWeights = bezierWeightTable();

// The curve point of weights w, rounded as `rounded` rounds.
Point weightedPoint(const BezierWeights& w, PlusPoint a, PlusPoint b, PlusPoint c, PlusPoint d) {
    return rounded(PlusPoint{w.w0 * a.x + w.w1 * b.x + w.w2 * c.x + w.w3 * d.x,
                             w.w0 * a.y + w.w1 * b.y + w.w2 * c.y + w.w3 * d.y});
}

#if EMFSRC_PAIRED_DOUBLES
// The same with x and y worked side by side, each lane doing the scalar operations in the same
// order. False, with nothing written, where a lane lies outside the range in which truncation
// rounds as `rounded` does (or is NaN): the scalar form then takes the point.
bool pairedWeightedPoint(const BezierWeights& w, __m128d a, __m128d b, __m128d c, __m128d d, Point* out) {
    __m128d v = _mm_mul_pd(_mm_set1_pd(w.w0), a);
    v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(w.w1), b));
    v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(w.w2), c));
    v = _mm_add_pd(v, _mm_mul_pd(_mm_set1_pd(w.w3), d));
    const __m128d shifted = _mm_add_pd(v, _mm_set1_pd(0.5));
    const __m128d inRange = _mm_and_pd(_mm_cmplt_pd(shifted, _mm_set1_pd(2147483648.0)),
                                       _mm_cmpgt_pd(shifted, _mm_set1_pd(-2147483648.0)));
    if (_mm_movemask_pd(inRange) != 3) return false;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out), _mm_cvttpd_epi32(shifted));
    return true;
}
#endif

}  // namespace

u32 addBezier(EmfSource* source, PlusFigures& f, PlusPoint p0, PlusPoint p1, PlusPoint p2, PlusPoint p3) {
    // The world, page and placement maps are affine, so the curve's points are its control
    // points' images weighted alike: four points are mapped, not one for each piece.
    const PlusPoint a = plusToOutputExact(source, p0), b = plusToOutputExact(source, p1),
                    c = plusToOutputExact(source, p2), d = plusToOutputExact(source, p3);
    const Point ra = rounded(a), rb = rounded(b), rc = rounded(c), rd = rounded(d);
    const double length = sideLength(ra, rb) + sideLength(rb, rc) + sideLength(rc, rd);
    double wanted = std::ceil(length / kUnitsPerBezierPiece);
    if (!(wanted >= 1)) wanted = 1;
    const u32 pieces = wanted < kMaxBezierPieces ? static_cast<u32>(wanted) : kMaxBezierPieces;
    // The pieces' ends, the curve's end last, as far as the record's points allow: room for
    // them is made once.
    const u32 room = f.pointLimit > f.pointCount ? std::min(pieces, f.pointLimit - f.pointCount) : 0;
    if (room == 0) {
        f.overflowed = true;
        return 1;
    }
    if (f.figureCount == 0 && !startFigure(source, f)) return 0;
    void* points = f.points;
    if (!grow(source, &points, &f.pointCapacity, f.pointCount + room, sizeof(Point))) return 0;
    f.points = static_cast<Point*>(points);
    Point* out = f.points + f.pointCount;
    const BezierWeights* w = kBezierWeights.data() + std::size_t{pieces - 1} * (pieces - 2) / 2;
    const u32 inner = std::min(room, pieces - 1);
#if EMFSRC_PAIRED_DOUBLES
    const __m128d pa = _mm_set_pd(a.y, a.x), pb = _mm_set_pd(b.y, b.x), pc = _mm_set_pd(c.y, c.x),
                  pd = _mm_set_pd(d.y, d.x);
    for (u32 k = 0; k < inner; ++k) {
        if (!pairedWeightedPoint(w[k], pa, pb, pc, pd, &out[k])) out[k] = weightedPoint(w[k], a, b, c, d);
    }
#else
    for (u32 k = 0; k < inner; ++k) out[k] = weightedPoint(w[k], a, b, c, d);
#endif
    if (room == pieces) out[inner] = rd;
    f.pointCount += room;
    if (room < pieces) f.overflowed = true;
    return 1;
}

u32 addEllipse(EmfSource* source, PlusFigures& f, double x, double y, double w, double h) {
    const double cx = x + w / 2, cy = y + h / 2, rx = w / 2, ry = h / 2;
    const double kx = rx * kKappa, ky = ry * kKappa;
    if (!startFigure(source, f) || !addPoint(source, f, plusToOutput(source, {cx + rx, cy}))) return 0;
    const PlusPoint q[13] = {{cx + rx, cy},      {cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry},
                             {cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy},      {cx - rx, cy - ky},
                             {cx - kx, cy - ry}, {cx, cy - ry},      {cx + kx, cy - ry}, {cx + rx, cy - ky},
                             {cx + rx, cy}};
    for (u32 k = 0; k < 12; k += 3) {
        if (!addBezier(source, f, q[k], q[k + 1], q[k + 2], q[k + 3])) return 0;
    }
    closeFigure(f);
    return 1;
}

u32 addArc(EmfSource* source, PlusFigures& f, const double r[4], double start, double sweep, bool pie) {
    constexpr u32 kMaxArcPieces = 64;
    if (!std::isfinite(start) || !std::isfinite(sweep)) return 1;
    sweep = std::fmax(-360, std::fmin(360, sweep));
    const double cx = r[0] + r[2] / 2, cy = r[1] + r[3] / 2, rx = r[2] / 2, ry = r[3] / 2;
    // Pieces by the arc's length in output units, as for Béziers.
    const double length = std::fabs(sweep) / 360 * 2 * kPi * std::fmax(std::fabs(rx), std::fabs(ry)) * plusLineScale(source);
    double wanted = std::ceil(length / kUnitsPerBezierPiece);
    if (!(wanted >= 2)) wanted = 2;
    const u32 pieces = wanted < kMaxArcPieces ? static_cast<u32>(wanted) : kMaxArcPieces;
    if (!startFigure(source, f)) return 0;
    if (pie && !addPoint(source, f, plusToOutput(source, {cx, cy}))) return 0;
    for (u32 k = 0; k <= pieces; ++k) {
        const double angle = (start + sweep * k / pieces) * kPi / 180;
        // The point of the ellipse in that direction.
        const double t = std::atan2(rx * std::sin(angle), ry * std::cos(angle));
        if (!addPoint(source, f, plusToOutput(source, {cx + rx * std::cos(t), cy + ry * std::sin(t)}))) return 0;
        if (f.overflowed) return 1;
    }
    if (pie) closeFigure(f);
    return 1;
}

u32 addPath(EmfSource* source, PlusFigures& f, const u8* path, u32 size, bool* usable) {
    constexpr u32 kRunLengthTypes = 0x1000;
    constexpr u32 kStart = 0, kLine = 1, kBezier = 3, kCloses = 0x80;
    PlusData d(source, path, size);
    d.u32le();  // version
    const u32 count = d.u32le(), flags = d.u32le();
    *usable = false;
    if (d.failed()) return 1;
    // Every point takes two bytes at least (a relative one), so the count is bounded by the
    // bytes, and so is what is allocated for it.
    if (count > d.left() / 2) return 1;
    *usable = true;
    if (count == 0) return 1;
    // Each three points make one at least: a path the budget cannot hold is not decoded.
    if (count / 3 > f.pointLimit - f.pointCount) {
        f.overflowed = true;
        return 1;
    }
    HostServices* host = hostOf(source);
    OwnedBlock block(host, host->allocate(host, count * sizeof(PlusPoint)));
    OwnedBlock typeBlock(host, host->allocate(host, count));
    if (!block || !typeBlock) return 0;
    PlusPoint* points = block.as<PlusPoint>();
    u8* types = typeBlock.as<u8>();
    PlusPoint last{0, 0};
    for (u32 k = 0; k < count; ++k) {
        last = readPlusPoint(d, flags, last);
        points[k] = last;
    }
    if (flags & kRunLengthTypes) {
        for (u32 k = 0; k < count;) {
            const u8 run = d.byte() & 0x3F, type = d.byte();
            if (d.failed() || run == 0) break;
            for (u32 r = 0; r < run && k < count; ++r) types[k++] = type;
        }
    } else {
        for (u32 k = 0; k < count; ++k) types[k] = d.byte();
    }
    if (d.failed()) {
        *usable = false;  // a path its data does not hold is drawn as nothing
        return 1;
    }

    for (u32 k = 0; k < count; ++k) {
        const u32 type = types[k] & 0x0F;
        if (type == kStart || f.figureCount == 0 || f.closed[f.figureCount - 1]) {
            if (!startFigure(source, f) || !addPoint(source, f, plusToOutput(source, points[k]))) return 0;
        } else if (type == kBezier && k + 2 < count) {
            if (!addBezier(source, f, points[k - 1], points[k], points[k + 1], points[k + 2])) return 0;
            k += 2;
        } else if (type == kLine || type == kBezier) {
            if (!addPoint(source, f, plusToOutput(source, points[k]))) return 0;
        }
        if (types[k] & kCloses) closeFigure(f);
        if (f.overflowed) return 1;
    }
    return 1;
}

namespace {

u32 pathPointsOf(const PlusObject& path) {
    return path.size >= 8 ? readU32(path.data + 4) : 0;
}

// Whether kept figures were flattened under the transforms in force. Bit for bit: the same
// numbers flatten alike, whatever they are.
bool keptUnderTransforms(const EmfSource* source, const PlusKeptPath& k) {
    const PlusState& s = source->plus;
    const Placement& p = source->placement;
    return std::memcmp(k.world.m, s.world.m, sizeof k.world.m) == 0 && k.pageUnit == s.pageUnit &&
           std::memcmp(&k.pageScale, &s.pageScale, sizeof(double)) == 0 &&
           std::memcmp(&k.dpiX, &s.dpiX, sizeof(double)) == 0 && std::memcmp(&k.dpiY, &s.dpiY, sizeof(double)) == 0 &&
           k.placed == p.placed && std::memcmp(k.placement, p.m, sizeof k.placement) == 0;
}

// Swaps the figures' blocks and counts with the kept ones.
void swapFigures(PlusKeptPath& k, PlusFigures& f) {
    std::swap(k.points, f.points);
    std::swap(k.starts, f.starts);
    std::swap(k.closed, f.closed);
    std::swap(k.pointCount, f.pointCount);
    std::swap(k.pointCapacity, f.pointCapacity);
    std::swap(k.figureCount, f.figureCount);
    std::swap(k.figureCapacity, f.figureCapacity);
}

}  // namespace

bool takeKeptPath(EmfSource* source, const PlusObject& path, PlusFigures& f) {
    PlusKeptPath& k = source->plus.keptPath;
    // A path with more points than a record may make overflows before it is flattened.
    if (k.serial == 0 || k.serial != path.serial || f.pointCount != 0 || f.figureCount != 0 ||
        k.pathPoints / 3 > f.pointLimit || k.pointCount > f.pointLimit || !keptUnderTransforms(source, k)) {
        return false;
    }
    swapFigures(k, f);
    k.serial = 0;
    return true;
}

void keepPath(EmfSource* source, const PlusObject& path, PlusFigures& f) {
    releaseKeptPath(source);
    PlusState& s = source->plus;
    PlusKeptPath& k = s.keptPath;
    swapFigures(k, f);  // f now holds nothing: the kept ones were released
    k.serial = path.serial;
    k.pathPoints = pathPointsOf(path);
    k.world = s.world;
    k.pageUnit = s.pageUnit;
    k.pageScale = s.pageScale;
    k.dpiX = s.dpiX;
    k.dpiY = s.dpiY;
    k.placed = source->placement.placed;
    std::memcpy(k.placement, source->placement.m, sizeof k.placement);
}

void releaseKeptPath(EmfSource* source) {
    PlusKeptPath& k = source->plus.keptPath;
    freeFigureBlocks(source, k.points, k.starts, k.closed);
    k = PlusKeptPath{};
}

namespace {

// The fill attributes of a hatch in the colour over its background, for the next figure.
u32 emitHatchFill(EmfSource* source, Rgb colour, const PlusHatch& hatch) {
    constexpr u32 kTransparent = 1, kOpaque = 2;
    DrawState& s = source->state;
    const Rgb keptBackground = s.saved.bkColor;
    const u32 keptMode = s.saved.bkMode;
    s.saved.bkColor = hatch.background;
    s.saved.bkMode = hatch.opaque ? kOpaque : kTransparent;
    lendPen(source, PS_NULL, 0, colour);
    lendBrush(source, BS_HATCHED, colour, hatch.style);
    const u32 ok = emitFillAttr(source);
    s.saved.bkColor = keptBackground;
    s.saved.bkMode = keptMode;
    // The GDI records' own fill goes out again before they draw.
    s.fillAttrDirty = 1;
    s.solidFillInForce = 0;
    return ok;
}

}  // namespace

// Figures of fewer than three points fill nothing.
u32 fillFigures(EmfSource* source, const PlusFigures& f, Rgb colour, const PlusHatch* hatch) {
    const auto bounds = [&f](u32 i, u32* begin, u32* end) {
        *begin = f.starts[i];
        *end = i + 1 < f.figureCount ? f.starts[i + 1] : f.pointCount;
        return *end - *begin >= 3;
    };
    // One polygon of all the figures, so that holes stay holes: each figure closed, and each
    // after the first followed by the first one's first point. Every joining edge is walked
    // once each way, which changes no point's even-odd count.
    std::uint64_t total = 0;
    u32 filled = 0, first = 0;
    for (u32 i = 0, begin = 0, end = 0; i < f.figureCount; ++i) {
        if (!bounds(i, &begin, &end)) continue;
        if (filled++ == 0) first = begin;
        total += end - begin + 2;
    }
    if (filled == 0) return 1;
    if (!(hatch ? emitHatchFill(source, colour, *hatch) : emitSolidFill(source, colour))) return 0;
    if (filled == 1) {
        u32 begin = 0, end = 0;
        for (u32 i = 0; i < f.figureCount; ++i) {
            if (bounds(i, &begin, &end)) break;
        }
        return queuePolygon(source, f.points + begin, end - begin);
    }
    if (total > kMaxPointListCount) return 1;
    HostServices* host = hostOf(source);
    OwnedObject polygon(source, GO_POLYGON);
    if (!polygon) return 0;
    PointList* list = host->createPointList(host, static_cast<u32>(total - 1));
    if (!list) return 0;
    polygon.as<GoPolygon>()->points = list;
    Point* out = pointsOf(list);
    const Point anchor = f.points[first];
    u32 k = 0;
    for (u32 i = 0, begin = 0, end = 0; i < f.figureCount; ++i) {
        if (!bounds(i, &begin, &end)) continue;
        std::memcpy(out, f.points + begin, (end - begin) * sizeof(Point));
        out += end - begin;
        *out++ = f.points[begin];
        if (k++ > 0) *out++ = anchor;
    }
    return appendToQueue(source, polygon);
}

u32 strokeFigures(EmfSource* source, const PlusFigures& f, const PlusPen& pen) {
    HostServices* host = hostOf(source);
    DrawState& s = source->state;
    OwnedObject attr(source, GO_LINE_ATTR);
    if (!attr) return 0;
    GoLineAttr* line = attr.as<GoLineAttr>();
    line->style = pen.style;
    line->penShape = pen.shape;
    // Widths go out in logical units of the GDI mapping in force.
    const double* m = s.saved.mappingMatrix.element;
    const double unit = std::sqrt(std::fabs(m[0] * m[4] - m[1] * m[3]));
    const double width = unit > 0 ? pen.width / unit : pen.width;
    line->width = width >= 1 ? roundToWhole(width) : 1;
    line->colour = pen.colour;
    if (!appendToQueue(source, attr)) return 0;
    // The GDI records' own pen goes out again before they draw.
    s.lineAttrDirty = 1;
    for (u32 i = 0; i < f.figureCount; ++i) {
        const u32 begin = f.starts[i], end = i + 1 < f.figureCount ? f.starts[i + 1] : f.pointCount;
        const u32 n = end - begin, total = n + (f.closed[i] && n > 2 ? 1 : 0);
        if (n < 2) continue;
        OwnedObject polyline(source, GO_POLYLINE);
        if (!polyline) return 0;
        PointList* list = host->createPointList(host, total);
        if (!list) return 0;
        polyline.as<GoPolyline>()->points = list;
        Point* out = pointsOf(list);
        std::memcpy(out, f.points + begin, n * sizeof(Point));
        if (total > n) out[n] = f.points[begin];
        if (!appendToQueue(source, polyline)) return 0;
    }
    return 1;
}

}  // namespace emfsrc
