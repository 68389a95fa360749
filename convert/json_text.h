// Pieces of the converter's JSON and text documents: strings of any bytes, and record counts by name.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "dump/record_names.h"
#include "standalone/walk.h"

namespace emfsrc {

// The bytes as a quoted JSON string: well-formed UTF-8 kept, each byte of a sequence that is not
// UTF-8 as U+FFFD (validUtf8 of dump/text_decoding.h), quotes, backslashes and control
// characters escaped.
std::string jsonString(const std::string& bytes);

// Counts by the name `nameOf` gives each type (recordTypeName for messages, recordTypeKey for
// JSON keys), in type order; the types of one name (those the format does not define) counted
// together.
std::vector<std::pair<std::string, std::size_t>> countsByName(const RecordTypeCounts& byType,
                                                              const char* (*nameOf)(u32) = recordTypeName);

}  // namespace emfsrc
