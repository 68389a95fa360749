// Random DIBs through readDib and the row functions: nothing is read past the record or written past the row.
#include <gtest/gtest.h>

#include "tests/bitmaps/dib_harness.h"

namespace emfsrc::test {
namespace {

TEST(DibFuzz, RandomBitmapsStayInsideTheRecordAndTheRow) {
    constexpr u32 kCases = 4000;
    std::size_t taken = 0;
    for (u32 seed = 1; seed <= kCases; ++seed) {
        DibOptions options;
        std::vector<u8> bytes = randomDib(seed, &options);
        StandaloneHost host;
        DibRun run = runDib(host, bytes, options);
        ASSERT_TRUE(run.withinRecord) << "seed " << seed;
        if (run.taken) {
            ++taken;
            ASSERT_GT(run.fields.width, 0) << "seed " << seed;
            ASSERT_GE(run.fields.height, 0) << "seed " << seed;
            ASSERT_GT(run.fields.bytesPerRow, 0u) << "seed " << seed;
            // Each call says how many rows are still to come; once it says -1 it stays so.
            for (std::size_t i = 0; i < run.results.size(); ++i) {
                ASSERT_LT(run.results[i], run.fields.height) << "seed " << seed;
                if (i > 0 && run.results[i - 1] >= 0 && run.results[i] >= 0) {
                    ASSERT_LT(run.results[i], run.results[i - 1]) << "seed " << seed;
                }
                if (i > 0 && run.results[i - 1] < 0) {
                    ASSERT_EQ(run.results[i], -1) << "seed " << seed;
                }
            }
        }
        ASSERT_TRUE(host.clean()) << "seed " << seed << "\n" << host.accountingReport();
    }
    // The generator must reach the row functions often enough to mean something.
    EXPECT_GT(taken, kCases / 4);
}

}  // namespace
}  // namespace emfsrc::test
