// Tests of point lists, Bezier lists, colour tables and region blocks with their spans.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "standalone/host.h"

namespace emfsrc {
namespace {

TEST(HostBlocks, PointListsHoldTheirCountAndCopyExactly) {
    StandaloneHost host;
    HostServices* h = host.services();
    // Zero is a valid count: it must give a real, empty list and not null, and copying that list
    // must work too.
    for (u32 n : {0u, 1u, 1000u}) {
        PointList* list = h->createPointList(h, n);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, n);
        // Each point differs from its neighbours, so a copy that is shifted or repeats an entry is
        // noticed.
        for (u32 i = 0; i < n; ++i) pointsOf(list)[i] = Point{i32(i), -i32(i)};
        PointList* copy = h->copyPointList(h, list);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->count, n);
        for (u32 i = 0; i < n; ++i) EXPECT_EQ(pointsOf(copy)[i].y, -i32(i));
        // The original and the copy are separate blocks and each needs its own free. The
        // accounting check at the end depends on both calls.
        h->freePointList(h, list);
        h->freePointList(h, copy);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostBlocks, CopiesAJoinedListMadeFromAPlainBlockWithinItsSize) {
    StandaloneHost host;
    HostServices* h = host.services();
    // Room for exactly two points: 12 bytes ahead of them and 8 for each, 28 in all. The block
    // comes from the general allocator, so the count has to be filled in by hand.
    auto* joined = static_cast<PointList*>(h->allocateZeroed(h, 1, 12 + 8 * 2));
    joined->count = 2;
    pointsOf(joined)[1] = Point{7, 8};
    PointList* copy = h->copyPointList(h, joined);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pointsOf(copy)[1].x, 7);
    // A count beyond the block is refused rather than read past its end.
    joined->count = 4;
    // Four points would need 12 + 8 * 4 = 44 bytes, but the block has 28.
    EXPECT_EQ(h->copyPointList(h, joined), nullptr);
    // This memory is on the stack and was never handed out by the host. Its count is zero, so it
    // is refused for its address and not for its size.
    int local[4] = {};
    EXPECT_EQ(h->copyPointList(h, reinterpret_cast<PointList*>(local)), nullptr);
    // The list is freed while its count still says 4, so freeing must not rely on the count.
    h->freePointList(h, joined);
    h->freePointList(h, copy);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// Every block of counted entries holds the count it was made with and takes a write to its
// last entry; a count whose size would not fit is refused.
TEST(HostBlocks, CountedBlocksKeepTheirCountsAndRefuseOversizedOnes) {
    struct Case {
        const char* name;
        std::int64_t count;
        // Counts for which the create call must return null.
        std::vector<std::int64_t> refused;
        // Makes a block of n entries, writes its last one and frees it; the count it held, or
        // -1 when the host made none.
        std::int64_t (*makeAndFree)(HostServices* h, std::int64_t n);
    };
    const Case cases[] = {
        {"point list", 1000, {std::int64_t(kMaxPointListCount) + 1, UINT32_MAX},
         [](HostServices* h, std::int64_t n) -> std::int64_t {
             PointList* list = h->createPointList(h, u32(n));
             if (!list) return -1;
             // Read before the free, as the block is gone by the time the value is returned.
             const u32 count = list->count;
             pointsOf(list)[n - 1] = Point{1, 2};
             h->freePointList(h, list);
             return count;
         }},
        {"Bezier list", 3, {(UINT32_MAX - 4) / 32 + 1},
         [](HostServices* h, std::int64_t n) -> std::int64_t {
             // The refused count is 2^27, the first for which 32 bytes per segment plus 4 no
             // longer fit in 32 bits: 2^27 * 32 is already 2^32.
             BezierList* list = h->createBezierList(h, u32(n));
             if (!list) return -1;
             const u32 count = segmentCount(list);
             segmentsOf(list)[n - 1].end = Point{1, 2};
             h->freeBezierList(h, list);
             return count;
         }},
        // A colour table goes when the bitmap that holds it is destroyed.
        {"colour table", 256, {-1, INT32_MAX},
         [](HostServices* h, std::int64_t n) -> std::int64_t {
             // The count is signed here, which is why -1 is among the refused values.
             ColourTable* table = h->createColourTable(h, i32(n));
             if (!table) return -1;
             const u32 count = entryCount(table);
             entriesOf(table)[n - 1] = Rgb{1, 2, 3};
             GraphicObject* bitmap = h->createObject(h, GO_BITMAP);
             // From here the bitmap owns the table, so there is no separate free for it.
             reinterpret_cast<GoBitmap*>(bitmap)->bitmap.colours = table;
             h->destroyObject(h, bitmap);
             return count;
         }},
        {"region block", 3, {(UINT32_MAX - 4) / 20 + 1},
         [](HostServices* h, std::int64_t n) -> std::int64_t {
             // The refused count is 214748365: at 20 bytes per scan it comes to 4294967300, past
             // the 32-bit limit even before the 4 extra bytes.
             RegionBlock* block = h->createRegionBlock(h, u32(n));
             if (!block) return -1;
             const u32 count = scanCount(block);
             scansOf(block)[n - 1].top = 1;
             h->freeRegionBlock(h, block);
             return count;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh host for each case ties a leak to the kind of block that caused it.
        StandaloneHost host;
        HostServices* h = host.services();
        EXPECT_EQ(c.makeAndFree(h, c.count), c.count);
        // A refused call must also leave nothing allocated, which the accounting check below
        // confirms.
        for (std::int64_t n : c.refused) EXPECT_EQ(c.makeAndFree(h, n), -1) << n;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(HostBlocks, RegionScansKeepTheirSpansInOrder) {
    StandaloneHost host;
    HostServices* h = host.services();
    RegionBlock* block = h->createRegionBlock(h, 3);
    ASSERT_NE(block, nullptr);
    RegionScan* scans = scansOf(block);
    // A new scan starts without spans.
    EXPECT_TRUE(regionSpans(&scans[0]).empty());
    // Neighbouring spans overlap, such as 0 to 10 and 1 to 11, yet they must stay separate entries
    // and not be merged.
    for (i32 i = 0; i < 1000; ++i) ASSERT_EQ(h->addRegionSpan(h, &scans[1], i, i + 10), 1u);
    ASSERT_EQ(h->addRegionSpan(h, &scans[2], -5, 5), 1u);
    // The count starts when the failure is armed: 1001 spans have been added by now, and it is the
    // next call that fails.
    host.failNthCall(HostOp::AddRegionSpan, 1);
    EXPECT_EQ(h->addRegionSpan(h, &scans[2], 6, 7), 0u);
    auto spans = regionSpans(&scans[1]);
    ASSERT_EQ(spans.size(), 1000u);
    EXPECT_EQ(spans[0], std::make_pair(0, 10));
    EXPECT_EQ(spans[999], std::make_pair(999, 1009));
    // The failed call must leave the scan's earlier span intact and add nothing.
    EXPECT_EQ(regionSpans(&scans[2]), (std::vector<std::pair<i32, i32>>{{-5, 5}}));
    // Freeing the block has to release the spans of its scans too, as they are not freed one by
    // one.
    h->freeRegionBlock(h, block);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc
