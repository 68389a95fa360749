// Region records: the published RGNDATA read as one scan per rectangle, paint, invert and fill brushes.
#include <functional>

#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {

using Rects = std::vector<Rect>;

// RGNDATA: the 32-byte header (dwSize, iType, nCount, nRgnSize, rcBound), then the rectangles.
// nCount is the number of rectangles unless told otherwise.
Body regionData(const Rects& rects, std::int64_t nCount = -1) {
    Body b;
    // The count is negative by default so that 0 can be asked for. A false count changes this
    // field alone: the size field and the rectangles still describe what is really there.
    const auto count = static_cast<std::uint32_t>(nCount < 0 ? static_cast<std::int64_t>(rects.size()) : nCount);
    b.u32(32).u32(1).u32(count).u32(static_cast<std::uint32_t>(16 * rects.size()));
    b.rect(0, 0, 100, 100);
    for (const Rect& r : rects) b.rect(r.left, r.top, r.right, r.bottom);
    return b;
}

// EMR_PAINTRGN or EMR_INVERTRGN: rclBounds, cbRgnData, the region data.
void paintRgn(EmfWriter& w, std::uint32_t type, const Body& data, std::int64_t cbRgnData = -1) {
    Body body;
    // The region data is written whole whatever size is claimed, so a case can state 200 or 48 for
    // data that is 64 bytes long.
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(cbRgnData < 0 ? static_cast<std::int64_t>(data.size()) : cbRgnData));
    body.bytes(data.data());
    w.record(type, body);
}

// EMR_FILLRGN: rclBounds, cbRgnData, ihBrush, the region data.
void fillRgn(EmfWriter& w, std::uint32_t ihBrush, const Body& data) {
    Body body;
    // The brush index stands between the size and the region data and is not counted in cbRgnData.
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(data.size())).u32(ihBrush).bytes(data.data());
    w.record(EMR_FILLRGN, body);
}

// All eight coordinates differ, so a swapped edge or rectangle shows in the trace.
const Rects kTwoRects = {{10, 20, 30, 40}, {50, 60, 70, 80}};
// The two rectangles mapped: each a scan (top y, bottom y) with one span (left x, right x).
const std::string kTwoRectsRegion =
    "GO_REGION left=0 top=950 right=100 bottom=850 mode=%d rectangleCount=2 scans=[[930, 910, [[10, 30]]], [890, 870, [[50, 70]]]]";

// The constant serves as a format string with one %d, so any percent sign added to it must be
// doubled. The line is about 125 characters long; past 199 it would be cut off.
std::string regionLine(int mode) {
    char buf[200];
    std::snprintf(buf, sizeof buf, kTwoRectsRegion.c_str(), mode);
    return buf;
}

// Pen, background and mix are those of a fresh file; the brush decides the two arguments. The
// pattern brush case spells its line out because it also has a patternIndex and another background
// colour.
std::string fillAttrOf(const std::string& fillCode, const std::string& colour) {
    return "GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=" + fillCode +
           " fillColour=" + colour + " backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";
}

