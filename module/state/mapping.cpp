// Logical-to-output mapping: mapPoint, mapRect and the map-mode, window and viewport records.
#include <cmath>
#include <cstdint>

#include "module/record/record.h"
#include "module/state/numeric.h"
#include "module/state/mapping_internal.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 MM_TEXT = 1;
constexpr u32 MM_ISOTROPIC = 7;
constexpr u32 MM_ANISOTROPIC = 8;

// Millimetres per logical unit of the fixed-unit modes 2 ... 7 (MM_ISOTROPIC starts as MM_LOMETRIC).
constexpr double kMillimetresPerUnit[8] = {0, 0, 0.1, 0.01, 0.254, 0.0254, 25.4 / 1440.0, 0.1};
// Pixels per millimetre of a 96 dpi device, for a header whose device size says nothing usable.
constexpr double kFallbackPixelsPerMm = 96.0 / 25.4;

bool isFixedUnitMode(u32 mode) {
    return mode >= 2 && mode <= 7;
}

// Output units (reference-device pixels) per logical unit of a fixed-unit mode, along x and y.
// The page frame is in the reference device's pixels, so the fixed units are measured in them
// too; a device of unequal pixel sizes gives unequal factors.
struct ModeFactors {
    double x, y;
};

double usablePixelsPerMm(double v) {
    return std::isfinite(v) && v > 0 ? v : kFallbackPixelsPerMm;
}

ModeFactors modeFactors(const EmfSource* source, u32 mode) {
    double mm = kMillimetresPerUnit[mode];
    return {mm * usablePixelsPerMm(source->devicePixelsPerMmX), mm * usablePixelsPerMm(source->devicePixelsPerMmY)};
}

// The other extent derived from one component v with factor f, or v's counterpart unchanged
// when the mode derives nothing.
i32 derivedComponent(u32 mode, i32 v, i32 unchanged, double f) {
    if (isFixedUnitMode(mode)) return absClamped(roundToWhole(v * f));
    if (mode == MM_TEXT || mode == MM_ANISOTROPIC) return absClamped(v);
    return unchanged;
}

// The viewport extent for a window extent (toViewport) or the window extent for a viewport one.
Point derivedExtent(const EmfSource* source, Point from, Point unchanged, bool toViewport) {
    u32 mode = source->state.saved.mapMode;
    ModeFactors f = isFixedUnitMode(mode) ? modeFactors(source, mode) : ModeFactors{1, 1};
    if (!toViewport) f = {1 / f.x, 1 / f.y};
    return {derivedComponent(mode, from.x, unchanged.x, f.x), derivedComponent(mode, from.y, unchanged.y, f.y)};
}

// MM_ISOTROPIC keeps one unit equally long on both axes: the smaller magnitude wins, each
// scale keeps its sign, as the drawing system shrinks the viewport extent.
void equaliseIfIsotropic(u32 mode, double* m11, double* m22) {
    if (mode != MM_ISOTROPIC) return;
    double m = std::fmin(std::fabs(*m11), std::fabs(*m22));
    *m11 = std::copysign(m, *m11);
    *m22 = std::copysign(m, *m22);
}

void setExtentScales(EmfSource* source) {
    DrawState& s = source->state;
    double m11 = static_cast<double>(s.saved.viewportExt.x) / s.saved.windowExt.x;
    double m22 = -(static_cast<double>(s.saved.viewportExt.y) / s.saved.windowExt.y);
    equaliseIfIsotropic(s.saved.mapMode, &m11, &m22);
    setMatrixEntries(&s.saved.pageMatrix, 0, m11, 4, m22);
}

void setViewportTranslation(EmfSource* source) {
    setMatrixEntries(&source->state.saved.pageMatrix, 6, viewportTranslationX(source), 7,
                     viewportTranslationY(source));
}

bool hasZeroComponent(Point extent) {
    return extent.x == 0 || extent.y == 0;
}

// The two i32 values of a point-sized mapping record, or false when the body lacks them.
bool readPointBody(EmfSource* source, Point* value) {
    if (!ensureRecordBuffered(source)) return false;
    const u8* body = requireBody(source, 8);
    if (!body) return false;
    readPoint32(body, value);
    consumeBody(source, source->cursor.recordRemaining);
    return true;
}

}  // namespace

double viewportTranslationX(const EmfSource* source) {
    return source->state.saved.viewportOrg.x;
}

