// Where `emfsrc svg --out-dir` (png, pdf) writes each input, worked out (and its folders made) before any is converted.
#include "tools/output_plan.h"

#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <strings.h>
#include <sys/stat.h>

#include "tools/output_file.h"
#include "tools/walk.h"

namespace emfsrc {

namespace {

// NAME.svg (or the extension given) for a file name: less a .emf ending in any case.
std::string outputName(std::string name, const char* extension) {
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".emf") == 0) name.resize(name.size() - 4);
    return name + extension;
}

std::string withSlash(const std::string& folder) {
    return folder.empty() || folder.back() == '/' ? folder : folder + "/";
}

// The input's path to be kept below the folder: its parts without empty ones and ".", so that
// an absolute path loses its leading "/"; nothing when a part is "..".
std::optional<std::string> keptPath(const std::string& input) {
    std::string kept;
    for (std::size_t at = 0; at <= input.size();) {
        std::size_t end = input.find('/', at);
        if (end == std::string::npos) end = input.size();
        const std::string part = input.substr(at, end - at);
        at = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return std::nullopt;
        kept += (kept.empty() ? "" : "/") + part;
    }
    return kept;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

// Makes `folder` and the folders it lies in where they are missing, as `mkdir -p` does: "" when
// it stands, else "cannot make folder F: <reason>" for the first that could not be made.
std::string makeFolders(const std::string& folder) {
    for (std::size_t end = folder.find('/', 1);; end = folder.find('/', end + 1)) {
        const std::string part = folder.substr(0, end);
        // A folder there, or a link to one, stands (one another process made meanwhile too);
        // anything else there is in the way.
        struct stat info {};
        int reason = 0;
        if (::stat(part.c_str(), &info) != 0) {
            if (::mkdir(part.c_str(), 0777) != 0 && errno != EEXIST) reason = errno;
            else if (::stat(part.c_str(), &info) != 0) reason = errno;
        }
        if (reason == 0 && !S_ISDIR(info.st_mode)) reason = ENOTDIR;
        if (reason != 0) return "cannot make folder " + part + ": " + std::strerror(reason);
        if (end == std::string::npos) return {};
    }
}

}  // namespace

OutputPlan planOutputs(const std::vector<std::string>& inputs, const std::string& folder, const PlanOptions& options) {
    // Each output is the file of one input only, and never an input. Names are not enough: a
    // symbolic link in the folder, or two names of one file, can lead two outputs to one file,
    // and the later would replace the earlier. So every output is resolved to the file it
    // would write before any is written, once its folders stand; one stat of each input gives
    // its identity and its size.
    OutputPlan plan;
    plan.sizes.assign(inputs.size(), 0);
    plan.refusals.resize(inputs.size());
    std::vector<bool> found(inputs.size(), false);
    std::map<FileIdentity, std::size_t> inputWith, outputWith;
    for (std::size_t k = 0; k < inputs.size(); ++k) {
        struct stat info {};
        if (inputs[k] == "-" || ::stat(inputs[k].c_str(), &info) != 0) continue;
        found[k] = true;
        inputWith.emplace(FileIdentity{FileIdentity::kExisting, info.st_dev, info.st_ino, {}}, k);
        plan.sizes[k] = static_cast<std::uint64_t>(info.st_size);
    }
    const std::string unmade = makeFolders(folder);
    std::set<std::string> made;  // the folders that stand
    OutputFile::FolderSeen folderSeen;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::string& input = inputs[i];
        std::optional<std::string> path = input == "-" ? std::string("stdin") : input.substr(input.rfind('/') + 1);
        if (options.keepPaths && input != "-") path = keptPath(input);
        if (!path) {
            plan.outputs.emplace_back();
            plan.refusals[i] = "--keep-paths takes no path with \"..\": its output would not stay inside " + folder;
            continue;
        }
        const std::size_t slash = path->rfind('/');
        plan.outputs.push_back(withSlash(folder) + path->substr(0, slash + 1) +
                               outputName(path->substr(slash + 1), options.extension));
        const std::string& output = plan.outputs[i];
        if (!unmade.empty()) {
            plan.refusals[i] = unmade;
            continue;
        }
        if (slash != std::string::npos && found[i] && !made.count(folderOf(output))) {
            plan.refusals[i] = makeFolders(folderOf(output));
            if (!plan.refusals[i].empty()) continue;
            made.insert(folderOf(output));
        }
        const FileIdentity written = OutputFile::identify(output, &folderSeen);
        if (auto in = inputWith.find(written); in != inputWith.end()) {
            plan.refusals[i] = "the output " + output + " would overwrite the input " + inputs[in->second];
        } else if (auto [at, fresh] = outputWith.emplace(written, i); !fresh) {
            plan.refusals[i] = "the output " + output + " would overwrite the output of " + inputName(inputs[at->second]);
        }
    }
    return plan;
}

std::string reportClash(const std::string& report, const std::vector<std::string>& inputs,
                        const std::vector<std::string>& outputs) {
    struct stat info {};
    if (report == "-" || (::stat(report.c_str(), &info) == 0 && !S_ISREG(info.st_mode))) return {};
    const FileIdentity written = OutputFile::identify(report);
    for (const std::string& input : inputs) {
        if (input != "-" && ::stat(input.c_str(), &info) == 0 &&
            written == FileIdentity{FileIdentity::kExisting, info.st_dev, info.st_ino, {}}) {
            return "the input " + input;
        }
    }
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (outputs[i] != "-" && OutputFile::identify(outputs[i]) == written) return "the output of " + inputName(inputs[i]);
    }
    return {};
}

}  // namespace emfsrc
