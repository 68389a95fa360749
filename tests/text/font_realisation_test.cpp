// Font realisation: the GO_TEXT_ATTR of the selected font, colour and alignment under the mapping in force.
#include <gtest/gtest.h>

#include "tests/text/text_test_support.h"

namespace emfsrc::test {
namespace {

// What a GO_TEXT_ATTR says, as one line: height, width, escapement, alignments and colour.
std::string metricsOf(const FontSeen& f) {
    const GoTextAttr& a = f.attr;
    return "h=" + std::to_string(a.height) + " w=" + std::to_string(a.width) + " esc=" + std::to_string(a.escapement) +
           " align=" + std::to_string(a.horizontalAlign) + "/" + std::to_string(a.verticalAlign) +
           " colour=" + rgb(a.colour);
}

// Gives one line per realisation, in list order, so comparing the result checks how often the font
// was realised as well as its values.
Lines metricsOf(const TextSeen& seen) {
    Lines out;
    for (const FontSeen& f : seen.fonts) out.push_back(metricsOf(f));
    return out;
}

// Each case writes its records and then one text item, and expects a single realisation carrying
// the state that all of them left.
TEST(FontRealisation, SizesEscapementsAndAlignments) {
    struct Case {
        const char* name;
        Records records;  // before one text item
        std::string metrics;
    };
    // Returns a callable that holds the sizes by copy, since it runs after this call has ended. It
    // takes the writer, so a case can set the mapping first and pass the chained result on.
    auto font = [](int height, int width, int escapement = 0) {
        return [=](EmfWriter& w) {
            FontFields f = sizedFont(height, width);
            f.escapement = escapement;
            w.createFont(1, f).selectObject(1);
        };
    };
    // The size rule adds 0.5 and cuts toward zero: height -12 gives 12.5 and so 12, height 12
    // gives -11.5 and so 11, and 6/10 of 11 is cut to 6. With y up, -20 meets the half with the
    // other sign, which gives 19 and 11. Escapements are brought below 3600 tenths of a degree:
    // -900 + 3600 = 2700 and 7250 - 7200 = 50. A world turn adds its angle, 900 + 900 = 1800, and
    // y up mirrors the angle, 3600 - 2700 = 900.
    const Case cases[] = {
        {"a negative height under the y-flipping default mapping", font(-12, 0), "h=12 w=7 esc=0 align=1/1 colour=[0, 0, 0]"},
        {"a positive height: the half is added before the sign", font(12, 0), "h=11 w=6 esc=0 align=1/1 colour=[0, 0, 0]"},
        {"no width: 6/10 of the height", font(-20, 0), "h=20 w=12 esc=0 align=1/1 colour=[0, 0, 0]"},
        {"no height: 10/6 of the width", font(0, 9), "h=15 w=9 esc=0 align=1/1 colour=[0, 0, 0]"},
        {"neither", font(0, 0), "h=0 w=0 esc=0 align=1/1 colour=[0, 0, 0]"},
        {"escapement -900", font(-10, 0, -900), "h=10 w=6 esc=2700 align=1/1 colour=[0, 0, 0]"},
        {"escapement 3600", font(-10, 0, 3600), "h=10 w=6 esc=0 align=1/1 colour=[0, 0, 0]"},
        {"escapement 7250", font(-10, 0, 7250), "h=10 w=6 esc=50 align=1/1 colour=[0, 0, 0]"},
        {"baseline and centre", [](EmfWriter& w) { setTextAlign(w, 0x18 | 0x06); },
         "h=0 w=0 esc=0 align=3/4 colour=[0, 0, 0]"},
        {"bottom", [](EmfWriter& w) { setTextAlign(w, 8); }, "h=0 w=0 esc=0 align=1/5 colour=[0, 0, 0]"},
        {"right, updating the position", [](EmfWriter& w) { setTextAlign(w, 3); },
         "h=0 w=0 esc=0 align=2/1 colour=[0, 0, 0]"},
        {"the text colour", [](EmfWriter& w) { w.setTextColor(255, 0, 128); }, "h=0 w=0 esc=0 align=1/1 colour=[255, 0, 128]"},
        {"a scale of 0.05", [&](EmfWriter& w) { font(-200, 100)(w.setMapMode(8).setWindowExt(20000, 20000).setViewportExt(1000, 1000)); },
         "h=10 w=5 esc=0 align=1/1 colour=[0, 0, 0]"},
        {"a world transform turned by 90 degrees keeps the size and turns the text",
         [&](EmfWriter& w) { font(-20, 0, 0)(w.setWorldTransform(0, 1, -1, 0, 0, 0)); },
         "h=20 w=12 esc=2700 align=1/1 colour=[0, 0, 0]"},
        {"the world turn adds to the font's escapement",
         [&](EmfWriter& w) { font(-20, 0, 900)(w.setWorldTransform(0, -1, 1, 0, 0, 0)); },
         "h=20 w=12 esc=1800 align=1/1 colour=[0, 0, 0]"},
        {"a page with y up turns the escapement over",
         [&](EmfWriter& w) { font(-20, 0, 2700)(w.setMapMode(8).setWindowExt(100, -100).setViewportExt(100, 100)); },
         "h=19 w=11 esc=900 align=1/1 colour=[0, 0, 0]"},
        {"a world transform scaling by 2", [&](EmfWriter& w) { font(-20, 10)(w.setWorldTransform(2, 0, 0, 2, 0, 0)); },
         "h=40 w=20 esc=0 align=1/1 colour=[0, 0, 0]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf([&](EmfWriter& w) {
            c.records(w);
            extTextOut(w, ansiText(0, 0, "a"));
        });
        EXPECT_EQ(seen.failedCalls, 0u);
        EXPECT_EQ(metricsOf(seen), (Lines{c.metrics}));
    }
}

TEST(FontRealisation, APageWithYUpTurnsTheEscapementOverInEitherGraphicsMode) {
    // Charting programs write their vertical axis titles with escapement 2700 under an
    // anisotropic mapping whose y axis points up, in the compatible graphics mode; the drawing
    // system shows them reading upwards, as escapement 900 on the page would. In the advanced
    // mode the escapement is an angle of the logical page, which the mapping turns over as it
    // turns y. Both come out as 900.
    struct Case {
        const char* name;
        u32 graphicsMode;
    };
    const Case cases[] = {{"compatible", 1}, {"advanced", 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf([&](EmfWriter& w) {
            FontFields f = sizedFont(-20, 0);
            f.escapement = 2700;
            // Both axes scale by the same amount, 564/9360 = 423/7020, about 0.06, and only y
            // changes sign, so the angle is mirrored without being skewed: 3600 - 2700 = 900.
            w.setMapMode(8).setWindowExt(9360, -7020).setViewportExt(564, 423).createFont(1, f).selectObject(1);
            TextItemSpec item = ansiText(0, 0, "a");
            // The mode is carried by the text item itself, so the two cases differ in nothing
            // else.
            item.graphicsMode = c.graphicsMode;
            extTextOut(w, item);
        });
        EXPECT_EQ(seen.failedCalls, 0u);
        ASSERT_EQ(seen.fonts.size(), 1u);
        EXPECT_EQ(seen.fonts[0].attr.escapement, 900);
    }
}

// Checks how the logical font's fields are sorted into the description's classes, while the copy
// of the logical font beside them keeps the stored values.
TEST(FontRealisation, TheDescription) {
    struct Case {
        const char* name;
        FontFields font;
        u32 bold, italic, underline, strikeOut, family, pitch, charsetClass;
    };
    auto font = [](int weight, u8 pitchAndFamily, u8 charSet, u8 flags = 0) {
        FontFields f = sizedFont(-12, 0);
        f.weight = weight;
        f.pitchAndFamily = pitchAndFamily;
        f.charSet = charSet;
        // The bits are assigned unshifted, so underline gets 2 and strike-out 4, while the
        // description is expected to say 1 for each.
        f.italic = flags & 1;
        f.underline = flags & 2;
        f.strikeOut = flags & 4;
        return f;
    };
    // Bold starts above 400, so 401 is bold and 400 and -5 are not. The high half of the pitch
    // byte gives the family and the low half the pitch: 0x12 gives 1 and 2, 0x51 gives 5 and 1.
    // Family 6 and pitch 15 of 0x6F both fall to 0, and so does the pitch 6 of 0x36, which shows
    // that the pitch is more than a mask of the low two bits. Charset 0 is class 1, 2 is class 3,
    // and 128 and 204 are class 2.
    const Case cases[] = {
        {"weight 400", font(400, 0x12, 0), 0, 0, 0, 0, 1, 2, 1},
        {"weight 401", font(401, 0x36, 2), 1, 0, 0, 0, 3, 0, 3},
        {"weight 700", font(700, 0x6F, 128), 1, 0, 0, 0, 0, 0, 2},
        {"the flags", font(-5, 0x51, 204, 7), 0, 1, 1, 1, 5, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf([&](EmfWriter& w) { extTextOut(w.createFont(1, c.font).selectObject(1), ansiText(0, 0, "a")); });
        ASSERT_EQ(seen.fonts.size(), 1u);
        const FontDescription& d = seen.fonts[0].font;
        EXPECT_EQ(d.bold, c.bold);
        EXPECT_EQ(d.italic, c.italic);
        EXPECT_EQ(d.underline, c.underline);
        EXPECT_EQ(d.strikeOut, c.strikeOut);
        EXPECT_EQ(d.family, c.family);
        EXPECT_EQ(d.pitch, c.pitch);
        EXPECT_EQ(d.charsetClass, c.charsetClass);
        EXPECT_EQ(d.one, 1u);
        EXPECT_EQ(d.zero48, 0u);
        EXPECT_EQ(d.zero52, 0u);
        EXPECT_EQ(std::string(d.faceName), "Arial");
        // The copy of the logical font carries -h for its height, the rest as selected.
        EXPECT_EQ(d.logFont.lfHeight, -12);
        // The raw weight and pitch byte are kept here: -5 and 0x6F come through although the
        // fields above reduce them to 0.
        EXPECT_EQ(d.logFont.lfWeight, c.font.weight);
        EXPECT_EQ(d.logFont.lfPitchAndFamily, c.font.pitchAndFamily);
    }
    // DEFAULT_CHARSET is class 0 where no system font replaces it.
    TextSeen seen = textOf(
        [](EmfWriter& w) {
            FontFields f = sizedFont(0, 9);
            f.charSet = 1;
            extTextOut(w.createFont(1, f).selectObject(1), ansiText(0, 0, "a"));
        },
        [](StandaloneHost& host) { host.system()->defaultFont = nullptr; });
    ASSERT_EQ(seen.fonts.size(), 1u);
    EXPECT_EQ(seen.fonts[0].font.charsetClass, 0u);
    // The description's height is -h before the zero fallback.
    EXPECT_EQ(seen.fonts[0].font.logFont.lfHeight, 0);
    // The fallback for a height of 0 is 10/6 of the width, here 9 * 10 / 6.
    EXPECT_EQ(seen.fonts[0].attr.height, 15);
}

// Draws two items with one font and counts realisations: a single line in the result means the
// second item reused the first one's, and two mean that the records between made the font due
// again.
TEST(FontRealisation, WhenAFontIsRealisedAgain) {
    struct Case {
        const char* name;
        Records between;  // between two text items
        Lines metrics;
    };
    const std::string plain = "h=20 w=12 esc=0 align=1/1 colour=[0, 0, 0]";
    // A restore makes the font due even when its values come out equal, whereas a transform that
    // only moves does not. Scaling by 1.5 turns 20 and 12 into 30 and 18, and the 50/100 mapping
    // halves them to 10 and 6.
    const Case cases[] = {
        {"nothing changed", [](EmfWriter&) {}, {plain}},
        {"a new colour realises the same size", [](EmfWriter& w) { w.setTextColor(1, 1, 1); },
         {plain, "h=20 w=12 esc=0 align=1/1 colour=[1, 1, 1]"}},
        {"a restore", [](EmfWriter& w) { w.saveDC().restoreDC(); }, {plain, plain}},
        {"pens, brushes and the other attributes leave the font",
         [](EmfWriter& w) { w.setBkColor(1, 2, 3).setU32Record(EMR_SETROP2, 7).selectObject(0x80000007u); }, {plain}},
        {"a world transform that moves only", [](EmfWriter& w) { w.modifyWorldTransform(1, 0, 0, 1, 50, 60, 4); },
         {plain}},
        {"a world transform that scales", [](EmfWriter& w) { w.modifyWorldTransform(1.5f, 0, 0, 1.5f, 0, 0, 4); },
         {plain, "h=30 w=18 esc=0 align=1/1 colour=[0, 0, 0]"}},
        {"a world transform that turns", [](EmfWriter& w) { w.modifyWorldTransform(0, 1, -1, 0, 0, 0, 4); },
         {plain, "h=20 w=12 esc=2700 align=1/1 colour=[0, 0, 0]"}},
        {"a new mapping", [](EmfWriter& w) { w.setMapMode(8).setWindowExt(100, 100).setViewportExt(50, 50); },
         {plain, "h=10 w=6 esc=0 align=1/1 colour=[0, 0, 0]"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TextSeen seen = textOf([&](EmfWriter& w) {
            // The font is selected before the first item, so that item's realisation is the first
            // line and a second line can only come from the records between.
            extTextOut(w.createFont(1, sizedFont(-20, 0)).selectObject(1), ansiText(0, 0, "a"));
            c.between(w);
            extTextOut(w, ansiText(0, 0, "b"));
        });
        EXPECT_EQ(seen.failedCalls, 0u);
        EXPECT_EQ(metricsOf(seen), c.metrics);
    }
}

}  // namespace
}  // namespace emfsrc::test
