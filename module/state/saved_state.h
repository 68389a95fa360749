// One EMR_SAVEDC copy of the drawing state.
#pragma once

#include "module/state/draw_state.h"

namespace emfsrc {

// The deepest stack of saved states kept. Writers nest a few levels; an EMR_SAVEDC beyond
// this fails and changes nothing, so that a file of saves alone cannot fill the memory.
constexpr u32 kMaxSavedStates = 4096;

struct SavedState {
    SavedAttributes attributes;
    SavedState* link;  // the state saved before this one
    Rect clipRect;     // zeros unless a clip was active when saved
    ClipShapeState clipShape;
    u32 level;         // 1 for the first state saved, one more for each saved above it
};

}  // namespace emfsrc
