// Emission of GO_CLIP objects for the clip records and EMR_RESTOREDC.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// Appends a GO_CLIP for `rect`, or a clip-off GO_CLIP when rect is null; 0 on failure, with
// nothing left allocated.
u32 emitClip(EmfSource* source, const Rect* rect);

}  // namespace emfsrc
