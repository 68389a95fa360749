// What the rest of the module may call of the drawing state, the mapping and the field readers.
#pragma once

#include "module/frame/source.h"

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
u32 handleIntersectClipRect(EmfSource* source);

// Coordinate mapping: logical to output coordinates (y up), in place.
void mapPoint(EmfSource* source, Point* point);
void mapRect(EmfSource* source, Rect* rect);
void setMatrixEntries(Matrix* m, u32 i, double vi, u32 j, double vj);
u32 handleSetMapMode(EmfSource* source);
u32 handleSetWindowExt(EmfSource* source);
u32 handleSetWindowOrg(EmfSource* source);
u32 handleSetViewportExt(EmfSource* source);
u32 handleSetViewportOrg(EmfSource* source);
u32 handleSetWorldTransform(EmfSource* source);
u32 handleModifyWorldTransform(EmfSource* source);

// Readers at a byte pointer: they check nothing, the caller makes sure the bytes are part of
// the current record (requireBody) and advances readPtr itself.
i32 readS16(const u8* p);
const u8* readPoint16(const u8* p, Point* point);
const u8* readPoint32(const u8* p, Point* point);
const u8* readRect32(const u8* p, Rect* rect);
double readFloat(const EmfSource* source, const u8* p);

// Readers of the current record: they consume what they read and return a block the caller
// owns, or null when the record does not hold n items (after consuming the ones it held) or
// the host has no memory. An n whose byte size does not fit in 32 bits fails at once.
u32* readU32Array(EmfSource* source, u32 n);
PointList* readPointList16(EmfSource* source, u32 n);
PointList* readPointList32(EmfSource* source, u32 n);
