// An output file written beside its destination and moved into place only when it is complete.
#pragma once

#include <fstream>
#include <string>

namespace emfsrc {

// Opens DESTINATION.tmpPID for writing. Unless moveIntoPlace() succeeds, the temporary file is
// removed when the object goes, so no path out of a conversion leaves a partial file behind.
class PendingFile {
public:
    explicit PendingFile(const std::string& destination);
    ~PendingFile();
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Whether the temporary file could be created.
    bool opened() const { return opened_; }
    std::ostream& stream() { return file_; }
    // Closes the file; false when a write to it failed.
    bool close();
    // Renames the closed file to its destination; false when that failed.
    bool moveIntoPlace();

private:
    std::string destination_;
    std::string temporary_;
    std::ofstream file_;
    bool opened_ = false;
    bool moved_ = false;
};

}  // namespace emfsrc
