// The table of EMF object handles: stored creation records, looked up by their ihObject.
#pragma once

#include "module/host/types.h"
#include "module/record/record_types.h"

namespace emfsrc {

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

// An ihObject with this bit set names a stock object: the stock index is the rest.
constexpr u32 kStockObjectBit = 0x80000000u;
constexpr u32 kStockObjectCount = 18;

}  // namespace emfsrc
