// Figures gathered from paths and poly-polygons, and the objects that draw them.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// The figures of one shape, kept apart: every point in one growing point list, and the index
// of each figure's first point. Both blocks grow geometrically, so gathering n points costs
// O(n) copies in all. The owner releases what it holds when it goes out of scope.
struct FigureSet {
    HostServices* host;
    PointList* points;   // host block laid out as a PointList; capacity pointCapacity points
    u32 pointCapacity;
    u32* starts;         // first point of each figure; capacity startCapacity
    u32 figureCount;
    u32 startCapacity;
    u32 open;            // the last figure may still be extended by a "to" record

    explicit FigureSet(HostServices* h)
        : host(h), points(nullptr), pointCapacity(0), starts(nullptr), figureCount(0), startCapacity(0), open(0) {}
    FigureSet(const FigureSet&) = delete;
    FigureSet& operator=(const FigureSet&) = delete;
    ~FigureSet();
};

// Makes room for `more` points: 1, or 0 when the total would not fit a point list whose byte
// size fits in 32 bits, or the host has no memory.
u32 reserveFigurePoints(FigureSet* set, u32 more);
// Starts a new figure at p (room for it is reserved here).
u32 beginFigure(FigureSet* set, Point p);
// A record that draws on from the current position `from`: it extends the open figure when
// that figure ends at `from`, else it starts a new figure there.
u32 continueFigure(FigureSet* set, Point from);
// Adds a point to the last figure; room for it must have been reserved.
void pushFigurePoint(FigureSet* set, Point p);
// Closes the last figure back to its first point; the next drawing starts a new figure.
u32 closeFigure(FigureSet* set);

// How a set of figures is drawn.
enum class FigureDrawing : u32 {
    Stroke,   // one GO_POLYLINE per figure, after the pending line attributes
    Fill,     // one GO_POLYGON of all figures, with the pen held back
    Outline,  // filled with the current pen; several figures are filled with the pen held
              // back and then stroked one GO_POLYLINE per figure, each closed
};

// Queues the objects that draw the figures (see FigureDrawing). A set without figures draws one
// object without a point list (a path of moves alone). 1, or 0 when an attribute emission, a
// host creation or an append failed; what was queued before the failure stays queued.
u32 drawFigures(EmfSource* source, FigureSet* set, FigureDrawing drawing);

}  // namespace emfsrc
