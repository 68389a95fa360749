// The stored records of a path bracket: the bracket flag and the list of copied line records.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

// One stored line record: its type and a copy of its body. The node and the body are host
// memory blocks; body is null when the record has no body.
struct PathRecord {
    u32 storedType;
    u32 bodySize;
    u8* body;
    PathRecord* next;
};

struct PathStore {
    u32 inPathBracket;
    PathRecord* pathRecords;  // oldest first; null when nothing is stored
    PathRecord* lastRecord;   // the newest record; meaningful only while pathRecords is set
    // A record of the open bracket could not be stored: the rest of the bracket is dropped
    // rather than drawn as a path with a piece missing. Cleared by EMR_BEGINPATH.
    u32 storeFailed;
};

}  // namespace emfsrc
