// The stream over bytes in memory.
#include <cstring>

#include "standalone/streams.h"

namespace emfsrc {

namespace {

// Positions stay far below the point where adding a 32-bit offset could overflow.
constexpr std::int64_t kLargestPosition = std::int64_t{1} << 62;

// The cast keeps the address unchanged, so it works only while the SourceStream sits at the very
// start of MemoryStream.
MemoryStream& memoryOf(SourceStream* stream) {
    return *reinterpret_cast<MemoryStream*>(stream);
}

u32 openMemory(SourceStream*) {
    return 1;
}

u32 readMemory(SourceStream* stream, void* destination, u32 byteCount) {
    MemoryStream& m = memoryOf(stream);
    std::int64_t size = static_cast<std::int64_t>(m.size);
    // A seek may leave the position beyond the end; without this test the negative remainder would
    // turn into a huge unsigned count.
    if (!destination || m.position >= size) return 0;
    std::int64_t available = size - m.position;
    // A read near the end is cut short: with 10 bytes, position 8 and a request for 4, it copies 2
    // and returns 2.
    u32 count = available < byteCount ? static_cast<u32>(available) : byteCount;
    std::memcpy(destination, m.data + m.position, count);
    m.position += count;
    return count;
}

u32 seekMemory(SourceStream* stream, i32 offset, u32 origin) {
    MemoryStream& m = memoryOf(stream);
    std::int64_t base;
    if (origin == kSeekFromStart) base = 0;
    else if (origin == kSeekFromCurrent) base = m.position;
    else return 0;
    // The sum is formed in 64 bits, and a refused target leaves the position as it was.
    std::int64_t target = base + offset;
    if (target < 0 || target > kLargestPosition) return 0;
    m.position = target;
    return 1;
}

}  // namespace

// The members data and size read the vector after the move, so bytes must be declared before them.
MemoryStream::MemoryStream(std::vector<u8> owned)
    : stream{}, bytes(std::move(owned)), data(bytes.data()), size(bytes.size()), position(0) {
    stream.open = openMemory;
    stream.read = readMemory;
    stream.seek = seekMemory;
}

// Copies nothing: the viewed bytes must outlive the stream. A null pointer counts as empty.
MemoryStream::MemoryStream(const u8* viewed, std::size_t count)
    : stream{}, data(viewed), size(viewed ? count : 0), position(0) {
    stream.open = openMemory;
    stream.read = readMemory;
    stream.seek = seekMemory;
}

}  // namespace emfsrc
