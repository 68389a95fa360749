// Text in detail, for hosts that ask: the font's whole face name and kind of height after each
// GO_TEXT_ATTR, and after each GO_TEXT where its characters go, its opaque cells and whether it
// ends its item.
#include <gtest/gtest.h>

#include "tests/geometry/geometry_test_support.h"
#include "tests/support/text_records.h"
#include "tests/text/text_test_support.h"

namespace emfsrc::test {
namespace {

// The GO_TEXT and detail lines (with or without the font's) of a run with text detail.
Lines detailLines(const std::vector<std::uint8_t>& bytes, bool withFonts = true) {
    Lines kept;
    for (const std::string& line : traceOf(bytes, EMFSRC_EXT_TEXT_DETAIL)) {
        // rfind at position 0 asks whether the line starts with the prefix. The space after
        // GO_TEXT keeps out GO_TEXT_ATTR and GO_TEXT_CLIP lines, which begin with the same
        // letters. The trace's order is kept, so a detail line still stands behind the object it
        // belongs to.
        if ((withFonts && line.rfind("GO_FONT_DETAIL", 0) == 0) || line.rfind("GO_TEXT_DETAIL", 0) == 0 ||
            line.rfind("GO_TEXT ", 0) == 0) {
            kept.push_back(line);
        }
    }
    return kept;
}

TEST(TextDetail, TheWholeFaceNameAndTheKindOfHeight) {
    struct Case {
        const char* name;
        std::int32_t height;
        std::u16string face;
        std::string expected;
    };
    // A height above 0 gives kind 2; 0 and below give kind 1. A surrogate pair comes out as one
    // character, a lone 0xD800 as U+FFFD, and of 32 units without a zero just 31 are kept.
    const Case cases[] = {
        {"a cell height, a name beyond Latin-1", 20, u"\uff2d\uff33 \u30b4\u30b7\u30c3\u30af",
         "GO_FONT_DETAIL heightKind=2 faceName=\"\uff2d\uff33 \u30b4\u30b7\u30c3\u30af\""},
        {"a character height", -20, u"Caf\u00e9", "GO_FONT_DETAIL heightKind=1 faceName=\"Caf\u00e9\""},
        {"a surrogate pair, and one unpaired", 0, u"\U0001F600x\xd800", "GO_FONT_DETAIL heightKind=1 faceName=\"\U0001F600x\ufffd\""},
        {"all 32 units, no terminating zero", -5, std::u16string(32, u'\u00e9'),
         "GO_FONT_DETAIL heightKind=1 faceName=\"" + [] { std::string s; for (int k = 0; k < 31; ++k) s += "\u00e9"; return s; }() + "\""},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        FontFields font;
        font.height = c.height;
        font.faceName = c.face;
        w.createFont(1, font).selectObject(1);
        setTextAlign(w, 0);
        extTextOut(w, wideText(10, 10, u"a"));
        const Lines lines = detailLines(w.finish());
        // Stops the test on an empty trace, since lines[0] is read next. The font's line is
        // expected first because the font is realised ahead of the text.
        ASSERT_GE(lines.size(), 1u) << c.name;
        EXPECT_EQ(lines[0], c.expected) << c.name;
    }
}

TEST(TextDetail, EachCharacterIsPlacedByItsAdvanceInOutputUnits) {
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> write;
        Lines expected;
    };
    const Case cases[] = {
        {"advances, transparent cells",
         [](EmfWriter& w) {
             // Mode 1 is TRANSPARENT. Each offset is the sum of the advances before it, 0, 7 and 7
             // + 8 = 15, and the extent is the sum of all three, 24.
             w.setU32Record(EMR_SETBKMODE, 1);
             extTextOut(w, wideText(10, 10, u"abc", {7, 8, 9}));
         },
         {"GO_TEXT position=[10, 940] byteLength=6 charset=51 text=\"abc\"",
          "GO_TEXT_DETAIL flags=3 count=3 extent=24 offsets=[0, 7, 15]"}},
        {"no advances: only the item's end, and the opaque cells in the background colour",
         [](EmfWriter& w) {
             // The background mode stays at its default, opaque, so the flags gain 4 and the
             // colour is listed; with no advances they lack 1 and the offsets are null.
             w.setBkColor(1, 2, 3);
             extTextOut(w, ansiText(10, 10, "ab"));
         },
         {"GO_TEXT position=[10, 940] byteLength=2 charset=7 text=\"ab\"",
          "GO_TEXT_DETAIL flags=6 count=2 extent=0 background=[1, 2, 3] offsets=null"}},
        {"twice as large a mapping: twice the offsets",
         [](EmfWriter& w) {
             // Map mode 8 is MM_ANISOTROPIC, which uses the two extents: window 1 to viewport 2
             // doubles the advances of 10, so b stands at 20 and the extent is 40.
             w.setU32Record(EMR_SETBKMODE, 1).setMapMode(8).setWindowExt(1, 1).setViewportExt(2, 2);
             extTextOut(w, wideText(0, 0, u"ab", {10, 10}));
         },
         {"GO_TEXT position=[0, 950] byteLength=4 charset=51 text=\"ab\"",
          "GO_TEXT_DETAIL flags=3 count=2 extent=40 offsets=[0, 20]"}},
        {"a wide advance cuts the item in runs: only the last ends it",
         [](EmfWriter& w) {
             // The 300 belongs to c and still counts in the first run's extent, 10 + 10 + 300 =
             // 320, so d starts at x 320, its offsets counted from 0 again. Flag 2, the item's
             // end, is on the second run alone.
             w.setU32Record(EMR_SETBKMODE, 1);
             extTextOut(w, wideText(0, 0, u"abcd", {10, 10, 300, 10}));
         },
         {"GO_TEXT position=[0, 950] byteLength=6 charset=51 text=\"abc\"",
          "GO_TEXT_DETAIL flags=1 count=3 extent=320 offsets=[0, 10, 20]",
          "GO_TEXT position=[320, 950] byteLength=2 charset=51 text=\"d\"",
          "GO_TEXT_DETAIL flags=3 count=1 extent=10 offsets=[0]"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        // 20 units high: a run goes on past advances of up to twice its 12-unit width.
        w.createFont(1, sizedFont(-20, 0)).selectObject(1);
        c.write(w);
        EXPECT_EQ(detailLines(w.finish(), false), c.expected) << c.name;
    }
}

TEST(TextDetail, WithoutTheBitNothingChanges) {
    EmfWriter w;
    extTextOut(w, wideText(10, 10, u"abc", {7, 8, 9}));
    const std::vector<std::uint8_t> bytes = w.finish();
    Lines base = traceOf(bytes);
    Lines detailed = traceOf(bytes, EMFSRC_EXT_TEXT_DETAIL);
    // Both traces come from the same bytes, so once the detail lines are gone the rest must match
    // line for line, in order.
    std::erase_if(detailed, [](const std::string& l) { return l.rfind("GO_FONT_DETAIL", 0) == 0 || l.rfind("GO_TEXT_DETAIL", 0) == 0; });
    EXPECT_EQ(detailed, base);
}

}  // namespace
}  // namespace emfsrc::test
