// The selected font and the text alignment as the realised font and the runs show them.
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "module/instance/emf_source.h"
#include "tests/support/reader_internals.h"
#include "tests/text/text_test_support.h"

namespace emfsrc::test {
namespace {

// Draws one text item, then `records`, then another: the second item's GO_TEXT_ATTR (when the
// records made one due) shows what they selected. `before` may change the host or the instance
// once the reader has started. Gives every GO_TEXT_ATTR and the calls that failed.
struct Realised {
    std::vector<FontSeen> fonts;
    std::size_t failedCalls = 0;
};

Realised realisedAfter(const Records& records,
                       const std::function<void(StandaloneHost&, EmfSource&)>& before = {}) {
    EmfWriter w;
    extTextOut(w, ansiText(0, 0, "a"));
    records(w);
    extTextOut(w, ansiText(0, 0, "b"));
    Realised realised;
    StandaloneHost host;
    {
        auto reader = Reader::openBuffer(host, w.finish(), nullptr);
        EXPECT_TRUE(reader);
        if (!reader) return realised;
        if (before) before(host, *ReaderInternals::source(*reader));
        for (const ObjectPtr& o : reader->readAll(10000, &realised.failedCalls)) {
            if (objectType(o.get()) != GO_TEXT_ATTR) continue;
            FontSeen f;
            f.attr = *payloadAs<GoTextAttr>(o.get());
            f.font = *f.attr.font;
            f.attr.font = nullptr;
            realised.fonts.push_back(f);
        }
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return realised;
}

TEST(SelectedFont, WhatTheRealisedFontCarries) {
    enum class System { Default, NoTable, NoSlot, Chinese };
    struct Case {
        const char* name;
        Records records;
        System system;
        std::string face;
        u8 charSet;
        i32 height = 0;  // realised under the default mapping, which turns y over: |trunc(-lfHeight + 0.5)|
        i32 width = 0, weight = 0;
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
         12, 0, 700, 0x22},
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
         System::Chinese, "Arial", 2, 12, 0, 700, 0x22},
        {"DEFAULT_CHARSET without a system table", [&](EmfWriter& w) { w.createFont(1, defaultCharset).selectObject(1); },
         System::NoTable, "Any", 1, 0, 0, 400},
        {"DEFAULT_CHARSET without the default-font slot",
         [&](EmfWriter& w) { w.createFont(1, defaultCharset).selectObject(1); }, System::NoSlot, "Any", 1, 0, 0, 400},
        {"SYSTEM_FONT", [](EmfWriter& w) { w.selectObject(0x8000000Du); }, System::Default, "System", 0, 15, 7, 700,
         0x21},
        {"OEM_FIXED_FONT", [](EmfWriter& w) { w.selectObject(0x8000000Au); }, System::Default, "Terminal", 255, 9, 8,
         400, 0x30},
        {"the LOGFONTW alone, a 104-byte record", [&](EmfWriter& w) { w.createFont(1, arial, 96).selectObject(1); },
         System::Default, "Arial", 2, 12, 0, 700, 0x22},
        {"a font body shorter than a LOGFONTW fails and selects nothing",
         [](EmfWriter& w) { w.record(82, Body().u32(1).zeros(91)).selectObject(1); }, System::Default, "Times", 0, 0,
         0, 0, 0x12, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Realised r = realisedAfter(c.records, [&](StandaloneHost& host, EmfSource& s) {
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
        EXPECT_EQ(r.failedCalls, c.failedCalls);
        // A selection makes the font due again; a failed one leaves the first realisation alone.
        ASSERT_EQ(r.fonts.size(), c.failedCalls == 0 ? 2u : 1u);
        const FontDescription& d = r.fonts.back().font;
        const LogFontA& f = d.logFont;
        EXPECT_EQ(std::string(d.faceName), c.face);
        EXPECT_EQ(std::string(f.lfFaceName), c.face);
        EXPECT_EQ(f.lfFaceName[31], '\0');
        EXPECT_EQ(f.lfCharSet, c.charSet);
        EXPECT_EQ(-f.lfHeight, c.height);
        EXPECT_EQ(f.lfWidth, c.width);
        EXPECT_EQ(f.lfWeight, c.weight);
        EXPECT_EQ(f.lfPitchAndFamily, c.pitchAndFamily);
    }
    // Italic and the other flag bytes come across as stored.
    Realised italic = realisedAfter([&](EmfWriter& w) { w.createFont(1, arial).selectObject(1); });
    ASSERT_EQ(italic.fonts.size(), 2u);
    EXPECT_EQ(italic.fonts[1].font.logFont.lfItalic, 1);
    EXPECT_EQ(italic.fonts[1].font.italic, 1u);
    // The narrow name is the low byte of each of the first 31 units, those after a NUL too; the
    // description's own name stops at the NUL.
    FontFields embedded;
    embedded.faceName = std::u16string(u"Ab\0C\u0144", 5);
    Realised named = realisedAfter([&](EmfWriter& w) { w.createFont(1, embedded).selectObject(1); });
    ASSERT_EQ(named.fonts.size(), 2u);
    const char* name = named.fonts[1].font.logFont.lfFaceName;
    EXPECT_EQ(std::string(name, name + 6), std::string("Ab\0C\x44\0", 6));
    EXPECT_EQ(std::string(named.fonts[1].font.faceName, 6), std::string("Ab\0\0\0\0", 6));
}

TEST(SelectedFont, TextAlignment) {
    // EMR_SETTEXTALIGN keeps the alignment and the update-current-position bit: the run is
    // placed at the current position, not at its reference point.
    TextSeen seen = textOf([](EmfWriter& w) {
        setTextAlign(w, 0x19).moveTo(7, 8);
        extTextOut(w, ansiText(100, 200, "a"));
    });
    EXPECT_EQ(seen.failedCalls, 0u);
    ASSERT_EQ(seen.fonts.size(), 1u);
    EXPECT_EQ(seen.fonts[0].attr.horizontalAlign, 1u);
    EXPECT_EQ(seen.fonts[0].attr.verticalAlign, 4u);
    ASSERT_EQ(seen.runs.size(), 1u);
    EXPECT_EQ(str(seen.runs[0].at), str(out(7, 8)));
    // A restore makes the text attributes due; pens, brushes and the other attribute records
    // leave them.
    struct Case {
        Records records;
        std::size_t realisations;
    };
    const Case cases[] = {
        {[](EmfWriter& w) { w.saveDC().restoreDC(); }, 2},
        {[](EmfWriter& w) { w.setBkColor(1, 2, 3).setU32Record(20, 7).selectObject(0x80000007u); }, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(realisedAfter(c.records).fonts.size(), c.realisations);
}

}  // namespace
}  // namespace emfsrc::test
