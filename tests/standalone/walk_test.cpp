// Tests of the shared walk: where it stops, and how it counts and reports the failed calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/inspect.h"
#include "standalone/walk.h"
#include "tests/support/emf_writer.h"

namespace emfsrc {
namespace {

// Walks small metafiles with walkObjects and checks the WalkCounts it returns. Each object goes to
// the first callback, and a failed call goes to the second, if one is given; the walk then carries
// on until the end object or the bound on calls. Failures come either from a host told to fail or
// from records that cannot be read. Readers live in inner scopes so that they are gone before the
// host's accounting is checked.
std::vector<u8> twoClips() {
    return test::EmfWriter().intersectClip(0, 0, 10, 10).intersectClip(2, 2, 8, 8).finish();
}

TEST(Walk, StopsAfterTheEndOrAtTheBound) {
    std::size_t fullCalls = 0;
    {
        StandaloneHost host;
        auto reader = Reader::openBuffer(host, twoClips(), nullptr);
        ASSERT_NE(reader, nullptr);
        // Measured rather than written down, so the bounds below follow from what the reader hands
        // out for this file.
        fullCalls = walkObjects(*reader, 100000, [](ObjectPtr) {}).calls;
        // With more than one call, fullCalls - 1 is a different bound from the 0 case.
        ASSERT_GT(fullCalls, 1u);
    }
    struct Case {
        std::size_t bound;
        std::size_t calls;
        bool reachedEnd;
    };
    // The end object takes a call of its own. If a full walk took 5 calls, a bound of 5 would
    // still reach the end and a bound of 4 would stop just before it.
    const Case cases[] = {{100000, fullCalls, true}, {fullCalls, fullCalls, true},
                          {fullCalls - 1, fullCalls - 1, false}, {0, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bound);
        StandaloneHost host;
        {
            auto reader = Reader::openBuffer(host, twoClips(), nullptr);
            ASSERT_NE(reader, nullptr);
            std::vector<u32> types;
            WalkCounts counts = walkObjects(*reader, c.bound,
                                            [&](ObjectPtr object) { types.push_back(objectType(object.get())); });
            EXPECT_EQ(counts.calls, c.calls);
            EXPECT_EQ(counts.reachedEnd, c.reachedEnd);
            // Stopping at the bound is not a failure.
            EXPECT_EQ(counts.failedCalls, 0u);
            EXPECT_EQ(types.size(), c.calls);
            // The end is reached exactly when the last object is GO_END. The empty check comes
            // first because back() is undefined on an empty vector, as with bound 0.
            EXPECT_EQ(!types.empty() && types.back() == GO_END, c.reachedEnd);
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(Walk, CountsEachFailedCallAndReportsItInOrder) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, twoClips(), nullptr);
        ASSERT_NE(reader, nullptr);
        // Set after the reader is open, so that the failure falls on the first object created
        // during the walk.
        host.failNthCall(HostOp::CreateObject, 1);
        std::string trace;
        // Writes one letter for each call: x for a failure, E for the end object, o for any other.
        // The trace's length must therefore equal the number of calls.
        WalkCounts counts = walkObjects(
            *reader, 100000, [&](ObjectPtr object) { trace += objectType(object.get()) == GO_END ? 'E' : 'o'; },
            [&] { trace += 'x'; });
        EXPECT_EQ(counts.failedCalls, 1u);
        EXPECT_EQ(counts.failedRecordTypes, (RecordTypeCounts{{EMR_INTERSECTCLIPRECT, 1}}));
        EXPECT_TRUE(counts.reachedEnd);
        EXPECT_EQ(counts.calls, trace.size());
        EXPECT_EQ(trace.front(), 'x') << trace;
        EXPECT_EQ(trace.back(), 'E') << trace;
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Each failed call is counted under the record it could not read, which the reader names.
TEST(Walk, CountsFailedCallsByTheRecordBeingRead) {
    std::vector<u8> cut = test::EmfWriter().intersectClip(0, 0, 5, 5).boxRecord(EMR_RECTANGLE, 0, 0, 5, 5).finish();
    cut.resize(cut.size() - 20 - 8);  // the end-of-file record and half of the rectangle's box
    struct Case {
        const char* what;
        std::vector<u8> bytes;
        // Expected failures by record type; their sum is also the expected number of failed calls.
        RecordTypeCounts failed;
    };
    // In the second case the reader must go on after each bad record, or the later restore would
    // not be counted. Counts are kept by type, so the two restores share one entry although the
    // clip record lies between them.
    const Case cases[] = {
        {"a whole file", twoClips(), {}},
        {"a restore of no saved state, a clip record too short, another restore",
         test::EmfWriter()
             .record(EMR_RESTOREDC, test::Body().i32(-1))
             .record(EMR_INTERSECTCLIPRECT, test::Body().u32(1))
             .record(EMR_RESTOREDC, test::Body().i32(-1))
             .finish(),
         {{EMR_INTERSECTCLIPRECT, 1}, {EMR_RESTOREDC, 2}}},
        {"a rectangle cut short by the end of the data", cut, {{EMR_RECTANGLE, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandaloneHost host;
        {
            auto reader = Reader::openBuffer(host, c.bytes, nullptr);
            ASSERT_NE(reader, nullptr);
            WalkCounts told;  // what the reader names at each failure, counted apart
            // The reader is asked inside the failure callback, while it still names the record
            // that failed.
            WalkCounts counts = walkObjects(*reader, 100000, [](ObjectPtr) {},
                                            [&] { told.countFailure(reader->recordType()); });
            EXPECT_EQ(counts.failedRecordTypes, c.failed);
            EXPECT_EQ(told.failedRecordTypes, c.failed);
            std::size_t total = 0;
            // The second case, for example, gives 1 + 2 = 3 failed calls.
            for (auto [type, n] : c.failed) total += n;
            EXPECT_EQ(counts.failedCalls, total);
            // Holds for the cut file too: the end must be reported although its end-of-file record
            // is gone.
            EXPECT_TRUE(counts.reachedEnd);
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
    // With no reader there is no record to name, and the answer is 0.
    EXPECT_EQ(readerRecordType(nullptr), 0u);
}

}  // namespace
}  // namespace emfsrc
