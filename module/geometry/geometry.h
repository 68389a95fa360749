// What the rest of the module may call of the geometry handlers.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// Path brackets. discardPath releases every stored record; storePathRecord copies the current
// line record into the path (1, or 0 after discarding the whole path). The path-drawing
// handlers replay the stored records as figures kept apart.
struct FigureSet;
void discardPath(EmfSource* source);
u32 storePathRecord(EmfSource* source);
u32 handleBeginPath(EmfSource* source);
u32 handleEndPath(EmfSource* source);
u32 handleAbortPath(EmfSource* source);
u32 handleCloseFigure(EmfSource* source);
u32 handleFillPath(EmfSource* source);
u32 handleStrokeAndFillPath(EmfSource* source);
u32 handleStrokePath(EmfSource* source);
u32 handleSelectClipPath(EmfSource* source);
// Reads an EMR_POLYPOLYLINE(16) of the current record as one new figure per polyline that has
// points: 1, or 0 when the record does not hold its counts or points or the host fails.
u32 buildPolyPolylineList(EmfSource* source, u32 pointWidth, FigureSet* set);

// Regions: EMR_FILLRGN, EMR_PAINTRGN and EMR_INVERTRGN. decodeRegion reads the region
// data at the cursor into a new, unqueued GO_REGION, or gives null.
u32 handleFillRgn(EmfSource* source);
u32 handlePaintRgn(EmfSource* source);
u32 handleInvertRgn(EmfSource* source);
GraphicObject* decodeRegion(EmfSource* source, u32 cbRgnData);

// Reads the next point of the current record (pointWidth bytes), consumes it and maps it:
// 1, or 0 when the record or the stream holds no whole point more.
u32 readMappedPoint(EmfSource* source, u32 pointWidth, Point* point);

// Lines, polygons and Beziers: one record handler per record type, each for one point width.
// The line records (all but the polygons) leave an open path on failure discarded.
u32 handlePolyBezier(EmfSource* source);
u32 handlePolyBezier16(EmfSource* source);
u32 handlePolyBezierTo(EmfSource* source);
u32 handlePolyBezierTo16(EmfSource* source);
u32 handlePolyline(EmfSource* source);
u32 handlePolyline16(EmfSource* source);
u32 handlePolylineTo(EmfSource* source);
u32 handlePolylineTo16(EmfSource* source);
u32 handlePolyPolyline(EmfSource* source);
u32 handlePolyPolyline16(EmfSource* source);
u32 handleLineTo(EmfSource* source);
u32 handleMoveToEx(EmfSource* source);
u32 handlePolygon(EmfSource* source);
u32 handlePolygon16(EmfSource* source);
u32 handlePolyPolygon(EmfSource* source);
u32 handlePolyPolygon16(EmfSource* source);

// What the handlers draw with, for a given point width; the path replay calls these directly.
// Builders return a new object that is not queued yet, or null after releasing whatever they
// made; the draw… and moveToPoint functions queue what they make.
GraphicObject* buildBezierObject(EmfSource* source, u32 pointWidth, u32 fromCurrentPosition);
// Reads a Bezier record's bounds and count: the whole segments its body holds, or 0 when the
// record is refused. readBezierList then reads them.
u32 takeSegmentCount(EmfSource* source, u32 pointWidth, u32 fromCurrentPosition);
BezierList* readBezierList(EmfSource* source, u32 segmentCount, u32 pointWidth, u32 fromCurrentPosition);
GraphicObject* buildPolylineObject(EmfSource* source, u32 pointWidth);
GraphicObject* buildPolylineToObject(EmfSource* source, u32 pointWidth);
GraphicObject* buildLineToObject(EmfSource* source);
u32 moveToPoint(EmfSource* source);
u32 drawPolyPolyline(EmfSource* source, u32 pointWidth);
u32 drawPolygon(EmfSource* source, u32 pointWidth);
u32 drawPolyPolygon(EmfSource* source, u32 pointWidth);

// Arcs and closed shapes. The handlers read their body in place without consuming it.
struct ArcGeometry {
    i32 cx, cy;  // centre of the mapped box
    i32 rx, ry;  // horizontal and vertical radius, at least 1
    i32 sx, sy;  // ptlStart, mapped
    i32 ex, ey;  // ptlEnd, mapped
};
// Reads rclBox, ptlStart and ptlEnd from the start of the body (32 bytes the caller has made
// available) and maps them.
ArcGeometry computeArcGeometry(EmfSource* source, const u8* body);
// The host's flattening of the arc from the start ray to the end ray, in the arc direction in
// force: a new point list, or null.
PointList* flattenArcGeometry(EmfSource* source, const ArcGeometry& g);
u32 handleArc(EmfSource* source);
u32 handleArcTo(EmfSource* source);
u32 handleAngleArc(EmfSource* source);
u32 handlePie(EmfSource* source);
u32 handleChord(EmfSource* source);
u32 handleEllipse(EmfSource* source);
u32 handleRectangle(EmfSource* source);
u32 handleRoundRect(EmfSource* source);

// Records drawn as solid pieces: EMR_SETPIXELV and EMR_GRADIENTFILL.
u32 handleSetPixelV(EmfSource* source);
u32 handleGradientFill(EmfSource* source);

}  // namespace emfsrc
