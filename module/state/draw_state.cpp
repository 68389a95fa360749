// Defaults of the drawing state, set at start and at every rewind, and release of saved states.
#include <cstring>

#include "module/state/mapping_internal.h"
#include "module/state/saved_state.h"
#include "module/state/state.h"

namespace emfsrc {

u32 initDrawState(EmfSource* source) {
    HostServices* host = hostOf(source);
    DrawState& s = source->state;
    source->outputQueue = nullptr;
    source->objectTable = ObjectTable{};

    const Rect& frame = source->head.params->pageFrame;
    s.saved.windowOrg = {0, 0};
    s.saved.windowExt = {1440, 1440};
    // The flip of the y axis (viewportTranslationY) holds the frame's own offset, so the
    // viewport origin starts at the device origin whatever the frame's top.
    s.saved.viewportOrg = {0, 0};
    s.saved.viewportExt = {frame.right, frame.bottom};
    s.saved.mapMode = 1;
    s.saved.windowExtSet = 0;
    s.saved.viewportExtSet = 0;
    host->matrixIdentity(&s.saved.pageMatrix);
    host->matrixSet(1.0, 0.0, 0.0, -1.0, viewportTranslationX(source), viewportTranslationY(source),
                    &s.saved.pageMatrix);
    host->matrixIdentity(&s.saved.worldMatrix);
    s.saved.worldIsIdentity = 1;
    recomposeMapping(source);

    s.currentPosition = {0, 0};
    s.textUpdateCP = 0;
    s.textAttrDirty = 1;
    s.realisedCharWidth = 0;
    s.realisedHeight = 0;
    s.realisedEscapement = 0;
    s.saved.textAlign = 0;
    std::memset(&s.saved.logFont, 0, sizeof s.saved.logFont);
    s.saved.logFont.lfCharSet = 0;
    s.saved.logFont.lfPitchAndFamily = 0x12;
    std::memcpy(s.saved.logFont.lfFaceName, "Times", 6);
    for (u32 k = 0; k < 32; ++k) s.saved.wideFaceName[k] = static_cast<u8>(s.saved.logFont.lfFaceName[k]);
    s.saved.textColor = {0, 0, 0};
    s.lineAttrDirty = 1;
    s.saved.pen.style = 0;
    s.saved.pen.width = 1;
    s.saved.pen.colour = {0, 0, 0};
    s.fillAttrDirty = 1;
    s.saved.brush.style = 0;
    s.saved.brush.colour = {255, 255, 255};
    s.saved.brush.hatch = 0;
    s.penRestorePending = 0;
    s.brushRestorePending = 0;
    s.saved.mixMode = 0;
    source->patterns.patternCount = 0;
    source->patterns.patternCapacity = 0;
    source->patterns.table = nullptr;
    s.saved.bkColor = {255, 255, 255};
    s.saved.bkMode = 2;
    s.saved.arcDirection = kArcCounterClockwise;
    s.saved.polyFillMode = kFillModeAlternate;
    s.solidFillInForce = 0;
    s.savedStates = nullptr;
    // A rewound walk starts without a clip in force: clips intersect with the one in force, and
    // the first walk's last clip must not cut into the second. clipActive stays as it was.
    s.clipRect = Rect{0, 0, 0, 0};
    s.clipShape = ClipShapeState{};
    s.clipShapesMade = 0;
    s.gradientPiecesMade = 0;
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

}  // namespace emfsrc
