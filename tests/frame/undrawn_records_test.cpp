// Records read but not drawn are counted by type, and the counts start again at a rewind.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Counts = std::vector<std::pair<u32, u32>>;

// Walks the whole file and returns the counts. The reader is destroyed on return, so the caller
// can check the host's accounts straight afterwards.
Counts undrawnAfterWalk(StandaloneHost& host, const std::vector<std::uint8_t>& bytes) {
    auto reader = Reader::openBuffer(host, bytes, nullptr);
    // A pair that no case expects, so a failed open shows up as a mismatch instead of passing for
    // an empty list.
    if (!reader) return {{9999, 9999}};
    std::size_t failed = 0;
    reader->readAll(1000, &failed);
    EXPECT_EQ(failed, 0u);
    return reader->undrawnRecords();
}

TEST(UndrawnRecords, CountedByType) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Counts expected;
    };
    // Counting goes by type alone: the two EMR_ALPHABLEND records have bodies of 100 and 4 bytes
    // and still give one entry of 2. Types 0, 200 and 123 share the key 0, which makes 3.
    const Case cases[] = {
        {"nothing but drawn and ignored records",
         EmfWriter().comment(12).setU32Record(EMR_SETICMMODE, 1).poly16(EMR_POLYLINE16, {{0, 0}, {1, 1}}).finish(),
         {}},
        {"drawing records the reader does not draw, by type",
         EmfWriter()
             .record(EMR_ALPHABLEND, Body().zeros(100))
             .record(EMR_TRANSPARENTBLT, Body().zeros(8))
             .record(EMR_ALPHABLEND, Body().zeros(4))
             .finish(),
         {{EMR_ALPHABLEND, 2}, {EMR_TRANSPARENTBLT, 1}}},
        {"types the format does not use count under 0",
         EmfWriter().record(0, Body().u32(7)).record(200, Body().u32(7)).record(123).finish(),
         {{0, 3}}},
    };
    for (const Case& c : cases) {
        StandaloneHost host;
        EXPECT_EQ(undrawnAfterWalk(host, c.bytes), c.expected) << c.name;
        EXPECT_TRUE(host.clean()) << c.name << "\n" << host.accountingReport();
    }
}

TEST(UndrawnRecords, RewindStartsTheCountsAgain) {
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(
            host, EmfWriter().record(EMR_TRANSPARENTBLT, Body().zeros(16)).finish(), nullptr);
        ASSERT_TRUE(reader);
        reader->readAll(1000, nullptr);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(reader->undrawnRecords(), (Counts{{EMR_TRANSPARENTBLT, 1}}));
        ASSERT_TRUE(reader->restart());
        // The counts are empty as soon as the rewind returns, before any record is read again.
        EXPECT_EQ(reader->undrawnRecords(), Counts{});
        reader->readAll(1000, nullptr);
        // Counts carried over from the first walk would give 2 here.
        EXPECT_EQ(reader->undrawnRecords(), (Counts{{EMR_TRANSPARENTBLT, 1}}));
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
