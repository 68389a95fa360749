// The published names of EMF record types, for messages and reports.
#pragma once

#include "module/host/types.h"

namespace emfsrc {

// "EMR_POLYLINE16" and so on for types 1 ... 122; "records of other types" for any other number.
const char* recordTypeName(u32 type);

}  // namespace emfsrc
