// Pattern brushes in the SVG writer: each definition is written when the pattern arrives, and
// the writer keeps none of its pixels afterwards.
#include <sstream>

#include <gtest/gtest.h>

#include "standalone/reader.h"
#include "svg/reader_svg.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {
namespace {

std::size_t countOf(const std::string& s, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + what.size())) ++n;
    return n;
}

std::string svgOf(const std::vector<u8>& bytes) {
    StandaloneHost host;
    std::ostringstream out;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        EXPECT_TRUE(reader);
        if (!reader) return "";
        // Every object is destroyed right after the writer has seen it.
        const WalkCounts counts = writeSvg(*reader, out, 10000);
        EXPECT_EQ(counts.failedCalls, 0u);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out.str();
}

Body dibBrush(std::int32_t side) {
    Body dib;
    dib.dibInfoHeader(side, side, 24).zeros(std::size_t(side) * std::size_t(side) * 3);
    return dib;
}

Body monoBrush() {
    Body dib;
    dib.dibInfoHeader(8, 8, 1).colour(0, 0, 0).colour(255, 255, 255).zeros(32);
    return dib;
}

TEST(PatternArrival, EachDefinitionIsWrittenWhenItsPatternArrives) {
    // Three DIB brushes selected in turn, none of them used by a fill until the last: every
    // definition stands in the document before the one rectangle, once.
    EmfWriter w;
    for (u32 ih = 1; ih <= 3; ++ih) w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, ih, dibBrush(4), 40).selectObject(ih);
    w.boxRecord(EMR_RECTANGLE, 0, 0, 50, 50);
    const std::string svg = svgOf(w.finish());
    EXPECT_EQ(countOf(svg, "<pattern "), 3u);
    EXPECT_EQ(countOf(svg, "data:image/png"), 3u);
    const std::size_t figure = svg.find("<rect x=");
    ASSERT_NE(figure, std::string::npos) << svg;
    EXPECT_LT(svg.rfind("</pattern>"), figure);
    EXPECT_NE(svg.find("fill=\"url(#pattern3)\"", figure), std::string::npos) << svg;
}

TEST(PatternArrival, AMonochromePatternIsWrittenOnceWhateverColoursFillWithIt) {
    // Its pixels become one mask; each pair of colours adds only a small pattern over it.
    EmfWriter w;
    w.createPatternBrush(EMR_CREATEMONOBRUSH, 1, monoBrush(), 48).selectObject(1);
    for (std::uint8_t k = 0; k < 5; ++k) {
        w.setBkColor(k, 0, 0).boxRecord(EMR_RECTANGLE, 0, 0, 10 + k, 10 + k);
    }
    const std::string svg = svgOf(w.finish());
    EXPECT_EQ(countOf(svg, "<mask "), 1u);
    EXPECT_EQ(countOf(svg, "data:image/png"), 1u);
    EXPECT_EQ(countOf(svg, "mask=\"url(#patternmask1)\""), 5u) << svg;
}

}  // namespace
}  // namespace emfsrc::test
