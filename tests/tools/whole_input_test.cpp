// Inputs that cannot seek (standard input, FIFOs, pipes named as files): read whole up to a
// limit, refused as soon as they pass it, and walked as the same bytes in a file are.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/tools/cli_run.h"
#include "tools/walk.h"

namespace emfsrc::test {
namespace {

std::uint8_t patternByte(std::size_t at) {
    return static_cast<std::uint8_t>(at % 251);
}

TEST(WholeInput, IsReadUpToTheLimitAndRefusedAsSoonAsItPassesIt) {
    constexpr std::size_t kLimit = (std::size_t{1} << 20) + 12345;  // not a power of two
    struct Case {
        std::size_t total;
        bool accepted;
    };
    const Case cases[] = {{0, true}, {1, true}, {kLimit - 1, true}, {kLimit, true}, {kLimit + 1, false},
                          {16 * kLimit, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        // A stream socket delivers the bytes in pieces as a pipe does, and a send after the
        // reader has closed its end fails instead of raising SIGPIPE.
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        std::size_t written = 0;
        std::thread writer([&] {
            std::vector<std::uint8_t> piece(4099);
            while (written < c.total) {
                const std::size_t n = std::min(piece.size(), c.total - written);
                for (std::size_t i = 0; i < n; ++i) piece[i] = patternByte(written + i);
                const ssize_t sent = ::send(ends[1], piece.data(), n, MSG_NOSIGNAL);
                if (sent <= 0) break;
                written += static_cast<std::size_t>(sent);
            }
            ::close(ends[1]);
        });
        std::vector<u8> bytes;
        int error = 0;
        const bool read = readWhole(ends[0], kLimit, &bytes, &error);
        ::close(ends[0]);
        writer.join();
        EXPECT_EQ(read, c.accepted);
        EXPECT_LE(bytes.capacity(), kLimit) << "the storage never outgrows the limit";
        if (read) {
            ASSERT_EQ(bytes.size(), c.total);
            for (std::size_t i = 0; i < bytes.size(); ++i) ASSERT_EQ(bytes[i], patternByte(i)) << i;
        } else {
            EXPECT_EQ(error, EFBIG);
            // The reader stopped at the limit: what was sent beyond it is no more than the
            // socket's buffers hold.
            EXPECT_LT(written, 2 * kLimit);
        }
    }
}

// A FIFO and a pipe named as a file give what the file gives: past a record longer than any
// read buffer, and past the thousandth record.
TEST(WholeInput, FifoAndPipeGiveWhatTheFileGives) {
    const std::string dir = processTempPath("whole", "fifo");
    std::system(("rm -rf '" + dir + "'").c_str());
    ASSERT_EQ(::mkdir(dir.c_str(), 0755), 0);
    const std::string input = dir + "/in.emf", fifo = dir + "/in.fifo", out = dir + "/out", err = dir + "/err";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EmfWriter manyRecords;
    for (int i = 0; i < 3000; ++i) manyRecords.boxRecord(EMR_RECTANGLE, i, 0, i + 10, 10);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"a 1 MB comment, then a rectangle",
         EmfWriter().comment(std::size_t{1} << 20).boxRecord(EMR_RECTANGLE, 1, 2, 30, 40).finish()},
        {"3000 rectangles", manyRecords.finish()},
    };
    // The writer of the FIFO is a process of its own, started before the command opens it.
    const std::string cli = EMFSRC_CLI;
    const std::string streamed[] = {
        "cat '" + input + "' > '" + fifo + "' & " + cli + " dump '" + fifo + "'",
        "cat '" + input + "' | " + cli + " dump /dev/fd/0",
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(input, c.bytes);
        const CliRun file = runCli("dump '" + input + "'", out, err);
        ASSERT_EQ(file.status, 0) << file.err;
        ASSERT_NE(file.out.find("GO_RECT"), std::string::npos);
        for (const std::string& command : streamed) {
            const CliRun r = finishedRun(std::system((command + " >'" + out + "' 2>'" + err + "'").c_str()), out, err);
            EXPECT_EQ(r.status, 0) << command;
            EXPECT_EQ(r.err, "") << command;
            EXPECT_EQ(r.out, file.out) << command;
        }
    }
    std::system(("rm -rf '" + dir + "'").c_str());
}

}  // namespace
}  // namespace emfsrc::test
