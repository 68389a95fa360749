// The line and fill attribute objects: pen styles, fill codes, patterns, lent pens and brushes.
#include <gtest/gtest.h>

#include "tests/objects/object_walk.h"
#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t kStock = 0x80000000u;
constexpr std::uint32_t BLACK_PEN = kStock | 7;
constexpr std::uint32_t NULL_PEN = kStock | 8;

EmfWriter& createPen(EmfWriter& w, std::uint32_t ih, std::uint32_t style, std::int32_t width, Rgb c) {
    return w.record(EMR_CREATEPEN, Body().u32(ih).u32(style).i32(width).i32(0).colour(c.red, c.green, c.blue));
}

EmfWriter& createBrush(EmfWriter& w, std::uint32_t ih, std::uint32_t style, Rgb c, std::uint32_t hatch) {
    return w.record(EMR_CREATEBRUSHINDIRECT, Body().u32(ih).u32(style).colour(c.red, c.green, c.blue).u32(hatch));
}

EmfWriter& select(EmfWriter& w, std::uint32_t ih) {
    return w.record(EMR_SELECTOBJECT, Body().u32(ih));
}

TEST(Attributes, StockPens) {
    EmfWriter w;
    select(w, BLACK_PEN);
    drawBoth(w);
    select(w, NULL_PEN);
    drawBoth(w);
    Outcome out = runClean(w.finish());
    Lines attrs = linesOfType(out, "GO_LINE_ATTR");
    Lines fills = linesOfType(out, "GO_FILL_ATTR");
    EXPECT_EQ(attrs, (Lines{lineAttr(1, 1, {0, 0, 0}), lineAttr(0, 0, {0, 0, 0})}));
    FillFields nullPen;
    nullPen.style = 0;
    nullPen.width = 0;
    nullPen.outlined = 0;
    EXPECT_EQ(fills, (Lines{fillAttr(FillFields{}), fillAttr(nullPen)}));
}

TEST(Attributes, PenStyleCodes) {
    struct Case {
        std::uint32_t penStyle;
        int code;
        int width;     // the objects' width for a pen of width 7
        int outlined;  // GO_FILL_ATTR's outline flag
    };
    const Case cases[] = {
        {0, 1, 7, 1},  {1, 2, 7, 1},  {2, 3, 7, 1},  {3, 4, 7, 1},  {4, 5, 7, 1},  {5, 0, 7, 0},
        {6, 1, 1, 1},  {7, 2, 7, 1},  {8, 3, 7, 1},  {9, 1, 7, 1},  {15, 1, 7, 1},
        // Only the low four bits name the style: a geometric dashed pen with round ends.
        {0x00010001, 2, 7, 1},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        createPen(w, 1, c.penStyle, 7, {10, 20, 30});
        select(w, 1);
        drawBoth(w);
        Outcome out = runClean(w.finish());
        EXPECT_EQ(linesOfType(out, "GO_LINE_ATTR"), (Lines{lineAttr(c.code, c.width, {10, 20, 30})}))
            << "pen style " << c.penStyle;
        FillFields f;
        f.style = c.code;
        f.width = c.width;
        f.outline = {10, 20, 30};
        f.outlined = c.outlined;
        EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"), (Lines{fillAttr(f)})) << "pen style " << c.penStyle;
    }
}

TEST(Attributes, FillCodes) {
    struct Case {
        std::uint32_t brushStyle;
        std::uint32_t hatch;
        int fillCode;
    };
    const Case cases[] = {
        {0, 3, 1},  {1, 0, 2},  {2, 0, 7},  {2, 1, 8},  {2, 2, 10}, {2, 3, 9}, {2, 4, 11},
        {2, 5, 12}, {2, 6, 7},  {2, 99, 7}, {3, 0, 1},  {6, 0, 1},  {9, 2, 1},
        // A LOGBRUSH of style 5 names no pattern of the table: a solid fill in its colour.
        {5, 0, 1},  {5, 7, 1},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        createBrush(w, 1, c.brushStyle, {1, 2, 3}, c.hatch);
        select(w, 1);
        w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
        FillFields f;
        f.fillCode = c.fillCode;
        f.fill = {1, 2, 3};
        EXPECT_EQ(linesOfType(runClean(w.finish()), "GO_FILL_ATTR"), (Lines{fillAttr(f)}))
            << "brush style " << c.brushStyle << " hatch " << c.hatch;
    }
}

