// The stored records of a path bracket: the bracket flag and the copied line records.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

// The records of a path lie one after another in one host block that grows geometrically:
// each is its type (u32), its body size (u32) and a byte copy of its body, so that storing a
// record costs no allocation of its own and a path of n records makes O(log n) of them.
struct PathStore {
    u32 inPathBracket;
    u8* pathRecords;  // the block, or null when nothing is stored
    u32 usedBytes;    // bytes of stored records; meaningful only while pathRecords is set
    u32 capacity;     // bytes the block holds; likewise
    // A record of the open bracket could not be stored: the rest of the bracket is dropped
    // rather than drawn as a path with a piece missing. Cleared by EMR_BEGINPATH.
    u32 storeFailed;
};

}  // namespace emfsrc
