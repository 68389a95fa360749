// `emfsrc png` and `emfsrc pdf` in a command built without the painting libraries: the command
// becomes the painting program installed beside it, with the same arguments.
//
// cairo and pango bring some forty shared libraries, and loading them takes a small file's
// `info` or `svg` from about 2 ms to about 8 ms. Most conversions never paint, so the command
// that users start once per file leaves them out, and only a PNG or PDF pays for them.
#include "tools/commands.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <string>
#include <unistd.h>

namespace emfsrc {

namespace {

// The folder of the running program, with its trailing '/'; empty when it cannot be read.
std::string ownFolder() {
    std::string path(4096, '\0');
    const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
    if (length <= 0 || static_cast<std::size_t>(length) >= path.size()) return {};
    path.resize(static_cast<std::size_t>(length));
    return path.substr(0, path.rfind('/') + 1);
}

}  // namespace

int handOverToPainter(char** argv, const std::string& command, const char* name, const char* installedFolder) {
    const std::string folder = ownFolder();
    if (folder.empty()) {
        std::cerr << "emfsrc: " << command << ": cannot find the command's own folder, where " << name
                  << " lies: " << std::strerror(errno) << "\n";
        return kExitFailed;
    }
    // Beside the command in a build tree; in the installed program folder otherwise.
    const std::string candidates[] = {folder + name, folder + installedFolder + "/" + name};
    for (const std::string& painter : candidates) {
        if (::access(painter.c_str(), X_OK) != 0) continue;
        ::execv(painter.c_str(), argv);
        std::cerr << "emfsrc: " << command << ": cannot start " << painter << ": " << std::strerror(errno) << "\n";
        return kExitFailed;
    }
    std::cerr << "emfsrc: " << command << ": " << name << ", which paints PNG and PDF, is not installed at "
              << candidates[1] << "\n";
    return kExitFailed;
}

}  // namespace emfsrc