// The page's y axis is turned over within the frame: device y becomes top + bottom - y, the
// same flip the SVG writer undoes, for frames of any sign and offset.
double viewportTranslationY(const EmfSource* source) {
    const Rect& frame = source->head.params->pageFrame;
    return static_cast<double>(frame.top) + static_cast<double>(frame.bottom) - source->state.saved.viewportOrg.y;
}

void setMatrixEntries(Matrix* m, u32 i, double vi, u32 j, double vj) {
    m->element[i] = vi;
    m->element[j] = vj;
    m->flags = kMatrixDirectWrite;
}

void recomposeMapping(EmfSource* source) {
    HostServices* host = hostOf(source);
    DrawState& s = source->state;
    const Placement& placement = source->placement;
    if (s.saved.worldIsIdentity) {
        s.saved.mappingMatrix = s.saved.pageMatrix;
        if (placement.placed) host->matrixMultiply(&s.saved.mappingMatrix, &placement.matrix);
        return;
    }
    Matrix windowShift;
    host->matrixSet(1.0, 0.0, 0.0, 1.0, -static_cast<double>(s.saved.windowOrg.x),
                    -static_cast<double>(s.saved.windowOrg.y), &windowShift);
    Matrix composed = s.saved.worldMatrix;
    host->matrixMultiply(&composed, &windowShift);
    host->matrixMultiply(&composed, &s.saved.pageMatrix);
    if (placement.placed) host->matrixMultiply(&composed, &placement.matrix);
    s.saved.mappingMatrix = composed;
}

void mapPoint(EmfSource* source, Point* point) {
    const DrawState& s = source->state;
    if (s.saved.worldIsIdentity) {
        // 32-bit integer arithmetic, wrapping as the reference device does.
        point->x = static_cast<i32>(static_cast<u32>(point->x) - static_cast<u32>(s.saved.windowOrg.x));
        point->y = static_cast<i32>(static_cast<u32>(point->y) - static_cast<u32>(s.saved.windowOrg.y));
    }
    HostServices* host = hostOf(source);
    host->matrixMapPoint(point, &s.saved.mappingMatrix);
}

void mapPoints(EmfSource* source, Point* points, u32 count) {
    const DrawState& s = source->state;
    HostServices* host = hostOf(source);
    const Matrix* matrix = &s.saved.mappingMatrix;
    if (s.saved.worldIsIdentity) {
        const u32 orgX = static_cast<u32>(s.saved.windowOrg.x), orgY = static_cast<u32>(s.saved.windowOrg.y);
        for (u32 i = 0; i < count; ++i) {
            points[i].x = static_cast<i32>(static_cast<u32>(points[i].x) - orgX);
            points[i].y = static_cast<i32>(static_cast<u32>(points[i].y) - orgY);
            host->matrixMapPoint(&points[i], matrix);
        }
        return;
    }
    for (u32 i = 0; i < count; ++i) host->matrixMapPoint(&points[i], matrix);
}

void mapRect(EmfSource* source, Rect* rect) {
    Point first{rect->left, rect->top};
    Point second{rect->right, rect->bottom};
    mapPoint(source, &first);
    mapPoint(source, &second);
    *rect = {first.x, first.y, second.x, second.y};
}

u32 handleSetMapMode(EmfSource* source) {
    if (!ensureRecordBuffered(source)) return 0;
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    DrawState& s = source->state;
    s.saved.mapMode = readU32(body);
    consumeBody(source, source->cursor.recordRemaining);

    double m11, m22;
    bool extentsGiven = s.saved.windowExtSet || s.saved.viewportExtSet;
    if (s.saved.mapMode == MM_TEXT) {
        m11 = 1.0;
        m22 = -1.0;
    } else if (s.saved.mapMode == MM_ISOTROPIC && !extentsGiven) {
        ModeFactors f = modeFactors(source, MM_ISOTROPIC);
        m11 = f.x;
        m22 = f.y;
    } else if (s.saved.mapMode == MM_ANISOTROPIC && !extentsGiven) {
        m11 = 1.0;
        m22 = -1.0;
    } else if (s.saved.mapMode == MM_ISOTROPIC || s.saved.mapMode == MM_ANISOTROPIC) {
        m11 = static_cast<double>(s.saved.viewportExt.x) / s.saved.windowExt.x;
        m22 = -(static_cast<double>(s.saved.viewportExt.y) / s.saved.windowExt.y);
    } else if (isFixedUnitMode(s.saved.mapMode)) {
        ModeFactors f = modeFactors(source, s.saved.mapMode);
        m11 = f.x;
        m22 = f.y;
    } else {
        // A mode outside the defined ones keeps the scales it found.
        return 1;
    }
    equaliseIfIsotropic(s.saved.mapMode, &m11, &m22);
    setMatrixEntries(&s.saved.pageMatrix, 0, m11, 4, m22);
    recomposeMapping(source);
    return 1;
}