TEST(Regions, PaintAndInvertReadEveryRectangleAsOneScan) {
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> write;
        Lines expected;
    };
    // In the refused cases the null comes before the fill attributes: the record fails, and what
    // it had queued by then is still delivered. Three rectangles would need 32 + 48 = 80 bytes
    // where cbRgnData says 64; a claim of 48 holds only one of two; and 19 bytes is one short of
    // the bounds and size field, 16 + 4.
    const Case cases[] = {
        {"paint: the pending fill attributes, then the region in mode 1",
         [](EmfWriter& w) { paintRgn(w, EMR_PAINTRGN, regionData(kTwoRects)); },
         {kDefaultFillAttr, regionLine(1), "GO_END"}},
        {"invert: mode 2, the pending fill attributes first all the same",
         [](EmfWriter& w) { paintRgn(w, EMR_INVERTRGN, regionData(kTwoRects)); },
         {kDefaultFillAttr, regionLine(2), "GO_END"}},
        {"no rectangles: an empty region block",
         [](EmfWriter& w) { paintRgn(w, EMR_PAINTRGN, regionData({})); },
         {kDefaultFillAttr, "GO_REGION left=0 top=950 right=100 bottom=850 mode=1 rectangleCount=0 scans=[]", "GO_END"}},
        {"more rectangles than cbRgnData holds: refused, nothing queued for it",
         [](EmfWriter& w) { paintRgn(w, EMR_PAINTRGN, regionData(kTwoRects, 3)); },
         {"null", kDefaultFillAttr, "GO_END"}},
        {"cbRgnData beyond the record: refused",
         [](EmfWriter& w) { paintRgn(w, EMR_PAINTRGN, regionData(kTwoRects), 200); },
         {"null", kDefaultFillAttr, "GO_END"}},
        {"cbRgnData shorter than the rectangles: refused, nothing read past it",
         [](EmfWriter& w) { paintRgn(w, EMR_PAINTRGN, regionData(kTwoRects), 32 + 16); },
         {"null", kDefaultFillAttr, "GO_END"}},
        {"a body shorter than its fixed fields",
         [](EmfWriter& w) { w.record(EMR_INVERTRGN, Body().zeros(19)); },
         {"null", kDefaultFillAttr, "GO_END"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        c.write(w);
        EXPECT_EQ(traceOf(w.finish()), c.expected) << c.name;
    }
}

TEST(Regions, FillRgnLendsItsBrushForTheRegionAlone) {
    Body dib;
    // Two rows of two 24-bit pixels, each padded from 6 to 8 bytes.
    dib.dibInfoHeader(2, 2, 24).bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> write;
        Lines expected;
    };
    const Case cases[] = {
        {"a stock brush: its fill attributes, the region; the next closed figure has the current brush",
         [](EmfWriter& w) {
             fillRgn(w, 0x80000004u, regionData(kTwoRects));
             // The polygon brings the default fill attributes again, which shows that the black
             // brush was lent for the region and not selected.
             w.poly16(EMR_POLYGON16, {{1, 1}, {2, 2}, {3, 1}});
         },
         {fillAttrOf("1", "[0, 0, 0]"), regionLine(1), kDefaultFillAttr, polygon({{1, 1}, {2, 2}, {3, 1}}), "GO_END"}},
        {"a created brush",
         [](EmfWriter& w) {
             w.createBrush(1, 0, 10, 20, 30);
             // The brush is used by its index alone; no record selects it.
             fillRgn(w, 1, regionData(kTwoRects));
         },
         {fillAttrOf("1", "[10, 20, 30]"), regionLine(1), "GO_END"}},
        {"a pen: no brush change, the pending fill attributes only",
         [](EmfWriter& w) {
             w.createPen(1, 0, 1, 255, 0, 0);
             fillRgn(w, 1, regionData(kTwoRects));
             // The repeat adds a region without attributes, since the first record has already
             // sent those that were pending.
             fillRgn(w, 1, regionData(kTwoRects));
         },
         {kDefaultFillAttr, regionLine(1), regionLine(1), "GO_END"}},
        {"a deleted brush fails the record",
         [](EmfWriter& w) {
             w.createBrush(1, 0, 10, 20, 30).deleteObject(1);
             // No fill attributes follow the null here, unlike for bad region data: the brush is
             // looked up before anything is queued.
             fillRgn(w, 1, regionData(kTwoRects));
         },
         {"null", "GO_END"}},
        {"an index that names nothing fails the record",
         [](EmfWriter& w) { fillRgn(w, 7, regionData(kTwoRects)); },
         {"null", "GO_END"}},
        {"a DIB pattern brush on first use: its pattern, the fill attributes, the region",
         [&dib](EmfWriter& w) {
             // The 40 is the length of the info header, after which the pixels begin. In the trace
             // the pattern must precede the attributes, which refer to it by patternIndex=0.
             w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, 1, dib, 40);
             fillRgn(w, 1, regionData(kTwoRects));
         },
         {"GO_PATTERN",
          "GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=3 "
          "fillColour=[0, 0, 0] backgroundColour=[0, 0, 0] backgroundFlag=1 patternIndex=0 mixCode=0",
          regionLine(1), "GO_END"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        c.write(w);
        Lines trace = traceOf(w.finish());
        // A pattern's line carries its pixels; its type is what matters here.
        for (std::string& line : trace) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a prefix test.
            if (line.rfind("GO_PATTERN", 0) == 0) line = "GO_PATTERN";
        }
        EXPECT_EQ(trace, c.expected) << c.name;
    }
}

TEST(Regions, AFillRgnThatFailsLeavesTheCurrentBrush) {
    // The region's fill attributes cannot be made: the lent brush goes back all the same.
    EmfWriter w;
    fillRgn(w, 0x80000004u, regionData(kTwoRects));
    w.poly16(EMR_POLYGON16, {{1, 1}, {2, 2}, {3, 1}});
    StandaloneHost host;
    // The first object made in this file is the lent brush's fill attributes, so the failure falls
    // while that brush is in place.
    host.failNthCall(HostOp::CreateObject, 1);
    Outcome out = runEmf(host, w.finish());
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    // The polygon's attributes are the defaults and are sent in full, so neither the lent brush
    // nor the failed attempt is taken as the state already delivered.
    EXPECT_EQ(out.trace, (Lines{"null", kDefaultFillAttr, polygon({{1, 1}, {2, 2}, {3, 1}}), "GO_END"}));
}

}  // namespace
}  // namespace emfsrc::test
