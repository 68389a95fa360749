// Text records on real metafiles: items, runs and their places, opaque backgrounds, clips, bounds.
#include <gtest/gtest.h>

#include "tests/text/text_test_support.h"

namespace emfsrc::test {
namespace {

// The last two are flags of the small text record: ETO_NO_RECT says that it carries no rectangle,
// ETO_SMALL_CHARS that its characters take one byte instead of two.
constexpr u32 ETO_OPAQUE = 2, ETO_CLIPPED = 4, ETO_NO_RECT = 0x100, ETO_SMALL_CHARS = 0x200;

// Each run as "characters@(x, y)" (wide characters by their low bytes), its block's closing zero
// checked.
Lines runsOf(const TextSeen& seen) {
    Lines out;
    for (const RunSeen& r : seen.runs) {
        // textOf copies byteLength + 1 bytes, or none when the run has no block, so a missing
        // block fails here too.
        EXPECT_EQ(r.text.size(), r.byteLength + 1u);
        EXPECT_EQ(r.text.back(), '\0');
        std::string chars;
        // Charset 51 marks two-byte characters, low byte first, so a step of 2 picks the low
        // bytes: the six bytes of a wide "abc" give "abc", just as three single bytes do.
        for (std::size_t k = 0; k < r.byteLength; k += r.charset == 51 ? 2 : 1) chars += r.text[k];
        out.push_back(chars + "@" + str(r.at));
    }
    return out;
}

// Writes an expected run in the form runsOf gives, so that whole lists can be compared.
std::string run(const std::string& chars, Point p) {
    return chars + "@" + str(p);
}

// A picture that selects a font of the given width (height 0 unless told) and draws `records`.
Records withFont(int width, const Records& records, int height = 0) {
    // Captured by value, because the returned function is called after withFont has returned. The
    // font is selected before the records run, since the text in them is cut by its width.
    return [=](EmfWriter& w) {
        w.createFont(1, sizedFont(height, width)).selectObject(1);
        records(w);
    };
}

TEST(TextOutput, RunsFollowTheAdvances) {
    struct Case {
        const char* name;
        int width;  // the font's lfWidth: W under the default mapping
        Records records;
        Lines runs;
    };
    // With W = 10 an advance of 20 still keeps the run and one of 50 ends it. The next run starts
    // after all advances so far: 10 + 10 + 50 puts d at x 170, and 10 + 10 + 10 + 50 puts the
    // empty run at 180. With W = 0 the limit is 0 too, so advances of 3 and 4 each end a run.
    const Case cases[] = {
        {"a gap wider than 2W cuts the string", 10,
         [](EmfWriter& w) { extTextOut(w, ansiText(100, 200, "abcd", {10, 10, 50, 10})); },
         {run("abc", out(100, 200)), run("d", out(170, 200))}},
        {"the last advance closes a run: an empty run follows", 10,
         [](EmfWriter& w) { extTextOut(w, ansiText(100, 200, "abcd", {10, 10, 10, 50})); },
         {run("abcd", out(100, 200)), run("", out(180, 200))}},
        {"advances of at most 2W keep one run", 10,
         [](EmfWriter& w) { extTextOut(w, ansiText(100, 200, "abcd", {20, 1, 20, 20})); },
         {run("abcd", out(100, 200))}},
        {"W = 0: every character is a run, placed by the advances", 0,
         [](EmfWriter& w) { extTextOut(w, ansiText(100, 200, "abc", {3, 4, 5})); },
         {run("a", out(100, 200)), run("b", out(103, 200)), run("c", out(107, 200))}},
        {"a negative advance counts as very wide and moves back", 10,
         [](EmfWriter& w) { extTextOut(w, ansiText(100, 200, "ab", {static_cast<u32>(-30), 10})); },
         {run("a", out(100, 200)), run("b", out(70, 200))}},
        {"two advances per character: one run", 10,
         [](EmfWriter& w) { extTextOut(w, ansiText(100, 200, "ab", {50, 0, 50, 0})); }, {run("ab", out(100, 200))}},
        {"advances that do not end the record: one run", 10,
         [](EmfWriter& w) {
             TextItemSpec item = ansiText(100, 200, "ab", {50, 50});
             // A third value makes the array 12 bytes, where two characters with one advance each
             // need 8. The advances are then left unused, and their 50s do not cut the string.
             item.dx.push_back(0);  // written after the advances: the array no longer ends the record
             item.nChars = 2;
             extTextOut(w, item);
         },
         {run("ab", out(100, 200))}},
        {"wide text splits alike", 10,
         [](EmfWriter& w) { extTextOut(w, wideText(100, 200, u"abcd", {10, 10, 50, 10})); },
         {run("abc", out(100, 200)), run("d", out(170, 200))}},
        {"the current position places the runs and moves by W per character", 10,
         [](EmfWriter& w) {
             // Alignment 1 is TA_UPDATECP: text starts at the current position and the record's
             // own (100, 200) is ignored. Without advances, three characters of W = 10 move it
             // from 5 to 35, where "de" begins; y 5 is 945 in output.
             setTextAlign(w, 1).moveTo(5, 5);
             extTextOut(w, ansiText(100, 200, "abc"));
             extTextOut(w, ansiText(100, 200, "de"));
         },
         {run("abc", out(5, 5)), run("de", {35, 945})}},
        {"the current position moves by the advances between runs", 10,
         [](EmfWriter& w) {
             // After a, b and c the position is 5 + 10 + 10 + 50 = 75, where d goes, and d's own
             // 10 leaves it at 85 for the next record.
             setTextAlign(w, 1).moveTo(5, 5);
             extTextOut(w, ansiText(100, 200, "abcd", {10, 10, 50, 10}));
             extTextOut(w, ansiText(100, 200, "e"));
         },
         {run("abc", out(5, 5)), run("d", {75, 945}), run("e", {85, 945})}},
        {"the current position stops at the end of the range", 10,
         [](EmfWriter& w) {
             // 2147483600 + 2000000000 exceeds the largest 32-bit integer, so x stays at
             // 2147483647 instead of wrapping to a negative value, and the next record starts
             // there as well.
             setTextAlign(w, 1).moveTo(2147483600, 5);
             extTextOut(w, ansiText(100, 200, "ab", {2000000000, 10}));
             extTextOut(w, ansiText(100, 200, "c"));
         },
         {run("a", {2147483600, 945}), run("b", {2147483647, 945}), run("c", {2147483647, 945})}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf(withFont(c.width, c.records));
        EXPECT_EQ(seen.failedCalls, 0u);
        EXPECT_EQ(runsOf(seen), c.runs);
    }
}

TEST(TextOutput, RunsUnderAScaledMappingCompareAndMoveInLogicalUnits) {
    // Under a scale of 0.05 a font 100 logical units wide is W = 5 output units: an advance of
    // 500 is a gap, 100 is not, and the second run lies 700 logical units on.
    TextSeen seen = textOf([](EmfWriter& w) {
        // The scale is 1000 / 20000 = 0.05, so (2000, 4000) becomes (100, 200), and the limit 2W
        // is 10 output units: 500 gives 25 and cuts, 100 gives 5 and does not. The second run
        // starts at (2000 + 700) * 0.05 = 135.
        w.setMapMode(8).setWindowExt(20000, 20000).setViewportExt(1000, 1000);
        w.createFont(1, sizedFont(-200, 100)).selectObject(1);
        extTextOut(w, ansiText(2000, 4000, "abcd", {100, 100, 500, 100}));
    });
    EXPECT_EQ(seen.failedCalls, 0u);
    ASSERT_EQ(seen.fonts.size(), 1u);
    EXPECT_EQ(seen.fonts[0].attr.height, 10);
    EXPECT_EQ(seen.fonts[0].attr.width, 5);
    EXPECT_EQ(runsOf(seen), (Lines{run("abc", out(100, 200)), run("d", out(135, 200))}));
}

TEST(TextOutput, RunsOfTurnedTextFollowTheEscapement) {
    // A quarter turn counter-clockwise: the gap moves the second run up the page.
    TextSeen seen = textOf([](EmfWriter& w) {
        FontFields f = sizedFont(0, 10);
        // The escapement is in tenths of a degree, so 900 is 90 degrees. The 10 + 10 + 50 = 70
        // units that would move d to the right are taken off its logical y instead, 200 to 130.
        f.escapement = 900;
        w.createFont(1, f).selectObject(1);
        extTextOut(w, ansiText(100, 200, "abcd", {10, 10, 50, 10}));
    });
    EXPECT_EQ(runsOf(seen), (Lines{run("abc", out(100, 200)), run("d", out(100, 130))}));
}

TEST(TextOutput, CharacterSetCodes) {
    struct Case {
        u8 charSet;
        u32 code;
    };
    // Pairs of a font's character set and the code its 8-bit runs must carry. The last four, 0, 2,
    // 130 and 255, share the code 7.
    const Case cases[] = {{128, 1}, {134, 2}, {136, 3}, {129, 4}, {238, 5}, {204, 6}, {161, 8}, {162, 9},
                          {177, 10}, {178, 11}, {186, 12}, {163, 13}, {222, 41}, {0, 7}, {2, 7}, {130, 7}, {255, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.charSet));
        FontFields f = sizedFont(-10, 0);
        f.charSet = c.charSet;
        TextSeen seen = textOf([&](EmfWriter& w) {
            w.createFont(1, f).selectObject(1);
            extTextOut(w, ansiText(0, 0, "a"));
            extTextOut(w, wideText(0, 0, u"a"));
            // With ETO_SMALL_CHARS the characters are single bytes, so this run takes the font's
            // code like the ANSI one. The wide run between them has 51 whatever the font's
            // character set.
            smallTextOut(w, 0, 0, ETO_NO_RECT | ETO_SMALL_CHARS, {'a'}, 1);
        });
        ASSERT_EQ(seen.runs.size(), 3u);
        EXPECT_EQ(seen.runs[0].charset, c.code);
        EXPECT_EQ(seen.runs[1].charset, 51u);
        EXPECT_EQ(seen.runs[2].charset, c.code);
    }
}

TEST(TextOutput, ItemsOpaqueBackgroundsAndClips) {
    // The background is a filled rectangle without an outline, in the text's background colour (1,
    // 2, 3).
    const std::string nullPenBackground =
        "GO_FILL_ATTR outlineStyle=0 outlineWidth=1 outlineColour=[0, 0, 0] outlined=0 fillCode=1 "
        "fillColour=[1, 2, 3] backgroundColour=[1, 2, 3] backgroundFlag=1 mixCode=0";
    // What the rectangle drawn after the text must get: the outlined, white default. If the
    // background's fill were still in force, the first case would show it here.
    const std::string defaultFill =
        "GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=1 "
        "fillColour=[255, 255, 255] backgroundColour=[1, 2, 3] backgroundFlag=1 mixCode=0";
    struct Case {
        const char* name;
        Records records;
        Lines types;
        // Fills and clips are compared as whole lists, so a case that leaves them out expects none
        // at all.
        Lines fills = {};
        Lines clips = {};
        std::size_t failedCalls = 0;
    };
    TextItemSpec boxed = wideText(10, 20, u"ab");
    boxed.options = ETO_OPAQUE | ETO_CLIPPED;
    boxed.left = 10, boxed.top = 20, boxed.right = 110, boxed.bottom = 40;
    // Keeps the options and the rectangle of the boxed item and loses the characters alone, so any
    // difference in output comes from the empty string.
    TextItemSpec empty = boxed;
    empty.chars.clear();
    // The order of the types matters: background first, then the clip, then the font and the text.
    // An empty item does not realise the font, so GO_TEXT_ATTR appears only with the next item
    // that has characters.
    const Case cases[] = {
        {"an opaque, clipped item; the pen and brush are back for the next figure",
         [&](EmfWriter& w) { extTextOut(w.setBkColor(1, 2, 3), boxed).boxRecord(EMR_RECTANGLE, 0, 0, 5, 5); },
         {"GO_FILL_ATTR", "GO_RECT", "GO_TEXT_CLIP", "GO_TEXT_ATTR", "GO_TEXT", "GO_FILL_ATTR", "GO_RECT", "GO_END"},
         {nullPenBackground, "GO_RECT left=10 top=930 right=110 bottom=910", defaultFill, "GO_RECT left=0 top=950 right=5 bottom=945"},
         {"GO_TEXT_CLIP left=10 top=930 right=110 bottom=910"}},
        {"an empty opaque item paints its background and its empty run, no clip, and the font stays due",
         [&](EmfWriter& w) { extTextOut(extTextOut(w.setBkColor(1, 2, 3), empty), ansiText(0, 0, "a")); },
         {"GO_FILL_ATTR", "GO_RECT", "GO_TEXT", "GO_TEXT_ATTR", "GO_TEXT", "GO_END"},
         {nullPenBackground, "GO_RECT left=10 top=930 right=110 bottom=910"}},
        {"an empty item without ETO_OPAQUE draws its empty run only",
         [&](EmfWriter& w) {
             // Without ETO_OPAQUE no background is painted, and the clip asked for is not made
             // either, since there are no characters to clip.
             TextItemSpec clippedOnly = empty;
             clippedOnly.options = ETO_CLIPPED;
             extTextOut(extTextOut(w, clippedOnly), ansiText(0, 0, "a"));
         },
         {"GO_TEXT", "GO_TEXT_ATTR", "GO_TEXT", "GO_END"}},
        {"a poly item list realises the font before its first item only",
         [](EmfWriter& w) { polyTextOut(w, {wideText(1, 2, u"ab"), wideText(3, 4, u"cd")}); },
         {"GO_TEXT_ATTR", "GO_TEXT", "GO_TEXT", "GO_END"}},
        {"text inside a path bracket is drawn at once",
         [](EmfWriter& w) { extTextOut(w.record(EMR_BEGINPATH), ansiText(1, 2, "a")).record(EMR_ENDPATH); },
         {"GO_TEXT_ATTR", "GO_TEXT", "GO_END"}},
        {"a small text item with its rectangle", [](EmfWriter& w) { smallTextOut(w, 10, 20, ETO_OPAQUE, {'a', 0}, 1); },
         {"GO_FILL_ATTR", "GO_RECT", "GO_TEXT_ATTR", "GO_TEXT", "GO_END"},
         {"GO_FILL_ATTR outlineStyle=0 outlineWidth=1 outlineColour=[0, 0, 0] outlined=0 fillCode=1 "
          "fillColour=[255, 255, 255] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0",
          "GO_RECT left=10 top=930 right=110 bottom=910"}},
        {"a small text item without a rectangle takes no background",
         [](EmfWriter& w) { smallTextOut(w, 10, 20, ETO_OPAQUE | ETO_CLIPPED | ETO_NO_RECT, {'a', 0}, 1); },
         {"GO_TEXT_ATTR", "GO_TEXT", "GO_END"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf(c.records);
        EXPECT_EQ(seen.failedCalls, c.failedCalls);
        EXPECT_EQ(seen.types, c.types);
        EXPECT_EQ(seen.fills, c.fills);
        EXPECT_EQ(seen.clips, c.clips);
    }
}

TEST(TextOutput, RunBlocksHoldTheCharactersAndOneZero) {
    TextSeen seen = textOf([](EmfWriter& w) {
        extTextOut(w, wideText(1, 2, u"abc"));
        smallTextOut(w, 0, 0, ETO_NO_RECT, {'x', 0, 'y', 0}, 2);
        extTextOut(w, ansiText(1, 2, ""));
    });
    ASSERT_EQ(seen.runs.size(), 3u);
    EXPECT_EQ(seen.runs[0].byteLength, 6u);
    // The length is given because the text holds zeros, at which a plain literal would stop. Six
    // bytes of wide characters are followed by a single zero byte, not by a two-byte one.
    EXPECT_EQ(seen.runs[0].text, std::string("a\0b\0c\0\0", 7));
    EXPECT_EQ(seen.runs[1].text, std::string("x\0y\0\0", 5));
    EXPECT_EQ(seen.runs[1].charset, 51u);
    // An empty item's run holds the zero alone and says nothing else.
    EXPECT_EQ(seen.runs[2].text, std::string("\0", 1));
    EXPECT_EQ(seen.runs[2].byteLength, 0u);
    // The item was placed at (1, 2), yet its empty run keeps x at 0.
    EXPECT_EQ(seen.runs[2].at.x, 0);
}

TEST(TextOutput, RecordsThatReachBeyondTheirBodyAreRefused) {
    struct Case {
        const char* name;
        Records records;
        std::size_t failedCalls;
        std::size_t runs;
    };
    // Each of these three items has one field spoiled and is otherwise sound, so the refusal can
    // come from that field only.
    TextItemSpec farString = ansiText(0, 0, "ab");
    farString.offString = 4000;
    TextItemSpec stringInHeader = ansiText(0, 0, "ab");
    // Offsets count from the start of the record, whose first 8 bytes are its type and size, so 4
    // points into those.
    stringInHeader.offString = 4;
    TextItemSpec tooMany = ansiText(0, 0, "ab");
    tooMany.nChars = 0x80000000u;
    // The numbers at the end are the failed calls and the runs drawn. The short bodies fall 4
    // bytes below the least size, as 64 does below 68. SmallTextOut has 28 bytes of fields and
    // then a 16-byte rectangle, 44 in all, where the last body of that kind has 32.
    const Case cases[] = {
        {"characters past the end", [&](EmfWriter& w) { extTextOut(w, farString); }, 1, 0},
        {"characters in the record header", [&](EmfWriter& w) { extTextOut(w, stringInHeader); }, 1, 0},
        {"a count the body cannot hold", [&](EmfWriter& w) { extTextOut(w, tooMany); }, 1, 0},
        {"an ExtTextOut body shorter than 68 bytes", [](EmfWriter& w) { w.record(EMR_EXTTEXTOUTW, Body().zeros(64)); },
         1, 0},
        {"a PolyTextOut body shorter than 72 bytes", [](EmfWriter& w) { w.record(EMR_POLYTEXTOUTA, Body().zeros(68)); },
         1, 0},
        {"cStrings below 1",
         [](EmfWriter& w) { w.record(EMR_POLYTEXTOUTW, Body().zeros(28).i32(-1).zeros(40)); }, 1, 0},
        {"a PolyTextOut claiming more items than it holds: the held ones are drawn",
         [](EmfWriter& w) {
             // After 28 bytes of leading fields comes a count of 3, but just two items of 40 bytes
             // follow. Each has 0 characters and still draws its empty run, so two runs are seen
             // before the third item fails.
             Body b;
             b.zeros(28).i32(3);
             for (int i = 0; i < 2; ++i) b.point(i, i).u32(0).u32(0).u32(0).rect(0, 0, 0, 0).u32(0);
             w.record(EMR_POLYTEXTOUTW, b);
         },
         1, 2},
        {"a failed item ends a PolyTextOut",
         [&](EmfWriter& w) { polyTextOut(w, {ansiText(0, 0, "a"), farString, ansiText(0, 0, "c")}); }, 1, 1},
        {"a SmallTextOut body shorter than its fields", [](EmfWriter& w) { w.record(EMR_SMALLTEXTOUT, Body().zeros(24)); },
         1, 0},
        {"SmallTextOut characters past the end",
         [](EmfWriter& w) { smallTextOut(w, 0, 0, ETO_NO_RECT, {'a', 0}, 9); }, 1, 0},
        {"a SmallTextOut without room for its rectangle",
         [](EmfWriter& w) { w.record(EMR_SMALLTEXTOUT, Body().zeros(8).u32(0).zeros(20)); }, 1, 0},
        {"a record claiming more than the file holds",
         [](EmfWriter& w) { w.rawRecord(EMR_EXTTEXTOUTW, 100000, Body().zeros(68)); }, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf(c.records);
        EXPECT_EQ(seen.failedCalls, c.failedCalls);
        EXPECT_EQ(seen.runs.size(), c.runs);
        // A refused record does not end the picture: the walk still reaches its closing object.
        EXPECT_EQ(seen.types.back(), "GO_END");
    }
}

TEST(TextOutput, AnOffsetOfTheAdvancesThatNamesNoPlaceCostsTheSpacingNotTheText) {
    // A plotting program writes every label with offDx 0 and its advances after the string
    // (an 88-byte record: "-3", two advances of 300). Those advances are taken; where the record
    // holds none, the font's widths are, and the text is drawn all the same.
    struct Case {
        const char* name;
        TextItemSpec item;
        std::size_t runs;  // a run per advance that differs from the font's width
    };
    auto spec = [](std::vector<u32> dx, bool zero, u32 offDx) {
        TextItemSpec item = ansiText(0, 0, "-3", std::move(dx));
        // A written offset of 0 has a flag of its own, apart from the offset's value, so that it
        // can be asked for outright.
        item.zeroOffDx = zero;
        item.offDx = offDx;
        return item;
    };
    // With W = 10 an advance of 300 is far over 2W = 20, so two runs show that the advances were
    // found. The last case has none to find, and the string stays in one run.
    const Case cases[] = {
        {"offDx 0, the advances after the string", spec({300, 300}, true, 0), 2},
        {"offDx past the end, the advances after the string", spec({300, 300}, false, 0xFFFFFFF0u), 2},
        {"offDx 0 and no advances", spec({}, true, 0), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf(withFont(10, [&](EmfWriter& into) { extTextOut(into, c.item); }));
        EXPECT_EQ(seen.failedCalls, 0u);
        ASSERT_EQ(seen.runs.size(), c.runs);
        EXPECT_EQ(seen.runs[0].text.substr(0, 1), "-");
        if (c.runs == 2) {
            // x 300 is the advance itself; a spacing taken from the font's width would have given
            // 10.
            EXPECT_EQ(str(seen.runs[1].at), str(out(300, 0)));
        }
    }
}

TEST(TextOutput, ARecordLongerThanTheReadBufferIsReadWhole) {
    const std::u16string text(20000, u'x');
    std::vector<u32> dx(20000, 1);
    // Advances of 1 stay under 2W = 20, so this one is the sole cut. It belongs to character
    // 15000, counted from 0: the first run has 15001 characters, the second 4999, and that starts
    // at 15000 * 1 + 1000 = 16000.
    dx[15000] = 1000;
    TextSeen seen = textOf(withFont(10, [&](EmfWriter& w) { extTextOut(w, wideText(0, 0, text, dx)); }));
    EXPECT_EQ(seen.failedCalls, 0u);
    ASSERT_EQ(seen.runs.size(), 2u);
    EXPECT_EQ(seen.runs[0].byteLength, 2u * 15001);
    EXPECT_EQ(seen.runs[1].byteLength, 2u * 4999);
    EXPECT_EQ(str(seen.runs[1].at), str(out(15000 + 1000, 0)));
}

}  // namespace
}  // namespace emfsrc::test
