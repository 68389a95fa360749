// EMR_GRADIENTFILL: rectangle and triangle gradients as solid bands and flat triangles, or, for
// hosts granted EMFSRC_EXT_GRADIENTS, as smooth gradient objects (smooth_gradients.cpp).
#include <cmath>
#include <cstdint>

#include "module/geometry/geometry.h"
#include "module/geometry/gradient_items.h"
#include "module/geometry/solid_pieces.h"
#include "module/host/extensions.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/numeric.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

// rclBounds, nVer, nTri, ulMode before the vertices.
constexpr u32 kGradientFixedBytes = 28;
// A TRIVERTEX read as four u32: x, y, Red | Green << 16, Blue | Alpha << 16.
constexpr u32 kVertexWords = 4;
// ulMode: GRADIENT_FILL_RECT_H, GRADIENT_FILL_RECT_V (1, the vertical bands) or GRADIENT_FILL_TRIANGLE.
constexpr u32 GRADIENT_FILL_RECT_H = 0;
constexpr u32 GRADIENT_FILL_TRIANGLE = 2;
// Pieces (polygons, or gradient objects) one record makes at most. Each item gets an equal
// share of what is left; a gradient finer than its share is drawn in coarser steps, and items
// beyond the budget (more than this many in one record) are left out.
constexpr u32 kMaxGradientPolygons = 4096;
// What the pieces of a whole file may number: kGradientStartPieces, and one more for each
// kGradientBytesPerPiece bytes the file has given so far. A piece costs a few hundred bytes of
// output, so many small gradient records make output in proportion to the file's size, as every
// other record does, and not 4096 pieces each.
constexpr std::uint64_t kGradientStartPieces = 1024;
constexpr std::uint64_t kGradientBytesPerPiece = 8;

using Colour = GradientColour3;
using Vertex = GradientVertex;

Vertex vertexAt(const u32* words, u32 index) {
    const u32* w = words + std::size_t{index} * kVertexWords;
    // The channels are 16-bit; their high bytes are the 8-bit colour.
    return Vertex{Point{static_cast<i32>(w[0]), static_cast<i32>(w[1])},
                  Colour{{double((w[2] & 0xFFFF) >> 8), double(w[2] >> 24), double((w[3] & 0xFFFF) >> 8)}}};
}

Spot mapped(EmfSource* source, i32 x, i32 y) {
    Point p{x, y};
    mapPoint(source, &p);
    return Spot{double(p.x), double(p.y)};
}

u8 channel(double v) {
    i32 r = roundToWhole(v);
    return static_cast<u8>(r < 0 ? 0 : r > 255 ? 255 : r);
}

// Colour at barycentric weights (1 - u - v, u, v) of three colours.
Rgb blend(const Colour& a, const Colour& b, const Colour& c, double u, double v) {
    double w = 1 - u - v;
    return Rgb{channel(a.c[0] * w + b.c[0] * u + c.c[0] * v), channel(a.c[1] * w + b.c[1] * u + c.c[1] * v),
               channel(a.c[2] * w + b.c[2] * u + c.c[2] * v)};
}

// Pieces along a run: one per colour step or per output unit, whichever gives fewer, at least
// one, at most `limit`.
u32 piecesFor(double steps, double length, u32 limit) {
    double n = std::ceil(std::fmin(steps, length));
    if (!(n >= 1)) n = 1;
    return n < limit ? static_cast<u32>(n) : limit;
}

u32 queueSolidPiece(EmfSource* source, Rgb colour, const Point* points, u32 count) {
    return emitSolidFill(source, colour) && queuePolygon(source, points, count);
}

// A rectangle between the vertices' points, its colour running from a to b along x
// (horizontal) or y, in bands.
u32 drawRectGradient(EmfSource* source, const Vertex& a, const Vertex& b, bool horizontal, u32 limit, u32* used) {
    Spot p00 = mapped(source, a.logical.x, a.logical.y), p10 = mapped(source, b.logical.x, a.logical.y);
    Spot p01 = mapped(source, a.logical.x, b.logical.y), p11 = mapped(source, b.logical.x, b.logical.y);
    Spot run = horizontal ? Spot{p10.x - p00.x, p10.y - p00.y} : Spot{p01.x - p00.x, p01.y - p00.y};
    u32 n = piecesFor(stepsBetween(a.colour, b.colour), std::hypot(run.x, run.y), limit);
    for (u32 i = 0; i < n; ++i) {
        double t0 = double(i) / n, t1 = double(i + 1) / n;
        Point band[4];
        if (horizontal) {
            band[0] = whole(lerp(p00, p10, t0)), band[1] = whole(lerp(p00, p10, t1));
            band[2] = whole(lerp(p01, p11, t1)), band[3] = whole(lerp(p01, p11, t0));
        } else {
            band[0] = whole(lerp(p00, p01, t0)), band[1] = whole(lerp(p10, p11, t0));
            band[2] = whole(lerp(p10, p11, t1)), band[3] = whole(lerp(p00, p01, t1));
        }
        double t = (i + 0.5) / n;
        if (!queueSolidPiece(source, blend(a.colour, b.colour, b.colour, t, 0), band, 4)) return 0;
    }
    *used = n;
    return 1;
}

