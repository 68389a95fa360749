// EMR_SAVEDC and EMR_RESTOREDC: the stack of saved drawing states.
#include <cstring>

#include "module/state/clip_objects.h"
#include "module/state/saved_state.h"
#include "module/state/state.h"

namespace emfsrc {

u32 handleSaveDC(EmfSource* source) {
    if (source->state.savedDepth >= kMaxSavedStates) return 0;
    HostServices* host = hostOf(source);
    auto* saved = static_cast<SavedState*>(host->allocate(host, sizeof(SavedState)));
    if (!saved) return 0;
    std::memset(saved, 0, sizeof *saved);
    const DrawState& s = source->state;
    saved->attributes = s.saved;
    saved->link = s.savedStates;
    if (s.clipActive) saved->clipRect = s.clipRect;
    source->state.savedStates = saved;
    ++source->state.savedDepth;
    return 1;
}

u32 handleRestoreDC(EmfSource* source) {
    DrawState& s = source->state;
    SavedState* saved = s.savedStates;
    if (!saved) return 0;
    // Every EMR_RESTOREDC pops exactly one level; iRelative is not read.
    s.savedStates = saved->link;
    --s.savedDepth;
    s.saved = saved->attributes;
    s.textAttrDirty = 1;
    s.lineAttrDirty = 1;
    s.fillAttrDirty = 1;

    u32 ok = 1;
    const Rect& r = saved->clipRect;
    bool same = r.left == s.clipRect.left && r.top == s.clipRect.top && r.right == s.clipRect.right &&
                r.bottom == s.clipRect.bottom;
    if (!same) {
        s.clipRect = r;
        if (s.clipActive == 1) {
            bool off = r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0;
            ok = emitClip(source, off ? nullptr : &s.clipRect);
        }
    }
    HostServices* host = hostOf(source);
    host->free(host, saved);
    return ok;
}

}  // namespace emfsrc
