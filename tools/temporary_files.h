// Temporary files beside the outputs, and their removal when a signal ends the command.
#pragma once

#include <string>

namespace emfsrc {

// Installs handlers for SIGINT, SIGTERM and SIGHUP (each unless the command was started with it
// ignored) that remove every temporary file still named, then end the process by the same
// signal with its default action, so that the exit status is the signal's.
void removeTemporaryFilesOnSignal();

// One temporary file, its name known to the signal handlers from the moment it is made until it
// is renamed into place or removed. Each step that makes, renames or removes it holds the name
// from the handlers (they wait for the step to end), so a signal never finds a file that is
// made but not yet known. A batch has at most 1024 workers, each writing one output at a time,
// and a report: at most that many temporary files are named at once.
class TemporaryFile {
public:
    TemporaryFile() = default;
    // Removes the file unless it was renamed into place.
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Makes the file with mkstemp from pattern ("FOLDER/.NAME.XXXXXX"): its descriptor, or -1
    // with errno set.
    int make(const std::string& pattern);
    // Gives the file that `source` names (links followed) a fresh name made from pattern, with
    // linkat; 0 or the errno value.
    int link(const std::string& pattern, const char* source);
    // Renames the file to destination, after which it is no longer temporary; 0 or the errno
    // value (the file stays temporary then).
    int renameTo(const std::string& destination);
    bool named() const { return slot_ >= 0; }

private:
    int slot_ = -1;
};

}  // namespace emfsrc
