// EMR_SAVEDC and EMR_RESTOREDC: the stack of saved drawing states.
#include <cstring>

#include "module/state/clip_objects.h"
#include "module/state/saved_state.h"
#include "module/state/state.h"

u32 handleSaveDC(EmfSource* source) {
    HostServices* host = hostOf(source);
    auto* saved = static_cast<SavedState*>(host->allocate(host, sizeof(SavedState)));
    if (!saved) return 0;
    std::memset(saved, 0, sizeof *saved);
    const DrawState& s = source->state;
    saved->textColor = s.textColor;
    saved->textAlign = s.textAlign;
    saved->logFont = s.logFont;
    saved->penStyle = s.penStyle;
    saved->penWidth = s.penWidth;
    saved->penColor = s.penColor;
    saved->brushStyle = s.brushStyle;
    saved->brushColor = s.brushColor;
    saved->brushHatch = s.brushHatch;
    saved->bkColor = s.bkColor;
    saved->bkMode = s.bkMode;
    saved->mixMode = s.mixMode;
    saved->mappingMatrix = s.mappingMatrix;
    saved->pageMatrix = s.pageMatrix;
    saved->worldMatrix = s.worldMatrix;
    saved->worldIsIdentity = s.worldIsIdentity;
    saved->viewportOrg = s.viewportOrg;
    saved->viewportExt = s.viewportExt;
    saved->windowOrg = s.windowOrg;
    saved->windowExt = s.windowExt;
    saved->mapMode = s.mapMode;
    saved->windowExtSet = s.windowExtSet;
    saved->viewportExtSet = s.viewportExtSet;
    saved->link = s.savedStates;
    if (s.clipActive) saved->clipRect = s.clipRect;
    source->state.savedStates = saved;
    return 1;
}

u32 handleRestoreDC(EmfSource* source) {
    DrawState& s = source->state;
    SavedState* saved = s.savedStates;
    if (!saved) return 0;
    // Every EMR_RESTOREDC pops exactly one level; iRelative is not read.
    s.savedStates = saved->link;
    s.textColor = saved->textColor;
    s.textAlign = saved->textAlign;
    s.logFont = saved->logFont;
    s.penStyle = saved->penStyle;
    s.penWidth = saved->penWidth;
    s.penColor = saved->penColor;
    s.brushStyle = saved->brushStyle;
    s.brushColor = saved->brushColor;
    s.brushHatch = saved->brushHatch;
    s.bkColor = saved->bkColor;
    s.bkMode = saved->bkMode;
    s.mixMode = saved->mixMode;
    s.mappingMatrix = saved->mappingMatrix;
    s.pageMatrix = saved->pageMatrix;
    s.worldMatrix = saved->worldMatrix;
    s.worldIsIdentity = saved->worldIsIdentity;
    s.viewportOrg = saved->viewportOrg;
    s.viewportExt = saved->viewportExt;
    s.windowOrg = saved->windowOrg;
    s.windowExt = saved->windowExt;
    s.mapMode = saved->mapMode;
    s.windowExtSet = saved->windowExtSet;
    s.viewportExtSet = saved->viewportExtSet;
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