TEST(Attributes, HatchOnATransparentBackground) {
    EmfWriter w;
    createBrush(w, 1, 2, {200, 0, 0}, 3);
    select(w, 1);
    w.setBkColor(0, 0, 99).setU32Record(EMR_SETBKMODE, 1).setU32Record(EMR_SETROP2, 7);
    drawBoth(w);
    Outcome out = runClean(w.finish());
    FillFields f;
    f.fillCode = 9;
    f.fill = {200, 0, 0};
    f.background = {0, 0, 99};
    f.backgroundFlag = 0;
    f.mix = 6;
    EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"), (Lines{fillAttr(f)}));
    EXPECT_EQ(linesOfType(out, "GO_LINE_ATTR"), (Lines{lineAttr(1, 1, {0, 0, 0}, 6)}));
}

TEST(Attributes, SelectedPatternBrushesFillFromTheirPattern) {
    // An 8 x 8 one-bit bitmap whose colour table is (10, 20, 30), (40, 50, 60).
    Body dib;
    dib.dibInfoHeader(8, 8, 1);
    dib.u8(30).u8(20).u8(10).u8(0).u8(60).u8(50).u8(40).u8(0);
    for (int r = 0; r < 8; ++r) dib.u32(0x55);
    struct Case {
        std::uint32_t recordType;
        Rgb fill, background;
    };
    // A monochrome brush is drawn in the text and background colours, a DIB brush in its own
    // colours; both on an opaque background, whatever the background mode says.
    const Case cases[] = {
        {93, {7, 8, 9}, {0, 0, 99}},
        {94, {10, 20, 30}, {40, 50, 60}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.createPatternBrush(c.recordType, 1, dib, 40 + 8).createPatternBrush(c.recordType, 2, dib, 40 + 8);
        w.setTextColor(7, 8, 9).setBkColor(0, 0, 99).setU32Record(EMR_SETBKMODE, 1);
        select(w, 1);
        select(w, 2);
        w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
        Outcome out = runClean(w.finish());
        EXPECT_EQ(linesOfType(out, "GO_PATTERN").size(), 2u) << "record " << c.recordType;
        FillFields f;
        f.fillCode = 3;
        f.patternIndex = 1;
        f.fill = c.fill;
        f.background = c.background;
        EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"), (Lines{fillAttr(f)})) << "record " << c.recordType;
    }
}

TEST(Attributes, PatternFills) {
    // A LOGBRUSH of style 5 fills from the pattern its hatch names, when there is one.
    Body dib;
    dib.dibInfoHeader(8, 8, 1).bytes({3, 2, 1, 0, 6, 5, 4, 0}).zeros(32);
    EmfWriter w;
    w.createPatternBrush(94, 11, dib, 48).createPatternBrush(93, 12, dib, 48).selectObject(11).selectObject(12);
    w.setTextColor(7, 8, 9).setBkColor(10, 11, 12).setU32Record(EMR_SETBKMODE, 1);
    for (u32 hatch : {0u, 1u, 2u}) {
        createBrush(w, 20 + hatch, 5, {13, 14, 15}, hatch);
        select(w, 20 + hatch);
        w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
    }
    FillFields dibFill, mono, outside;
    dibFill.fillCode = mono.fillCode = 3;
    dibFill.fill = {1, 2, 3};
    dibFill.background = {4, 5, 6};
    dibFill.patternIndex = 0;
    // A monochrome pattern is drawn in the text and background colours, on an opaque background.
    mono.fill = {7, 8, 9};
    mono.background = {10, 11, 12};
    mono.patternIndex = 1;
    // An index past the table's entries is filled solid in the brush colour.
    outside.fill = {13, 14, 15};
    outside.background = {10, 11, 12};
    outside.backgroundFlag = 0;
    Outcome out = runClean(w.finish());
    EXPECT_EQ(out.failedCalls, 0u);
    EXPECT_EQ(linesOfType(out, "GO_PATTERN").size(), 2u);
    EXPECT_EQ(linesOfType(out, "GO_FILL_ATTR"), (Lines{fillAttr(dibFill), fillAttr(mono), fillAttr(outside)}));
}

TEST(Attributes, FailedEmissions) {
    struct Case {
        HostOp op;
        Lines trace;
    };
    // Two polylines. A GO_LINE_ATTR that cannot be made stays due for the next figure; one
    // that was made but not queued is not emitted again.
    const std::string first = "GO_POLYLINE points=[[1, 949], [2, 948]]";
    const Case cases[] = {
        {HostOp::CreateObject, {"null", lineAttr(1, 1, {0, 0, 0}), first, "GO_END"}},
        {HostOp::AppendObject, {"null", first, "GO_END"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.poly16(EMR_POLYLINE16, {{1, 1}, {2, 2}}).poly16(EMR_POLYLINE16, {{1, 1}, {2, 2}});
        StandaloneHost host;
        // The first calls of the picture's run are the line attribute's.
        host.failNthCall(c.op, 1);
        Outcome out = runEmf(host, w.finish());
        EXPECT_EQ(out.trace, c.trace);
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
