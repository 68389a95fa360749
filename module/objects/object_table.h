// The table of EMF object handles: stored creation records, looked up by their ihObject.
#pragma once

#include "module/host/types.h"

// One created object: the creation record's body kept byte for byte, interpreted only when
// the object is selected.
struct ObjectEntry {
    u32 ihObject;    // the body's first four bytes
    u32 createType;  // EMR type of the creation record
    u32 bodySize;    // the record's nSize minus 8
    const u8* body;  // host block with the whole body, ihObject included; null once released
    u32 inUse;       // 0 after EMR_DELETEOBJECT: the entry may be reused
    ObjectEntry* next;
};

// A list of entries, newest-allocated first. Entries are never unlinked while the picture is
// read: a deleted object only loses its body and its inUse.
struct ObjectTable {
    ObjectEntry* first;
    i32 freeObjectCount;  // entries with inUse 0 that a creation may reuse
};

// Records whose bodies the table stores or that refer to stored objects.
constexpr u32 EMR_SELECTOBJECT = 37;
constexpr u32 EMR_CREATEPEN = 38;
constexpr u32 EMR_CREATEBRUSHINDIRECT = 39;
constexpr u32 EMR_DELETEOBJECT = 40;
constexpr u32 EMR_CREATEPALETTE = 49;
constexpr u32 EMR_EXTCREATEFONTINDIRECTW = 82;
constexpr u32 EMR_CREATEMONOBRUSH = 93;
constexpr u32 EMR_CREATEDIBPATTERNBRUSHPT = 94;
constexpr u32 EMR_EXTCREATEPEN = 95;
constexpr u32 EMR_CREATECOLORSPACE = 99;

// An ihObject with this bit set names a stock object: the stock index is the rest.
constexpr u32 kStockObjectBit = 0x80000000u;
constexpr u32 kStockObjectCount = 18;
