// A failed take of the queue's oldest object: that call returns null, and nothing is lost.
#include <gtest/gtest.h>

#include "tests/support/run_emf.h"
#include "tests/support/sample_drawing.h"

namespace emfsrc::test {
namespace {

// Fails each take of a full walk in turn and compares the result with an undisturbed run.
TEST(TakeFailure, TheObjectComesOutOnTheNextCall) {
    const std::vector<u8> bytes = sampleDrawing();
    StandaloneHost full;
    const Outcome expected = runEmf(full, bytes);
    ASSERT_EQ(expected.failedCalls, 0u);
    const u64 takes = callsDuringWalk(bytes, HostOp::TakeObject);
    // One take per object, so failing take n hits object n.
    ASSERT_EQ(takes, expected.objects.size());
    for (u64 n = 1; n <= takes; ++n) {
        SCOPED_TRACE(n);
        StandaloneHost host;
        host.failNthCall(HostOp::TakeObject, static_cast<u32>(n));
        const Outcome outcome = runEmf(host, bytes);
        EXPECT_EQ(outcome.failedCalls, 1u);
        EXPECT_EQ(outcome.objects, expected.objects);
        // The trace also records the failed call. For n = 1 it is null at index 0, followed by the
        // complete list of objects.
        ASSERT_EQ(outcome.trace.size(), expected.objects.size() + 1);
        EXPECT_EQ(outcome.trace[static_cast<std::size_t>(n - 1)], "null");
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
