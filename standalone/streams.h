// Byte streams for the reader: one over bytes in memory, one over a file descriptor.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "module/host/stream.h"

namespace emfsrc {

// Reads and seeks over bytes it owns, or over bytes the caller keeps for as long as the stream
// lives. Seeks before the start fail and leave the position; seeks past the end succeed, and
// reads there deliver nothing.
struct MemoryStream {
    SourceStream stream;  // first: the reader's stream pointer leads back here
    std::vector<u8> bytes;
    const u8* data;  // bytes.data(), or the caller's
    std::size_t size;
    std::int64_t position;

    explicit MemoryStream(std::vector<u8> owned);
    MemoryStream(const u8* viewed, std::size_t count);
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;
};
static_assert(std::is_standard_layout_v<MemoryStream>);

// Standard input, a pipe or a device is read whole into memory up to this size.
constexpr std::size_t kMaxWholeInputBytes = std::size_t{1} << 30;

// Reads the descriptor to its end into *bytes (empty when called), refusing an input of more
// than `limit` bytes as soon as its first byte past the limit has been read; false with
// errno's value (EFBIG for that) in *error. The storage stays within the limit.
bool readWhole(int fd, std::size_t limit, std::vector<u8>* bytes, int* error);

// Buffered reads and lseek seeks on a POSIX file descriptor, with the same rules as the memory
// stream. The reader's close operation closes the descriptor; otherwise destruction does.
struct FileStream {
    static constexpr std::size_t kBufferSize = 64 * 1024;

    SourceStream stream;  // first: the reader's stream pointer leads back here
    int fd;
    // buffer[0] holds the byte at file offset bufferStart; the descriptor's own offset is
    // always bufferStart + bufferLength.
    std::int64_t bufferStart;
    std::size_t bufferLength;
    std::size_t bufferPosition;
    u8 buffer[kBufferSize];

    // Null with errno's value in *error when the file cannot be opened.
    static std::unique_ptr<FileStream> open(const std::string& path, int* error);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

private:
    explicit FileStream(int descriptor);
};
static_assert(std::is_standard_layout_v<FileStream>);

}  // namespace emfsrc
