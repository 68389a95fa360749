// The depth of saved drawing states: a save beyond the limit fails and changes nothing.
#include <gtest/gtest.h>

#include "module/state/saved_state.h"
#include "tests/objects/object_walk.h"

namespace emfsrc::test {
namespace {

TEST(SaveDepth, ASaveBeyondTheLimitFailsAndChangesNothing) {
    // Red is saved at the deepest level; blue is current when the save beyond it fails; the
    // restore that follows brings back red, not blue.
    EmfWriter w;
    w.createPen(1, 0, 1, 255, 0, 0).selectObject(1);
    for (u32 k = 0; k < kMaxSavedStates; ++k) w.saveDC();
    w.createPen(2, 0, 1, 0, 0, 255).selectObject(2).saveDC();
    w.createPen(3, 0, 1, 0, 255, 0).selectObject(3).restoreDC();
    w.poly16(87, {{1, 1}, {2, 2}});
    walkThen(w.finish(), [](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 1u);
        const Lines lines = walk.dump(GO_LINE_ATTR);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("colour=[255, 0, 0]"), std::string::npos) << lines[0];
    });
}

TEST(SaveDepth, SavesAloneHoldNoMoreThanTheLimit) {
    // Ten times the limit: what the reader holds after the walk is the deepest stack, however
    // many saves the file makes.
    EmfWriter w;
    for (u32 k = 0; k < 10 * kMaxSavedStates; ++k) w.saveDC();
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, w.finish(), nullptr);
        ASSERT_TRUE(reader);
        const std::size_t atStart = host.liveBlocks(BlockKind::Block);
        std::size_t failed = 0;
        const auto objects = reader->readAll(100000, &failed);
        ASSERT_EQ(objects.size(), 1u);  // GO_END
        EXPECT_EQ(failed, 9 * kMaxSavedStates);
        EXPECT_EQ(host.liveBlocks(BlockKind::Block) - atStart, kMaxSavedStates);
        // Each refused save is also said to be a record not drawn, so the command reports it.
        const std::vector<std::pair<u32, u32>> notDrawn{{EMR_SAVEDC, 9 * kMaxSavedStates}};
        EXPECT_EQ(reader->undrawnRecords(), notDrawn);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(SaveDepth, ARestoreOfSeveralLevelsLowersTheDepthByAllOfThem) {
    // Three saves, then a restore of level 1, which drops all three. Were the depth lowered by
    // one per restore, it would grow by two a round, reach the limit half-way and refuse every
    // save after it; the stack itself is empty after each round.
    EmfWriter w;
    const u32 rounds = kMaxSavedStates;
    for (u32 k = 0; k < rounds; ++k) w.saveDC().saveDC().saveDC().restoreDC(1);
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, w.finish(), nullptr);
        ASSERT_TRUE(reader);
        std::size_t failed = 0;
        const auto objects = reader->readAll(100000, &failed);
        ASSERT_EQ(objects.size(), 1u);  // GO_END
        EXPECT_EQ(failed, 0u);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
