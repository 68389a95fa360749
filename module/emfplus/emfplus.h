// EMF+ records, which travel inside EMR_GDICOMMENT records, for hosts granted
// EMFSRC_EXT_EMFPLUS: what the rest of the module calls.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// The handler of EMR_GDICOMMENT: an EMF+ comment is read and, while EMF+ is drawn, its records
// are drawn; every other comment is passed over.
u32 handleGdiComment(EmfSource* source);

// Releases the EMF+ objects and saved states, at a rewind and at the end.
void releasePlusState(EmfSource* source);

}  // namespace emfsrc
