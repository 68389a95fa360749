// What the object table holds: a handle created often, many live objects, and a pattern brush
// that claims a large picture without its pixels.
#include <gtest/gtest.h>

#include "module/bitmaps/bitmaps.h"
#include "tests/objects/object_walk.h"
#include "tests/support/hostile_files.h"

namespace emfsrc::test {
namespace {

// The bytes the reader holds after walking the whole file, beyond what it held once started.
std::size_t heldBytesAfter(const std::vector<u8>& bytes) {
    StandaloneHost host;
    std::size_t held = 0;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        EXPECT_TRUE(reader);
        if (!reader) return 0;
        const std::size_t atStart = host.liveBytes();
        std::size_t failed = 0;
        reader->readAll(10000000, &failed);
        EXPECT_EQ(failed, 0u);
        held = host.liveBytes() - atStart;
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return held;
}

TEST(ObjectCost, AHandleCreatedAgainReleasesWhatItNamed) {
    // 100 000 pens on one handle hold what one pen does, give or take the dead entries not yet
    // compacted away.
    const std::size_t once = heldBytesAfter(oneHandleCreatedOften(1));
    const std::size_t often = heldBytesAfter(oneHandleCreatedOften(100000));
    EXPECT_LE(often, once + 32768) << once;
}

TEST(ObjectCost, ALiveObjectCostsLittleMoreThanItsRecord) {
    // 100 000 live pens: their records take 28 bytes each, their entries 48 (a 24-byte header,
    // the 20-byte body, padding). The table's blocks grow by doubling, so what it holds may be
    // up to twice what its entries fill, and the index adds a few bytes an entry.
    const std::vector<u8> bytes = manyLivePens(100000);
    EXPECT_LE(heldBytesAfter(bytes), 4 * bytes.size());
}

TEST(ObjectCost, APatternBrushClaimingMorePixelsThanItsRecordCanPayForIsRefused) {
    struct Case {
        const char* name;
        std::int32_t side;
        bool withPixels;
        bool converted;
    };
    const Case cases[] = {
        {"2048 x 2048 at 24 bits without pixels", 2048, false, false},
        {"32 x 32 at 24 bits without pixels: within the free allowance", 32, false, true},
        {"64 x 64 at 24 bits without pixels: beyond it", 64, false, false},
        {"256 x 256 at 24 bits with every pixel", 256, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Body dib;
        dib.dibInfoHeader(c.side, c.side, 24);
        if (c.withPixels) dib.zeros(std::size_t(c.side) * std::size_t(c.side) * 3);
        EmfWriter w;
        w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, 1, dib, 40).selectObject(1);
        walkThen(w.finish(), [&](const Walk& walk) {
            EXPECT_EQ(walk.failedCalls, c.converted ? 0u : 1u);
            EXPECT_EQ(walk.patterns().size(), c.converted ? 1u : 0u);
            // A refused brush is said to be a record not drawn, under the record that made it.
            const std::vector<std::pair<u32, u32>> refused{{EMR_CREATEDIBPATTERNBRUSHPT, 1}};
            const std::vector<std::pair<u32, u32>> none;
            EXPECT_EQ(walk.notDrawn, c.converted ? none : refused);
        });
    }
}

}  // namespace
}  // namespace emfsrc::test
