// Where `emfsrc svg --out-dir` (png, pdf) writes each input, worked out (and its folders made) before any is converted.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emfsrc {

// One entry of each list per input, in the order of the inputs.
struct OutputPlan {
    std::vector<std::string> outputs;    // FOLDER/NAME.svg (.svgz, .png, .pdf); "" for a
                                         // path refused before it had an output
    std::vector<std::string> refusals;   // why the input is not converted ("the output out/a.svg
                                         // would overwrite the input a.emf"), or empty
    std::vector<std::uint64_t> sizes;    // the input's bytes; 0 for standard input or a file not found
};

struct PlanOptions {
    const char* extension;  // what outputs end in: ".svg", ".svgz", ".png" or ".pdf"
    bool keepPaths;         // each output lies at its input's path below the folder
};

// The output of each input in folder: NAME is the input's file name less a .emf ending ("stdin"
// for standard input), FOLDER/NAME.svg, or with keepPaths FOLDER/PATH/NAME.svg, PATH being the
// input's folders as given (without a leading "/", "." left out). With keepPaths a path that
// holds ".." is refused, so that no output lies outside the folder. The folder is made, with
// its parents, when it is missing, and so are the folders of each output kept at its path whose
// input exists (mode 0777 less the umask); one that cannot be made refuses its inputs. An
// output is refused when the file it would write is an input or an earlier input's output,
// whatever names lead there.
OutputPlan planOutputs(const std::vector<std::string>& inputs, const std::string& folder, const PlanOptions& options);

// What writing the report to `report` would overwrite: "the input x.emf" or "the output of
// y.emf" (outputs[i] being the output of inputs[i], "-" for standard output), or "" when
// nothing. A device or FIFO overwrites nothing.
std::string reportClash(const std::string& report, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs);

}  // namespace emfsrc
