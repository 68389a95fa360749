// Reads fuzzer bytes as a recipe of records and writes the metafile it describes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace emfsrc::recipe {

// Every step takes an opcode byte and the argument bytes after it (bytes past the end read as
// 0), and appends one or a few well-formed records: object creation of every kind with
// handles over a small range and bodies of many sizes, deletion and selection, figures, paths
// and curves, saved states, transforms from a table of extreme values, clips, text, gradients,
// blits, EMF+ records in comments, and now and then a record of any type with arbitrary bytes. So random bytes make long, valid
// sequences of the records whose interplay the reader must survive.
std::vector<std::uint8_t> metafileOf(const std::uint8_t* data, std::size_t size);

}  // namespace emfsrc::recipe
