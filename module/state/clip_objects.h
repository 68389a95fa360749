// Emission of GO_CLIP objects for the clip records and EMR_RESTOREDC, and the clip rectangle's arithmetic.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// Appends a GO_CLIP for `rect`, or a clip-off GO_CLIP when rect is null; 0 on failure, with
// nothing left allocated. Nothing for a host granted clip shapes: the clip rectangle is then
// kept only for the records that look at it.
u32 emitClip(EmfSource* source, const Rect* rect);

// A clip limits drawing: one has been applied and the rectangle is not the all-zero one that
// a restore of a state saved without a clip leaves (which clips nothing).
bool clipInForce(const DrawState& state);

// Makes `rect` the clip: emits its GO_CLIP, then sets clipActive and clipRect. 0 when the
// object could not be emitted, the state unchanged then.
u32 applyClip(EmfSource* source, const Rect& rect);
// Lifts any clip in force: a clip-off GO_CLIP and an all-zero clipRect; nothing when no clip is
// in force. 0 when the object could not be emitted, the state unchanged then.
u32 liftClip(EmfSource* source);

// Combines the clip in force with `pieces` pieces whose bounding box is `bound` (output
// coordinates) by an RGN_ mode (1 AND, 2 OR, 3 XOR, 4 DIFF, 5 COPY), as far as one rectangle
// can say what the drawing system keeps: COPY and AND set or cut to the box, OR and XOR widen a
// clip in force to hold it, DIFF empties a clip one piece covers. 0 when a GO_CLIP could not
// be emitted.
u32 combineClip(EmfSource* source, u32 iMode, u32 pieces, const Rect& bound);

// The rectangle of no area that clips everything. It is never the all-zero rectangle, which
// means no clip.
constexpr Rect kEmptyClip{1, 1, 1, 1};

// The part of `added` inside `current`, with the corners in the order `added` has them; the
// empty clip when they do not overlap. Edges count as in the rectangle, as GO_CLIP's are.
Rect intersectRects(const Rect& current, const Rect& added);
// The smallest rectangle holding both, corners ordered as in `added`.
Rect unionRects(const Rect& current, const Rect& added);
// Whether `outer` holds all of `inner`.
bool rectCovers(const Rect& outer, const Rect& inner);

}  // namespace emfsrc
