// Defaults of the drawing state, set at start and at every rewind, and release of saved states.
#include <cstring>

#include "module/state/mapping_internal.h"
#include "module/state/saved_state.h"
#include "module/state/state.h"

u32 initDrawState(EmfSource* source) {
    HostServices* host = hostOf(source);
    DrawState& s = source->state;
    source->outputQueue = nullptr;
    source->objectTable.first = nullptr;
    source->objectTable.freeObjectCount = 0;

    const Rect& frame = source->head.params->pageFrame;
    s.windowOrg = {0, 0};
    s.windowExt = {1440, 1440};
    s.viewportOrg = {0, negateClamped(frame.top)};
    s.viewportExt = {frame.right, frame.bottom};
    s.mapMode = 1;
    s.windowExtSet = 0;
    s.viewportExtSet = 0;
    host->matrixIdentity(&s.pageMatrix);
    host->matrixSet(1.0, 0.0, 0.0, -1.0, viewportTranslationX(source), viewportTranslationY(source),
                    &s.pageMatrix);
    host->matrixIdentity(&s.worldMatrix);
    s.worldIsIdentity = 1;
    recomposeMapping(source);

    s.currentPosition = {0, 0};
    s.textUpdateCP = 0;
    s.textAttrDirty = 1;
    s.textAlign = 0;
    std::memset(&s.logFont, 0, sizeof s.logFont);
    s.logFont.lfCharSet = 0;
    s.logFont.lfPitchAndFamily = 0x12;
    std::memcpy(s.logFont.lfFaceName, "Times", 6);
    s.textColor = {0, 0, 0};
    s.lineAttrDirty = 1;
    s.penStyle = 0;
    s.penWidth = 1;
    s.penColor = {0, 0, 0};
    s.fillAttrDirty = 1;
    s.brushStyle = 0;
    s.brushColor = {255, 255, 255};
    s.brushHatch = 0;
    s.penRestorePending = 0;
    s.brushRestorePending = 0;
    s.mixMode = 0;
    source->patterns.patternCount = 0;
    source->patterns.patternCapacity = 0;
    source->patterns.table = nullptr;
    s.bkColor = {255, 255, 255};
    s.bkMode = 2;
    s.savedStates = nullptr;
    source->path.inPathBracket = 0;
    source->path.pathRecords = nullptr;
    return 1;
}

void freeSavedStates(EmfSource* source) {
    HostServices* host = hostOf(source);
    while (SavedState* top = source->state.savedStates) {
        source->state.savedStates = top->link;
        host->free(host, top);
    }
}
