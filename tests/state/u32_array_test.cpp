// readU32Array over more values than one buffered block holds, and the failures of its growth.
#include <gtest/gtest.h>

#include "module/record/record.h"
#include "tests/support/emf_writer.h"
#include "tests/support/reader_internals.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

// A record of n counts 1, 2, 3, ...: more than 8191 do not fit in one buffered block.
std::vector<u8> countsRecord(u32 n) {
    // Counting from 1 keeps a slot left at zero from passing for a value.
    Body body;
    for (u32 i = 1; i <= n; ++i) body.u32(i);
    return EmfWriter().record(200, body).finish();
}

template <typename Check>
void readingCounts(u32 n, u32 failingResize, Check check) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, countsRecord(n), nullptr);
        ASSERT_TRUE(reader);
        EmfSource* source = ReaderInternals::source(*reader);
        // The header has to be consumed first, so that the array starts at the first count.
        ASSERT_TRUE(readRecordHeader(source));
        if (failingResize) host.failNthCall(HostOp::Resize, failingResize);
        const u64 resizesBefore = host.calls(HostOp::Resize);
        u32* values = readU32Array(source, n);
        check(values, host.calls(HostOp::Resize) - resizesBefore);
        // A returned array belongs to the caller and goes back through the same host, or the
        // accounting below would not balance; a failed read returns null.
        if (values) hostOf(source)->free(hostOf(source), values);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(U32Array, MoreCountsThanABufferedBlockAreGatheredWhole) {
    for (u32 n : {8192u, 20000u}) {
        SCOPED_TRACE(n);
        readingCounts(n, 0, [&](u32* values, u64 resizes) {
            ASSERT_TRUE(values);
            EXPECT_GE(resizes, 1u);
            // A failed ASSERT leaves just this lambda, so readingCounts still frees the array.
            for (u32 i = 0; i < n; ++i) ASSERT_EQ(values[i], i + 1);
        });
    }
}

// An undisturbed pass counts the resizes, then one pass per resize makes that one fail. The result
// must be null, and the host's accounting shows that the part gathered so far was released.
TEST(U32Array, EveryGrowthFailureLeavesNothing) {
    const u32 n = 20000;
    u64 resizes = 0;
    readingCounts(n, 0, [&](u32*, u64 made) { resizes = made; });
    ASSERT_GE(resizes, 2u);
    for (u64 k = 1; k <= resizes; ++k) {
        SCOPED_TRACE(k);
        readingCounts(n, static_cast<u32>(k), [](u32* values, u64) { EXPECT_EQ(values, nullptr); });
    }
}

}  // namespace
}  // namespace emfsrc::test
