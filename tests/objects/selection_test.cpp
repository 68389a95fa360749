// Selecting pens, extended pens, brushes and fonts: what the drawing state takes from each body.
#include <gtest/gtest.h>

#include "module/objects/objects.h"
#include "tests/objects/object_walk.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {
namespace {

using Records = std::function<void(EmfWriter&)>;

// Clears the dirty flags before reading, so that a test sees which ones the records set.
void clearDirtyFlags(StandaloneHost&, EmfSource& s) {
    s.state.lineAttrDirty = 0;
    s.state.fillAttrDirty = 0;
    s.state.textAttrDirty = 0;
}

struct Pen {
    u32 style;
    i32 width;
    Rgb colour;
};

TEST(Selection, PenWidthRules) {
    struct Case {
        const char* name;
        Records records;
        Pen pen;
        std::size_t failedCalls = 0;
        u32 dirty = 1;  // whether the line and fill attributes became due
    };
    const Rgb red{255, 0, 0}, black{0, 0, 0}, white{255, 255, 255};
    const Case cases[] = {
        {"solid pen keeps its width", [](EmfWriter& w) { w.createPen(1, 0, 5, 255, 0, 0).selectObject(1); },
         {0, 5, red}},
        {"width 0 becomes 1", [](EmfWriter& w) { w.createPen(1, 1, 0, 255, 0, 0).selectObject(1); }, {1, 1, red}},
        {"negative width becomes 1", [](EmfWriter& w) { w.createPen(1, 2, -3, 255, 0, 0).selectObject(1); },
         {2, 1, red}},
        {"null pen keeps width 0", [](EmfWriter& w) { w.createPen(1, 5, 0, 255, 0, 0).selectObject(1); },
         {5, 0, red}},
        {"null pen keeps a negative width", [](EmfWriter& w) { w.createPen(1, 5, -2, 0, 0, 0).selectObject(1); },
         {5, -2, black}},
        {"inside-frame pen keeps its width", [](EmfWriter& w) { w.createPen(1, 6, 20, 0, 0, 0).selectObject(1); },
         {6, 20, black}},
        {"BLACK_PEN is raised to width 1", [](EmfWriter& w) { w.selectObject(0x80000007u); }, {0, 1, black}},
        {"WHITE_PEN", [](EmfWriter& w) { w.selectObject(0x80000006u); }, {0, 1, white}},
        {"NULL_PEN stays width 0", [](EmfWriter& w) { w.selectObject(0x80000008u); }, {5, 0, black}},
        {"geometric dash pen of width 0", [](EmfWriter& w) { w.extCreatePen(1, 0x10001, 0, 255, 0, 0).selectObject(1); },
         {0x10001, 1, red}},
        {"geometric null pen of width 0 gets width 1",
         [](EmfWriter& w) { w.extCreatePen(1, 0x10005, 0, 0, 0, 0).selectObject(1); }, {0x10005, 1, black}},
        {"extended pen keeps its cap and join bits",
         [](EmfWriter& w) { w.extCreatePen(1, 0x12202, 7, 255, 255, 255).selectObject(1); }, {0x12202, 7, white}},
        {"a pen body cut short fails and keeps the pen",
         [](EmfWriter& w) {
             w.createPen(1, 0, 3, 255, 0, 0).selectObject(1);
             w.record(38, Body().u32(2).u32(0).i32(9).i32(0)).selectObject(2);
         },
         {0, 3, red}, 1},
        {"an extended pen body cut short fails",
         [](EmfWriter& w) { w.record(95, Body().u32(2).zeros(36)).selectObject(2); }, {0, 1, black}, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter writer;
        c.records(writer);
        walkThen(
            writer.finish(),
            [&](const EmfSource& s, const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, c.failedCalls);
                EXPECT_EQ(s.state.saved.penStyle, c.pen.style);
                EXPECT_EQ(s.state.saved.penWidth, c.pen.width);
                EXPECT_EQ(s.state.saved.penColor.red, c.pen.colour.red);
                EXPECT_EQ(s.state.saved.penColor.green, c.pen.colour.green);
                EXPECT_EQ(s.state.saved.penColor.blue, c.pen.colour.blue);
                EXPECT_EQ(s.state.lineAttrDirty, c.dirty);
                EXPECT_EQ(s.state.fillAttrDirty, c.dirty);
                EXPECT_EQ(s.state.textAttrDirty, 0u);
                // Selecting emits nothing by itself.
                EXPECT_EQ(walk.lines(), (std::vector<std::string>{"GO_END"}));
            },
            clearDirtyFlags);
    }
}

TEST(Selection, ASelectedPenReachesTheNextLineAttributes) {
    struct Case {
        const char* name;
        Records select;
        u32 style;  // GO_LINE_ATTR style code
        i32 width;
    };
    const Case cases[] = {
        {"BLACK_PEN", [](EmfWriter& w) { w.selectObject(0x80000007u); }, 1, 1},
        {"NULL_PEN", [](EmfWriter& w) { w.selectObject(0x80000008u); }, 0, 0},
        {"geometric dash pen of width 0", [](EmfWriter& w) { w.extCreatePen(1, 0x10001, 0, 0, 0, 0).selectObject(1); },
         2, 1},
        {"geometric null pen of width 0", [](EmfWriter& w) { w.extCreatePen(1, 0x10005, 0, 0, 0, 0).selectObject(1); },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter writer;
        c.select(writer);
        writer.poly16(87, {{1, 1}, {2, 2}});  // EMR_POLYLINE16
        walkThen(writer.finish(), [&](const EmfSource&, const Walk& walk) {
            EXPECT_EQ(walk.failedCalls, 0u);
            ASSERT_EQ(walk.lines(), (std::vector<std::string>{"GO_LINE_ATTR", "GO_POLYLINE", "GO_END"}));
            const GoLineAttr* attr = payloadAs<GoLineAttr>(walk.objects[0].get());
            EXPECT_EQ(attr->style, c.style);
            EXPECT_EQ(attr->width, c.width);
        });
    }
}

TEST(Selection, Brushes) {
    struct Case {
        const char* name;
        Records records;
        u32 style;
        Rgb colour;
        u32 hatch;
        std::size_t failedCalls = 0;
    };
    const Case cases[] = {
        {"solid brush", [](EmfWriter& w) { w.createBrush(1, 0, 10, 20, 30).selectObject(1); }, 0, {10, 20, 30}, 0},
        {"hatched brush", [](EmfWriter& w) { w.createBrush(1, 2, 1, 2, 3, 3).selectObject(1); }, 2, {1, 2, 3}, 3},
        {"NULL_BRUSH", [](EmfWriter& w) { w.selectObject(0x80000005u); }, 1, {0, 0, 0}, 0},
        {"LTGRAY_BRUSH", [](EmfWriter& w) { w.selectObject(0x80000001u); }, 0, {192, 192, 192}, 0},
        {"a brush body cut short fails",
         [](EmfWriter& w) { w.record(39, Body().u32(1).u32(2).colour(1, 2, 3)).selectObject(1); }, 0,
         {255, 255, 255}, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter writer;
        c.records(writer);
        walkThen(
            writer.finish(),
            [&](const EmfSource& s, const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, c.failedCalls);
                EXPECT_EQ(s.state.saved.brushStyle, c.style);
                EXPECT_EQ(s.state.saved.brushColor.red, c.colour.red);
                EXPECT_EQ(s.state.saved.brushColor.green, c.colour.green);
                EXPECT_EQ(s.state.saved.brushColor.blue, c.colour.blue);
                EXPECT_EQ(s.state.saved.brushHatch, c.hatch);
                EXPECT_EQ(s.state.fillAttrDirty, c.failedCalls == 0 ? 1u : 0u);
                EXPECT_EQ(s.state.lineAttrDirty, 0u);
            },
            clearDirtyFlags);
    }
}

TEST(Selection, Fonts) {
    enum class System { Default, NoTable, NoSlot, Chinese };
    struct Case {
        const char* name;
        Records records;
        System system;
        std::string face;
        u8 charSet;
        i32 height = 0, width = 0, weight = 0;
        u8 pitchAndFamily = 0;
        std::size_t failedCalls = 0;
    };
    FontFields arial;
    arial.height = -12;
    arial.weight = 700;
    arial.italic = 1;
    arial.charSet = 2;
    arial.pitchAndFamily = 0x22;
    arial.faceName = u"Arial";
    FontFields longName;
    longName.faceName = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";  // 40 characters
    FontFields wide;
    wide.faceName = u"\u0141\u00E9x";
    FontFields defaultCharset;
    defaultCharset.charSet = 1;
    defaultCharset.faceName = u"Any";
    const Case cases[] = {
        {"the logical font", [&](EmfWriter& w) { w.createFont(1, arial).selectObject(1); }, System::Default, "Arial", 2,
         -12, 0, 700, 0x22},
        {"a 40-character face keeps 31", [&](EmfWriter& w) { w.createFont(1, longName).selectObject(1); },
         System::Default, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcde", 0, 0, 0, 400},
        {"characters keep their low byte", [&](EmfWriter& w) { w.createFont(1, wide).selectObject(1); },
         System::Default, "A\xE9x", 0, 0, 0, 400},
        {"DEFAULT_CHARSET takes the system font's", [&](EmfWriter& w) { w.createFont(1, defaultCharset).selectObject(1); },
         System::Default, "Any", 0, 0, 0, 400},
        {"DEFAULT_CHARSET takes the byte the system's font fills in",
         [&](EmfWriter& w) { w.createFont(1, defaultCharset).selectObject(1); }, System::Chinese, "Any", 0x86, 0, 0,
         400},
        {"a stored charset other than DEFAULT_CHARSET stays", [&](EmfWriter& w) { w.createFont(1, arial).selectObject(1); },
         System::Chinese, "Arial", 2, -12, 0, 700, 0x22},
        {"DEFAULT_CHARSET without a system table", [&](EmfWriter& w) { w.createFont(1, defaultCharset).selectObject(1); },
         System::NoTable, "Any", 1, 0, 0, 400},
        {"DEFAULT_CHARSET without the default-font slot",
         [&](EmfWriter& w) { w.createFont(1, defaultCharset).selectObject(1); }, System::NoSlot, "Any", 1, 0, 0, 400},
        {"SYSTEM_FONT", [](EmfWriter& w) { w.selectObject(0x8000000Du); }, System::Default, "System", 0, 16, 7, 700,
         0x21},
        {"OEM_FIXED_FONT", [](EmfWriter& w) { w.selectObject(0x8000000Au); }, System::Default, "Terminal", 255, 10, 8,
         400, 0x30},
        {"a font body cut short fails", [](EmfWriter& w) { w.record(82, Body().u32(1).zeros(300)).selectObject(1); },
         System::Default, "Times", 0, 0, 0, 0, 0x12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter writer;
        c.records(writer);
        walkThen(
            writer.finish(),
            [&](const EmfSource& s, const Walk& walk) {
                const LogFontA& f = s.state.saved.logFont;
                EXPECT_EQ(walk.failedCalls, c.failedCalls);
                EXPECT_EQ(std::string(f.lfFaceName), c.face);
                EXPECT_EQ(f.lfFaceName[31], '\0');
                EXPECT_EQ(f.lfCharSet, c.charSet);
                EXPECT_EQ(f.lfHeight, c.height);
                EXPECT_EQ(f.lfWidth, c.width);
                EXPECT_EQ(f.lfWeight, c.weight);
                EXPECT_EQ(f.lfPitchAndFamily, c.pitchAndFamily);
                EXPECT_EQ(s.state.textAttrDirty, c.failedCalls == 0 ? 1u : 0u);
                EXPECT_EQ(s.state.lineAttrDirty, 0u);
            },
            [&](StandaloneHost& host, EmfSource& s) {
                clearDirtyFlags(host, s);
                if (c.system == System::NoTable) s.head.system = nullptr;
                if (c.system == System::NoSlot) host.system()->defaultFont = nullptr;
                if (c.system == System::Chinese) {
                    host.system()->defaultFont = [](SystemServices*, LogFontA* font) {
                        *font = LogFontA{};
                        font->lfCharSet = 0x86;
                        font->lfWeight = 900;
                    };
                }
            });
    }
    // Italic and the other flag bytes come across as stored.
    EmfWriter writer;
    writer.createFont(1, arial).selectObject(1);
    walkThen(writer.finish(), [](const EmfSource& s, const Walk&) { EXPECT_EQ(s.state.saved.logFont.lfItalic, 1); });
    // The narrow name is the low byte of each of the first 31 units, those after a NUL too.
    FontFields embedded;
    embedded.faceName = std::u16string(u"Ab\0C\u0144", 5);
    EmfWriter withNul;
    withNul.createFont(1, embedded).selectObject(1);
    walkThen(withNul.finish(), [](const EmfSource& s, const Walk&) {
        const char* name = s.state.saved.logFont.lfFaceName;
        EXPECT_EQ(std::string(name, name + 6), std::string("Ab\0C\x44\0", 6));
    });
}

TEST(Selection, NothingIsSelectedFromWhatCannotBe) {
    const Records cases[] = {
        [](EmfWriter& w) { w.createPen(1, 0, 5, 255, 0, 0).deleteObject(1).selectObject(1); },
        [](EmfWriter& w) { w.selectObject(4); },
        [](EmfWriter& w) { w.selectObject(0x80000009u); },
        [](EmfWriter& w) { w.selectObject(0x80000012u); },
        [](EmfWriter& w) { w.selectObject(0x8000000Fu); },
        [](EmfWriter& w) { w.record(49, Body().u32(1).u16(0x300).u16(0)).selectObject(1); },
        [](EmfWriter& w) { w.record(99, Body().u32(1).zeros(20)).selectObject(1); },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        EmfWriter writer;
        cases[i](writer);
        walkThen(
            writer.finish(),
            [](const EmfSource& s, const Walk& walk) {
                EXPECT_EQ(walk.failedCalls, 0u);
                EXPECT_EQ(s.state.saved.penWidth, 1);
                EXPECT_EQ(s.state.saved.brushColor.red, 255);
                EXPECT_EQ(s.state.lineAttrDirty, 0u);
                EXPECT_EQ(s.state.fillAttrDirty, 0u);
                EXPECT_EQ(s.state.textAttrDirty, 0u);
            },
            clearDirtyFlags);
    }
    // A select record without a whole index fails.
    EmfWriter writer;
    writer.record(37, Body().u16(1));
    walkThen(writer.finish(), [](const EmfSource&, const Walk& walk) { EXPECT_EQ(walk.failedCalls, 1u); });
}

TEST(Selection, TheReaderFieldsAreBackAfterASelection) {
    // A record after the selection is read normally: the clip lands where it should.
    EmfWriter writer;
    writer.createPen(1, 0, 2, 0, 0, 0).selectObject(1).intersectClip(1, 2, 3, 4);
    walkThen(writer.finish(), [](const EmfSource& s, const Walk& walk) {
        EXPECT_EQ(walk.failedCalls, 0u);
        EXPECT_EQ(walk.lines(), (std::vector<std::string>{"GO_CLIP", "GO_CLIP", "GO_END"}));
        EXPECT_EQ(s.state.saved.penWidth, 2);
    });
}

}  // namespace
}  // namespace emfsrc::test
