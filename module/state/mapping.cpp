// Logical-to-output mapping: mapPoint, mapRect and the map-mode, window and viewport records.
#include <cmath>

#include "module/record/record.h"
#include "module/state/numeric.h"
#include "module/state/mapping_internal.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 MM_TEXT = 1;
constexpr u32 MM_ISOTROPIC = 7;
constexpr u32 MM_ANISOTROPIC = 8;

// Output units per logical unit of the fixed-unit modes 2 ... 7, and their reciprocals.
constexpr double kModeFactor[8] = {0, 0, 0.37824, 0.037824, 0.96, 0.096, 0.066624, 0.37824};
constexpr double kModeReciprocal[8] = {0, 0, 2.6438240270727578, 26.43824027072758, 1.0416666666666667,
                                       10.416666666666666, 15.009606147934678, 2.6438240270727578};

bool isFixedUnitMode(u32 mode) {
    return mode >= 2 && mode <= 7;
}

// The other extent derived from one component v, or v's counterpart unchanged when the
// mode derives nothing.
i32 derivedComponent(u32 mode, i32 v, i32 unchanged, const double* factors) {
    if (isFixedUnitMode(mode)) return absClamped(roundToWhole(v * factors[mode]));
    if (mode == MM_TEXT || mode == MM_ANISOTROPIC) return absClamped(v);
    return unchanged;
}

Point derivedExtent(u32 mode, Point from, Point unchanged, const double* factors) {
    return {derivedComponent(mode, from.x, unchanged.x, factors),
            derivedComponent(mode, from.y, unchanged.y, factors)};
}

void setExtentScales(EmfSource* source) {
    DrawState& s = source->state;
    setMatrixEntries(&s.saved.pageMatrix, 0, static_cast<double>(s.saved.viewportExt.x) / s.saved.windowExt.x, 4,
                     -(static_cast<double>(s.saved.viewportExt.y) / s.saved.windowExt.y));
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

double viewportTranslationY(const EmfSource* source) {
    double bottom = source->head.params->pageFrame.bottom;
    return std::fabs(bottom) - source->state.saved.viewportOrg.y;
}

void setMatrixEntries(Matrix* m, u32 i, double vi, u32 j, double vj) {
    m->element[i] = vi;
    m->element[j] = vj;
    m->flags = kMatrixDirectWrite;
}

void recomposeMapping(EmfSource* source) {
    HostServices* host = hostOf(source);
    DrawState& s = source->state;
    if (s.saved.worldIsIdentity) {
        s.saved.mappingMatrix = s.saved.pageMatrix;
        return;
    }
    Matrix windowShift;
    host->matrixSet(1.0, 0.0, 0.0, 1.0, -static_cast<double>(s.saved.windowOrg.x),
                    -static_cast<double>(s.saved.windowOrg.y), &windowShift);
    Matrix composed = s.saved.worldMatrix;
    host->matrixMultiply(&composed, &windowShift);
    host->matrixMultiply(&composed, &s.saved.pageMatrix);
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
        m11 = m22 = kModeFactor[MM_ISOTROPIC];
    } else if (s.saved.mapMode == MM_ANISOTROPIC && !extentsGiven) {
        m11 = 1.0;
        m22 = -1.0;
    } else if (s.saved.mapMode == MM_ISOTROPIC || s.saved.mapMode == MM_ANISOTROPIC) {
        m11 = static_cast<double>(s.saved.viewportExt.x) / s.saved.windowExt.x;
        m22 = -(static_cast<double>(s.saved.viewportExt.y) / s.saved.windowExt.y);
    } else if (isFixedUnitMode(s.saved.mapMode)) {
        m11 = m22 = kModeFactor[s.saved.mapMode];
    } else {
        // A mode outside the defined ones keeps the scales it found.
        return 1;
    }
    setMatrixEntries(&s.saved.pageMatrix, 0, m11, 4, m22);
    recomposeMapping(source);
    return 1;
}

u32 handleSetWindowExt(EmfSource* source) {
    Point extent;
    if (!readPointBody(source, &extent)) return 0;
    DrawState& s = source->state;
    Point viewport = s.saved.viewportExtSet ? s.saved.viewportExt
                                      : derivedExtent(s.saved.mapMode, extent, s.saved.viewportExt, kModeFactor);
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
                                  : derivedExtent(s.saved.mapMode, extent, s.saved.windowExt, kModeReciprocal);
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

}  // namespace emfsrc
