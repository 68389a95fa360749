// The stored records of an open path bracket.
#pragma once

#include "module/host/types.h"

struct PathStore {
    u32 inPathBracket;
    void* pathRecords;
};
