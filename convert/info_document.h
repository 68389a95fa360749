// The info document: the page, the objects of each type, the records not drawn and how the walk ended.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <string>

#include "convert/conversion.h"

namespace emfsrc {

// The version of the JSON documents' layout ("schema" in each), raised when a key changes.
constexpr int kJsonSchema = 1;

// Writes the info document of a walk: lines of text, or one JSON object (UTF-8 throughout;
// `name`, the input's name, may hold any bytes).
void writeInfoDocument(std::ostream& out, const std::string& name, const ConversionReport& report,
                       const std::map<std::string, std::size_t>& objects, bool json);

}  // namespace emfsrc
