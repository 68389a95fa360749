// EMF+ records, for hosts that ask: an EMF+-only file is drawn from its EMF+ records, a dual
// file from its EMF+ records when all of them are drawn and else from its GDI records, and bad
// EMF+ data draws nothing and is counted.
#include <gtest/gtest.h>

#include <algorithm>

#include "module/host/extensions.h"
#include "standalone/reader.h"
#include "standalone/walk.h"
#include "tests/geometry/geometry_test_support.h"
#include "tests/support/emfplus_records.h"
#include "tests/support/failure_sweep.h"

namespace emfsrc::test {
namespace {

// Builds small metafiles in memory, packs EMF+ records into comment records, runs them through the
// reader and compares the objects handed out, printed one per line, with the lines expected. The
// page's y runs down and the output's runs up, so page (0, 0) comes out as (0, 950). What a host
// is granted decides what appears, so a test often reads the same bytes again with fewer
// extensions to check the fallback. Tests that open a reader themselves also look at the counts of
// undrawn records or at the host's accounting, which is read after the reader has been released.
constexpr std::uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF;

// Returns the trace without its GO_END line, so an empty result means that nothing was drawn.
// Passing 0 for the extensions stands for a host that did not ask for EMF+, and several tests use
// that as the reference to compare against.
Lines drawing(const std::vector<std::uint8_t>& bytes, u32 extensions = EMFSRC_EXT_EMFPLUS) {
    Lines kept;
    for (const std::string& line : traceOf(bytes, extensions)) {
        // With a start position of 0, rfind can match only at the beginning of the line, so here
        // and in the tests below it serves as a starts-with check.
        if (line.rfind("GO_END", 0) != 0) kept.push_back(line);
    }
    return kept;
}

// The attribute line expected before a solid EMF+ fill. The outline is off, but its colour still
// follows the fill colour, so both have to be given the same text for the whole line to match.
std::string solid(const std::string& colour) {
    return "GO_FILL_ATTR outlineStyle=0 outlineWidth=0 outlineColour=" + colour + " outlined=0 fillCode=1 fillColour=" +
           colour + " backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";
}

// Each case goes out as one comment holding the header, the case's records and the end of file.
// The full list of lines is compared, so an extra attribute or clip line fails a case just as a
// wrong point does.
TEST(EmfPlus, AnEmfPlusOnlyFileIsDrawnFromItsRecords) {
    struct Case {
        const char* name;
        std::vector<PlusRecord> records;
        Lines expected;
    };
    // In the millimetre case the translation applies first and the page scale second: x = 0
    // becomes 10 mm, 10 · 96 / 25.4 = 37.8, so 38, and x = 10 becomes 20 mm, so 76. In the other
    // order the left edge would be at 10. The arrow is 2 · 3 = 6 units long and wide, hence its
    // base at 50 - 6 = 44 and its corners at 3 and -3. The relative points add up: (10, 20), then
    // +(30, 0), then +(0, 40).
    const Case cases[] = {
        {"a filled rectangle, in pixels",
         {plusFillRects(kRed, {{10, 20, 30, 40}})},
         {solid("[255, 0, 0]"), "GO_POLYGON points=[" + at(10, 20) + ", " + at(40, 20) + ", " + at(40, 60) + ", " + at(10, 60) + "]"}},
        {"moved by the world transform and scaled by the page unit (millimetres at 96 dpi)",
         {plusTranslate(10, 0), plusPageTransform(6, 1), plusFillRects(kBlue, {{0, 0, 10, 10}})},
         {solid("[0, 0, 255]"), "GO_POLYGON points=[" + at(38, 0) + ", " + at(76, 0) + ", " + at(76, 38) + ", " + at(38, 38) + "]"}},
        {"a closed line with a pen of a world width",
         {plusObject(1, 2, plusPen(3, kBlue)), plusDrawLines(1, {{0, 0}, {50, 0}, {50, 50}}, true)},
         {"GO_LINE_ATTR style=1 width=3 colour=[0, 0, 255] mixCode=0 penShape=0x00012200",
          "GO_POLYLINE points=[" + at(0, 0) + ", " + at(50, 0) + ", " + at(50, 50) + ", " + at(0, 0) + "]"}},
        {"a dashed pen with round caps and bevelled joins (end cap, join and line style given)",
         {plusObject(1, 2, Body().u32(0xDBC01002).u32(0).u32(0x2C).u32(0).f32(3).u32(2).u32(1).u32(1)
                               .bytes(plusSolidBrush(kBlue).data())),
          plusDrawLines(1, {{0, 0}, {50, 0}})},
         {"GO_LINE_ATTR style=2 width=3 colour=[0, 0, 255] mixCode=0 penShape=0x00011000",
          "GO_POLYLINE points=[" + at(0, 0) + ", " + at(50, 0) + "]"}},
        {"an arrow at the line's end: a pen with an adjustable arrow cap, 2 widths wide and long",
         {plusObject(1, 2, Body().u32(0xDBC01002).u32(0).u32(0x1000).u32(0).f32(3).u32(60).u32(0xDBC01002).u32(1).f32(2)
                               .f32(2).f32(0).u32(1).u32(0).u32(0).u32(0).f32(10).f32(1).f32(0).f32(0).f32(0).f32(0)
                               .bytes(plusSolidBrush(kBlue).data())),
          plusDrawLines(1, {{0, 0}, {50, 0}})},
         {"GO_LINE_ATTR style=1 width=3 colour=[0, 0, 255] mixCode=0 penShape=0x00012200",
          "GO_POLYLINE points=[" + at(0, 0) + ", " + at(50, 0) + "]", solid("[0, 0, 255]"),
          "GO_POLYGON points=[" + at(50, 0) + ", " + at(44, 3) + ", " + at(44, 0) + ", " + at(44, -3) + "]"}},
        {"a polygon of relative points",
         {PlusRecord{0x400C, 0x8800, Body().u32(kRed).u32(3).u8(10).u8(20).u8(30).u8(0).u8(0).u8(40).u16(0)}},
         {solid("[255, 0, 0]"), "GO_POLYGON points=[" + at(10, 20) + ", " + at(40, 20) + ", " + at(40, 60) + "]"}},
        {"rectangles of 16-bit coordinates",
         {PlusRecord{0x400A, 0xC000, Body().u32(kRed).u32(1).i16(1).i16(2).i16(3).i16(4)}},
         {solid("[255, 0, 0]"), "GO_POLYGON points=[" + at(1, 2) + ", " + at(4, 2) + ", " + at(4, 6) + ", " + at(1, 6) + "]"}},
        {"two figures are one polygon, so that the inner one is a hole",
         {plusObject(1, 3, plusPath({{0, 0}, {9, 0}, {0, 9}, {2, 2}, {4, 2}, {2, 4}}, {0, 1, 0x81, 0, 1, 0x81})),
          plusFillPath(1, kRed)},
         {solid("[255, 0, 0]"), "GO_POLYGON points=[" + at(0, 0) + ", " + at(9, 0) + ", " + at(0, 9) + ", " + at(0, 0) + ", " +
                                    at(2, 2) + ", " + at(4, 2) + ", " + at(2, 4) + ", " + at(2, 2) + ", " + at(0, 0) + "]"}},
        {"a transparent colour draws nothing", {plusFillRects(0x00FF0000, {{0, 0, 5, 5}})}, {}},
        {"a pen not stored draws nothing", {plusDrawLines(7, {{0, 0}, {5, 5}})}, {}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        // The header has to come first and the end of file last, so the case's records are placed
        // between them here and the table lists just what differs.
        std::vector<PlusRecord> records{plusHeader()};
        records.insert(records.end(), c.records.begin(), c.records.end());
        records.push_back(plusEndOfFile());
        plusComment(w, records);
        const std::vector<std::uint8_t> bytes = w.finish();
        EXPECT_EQ(drawing(bytes), c.expected) << c.name;
        EXPECT_TRUE(drawing(bytes, 0).empty()) << c.name << ": a host that did not ask sees nothing of EMF+";
    }
}

// A hatch either keeps a pattern fill code, with the background flag telling whether the gaps are
// painted, or becomes a plain colour. Translucency is granted as well, because a percentage
// pattern over a transparent background can only be told through an opacity.
TEST(EmfPlus, HatchBrushesFillAsTheGdiHatchTheyLookLike) {
    struct Case {
        const char* name;
        std::uint32_t style, back;
        std::string fill;  // the GO_FILL_ATTR, from its fill code on
        const char* opacity;  // a GO_OPACITY before it, or null
    };
    // Mixing 25 percent blue into red gives 255 · 0.75 = 191 red and 255 · 0.25 = 64 blue. Half of
    // full opacity is 127.5, which comes out as 127.
    const Case cases[] = {
        {"horizontal lines over an opaque background", 0, 0xFFFF0000,
         "fillCode=7 fillColour=[0, 0, 255] backgroundColour=[255, 0, 0] backgroundFlag=1", nullptr},
        {"a light downward diagonal, as the forward diagonal, over nothing", 18, 0x00000000,
         "fillCode=10 fillColour=[0, 0, 255] backgroundColour=[0, 0, 0] backgroundFlag=0", nullptr},
        {"25 percent over an opaque background: the colours mixed", 9, 0xFFFF0000,
         "fillCode=1 fillColour=[191, 0, 64] backgroundColour=[255, 255, 255] backgroundFlag=1", nullptr},
        {"50 percent over nothing: the foreground at half its opacity", 12, 0x00000000,
         "fillCode=1 fillColour=[0, 0, 255] backgroundColour=[255, 255, 255] backgroundFlag=1",
         "GO_OPACITY fillAlpha=127 lineAlpha=255"},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        // The rectangle record has flags 0, so its first word names the brush in slot 1 instead of
        // giving a colour, and its coordinates are floats.
        plusComment(w, {plusHeader(), plusObject(1, 1, Body().u32(0xDBC01002).u32(1).u32(c.style).u32(kBlue).u32(c.back)),
                        PlusRecord{0x400A, 0, Body().u32(1).u32(1).f32(0).f32(0).f32(8).f32(8)}});
        const Lines lines = drawing(w.finish(), EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_TRANSLUCENCY);
        Lines kept;
        for (const std::string& line : lines) {
            if (line.rfind("GO_OPACITY fillAlpha=255", 0) == 0) continue;  // opaque again after the comment
            // The text before the fill code, which describes the outline, is cut off, so the cases
            // do not depend on it. The rest runs to the end of the line, which is why the mix code
            // is added to the expected text below.
            if (line.rfind("GO_FILL_ATTR", 0) == 0) kept.push_back(line.substr(line.find("fillCode")));
            if (line.rfind("GO_OPACITY", 0) == 0) kept.push_back(line);
        }
        Lines expected;
        // A case without an opacity expects none, so a fill that turned translucent by mistake
        // leaves an extra line in the list and fails.
        if (c.opacity) expected.push_back(c.opacity);
        expected.push_back(c.fill + " mixCode=0");
        EXPECT_EQ(kept, expected) << c.name;
    }
}

// With text detail granted, a string comes out as four objects in a fixed order: text attributes,
// font name, text, then text detail. The checks below index the lines by that order.
TEST(EmfPlus, AStringIsTextInItsFont) {
    EmfWriter w;
    plusComment(w, {plusHeader(), plusObject(4, 6, plusFont(20, 1, u"Caf\u00e9 Sans")),
                    plusDrawString(4, kBlue, 10, 20, u"Hi"), plusEndOfFile()});
    const Lines lines = traceOf(w.finish(), EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_TEXT_DETAIL);
    // Asserted before the lines are indexed, since a shorter trace would be read past its end.
    ASSERT_GE(lines.size(), 4u);
    // Just the colour and the height are pinned at the start of the line; the bold flag is looked
    // for on its own, so other attributes may sit between them.
    EXPECT_EQ(lines[0].rfind("GO_TEXT_ATTR colour=[0, 0, 255] height=20 ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("bold=1"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1], "GO_FONT_DETAIL heightKind=1 faceName=\"Caf\u00e9 Sans\"");
    // The byte length counts UTF-16 text, two bytes a character, so the two letters give 4.
    EXPECT_EQ(lines[2], "GO_TEXT position=" + at(10, 20) + " byteLength=4 charset=51 text=\"Hi\"");
    // No background: EMF+ strings are drawn transparent, whatever the GDI mode.
    EXPECT_EQ(lines[3], "GO_TEXT_DETAIL flags=2 count=2 extent=0 offsets=null");
}

// A driver string gives a position for each character. The reader turns these into one text object
// at the first position, with offsets relative to it, unless the options say that the font's own
// advances are to be used.
TEST(EmfPlus, DriverStringsStandEachCharacterInItsPlace) {
    const auto driverString = [](u32 options) {
        Body b;
        b.u32(kBlue).u32(options).u32(0).u32(3).u16(u'a').u16(u'b').u16(u'c').u16(0);
        b.f32(10).f32(20).f32(20).f32(20).f32(35).f32(20);
        // The padding after an odd count of characters is not there: positions follow them.
        std::vector<std::uint8_t> bytes = b.data();
        // Colour, options, matrix flag and count take bytes 0 to 15 and the three characters 16 to
        // 21, so the filler stands at 22 and 23. Once it is gone, the first position starts at
        // byte 22, which is not a multiple of four, and the reader has to read it there.
        bytes.erase(bytes.begin() + 22, bytes.begin() + 24);
        return PlusRecord{0x4036, 0x8004, Body().bytes(bytes)};
    };
    // Option bit 1 says that the values are characters and bit 4 asks for realized advances, so 1
    // keeps the given positions, 5 drops them and 0 leaves glyph indices.
    for (const u32 options : {1u, 5u, 0u}) {
        EmfWriter w;
        plusComment(w, {plusHeader(), plusObject(4, 6, plusFont(20, 0, u"Sans")), driverString(options), plusEndOfFile()});
        const Lines lines = traceOf(w.finish(), EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_TEXT_DETAIL);
        if (options == 0) {
            // Glyph indices: not drawn.
            EXPECT_EQ(lines, (Lines{"GO_END"}));
            continue;
        }
        // The characters stand at x = 10, 20 and 35, so the offsets from the first are 0, 10 and
        // 25, and the extent is the last of them. The positions are on the baseline, which is why
        // the vertical alignment differs from that of a string laid out in a rectangle.
        ASSERT_GE(lines.size(), 4u) << options;
        EXPECT_NE(lines[0].find("verticalAlign=4"), std::string::npos) << lines[0];
        EXPECT_EQ(lines[2], "GO_TEXT position=" + at(10, 20) + " byteLength=6 charset=51 text=\"abc\"");
        // Realized advances (4) leave the font's own.
        EXPECT_EQ(lines[3], options == 1 ? "GO_TEXT_DETAIL flags=3 count=3 extent=25 offsets=[0, 10, 25]"
                                         : "GO_TEXT_DETAIL flags=2 count=3 extent=0 offsets=null")
            << options;
    }
}

// The horizontal alignment is passed on to the host and the reference point moves to the matching
// edge or the middle. The vertical alignment is worked out by the reader instead: the text stays
// top-aligned and the point itself moves down.
TEST(EmfPlus, AStringIsPlacedInItsLayoutRectangleByItsFormat) {
    struct Case {
        std::uint32_t alignment, lineAlignment;
        const char* align;  // the text alignment it goes out with (1 left or top, 2 right, 3 centre)
        Point at;           // the reference point, in world units
    };
    // A 20-pixel em in a rectangle 100 wide and 50 high at (10, 20); a line is 23 high.
    const Case cases[] = {
        {0, 0, "horizontalAlign=1 verticalAlign=1", {10, 20}},
        {1, 1, "horizontalAlign=3 verticalAlign=1", {60, 33}},  // 33.5 lands on the output unit above
        {2, 2, "horizontalAlign=2 verticalAlign=1", {110, 47}},
    };
    // The middle of the width is 10 + 100 / 2 = 60 and the right edge 10 + 100 = 110. Down the
    // page, centred text starts at 20 + (50 - 23) / 2 = 33.5 and bottom-aligned text at 20 + 50 -
    // 23 = 47.
    for (const Case& c : cases) {
        EmfWriter w;
        plusComment(w, {plusHeader(), plusObject(4, 6, plusFont(20, 0, u"Sans")),
                        plusObject(9, 7, plusStringFormat(c.alignment, c.lineAlignment)),
                        plusDrawString(4, kBlue, 10, 20, u"Hi", 9, 100, 50), plusEndOfFile()});
        const Lines lines = drawing(w.finish());
        // One attribute line and one text line; text detail is not granted here, so nothing else
        // accompanies the string.
        ASSERT_EQ(lines.size(), 2u) << c.align;
        EXPECT_NE(lines[0].find(c.align), std::string::npos) << lines[0];
        EXPECT_EQ(lines[1], "GO_TEXT position=" + at(c.at.x, c.at.y) + " byteLength=4 charset=51 text=\"Hi\"") << c.align;
    }
    // Two lines, centred together: the first at 20 + (50 - 2 · 23) / 2, the next a line lower.
    EmfWriter w;
    // The line break must split the string into two text objects, and its characters must not be
    // counted in either: each object keeps a byte length of 4.
    plusComment(w, {plusHeader(), plusObject(4, 6, plusFont(20, 0, u"Sans")), plusObject(9, 7, plusStringFormat(1, 1)),
                    plusDrawString(4, kBlue, 10, 20, u"Hi\r\nYo", 9, 100, 50), plusEndOfFile()});
    Lines texts;
    for (const std::string& line : drawing(w.finish())) {
        // The trailing space matters: without it the text attribute lines would match as well.
        if (line.rfind("GO_TEXT ", 0) == 0) texts.push_back(line);
    }
    EXPECT_EQ(texts, (Lines{"GO_TEXT position=" + at(60, 22) + " byteLength=4 charset=51 text=\"Hi\"",
                            "GO_TEXT position=" + at(60, 45) + " byteLength=4 charset=51 text=\"Yo\""}));
}

// Clips form a chain: each new shape names its parent and how it combines with it, and a restore
// selects an earlier clip again. Numbers are not reused after a restore, so the shape that follows
// clip 2 is 3, although its parent is 0 again.
TEST(EmfPlus, ClipRecordsCombineWithTheClipInForce) {
    EmfWriter w;
    plusComment(w, {plusHeader(),
                    PlusRecord{0x4025, 0, Body().u32(7)},                            // Save 7
                    PlusRecord{0x4032, 0x0100, Body().f32(0).f32(0).f32(10).f32(20)},  // SetClipRect, intersect
                    PlusRecord{0x4035, 0, Body().f32(5).f32(0)},                      // OffsetClip
                    PlusRecord{0x4026, 0, Body().u32(7)},                            // Restore 7
                    PlusRecord{0x4032, 0x0100, Body().f32(0).f32(0).f32(10).f32(20)},  // intersect
                    PlusRecord{0x4032, 0x0500, Body().f32(0).f32(0).f32(20).f32(20)},  // complement
                    plusEndOfFile()});
    const std::vector<std::uint8_t> bytes = w.finish();
    // A complement takes two shapes. The point (15, 10) lies in the larger square but not in the
    // clip, so the exclusive or lets it through and the intersection keeps it; (5, 10) lies in
    // both and is dropped by the exclusive or. The last selection of clip 0 is the return to no
    // clip at the end.
    EXPECT_EQ(drawing(bytes, EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES),
              (Lines{"GO_CLIP_SHAPE clip=1 parent=0 combine=\"and\" fillMode=1 figures=[[" + at(0, 0) + ", " + at(10, 0) +
                         ", " + at(10, 20) + ", " + at(0, 20) + "]]",
                     "GO_CLIP_SHAPE clip=2 parent=1 combine=\"offset\" dx=5 dy=0", "GO_CLIP_SELECT clip=0",
                     // The clip again, then the part of a larger square outside it: what either of
                     // the two lets through and not both, within the square.
                     "GO_CLIP_SHAPE clip=3 parent=0 combine=\"and\" fillMode=1 figures=[[" + at(0, 0) + ", " + at(10, 0) +
                         ", " + at(10, 20) + ", " + at(0, 20) + "]]",
                     "GO_CLIP_SHAPE clip=4 parent=3 combine=\"xor\" fillMode=1 figures=[[" + at(0, 0) + ", " + at(20, 0) +
                         ", " + at(20, 20) + ", " + at(0, 20) + "]]",
                     "GO_CLIP_SHAPE clip=5 parent=4 combine=\"and\" fillMode=1 figures=[[" + at(0, 0) + ", " + at(20, 0) +
                         ", " + at(20, 20) + ", " + at(0, 20) + "]]",
                     "GO_CLIP_SELECT clip=0"}));
    // Without clip shapes the clip records are not drawn.
    EXPECT_TRUE(drawing(bytes).empty());
}

// The host gets straight edges, so the test looks at properties of the polygon and not at exact
// vertices: where it starts, that the curve added points, and how far it bulges. A different
// flattening step can therefore pass.
TEST(EmfPlus, APathWithBeziersIsFlattenedAndClosed) {
    EmfWriter w;
    // A square whose top edge bulges up in a Bézier.
    plusComment(w, {plusHeader(),
                    plusObject(2, 3, plusPath({{0, 0}, {30, -20}, {70, -20}, {100, 0}, {100, 100}, {0, 100}},
                                              {0, 3, 3, 3, 1, 0x81})),
                    plusFillPath(2, kRed)});
    const Lines lines = drawing(w.finish());
    ASSERT_EQ(lines.size(), 2u);
    const auto points = verticesOf(lines[1]);
    // The path stores six points, two of which are control points off the curve; more than six
    // vertices shows that the curve was divided and its controls not merely joined up.
    ASSERT_GT(points.size(), 6u) << lines[1];
    EXPECT_EQ(points.front(), (std::pair<int, int>{0, 950}));
    // The curve reaches 15 units above its ends at its middle.
    const int highest = std::max_element(points.begin(), points.end(), [](auto a, auto b) { return a.second < b.second; })->second;
    EXPECT_EQ(highest, 965);
}

// Each case draws the outline twice over: once after other drawing that may have left flattened
// figures behind, and once in a file with nothing before it. The two polylines must be identical,
// whatever the vertices are, so a stale figure shows as a difference.
TEST(EmfPlus, APathOutlinedAfterItsFillIsFlattenedAsItIsOnItsOwn) {
    // The fill's figures are taken again by the outline of the same path under the same
    // transforms; a path stored again, or a transform changed, is flattened afresh.
    const PlusRecord bulge = plusObject(2, 3, plusPath({{0, 0}, {30, -20}, {70, -20}, {100, 0}, {100, 100}}, {0, 3, 3, 3, 0x81}));
    // It is stored in the same slot as the first path. If figures were remembered by slot alone,
    // the outline drawn after this store would still show the old shape.
    const PlusRecord other = plusObject(2, 3, plusPath({{0, 0}, {10, 40}, {60, 50}, {90, 10}}, {0, 3, 3, 0x83}));
    const PlusRecord pen = plusObject(1, 2, plusPen(1, kBlue));
    struct Case {
        const char* name;
        std::vector<PlusRecord> filledThenOutlined, outlinedAlone;
    };
    const Case cases[] = {
        {"the same path", {bulge, pen, plusFillPath(2, kRed), plusDrawPath(2, 1)}, {bulge, pen, plusDrawPath(2, 1)}},
        {"turned between", {bulge, pen, plusFillPath(2, kRed), plusRotate(30), plusDrawPath(2, 1)},
         {bulge, pen, plusRotate(30), plusDrawPath(2, 1)}},
        {"scaled between", {bulge, pen, plusFillPath(2, kRed), plusPageTransform(6, 1), plusDrawPath(2, 1)},
         {bulge, pen, plusPageTransform(6, 1), plusDrawPath(2, 1)}},
        {"stored again between", {bulge, pen, plusFillPath(2, kRed), other, plusDrawPath(2, 1)}, {other, pen, plusDrawPath(2, 1)}},
        {"outlined twice", {bulge, pen, plusDrawPath(2, 1), plusDrawPath(2, 1)}, {bulge, pen, plusDrawPath(2, 1)}},
    };
    // Wraps the records as a complete file and returns its last polyline, or an empty string when
    // there is none. The search runs from the end because the case that outlines twice yields two
    // of them, and the second is the one that could come from remembered figures.
    const auto lastPolyline = [](std::vector<PlusRecord> records) {
        EmfWriter w;
        records.insert(records.begin(), plusHeader());
        records.push_back(plusEndOfFile());
        plusComment(w, records);
        const Lines lines = drawing(w.finish());
        const auto found = std::find_if(lines.rbegin(), lines.rend(),
                                        [](const std::string& l) { return l.rfind("GO_POLYLINE", 0) == 0; });
        return found == lines.rend() ? std::string() : *found;
    };
    for (const Case& c : cases) {
        const std::string expected = lastPolyline(c.outlinedAlone);
        // Without this, two files that both failed to draw an outline would compare as equal and
        // the case would pass.
        ASSERT_FALSE(expected.empty()) << c.name;
        EXPECT_EQ(lastPolyline(c.filledThenOutlined), expected) << c.name;
    }
}

// Each record is drawn with a pen and must give one polyline. Its ends are compared exactly, and
// where given, one further point it has to pass; the other vertices depend on the flattening and
// are left free.
TEST(EmfPlus, PiesArcsBeziersAndCurvesAreFiguresOfTheirPoints) {
    struct Case {
        const char* name;
        PlusRecord record;
        std::pair<int, int> first, last;
        bool closed;  // the polyline comes back to its first point
        // The negative default means that no point is asked for. The test below looks at x alone,
        // which works because the points named in the table have an x of 0 or more.
        std::pair<int, int> through{-1, -1};  // a point it passes, when given
    };
    const Body threePoints = Body().u32(3).f32(0).f32(0).f32(20).f32(40).f32(40).f32(0);
    // Start angle 0, sweep 90, then the box 100 by 100. The circle's centre is page (50, 50), so y
    // = 900 in the output; the arc starts at page (100, 50) and ends at (50, 100), which is 850,
    // because a positive sweep turns clockwise where y runs down.
    const Body quarter = Body().f32(0).f32(90).f32(0).f32(0).f32(100).f32(100);
    // A curve's offset and segment count pick a stretch of its points: offset 1 with one segment
    // runs from (20, 40) to (40, 0), in the output from (20, 910) to (40, 950). The far Bézier has
    // its middle at 3/8 · 4e9 + 3/8 · 4e9 = 3e9, above 2147483647, the largest signed 32-bit
    // value, which is therefore the x expected.
    const Case cases[] = {
        {"a pie from the centre, a quarter clockwise on the page", PlusRecord{0x4011, 1, quarter}, {50, 900}, {50, 900}, true},
        {"an arc alone", PlusRecord{0x4012, 1, quarter}, {100, 900}, {50, 850}, false},
        {"Béziers from their start to their end",
         PlusRecord{0x4019, 1, Body().u32(4).f32(0).f32(0).f32(10).f32(40).f32(30).f32(40).f32(40).f32(0)}, {0, 950}, {40, 950},
         false},
        // Its middle lies 3e9 units out, beyond what a coordinate holds: held at the edge, not wrapped.
        {"a Bézier far beyond the coordinate range, held at its edge",
         PlusRecord{0x4019, 1, Body().u32(4).f32(0).f32(0).f32(4e9f).f32(0).f32(4e9f).f32(0).f32(0).f32(0)}, {0, 950},
         {0, 950}, true, {2147483647, 950}},
        {"a cardinal curve through its points", PlusRecord{0x4018, 1, Body().f32(0.5f).u32(0).u32(2).bytes(threePoints.data())},
         {0, 950}, {40, 950}, false, {20, 910}},
        {"a closed curve, back to its start", PlusRecord{0x4017, 1, Body().f32(0.5f).bytes(threePoints.data())}, {0, 950},
         {0, 950}, true, {20, 910}},
        {"the part of a curve from its offset", PlusRecord{0x4018, 1, Body().f32(0.5f).u32(1).u32(1).bytes(threePoints.data())},
         {20, 910}, {40, 950}, false},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        plusComment(w, {plusHeader(), plusObject(1, 2, plusPen(1, kBlue)), c.record});
        const Lines lines = drawing(w.finish());
        ASSERT_EQ(lines.size(), 2u) << c.name;
        const auto points = verticesOf(lines[1]);
        // Three points at the least, so a curve reduced to a straight line between its ends does
        // not pass on its end points alone.
        ASSERT_GE(points.size(), 3u) << c.name << ": " << lines[1];
        EXPECT_EQ(points.front(), c.first) << c.name;
        EXPECT_EQ(points.back(), c.last) << c.name;
        if (!c.closed) {
            EXPECT_NE(points.front(), points.back()) << c.name;
        }
        if (c.through.first >= 0) {
            EXPECT_NE(std::find(points.begin(), points.end(), c.through), points.end()) << c.name;
        }
    }
}

// The choice has to be made before anything is drawn, because objects already handed out cannot be
// taken back. So the reader looks ahead over the EMF+ records, and one it cannot draw turns the
// whole file over to its GDI records.
TEST(EmfPlus, ADualFileIsDrawnFromItsEmfPlusRecordsWhenAllOfThemAreDrawn) {
    const std::string emfPlusRect = "GO_POLYGON points=[" + at(0, 0) + ", " + at(5, 0) + ", " + at(5, 5) + ", " + at(0, 5) + "]";
    const std::string gdiRect = "GO_RECT left=0 top=950 right=10 bottom=940";
    const PlusRecord getDC{0x4004, 0, Body()};
    const PlusRecord drawImage{0x401A, 0x0001, Body().u32(0).u32(2).f32(0).f32(0).f32(1).f32(1).f32(0).f32(0).f32(1).f32(1)};
    // One pixel with a well-formed header. What makes this case fall back is that the drawing host
    // is not granted encoded images, not the data.
    const PlusRecord pixelImage = plusObject(1, 5, Body().u32(0xDBC01002).u32(1).u32(1).u32(1).u32(4).u32(0x26200A).u32(0).u32(0));
    const Body gradientBrush = Body().u32(0xDBC01002).u32(4).u32(0).u32(0).f32(0).f32(0).f32(9).f32(9).u32(kRed).u32(kBlue).u32(0).u32(0);
    // A texture brush: an image's pixels, which the reader does not draw.
    const Body textureBrush = Body().u32(0xDBC01002).u32(2).u32(0).u32(0);
    struct Case {
        const char* name;
        std::vector<PlusRecord> before;  // EMF+ records before the GDI rectangle
        bool emfPlusDrawn;
        Lines expected;  // when the EMF+ records are drawn: theirs, then the last comment's
    };
    // The second comment repeats the same fill, so where EMF+ draws throughout its attributes are
    // not sent again and just the polygon appears. After GetDC the GDI rectangle sets the default
    // black outline and white fill, and the last comment then has to send its own attributes once
    // more.
    const Case cases[] = {
        {"every record drawn: the GDI rectangle is the fallback", {plusFillRects(kRed, {{0, 0, 5, 5}})}, true,
         {solid("[255, 0, 0]"), emfPlusRect, emfPlusRect}},
        {"after GetDC the GDI records draw", {plusFillRects(kRed, {{0, 0, 5, 5}}), getDC}, true,
         {solid("[255, 0, 0]"), emfPlusRect,
          "GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=1 fillColour=[255, 255, "
          "255] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0",
          gdiRect, solid("[255, 0, 0]"), emfPlusRect}},
        {"a record that is not drawn", {plusFillRects(kRed, {{0, 0, 5, 5}}), PlusRecord{0x4037, 0, Body()}}, false, {}},
        {"an image from an empty slot", {drawImage}, false, {}},
        {"an image, for a host not granted encoded images", {pixelImage, drawImage}, false, {}},
        {"a gradient brush", {plusObject(1, 1, gradientBrush), plusFillRects(kRed, {{0, 0, 5, 5}})}, false, {}},
        {"a texture brush", {plusObject(1, 1, textureBrush)}, false, {}},
    };
    // Spread out, the records that decide come after the header's comment, past many kilobytes of
    // other comments of assorted sizes, which the look-ahead reads across and passes over.
    for (const bool spread : {false, true}) {
        for (const Case& c : cases) {
            EmfWriter w;
            std::vector<PlusRecord> first{plusHeader()};
            if (spread) {
                plusComment(w, first);
                // The sizes cycle through 8, 20 and 32 bytes, so the comments start at varied
                // offsets, and the one at 350 is larger than the rest. Together they come to well
                // over twenty thousand bytes between the header and the records that decide.
                for (std::size_t k = 0; k < 700; ++k) w.comment(k == 350 ? 9000 : 8 + 12 * (k % 3));
                // The header has been written in a comment of its own by now; keeping it in the
                // list would put a second one in the next comment.
                first.clear();
            }
            first.insert(first.end(), c.before.begin(), c.before.end());
            plusComment(w, first);
            w.boxRecord(EMR_RECTANGLE, 0, 0, 10, 10);
            plusComment(w, {plusFillRects(kRed, {{0, 0, 5, 5}}), plusEndOfFile()});
            const std::vector<std::uint8_t> bytes = w.finish();
            if (!c.emfPlusDrawn) {
                // Falling back must give exactly what a host without EMF+ gets, so that trace is
                // the expected value and the table leaves its own list empty. The line below makes
                // sure that this common result does contain the GDI rectangle.
                EXPECT_EQ(drawing(bytes), drawing(bytes, 0)) << c.name << (spread ? ", spread out" : "");
                EXPECT_EQ(drawing(bytes).back(), gdiRect) << c.name << (spread ? ", spread out" : "");
                continue;
            }
            EXPECT_EQ(drawing(bytes), c.expected) << c.name << (spread ? ", spread out" : "");
        }
    }
}

// A region is stored as a tree with the operator before its two sides. The reader turns it into a
// chain of clip shapes, where each shape combines with the result so far. Such a chain can grow on
// the left side of an operator, but it has no place for a right side that is itself a combination.
TEST(EmfPlus, ARegionClipsAsItsTreeSays) {
    const std::string square = "[" + at(0, 0) + ", " + at(10, 0) + ", " + at(10, 10) + ", " + at(0, 10) + "]";
    const std::string wide = "[" + at(5, 0) + ", " + at(25, 0) + ", " + at(25, 10) + ", " + at(5, 10) + "]";
    // Adds one rectangle leaf: its node type, then x, y, width and height. The y is 0 and the
    // height 10 throughout, so the cases differ just in their horizontal span.
    const auto rect = [](Body& b, float x, float w) { b.u32(0x10000000).f32(x).f32(0).f32(w).f32(10); };
    // The count excludes the root: a lone leaf has 0, one operator with two leaves 2, and two
    // operators with three leaves 4.
    const auto region = [](std::uint32_t nodes) { return Body().u32(0xDBC01002).u32(nodes); };
    struct Case {
        const char* name;
        Body region;
        std::uint16_t mode;  // the SetClipRegion combine mode, flags bits 8 to 11
        Lines expected;
    };
    Body leaf = region(0);
    rect(leaf, 0, 10);
    Body xorTree = region(2).u32(2);  // XOR of two rectangles
    rect(xorTree, 0, 10);
    rect(xorTree, 5, 20);
    // The right side has to be put down first and the left one cut from it, so the shapes come out
    // in the reverse of their stored order.
    Body complement = region(2).u32(4);  // the right side less the left
    rect(complement, 0, 10);
    rect(complement, 5, 20);
    Body rightTree = region(4).u32(0);  // a join whose right side is a join again: not drawn
    rect(rightTree, 0, 10);
    rightTree.u32(1);
    rect(rightTree, 0, 10);
    rect(rightTree, 5, 20);
    const Case cases[] = {
        {"a rectangle, intersected", leaf, 0x0100,
         {"GO_CLIP_SHAPE clip=1 parent=0 combine=\"and\" fillMode=1 figures=[" + square + "]"}},
        {"the infinite region replaces the clip: no clip", region(0).u32(0x10000003), 0, {}},
        {"an exclusive or of two rectangles", xorTree, 0,
         {"GO_CLIP_SHAPE clip=1 parent=0 combine=\"and\" fillMode=1 figures=[" + square + "]",
          "GO_CLIP_SHAPE clip=2 parent=1 combine=\"xor\" fillMode=1 figures=[" + wide + "]"}},
        {"a complement", complement, 0,
         {"GO_CLIP_SHAPE clip=1 parent=0 combine=\"and\" fillMode=1 figures=[" + wide + "]",
          "GO_CLIP_SHAPE clip=2 parent=1 combine=\"diff\" fillMode=1 figures=[" + square + "]"}},
        {"a join on the right is not drawn", rightTree, 0, {}},
        {"a node past the data is not drawn", region(2).u32(0).u32(0x10000000).f32(0), 0, {}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        // The low byte of the flags names the region's slot, 5, and the combine mode sits in the
        // bits above it.
        plusComment(w, {plusHeader(), plusObject(5, 4, c.region), PlusRecord{0x4034, std::uint16_t(c.mode | 5), Body()},
                        plusEndOfFile()});
        Lines got = drawing(w.finish(), EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES);
        // Selections of clip 0 are taken out before comparing, so a case lists the shapes alone
        // and an empty list means that the region put no clip in force.
        got.erase(std::remove(got.begin(), got.end(), "GO_CLIP_SELECT clip=0"), got.end());
        EXPECT_EQ(got, c.expected) << c.name;
    }
    // FillRegion: the page filled within the region, and the clip as it was after.
    EmfWriter w;
    // Bit 15 of the flags says that the body starts with a colour instead of a brush slot; the low
    // byte still names the region.
    plusComment(w, {plusHeader(), plusObject(5, 4, leaf), PlusRecord{0x4013, 0x8005, Body().u32(kRed)}, plusEndOfFile()});
    const Lines filled = drawing(w.finish(), EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES);
    // Four lines: the clip shape, the fill attributes, the page polygon and the return to clip 0.
    // The polygon depends on the page's size, so its points are not compared.
    ASSERT_EQ(filled.size(), 4u);
    EXPECT_EQ(filled[0], "GO_CLIP_SHAPE clip=1 parent=0 combine=\"and\" fillMode=1 figures=[" + square + "]");
    EXPECT_EQ(filled[2].rfind("GO_POLYGON", 0), 0u) << filled[2];
    EXPECT_EQ(filled[3], "GO_CLIP_SELECT clip=0");
}

// A gradient object covers more, or less, than the figure to be filled, so the figure first
// becomes a clip and the clip is dropped afterwards. That is why clip shapes are granted together
// with gradients.
TEST(EmfPlus, GradientBrushesFillSmoothlyWithinTheFigure) {
    constexpr u32 kSmooth = EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_GRADIENTS | EMFSRC_EXT_CLIP_SHAPES;
    // Red at x = 0 to blue at x = 20, over a rectangle turned by a quarter by its own transform:
    // the colour then runs down the page.
    const Body linear = Body().u32(0xDBC01002).u32(4).u32(0x02).u32(0).f32(0).f32(0).f32(20).f32(10).u32(kRed).u32(kBlue)
                            .u32(0).u32(0).f32(0).f32(1).f32(-1).f32(0).f32(0).f32(0);
    // A centre in white, its triangle boundary in red.
    const Body path = Body().u32(0xDBC01002).u32(3).u32(0).u32(0).u32(0xFFFFFFFF).f32(10).f32(10).u32(1).u32(kRed)
                          .u32(3).f32(0).f32(0).f32(20).f32(0).f32(10).f32(20);
    const std::string square = "[[" + at(0, 0) + ", " + at(30, 0) + ", " + at(30, 30) + ", " + at(0, 30) + "]]";
    const std::string clip = "GO_CLIP_SHAPE clip=1 parent=0 combine=\"and\" fillMode=1 figures=" + square;
    struct Case {
        const char* name;
        Body brush;
        Lines expected;
    };
    // The brush's matrix sends (x, y) to (-y, x), so the line from (0, 0) to (20, 0) becomes (0,
    // 0) to (0, 20). The path brush has one colour for its three boundary points; each side of the
    // boundary makes a triangle with the centre, and the last one runs from the third point back
    // to the first.
    const Case cases[] = {
        {"a linear gradient", linear,
         {clip, "GO_LINEAR_GRADIENT from=" + at(0, 0) + " to=" + at(0, 20) + " colour0=[255, 0, 0] colour1=[0, 0, 255] corners=[" +
                    at(0, 30) + ", " + at(30, 30) + ", " + at(30, 0) + ", " + at(0, 0) + "]",
          "GO_CLIP_SELECT clip=0"}},
        {"a path gradient", path,
         {clip,
          "GO_TRIANGLE_GRADIENT points=[" + at(10, 10) + ", " + at(0, 0) + ", " + at(20, 0) +
              "] colours=[[255, 255, 255], [255, 0, 0], [255, 0, 0]]",
          "GO_TRIANGLE_GRADIENT points=[" + at(10, 10) + ", " + at(20, 0) + ", " + at(10, 20) +
              "] colours=[[255, 255, 255], [255, 0, 0], [255, 0, 0]]",
          "GO_TRIANGLE_GRADIENT points=[" + at(10, 10) + ", " + at(10, 20) + ", " + at(0, 0) +
              "] colours=[[255, 255, 255], [255, 0, 0], [255, 0, 0]]",
          "GO_CLIP_SELECT clip=0"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        plusComment(w, {plusHeader(), plusObject(1, 1, c.brush), PlusRecord{0x400A, 0, Body().u32(1).u32(1).f32(0).f32(0).f32(30).f32(30)},
                        plusEndOfFile()});
        const std::vector<std::uint8_t> bytes = w.finish();
        EXPECT_EQ(drawing(bytes, kSmooth), c.expected) << c.name;
        // Without smooth gradients, the colour half way, or the centre's.
        const Lines flat = drawing(bytes);
        ASSERT_EQ(flat.size(), 2u) << c.name;
        // The clip's text holds a list of figures and the polygon's a single one, so the outer
        // pair of brackets is cut off before comparing.
        EXPECT_EQ(flat[1], "GO_POLYGON points=" + square.substr(1, square.size() - 2)) << c.name;
    }
}

// The alpha is the top byte of a colour: 0x80 gives 128 and 0x40 gives 64. Fill and line opacity
// travel in one object, so a change from a translucent fill to a translucent line sets the fill
// back to 255 at the same time.
TEST(EmfPlus, PartlyTransparentColoursDrawAtTheirOpacity) {
    EmfWriter w;
    plusComment(w, {plusHeader(), plusFillRects(0x80FF0000, {{0, 0, 5, 5}}), plusFillRects(0x80FF0000, {{5, 0, 5, 5}}),
                    plusObject(1, 2, plusPen(1, 0x400000FF)), plusDrawLines(1, {{0, 0}, {9, 9}}),
                    plusFillRects(kRed, {{0, 0, 1, 1}})});
    plusComment(w, {plusFillRects(0x80FF0000, {{0, 0, 2, 2}}), plusEndOfFile()});
    const std::vector<std::uint8_t> bytes = w.finish();
    Lines opacities;
    for (const std::string& line : drawing(bytes, EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_TRANSLUCENCY)) {
        if (line.rfind("GO_OPACITY", 0) == 0) opacities.push_back(line);
        // Just the name of the figure is kept, since the test is about where opacity changes fall
        // among the figures. The second fill has the first one's alpha and so must add no opacity
        // line between the two polygons.
        if (line.rfind("GO_POLY", 0) == 0) opacities.push_back(line.substr(0, line.find(' ')));
    }
    // Set when it changes; opaque again after each comment, for the GDI records that follow.
    EXPECT_EQ(opacities, (Lines{"GO_OPACITY fillAlpha=128 lineAlpha=255", "GO_POLYGON", "GO_POLYGON",
                                "GO_OPACITY fillAlpha=255 lineAlpha=64", "GO_POLYLINE",
                                "GO_OPACITY fillAlpha=255 lineAlpha=255", "GO_POLYGON",
                                "GO_OPACITY fillAlpha=128 lineAlpha=255", "GO_POLYGON",
                                "GO_OPACITY fillAlpha=255 lineAlpha=255"}));
    // A host that did not ask draws them opaque.
    for (const std::string& line : drawing(bytes)) EXPECT_NE(line.rfind("GO_OPACITY", 0), 0u) << line;
}

// The reader takes the size in pixels from the file's own header and passes the bytes on
// undecoded. The corners are top left, top right and bottom left; the fourth follows from them,
// which is enough for a rotated or sheared image.
TEST(EmfPlus, CompressedImagesAreHandedOnAsStored) {
    constexpr u32 kImages = EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_ENCODED_IMAGES;
    const std::vector<std::uint8_t> png = pngHeaderOnly(40, 20);
    // A JPEG's start of image, an APP0 segment, then its frame: 20 rows of 40.
    const std::vector<std::uint8_t> jpeg{0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xC0, 0, 17, 8, 0, 20, 0, 40, 3, 0, 0};
    // The size follows the signature as two 16-bit values, low byte first, with the width before
    // the height. The JPEG above stores them high byte first and the height before the width, yet
    // both must come out as 40 by 20.
    const std::vector<std::uint8_t> gif{'G', 'I', 'F', '8', '9', 'a', 40, 0, 20, 0, 0, 0};
    const std::vector<std::uint8_t> bmp{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
        PlusRecord draw;
        std::string expected;  // "" for not drawn
    };
    const std::string size = " width=40 height=20 source=[0, 0, 40, 20] byteCount=";
    const Case cases[] = {
        {"a PNG on a parallelogram", png, plusDrawImagePoints(3, {0, 0, 40, 20}, {{10, 10}, {50, 20}, {10, 30}}),
         "GO_ENCODED_IMAGE corners=[" + at(10, 10) + ", " + at(50, 20) + ", " + at(10, 30) + "] format=1" + size + "64"},
        {"a JPEG in a rectangle", jpeg, plusDrawImage(3, {0, 0, 40, 20}, {0, 0, 80, 40}),
         "GO_ENCODED_IMAGE corners=[" + at(0, 0) + ", " + at(80, 0) + ", " + at(0, 40) + "] format=2" + size + "20"},
        {"a GIF", gif, plusDrawImage(3, {0, 0, 40, 20}, {0, 0, 80, 40}),
         "GO_ENCODED_IMAGE corners=[" + at(0, 0) + ", " + at(80, 0) + ", " + at(0, 40) + "] format=3" + size + "12"},
        {"a format browsers do not show", bmp, plusDrawImage(3, {0, 0, 40, 20}, {0, 0, 80, 40}), ""},
        {"three corners, counted as two", png, PlusRecord{0x401B, 3, Body().u32(0).u32(2).f32(0).f32(0).f32(1).f32(1).u32(2)}, ""},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        // The image is stored in slot 3 before the drawing record that names it, so a case that is
        // not drawn is down to the format or the drawing record itself.
        plusComment(w, {plusHeader(), plusObject(3, 5, plusCompressedImage(c.file)), c.draw, plusEndOfFile()});
        const std::vector<std::uint8_t> bytes = w.finish();
        const Lines lines = drawing(bytes, kImages);
        if (c.expected.empty()) {
            EXPECT_TRUE(lines.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // The checksum is cut off because it depends on the stored bytes; the byte count before it
        // still shows that the file went out at its full length.
        EXPECT_EQ(lines[0].substr(0, lines[0].find(" bytesChecksum")), c.expected) << c.name;
        EXPECT_TRUE(drawing(bytes).empty()) << c.name << ": not for a host that did not ask";
    }
    // In a dual file, an image that comes in two pieces is drawn from EMF+, in place of the
    // fallback's.
    const Body image = plusCompressedImage(pngHeaderOnly(40, 20, 1000));
    const auto half = static_cast<std::ptrdiff_t>(image.size() / 2);
    const std::vector<std::uint8_t>& data = image.data();
    const auto total = static_cast<std::uint32_t>(image.size());
    EmfWriter w;
    // Each piece carries the size of the whole object, which tells the reader when the last byte
    // has arrived.
    plusComment(w, {plusHeader(), plusObject(3, 5, Body().bytes({data.begin(), data.begin() + half}), true, total)});
    plusComment(w, {plusObject(3, 5, Body().bytes({data.begin() + half, data.end()}), true, total),
                    plusDrawImage(3, {0, 0, 40, 20}, {0, 0, 80, 40})});
    w.boxRecord(EMR_RECTANGLE, 0, 0, 10, 10);
    plusComment(w, {plusEndOfFile()});
    const Lines lines = drawing(w.finish(), kImages);
    // A single line leaves no room for the rectangle or its attributes, so the fallback was
    // suppressed although it stands between the image and the end of file.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("GO_ENCODED_IMAGE", 0), 0u) << lines[0];
}

// The reader repeats the encoded image once for each tile that touches the figure. Tiles are whole
// pictures and may stick out, so the figure has to be in force as a clip from before the first
// tile until after the last.
TEST(EmfPlus, TextureBrushesTileTheirPictureWithinTheFigure) {
    constexpr u32 kPictures = EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_ENCODED_IMAGES | EMFSRC_EXT_CLIP_SHAPES;
    const Body picture = plusCompressedImage(pngHeaderOnly(2, 2));
    struct Case {
        const char* name;
        std::uint32_t wrap;
        Lines corners;  // of the tiles, in order
    };
    const std::string flipped = "corners=[" + at(4, 0) + ", " + at(2, 0) + ", " + at(4, 2) + "]";
    // Along 5 units, tiles of 2 start at 0, 2 and 4; down 3 units they start at 0 and 2, which
    // makes six, given row by row. The last column ends at 6 and the last row at 4, beyond the
    // figure.
    const Case cases[] = {
        {"tiled over the 5 x 3 rectangle: three across, two down", 0,
         {"corners=[" + at(0, 0) + ", " + at(2, 0) + ", " + at(0, 2) + "]", "corners=[" + at(2, 0) + ", " + at(4, 0) + ", " + at(2, 2) + "]",
          "corners=[" + at(4, 0) + ", " + at(6, 0) + ", " + at(4, 2) + "]", "corners=[" + at(0, 2) + ", " + at(2, 2) + ", " + at(0, 4) + "]",
          "corners=[" + at(2, 2) + ", " + at(4, 2) + ", " + at(2, 4) + "]", "corners=[" + at(4, 2) + ", " + at(6, 2) + ", " + at(4, 4) + "]"}},
        {"clamped: the one at the origin", 4, {"corners=[" + at(0, 0) + ", " + at(2, 0) + ", " + at(0, 2) + "]"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        plusComment(w, {plusHeader(), plusObject(1, 1, Body().u32(0xDBC01002).u32(2).u32(0).u32(c.wrap).bytes(picture.data())),
                        PlusRecord{0x400A, 0, Body().u32(1).u32(1).f32(0).f32(0).f32(5).f32(3)}, plusEndOfFile()});
        Lines tiles;
        const Lines lines = drawing(w.finish(), kPictures);
        for (const std::string& line : lines) {
            // The object's name and the space after it take 17 characters, so the text kept runs
            // from the corners up to the format.
            if (line.rfind("GO_ENCODED_IMAGE", 0) == 0) tiles.push_back(line.substr(17, line.find(" format") - 17));
        }
        EXPECT_EQ(tiles, c.corners) << c.name;
        // Asserted before the first and last lines are taken, which an empty trace does not have.
        ASSERT_GE(lines.size(), 2u) << c.name;
        EXPECT_EQ(lines.front().rfind("GO_CLIP_SHAPE", 0), 0u) << c.name << ": within the figure";
        EXPECT_EQ(lines.back(), "GO_CLIP_SELECT clip=0") << c.name;
    }
    // Mirrored every other one across with TileFlipX: the second tile's corners run right to left.
    EmfWriter w;
    plusComment(w, {plusHeader(), plusObject(1, 1, Body().u32(0xDBC01002).u32(2).u32(0).u32(1).bytes(picture.data())),
                    PlusRecord{0x400A, 0, Body().u32(1).u32(1).f32(0).f32(0).f32(4).f32(2)}, plusEndOfFile()});
    Lines tiles;
    for (const std::string& line : drawing(w.finish(), kPictures)) {
        if (line.rfind("GO_ENCODED_IMAGE", 0) == 0) tiles.push_back(line.substr(17, line.find(" format") - 17));
    }
    // The 4 by 2 rectangle holds exactly two tiles. The second spans x from 2 to 4, and mirrored
    // it gives its left corner as 4 and its right one as 2, so the host turns the picture over by
    // itself.
    ASSERT_EQ(tiles.size(), 2u);
    EXPECT_EQ(tiles[1], flipped);
    // A host without images does not draw it.
    EmfWriter plain;
    plusComment(plain, {plusHeader(), plusObject(1, 1, Body().u32(0xDBC01002).u32(2).u32(0).u32(0).bytes(picture.data())),
                        PlusRecord{0x400A, 0, Body().u32(1).u32(1).f32(0).f32(0).f32(5).f32(3)}, plusEndOfFile()});
    EXPECT_TRUE(drawing(plain.finish(), EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES).empty());
}

// Pixel formats are converted to one layout before they reach the host: red, green, blue and alpha
// bytes, with no padding between rows. The cases describe the same two pixels, so the expected
// bytes differ just in the blue pixel's alpha.
TEST(EmfPlus, BitmapsOfPixelsAreHandedOnAsRgbaRows) {
    // Two pixels, a red one and a half-transparent blue one where the format has alpha, each
    // format's rows padded to four bytes.
    struct Case {
        const char* name;
        std::uint32_t format;
        Body data;  // palette and rows
        std::vector<std::uint8_t> rgba;
    };
    const std::vector<std::uint8_t> opaque{255, 0, 0, 255, 0, 0, 255, 255};
    // The 24-bit row stores blue first, so the bytes 0, 0, 255 are red, and two bytes of padding
    // bring its 6 bytes to 8. Undoing the premultiplication turns a blue of 0x80 under an alpha of
    // 0x80 into 128 · 255 / 128 = 255. In the 1-bit row, 0x40 is 01 in its top two bits: palette
    // entry 0, red, then entry 1, blue.
    const Case cases[] = {
        {"24-bit RGB", 0x00021808, Body().u8(0).u8(0).u8(255).u8(255).u8(0).u8(0).u16(0), opaque},
        {"32-bit RGB, its fourth byte ignored", 0x00022009, Body().u32(0x00FF0000).u32(0x000000FF), opaque},
        {"32-bit ARGB", 0x0026200A, Body().u32(0xFFFF0000).u32(0x800000FF), {255, 0, 0, 255, 0, 0, 255, 128}},
        {"32-bit premultiplied ARGB", 0x000E200B, Body().u32(0xFFFF0000).u32(0x80000080), {255, 0, 0, 255, 0, 0, 255, 128}},
        {"16-bit 565", 0x00021006, Body().u16(0xF800).u16(0x001F), opaque},
        {"8-bit indexed, its palette first", 0x00030803, Body().u32(0).u32(2).u32(0xFFFF0000).u32(0xFF0000FF).u8(0).u8(1).u16(0),
         opaque},
        {"1-bit indexed", 0x00030101, Body().u32(0).u32(2).u32(0xFFFF0000).u32(0xFF0000FF).u8(0x40).u8(0).u16(0), opaque},
    };
    for (const Case& c : cases) {
        // Each image has a single row, so the stride is what remains of the data after the
        // palette. Bit 0x10000 of the format marks the indexed ones, whose palette takes 16 bytes:
        // flags, count and two colours.
        const std::uint32_t stride = static_cast<std::uint32_t>(c.data.size() - (c.format & 0x10000 ? 16 : 0));
        Body image = Body().u32(0xDBC01002).u32(1).u32(2).u32(1).u32(stride).u32(c.format).u32(0).bytes(c.data.data());
        EmfWriter w;
        plusComment(w, {plusHeader(), plusObject(3, 5, image), plusDrawImage(3, {0, 0, 2, 1}, {0, 0, 20, 10}), plusEndOfFile()});
        StandaloneHost host;
        auto reader = Reader::openBuffer(host, w.finish(), nullptr);
        ASSERT_TRUE(reader) << c.name;
        reader->extend(EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_ENCODED_IMAGES);
        std::vector<std::uint8_t> rgba;
        walkObjects(*reader, 1000, [&](ObjectPtr object) {
            if (objectType(object.get()) != GO_ENCODED_IMAGE) return;
            const auto* e = payloadAs<GoEncodedImage>(object.get());
            EXPECT_EQ(e->format, u32{ENCODED_RGBA_ROWS}) << c.name;
            // The bytes belong to the object, which the callback holds just for this call, so they
            // are copied out to be compared after the walk.
            rgba.assign(e->bytes, e->bytes + e->byteCount);
        });
        EXPECT_EQ(rgba, c.rgba) << c.name;
        // The reader has to go before the host's accounting is read, or the memory it still holds
        // would count as left behind.
        reader.reset();
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// A picture of 100 x 100 pixels (10 mm at 10 pixels a millimetre), drawn by `draw`.
std::vector<std::uint8_t> innerPicture(const std::function<void(EmfWriter&)>& draw) {
    HeaderFields h;
    // The frame is in hundredths of a millimetre, so 1000 is 10 mm. The device has 1000 pixels
    // over 100 mm, 10 a millimetre, which makes the frame 100 pixels wide and high, the same as
    // the bounds.
    h.frameRight = h.frameBottom = 1000;
    h.deviceCx = h.deviceCy = 1000;
    h.millimetresCx = h.millimetresCy = 100;
    h.boundsRight = h.boundsBottom = 100;
    EmfWriter w(h);
    draw(w);
    return w.finish();
}

// An EMF+-only picture that draws `inner` (of metafile type `type`) as image 1 onto (200, 100)
// ... (400, 300), between the records `before` and `after`, all in one comment.
std::vector<std::uint8_t> drawingInner(const std::vector<std::uint8_t>& inner, std::vector<PlusRecord> before = {},
                                       std::uint32_t type = 3, std::vector<PlusRecord> after = {}) {
    EmfWriter w;
    // The image is stored ahead of the records placed before the drawing, so a clip or transform
    // among those affects where the picture goes and not how it is stored.
    std::vector<PlusRecord> records{plusHeader(), plusObject(1, 5, plusMetafileImage(inner, type))};
    records.insert(records.end(), before.begin(), before.end());
    records.push_back(plusDrawImage(1, {0, 0, 100, 100}, {200, 100, 200, 200}));
    records.insert(records.end(), after.begin(), after.end());
    records.push_back(plusEndOfFile());
    plusComment(w, records);
    return w.finish();
}

// Keeps rectangles, polygons and clip objects and drops the attribute lines, so tests of placement
// and clipping do not depend on pens and brushes. The clip prefix covers both new shapes and
// selections.
std::vector<std::string> shapes(const Lines& lines) {
    std::vector<std::string> kept;
    for (const std::string& line : lines) {
        if (line.rfind("GO_RECT", 0) == 0 || line.rfind("GO_POLYGON", 0) == 0 || line.rfind("GO_CLIP", 0) == 0) {
            kept.push_back(line);
        }
    }
    return kept;
}

// The 100 by 100 picture is drawn 200 by 200 at (200, 100), so an inner x becomes 200 + 2x and an
// inner y 100 + 2y: the rectangle from (10, 10) to (30, 20) lands from (220, 120) to (260, 140).
TEST(EmfPlus, AMetafileImageIsDrawnByAReaderOfItsOwnWhereTheImageGoes) {
    constexpr u32 kNested = EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES;
    // Scaled twice and moved by (200, 100): the inner rectangle lands as this one does.
    EmfWriter direct;
    // A rectangle drawn directly at the resulting place gives the expected text, so the test does
    // not rely on how the rectangle object prints its edges.
    direct.boxRecord(EMR_RECTANGLE, 220, 120, 260, 140);
    const std::vector<std::string> expected = shapes(drawing(direct.finish(), kNested));
    ASSERT_EQ(expected.size(), 1u);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> file;
    };
    const Case cases[] = {
        {"GDI records", drawingInner(innerPicture([](EmfWriter& w) { w.boxRecord(EMR_RECTANGLE, 10, 10, 30, 20); }))},
        {"EMF+ records", drawingInner(innerPicture([](EmfWriter& w) {
             plusComment(w, {plusHeader(), plusFillRects(kRed, {{10, 10, 20, 10}}), plusEndOfFile()});
         }), {}, 4)},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> drawn = shapes(drawing(c.file, kNested));
        // Clip objects are kept by the filter, so a count of 1 also says that a picture without
        // clips adds none of its own.
        ASSERT_EQ(drawn.size(), 1u) << c.name;
        // A GDI rectangle stays a rectangle object, while an EMF+ one comes out as a polygon of
        // four corners, so the two kinds of inner picture are compared in different forms.
        if (drawn[0].rfind("GO_RECT", 0) == 0) {
            EXPECT_EQ(drawn, expected) << c.name;
        } else {
            EXPECT_EQ(drawn[0], polygon({{220, 120}, {260, 120}, {260, 140}, {220, 140}})) << c.name;
        }
        EXPECT_TRUE(drawing(c.file, EMFSRC_EXT_EMFPLUS).empty()) << c.name << ": not without clip shapes";
    }
}

// The inner picture has its own reader with its own clip state, but the host sees one sequence of
// clip numbers. The inner clips must therefore carry on from the outer one and must not return to
// clip 0, which would lift the outer clip.
TEST(EmfPlus, APictureInsideDrawsWithinTheOuterClipAndLeavesItInForce) {
    constexpr u32 kNested = EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES;
    const std::vector<std::uint8_t> inner = innerPicture([](EmfWriter& w) {
        w.intersectClip(0, 0, 50, 50);
        w.boxRecord(EMR_RECTANGLE, 10, 10, 30, 20);
    });
    const PlusRecord outerClip{0x4032, 0, Body().f32(0).f32(0).f32(300).f32(300)};
    const PlusRecord fill = plusFillRects(kBlue, {{0, 0, 5, 5}});
    const std::vector<std::string> drawn = shapes(drawing(drawingInner(inner, {outerClip}, 3, {fill}), kNested));
    // In order: the outer clip, the inner clip, the inner rectangle, the outer clip selected
    // again, the outer fill and the return to no clip.
    ASSERT_EQ(drawn.size(), 6u);
    EXPECT_EQ(drawn[0].rfind("GO_CLIP_SHAPE clip=1 parent=0", 0), 0u) << drawn[0];
    // The inner clip is cut from the outer one, numbered after it.
    EXPECT_EQ(drawn[1].rfind("GO_CLIP_SHAPE clip=2 parent=1 combine=\"and\"", 0), 0u) << drawn[1];
    // The outer clip is back before the records after the picture draw.
    EXPECT_EQ(drawn[3], "GO_CLIP_SELECT clip=1");
    EXPECT_EQ(drawn[4], polygon({{0, 0}, {5, 0}, {5, 5}, {0, 5}}));
    EXPECT_EQ(drawn[5], "GO_CLIP_SELECT clip=0");
}

// Nesting is limited so that a file cannot make the reader open pictures without end. What an
// inner reader leaves undrawn is reported by the outermost one, so the host learns of it wherever
// it lies.
TEST(EmfPlus, PicturesNestAFewDeepAndWhatTheyDoNotDrawIsCounted) {
    constexpr u32 kNested = EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES;
    // Each level draws the one inside it; the innermost a rectangle and a record not drawn.
    std::vector<std::uint8_t> picture = innerPicture([](EmfWriter& w) {
        w.boxRecord(EMR_RECTANGLE, 10, 10, 30, 20);
        w.record(EMR_EXTFLOODFILL, Body().point(0, 0).colour(0, 0, 0).u32(0));
    });
    struct Level {
        std::size_t shapes;
        std::vector<std::pair<u32, u32>> undrawn;
    };
    // Indexed by depth less one. Down to three deep the innermost records are reached: the
    // rectangle draws and the flood fill is counted. At four, the drawing record itself is counted
    // and nothing inside that picture is read, so the flood fill no longer appears.
    const Level levels[] = {
        {1, {{EMR_EXTFLOODFILL, 1}}},
        {1, {{EMR_EXTFLOODFILL, 1}}},
        {1, {{EMR_EXTFLOODFILL, 1}}},
        {0, {{0x401A, 1}}},  // the fourth picture inside is not drawn
    };
    // Each round wraps the picture of the round before, so the file at depth 3 has three pictures
    // inside one another below the outer file.
    for (std::size_t depth = 1; depth <= std::size(levels); ++depth) {
        std::vector<std::uint8_t> file = drawingInner(picture);
        StandaloneHost host;
        auto reader = Reader::openBuffer(host, file, nullptr);
        ASSERT_TRUE(reader);
        reader->extend(kNested);
        std::size_t drawn = 0;
        walkObjects(*reader, 10000, [&](ObjectPtr) { ++drawn; });
        const Level& level = levels[depth - 1];
        EXPECT_EQ(shapes(drawing(file, kNested)).size(), level.shapes) << depth << " deep";
        EXPECT_EQ(reader->undrawnRecords(), level.undrawn) << depth << " deep";
        reader.reset();
        EXPECT_TRUE(host.clean()) << host.accountingReport();
        // The next level holds this whole file as its picture.
        picture = file;
    }
    // A picture whose bytes are not an EMF is counted as not drawn.
    const std::vector<std::uint8_t> notEmf(200, 7);
    StandaloneHost host;
    auto reader = Reader::openBuffer(host, drawingInner(notEmf), nullptr);
    ASSERT_TRUE(reader);
    reader->extend(kNested);
    walkObjects(*reader, 10000, [](ObjectPtr) {});
    EXPECT_EQ(reader->undrawnRecords(), (std::vector<std::pair<u32, u32>>{{0x401A, 1}}));
}

// A drawing record stands after each piece. The first finds the slot not yet filled and must draw
// nothing, and the second must see the pen as if it had been stored in one record; the assembly
// has to last from one comment to the next.
TEST(EmfPlus, AnObjectInPiecesIsUsedOnceWhole) {
    const Body pen = plusPen(2, kRed);
    const auto half = static_cast<std::ptrdiff_t>(pen.size() / 2);
    const std::vector<std::uint8_t>& bytes = pen.data();
    const Body first = Body().bytes({bytes.begin(), bytes.begin() + half});
    const Body second = Body().bytes({bytes.begin() + half, bytes.end()});
    const auto total = static_cast<std::uint32_t>(pen.size());
    EmfWriter w;
    plusComment(w, {plusHeader(), plusObject(3, 2, first, true, total), plusDrawLines(3, {{0, 0}, {9, 0}})});
    plusComment(w, {plusObject(3, 2, second, true, total), plusDrawLines(3, {{0, 0}, {9, 0}})});
    const Lines lines = drawing(w.finish());
    // The two lines are the pen's attributes and one polyline; four, or a second polyline, would
    // mean that the half pen had been used.
    ASSERT_EQ(lines.size(), 2u) << "drawn once, after the second piece";
    EXPECT_EQ(lines[0], "GO_LINE_ATTR style=1 width=2 colour=[255, 0, 0] mixCode=0 penShape=0x00012200");
}

// Faulty input must not end the walk: each case still reaches the end of the file, draws nothing
// and leaves exactly one entry among the undrawn records. An unknown type goes under 0x4000, so
// such types share one entry instead of adding one each.
TEST(EmfPlus, BadDataDrawsNothingAndIsCounted) {
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> write;
        u32 countedAs;  // the EMF+ record type it is counted under
    };
    // In the first case the sizes 1000 and 988 agree with each other, 12 being the record header,
    // so just the comparison with the comment's end shows the fault. In the second, 0x10000000
    // rectangles of 16 bytes come to 2 to the power of 32, which is 0 in 32-bit arithmetic, so a
    // size check that multiplies in 32 bits would let it pass.
    const Case cases[] = {
        {"a record longer than its comment",
         [](EmfWriter& w) {
             Body b;
             b.u32(28).u32(0x2B464D45).u16(0x400A).u16(0x8000).u32(1000).u32(988).u32(kRed).u32(1);
             w.record(EMR_GDICOMMENT, b);
         },
         0x400A},
        {"more rectangles than the record holds",
         [](EmfWriter& w) { plusComment(w, {PlusRecord{0x400A, 0x8000, Body().u32(kRed).u32(0x10000000).f32(1)}}); },
         0x400A},
        {"a path claiming more points than its bytes",
         [](EmfWriter& w) {
             // Storing the path is not what gets counted here; the fill that then finds no usable
             // path is, hence the fill's type in the table.
             plusComment(w, {plusObject(1, 3, Body().u32(0xDBC01002).u32(0x7FFFFFFF).u32(0).u32(0)), plusFillPath(1, kRed)});
         },
         0x4014},
        {"an object slot past the table", [](EmfWriter& w) { plusComment(w, {plusObject(200, 1, plusSolidBrush(kRed))}); },
         0x4008},
        {"a record the reader does not draw", [](EmfWriter& w) { plusComment(w, {PlusRecord{0x4037, 0, Body().u32(0)}}); },
         0x4037},
        {"a type no record has", [](EmfWriter& w) { plusComment(w, {PlusRecord{0x4999, 0, Body()}}); }, 0x4000},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        // The header goes into a comment of its own, so the fault is met in a later comment, after
        // EMF+ drawing has been set up.
        plusComment(w, {plusHeader()});
        c.write(w);
        StandaloneHost host;
        auto reader = Reader::openBuffer(host, w.finish(), nullptr);
        ASSERT_TRUE(reader) << c.name;
        reader->extend(EMFSRC_EXT_EMFPLUS);
        std::size_t objects = 0;
        walkObjects(*reader, 10000, [&](ObjectPtr) { ++objects; });
        EXPECT_EQ(objects, 1u) << c.name << ": GO_END alone";
        EXPECT_EQ(reader->undrawnRecords(), (std::vector<std::pair<u32, u32>>{{c.countedAs, 1}})) << c.name;
        reader.reset();
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

// The scenarios are packed with many kinds of object and drawing, because a host call that fails
// can leave something behind only where something is held at that moment. Their extensions are
// granted broadly for the same reason: a record that is passed over makes no host calls to fail.
TEST(EmfPlus, FailedHostCallsLeaveNothingAllocated) {
    // Static, so the lambda below can use it without capturing it. The region's path node needs
    // both its bytes and its length in front of them.
    static const Body triangle = plusPath({{0, 0}, {5, 9}, {9, 0}}, {0, 1, 0x81});
    const FailureScenario scenarios[] = {
        {"objects and drawing in one comment",
         [](EmfWriter& w) {
             // Stored objects stay in different slots and are used soon after they are stored, so
             // later steps run with the earlier ones still held. Clips are changed between a save
             // and a restore, which makes a failure possible while a saved state is waiting to be
             // put back.
             plusComment(w, {plusHeader(), plusObject(1, 2, plusPen(2, kBlue)),
                             plusObject(2, 3, plusPath({{0, 0}, {30, -20}, {70, -20}, {100, 0}}, {0, 3, 3, 0x83})),
                             plusFillPath(2, kRed), plusDrawPath(2, 1), plusFillEllipse(kBlue, 0, 0, 50, 30),
                             PlusRecord{0x4010, 0x8000, Body().u32(kRed).f32(0).f32(90).f32(0).f32(0).f32(40).f32(40)},
                             plusObject(3, 6, plusFont(12, 0, u"Sans")), plusDrawString(3, kRed, 5, 5, u"ab"),
                             PlusRecord{0x4025, 0, Body().u32(1)},
                             PlusRecord{0x4032, 0x0100, Body().f32(0).f32(0).f32(10).f32(20)},
                             PlusRecord{0x4026, 0, Body().u32(1)},
                             // The exclusive or of a rectangle and a path.
                             plusObject(4, 4, Body().u32(0xDBC01002).u32(2).u32(2).u32(0x10000000).f32(0).f32(0).f32(9)
                                                  .f32(9).u32(0x10000001).u32(static_cast<std::uint32_t>(triangle.size()))
                                                  .bytes(triangle.data())),
                             PlusRecord{0x4013, 0x8004, Body().u32(kRed)},
                             plusObject(9, 1, Body().u32(0xDBC01002).u32(2).u32(0).u32(0)
                                                  .bytes(plusCompressedImage(pngHeaderOnly(4, 4)).data())),
                             PlusRecord{0x400A, 0, Body().u32(9).u32(1).f32(0).f32(0).f32(6).f32(6)},
                             PlusRecord{0x4025, 0, Body().u32(2)}, PlusRecord{0x4034, 0x0104, Body()},
                             PlusRecord{0x4026, 0, Body().u32(2)},
                             plusObject(6, 1, Body().u32(0xDBC01002).u32(3).u32(0).u32(0).u32(kBlue).f32(5).f32(5).u32(1)
                                                  .u32(kRed).u32(3).f32(0).f32(0).f32(9).f32(0).f32(5).f32(9)),
                             PlusRecord{0x400A, 6, Body().u32(6).u32(1).f32(0).f32(0).f32(9).f32(9)},
                             plusFillRects(0x80FF0000, {{0, 0, 5, 5}}),
                             plusObject(7, 5, plusCompressedImage(pngHeaderOnly(4, 4))),
                             plusDrawImagePoints(7, {0, 0, 4, 4}, {{0, 0}, {8, 0}, {0, 8}}),
                             PlusRecord{0x4017, 1, Body().f32(0.5f).u32(3).f32(0).f32(0).f32(20).f32(40).f32(40).f32(0)},
                             // A line whose pen ends in an arrow.
                             plusObject(8, 2, Body().u32(0xDBC01002).u32(0).u32(0x1000).u32(0).f32(3).u32(60).u32(0xDBC01002)
                                                  .u32(1).f32(2).f32(2).f32(0).u32(1).u32(0).u32(0).u32(0).f32(10).f32(1)
                                                  .f32(0).f32(0).f32(0).f32(0).bytes(plusSolidBrush(kBlue).data())),
                             plusDrawLines(8, {{0, 0}, {50, 0}}),
                             PlusRecord{0x4036, 0x8003, Body().u32(kBlue).u32(1).u32(0).u32(2).u16(u'a').u16(u'b')
                                                            .f32(1).f32(1).f32(9).f32(1)},
                             plusEndOfFile()});
         },
         EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_TEXT_DETAIL | EMFSRC_EXT_CLIP_SHAPES | EMFSRC_EXT_GRADIENTS |
             EMFSRC_EXT_TRANSLUCENCY | EMFSRC_EXT_ENCODED_IMAGES},
        {"pictures inside a picture",
         [](EmfWriter& w) {
             // The inner picture clips, draws from GDI records and has a translucent EMF+ fill, so
             // its reader has both clip and opacity to put back for the outer one when it ends.
             const std::vector<std::uint8_t> inner = innerPicture([](EmfWriter& in) {
                 in.intersectClip(0, 0, 50, 50);
                 in.boxRecord(EMR_RECTANGLE, 10, 10, 30, 20);
                 plusComment(in, {plusHeader(), plusFillRects(0x80FF0000, {{0, 0, 5, 5}}), plusEndOfFile()});
             });
             // The first image is the inner picture itself and the second a file that draws it, so
             // the second goes two readers deep, within the depth that the nesting test shows to
             // be drawn. The clip set before them is in force during both and for the fill that
             // follows.
             plusComment(w, {plusHeader(), plusObject(1, 5, plusMetafileImage(inner, 4)),
                             plusObject(2, 5, plusMetafileImage(drawingInner(inner))),
                             PlusRecord{0x4032, 0, Body().f32(0).f32(0).f32(300).f32(300)},
                             plusDrawImage(1, {0, 0, 100, 100}, {200, 100, 200, 200}),
                             plusDrawImage(2, {0, 0, 100, 100}, {0, 0, 50, 50}), plusFillRects(kBlue, {{0, 0, 5, 5}}),
                             plusEndOfFile()});
         },
         EMFSRC_EXT_EMFPLUS | EMFSRC_EXT_CLIP_SHAPES | EMFSRC_EXT_TRANSLUCENCY},
    };
    sweepHostFailures(scenarios, everyOpButTake());
}

}  // namespace
}  // namespace emfsrc::test
