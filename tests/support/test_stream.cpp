// A memory stream for tests whose operations can be made to fail or left out.
#include "tests/support/test_stream.h"

#include <cstring>

namespace emfsrc::test {

namespace {

// The cast holds only while ops is the first member of TestStream, so that both share one address.
TestStream* self(SourceStream* s) {
    return reinterpret_cast<TestStream*>(s);
}

u32 openOp(SourceStream* s) {
    ++self(s)->opens;
    return self(s)->failOpen ? 0 : 1;
}

u32 readOp(SourceStream* s, void* destination, u32 count) {
    TestStream* t = self(s);
    // A seek may leave position past the end. Clamping to 0 keeps the unsigned subtraction from
    // wrapping: with 10 bytes and position 12 the read returns 0.
    std::size_t left = t->position < t->bytes.size() ? t->bytes.size() - t->position : 0;
    std::size_t n = count < left ? count : left;
    if (n) std::memcpy(destination, t->bytes.data() + t->position, n);
    t->position += n;
    return static_cast<u32>(n);
}

u32 seekOp(SourceStream* s, i32 offset, u32 origin) {
    TestStream* t = self(s);
    ++t->seeks;
    if (t->failSeek) return 0;
    // Any origin but kSeekFromStart counts from the current position. The signed sum shows a
    // target before the start: position 4 with offset -6 gives -2, which fails and leaves position
    // alone.
    long long base = origin == kSeekFromStart ? 0 : static_cast<long long>(t->position);
    long long target = base + offset;
    if (target < 0) return 0;
    t->position = static_cast<std::size_t>(target);
    return 1;
}

void closeOp(SourceStream* s) {
    ++self(s)->closes;
}

}  // namespace

TestStream::TestStream(std::vector<std::uint8_t> data, bool withOpen, bool withClose)
    : ops{}, bytes(std::move(data)) {
    ops.open = withOpen ? openOp : nullptr;
    ops.read = readOp;
    ops.seek = seekOp;
    ops.close = withClose ? closeOp : nullptr;
}

}  // namespace emfsrc::test
