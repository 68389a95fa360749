// Runs conversions of several files on worker threads, with a progress line and a summary.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "tools/conversion_result.h"

namespace emfsrc {

// One conversion: writes its messages to the stream it is given and says what it came to.
using Conversion = std::function<ConversionResult(std::size_t index, std::ostream& messages)>;
// Hears of each conversion's end in the order of the inputs: index i as soon as it and every
// one before it have ended. Calls never overlap.
using InOrder = std::function<void(std::size_t index, const ConversionResult& result)>;

// Runs convert for indexes 0 ... names.size() - 1 on `workers` threads; several workers take
// the files in order of decreasing size (sizes[i], bytes of names[i]). Each conversion's
// messages go to standard error whole, when it ends. While standard error is a terminal and
// the batch has run for more than a second, a progress line stands below them. At the end,
// lines give the records of all files that could not be read by type, the files converted in
// part and, last, the files that failed. Returns the batch's exit status: kExitFailed when a
// file failed, else kExitPartial when one is missing part of its picture, else kExitSuccess.
int runBatch(const std::vector<std::string>& names, const std::vector<std::uint64_t>& sizes, unsigned workers,
             bool progress, const Conversion& convert, const InOrder& finished);

}  // namespace emfsrc
