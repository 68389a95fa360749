// gzip compression of a document held in memory.
#pragma once

#include <string>

namespace emfsrc {

// The zlib level of gzip-compressed documents, zlib's own default. On the bench files' SVG it
// gives data within 0.5% of level 9's size (3% over the corpus) in 0.5 to 0.9 of the time: level
// 9 took 7 to 8 s for the 68 MB document of the Inkscape file, some 25 times the conversion.
inline constexpr int kGzipLevel = 6;

// `text` as a gzip stream (level kGzipLevel, no name or time in its header, so that equal
// documents compress to equal bytes, as the command writes them); false when zlib runs out of
// memory.
bool gzipInMemory(const std::string& text, std::string* compressed);

}  // namespace emfsrc