// A triangle cut into n x n flat triangles along its edges, each in the colour at its centroid.
u32 drawTriangleGradient(EmfSource* source, const Vertex& a, const Vertex& b, const Vertex& c, u32 limit,
                         u32* used) {
    Spot pa = mapped(source, a.logical.x, a.logical.y), pb = mapped(source, b.logical.x, b.logical.y);
    Spot pc = mapped(source, c.logical.x, c.logical.y);
    double longest = std::fmax(std::hypot(pb.x - pa.x, pb.y - pa.y),
                               std::fmax(std::hypot(pc.x - pa.x, pc.y - pa.y), std::hypot(pc.x - pb.x, pc.y - pb.y)));
    double steps = std::fmax(stepsBetween(a.colour, b.colour),
                             std::fmax(stepsBetween(a.colour, c.colour), stepsBetween(b.colour, c.colour)));
    u32 n = piecesFor(steps, longest, static_cast<u32>(std::sqrt(double(limit))));
    // The point at (u, v) = (i / n, j / n) of the edges from a to b and from a to c.
    auto at = [&](u32 i, u32 j) {
        double u = double(i) / n, v = double(j) / n;
        return whole(Spot{pa.x + (pb.x - pa.x) * u + (pc.x - pa.x) * v, pa.y + (pb.y - pa.y) * u + (pc.y - pa.y) * v});
    };
    for (u32 j = 0; j < n; ++j) {
        for (u32 i = 0; i + j < n; ++i) {
            const Point up[3] = {at(i, j), at(i + 1, j), at(i, j + 1)};
            Rgb upColour = blend(a.colour, b.colour, c.colour, (i + 1.0 / 3) / n, (j + 1.0 / 3) / n);
            if (!queueSolidPiece(source, upColour, up, 3)) return 0;
            if (i + j + 1 < n) {
                const Point down[3] = {at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)};
                Rgb downColour = blend(a.colour, b.colour, c.colour, (i + 2.0 / 3) / n, (j + 2.0 / 3) / n);
                if (!queueSolidPiece(source, downColour, down, 3)) return 0;
            }
        }
    }
    *used = n * n;
    return 1;
}

}  // namespace

u32 gradientPiecesLeft(EmfSource* source) {
    const DrawState& s = source->state;
    const std::uint64_t earned = kGradientStartPieces + source->streamBytesRead / kGradientBytesPerPiece;
    const std::uint64_t left = earned > s.gradientPiecesMade ? earned - s.gradientPiecesMade : 0;
    return left < kMaxGradientPolygons ? static_cast<u32>(left) : kMaxGradientPolygons;
}

Spot mappedSpot(EmfSource* source, Point logical) {
    return mapped(source, logical.x, logical.y);
}

double stepsBetween(const GradientColour3& a, const GradientColour3& b) {
    double most = 0;
    for (int k = 0; k < 3; ++k) most = std::fmax(most, std::fabs(a.c[k] - b.c[k]));
    return most;
}

u32 handleGradientFill(EmfSource* source) {
    const u8* body = requireBody(source, kGradientFixedBytes);
    if (!body) return 0;
    const u32 nVer = readU32(body + 16), nTri = readU32(body + 20), ulMode = readU32(body + 24);
    consumeBody(source, kGradientFixedBytes);
    if (ulMode > GRADIENT_FILL_TRIANGLE) return 1;  // no gradient of that kind: nothing drawn
    const u32 indicesPerItem = ulMode == GRADIENT_FILL_TRIANGLE ? 3 : 2;
    if (nVer > UINT32_MAX / kVertexWords || nTri > UINT32_MAX / indicesPerItem) return 0;
    if (nVer == 0 || nTri == 0) return 1;

    HostServices* host = hostOf(source);
    OwnedBlock vertices(host, readU32Array(source, nVer * kVertexWords));
    if (!vertices) return 0;
    OwnedBlock items(host, readU32Array(source, nTri * indicesPerItem));
    if (!items) return 0;
    const u32* v = vertices.as<u32>();
    const u32* index = items.as<u32>();

    const bool smooth = (source->extensions & EMFSRC_EXT_GRADIENTS) != 0;
    const u32 recordPieces = gradientPiecesLeft(source);
    u32 budget = recordPieces;
    for (u32 k = 0; k < nTri && budget > 0; ++k) {
        const u32* item = index + std::size_t{k} * indicesPerItem;
        // An item naming a vertex the record does not hold is left out.
        bool known = item[0] < nVer && item[1] < nVer && (indicesPerItem == 2 || item[2] < nVer);
        if (!known) continue;
        u32 share = budget / (nTri - k);
        if (share == 0) share = 1;
        u32 used = 1;
        const bool horizontal = ulMode == GRADIENT_FILL_RECT_H;
        const Vertex a = vertexAt(v, item[0]), b = vertexAt(v, item[1]);
        u32 ok = 0;
        if (indicesPerItem == 3) {
            const Vertex c = vertexAt(v, item[2]);
            ok = smooth ? emitTriangleGradient(source, a, b, c)
                        : drawTriangleGradient(source, a, b, c, share, &used);
        } else {
            ok = smooth ? emitLinearGradient(source, a, b, horizontal)
                        : drawRectGradient(source, a, b, horizontal, share, &used);
        }
        budget -= used;
        source->state.gradientPiecesMade += used;
        if (!ok) return 0;
    }
    return 1;
}

}  // namespace emfsrc
