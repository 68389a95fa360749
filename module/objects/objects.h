// What the rest of the module may call of the object table, selection and attribute emitters.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

void releaseObjectTable(EmfSource* source);
void releasePatternTable(EmfSource* source);

// Attribute objects. Before a stroked figure a drawing handler emits the line attributes, and
// before a closed figure the fill attributes, whenever their dirty flag is set; a 0 result
// fails the record. The emitters clear the flag and never test it themselves.
u32 emitLineAttr(EmfSource* source);  // appends a GO_LINE_ATTR; 1, or 0 on failure
u32 emitFillAttr(EmfSource* source);  // appends a GO_FILL_ATTR; 1, or 0 on failure
inline u32 emitPendingLineAttr(EmfSource* source) {
    return source->state.lineAttrDirty ? emitLineAttr(source) : 1;
}
inline u32 emitPendingFillAttr(EmfSource* source) {
    return source->state.fillAttrDirty ? emitFillAttr(source) : 1;
}

// One-figure overrides: the lent pen or brush becomes current and fillAttrDirty is set; the
// caller then calls emitFillAttr, which emits the lent attributes and puts the current ones
// back (whether or not it succeeds), setting fillAttrDirty again so that the next closed
// figure carries them. Lending again before that keeps the attributes that were current first.
void lendPen(EmfSource* source, u32 style, i32 width, Rgb colour);
void lendBrush(EmfSource* source, u32 style, Rgb colour, u32 hatch);

// Pattern table. A pattern brush's first selection calls reservePatternEntry before it builds
// anything (1, or 0 when the table cannot grow; the table is unchanged then), then
// addPatternEntry, which fills the next entry and gives its index, the GO_PATTERN's number
// (0 when no room was reserved). findPatternEntry gives the newest entry of a brush index
// (0 when there is none); patternEntryAt gives entry number index, or null when the table
// does not hold it.
u32 reservePatternEntry(EmfSource* source);
u32 addPatternEntry(EmfSource* source, const PatternEntry& entry, u32* index);
u32 findPatternEntry(const EmfSource* source, u32 ihBrush, u32* index);
const PatternEntry* patternEntryAt(const EmfSource* source, u32 index);
// The number a pattern goes out as: a picture drawn inside another numbers its patterns apart
// from the outer one's, so neither redefines the other's.
inline u32 patternIndexOut(const EmfSource* source, u32 index) {
    return index + (source->depth << 24);
}

// Object table. lookupObject gives a stock entry for an index with kStockObjectBit set (null
// from index 18 on) and otherwise the live entry of that ihObject (null when the handle names
// nothing); callers test select, which only the stock index 9 lacks. releaseObjectBody drops
// the stored body of a pattern-brush entry once it has become the pattern of patternIndex
// (stock entries keep theirs). initObjectTable empties the table's head fields without
// freeing anything.
void initObjectTable(EmfSource* source);
// Stores the creation record's body under its ihObject, with what selecting it will do: 1, or
// 0 when the body holds no ihObject or the host cannot give the room.
u32 createObjectEntry(EmfSource* source, ObjectSelector select);
u32 handleDeleteObject(EmfSource* source);
const ObjectEntry* lookupObject(EmfSource* source, u32 ihObject);
const ObjectEntry* stockObject(u32 index);
void releaseObjectBody(EmfSource* source, const ObjectEntry* entry, u32 patternIndex);

// Selection. The interpreters read a stored body presented as the current record
// (StoredBodyScope). Each returns 1, or 0 when the body is too short or the host fails;
// the drawing state keeps what it had then. createPatternBrush converts a pattern brush body
// (EMR_CREATEMONOBRUSH or EMR_CREATEDIBPATTERNBRUSHPT) into a pattern-table entry and a
// queued GO_PATTERN; selectPatternBrush makes the newest pattern of a brush index current
// (0 when the table has none).
u32 handleSelectObject(EmfSource* source);
// The creation records: EMR_CREATEPEN, EMR_EXTCREATEPEN, EMR_CREATEBRUSHINDIRECT,
// EMR_CREATEMONOBRUSH and EMR_CREATEDIBPATTERNBRUSHPT, EMR_EXTCREATEFONTINDIRECTW, and the
// palettes and colour spaces, which select nothing.
u32 handleCreatePen(EmfSource* source);
u32 handleExtCreatePen(EmfSource* source);
u32 handleCreateBrushIndirect(EmfSource* source);
u32 handleCreatePatternBrush(EmfSource* source);
u32 handleExtCreateFontIndirectW(EmfSource* source);
u32 handleCreateSelectsNothing(EmfSource* source);
// What selecting a stored object of each kind does (the stock objects use them too).
u32 selectStoredPen(EmfSource* source, const ObjectEntry* entry);
u32 selectStoredBrush(EmfSource* source, const ObjectEntry* entry);
u32 selectStoredFont(EmfSource* source, const ObjectEntry* entry);
u32 selectNothing(EmfSource* source, const ObjectEntry* entry);
u32 selectPen(EmfSource* source);
u32 selectExtPen(EmfSource* source);
u32 selectBrush(EmfSource* source);
u32 selectFont(EmfSource* source);
u32 createPatternBrush(EmfSource* source);
u32 selectPatternBrush(EmfSource* source, u32 ihBrush);
u32 selectPattern(EmfSource* source, u32 index);

}  // namespace emfsrc
