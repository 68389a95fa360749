// Filling with an EMF+ brush. A hatch brush fills as the GDI hatch it draws like, in its
// foreground over its background (or, for a pattern GDI has none of, in its colours mixed by
// their shares). For a host granted both smooth gradients and clip shapes, a linear gradient
// brush fills as one GO_LINEAR_GRADIENT and a path gradient brush as a fan of
// GO_TRIANGLE_GRADIENTs from its centre to its boundary, either clipped to the figures. Every
// other brush, and a gradient for any other host, fills in its one colour (plusBrushColour).
//
// Of a gradient, its two end colours are drawn (or a preset's first and last), pad beyond its
// ends; blend factors and the tiling wrap modes are not, nor alpha.
#include <cmath>

#include "module/emfplus/plus_parts.h"
#include "module/geometry/gradient_items.h"
#include "module/record/record.h"
#include "module/state/clip_shapes.h"

namespace emfsrc {

namespace {

using namespace plus;

constexpr u32 kHatch = 1, kTexture = 2, kPathGradient = 3, kLinearGradient = 4;
// The tiles of one texture fill, at most.
constexpr u32 kMaxTiles = 4096;
constexpr u32 kDataPath = 0x01, kDataTransform = 0x02, kDataPresetColours = 0x04;
// The points of a path gradient's boundary that get a triangle each, at most.
constexpr u32 kMaxFanPoints = 1024;

GradientColour3 colour3(u32 argb) {
    return GradientColour3{{double((argb >> 16) & 0xFF), double((argb >> 8) & 0xFF), double(argb & 0xFF)}};
}

// The figures' bounding box as four corners.
void boundsOf(const PlusFigures& f, Spot (&corners)[4]) {
    double left = f.points[0].x, right = left, top = f.points[0].y, bottom = top;
    for (u32 k = 1; k < f.pointCount; ++k) {
        left = std::fmin(left, f.points[k].x);
        right = std::fmax(right, f.points[k].x);
        top = std::fmin(top, f.points[k].y);
        bottom = std::fmax(bottom, f.points[k].y);
    }
    corners[0] = Spot{left, top};
    corners[1] = Spot{right, top};
    corners[2] = Spot{right, bottom};
    corners[3] = Spot{left, bottom};
}

Spot spotOf(PlusPoint p) {
    return Spot{p.x, p.y};
}

// LinearGradient data after the type: flags, wrap mode, the rectangle, the two colours, two
// reserved words, then the transform and the preset colours when the flags say.
u32 linearGradient(EmfSource* source, const PlusFigures& f, PlusData& d, bool* usable) {
    const u32 flags = d.u32le();
    d.u32le();  // wrap mode
    const double x = d.f32(), y = d.f32(), w = d.f32(), h = d.f32();
    u32 start = d.u32le(), end = d.u32le();
    d.skip(8);
    PlusMatrix brush{{1, 0, 0, 1, 0, 0}};
    if (flags & kDataTransform) brush = readPlusMatrix(d);
    if (flags & kDataPresetColours) {
        const u32 count = d.u32le();
        // Positions, then colours: the first and the last colour are the ends.
        if (count >= 1 && count <= d.left() / 8) {
            const u8* presets = d.here() + 4 * count;
            start = readU32(presets);
            end = readU32(presets + 4 * (count - 1));
        }
        if (count == 0 || !d.skip(count <= d.left() / 8 ? 8 * count : ~0u)) d.fail();
    }
    if (d.failed() || !plusMatrixFinite(brush) || !std::isfinite(x + y + w + h) || w == 0 || h == 0) {
        *usable = false;
        return 1;
    }
    Spot q00, q10, q01;
    {
        // The brush's own transform before the world transform, while its points are mapped.
        WorldOverride space(source, plusCompose(brush, source->plus.world));
        q00 = spotOf(plusToOutputExact(source, {x, y}));
        q10 = spotOf(plusToOutputExact(source, {x + w, y}));
        q01 = spotOf(plusToOutputExact(source, {x, y + h}));
    }
    // The colour holds along the rectangle's vertical sides: it runs along the part of the
    // horizontal side square to them.
    const Spot along{q10.x - q00.x, q10.y - q00.y}, across{q01.x - q00.x, q01.y - q00.y};
    const double across2 = across.x * across.x + across.y * across.y;
    const double share = across2 > 0 ? (along.x * across.x + along.y * across.y) / across2 : 0;
    const Spot to{q00.x + along.x - across.x * share, q00.y + along.y - across.y * share};
    if (!std::isfinite(to.x + to.y + q00.x + q00.y)) {
        *usable = false;
        return 1;
    }
    Spot corners[4];
    boundsOf(f, corners);
    source->state.gradientPiecesMade += 1;
    return queueLinearGradient(source, q00, to, colour3(start), colour3(end), corners);
}

// PathGradient data after the type: flags, wrap mode, the centre's colour and point, the
// surrounding colours, the boundary (a path, or points), then the transform when the flags say.
u32 pathGradient(EmfSource* source, PlusData& d, bool* usable) {
    const u32 flags = d.u32le();
    d.u32le();  // wrap mode
    const u32 centreColour = d.u32le();
    const double cx = d.f32(), cy = d.f32();
    const u32 colourCount = d.u32le();
    if (d.failed() || colourCount > d.left() / 4) {
        *usable = false;
        return 1;
    }
    const u8* colours = d.here();
    d.skip(4 * colourCount);
    const u32 boundarySize = d.u32le();
    const u8* boundary = d.here();
    const u32 boundaryBytes = flags & kDataPath ? boundarySize : (boundarySize <= d.left() / 8 ? 8 * boundarySize : ~0u);
    if (d.failed() || !d.skip(boundaryBytes)) {
        *usable = false;
        return 1;
    }
    PlusMatrix brush{{1, 0, 0, 1, 0, 0}};
    if (flags & kDataTransform) brush = readPlusMatrix(d);
    if (d.failed() || !plusMatrixFinite(brush) || !std::isfinite(cx + cy)) {
        *usable = false;
        return 1;
    }
    PlusFigures edge(source);
    Point centre;
    {
        WorldOverride space(source, plusCompose(brush, source->plus.world));
        centre = plusToOutput(source, {cx, cy});
        if (flags & kDataPath) {
            bool held = true;
            if (!addPath(source, edge, boundary, boundarySize, &held)) return 0;
            if (!held) edge.pointCount = 0;
        } else {
            PlusData points(source, boundary, boundaryBytes);
            if (!startFigure(source, edge)) return 0;
            for (u32 k = 0; k < boundarySize; ++k) {
                const double px = points.f32(), py = points.f32();
                if (!addPoint(source, edge, plusToOutput(source, {px, py}))) return 0;
            }
        }
    }
    const u32 n = edge.pointCount;
    const u32 budget = gradientPiecesLeft(source);
    if (n < 3 || colourCount == 0 || budget == 0) {
        *usable = false;
        return 1;
    }
    // A boundary longer than the budget is drawn through every step-th point.
    const u32 wanted = n < kMaxFanPoints ? n : kMaxFanPoints;
    const u32 fan = wanted < budget ? wanted : budget;
    const GradientColour3 middle = colour3(centreColour);
    const auto surround = [&](u32 k) {
        const u32 index = static_cast<u32>(std::uint64_t{k} * colourCount / n);
        return colour3(readU32(colours + 4 * (index < colourCount ? index : colourCount - 1)));
    };
    for (u32 i = 0; i < fan; ++i) {
        const u32 a = static_cast<u32>(std::uint64_t{i} * n / fan), b = static_cast<u32>(std::uint64_t{i + 1} * n / fan) % n;
        const Point points[3] = {centre, edge.points[a], edge.points[b]};
        const GradientColour3 ca = surround(a), cb = surround(b);
        if (!queueTriangle(source, points, {&middle, &ca, &cb})) return 0;
    }
    source->state.gradientPiecesMade += fan;
    return 1;
}

// An EMF+ HatchStyle as the GDI hatch it draws like (HS_ 0 … 5), or, for a pattern GDI has
// none of, the share of the pattern that is foreground (0 … 100).
struct HatchLook {
    bool gdi;
    u32 value;
};
HatchLook hatchLookOf(u32 style) {
    constexpr u32 HS_HORIZONTAL = 0, HS_VERTICAL = 1, HS_FDIAGONAL = 2, HS_BDIAGONAL = 3, HS_CROSS = 4, HS_DIAGCROSS = 5;
    // HatchStyle05Percent ... HatchStyle90Percent.
    static constexpr u32 kPercent[12] = {5, 10, 20, 25, 30, 40, 50, 60, 70, 75, 80, 90};
    if (style <= HS_DIAGCROSS) return {true, style};
    if (style >= 6 && style <= 17) return {false, kPercent[style - 6]};
    switch (style) {
    case 18: case 20: case 22: case 30: return {true, HS_FDIAGONAL};  // the downward diagonals
    case 19: case 21: case 23: case 31: return {true, HS_BDIAGONAL};  // the upward ones
    case 24: case 26: case 28: case 33: return {true, HS_VERTICAL};
    case 25: case 27: case 29: case 32: return {true, HS_HORIZONTAL};
    case 43: case 48: return {true, HS_CROSS};                        // dotted and small grids
    case 44: case 46: case 51: return {true, HS_DIAGCROSS};           // diamonds and trellis
    default: return {false, 50};  // confetti, waves, bricks, checkers, ...: about half and half
    }
}

// HatchBrush data after the type: the style, the foreground and the background colour.
u32 hatchFill(EmfSource* source, const PlusFigures& f, PlusData& d, Rgb colour) {
    const u32 style = d.u32le(), fore = d.u32le(), back = d.u32le();
    if (d.failed()) return fillFigures(source, f, colour);
    const Rgb foreground = plusRgb(fore), background = plusRgb(back);
    const bool backShows = (back >> 24) != 0;
    const HatchLook look = hatchLookOf(style);
    if (look.gdi) {
        const PlusHatch hatch{look.value, background, backShows};
        return fillFigures(source, f, foreground, &hatch);
    }
    // A pattern GDI lacks: its two colours mixed by their shares; over a transparent background
    // the foreground alone, as opaque as its share.
    if (!backShows) return setPlusOpacity(source, (fore >> 24) * look.value / 100, 255) && fillFigures(source, f, foreground);
    const auto mix = [&](u32 a, u32 b) { return static_cast<u8>((a * look.value + b * (100 - look.value) + 50) / 100); };
    const Rgb mixed{mix(foreground.red, background.red), mix(foreground.green, background.green),
                    mix(foreground.blue, background.blue)};
    return fillFigures(source, f, mixed);
}

// TextureBrush data after the type: flags, wrap mode, the transform when the flags say, then
// the image. Its tiles, each the whole picture, cover the figures' bounding box from the brush's
// origin on, mirrored every other one by the flipping wrap modes; clamped, the one at the
// origin alone. The fill is clipped to the figures by the caller.
u32 textureFill(EmfSource* source, const PlusFigures& f, PlusData& d, bool* usable) {
    constexpr u32 kTileFlipX = 1, kTileFlipY = 2, kTileFlipXY = 3, kClamp = 4;
    const u32 flags = d.u32le(), wrap = d.u32le();
    PlusMatrix brush{{1, 0, 0, 1, 0, 0}};
    if (flags & kDataTransform) brush = readPlusMatrix(d);
    i32 width = 0, height = 0;
    const u8* image = d.here();
    const u32 size = d.left();
    if (d.failed() || !plusMatrixFinite(brush) || !plusImageSize(image, size, &width, &height)) {
        *usable = false;
        return 1;
    }
    // A tile is the picture at its own size: its pixels at 96 an inch, in world units.
    const PlusState& s = source->plus;
    const double perPixel = (s.dpiX / 96) / (plusUnitScale(source, s.pageUnit) * s.pageScale);
    const double tileWidth = width * perPixel, tileHeight = height * perPixel;
    if (!std::isfinite(tileWidth) || !std::isfinite(tileHeight) || !(tileWidth > 0) || !(tileHeight > 0)) {
        *usable = false;
        return 1;
    }
    WorldOverride space(source, plusCompose(brush, source->plus.world));
    // The bounding box in brush space, through the inverse of brush space to output.
    const PlusPoint o = plusToOutputExact(source, {0, 0}), ex = plusToOutputExact(source, {1, 0}),
                    ey = plusToOutputExact(source, {0, 1});
    const double ax = ex.x - o.x, ay = ex.y - o.y, bx = ey.x - o.x, by = ey.y - o.y, det = ax * by - ay * bx;
    if (!(std::fabs(det) > 1e-12)) {
        *usable = false;
        return 1;
    }
    Spot box[4];
    boundsOf(f, box);
    double uMin = INFINITY, uMax = -INFINITY, vMin = INFINITY, vMax = -INFINITY;
    for (const Spot& c : box) {
        const double px = c.x - o.x, py = c.y - o.y;
        const double u = (px * by - py * bx) / det, v = (py * ax - px * ay) / det;
        uMin = std::fmin(uMin, u), uMax = std::fmax(uMax, u), vMin = std::fmin(vMin, v), vMax = std::fmax(vMax, v);
    }
    double i0 = std::floor(uMin / tileWidth), i1 = std::ceil(uMax / tileWidth);
    double j0 = std::floor(vMin / tileHeight), j1 = std::ceil(vMax / tileHeight);
    if (wrap == kClamp) i0 = j0 = 0, i1 = j1 = 1;
    if (!std::isfinite(i0 + i1 + j0 + j1) || (i1 - i0) * (j1 - j0) > kMaxTiles) {
        *usable = false;
        return 1;
    }
    const double part[4] = {0, 0, double(width), double(height)};
    for (double j = j0; j < j1; ++j) {
        for (double i = i0; i < i1; ++i) {
            const bool flipX = (wrap == kTileFlipX || wrap == kTileFlipXY) && std::fmod(std::fabs(i), 2) == 1;
            const bool flipY = (wrap == kTileFlipY || wrap == kTileFlipXY) && std::fmod(std::fabs(j), 2) == 1;
            const double left = (flipX ? i + 1 : i) * tileWidth, right = (flipX ? i : i + 1) * tileWidth;
            const double top = (flipY ? j + 1 : j) * tileHeight, bottom = (flipY ? j : j + 1) * tileHeight;
            const PlusPoint corners[3] = {{left, top}, {right, top}, {left, bottom}};
            bool shown = true;
            if (!queuePlusImage(source, image, size, part, corners, &shown)) return 0;
            if (!shown) {
                *usable = false;
                return 1;
            }
        }
    }
    return 1;
}

}  // namespace

u32 fillWithBrush(EmfSource* source, const PlusFigures& f, bool isColour, u32 value, Rgb colour, bool* drawn) {
    constexpr u32 kSmooth = EMFSRC_EXT_GRADIENTS | EMFSRC_EXT_CLIP_SHAPES;
    const PlusObject* brush = isColour ? nullptr : plusObjectOf(source, value, plus::kBrush);
    if (!brush || f.pointCount == 0) return fillFigures(source, f, colour);
    PlusData d(source, brush->data, brush->size);
    d.u32le();  // version
    const u32 type = d.u32le();
    if (type == kHatch) return hatchFill(source, f, d, colour);
    if (type == kTexture) {
        // A picture is not a colour: without clip shapes and images it is not drawn (the brush
        // then has no colour, and the record is counted before it comes here).
        const ClipShapeState kept = source->state.clipShape;
        ClipFigures* block = clipFiguresOf(source, f);
        if (!block || !combineClipShape(source, RGN_AND, block, kFillAlternate, nullptr)) return 0;
        bool usable = true;
        const u32 ok = textureFill(source, f, d, &usable);
        if (!usable) *drawn = false;
        return restoreClipShape(source, kept) && ok;
    }
    if ((source->extensions & kSmooth) != kSmooth) return fillFigures(source, f, colour);
    if (d.failed() || (type != kLinearGradient && type != kPathGradient)) return fillFigures(source, f, colour);

    const ClipShapeState kept = source->state.clipShape;
    ClipFigures* block = clipFiguresOf(source, f);
    if (!block || !combineClipShape(source, RGN_AND, block, kFillAlternate, nullptr)) return 0;
    bool usable = true;
    const u32 ok = type == kLinearGradient ? linearGradient(source, f, d, &usable) : pathGradient(source, d, &usable);
    // A gradient its data does not hold fills in its colour, within the same clip.
    const u32 filled = ok && !usable ? fillFigures(source, f, colour) : ok;
    return restoreClipShape(source, kept) && filled;
}

}  // namespace emfsrc
