// EMF+ records, which travel inside EMR_GDICOMMENT records, for hosts granted
// EMFSRC_EXT_EMFPLUS: what the rest of the module calls.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// The handler of EMR_GDICOMMENT: an EMF+ comment is read and, while EMF+ is drawn, its records
// are drawn; every other comment is passed over.
u32 handleGdiComment(EmfSource* source);

// Releases the EMF+ objects and saved states, and a picture being drawn inside this one, at a
// rewind and at the end.
void releasePlusState(EmfSource* source);

// Whether a picture drawn inside this one, or the records of a comment that wait for it to
// end, come before the next record.
inline bool nestedPictureDrawing(const EmfSource* source) {
    return source->nested || source->plus.waitingComment;
}
// The next object of the picture drawn inside this one: *object null when it has ended (and
// has been released), after which this picture's drawing state is told to the host again as
// needed; or, after that, the waiting records drawn. 0 when the host fails.
u32 takeNestedObject(EmfSource* source, GraphicObject** object);

}  // namespace emfsrc
