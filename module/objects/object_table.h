// The table of EMF object handles: stored creation records, looked up by their ihObject.
#pragma once

#include "module/host/types.h"
#include "module/record/record_types.h"

namespace emfsrc {

struct EmfSource;
struct ObjectEntry;

// What selecting an object does, given its entry: 1, or 0 when the record fails.
using ObjectSelector = u32 (*)(EmfSource* source, const ObjectEntry* entry);

// One created object: the creation record's body kept byte for byte, interpreted only when
// the object is selected. A table entry is one host block, this header followed by the body.
struct ObjectEntry {
    u32 ihObject;    // the body's first four bytes
    u32 createType;  // EMR type of the creation record
    u32 bodySize;    // the record's nSize minus 8
    // A pattern brush's body is released once it has become a pattern: from then on its
    // selections make that pattern current by this index, without a search.
    u32 patternIndex;
    const u8* body;  // the whole body, ihObject included; null once released
    // What selecting it does, as its creation record's handler said; null for an entry that
    // names nothing (deleted, or the stock index 9).
    ObjectSelector select;
};

// The live objects by handle, so that creating, selecting and deleting cost the same however
// many objects are alive, and an object costs little more than its body:
// - the entries lie one after another in the arena, each an ObjectEntry followed by its body,
//   padded to kEntryAlignment; a deleted entry stays in place, counted in deadBytes, until the
//   arena is compacted (when dead bytes are at least half of it and it would have to grow);
// - the slots index the live entries by ihObject (open addressing with linear probing, a
//   power of two slots, at most three quarters full), each holding its entry's arena offset
//   plus one, or 0 when empty.
// A handle created again replaces what it named, and a deleted handle leaves the index, so
// the index holds one entry per live handle. The arena and the slots are host blocks.
struct ObjectTable {
    u32* slots;
    u32 slotCount;
    u32 liveCount;
    u8* arena;
    u32 arenaCapacity;
    u32 arenaUsed;
    u32 deadBytes;
};

constexpr u32 kEntryAlignment = 8;

// An ihObject with this bit set names a stock object: the stock index is the rest.
constexpr u32 kStockObjectBit = 0x80000000u;
constexpr u32 kStockObjectCount = 18;

}  // namespace emfsrc
