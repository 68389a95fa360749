// The clip records as one clip rectangle says them, and EMR_RESTOREDC's relative and absolute levels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Lines = std::vector<std::string>;

// Plain corner values in the order the records store them, so a braced list such as {10, 20, 110,
// 220} serves as one region rectangle.
struct R {
    int l, t, r, b;
};

constexpr std::uint32_t RGN_AND = 1, RGN_OR = 2, RGN_DIFF = 4, RGN_COPY = 5;

// EMR_EXTSELECTCLIPRGN with an RGNDATA of the rectangles (device units); none at all with
// noData. nCountClaimed, when given, replaces the header's rectangle count.
EmfWriter& selectClipRegion(EmfWriter& w, std::uint32_t mode, const std::vector<R>& rects, bool noData = false,
                            int nCountClaimed = -1) {
    Body body;
    if (noData) return w.record(EMR_EXTSELECTCLIPRGN, body.u32(0).u32(mode));
    // Both sizes follow from the rectangles really written: 32 header bytes plus 16 for each. Two
    // rectangles give a region size of 64.
    auto n = static_cast<std::uint32_t>(rects.size());
    body.u32(32 + 16 * n).u32(mode);
    // Only the count field takes the claimed number; the byte sizes stay true. A claim of 2 with
    // one rectangle written therefore needs 32 + 32 bytes where the record states 48, which is the
    // mismatch the failing case relies on.
    body.u32(32).u32(1).u32(nCountClaimed >= 0 ? static_cast<std::uint32_t>(nCountClaimed) : n).u32(16 * n);
    body.rect(0, 0, 0, 0);  // rcBound, which the reader does not trust
    for (const R& r : rects) body.rect(r.l, r.t, r.r, r.b);
    return w.record(EMR_EXTSELECTCLIPRGN, body);
}

// Takes output coordinates, already mapped, and must match the dump text character for character.
// Device rectangle (10, 20, 110, 220) is expected as clip(10, 930, 110, 730), so top is the larger
// number.
std::string clip(int l, int t, int r, int b) {
    return "GO_CLIP clipOn=1 rect={left=" + std::to_string(l) + " top=" + std::to_string(t) +
           " right=" + std::to_string(r) + " bottom=" + std::to_string(b) + "}";
}
const std::string kClipOff = "GO_CLIP clipOn=0 rect=null";
const std::string kClipAll = clip(1, 1, 1, 1);  // a rectangle of no area: nothing is drawn

TEST(ClipRecords, EachRecordAsOneRectangle) {
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        Lines clips;  // up to and including the clip-off object before GO_END
        // Defaults to zero, so only a case that expects a failed record has to state a number.
        std::size_t failedCalls = 0;
    };
    // Device (and, under the default mapping, logical) y lands at 950 - y.
    EmfWriter copyReset, copyNothing, copyOne, andOne, copyTwo, orNoClip, diffAll, claimed, excludeAll,
        excludePart, excludePage, offset;
    // A clip has to be in force first, or lifting it would show nothing. The expected lines then
    // hold two clip-off objects: one from the lift and one from the end of the walk.
    copyReset.intersectClip(0, 0, 10, 10);
    selectClipRegion(copyReset, RGN_COPY, {}, true);
    // With no clip ever emitted there is nothing to switch off, so even the closing clip-off
    // object is absent.
    selectClipRegion(copyNothing, RGN_COPY, {}, true);
    selectClipRegion(copyOne, RGN_COPY, {{10, 20, 110, 220}});
    andOne.intersectClip(0, 0, 50, 50);
    // The overlap of (0, 0, 50, 50) and (10, 20, 110, 220) is (10, 20, 50, 50), which comes out as
    // top 930 and bottom 900.
    selectClipRegion(andOne, RGN_AND, {{10, 20, 110, 220}});
    // One rectangle cannot show the gap between these two, so the box around both is expected: (0,
    // 0, 110, 110), with y running from 950 to 840.
    selectClipRegion(copyTwo, RGN_COPY, {{0, 0, 10, 10}, {100, 100, 110, 110}});
    selectClipRegion(orNoClip, RGN_OR, {{0, 0, 10, 10}});
    diffAll.intersectClip(10, 10, 20, 20);
    selectClipRegion(diffAll, RGN_DIFF, {{0, 0, 100, 100}});
    selectClipRegion(claimed, RGN_COPY, {{0, 0, 10, 10}}, false, 2);
    excludeAll.intersectClip(10, 10, 20, 20).record(EMR_EXCLUDECLIPRECT, Body().rect(0, 0, 100, 100));
    // Cutting this corner off leaves an L shape, which one rectangle cannot express. The clip
    // stays as it was and no new object comes out.
    excludePart.intersectClip(10, 10, 20, 20).record(EMR_EXCLUDECLIPRECT, Body().rect(0, 0, 15, 15));
    excludePage.record(EMR_EXCLUDECLIPRECT, Body().rect(-10, -10, 700, 1000));
    // The clip becomes (5, 5, 15, 15) before mapping, so a positive y offset lowers the output
    // values from 950 and 940 to 945 and 935.
    offset.intersectClip(0, 0, 10, 10).record(EMR_OFFSETCLIPRGN, Body().point(5, 5));
    const Case cases[] = {
        {"RGN_COPY without a region lifts the clip", copyReset.finish(),
         {clip(0, 950, 10, 940), kClipOff, kClipOff}},
        {"RGN_COPY without a region and without a clip does nothing", copyNothing.finish(), {}},
        {"one rectangle with RGN_COPY", copyOne.finish(), {clip(10, 930, 110, 730), kClipOff}},
        {"one rectangle with RGN_AND intersects", andOne.finish(),
         {clip(0, 950, 50, 900), clip(10, 930, 50, 900), kClipOff}},
        {"two rectangles: their bounding box", copyTwo.finish(), {clip(0, 950, 110, 840), kClipOff}},
        {"RGN_OR without a clip keeps everything", orNoClip.finish(), {}},
        {"RGN_DIFF of a region covering the clip leaves nothing", diffAll.finish(),
         {clip(10, 940, 20, 930), kClipAll, kClipOff}},
        {"a region claiming more rectangles than it holds fails", claimed.finish(), {}, 1},
        {"excluding the whole clip leaves nothing", excludeAll.finish(), {clip(10, 940, 20, 930), kClipAll, kClipOff}},
        {"excluding part of the clip keeps it", excludePart.finish(), {clip(10, 940, 20, 930), kClipOff}},
        {"excluding the whole page leaves nothing", excludePage.finish(), {kClipAll, kClipOff}},
        {"the offset moves the clip in logical units", offset.finish(),
         {clip(0, 950, 10, 940), clip(5, 945, 15, 935), kClipOff}},
    };
    for (const Case& c : cases) {
        Outcome out = runClean(c.bytes);
        EXPECT_EQ(linesOfType(out, "GO_CLIP"), c.clips) << c.name;
        EXPECT_EQ(out.failedCalls, c.failedCalls) << c.name;
        // A failed record must not end the walk, so the end object is required in the failing case
        // too.
        EXPECT_EQ(out.objects.back(), "GO_END") << c.name;
    }
}

