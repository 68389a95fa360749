// What the rest of the module may call of the drawing state, the mapping and the field readers.
#pragma once

#include "module/record/record.h"

namespace emfsrc {

// Drawing state and save/restore.
u32 initDrawState(EmfSource* source);
void freeSavedStates(EmfSource* source);
u32 handleSaveDC(EmfSource* source);
u32 handleRestoreDC(EmfSource* source);
u32 handleSetBkColor(EmfSource* source);
u32 handleSetBkMode(EmfSource* source);
u32 handleSetROP2(EmfSource* source);
u32 handleSetTextAlign(EmfSource* source);
u32 handleSetTextColor(EmfSource* source);
u32 handleSetArcDirection(EmfSource* source);
u32 handleSetPolyFillMode(EmfSource* source);
u32 handleIntersectClipRect(EmfSource* source);
u32 handleExcludeClipRect(EmfSource* source);
u32 handleOffsetClipRgn(EmfSource* source);
u32 handleExtSelectClipRgn(EmfSource* source);
u32 handleSetMetaRgn(EmfSource* source);

// Coordinate mapping: logical to output coordinates (y up), in place.
void mapPoint(EmfSource* source, Point* point);
// mapPoint on each of count points, the mapping looked up once for the whole list.
void mapPoints(EmfSource* source, Point* points, u32 count);
void mapRect(EmfSource* source, Rect* rect);
void setMatrixEntries(Matrix* m, u32 i, double vi, u32 j, double vj);
u32 handleSetMapMode(EmfSource* source);
u32 handleSetWindowExt(EmfSource* source);
u32 handleSetWindowOrg(EmfSource* source);
u32 handleSetViewportExt(EmfSource* source);
u32 handleSetViewportOrg(EmfSource* source);
u32 handleScaleViewportExt(EmfSource* source);
u32 handleScaleWindowExt(EmfSource* source);
u32 handleSetWorldTransform(EmfSource* source);
u32 handleModifyWorldTransform(EmfSource* source);

// The mapping as x' = x m11 + y m21 + dx, y' = x m12 + y m22 + dy. readTurningMapping fills it
// and gives 1 only when the mapping rotates or shears (m12 or m21 is not zero): figures whose
// shape two mapped corners cannot describe are then built in logical coordinates.
struct AffineMapping {
    double m11, m12, m21, m22, dx, dy;
};
u32 readTurningMapping(EmfSource* source, AffineMapping* mapping);

// Point lists of the current record, mapped: readStoredPointList (record/) followed by
// mapPoint on every point. Null as readStoredPointList is.
PointList* readPointList16(EmfSource* source, u32 n);
PointList* readPointList32(EmfSource* source, u32 n);

}  // namespace emfsrc
