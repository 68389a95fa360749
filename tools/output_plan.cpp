// Where `emfsrc svg --out-dir` writes each input, worked out before any is converted.
#include "tools/output_plan.h"

#include <map>
#include <strings.h>
#include <sys/stat.h>

#include "tools/output_file.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

// FOLDER/NAME.svg for an input: its file name less a .emf ending in any case.
std::string outputInFolder(const std::string& folder, const std::string& input, bool gzip) {
    std::string name = input == "-" ? "stdin" : input.substr(input.rfind('/') + 1);
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".emf") == 0) name.resize(name.size() - 4);
    std::string path = folder;
    if (path.empty() || path.back() != '/') path += '/';
    return path + name + (gzip ? ".svgz" : ".svg");
}

}  // namespace

OutputPlan planOutputs(const std::vector<std::string>& inputs, const std::string& folder, bool gzip) {
    // Each output is the file of one input only, and never an input. Names are not enough: a
    // symbolic link in the folder, or two names of one file, can lead two outputs to one file,
    // and the later would replace the earlier. So every output is resolved to the file it
    // would write before any is written; one stat of each input gives its identity and its size.
    OutputPlan plan;
    plan.sizes.assign(inputs.size(), 0);
    plan.clashes.resize(inputs.size());
    std::map<FileIdentity, std::size_t> inputWith, outputWith;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        struct stat info {};
        if (inputs[k] == "-" || ::stat(inputs[k].c_str(), &info) != 0) continue;
        inputWith.emplace(FileIdentity{FileIdentity::kExisting, info.st_dev, info.st_ino, {}}, k);
        plan.sizes[k] = static_cast<std::uint64_t>(info.st_size);
    }
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        plan.outputs.push_back(outputInFolder(folder, inputs[i], gzip));
        const FileIdentity written = OutputFile::identify(plan.outputs[i]);
        if (auto input = inputWith.find(written); input != inputWith.end()) {
            plan.clashes[i] = "the input " + inputs[input->second];
        } else if (auto [at, fresh] = outputWith.emplace(written, i); !fresh) {
            plan.clashes[i] = "the output of " + inputName(inputs[at->second]);
        }
    }
    return plan;
}

}  // namespace emfsrc
