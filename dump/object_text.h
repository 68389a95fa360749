// One line of text or JSON per graphic object: what `emfsrc dump` prints.
#pragma once

#include <string>

#include "module/host/objects.h"

namespace emfsrc {

// "GO_POLYLINE" and so on; "GO_UNKNOWN" for a code outside the catalogue.
const char* objectTypeName(u32 type);

// The object's fields. For a GO_BITMAP this pulls its rows through the row function (they can
// be fetched only once) and gives their checksum.
std::string describeObject(const GraphicObject* object, bool json);

}  // namespace emfsrc
