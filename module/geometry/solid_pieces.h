// Solid polygons without outline, drawn with a lent pen and brush: the pieces of pixels and gradients.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// Makes the fill of the next closed figure `colour`, solid and without outline: a GO_FILL_ATTR
// with the null pen and a solid brush lent for it, unless the last one out was already that
// fill. The selected pen and brush come back for the figures after it. 1, or 0 on failure.
u32 emitSolidFill(EmfSource* source, Rgb colour);

// Queues a GO_POLYGON of `count` output points. 1, or 0 on failure with nothing left allocated.
u32 queuePolygon(EmfSource* source, const Point* points, u32 count);

}  // namespace emfsrc
