// Inputs that cannot seek: read whole into memory up to a limit, and refused as soon as they pass it.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace emfsrc::test
