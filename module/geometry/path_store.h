// The stored records of an open path bracket.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

struct PathStore {
    u32 inPathBracket;
    void* pathRecords;
};

}  // namespace emfsrc
