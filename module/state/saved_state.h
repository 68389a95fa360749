// One EMR_SAVEDC copy of the drawing state.
#pragma once

#include "module/state/draw_state.h"

namespace emfsrc {

struct SavedState {
    SavedAttributes attributes;
    SavedState* link;  // the state saved before this one
    Rect clipRect;     // zeros unless a clip was active when saved
};

}  // namespace emfsrc
