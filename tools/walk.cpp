// Opens, walks and reports a metafile for the subcommands, on the standalone host.
#include "tools/walk.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "convert/json_text.h"
#include "dump/record_names.h"

namespace emfsrc {

namespace {

// Reads the input open as fd whole and starts a reader over its bytes; name is what messages
// call the input.
std::unique_ptr<Reader> openWhole(StandaloneHost& host, int fd, const std::string& name, std::ostream& err,
                                  std::size_t* callBound) {
    std::vector<u8> bytes;
    int reason = 0;
    if (!readWhole(fd, kMaxWholeInputBytes, &bytes, &reason)) {
        err << "emfsrc: cannot read " << name << ": " << std::strerror(reason) << "\n";
        return nullptr;
    }
    *callBound = walkCallBound(bytes.size());
    std::string error;
    std::unique_ptr<Reader> reader = Reader::openBuffer(host, std::move(bytes), &error);
    if (!reader) err << "emfsrc: " << name << ": not an EMF file\n";
    return reader;
}

}  // namespace

std::string inputName(const std::string& path) {
    return path == "-" ? "standard input" : path;
}

namespace {

// Opens `path` as openForCommand does, asking for nothing more than the base catalogue.
std::unique_ptr<Reader> openInput(StandaloneHost& host, const std::string& path, std::ostream& err,
                                  std::size_t* callBound) {
    if (path == "-") return openWhole(host, STDIN_FILENO, inputName(path), err, callBound);
    struct stat info {};
    const bool found = ::stat(path.c_str(), &info) == 0;
    // A folder opens as a file does on this system, but holds no bytes to read.
    if (found && S_ISDIR(info.st_mode)) {
        err << "emfsrc: cannot open " << path << ": " << std::strerror(EISDIR) << "\n";
        return nullptr;
    }
    // Only a regular file can be sought in and has a size to bound the walk by. A FIFO (a pipe
    // named /dev/fd/N too) or a device is read whole, as standard input is: over the stream,
    // the reader could not skip a record longer than its buffer, and every later record would
    // be lost.
    if (found && !S_ISREG(info.st_mode)) {
        int fd;
        do {
            fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            err << "emfsrc: cannot open " << path << ": " << std::strerror(errno) << "\n";
            return nullptr;
        }
        std::unique_ptr<Reader> reader = openWhole(host, fd, path, err, callBound);
        ::close(fd);
        return reader;
    }
    *callBound = walkCallBound(static_cast<std::size_t>(info.st_size));
    std::string error;
    std::unique_ptr<Reader> reader = Reader::openFile(host, path, &error);
    if (!reader) err << "emfsrc: " << error << "\n";
    return reader;
}

}  // namespace

std::unique_ptr<Reader> openForCommand(StandaloneHost& host, const std::string& path, u32 extensions,
                                       std::ostream& err, std::size_t* callBound) {
    std::unique_ptr<Reader> reader = openInput(host, path, err, callBound);
    if (reader && extensions) reader->extend(extensions);
    return reader;
}

void reportWalk(const std::string& path, const WalkCounts& counts, std::ostream& err) {
    if (counts.failedCalls > 0) {
        err << "emfsrc: " << inputName(path) << ": " << recordSummary(counts.failedRecordTypes, "could not be read")
            << "\n";
    }
    if (counts.endedBeforeEof) {
        err << "emfsrc: " << inputName(path) << ": ends before the end-of-file record, after " << counts.recordsRead
            << (counts.recordsRead == 1 ? " record\n" : " records\n");
    }
    if (!counts.reachedEnd) err << "emfsrc: " << inputName(path) << ": the walk did not reach the end\n";
}

int walkStatus(const WalkCounts& counts) {
    if (!counts.reachedEnd) return kExitFailed;
    return counts.endedBeforeEof || counts.failedCalls > 0 ? kExitPartial : kExitSuccess;
}

std::string recordSummary(const RecordTypeCounts& byType, const char* what) {
    std::string list;
    std::size_t total = 0;
    for (const auto& [name, n] : countsByName(byType)) {
        total += n;
        if (!list.empty()) list += ", ";
        list += name + " \u00d7" + std::to_string(n);
    }
    if (total == 0) return {};
    return std::to_string(total) + (total == 1 ? " record " : " records ") + what + ": " + list;
}

}  // namespace emfsrc
