// Tests of point lists, Bezier lists, colour tables and region blocks with their spans.
#include <gtest/gtest.h>

#include "standalone/host.h"

namespace emfsrc {
namespace {

TEST(HostBlocks, PointListsHoldTheirCountAndCopyExactly) {
    StandaloneHost host;
    HostServices* h = host.services();
    for (u32 n : {0u, 1u, 1000u}) {
        PointList* list = h->createPointList(h, n);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->count, n);
        for (u32 i = 0; i < n; ++i) pointsOf(list)[i] = Point{i32(i), -i32(i)};
        PointList* copy = h->copyPointList(h, list);
        ASSERT_NE(copy, nullptr);
        ASSERT_EQ(copy->count, n);
        for (u32 i = 0; i < n; ++i) EXPECT_EQ(pointsOf(copy)[i].y, -i32(i));
        h->freePointList(h, list);
        h->freePointList(h, copy);
    }
    EXPECT_EQ(h->createPointList(h, kMaxPointListCount + 1), nullptr);
    EXPECT_EQ(h->createPointList(h, UINT32_MAX), nullptr);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostBlocks, CopiesAJoinedListMadeFromAPlainBlockWithinItsSize) {
    StandaloneHost host;
    HostServices* h = host.services();
    auto* joined = static_cast<PointList*>(h->allocateZeroed(h, 1, 12 + 8 * 2));
    joined->count = 2;
    pointsOf(joined)[1] = Point{7, 8};
    PointList* copy = h->copyPointList(h, joined);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(pointsOf(copy)[1].x, 7);
    // A count beyond the block is refused rather than read past its end.
    joined->count = 4;
    EXPECT_EQ(h->copyPointList(h, joined), nullptr);
    int local[4] = {};
    EXPECT_EQ(h->copyPointList(h, reinterpret_cast<PointList*>(local)), nullptr);
    h->freePointList(h, joined);
    h->freePointList(h, copy);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostBlocks, BezierListsAndColourTablesKeepTheirCounts) {
    StandaloneHost host;
    HostServices* h = host.services();
    BezierList* list = h->createBezierList(h, 3);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(segmentCount(list), 3u);
    segmentsOf(list)[2].end = Point{1, 2};
    h->freeBezierList(h, list);
    EXPECT_EQ(h->createBezierList(h, (UINT32_MAX - 4) / 32 + 1), nullptr);

    EXPECT_EQ(h->createColourTable(h, -1), nullptr);
    EXPECT_EQ(h->createColourTable(h, INT32_MAX), nullptr);
    GraphicObject* bitmap = h->createObject(h, GO_BITMAP);
    ColourTable* table = h->createColourTable(h, 256);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(entryCount(table), 256u);
    entriesOf(table)[255] = Rgb{1, 2, 3};
    reinterpret_cast<GoBitmap*>(bitmap)->bitmap.colours = table;
    h->destroyObject(h, bitmap);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostBlocks, RegionScansKeepTheirSpansInOrder) {
    StandaloneHost host;
    HostServices* h = host.services();
    RegionBlock* block = h->createRegionBlock(h, 3);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(scanCount(block), 3u);
    RegionScan* scans = scansOf(block);
    EXPECT_TRUE(regionSpans(&scans[0]).empty());
    for (i32 i = 0; i < 1000; ++i) ASSERT_EQ(h->addRegionSpan(h, &scans[1], i, i + 10), 1u);
    ASSERT_EQ(h->addRegionSpan(h, &scans[2], -5, 5), 1u);
    host.failNthCall(HostOp::AddRegionSpan, 1);
    EXPECT_EQ(h->addRegionSpan(h, &scans[2], 6, 7), 0u);
    auto spans = regionSpans(&scans[1]);
    ASSERT_EQ(spans.size(), 1000u);
    EXPECT_EQ(spans[0], std::make_pair(0, 10));
    EXPECT_EQ(spans[999], std::make_pair(999, 1009));
    EXPECT_EQ(regionSpans(&scans[2]), (std::vector<std::pair<i32, i32>>{{-5, 5}}));
    EXPECT_EQ(h->createRegionBlock(h, (UINT32_MAX - 4) / 20 + 1), nullptr);
    h->freeRegionBlock(h, block);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc
