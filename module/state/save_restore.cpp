// EMR_SAVEDC and EMR_RESTOREDC: the stack of saved drawing states.
#include <cstdint>
#include <cstring>

#include "module/record/host_owned.h"
#include "module/state/clip_objects.h"
#include "module/state/clip_shapes.h"
#include "module/state/saved_state.h"
#include "module/state/state.h"

namespace emfsrc {

u32 handleSaveDC(EmfSource* source) {
    // The levels on the stack run from 1 up without a gap, so the top's level is the depth,
    // however many levels each restore dropped.
    const SavedState* top = source->state.savedStates;
    const u32 depth = top ? top->level : 0;
    if (depth >= kMaxSavedStates) {
        countUndrawnRecord(source);
        return 0;
    }
    HostServices* host = hostOf(source);
    OwnedBlock block(host, host->allocate(host, sizeof(SavedState)));
    if (!block) return 0;
    auto* saved = block.as<SavedState>();
    std::memset(saved, 0, sizeof *saved);
    const DrawState& s = source->state;
    saved->attributes = s.saved;
    saved->link = s.savedStates;
    saved->level = depth + 1;
    if (s.clipActive) saved->clipRect = s.clipRect;
    saved->clipShape = s.clipShape;
    source->state.savedStates = static_cast<SavedState*>(block.release());
    return 1;
}

namespace {

// The level iRelative names: -n the state n levels down from the top, +n the state saved as
// level n. 0 when it names no saved state (zero, deeper than the stack, above its top).
u32 targetLevel(const SavedState* top, i32 iRelative) {
    if (!top || iRelative == 0) return 0;
    if (iRelative > 0) return static_cast<u32>(iRelative) <= top->level ? static_cast<u32>(iRelative) : 0;
    // -INT32_MIN does not fit in an i32; in 64 bits it names a level far below any stack.
    std::int64_t level = std::int64_t{top->level} + 1 + iRelative;
    return level >= 1 ? static_cast<u32>(level) : 0;
}

}  // namespace

u32 handleRestoreDC(EmfSource* source) {
    const u8* body = requireBody(source, 4);
    if (!body) return 0;
    DrawState& s = source->state;
    HostServices* host = hostOf(source);
    const u32 level = targetLevel(s.savedStates, readI32(body));
    if (level == 0) return 0;
    // The states saved above the one restored are dropped with it.
    while (s.savedStates->level > level) {
        OwnedBlock dropped(host, s.savedStates);
        s.savedStates = dropped.as<SavedState>()->link;
    }
    OwnedBlock restored(host, s.savedStates);
    const SavedState* saved = restored.as<SavedState>();
    s.savedStates = saved->link;
    s.saved = saved->attributes;
    s.textAttrDirty = 1;
    s.lineAttrDirty = 1;
    s.fillAttrDirty = 1;

    u32 ok = 1;
    if (clipShapesOn(source)) ok = restoreClipShape(source, saved->clipShape);
    const Rect& r = saved->clipRect;
    bool same = r.left == s.clipRect.left && r.top == s.clipRect.top && r.right == s.clipRect.right &&
                r.bottom == s.clipRect.bottom;
    if (!same) {
        s.clipRect = r;
        if (s.clipActive == 1) {
            bool off = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
            ok = emitClip(source, off ? nullptr : &s.clipRect) && ok;
        }
    }
    return ok;
}

}  // namespace emfsrc
