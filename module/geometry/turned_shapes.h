// Arcs and closed shapes under a mapping that rotates or shears, built as polygons and polylines.
#pragma once

#include "module/instance/emf_source.h"
#include "module/state/state.h"

namespace emfsrc {

enum class TurnedBox : u32 { Rectangle, Ellipse, RoundRect };
enum class TurnedArc : u32 { Arc, Pie, Chord };

// The body holds the record's fixed fields (the caller checked their size) and the caller has
// emitted the attributes the shape would have had. Each queues one GO_POLYGON (closed shapes)
// or one GO_POLYLINE (an arc): 1, or 0 when the host fails.
u32 drawTurnedBox(EmfSource* source, const u8* body, TurnedBox shape, const AffineMapping& mapping);
u32 drawTurnedArc(EmfSource* source, const u8* body, TurnedArc shape, const AffineMapping& mapping);
// The points of such an arc (a pie's start with the centre), in a new point list, or null.
PointList* turnedArcPoints(EmfSource* source, const u8* body, TurnedArc shape, const AffineMapping& mapping);

}  // namespace emfsrc
