// Metafiles through the reader and the SVG writer: the page's aspect, fill rules, caps and joins, pen widths.
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standalone/reader.h"
#include "svg/reader_svg.h"
#include "tests/support/emf_writer.h"
#include "tests/svg/styled_elements.h"
#include "tests/svg/svg_of.h"

namespace emfsrc::test {
namespace {

// The qualified call reaches the two-argument function of the enclosing namespace, while the tests
// below, calling with one argument and no qualifier, get this wrapper, so the same second argument
// applies to each of them.
std::string svgOf(const std::vector<std::uint8_t>& bytes) {
    return test::svgOf(bytes, 100000);
}

std::size_t countOf(const std::string& text, const std::string& what) {
    // The search resumes one character after each hit, not past its end, so overlapping matches
    // count separately: "aa" occurs twice in "aaa".
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// Every element of the document that starts with `start`, each up to its closing '>'.
std::vector<std::string> elementsStarting(const std::string& svg, const std::string& start) {
    std::vector<std::string> out;
    // Only the start tag is cut out, not the content or closing tag. The callers' trailing space
    // in `start` keeps "<svg " from matching a longer element name. A '>' inside an attribute
    // value would end the cut early.
    for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
        out.push_back(svg.substr(at, svg.find('>', at) - at + 1));
    }
    return out;
}

TEST(PageSvg, RootStretchesTheViewBoxOverThePage) {
    HeaderFields unequal;
    unequal.deviceCy = 480;  // pixels of 1/3.2 mm across, 1/2 mm down
    std::string svg = svgOf(EmfWriter(unequal).finish());
    auto roots = elementsStarting(svg, "<svg ");
    ASSERT_EQ(roots.size(), 1u);
    // The viewBox counts device pixels: 210 mm x 3.2 = 672 across and 297 mm x 2 = 594 down. Its
    // shape differs from the page's, so without "none" a viewer would scale both axes alike and
    // leave part of the page empty.
    EXPECT_NE(roots[0].find("width=\"210mm\" height=\"297mm\" viewBox=\"0 0 672 594\" preserveAspectRatio=\"none\""),
              std::string::npos)
        << roots[0];
}

TEST(PageSvg, WindingPolygonsFillNonzero) {
    // A five-pointed star drawn in one stroke crosses itself; WINDING fills its middle too.
    const std::initializer_list<std::pair<int, int>> star = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    struct Case {
        const char* name;
        std::vector<std::uint32_t> modes;
        std::size_t nonzero;
    };
    // Mode 1 is ALTERNATE and 2 is WINDING, applied in list order before the polygon. The last
    // case shows that a later mode replaces an earlier one.
    for (const Case& c : {Case{"ALTERNATE: the root's even-odd rule", {}, 0}, Case{"WINDING", {2}, 1},
                          Case{"WINDING, then ALTERNATE", {2, 1}, 0}}) {
        EmfWriter w;
        for (std::uint32_t m : c.modes) w.setU32Record(EMR_SETPOLYFILLMODE, m);
        w.poly16(EMR_POLYGON16, star);
        std::string svg = svgOf(w.finish());
        auto polygons = elementsStarting(svg, "<polygon ");
        ASSERT_EQ(polygons.size(), 1u) << c.name;
        EXPECT_EQ(countOf(polygons[0], "fill-rule=\"nonzero\""), c.nonzero) << c.name << ": " << polygons[0];
        // Counted over the whole document: the single even-odd rule is the root's, so an ALTERNATE
        // polygon inherits it and carries no fill-rule of its own.
        EXPECT_EQ(countOf(svg, "fill-rule=\"evenodd\""), 1u) << c.name;
    }
}

TEST(PageSvg, CapsAndJoinsByWidthAndPen) {
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> pen;
        const char* stroke;
    };
    // In the extended pens' style words 0x10000 is geometric, 0x200 a flat cap, 0x100 a square
    // cap, 0x2000 a mitre join and 0x1000 a bevel join. 0x11100 appears at widths 5 and 1 to show
    // that a one-unit pen ignores the caps and joins it asks for.
    const Case cases[] = {
        {"a one-unit pen: butt caps, round joins", [](EmfWriter& w) { w.createPen(1, 0, 1, 0, 0, 0).selectObject(1); },
         "stroke-width=\"1\" stroke-linecap=\"butt\" stroke-linejoin=\"round\""},
        {"a wide cosmetic-style pen: round", [](EmfWriter& w) { w.createPen(1, 0, 5, 0, 0, 0).selectObject(1); },
         "stroke-width=\"5\" stroke-linecap=\"round\" stroke-linejoin=\"round\""},
        {"geometric, flat caps, miter joins",
         [](EmfWriter& w) { w.extCreatePen(1, 0x12200, 5, 0, 0, 0).selectObject(1); },
         "stroke-width=\"5\" stroke-linecap=\"butt\" stroke-linejoin=\"miter\""},
        {"geometric, square caps, bevel joins",
         [](EmfWriter& w) { w.extCreatePen(1, 0x11100, 5, 0, 0, 0).selectObject(1); },
         "stroke-width=\"5\" stroke-linecap=\"square\" stroke-linejoin=\"bevel\""},
        {"geometric, one unit: butt caps, round joins",
         [](EmfWriter& w) { w.extCreatePen(1, 0x11100, 1, 0, 0, 0).selectObject(1); },
         "stroke-width=\"1\" stroke-linecap=\"butt\" stroke-linejoin=\"round\""},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        c.pen(w);
        w.poly16(EMR_POLYLINE16, {{0, 0}, {50, 50}, {100, 0}});
        auto lines = elementsStarting(svgOf(w.finish()), "<polyline ");
        ASSERT_EQ(lines.size(), 1u) << c.name;
        // The match is on one unbroken string, so the three attributes must stand side by side in
        // this order.
        EXPECT_NE(lines[0].find(c.stroke), std::string::npos) << c.name << ": " << lines[0];
    }
}

TEST(PageSvg, FortyOneUnitDashesStayApart) {
    // Dashes drawn as separate short lines: with butt caps each covers exactly its own length.
    EmfWriter w;
    // Dash i covers 4i to 4i + 2, leaving gaps of two units. Caps reaching half a unit past each
    // end would halve those gaps to one.
    for (int i = 0; i < 40; ++i) w.moveTo(i * 4, 10).lineTo(i * 4 + 2, 10);
    std::string svg = svgOf(w.finish());
    auto lines = styledElements(svg, "<polyline ");
    // One polyline per moveTo and lineTo pair: fewer would mean that separate dashes had been
    // joined.
    ASSERT_EQ(lines.size(), 40u);
    for (const std::string& line : lines) EXPECT_NE(line.find("stroke-linecap=\"butt\""), std::string::npos) << line;
}

TEST(PageSvg, PenWidthFollowsTheMappingOfEachFigure) {
    // A 10-unit pen; the second figure is drawn after the mapping halves the units, with no
    // attribute object between the two.
    EmfWriter w;
    w.createPen(1, 0, 10, 0, 0, 0).selectObject(1).poly16(EMR_POLYLINE16, {{0, 0}, {100, 0}});
    // Mode 8 is MM_ANISOTROPIC, set first because the fixed mapping modes ignore extents. A
    // viewport of 500 over a window of 1000 scales by 0.5, so the pen still selected goes from 10
    // to 5.
    w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, 500).poly16(EMR_POLYLINE16, {{0, 0}, {100, 0}});
    std::string svg = svgOf(w.finish());
    auto lines = elementsStarting(svg, "<polyline ");
    ASSERT_EQ(lines.size(), 2u);
    // The first figure keeps its full width, so the later mapping must not reach back to figures
    // already drawn.
    EXPECT_NE(lines[0].find("stroke-width=\"10\""), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("stroke-width=\"5\""), std::string::npos) << lines[1];
}

}  // namespace
}  // namespace emfsrc::test
