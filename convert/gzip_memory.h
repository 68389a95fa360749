// gzip compression of a document held in memory.
#pragma once

#include <string>

namespace emfsrc {

// `text` as a gzip stream (level 9, no name or time in its header, so that equal documents
// compress to equal bytes, as the command writes them); false when zlib runs out of memory.
bool gzipInMemory(const std::string& text, std::string* compressed);

}  // namespace emfsrc
