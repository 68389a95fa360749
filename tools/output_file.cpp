// Output files: checked writes through a buffer (or gzip), atomic replacement of regular files.
#include "tools/output_file.h"

#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <streambuf>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "convert/parallel_gzip.h"

namespace emfsrc {

namespace {

// Symbolic links followed in a row before a path is taken as a loop, as the system takes it.
constexpr int kMaxLinkHops = 40;

bool writeAll(int fd, const char* data, std::size_t n, int* error) {
    while (n > 0) {
        ssize_t w = ::write(fd, data, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        data += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool isSpecialPlace(const std::string& path) {
    return path.rfind("/dev/", 0) == 0 || path.rfind("/proc/", 0) == 0;
}

std::string folderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string failure(const std::string& path, int error) {
    return "cannot write " + path + ": " + std::strerror(error);
}

// "FOLDER/.NAME.XXXXXX" for mkstemp, beside the file it stands in for.
std::string temporaryPattern(const std::string& target) {
    return folderOf(target) + "/." + target.substr(target.rfind('/') + 1) + ".XXXXXX";
}

// A file without a name in folder, to be named by nameUnnamed() once it is complete; -1 where
// the system cannot (no O_TMPFILE, a file system without it, no /proc to name it through).
// Creating a named temporary file and renaming it changes the folder twice; this changes it
// once, and the folder is what workers writing into one folder wait for each other on.
int openUnnamed(const std::string& folder) {
#ifdef O_TMPFILE
    static const bool nameable = ::access("/proc/self/fd", X_OK) == 0;
    if (!nameable) return -1;
    int fd;
    do {
        fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    } while (fd < 0 && errno == EINTR);
    return fd;
#else
    (void)folder;
    return -1;
#endif
}

// Gives the unnamed file open as fd the name destination; 0 or the errno value. A file of that
// name that appeared since the output was opened is replaced, as a rename would replace it.
int nameUnnamed(int fd, const std::string& destination) {
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    if (::linkat(AT_FDCWD, self, AT_FDCWD, destination.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
    // A temporary name takes the file, then replaces destination.
    TemporaryFile name;
    if (const int reason = name.link(temporaryPattern(destination), self)) return reason;
    return name.renameTo(destination);
}

}  // namespace

// Collects the stream's bytes and hands them to the descriptor in large writes. The first failed
// write is kept; later bytes are dropped. In the background, full buffers go to a thread of
// their own, which writes them while the stream fills the next.
class OutputBuffer : public std::streambuf {
public:
    OutputBuffer(int fd, bool background) : fd_(fd), buffer_(background ? kBackgroundSize : kSize) {
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (background) writer_ = std::thread([this] { writeHandedOver(); });
    }
    ~OutputBuffer() override { stopWriter(); }

    // Passes every buffered byte on; the error of the first failure, or 0.
    int finish() {
        if (writer_.joinable()) handOver();
        stopWriter();
        drain();
        return error_;
    }

protected:
    int overflow(int ch) override {
        if (!passOn()) return traits_type::eof();
        if (ch != traits_type::eof()) {
            *pptr() = static_cast<char>(ch);
            pbump(1);
        }
        return traits_type::not_eof(ch);
    }
    int sync() override { return passOn() ? 0 : -1; }

private:
    static constexpr std::size_t kSize = 64 * 1024;
    // Fewer, larger hand-overs; with the one being filled, kWaiting + 1 buffers at most.
    static constexpr std::size_t kBackgroundSize = 1024 * 1024;
    static constexpr std::size_t kWaiting = 3;

    bool passOn() {
        if (!writer_.joinable()) return drain();
        handOver();
        std::lock_guard lock(mutex_);
        return error_ == 0;
    }

    // The filled part of the buffer goes to the writer; the stream goes on in a spare buffer.
    void handOver() {
        Piece filled{std::move(buffer_), static_cast<std::size_t>(pptr() - pbase())};
        {
            std::unique_lock lock(mutex_);
            streamWakes_.wait(lock, [&] { return waiting_.size() < kWaiting; });
            waiting_.push_back(std::move(filled));
            if (!spares_.empty()) {
                buffer_ = std::move(spares_.back());
                spares_.pop_back();
            }
        }
        writerWakes_.notify_one();
        if (buffer_.size() != kBackgroundSize) buffer_.assign(kBackgroundSize, 0);
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    void writeHandedOver() {
        std::unique_lock lock(mutex_);
        for (;;) {
            writerWakes_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty()) return;
            Piece piece = std::move(waiting_.front());
            waiting_.pop_front();
            const bool failed = error_ != 0;
            lock.unlock();
            streamWakes_.notify_one();
            int error = 0;
            if (!failed) writeAll(fd_, piece.bytes.data(), piece.length, &error);
            lock.lock();
            if (error_ == 0) error_ = error;
            spares_.push_back(std::move(piece.bytes));
        }
    }

    // Once every handed-over buffer is written, the thread ends; then this thread writes alone.
    void stopWriter() {
        if (!writer_.joinable()) return;
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        writerWakes_.notify_one();
        writer_.join();
        setp(buffer_.data(), buffer_.data() + buffer_.size());
    }

    bool drain() {
        const std::size_t n = static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_.data(), buffer_.data() + buffer_.size());
        if (error_) return false;
        return writeAll(fd_, buffer_.data(), n, &error_);
    }

    struct Piece {
        std::vector<char> bytes;
        std::size_t length;
    };

    int fd_;
    int error_ = 0;  // while the writer runs, under mutex_
    std::vector<char> buffer_;
    std::thread writer_;
    std::mutex mutex_;
    std::condition_variable writerWakes_, streamWakes_;
    std::deque<Piece> waiting_;
    std::vector<std::vector<char>> spares_;
    bool stopping_ = false;
};

FileIdentity OutputFile::identify(const std::string& path, FolderSeen* seen) {
    struct stat info {};
    // Nothing there at all, the usual case for a batch's outputs, takes one lookup: there is
    // no link to follow, and the new file is made in the path's own folder.
    std::string target = path;
    if (::lstat(path.c_str(), &info) == 0) {
        if (!S_ISLNK(info.st_mode)) return {FileIdentity::kExisting, info.st_dev, info.st_ino, {}};
        if (::stat(path.c_str(), &info) == 0) return {FileIdentity::kExisting, info.st_dev, info.st_ino, {}};
        // A link that leads nowhere yet: opening it makes the file at the end of the links,
        // which another path may name too.
        for (int hop = 0;; ++hop) {
            char link[PATH_MAX];
            const ssize_t n = ::readlink(target.c_str(), link, sizeof link - 1);
            if (n < 0) break;
            if (hop == kMaxLinkHops) return {FileIdentity::kUnresolved, 0, 0, path};
            link[n] = '\0';
            target = link[0] == '/' ? std::string(link) : folderOf(target) + "/" + link;
        }
    }
    const std::string folder = folderOf(target);
    const std::string name = target.substr(target.rfind('/') + 1);
    if (seen && seen->path == folder) return {FileIdentity::kToBeMade, seen->device, seen->inode, name};
    if (::stat(folder.c_str(), &info) != 0) return {FileIdentity::kUnresolved, 0, 0, path};
    if (seen) *seen = {folder, info.st_dev, info.st_ino};
    return {FileIdentity::kToBeMade, info.st_dev, info.st_ino, name};
}

mode_t OutputFile::newFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

OutputFile::OutputFile() : stream_(nullptr) {}

OutputFile::~OutputFile() {
    stream_.rdbuf(nullptr);
    // The buffers' threads stop before the descriptor they write to is closed.
    pieces_.reset();
    buffer_.reset();
    if (fd_ >= 0 && fd_ != STDOUT_FILENO) ::close(fd_);
}

bool OutputFile::openStandardOutput(std::string* error) {
    return open("-", {.gzip = false, .newFileMode = 0}, error);
}

bool OutputFile::open(const std::string& path, const OutputOptions& options, std::string* error) {
    path_ = path;
    if (path == "-") {
        path_ = "standard output";
        fd_ = STDOUT_FILENO;
    } else {
        std::string target = path;
        struct stat info {};
        bool direct = isSpecialPlace(path);
        bool absent = false;
        bool found = false;  // a regular file to replace, its status in info
        if (!direct && ::lstat(path.c_str(), &info) != 0) {
            absent = errno == ENOENT;
        } else if (!direct) {
            if (S_ISLNK(info.st_mode)) {
                // Write through the link: the file it points to is what gets replaced.
                char resolved[PATH_MAX];
                if (::stat(path.c_str(), &info) == 0 && ::realpath(path.c_str(), resolved)) {
                    target = resolved;
                    direct = !S_ISREG(info.st_mode) || isSpecialPlace(target);
                } else {
                    direct = true;  // a dangling link: opening it creates the file it names
                }
            } else {
                direct = !S_ISREG(info.st_mode);
            }
            found = !direct;
        }
        if (direct) {
            fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
            if (fd_ < 0) {
                *error = failure(path, errno);
                return false;
            }
        } else {
            // A file the user may not write is refused as writing to it in place would be,
            // though renaming over it would succeed.
            if (found && ::access(target.c_str(), W_OK) != 0) {
                *error = failure(path, errno);
                return false;
            }
            if (absent) fd_ = openUnnamed(folderOf(target));
            unnamed_ = fd_ >= 0;
            if (!unnamed_) fd_ = temporary_.make(temporaryPattern(target));
            if (fd_ < 0) {
                *error = failure(path, errno);
                return false;
            }
            // Keep a replaced file's permissions; a new file gets what open() would give it.
            const mode_t mode = found ? (info.st_mode & 07777) : options.newFileMode;
            if (::fchmod(fd_, mode) != 0) {
                *error = failure(path, errno);
                return false;
            }
            path_ = path;
            destination_ = target;
        }
    }
    if (options.gzip) {
        // In the background deflated on several threads, else on this one; the compressed
        // pieces are written from the stream's thread.
        pieces_ = std::make_unique<GzipPieces>(
            [fd = fd_](const char* bytes, std::size_t n) {
                int failure = 0;
                writeAll(fd, bytes, n, &failure);
                return failure;
            },
            options.background ? gzipThreads() : 0);
        stream_.rdbuf(pieces_.get());
        return true;
    }
    buffer_ = std::make_unique<OutputBuffer>(fd_, options.background);
    stream_.rdbuf(buffer_.get());
    return true;
}

bool OutputFile::commit(std::string* error) {
    int reason = pieces_ ? pieces_->finish() : buffer_ ? buffer_->finish() : EBADF;
    stream_.rdbuf(nullptr);
    // An unnamed file is named through a second descriptor after the checked close of the
    // first, so that nothing takes the destination's place unless every write succeeded.
    int keep = -1;
    if (unnamed_ && reason == 0 && (keep = ::dup(fd_)) < 0) reason = errno;
    if (fd_ >= 0) {
        if (::close(fd_) != 0 && reason == 0) reason = errno;
        fd_ = -1;
    }
    if (keep >= 0) {
        if (reason == 0) reason = nameUnnamed(keep, destination_);
        ::close(keep);
    }
    if (reason == 0 && temporary_.named()) reason = temporary_.renameTo(destination_);
    if (reason != 0) {
        *error = failure(path_, reason);
        return false;
    }
    return true;
}

}  // namespace emfsrc
