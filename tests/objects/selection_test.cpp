// Selecting pens, extended pens, brushes and fonts: what the figures drawn next take from each body.
#include <gtest/gtest.h>

#include "tests/objects/object_walk.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {
namespace {

// A pen as the attribute objects show it: the line style code, the width, the colour and
// whether closed figures are outlined.
struct PenSeen {
    // The code dumped with the line attributes, not the style in the record: a solid pen of style
    // 0 is expected as 1, dash 1 as 2 and dot 2 as 3, while a null pen (5) gives 0 and an
    // inside-frame pen (6) gives 1.
    int style;
    int width;
    Rgb colour;
    // Zero goes with the null pens, whether created, extended or stock.
    int outlined = 1;
    const char* shape = "";  // the line attributes' penShape as dumped
};

// A pen feeds two attribute objects: its style, width and colour go to the line attributes, and
// its colour and outline flag to the fill attributes as well. One flag therefore serves for both,
// since selecting a pen makes both due together.
Lines drawnWithPen(const PenSeen& p, bool due) {
    FillFields f;
    f.style = p.style;
    f.width = p.width;
    f.outline = p.colour;
    f.outlined = p.outlined;
    return drawnWith(lineAttr(p.style, p.width, p.colour, 0, p.shape), fillAttr(f), due, due);
}

TEST(Selection, PenWidthRules) {
    struct Case {
        const char* name;
        Records records;
        PenSeen pen;
        // Counts the records that fail. Selecting the index that a failed create left empty adds
        // nothing, so the cut-short cases expect 1 and not 2.
        std::size_t failedCalls = 0;
        bool due = true;  // whether the line and fill attributes came out before the next figures
    };
    const Rgb red{255, 0, 0}, black{0, 0, 0}, white{255, 255, 255};
    // Width rules differ by pen kind: a plain null pen keeps 0 or a negative width, while other
    // pens, including a geometric null pen, are raised to at least 1. In the cap and join case,
    // style 0x12202 splits into its low digit 2, expected as code 3, and the remaining bits,
    // expected as shape 00012200.
    const Case cases[] = {
        {"solid pen keeps its width", [](EmfWriter& w) { w.createPen(1, 0, 5, 255, 0, 0).selectObject(1); },
         {1, 5, red}},
        {"width 0 becomes 1", [](EmfWriter& w) { w.createPen(1, 1, 0, 255, 0, 0).selectObject(1); }, {2, 1, red}},
        {"negative width becomes 1", [](EmfWriter& w) { w.createPen(1, 2, -3, 255, 0, 0).selectObject(1); },
         {3, 1, red}},
        {"null pen keeps width 0", [](EmfWriter& w) { w.createPen(1, 5, 0, 255, 0, 0).selectObject(1); },
         {0, 0, red, 0}},
        {"null pen keeps a negative width", [](EmfWriter& w) { w.createPen(1, 5, -2, 0, 0, 0).selectObject(1); },
         {0, -2, black, 0}},
        // The figures get a hairline of an inside-frame pen.
        {"inside-frame pen", [](EmfWriter& w) { w.createPen(1, 6, 20, 0, 0, 0).selectObject(1); }, {1, 1, black}},
        {"BLACK_PEN is raised to width 1", [](EmfWriter& w) { w.selectObject(0x80000007u); }, {1, 1, black}},
        {"WHITE_PEN", [](EmfWriter& w) { w.selectObject(0x80000006u); }, {1, 1, white}},
        {"NULL_PEN stays width 0", [](EmfWriter& w) { w.selectObject(0x80000008u); }, {0, 0, black, 0}},
        {"geometric dash pen of width 0", [](EmfWriter& w) { w.extCreatePen(1, 0x10001, 0, 255, 0, 0).selectObject(1); },
         {2, 1, red}},
        {"geometric null pen of width 0 gets width 1",
         [](EmfWriter& w) { w.extCreatePen(1, 0x10005, 0, 0, 0, 0).selectObject(1); }, {0, 1, black, 0}},
        {"extended pen with cap and join bits",
         [](EmfWriter& w) { w.extCreatePen(1, 0x12202, 7, 255, 255, 255).selectObject(1); }, {3, 7, white, 1, "00012200"}},
        {"a pen body cut short fails and keeps the pen",
         [](EmfWriter& w) {
             // A good pen goes in first so that the failure has something to preserve.
             w.createPen(1, 0, 3, 255, 0, 0).selectObject(1);
             // This body ends before the colour. If the pen were taken anyway, width 9 would show
             // up instead of 3.
             w.record(38, Body().u32(2).u32(0).i32(9).i32(0)).selectObject(2);
         },
         {1, 3, red}, 1},
        {"an extended pen body cut short fails",
         [](EmfWriter& w) { w.record(95, Body().u32(2).zeros(36)).selectObject(2); }, {1, 1, black}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Selecting emits nothing by itself.
        const Drawn drawn = drawnAfter(c.records);
        EXPECT_EQ(drawn.failedCalls, c.failedCalls);
        // Comparing the whole list of objects also catches attributes that come out when none are
        // due.
        EXPECT_EQ(drawn.objects, drawnWithPen(c.pen, c.due));
    }
}

TEST(Selection, Brushes) {
    struct Case {
        const char* name;
        Records records;
        // The expected codes are 1 for a solid fill, 2 for none and 9 for hatch 3, which is the
        // last argument of createBrush.
        int fillCode;
        Rgb colour;
        std::size_t failedCalls = 0;
    };
    const Case cases[] = {
        {"solid brush", [](EmfWriter& w) { w.createBrush(1, 0, 10, 20, 30).selectObject(1); }, 1, {10, 20, 30}},
        {"hatched brush", [](EmfWriter& w) { w.createBrush(1, 2, 1, 2, 3, 3).selectObject(1); }, 9, {1, 2, 3}},
        {"NULL_BRUSH", [](EmfWriter& w) { w.selectObject(0x80000005u); }, 2, {0, 0, 0}},
        {"LTGRAY_BRUSH", [](EmfWriter& w) { w.selectObject(0x80000001u); }, 1, {192, 192, 192}},
        {"a brush body cut short fails",
         [](EmfWriter& w) { w.record(39, Body().u32(1).u32(2).colour(1, 2, 3)).selectObject(1); }, 1,
         {255, 255, 255}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fields not set here keep their defaults, so a brush that disturbed the outline would
        // fail the comparison.
        FillFields f;
        f.fillCode = c.fillCode;
        f.fill = c.colour;
        const Drawn drawn = drawnAfter(c.records);
        // The cut-short brush lacks its hatch field. Its case expects the white solid fill that
        // was there before.
        EXPECT_EQ(drawn.failedCalls, c.failedCalls);
        // Only the fill attributes become due, and only when the brush was taken.
        EXPECT_EQ(drawn.objects, drawnWith(kDefaultLine, fillAttr(f), false, c.failedCalls == 0));
    }
}

TEST(Selection, NothingIsSelectedFromWhatCannotBe) {
    FontFields font;
    font.faceName = u"Any";
    // The first case selects an index whose pen was deleted, the second an index where nothing was
    // created. The others use stock handles, marked by the high bit, or objects that are no pen or
    // brush.
    const Records cases[] = {
        [](EmfWriter& w) { w.createPen(1, 0, 5, 255, 0, 0).deleteObject(1).selectObject(1); },
        [](EmfWriter& w) { w.selectObject(4); },
        [](EmfWriter& w) { w.selectObject(0x80000009u); },
        [](EmfWriter& w) { w.selectObject(0x80000012u); },
        [](EmfWriter& w) { w.selectObject(0x8000000Fu); },
        [](EmfWriter& w) { w.record(49, Body().u32(1).u16(0x300).u16(0)).selectObject(1); },
        [](EmfWriter& w) { w.record(99, Body().u32(1).zeros(20)).selectObject(1); },
        // A font changes neither the line nor the fill attributes.
        [&](EmfWriter& w) { w.createFont(1, font).selectObject(1); },
        [](EmfWriter& w) { w.selectObject(0x8000000Du); },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Drawn drawn = drawnAfter(cases[i]);
        // These selections are passed over quietly and do not count as failures.
        EXPECT_EQ(drawn.failedCalls, 0u);
        EXPECT_EQ(drawn.objects, drawnWith(kDefaultLine, kDefaultFill, false, false));
    }
    // A select record without a whole index fails.
    const Drawn drawn = drawnAfter([](EmfWriter& w) { w.record(37, Body().u16(1)); });
    // The index takes four bytes and this body holds two.
    EXPECT_EQ(drawn.failedCalls, 1u);
    EXPECT_EQ(drawn.objects, drawnWith(kDefaultLine, kDefaultFill, false, false));
}

TEST(Selection, TheReaderFieldsAreBackAfterASelection) {
    // A record after the selection is read normally: the clip lands where it should.
    EmfWriter writer;
    // The clip record comes straight after the selection, so its four numbers come out right only
    // if reading has moved on from the pen's body to its own.
    writer.createPen(1, 0, 2, 0, 0, 0).selectObject(1).intersectClip(1, 2, 3, 4).poly16(87, {{1, 1}, {2, 2}});
    walkThen(writer.finish(), [](const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        // The line attributes follow the clip because they wait for the polyline that needs them.
        // No fill attributes appear, although the pen made them due, as an open polyline has no
        // use for them.
        EXPECT_EQ(walk.types(), (Lines{"GO_CLIP", "GO_LINE_ATTR", "GO_POLYLINE", "GO_CLIP", "GO_END"}));
        // The vertical axis is flipped: y 2 becomes 950 - 2 = 948 and y 4 becomes 946, while x
        // stays as it is.
        EXPECT_EQ(walk.dump(GO_CLIP).at(0), "GO_CLIP clipOn=1 rect={left=1 top=948 right=3 bottom=946}");
        EXPECT_EQ(walk.dump(GO_LINE_ATTR), (Lines{lineAttr(1, 2, {0, 0, 0})}));
    });
}

}  // namespace
}  // namespace emfsrc::test
