// The counts of records read but not drawn, by record type.
#pragma once

#include "module/inspect.h"

namespace emfsrc {

struct UndrawnRecords {
    u32 byType[kCountedRecordTypes];  // [0]: records of types outside 1 ... kCountedRecordTypes - 1
    // EMF+ records, by type - kFirstPlusRecordType; [0]: types outside the EMF+ range.
    u32 plusByType[kCountedPlusRecordTypes];
};

}  // namespace emfsrc
