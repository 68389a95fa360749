// Runs conversions of several files on worker threads, with a progress line and a summary.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

namespace emfsrc {

// One conversion: writes its messages to the stream it is given, returns whether it succeeded.
using Conversion = std::function<bool(std::size_t index, std::ostream& messages)>;

// Runs convert for indexes 0 ... names.size() - 1 on `workers` threads; several workers take
// the files in order of decreasing size (sizes[i], bytes of names[i]). Each conversion's
// messages go to standard error whole, when it ends. While standard error is a terminal and
// the batch has run for more than a second, a progress line stands below them. At the end a
// line names the files that failed. Returns the number of failures.
std::size_t runBatch(const std::vector<std::string>& names, const std::vector<std::uint64_t>& sizes,
                     unsigned workers, bool progress, const Conversion& convert);

}  // namespace emfsrc
