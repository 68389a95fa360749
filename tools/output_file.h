// Where a command's output goes: standard output, a device or FIFO written directly, or a
// regular file written beside its destination and renamed into place only when complete.
#pragma once

#include <compare>
#include <memory>
#include <ostream>
#include <string>
#include <sys/types.h>

#include "tools/temporary_files.h"

namespace emfsrc {

class OutputBuffer;
class GzipPieces;

// The file a path stands for: an existing file by its device and inode, one yet to be made by
// its folder's device and inode and its name there. Two paths of one identity are one file.
struct FileIdentity {
    enum Kind { kExisting, kToBeMade, kUnresolved } kind;
    dev_t device;
    ino_t inode;
    std::string name;  // the name in the folder, or the path when its folder cannot be found
    auto operator<=>(const FileIdentity&) const = default;
};

// How open() writes a path.
struct OutputOptions {
    bool gzip;           // the bytes are gzip-compressed on the way
    mode_t newFileMode;  // the permission bits of a file open() makes; a replaced file keeps its own
    bool background = false;  // written on a thread of their own; gzip deflated on several
};

class OutputFile {
public:
    OutputFile();
    // Removes the temporary file unless commit() moved it into place.
    ~OutputFile();
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // "-" is standard output. A path that names a device, a FIFO or a special file under
    // /dev or /proc is opened and written directly. Anything else is a regular file, new or
    // to be replaced: the output goes to a temporary file made with mkstemp in the same folder
    // and is renamed over it by commit() (a new file is made without a name where the system
    // allows, and commit() names it); a symbolic link is followed, so the file it points
    // to is replaced and the link stays. On failure *error is "cannot write PATH: <reason>".
    bool open(const std::string& path, const OutputOptions& options, std::string* error);
    // open("-"), uncompressed: standard output makes no file, so it needs no mode.
    bool openStandardOutput(std::string* error);
    std::ostream& stream() { return stream_; }
    // Finishes the compressed stream, writes what is buffered and closes the file, then moves
    // a temporary file into place. Every write and the close are checked: on failure *error
    // says why and nothing is left in place of the destination.
    bool commit(std::string* error);

    // The last folder identify() looked up, kept across calls: the outputs of a batch mostly
    // share one, which then takes one lookup in all.
    struct FolderSeen {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
    };
    // The file that writing to path through open() would write: the file the path names, or
    // the one a (dangling) symbolic link chain would make, or the name a new file would get.
    // `seen`, when given, remembers the folder of a new file for the next call.
    static FileIdentity identify(const std::string& path, FolderSeen* seen = nullptr);

    // The permission bits open(2) with 0666 gives a new file: 0666 less the process's umask.
    // The umask is read by setting it, for every thread at once, so this is called before the
    // command starts any other thread.
    static mode_t newFileMode();

private:
    std::string path_;
    TemporaryFile temporary_;  // the mkstemp file, until it is renamed
    bool unnamed_ = false;     // a new file without a name until commit() gives it one
    std::string destination_;  // what the temporary file replaces
    std::unique_ptr<OutputBuffer> buffer_;
    std::unique_ptr<GzipPieces> pieces_;  // instead of buffer_, for gzip
    std::ostream stream_;
    int fd_ = -1;
};

}  // namespace emfsrc
