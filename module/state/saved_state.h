// One EMR_SAVEDC copy of the drawing state.
#pragma once

#include "module/state/draw_state.h"

namespace emfsrc {

struct SavedState {
    SavedAttributes attributes;
    SavedState* link;  // the state saved before this one
    Rect clipRect;     // zeros unless a clip was active when saved
    u32 level;         // 1 for the first state saved, one more for each saved above it
};

}  // namespace emfsrc
