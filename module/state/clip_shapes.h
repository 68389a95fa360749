// The clip as a shape, for hosts granted EMFSRC_EXT_CLIP_SHAPES: GO_CLIP_SHAPE and
// GO_CLIP_SELECT objects, and the numbering of clips that saved states refer back to.
#pragma once

#include "module/host/extensions.h"
#include "module/instance/emf_source.h"

namespace emfsrc {

// Whether the host was granted clip shapes; it then gets no GO_CLIP at all.
inline bool clipShapesOn(const EmfSource* source) {
    return (source->extensions & EMFSRC_EXT_CLIP_SHAPES) != 0;
}

// A ClipFigures block for `figures` figures of `points` points in all, its counts written and
// nothing else; null when the block's size would not fit in 32 bits or the host has no memory.
ClipFigures* allocateClipFigures(EmfSource* source, u32 figures, u32 points);
// Writes rectangle `index` of a block made for rectangles alone: figure `index` is its four
// corners (output coordinates).
void putClipRect(ClipFigures* figures, u32 index, const Rect& r);

// Combines the clip in force with `figures` by an RGN_ mode (1 AND, 2 OR, 3 XOR, 4 DIFF, 5 COPY):
// queues the GO_CLIP_SHAPE of the new clip and puts it in force. The block is taken whatever
// happens. `rect` is the rectangle when the figures are exactly one rectangle, else null: an AND
// of rectangles then folds into one clip. A mode outside 1 … 5 changes nothing. 0 when the object
// could not be queued, the clip in force unchanged then.
u32 combineClipShape(EmfSource* source, u32 iMode, ClipFigures* figures, u32 fillMode, const Rect* rect);
// The same for one rectangle (output coordinates).
u32 combineClipRectShape(EmfSource* source, u32 iMode, const Rect& rect);
// Moves the clip in force (not the meta region) by (dx, dy) output units.
u32 offsetClipShape(EmfSource* source, i32 dx, i32 dy);
// Back to no clip of its own: the meta region alone limits drawing.
u32 liftClipShape(EmfSource* source);
// EMR_SETMETARGN: the clip in force becomes the meta region, and there is no clip of its own.
void setMetaClipShape(EmfSource* source);
// Puts a saved state's clip back in force, queueing a GO_CLIP_SELECT when it differs; 0 when
// that object could not be queued (the clip is back in force all the same).
u32 restoreClipShape(EmfSource* source, const ClipShapeState& saved);
// The end of the picture: a GO_CLIP_SELECT of no clip when one is in force.
u32 endClipShapes(EmfSource* source);

}  // namespace emfsrc