// A first run without failures counts the host calls of each kind; the walk is then repeated once
// per call with just that call failing. Each repeat needs its own host, since both the call
// counter and the accounting belong to it.
TEST(ClipRecords, FailedClipObjectsLeaveNothingAllocated) {
    EmfWriter w;
    w.saveDC().intersectClip(0, 0, 50, 50);
    selectClipRegion(w, RGN_AND, {{10, 20, 110, 220}});
    selectClipRegion(w, RGN_COPY, {{0, 0, 10, 10}, {100, 100, 110, 110}});
    w.record(EMR_OFFSETCLIPRGN, Body().point(5, 5)).record(EMR_EXCLUDECLIPRECT, Body().rect(-100, -100, 900, 900));
    selectClipRegion(w, RGN_COPY, {}, true);
    w.restoreDC(1);
    const std::vector<std::uint8_t> bytes = w.finish();
    StandaloneHost reference;
    Outcome full = runEmf(reference, bytes);
    // The counts below are only useful if the reference walk got through all its records.
    ASSERT_EQ(full.failedCalls, 0u);
    for (HostOp op : {HostOp::CreateObject, HostOp::AppendObject, HostOp::Allocate}) {
        for (u64 n = 1; n <= reference.calls(op); ++n) {
            StandaloneHost host;
            host.failNthCall(op, static_cast<u32>(n));
            Outcome out = runEmf(host, bytes);
            // Checked before the start is looked at, so a start that fails must release what it
            // took as well.
            EXPECT_TRUE(host.clean()) << "call " << n << "\n" << host.accountingReport();
            if (!out.started) continue;  // the failed call was one of the start's
            EXPECT_EQ(out.objects.back(), "GO_END") << "call " << n;
        }
    }
}

TEST(RestoreDC, RelativeAndAbsoluteLevels) {
    struct Case {
        const char* name;
        std::int32_t first;   // the restore after two saves (red at level 1, green at level 2)
        std::int32_t second;  // a further restore
        const char* fill;     // of the rectangle drawn after both
        std::size_t failedCalls;
    };
    const char* red = "[255, 0, 0]";
    const char* green = "[0, 255, 0]";
    const char* blue = "[0, 0, 255]";
    // At the first restore blue is selected, level 2 holds green and level 1 holds red. With 2
    // then 1, green comes back, level 1 survives and the second restore yields red. With -2 then
    // -1, red comes back at once and the second restore finds no level, hence one failed call.
    const Case cases[] = {
        {"-1 pops one level", -1, -1, red, 0},
        {"-2 pops both levels", -2, -1, red, 1},
        {"1 restores the first level and drops the second", 1, -1, red, 1},
        {"2 restores the second level only", 2, 1, red, 0},
        {"3 names no level: fails, changes nothing", 3, -2, red, 1},
        {"-3 names no level", -3, 2, green, 1},
        {"0 names no level", 0, 0, blue, 2},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.createBrush(1, 0, 255, 0, 0).createBrush(2, 0, 0, 255, 0).createBrush(3, 0, 0, 0, 255);
        w.selectObject(1).saveDC().selectObject(2).saveDC().selectObject(3);
        w.restoreDC(c.first).restoreDC(c.second).boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
        Outcome out = runClean(w.finish());
        Lines fills = linesOfType(out, "GO_FILL_ATTR");
        // Stops here if the count is wrong, because the next check indexes the first line.
        ASSERT_EQ(fills.size(), 1u) << c.name;
        EXPECT_NE(fills[0].find(std::string("fillColour=") + c.fill), std::string::npos) << c.name << ": " << fills[0];
        EXPECT_EQ(out.failedCalls, c.failedCalls) << c.name;
    }
}

}  // namespace
}  // namespace emfsrc::test
