// Text records through the reader to SVG: decoded characters by code page, symbol fonts, escaping, clips, turns.
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "svg/reader_svg.h"
#include "tests/support/text_records.h"
#include "tests/svg/svg_of.h"
#include "tests/svg/xml_check.h"

namespace emfsrc {
namespace {

using test::EmfWriter;
using test::FontFields;

// Every test here builds a metafile with EmfWriter and passes it through this function, which
// reads it on a fresh host and returns the document. The limit of 10000 reader calls is far above
// what these few records need.
std::string svgOf(const std::vector<std::uint8_t>& bytes) {
    return test::svgOf(bytes, 10000);
}

// The content of every <text> element, in order.
std::vector<std::string> textsOf(const std::string& svg) {
    std::vector<std::string> out;
    // Each search resumes one character after the last hit, and the content runs from the end of
    // the opening tag to the closing tag. Entities stay as written, so expected strings must hold
    // the escaped form.
    for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
        std::size_t open = svg.find('>', at) + 1;
        out.push_back(svg.substr(open, svg.find("</text>", open) - open));
    }
    return out;
}

FontFields fontWith(std::uint8_t charSet, const std::u16string& face = u"Arial") {
    FontFields f;
    // The negative height comes out as the positive font-size, 20 in the document.
    f.height = -20;
    f.charSet = charSet;
    f.faceName = face;
    return f;
}

TEST(SvgText, AnsiTextIsReadInTheCodePageOfItsCharacterSet) {
    struct Case {
        const char* name;
        std::uint8_t charSet;
        std::string bytes;
        std::string utf8;
    };
    // Bytes that do not form a character become U+FFFD (EF BF BD) and the text goes on after them.
    // The symbol case maps each byte into the private-use range by adding 0xF000: 0x61 gives
    // U+F061 and 0xB7 gives U+F0B7. Where a literal is split, as in "\x80" "b", the split keeps
    // the hex escape from swallowing the letter b.
    const Case cases[] = {
        {"Windows-1252", 0, "caf\xE9 \x80", "caf\xC3\xA9 \xE2\x82\xAC"},
        {"Cyrillic", 204, "\xCF\xF0\xE8", "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"Greek", 161, "\xC5\xEB", "\xCE\x95\xCE\xBB"},
        {"Central European", 238, "\xB9", "\xC4\x85"},
        {"Shift-JIS", 128, "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC"},
        {"GB2312", 134, "\xD6\xD0", "\xE4\xB8\xAD"},
        {"Big5", 136, "\xA4\xA4", "\xE4\xB8\xAD"},
        {"Hangul", 129, "\xC7\xD1", "\xED\x95\x9C"},
        {"Thai", 222, "\xA1", "\xE0\xB8\x81"},
        {"a lead byte without its trail", 128, "a\x93", "a\xEF\xBF\xBD"},
        {"a byte no character starts with", 128, "\x80" "b", "\xEF\xBF\xBD" "b"},
        {"symbol glyphs in the private-use range", 2, "a\xB7", "\xEF\x81\xA1\xEF\x82\xB7"},
        {"escaped and without control characters", 0, "<a&\"b\">\t\x01", "&lt;a&amp;&quot;b&quot;&gt;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EmfWriter w;
        w.createFont(1, fontWith(c.charSet)).selectObject(1);
        test::extTextOut(w, test::ansiText(10, 10, c.bytes));
        const std::string svg = svgOf(w.finish());
        EXPECT_EQ(test::xmlProblem(svg), "");
        EXPECT_EQ(textsOf(svg), (std::vector<std::string>{c.utf8}));
    }
}

TEST(SvgText, WideTextIsUtf16) {
    EmfWriter w;
    // U+4E2D, U+1F600 as a surrogate pair, a lone surrogate, a control character.
    test::extTextOut(w, test::wideText(10, 10, u"\u4E2D\U0001F600\xD800\x0007z"));
    // A symbol font's wide characters below U+0100 are its glyphs too.
    w.createFont(1, fontWith(2, u"Symbol")).selectObject(1);
    // The plain letter a and U+F062 name glyphs 0x61 and 0x62 of the font, so both spellings must
    // lead to the same kind of result: alpha and beta here, U+F061 and U+F062 for Wingdings below.
    test::extTextOut(w, test::wideText(10, 10, u"a\uF062"));
    w.createFont(2, fontWith(2, u"Wingdings")).selectObject(2);
    test::extTextOut(w, test::wideText(10, 10, u"a\uF062"));
    const std::string svg = svgOf(w.finish());
    // The Symbol font's glyphs have Unicode characters (alpha, beta); another symbol font's stay
    // in the private-use range.
    EXPECT_EQ(textsOf(svg), (std::vector<std::string>{"\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBDz",
                                                       "\xCE\xB1\xCE\xB2", "\xEF\x81\xA1\xEF\x81\xA2"}));
}

TEST(SvgText, FontsTurnsAndDecorations) {
    EmfWriter w;
    FontFields f = fontWith(0, u"Courier New");
    f.pitchAndFamily = 0x31;
    f.escapement = 900;
    f.underline = f.strikeOut = 1;
    f.weight = 700;
    // Of the two alignment values joined here, one has to come out as text-anchor="middle" and the
    // other as y="0".
    test::setTextAlign(w.createFont(1, f).selectObject(1), 0x18 | 0x06);
    test::extTextOut(w, test::ansiText(100, 50, "up"));
    const std::string svg = svgOf(w.finish());
    const std::size_t at = svg.find("<text");
    ASSERT_NE(at, std::string::npos);
    const std::string element = svg.substr(at, svg.find('>', at) - at);
    // The page is 950 units high and its y axis points up in the document, so y = 50 becomes 950 -
    // 50 = 900. The escapement of 900 tenths of a degree becomes 90 degrees, and scale(1 -1)
    // undoes the page's flip for the letters.
    EXPECT_NE(element.find("transform=\"translate(100 900) rotate(90) scale(1 -1)\""), std::string::npos) << element;
    EXPECT_NE(element.find("font-size=\"20\" font-family=\"'Courier New', monospace\" font-weight=\"bold\""),
              std::string::npos)
        << element;
    EXPECT_NE(element.find("text-decoration=\"underline line-through\""), std::string::npos) << element;
    EXPECT_NE(element.find("text-anchor=\"middle\""), std::string::npos) << element;
    EXPECT_NE(element.find("y=\"0\""), std::string::npos) << element;  // baseline alignment
}

TEST(SvgText, ATextClipHoldsForItsItemOnly) {
    EmfWriter w;
    w.createFont(1, fontWith(0)).selectObject(1);
    // The third advance, 100, is far wider than the others, so the writer starts a new run after
    // it: the item arrives as "abc" and "d".
    test::TextItemSpec clipped = test::ansiText(10, 10, "abcd", {5, 5, 100, 5});
    clipped.options = 4;  // ETO_CLIPPED
    clipped.left = 0, clipped.top = 0, clipped.right = 200, clipped.bottom = 40;
    test::extTextOut(w, clipped);                          // two runs, both inside the rectangle
    test::extTextOut(w, test::ansiText(300, 300, "far"));  // a later item, outside it
    test::extTextOut(w, clipped);
    w.poly16(EMR_POLYLINE16, {{1, 1}, {2, 2}});              // ends the item
    test::extTextOut(w, test::ansiText(20, 20, "near"));   // inside the old rectangle, not clipped
    const std::string svg = svgOf(w.finish());
    EXPECT_EQ(test::xmlProblem(svg), "");
    EXPECT_EQ(textsOf(svg), (std::vector<std::string>{"abc", "d", "far", "abc", "d", "near"}));
    std::size_t clipUses = 0;
    for (std::size_t at = svg.find("<g clip-path=\"url(#textclip"); at != std::string::npos;
         at = svg.find("<g clip-path=\"url(#textclip", at + 1)) {
        ++clipUses;
    }
    // Two clipped items of two runs each give four uses, while each item needs only one
    // definition; hence textclip1 and textclip2 but no textclip3.
    EXPECT_EQ(clipUses, 4u);
    // The rectangle reaches from 0 to 40 downwards, so with the axis turned up its lower edge is
    // at 950 - 40 = 910.
    EXPECT_NE(svg.find("<clipPath id=\"textclip1\"><rect x=\"0\" y=\"910\" width=\"200\" height=\"40\"/>"),
              std::string::npos);
    EXPECT_NE(svg.find("<clipPath id=\"textclip2\">"), std::string::npos);
    EXPECT_EQ(svg.find("<clipPath id=\"textclip3\">"), std::string::npos);
}

}  // namespace
}  // namespace emfsrc