u32 handleSetWindowExt(EmfSource* source) {
    Point extent;
    if (!readPointBody(source, &extent)) return 0;
    DrawState& s = source->state;
    Point viewport = s.saved.viewportExtSet ? s.saved.viewportExt
                                      : derivedExtent(source, extent, s.saved.viewportExt, true);
    // A zero extent would make an infinite or zero scale; the drawing system refuses such
    // extents, and so does the reader: the mapping stays as it was.
    if (hasZeroComponent(extent) || hasZeroComponent(viewport)) return 1;
    s.saved.windowExtSet = 1;
    s.saved.windowExt = extent;
    if (!s.saved.viewportExtSet) {
        s.saved.viewportExt = viewport;
        setViewportTranslation(source);
    }
    setExtentScales(source);
    recomposeMapping(source);
    return 1;
}

u32 handleSetViewportExt(EmfSource* source) {
    Point extent;
    if (!readPointBody(source, &extent)) return 0;
    DrawState& s = source->state;
    Point window = s.saved.windowExtSet ? s.saved.windowExt
                                  : derivedExtent(source, extent, s.saved.windowExt, false);
    if (hasZeroComponent(extent) || hasZeroComponent(window)) return 1;
    s.saved.viewportExtSet = 1;
    s.saved.viewportExt = extent;
    s.saved.windowExt = window;
    setExtentScales(source);
    setViewportTranslation(source);
    recomposeMapping(source);
    return 1;
}

u32 handleSetViewportOrg(EmfSource* source) {
    Point origin;
    if (!readPointBody(source, &origin)) return 0;
    source->state.saved.viewportOrg = origin;
    setViewportTranslation(source);
    recomposeMapping(source);
    return 1;
}

u32 handleSetWindowOrg(EmfSource* source) {
    Point origin;
    if (!readPointBody(source, &origin)) return 0;
    source->state.saved.windowOrg = origin;
    // Without a world transform mapPoint subtracts the origin itself; with one, the origin
    // sits between the world transform and the page mapping in the composed matrix.
    if (!source->state.saved.worldIsIdentity) recomposeMapping(source);
    return 1;
}

namespace {

// xNum, xDenom, yNum, yDenom of EMR_SCALEVIEWPORTEXTEX and EMR_SCALEWINDOWEXTEX.
constexpr u32 kScaleExtentBody = 16;

// One extent scaled by num / denom per axis, as the drawing system computes it in integers; false
// for a zero denominator.
bool scaledExtent(const u8* body, Point extent, Point* scaled) {
    std::int64_t xNum = readI32(body), xDenom = readI32(body + 4);
    std::int64_t yNum = readI32(body + 8), yDenom = readI32(body + 12);
    if (xDenom == 0 || yDenom == 0) return false;
    auto clamp = [](std::int64_t v) {
        return static_cast<i32>(v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : v);
    };
    *scaled = {clamp(extent.x * xNum / xDenom), clamp(extent.y * yNum / yDenom)};
    return true;
}

// The scale records change the extents of the two extent-based modes only; other modes keep
// theirs. A scaled extent with a zero component is refused as a set one is.
u32 scaleExtent(EmfSource* source, bool viewport) {
    const u8* body = requireBody(source, kScaleExtentBody);
    if (!body) return 0;
    DrawState& s = source->state;
    Point& extent = viewport ? s.saved.viewportExt : s.saved.windowExt;
    Point scaled;
    if (!scaledExtent(body, extent, &scaled)) return 0;
    if (s.saved.mapMode != MM_ISOTROPIC && s.saved.mapMode != MM_ANISOTROPIC) return 1;
    if (hasZeroComponent(scaled)) return 1;
    extent = scaled;
    (viewport ? s.saved.viewportExtSet : s.saved.windowExtSet) = 1;
    setExtentScales(source);
    setViewportTranslation(source);
    recomposeMapping(source);
    return 1;
}

}  // namespace

u32 handleScaleViewportExt(EmfSource* source) {
    return scaleExtent(source, true);
}

u32 handleScaleWindowExt(EmfSource* source) {
    return scaleExtent(source, false);
}

}  // namespace emfsrc
