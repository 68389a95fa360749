// Tests of the memory and file streams: partial reads, seeks from start and current, edges.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "standalone/streams.h"

namespace emfsrc {
namespace {

std::vector<u8> patternBytes(std::size_t n) {
    std::vector<u8> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = u8(i * 7 + i / 251);
    return bytes;
}

// A file with the given bytes that is removed again when the test ends.
class TempFile {
public:
    explicit TempFile(const std::vector<u8>& bytes) {
        char name[] = "/tmp/emfsrc-stream-XXXXXX";
        int fd = mkstemp(name);
        EXPECT_GE(fd, 0);
        path_ = name;
        EXPECT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
    }
    ~TempFile() { std::remove(path_.c_str()); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

std::vector<u8> readSome(SourceStream* s, u32 count) {
    std::vector<u8> out(count);
    u32 got = s->read(s, out.data(), count);
    out.resize(got);
    return out;
}

std::vector<u8> slice(const std::vector<u8>& bytes, std::size_t from, std::size_t count) {
    from = std::min(from, bytes.size());
    count = std::min(count, bytes.size() - from);
    return std::vector<u8>(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                           bytes.begin() + static_cast<std::ptrdiff_t>(from + count));
}

// The same script of reads and seeks, run on either stream over the same bytes.
void runScript(SourceStream* s, const std::vector<u8>& bytes) {
    struct Step {
        enum { Read, Seek } what;
        i32 offset;  // for a seek
        u32 origin;
        u32 count;   // for a read
        std::size_t expectFrom;
        u32 expectSeek;
    };
    const std::size_t size = bytes.size();
    const i32 end = i32(size);
    const Step steps[] = {
        {Step::Read, 0, 0, 10, 0, 0},
        {Step::Read, 0, 0, 70000, 10, 0},            // crosses the file stream's buffer
        {Step::Seek, 5, kSeekFromStart, 0, 0, 1},
        {Step::Read, 0, 0, 3, 5, 0},
        {Step::Seek, -4, kSeekFromCurrent, 0, 0, 1},
        {Step::Read, 0, 0, 2, 4, 0},
        {Step::Seek, -7, kSeekFromCurrent, 0, 0, 0},  // before the start: refused, position kept
        {Step::Read, 0, 0, 1, 6, 0},
        {Step::Seek, -1, kSeekFromStart, 0, 0, 0},
        {Step::Seek, 150000, kSeekFromCurrent, 0, 0, 1},
        {Step::Read, 0, 0, 100, 150007, 0},
        {Step::Seek, end - 3, kSeekFromStart, 0, 0, 1},
        {Step::Read, 0, 0, 100, size - 3, 0},        // short read at the end
        {Step::Read, 0, 0, 100, size, 0},
        {Step::Seek, 1000, kSeekFromCurrent, 0, 0, 1},  // past the end is allowed
        {Step::Read, 0, 0, 100, size, 0},
        {Step::Seek, 0, 2, 0, 0, 0},                 // no such origin
        {Step::Seek, 100, kSeekFromStart, 0, 0, 1},
        {Step::Read, 0, 0, 100000, 100, 0},          // larger than the buffer, read directly
        {Step::Read, 0, 0, 0, 100100, 0},
    };
    int index = 0;
    for (const Step& step : steps) {
        if (step.what == Step::Seek)
            EXPECT_EQ(s->seek(s, step.offset, step.origin), step.expectSeek) << "step " << index;
        else
            EXPECT_EQ(readSome(s, step.count), slice(bytes, step.expectFrom, step.count)) << "step " << index;
        ++index;
    }
}

TEST(Streams, MemoryStreamReadsAndSeeks) {
    std::vector<u8> bytes = patternBytes(200000);
    MemoryStream memory(bytes);
    SourceStream* s = &memory.stream;
    EXPECT_EQ(s->open(s), 1u);
    runScript(s, bytes);
}

TEST(Streams, FileStreamReadsAndSeeks) {
    std::vector<u8> bytes = patternBytes(200000);
    TempFile file(bytes);
    int error = 0;
    std::unique_ptr<FileStream> stream = FileStream::open(file.path(), &error);
    ASSERT_NE(stream, nullptr) << error;
    SourceStream* s = &stream->stream;
    EXPECT_EQ(s->open(s), 1u);
    runScript(s, bytes);
    s->close(s);
    EXPECT_EQ(readSome(s, 10).size(), 0u);
    EXPECT_EQ(s->seek(s, 0, kSeekFromStart), 0u);
}

TEST(Streams, FileStreamOverAPipeSkipsForwardByReading) {
    // A pipe cannot be sought in: a seek forward reads the bytes up to its target, one backward
    // beyond the buffer is refused, one past the end leaves nothing more to read.
    const std::vector<u8> bytes = patternBytes(300000);
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::thread writer([&] {
        std::size_t at = 0;
        while (at < bytes.size()) {
            const ssize_t n = write(ends[1], bytes.data() + at, bytes.size() - at);
            if (n <= 0) break;
            at += static_cast<std::size_t>(n);
        }
        close(ends[1]);
    });
    std::unique_ptr<FileStream> stream = FileStream::open("/dev/fd/" + std::to_string(ends[0]), nullptr);
    close(ends[0]);
    ASSERT_NE(stream, nullptr);
    SourceStream* s = &stream->stream;
    EXPECT_EQ(readSome(s, 10), slice(bytes, 0, 10));
    EXPECT_EQ(s->seek(s, 150000, kSeekFromCurrent), 1u);
    EXPECT_EQ(readSome(s, 100), slice(bytes, 150010, 100));
    EXPECT_EQ(s->seek(s, 5, kSeekFromStart), 0u);
    EXPECT_EQ(readSome(s, 4), slice(bytes, 150110, 4));
    EXPECT_EQ(s->seek(s, 100000, kSeekFromCurrent), 1u);
    EXPECT_EQ(readSome(s, 100), slice(bytes, 250114, 100));
    EXPECT_EQ(s->seek(s, 1000000, kSeekFromCurrent), 1u);
    EXPECT_EQ(readSome(s, 10).size(), 0u);
    writer.join();
}

TEST(Streams, FileStreamReportsWhyItCannotOpen) {
    int error = 0;
    EXPECT_EQ(FileStream::open("/nonexistent/emfsrc/file.emf", &error), nullptr);
    EXPECT_EQ(error, ENOENT);
    EXPECT_EQ(FileStream::open("/tmp", &error), nullptr);
    EXPECT_EQ(error, EISDIR);
}

TEST(Streams, EmptyInputReadsNothing) {
    MemoryStream memory({});
    SourceStream* s = &memory.stream;
    u8 byte = 0;
    EXPECT_EQ(s->read(s, &byte, 1), 0u);
    EXPECT_EQ(s->seek(s, 0, kSeekFromStart), 1u);
    TempFile file({});
    std::unique_ptr<FileStream> stream = FileStream::open(file.path(), nullptr);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->stream.read(&stream->stream, &byte, 1), 0u);
}

}  // namespace
}  // namespace emfsrc
