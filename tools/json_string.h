// JSON string literals of any bytes, for the command's JSON output.
#pragma once

#include <string>

namespace emfsrc {

// The bytes as a quoted JSON string: well-formed UTF-8 kept, each byte of a sequence that is not
// UTF-8 as U+FFFD (validUtf8 of dump/text_decoding.h), quotes, backslashes and control
// characters escaped.
std::string jsonString(const std::string& bytes);

}  // namespace emfsrc
