// Where `emfsrc svg --out-dir` writes each input, worked out before any is converted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emfsrc {

// One entry of each list per input, in the order of the inputs.
struct OutputPlan {
    std::vector<std::string> outputs;    // FOLDER/NAME.svg, or .svgz when compressed
    std::vector<std::string> clashes;    // what the output would overwrite ("the input x.emf",
                                         // "the output of y.emf"), or empty when it may be written
    std::vector<std::uint64_t> sizes;    // the input's bytes; 0 for standard input or a file not found
};

// The output of each input in folder, NAME being the input's file name less a .emf ending
// ("stdin" for standard input). An output clashes when the file it would write is an input or
// an earlier input's output, whatever names lead there.
OutputPlan planOutputs(const std::vector<std::string>& inputs, const std::string& folder, bool gzip);

}  // namespace emfsrc
