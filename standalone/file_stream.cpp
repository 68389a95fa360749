// The buffered stream over a POSIX file descriptor.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include "standalone/streams.h"

namespace emfsrc {

namespace {

FileStream& fileOf(SourceStream* stream) {
    return *reinterpret_cast<FileStream*>(stream);
}

ssize_t readRetrying(int fd, void* destination, std::size_t count) {
    ssize_t got;
    do {
        got = ::read(fd, destination, count);
    } while (got < 0 && errno == EINTR);
    return got;
}

u32 openFile(SourceStream* stream) {
    return fileOf(stream).fd >= 0 ? 1 : 0;
}

u32 readFile(SourceStream* stream, void* destination, u32 byteCount) {
    FileStream& f = fileOf(stream);
    if (!destination || f.fd < 0) return 0;
    auto* out = static_cast<u8*>(destination);
    u32 delivered = 0;
    while (delivered < byteCount) {
        if (f.bufferPosition < f.bufferLength) {
            std::size_t count = f.bufferLength - f.bufferPosition;
            if (count > byteCount - delivered) count = byteCount - delivered;
            std::memcpy(out + delivered, f.buffer + f.bufferPosition, count);
            f.bufferPosition += count;
            delivered += static_cast<u32>(count);
            continue;
        }
        f.bufferStart += static_cast<std::int64_t>(f.bufferLength);
        f.bufferLength = f.bufferPosition = 0;
        std::size_t wanted = byteCount - delivered;
        // A request at least as large as the buffer goes straight to the destination.
        bool direct = wanted >= FileStream::kBufferSize;
        ssize_t got = direct ? readRetrying(f.fd, out + delivered, wanted)
                             : readRetrying(f.fd, f.buffer, FileStream::kBufferSize);
        if (got <= 0) break;
        if (direct) {
            f.bufferStart += got;
            delivered += static_cast<u32>(got);
        } else {
            f.bufferLength = static_cast<std::size_t>(got);
        }
    }
    return delivered;
}

// Reads on from the buffer's end until target lies in the buffer; at the end of the data the
// position stays there, as reads past the end of a file give nothing. 0 on a failed read.
u32 skipByReading(FileStream& f, std::int64_t target) {
    for (;;) {
        f.bufferStart += static_cast<std::int64_t>(f.bufferLength);
        f.bufferLength = f.bufferPosition = 0;
        const ssize_t got = readRetrying(f.fd, f.buffer, FileStream::kBufferSize);
        if (got < 0) return 0;
        if (got == 0) return 1;
        f.bufferLength = static_cast<std::size_t>(got);
        if (target < f.bufferStart + got) {
            f.bufferPosition = static_cast<std::size_t>(target - f.bufferStart);
            return 1;
        }
    }
}

u32 seekFile(SourceStream* stream, i32 offset, u32 origin) {
    FileStream& f = fileOf(stream);
    if (f.fd < 0) return 0;
    std::int64_t position = f.bufferStart + static_cast<std::int64_t>(f.bufferPosition);
    std::int64_t base;
    if (origin == kSeekFromStart) base = 0;
    else if (origin == kSeekFromCurrent) base = position;
    else return 0;
    std::int64_t target = base + offset;
    if (target < 0 || target > std::numeric_limits<off_t>::max()) return 0;
    std::int64_t bufferEnd = f.bufferStart + static_cast<std::int64_t>(f.bufferLength);
    if (target >= f.bufferStart && target <= bufferEnd) {
        f.bufferPosition = static_cast<std::size_t>(target - f.bufferStart);
        return 1;
    }
    if (::lseek(f.fd, static_cast<off_t>(target), SEEK_SET) < 0) {
        // A pipe cannot be sought in. Forward, the bytes up to the target are read and dropped,
        // so that a reader skipping a record longer than the buffer loses nothing after it;
        // backward, beyond the buffer, it cannot go.
        if (errno != ESPIPE || target < bufferEnd) return 0;
        return skipByReading(f, target);
    }
    f.bufferStart = target;
    f.bufferLength = f.bufferPosition = 0;
    return 1;
}

void closeFile(SourceStream* stream) {
    FileStream& f = fileOf(stream);
    if (f.fd >= 0) ::close(f.fd);
    f.fd = -1;
}

}  // namespace

FileStream::FileStream(int descriptor)
    : stream{}, fd(descriptor), bufferStart(0), bufferLength(0), bufferPosition(0) {
    stream.open = openFile;
    stream.read = readFile;
    stream.seek = seekFile;
    stream.close = closeFile;
}

FileStream::~FileStream() {
    if (fd >= 0) ::close(fd);
}

std::unique_ptr<FileStream> FileStream::open(const std::string& path, int* error) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        if (error) *error = errno;
        return nullptr;
    }
    // A directory opens, but reads from it fail: refuse it here with a clear reason.
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        ::close(fd);
        if (error) *error = EISDIR;
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(fd));
}

// The first block of a whole input's storage; each later block doubles it.
constexpr std::size_t kFirstInputBlock = 64 * 1024;

bool readWhole(int fd, std::size_t limit, std::vector<u8>* bytes, int* error) {
    u8 chunk[64 * 1024];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        if (n == 0) return true;
        const std::size_t got = static_cast<std::size_t>(n);
        if (got > limit - bytes->size()) {
            *error = EFBIG;
            return false;
        }
        // The storage doubles from 64 KB and stops at the limit. Left to itself the vector
        // doubles the size it holds, which need not be a round number: an input refused just
        // past 1 GiB had grown to 2 GiB of storage and copied 1 GiB into it.
        if (got > bytes->capacity() - bytes->size()) {
            const std::size_t capacity = bytes->capacity();
            const std::size_t doubled = capacity > limit / 2 ? limit : std::max(kFirstInputBlock, 2 * capacity);
            bytes->reserve(std::min(limit, std::max(doubled, bytes->size() + got)));
        }
        bytes->insert(bytes->end(), chunk, chunk + got);
    }
}

}  // namespace emfsrc
