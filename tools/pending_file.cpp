// An output file written beside its destination and moved into place only when it is complete.
#include "tools/pending_file.h"

#include <cstdio>
#include <unistd.h>

namespace emfsrc {

PendingFile::PendingFile(const std::string& destination)
    : destination_(destination), temporary_(destination + ".tmp" + std::to_string(::getpid())) {
    file_.open(temporary_, std::ios::binary | std::ios::trunc);
    opened_ = static_cast<bool>(file_);
}

PendingFile::~PendingFile() {
    if (moved_ || !opened_) return;
    if (file_.is_open()) file_.close();
    std::remove(temporary_.c_str());
}

bool PendingFile::close() {
    file_.close();
    return static_cast<bool>(file_);
}

bool PendingFile::moveIntoPlace() {
    moved_ = std::rename(temporary_.c_str(), destination_.c_str()) == 0;
    return moved_;
}

}  // namespace emfsrc
