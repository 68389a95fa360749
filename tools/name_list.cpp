// The lists of input names that `emfsrc svg --files-from` reads.
#include "tools/name_list.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include "tools/walk.h"

namespace emfsrc {

bool readNameList(const std::string& path, char separator, std::vector<std::string>* names, std::string* error) {
    int fd = STDIN_FILENO;
    if (path != "-") {
        // A signal that arrives during the open makes it fail with EINTR, which is no verdict on
        // the file, so it is tried again.
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            *error = "cannot read " + path + ": " + std::strerror(errno);
            return false;
        }
    }
    std::vector<u8> bytes;
    int reason = 0;
    const bool read = readWhole(fd, kMaxWholeInputBytes, &bytes, &reason);
    // Closing before the result is looked at covers both outcomes, and the message below relies on
    // reason, not on errno, which close may change. Standard input stays open.
    if (fd != STDIN_FILENO) ::close(fd);
    if (!read) {
        *error = "cannot read " + inputName(path) + ": " + std::strerror(reason);
        return false;
    }
    const std::string list(bytes.begin(), bytes.end());
    // Checked before the first name is appended, so a refused list leaves *names as it was.
    if (separator != '\0' && list.find('\0') != std::string::npos) {
        *error = inputName(path) + ": a name holds a NUL byte (a list of NUL-separated names needs -0)";
        return false;
    }
    for (std::size_t at = 0; at < list.size();) {
        // "a\n\nb" gives "a" from 0 to 1, nothing at 2 where end equals at, then "b", ended by the
        // list's size.
        std::size_t end = list.find(separator, at);
        if (end == std::string::npos) end = list.size();
        if (end > at) names->push_back(list.substr(at, end - at));
        at = end + 1;
    }
    return true;
}

}  // namespace emfsrc
