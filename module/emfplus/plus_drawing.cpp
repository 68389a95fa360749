// The EMF+ drawing records drawn so far: Clear, FillRects, DrawRects, FillPolygon, DrawLines,
// FillEllipse, DrawEllipse, FillPie, DrawPie, DrawArc, DrawBeziers, FillPath, DrawPath,
// DrawCurve, DrawClosedCurve and FillClosedCurve, as filled polygons and polylines, images
// (plus_images.cpp) and
// DrawString (plus_text.cpp). Every other drawing record is counted as not drawn.
#include <cmath>
#include <cstdint>

#include "module/emfplus/plus_parts.h"
#include "module/emfplus/plus_types.h"
#include "module/geometry/solid_pieces.h"
#include "module/record/host_owned.h"

namespace emfsrc {

namespace {

using namespace plus;
// The points the drawing records of a file may make: kStartPoints, and kPointsPerByte more for
// each byte the file has given so far. A path object drawn over and over costs its points each
// time, so without this a few bytes could make unbounded output. One record makes at most
// kMaxRecordPoints.
constexpr std::uint64_t kStartPoints = 65536, kPointsPerByte = 4;
constexpr u32 kMaxRecordPoints = 1u << 20;
constexpr u32 kClosedFlag = 0x2000;      // L: DrawLines joins its last point to its first

// A rectangle x, y, width, height, in 16-bit integers or floats.
void readRect(PlusData& d, bool compressed, double r[4]) {
    for (int k = 0; k < 4; ++k) r[k] = compressed ? double(d.i16le()) : d.f32();
}

// The rectangles of a FillRects or DrawRects record as closed figures.
u32 rectFigures(EmfSource* source, PlusData& d, u32 flags, PlusFigures& f) {
    const u32 count = d.u32le();
    const u32 each = flags & kCompressedFlag ? 8 : 16;
    if (d.failed() || count > d.left() / each) {
        d.fail();
        return 1;
    }
    for (u32 k = 0; k < count; ++k) {
        double r[4];
        readRect(d, flags & kCompressedFlag, r);
        const PlusPoint corners[4] = {{r[0], r[1]}, {r[0] + r[2], r[1]}, {r[0] + r[2], r[1] + r[3]}, {r[0], r[1] + r[3]}};
        if (!startFigure(source, f)) return 0;
        for (const PlusPoint& c : corners) {
            if (!addPoint(source, f, plusToOutput(source, c))) return 0;
        }
        closeFigure(f);
    }
    return 1;
}

u32 pointFigure(EmfSource* source, PlusData& d, u32 flags, PlusFigures& f) {
    const u32 count = d.u32le();
    if (d.failed() || count > d.left() / 2) {
        d.fail();
        return 1;
    }
    if (!startFigure(source, f)) return 0;
    PlusPoint last{0, 0};
    for (u32 k = 0; k < count && !d.failed(); ++k) {
        last = readPlusPoint(d, flags, last);
        if (!addPoint(source, f, plusToOutput(source, last))) return 0;
    }
    return 1;
}

u32 arcFigure(EmfSource* source, PlusData& d, u32 flags, PlusFigures& f, bool pie) {
    const double start = d.f32(), sweep = d.f32();
    double r[4];
    readRect(d, flags & kCompressedFlag, r);
    return d.failed() ? 1 : addArc(source, f, r, start, sweep, pie);
}

// DrawBeziers: a start point, then three points for each segment.
u32 bezierFigure(EmfSource* source, PlusData& d, u32 flags, PlusFigures& f) {
    const u32 count = d.u32le();
    if (d.failed() || count > d.left() / 2 || count < 4) {
        d.fail();
        return 1;
    }
    PlusPoint last = readPlusPoint(d, flags, PlusPoint{0, 0});
    if (!startFigure(source, f) || !addPoint(source, f, plusToOutput(source, last))) return 0;
    for (u32 k = 1; k + 2 < count && !d.failed() && !f.overflowed; k += 3) {
        const PlusPoint c1 = readPlusPoint(d, flags, last);
        const PlusPoint c2 = readPlusPoint(d, flags, c1);
        const PlusPoint end = readPlusPoint(d, flags, c2);
        if (!addBezier(source, f, last, c1, c2, end)) return 0;
        last = end;
    }
    return 1;
}

// DrawCurve, DrawClosedCurve and FillClosedCurve: the cardinal spline through the points, of
// the record's tension, as Béziers: between points i and i + 1, the controls lie a third of the
// tension along the lines through their neighbours. An open curve's ends are their own
// neighbours; DrawCurve draws `segments` pieces from point `offset`.
u32 curveFigure(EmfSource* source, PlusData& d, u32 flags, PlusFigures& f, u32 type) {
    const double tension = d.f32();
    const bool closed = type != kDrawCurve;
    const u32 offset = closed ? 0 : d.u32le();
    const u32 wanted = closed ? 0 : d.u32le();
    const u32 count = d.u32le();
    const bool fits = closed ? count >= 2 : offset < count && wanted >= 1 && wanted <= count - 1 - offset;
    if (d.failed() || count > d.left() / 2 || !fits || !std::isfinite(tension)) {
        d.fail();
        return 1;
    }
    HostServices* host = hostOf(source);
    OwnedBlock block(host, host->allocate(host, count * sizeof(PlusPoint)));
    if (!block) return 0;
    PlusPoint* p = block.as<PlusPoint>();
    PlusPoint last{0, 0};
    for (u32 k = 0; k < count; ++k) last = p[k] = readPlusPoint(d, flags, last);
    if (d.failed()) return 1;
    const auto at = [&](std::int64_t i) {
        const std::int64_t n = count;
        return p[closed ? ((i % n) + n) % n : (i < 0 ? 0 : i >= n ? n - 1 : i)];
    };
    const double a = tension / 3;
    const u32 segments = closed ? count : wanted;
    if (!startFigure(source, f) || !addPoint(source, f, plusToOutput(source, p[offset]))) return 0;
    for (u32 s = 0; s < segments && !f.overflowed; ++s) {
        const std::int64_t i = std::int64_t{offset} + s;
        const PlusPoint p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
        const PlusPoint c1{p1.x + (p2.x - p0.x) * a, p1.y + (p2.y - p0.y) * a};
        const PlusPoint c2{p2.x - (p3.x - p1.x) * a, p2.y - (p3.y - p1.y) * a};
        if (!addBezier(source, f, p1, c1, c2, p2)) return 0;
    }
    if (closed) closeFigure(f);
    return 1;
}

u32 ellipseFigure(EmfSource* source, PlusData& d, u32 flags, PlusFigures& f) {
    double r[4];
    readRect(d, flags & kCompressedFlag, r);
    return d.failed() ? 1 : addEllipse(source, f, r[0], r[1], r[2], r[3]);
}

// The figures of the record, then its fill or its stroke.
u32 draw(EmfSource* source, u32 type, u32 flags, PlusData& d, bool* drawn) {
    PlusFigures f(source);
    PlusState& s = source->plus;
    const std::uint64_t allowed = kStartPoints + kPointsPerByte * source->streamBytesRead;
    const std::uint64_t left = allowed > s.pointsMade ? allowed - s.pointsMade : 0;
    f.pointLimit = left < kMaxRecordPoints ? static_cast<u32>(left) : kMaxRecordPoints;
    // After a record found too few points left, the next ones wait for more of the file: the
    // work of a record that cannot be drawn is spent once for each read of the stream at most.
    if (f.pointLimit == 0 || s.pointsShortAt == source->streamBytesRead + 1) {
        *drawn = false;
        return 1;
    }
    const bool fills = type == kFillRects || type == kFillPolygon || type == kFillEllipse || type == kFillPath ||
                       type == kFillPie || type == kFillClosedCurve;
    Rgb colour{0, 0, 0};
    u32 alpha = 255;
    PlusPen pen{};
    u32 brush = 0;
    if (fills) {
        brush = d.u32le();
        if (d.failed()) return 1;
        // A brush that shows nothing (transparent, or one not drawn yet) draws nothing.
        if (!plusFillColour(source, flags & kColourFlag, brush, &colour, &alpha)) {
            *drawn = false;
            return 1;
        }
    } else {
        const u32 penId = type == kDrawPath ? d.u32le() : flags & 0xFF;
        if (d.failed()) return 1;
        if (!plusPenOf(source, penId, &pen)) {
            *drawn = false;
            return 1;
        }
    }
    u32 ok = 1;
    const PlusObject* path = nullptr;  // a path whose figures f holds, to keep once drawn
    switch (type) {
    case kFillRects:
    case kDrawRects: ok = rectFigures(source, d, flags, f); break;
    case kFillPolygon: ok = pointFigure(source, d, flags, f); break;
    case kDrawLines:
        ok = pointFigure(source, d, flags, f);
        if (flags & kClosedFlag) closeFigure(f);
        break;
    case kFillEllipse:
    case kDrawEllipse: ok = ellipseFigure(source, d, flags, f); break;
    case kFillPie:
    case kDrawPie: ok = arcFigure(source, d, flags, f, true); break;
    case kDrawArc: ok = arcFigure(source, d, flags, f, false); break;
    case kDrawBeziers: ok = bezierFigure(source, d, flags, f); break;
    case kFillClosedCurve:
    case kDrawClosedCurve:
    case kDrawCurve: ok = curveFigure(source, d, flags, f, type); break;
    case kFillPath:
    case kDrawPath: {
        path = plusObjectOf(source, flags & 0xFF, plus::kPath);
        if (!path) {
            *drawn = false;
            return 1;
        }
        if (takeKeptPath(source, *path, f)) break;
        bool usable = true;
        ok = addPath(source, f, path->data, path->size, &usable);
        if (!usable) {
            *drawn = false;
            path = nullptr;
        }
        break;
    }
    default: break;
    }
    if (!ok) return 0;
    if (d.failed()) return 1;
    // A record that would make more points than the file may is not drawn.
    if (f.overflowed) {
        s.pointsShortAt = source->streamBytesRead + 1;
        *drawn = false;
        return 1;
    }
    s.pointsMade += f.pointCount;
    if (!setPlusOpacity(source, fills ? alpha : 255, fills ? 255 : pen.alpha)) return 0;
    const u32 done = fills ? fillWithBrush(source, f, flags & kColourFlag, brush, colour, drawn)
                           : strokeFigures(source, f, pen) && drawPlusLineCaps(source, f, pen);
    if (done && path) keepPath(source, *path, f);
    return done;
}

}  // namespace

u32 drawPlusRecord(EmfSource* source, u32 type, u32 flags, PlusData& d, bool* drawn) {
    switch (type) {
    case kClear: {
        const u32 argb = d.u32le();
        Rgb colour;
        u32 alpha = 255;
        if (d.failed() || !plusFillColour(source, true, argb, &colour, &alpha)) return 1;
        Point page[4];
        pageCorners(source, page);
        return setPlusOpacity(source, alpha, 255) && emitSolidFill(source, colour) && queuePolygon(source, page, 4);
    }
    case kFillRects:
    case kDrawRects:
    case kFillPolygon:
    case kDrawLines:
    case kFillEllipse:
    case kDrawEllipse:
    case kFillPath:
    case kDrawPath:
    case kFillPie:
    case kDrawPie:
    case kDrawArc:
    case kDrawBeziers:
    case kFillClosedCurve:
    case kDrawClosedCurve:
    case kDrawCurve: return draw(source, type, flags, d, drawn);
    case kDrawString: return drawPlusString(source, flags, d, drawn);
    case kDrawDriverString: return drawPlusDriverString(source, flags, d, drawn);
    case kFillRegion: return fillPlusRegion(source, flags, d, drawn);
    case kDrawImage:
    case kDrawImagePoints: return drawPlusImage(source, type, flags, d, drawn);
    default: *drawn = false; return 1;
    }
}

}  // namespace emfsrc
