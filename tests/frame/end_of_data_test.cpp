// Where the record stream ended: at the EMR_EOF record, or before it, after how many records.
#include <gtest/gtest.h>

#include "tests/objects/object_walk.h"

namespace emfsrc::test {
namespace {

TEST(EndOfData, AFileThatStopsShortOfItsEofRecordSaysSo) {
    // The header, two clips, then EMR_EOF: 4 records, 88 + 24 + 24 + 20 bytes.
    const std::vector<u8> whole = EmfWriter().intersectClip(0, 0, 5, 5).intersectClip(1, 1, 4, 4).finish();
    ASSERT_EQ(whole.size(), 156u);
    auto cut = [&](std::size_t bytes) { return std::vector<u8>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(bytes)); };
    std::vector<u8> badSize = cut(136);
    badSize.insert(badSize.end(), {1, 0, 0, 0, 4, 0, 0, 0});  // an nSize below 8
    struct Case {
        const char* name;
        std::vector<u8> bytes;
        bool early;
        std::size_t records;
        std::size_t clips;  // GO_CLIPs out, the clip-off one at the end included
    };
    const Case cases[] = {
        {"the whole file", whole, false, 4, 3},
        {"cut before EMR_EOF", cut(136), true, 3, 3},
        {"cut inside the second clip", cut(130), true, 3, 2},
        {"cut after the header", cut(88), true, 1, 0},
        {"a header with an impossible size", badSize, true, 3, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StandaloneHost host;
        {
            auto reader = Reader::openBuffer(host, c.bytes, nullptr);
            ASSERT_TRUE(reader);
            std::size_t failed = 0;
            const auto objects = reader->readAll(100, &failed);
            ASSERT_FALSE(objects.empty());
            EXPECT_EQ(objectType(objects.back().get()), static_cast<u32>(GO_END));
            std::size_t clips = 0;
            for (const auto& o : objects) clips += objectType(o.get()) == GO_CLIP ? 1u : 0u;
            EXPECT_EQ(clips, c.clips);
            std::size_t records = 0;
            EXPECT_EQ(reader->endedBeforeEof(&records), c.early);
            EXPECT_EQ(records, c.records);
            // A rewind starts the count again.
            ASSERT_TRUE(reader->restart());
            EXPECT_FALSE(reader->endedBeforeEof(&records));
            EXPECT_EQ(records, 1u);
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
