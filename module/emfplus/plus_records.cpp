// The EMF+ record stream inside EMR_GDICOMMENT: the header, the end, transforms, saved states
// and containers; objects and drawing records go on to plus_objects.cpp and plus_drawing.cpp.
//
// What is drawn: the EMF+ records of a file whose GDI records after its EMF+ header draw nothing
// (plus_scan.cpp). Any other file is drawn from its GDI records, as for a host that did not ask.
#include <cmath>

#include "module/emfplus/emfplus.h"
#include "module/emfplus/plus_parts.h"
#include "module/emfplus/plus_types.h"
#include "module/host/extensions.h"
#include "module/record/host_owned.h"
#include "module/record/record.h"
#include "module/state/clip_shapes.h"
#include "module/state/numeric.h"

namespace emfsrc {

namespace {

constexpr u32 kEmfPlusIdentifier = 0x2B464D45;  // "EMF+"
constexpr u32 kPlusRecordHeader = 12;

using namespace plus;
constexpr u32 kAppendFlag = 0x2000;  // the transform is applied after the world transform

constexpr PlusMatrix kIdentity{{1, 0, 0, 1, 0, 0}};


// The world transform with t applied before it, or after it with the append flag.
void applyToWorld(PlusState& s, const PlusMatrix& t, u32 flags) {
    if (!plusMatrixFinite(t)) return;
    const PlusMatrix next = flags & kAppendFlag ? plusCompose(s.world, t) : plusCompose(t, s.world);
    if (plusMatrixFinite(next)) s.world = next;
}

u32 pushState(EmfSource* source, u32 id) {
    PlusState& s = source->plus;
    HostServices* host = hostOf(source);
    if (!s.saved) {
        s.saved = static_cast<PlusSavedState*>(host->allocate(host, sizeof(PlusSavedState) * kMaxPlusStates));
        if (!s.saved) return 0;
    }
    // The deepest states are dropped: a restore of one of them finds nothing.
    if (s.savedCount == kMaxPlusStates) return 1;
    s.saved[s.savedCount++] = PlusSavedState{id, s.world, s.pageUnit, s.pageScale, source->state.clipShape};
    return 1;
}

// Back to the state saved under `id`, its clip with it (for a host with clip shapes).
u32 popState(EmfSource* source, u32 id) {
    PlusState& s = source->plus;
    for (u32 k = s.savedCount; k-- > 0;) {
        if (s.saved[k].id != id) continue;
        s.world = s.saved[k].world;
        s.pageUnit = s.saved[k].pageUnit;
        s.pageScale = s.saved[k].pageScale;
        s.savedCount = k;
        return clipShapesOn(source) ? restoreClipShape(source, s.saved[k].clip) : 1;
    }
    return 1;
}

// BeginContainer: the source rectangle lands on the destination rectangle within the world.
void enterContainer(PlusState& s, PlusData& d) {
    const double dx = d.f32(), dy = d.f32(), dw = d.f32(), dh = d.f32();
    const double sx = d.f32(), sy = d.f32(), sw = d.f32(), sh = d.f32();
    if (d.failed() || sw == 0 || sh == 0) return;
    const double kx = dw / sw, ky = dh / sh;
    applyToWorld(s, PlusMatrix{{kx, 0, 0, ky, dx - sx * kx, dy - sy * ky}}, 0);
}

// One record. 1, or 0 when the host fails; *drawn false for a record that draws nothing it
// should have.
u32 plusRecord(EmfSource* source, u32 type, u32 flags, PlusData& d, bool* drawn) {
    PlusState& s = source->plus;
    *drawn = true;
    if (type == kHeader) {
        d.u32le();  // version
        d.u32le();  // flags: whether the reference device is a display
        const double dpiX = d.u32le(), dpiY = d.u32le();
        if (dpiX > 0 && dpiX < 1e6) s.dpiX = dpiX;
        if (dpiY > 0 && dpiY < 1e6) s.dpiY = dpiY;
        return 1;
    }
    if (!s.drawing || s.ended) return 1;
    switch (type) {
    case kEndOfFile: s.ended = 1; return 1;
    case kComment:
    case kGetDC: return 1;
    case kObject: return storePlusObject(source, flags, d);
    case kSave:
    case kBeginContainerNoParams: return pushState(source, d.u32le());
    case kBeginContainer: {
        if (!d.has(36)) return 1;
        PlusData rects(source, d.here(), 32);
        d.skip(32);
        if (!pushState(source, d.u32le())) return 0;
        enterContainer(s, rects);
        return 1;
    }
    case kRestore:
    case kEndContainer: return popState(source, d.u32le());
    case kSetWorld: {
        const PlusMatrix t = readPlusMatrix(d);
        if (!d.failed() && plusMatrixFinite(t)) s.world = t;
        return 1;
    }
    case kResetWorld: s.world = kIdentity; return 1;
    case kMultiplyWorld: {
        const PlusMatrix t = readPlusMatrix(d);
        if (!d.failed()) applyToWorld(s, t, flags);
        return 1;
    }
    case kTranslateWorld: {
        const double x = d.f32(), y = d.f32();
        if (!d.failed()) applyToWorld(s, PlusMatrix{{1, 0, 0, 1, x, y}}, flags);
        return 1;
    }
    case kScaleWorld: {
        const double x = d.f32(), y = d.f32();
        if (!d.failed()) applyToWorld(s, PlusMatrix{{x, 0, 0, y, 0, 0}}, flags);
        return 1;
    }
    case kRotateWorld: {
        const double radians = d.f32() * kPi / 180;
        const double c = std::cos(radians), n = std::sin(radians);
        if (!d.failed()) applyToWorld(s, PlusMatrix{{c, n, -n, c, 0, 0}}, flags);
        return 1;
    }
    case kSetPage: {
        const double scale = d.f32();
        if (!d.failed() && std::isfinite(scale) && scale > 0) {
            s.pageUnit = flags & 0xFF;
            s.pageScale = scale;
        }
        return 1;
    }
    default:
        if (type >= kFirstHint && type <= kLastHint) return 1;
        if (type >= kResetClip && type <= kOffsetClip) return plusClipRecord(source, type, flags, d, drawn);
        return drawPlusRecord(source, type, flags, d, drawn);
    }
}

}  // namespace

PlusMatrix readPlusMatrix(PlusData& d) {
    PlusMatrix t;
    for (double& v : t.m) v = d.f32();
    return t;
}

bool plusMatrixFinite(const PlusMatrix& t) {
    for (double v : t.m) {
        if (!std::isfinite(v)) return false;
    }
    return true;
}

PlusMatrix plusCompose(const PlusMatrix& a, const PlusMatrix& b) {
    const double* x = a.m;
    const double* y = b.m;
    return PlusMatrix{{x[0] * y[0] + x[1] * y[2], x[0] * y[1] + x[1] * y[3], x[2] * y[0] + x[3] * y[2],
                       x[2] * y[1] + x[3] * y[3], x[4] * y[0] + x[5] * y[2] + y[4], x[4] * y[1] + x[5] * y[3] + y[5]}};
}

namespace {

// Draws a comment's records from `at` on. After one that starts a picture inside this one the
// rest waits, kept with the comment's block, until that picture has ended.
u32 drawCommentRecords(EmfSource* source, OwnedBlock& body, u32 size, u32 at) {
    const u8* bytes = body.as<u8>();
    while (size - at >= kPlusRecordHeader) {
        const u32 type = readU16(bytes + at), flags = readU16(bytes + at + 2);
        const u32 recordSize = readU32(bytes + at + 4), dataSize = readU32(bytes + at + 8);
        // A record that does not fit its comment ends the comment's records.
        if (recordSize < kPlusRecordHeader || recordSize > size - at || dataSize > recordSize - kPlusRecordHeader) {
            countUndrawnPlusRecord(source, type);
            break;
        }
        // The first header decides, for the whole walk, whether EMF+ is drawn: its comment is
        // read whole, so the stream stands at the next record.
        if (type == kHeader && !source->plus.seenHeader) {
            source->plus.seenHeader = 1;
            source->plus.drawing = plusRecordsDraw(source, bytes + at + recordSize, size - at - recordSize) ? 1 : 0;
        }
        // GDI records after GetDC are drawn, up to the next EMF+ record.
        source->plus.getDC = type == kGetDC && source->plus.drawing;
        PlusData data(source, bytes + at + kPlusRecordHeader, dataSize);
        bool drawn = true;
        const u32 result = plusRecord(source, type, flags, data, &drawn);
        if (!drawn || data.failed()) countUndrawnPlusRecord(source, type);
        at += recordSize;
        if (!result) return 0;
        if (source->nested) {
            PlusState& s = source->plus;
            s.waitingSize = size;
            s.waitingAt = at;
            s.waitingComment = static_cast<u8*>(body.release());
            return 1;
        }
    }
    // The GDI records after the comment draw opaque.
    return setPlusOpacity(source, 255, 255);
}

}  // namespace

u32 handleGdiComment(EmfSource* source) {
    if (!(source->extensions & EMFSRC_EXT_EMFPLUS)) return skipRecordRest(source);
    // Once a file is known to be drawn from its GDI records, its EMF+ comments are passed over.
    const PlusState& decided = source->plus;
    if (decided.seenHeader && (!decided.drawing || decided.ended)) return skipRecordRest(source);
    const u8* head = requireBody(source, 8);
    if (!head || readU32(head + 4) != kEmfPlusIdentifier) return skipRecordRest(source);
    consumeBody(source, 8);
    const u32 size = source->cursor.recordRemaining;
    if (size < kPlusRecordHeader) return skipRecordRest(source);
    HostServices* host = hostOf(source);
    OwnedBlock body(host, gatherRecordBody(source));
    if (!body) return 0;
    return drawCommentRecords(source, body, size, 0);
}

u32 resumePlusComment(EmfSource* source) {
    PlusState& s = source->plus;
    OwnedBlock body(hostOf(source), s.waitingComment);
    s.waitingComment = nullptr;
    return drawCommentRecords(source, body, s.waitingSize, s.waitingAt);
}

void dropPlusComment(EmfSource* source) {
    PlusState& s = source->plus;
    HostServices* host = hostOf(source);
    if (s.waitingComment) host->free(host, s.waitingComment);
    s.waitingComment = nullptr;
}

void releasePlusState(EmfSource* source) {
    HostServices* host = hostOf(source);
    releaseNestedPicture(source);
    dropPlusComment(source);
    PlusState& s = source->plus;
    for (PlusObject& o : s.objects) {
        if (o.data) host->free(host, o.data);
    }
    if (s.saved) host->free(host, s.saved);
    releaseKeptPath(source);
    releaseSpareFigures(source);
    s = PlusState{};
    s.dpiX = s.dpiY = 96;
    s.world = kIdentity;
    s.pageUnit = 2;
    s.pageScale = 1;
    s.fillAlpha = s.lineAlpha = 255;
}

}  // namespace emfsrc
