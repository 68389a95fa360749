// The published names of EMF record types, for messages and reports.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

// "EMR_POLYLINE16" and so on for types 1 ... 122, "EmfPlusDrawImage" and so on for the EMF+
// types 0x4001 ... 0x403A; "records of other types" for any other number, "EMF+ records of other
// types" for one of 0x4000 ... 0x403F that names none.
const char* recordTypeName(u32 type);
// The same as a key of JSON documents and reports, a word without spaces: "EMR_OTHER" and
// "EmfPlusOther" for the records of other types.
const char* recordTypeKey(u32 type);

}  // namespace emfsrc
