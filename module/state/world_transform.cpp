// EMR_SETWORLDTRANSFORM and EMR_MODIFYWORLDTRANSFORM: the world transform, kept apart from the page mapping.
#include <cmath>

#include "module/record/record.h"
#include "module/state/mapping_internal.h"
#include "module/state/state.h"

namespace emfsrc {

namespace {

constexpr u32 kXformBytes = 24;
constexpr u32 MWT_IDENTITY = 1;
constexpr u32 MWT_LEFTMULTIPLY = 2;
constexpr u32 MWT_RIGHTMULTIPLY = 3;
constexpr u32 MWT_SET = 4;

bool isFinite(const Matrix& m) {
    for (double e : m.element) {
        if (!std::isfinite(e)) return false;
    }
    return true;
}

// Reads the six FLOATs of an XFORM at p into m, or returns false when one is not finite.
bool readXform(EmfSource* source, const u8* p, Matrix* m) {
    double v[6];
    for (int i = 0; i < 6; ++i) {
        v[i] = readFloat(source, p + 4 * i);
        if (!std::isfinite(v[i])) return false;
    }
    hostOf(source)->matrixSet(v[0], v[1], v[2], v[3], v[4], v[5], m);
    return true;
}

// Makes `world` the world transform. A product that left the range of doubles is refused
// and the transform stays as it was.
u32 setWorld(EmfSource* source, const Matrix& world, bool identity) {
    if (!isFinite(world)) return 0;
    source->state.saved.worldMatrix = world;
    source->state.saved.worldIsIdentity = identity ? 1 : 0;
    recomposeMapping(source);
    return 1;
}

}  // namespace

u32 handleSetWorldTransform(EmfSource* source) {
    const u8* body = requireBody(source, kXformBytes);
    if (!body) return 0;
    Matrix world;
    if (!readXform(source, body, &world)) return 0;
    consumeBody(source, kXformBytes);
    return setWorld(source, world, false);
}

u32 handleModifyWorldTransform(EmfSource* source) {
    const u8* body = requireBody(source, kXformBytes + 4);
    if (!body) return 0;
    HostServices* host = hostOf(source);
    Matrix x;
    bool finite = readXform(source, body, &x);
    u32 mode = readU32(body + kXformBytes);
    consumeBody(source, kXformBytes + 4);

    switch (mode) {
    case MWT_IDENTITY: {
        Matrix identity;
        host->matrixIdentity(&identity);
        return setWorld(source, identity, true);
    }
    case MWT_LEFTMULTIPLY:  // X applied first, then the current world transform
        if (!finite) return 0;
        host->matrixMultiply(&x, &source->state.saved.worldMatrix);
        return setWorld(source, x, false);
    case MWT_RIGHTMULTIPLY: {  // the current world transform first, then X
        if (!finite) return 0;
        Matrix world = source->state.saved.worldMatrix;
        host->matrixMultiply(&world, &x);
        return setWorld(source, world, false);
    }
    case MWT_SET:
        if (!finite) return 0;
        return setWorld(source, x, false);
    default:
        return 1;
    }
}

}  // namespace emfsrc
