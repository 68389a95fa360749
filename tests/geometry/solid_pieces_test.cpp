// EMR_SETPIXELV and EMR_GRADIENTFILL: solid polygons without outline, and their fill attributes.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {

// Draws single pixels and gradients into metafiles and checks the polygons and fill attributes
// that come out. Each test writes records into an EmfWriter, hands the finished bytes to traceOf
// and judges the text lines it returns. Exact output is compared with solidFill, bulk output is
// counted by prefix, and gradient output goes through piecesOf, which turns lines into numbers.
// Line order matters, since one fill attribute line serves the polygons after it until the next.
EmfWriter& setPixel(EmfWriter& w, int x, int y, ColourInts c) {
    return w.record(EMR_SETPIXELV, Body().point(x, y).colour(static_cast<std::uint8_t>(c.r),
                                                             static_cast<std::uint8_t>(c.g),
                                                             static_cast<std::uint8_t>(c.b)));
}

// Compared as a whole string, so field order and spacing count. With no outline, the style, width
// and flag are 0 and the outline colour repeats the fill colour.
std::string solidFill(ColourInts c) {
    std::string colour = "[" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + "]";
    return "GO_FILL_ATTR outlineStyle=0 outlineWidth=0 outlineColour=" + colour +
           " outlined=0 fillCode=1 fillColour=" + colour + " backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";
}

std::size_t countStarting(const Lines& lines, const std::string& start) {
    // rfind from position 0 can match only at the start, so the same text later in a line does not
    // count.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                  [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

TEST(SetPixel, OneSolidSquareAndThePenAndBrushComeBack) {
    EmfWriter w;
    setPixel(w, 10, 20, {255, 0, 0}).boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
    // Logical y 20 lands at 950 - 20 = 930, and the pixel reaches one unit right and one down, to
    // (11, 929). The second attribute line shows that the rectangle gets the default pen and
    // brush, not the pixel's colour.
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{solidFill({255, 0, 0}), "GO_POLYGON points=[[10, 930], [11, 930], [11, 929], [10, 929]]",
                     kDefaultFillAttr, "GO_RECT left=0 top=950 right=5 bottom=945", "GO_END"}));
}

TEST(SetPixel, RunsOfOneColourShareTheirFillAttributes) {
    struct Case {
        const char* name;
        int run;  // pixels of one colour before the colour changes
        std::size_t fills;
    };
    // 5400 pixels, as a picture drawn pixel by pixel has them.
    for (const Case& c : {Case{"one colour", 5400, 1}, Case{"runs of 100", 100, 54}, Case{"every pixel changes", 1, 5400}}) {
        EmfWriter w;
        for (int i = 0; i < 5400; ++i) {
            // Black and red alternate: with runs of 100, pixels 0-99 are black and 100-199 red,
            // making 5400 / 100 = 54 runs. What counts is changes of colour, not distinct colours.
            int colour = (i / c.run) % 2 ? 255 : 0;
            setPixel(w, i % 90, i / 90, {colour, 0, 0});
        }
        Lines trace = traceOf(w.finish());
        EXPECT_EQ(countStarting(trace, "GO_POLYGON"), 5400u) << c.name;
        EXPECT_EQ(countStarting(trace, "GO_FILL_ATTR"), c.fills) << c.name;
        EXPECT_EQ(countStarting(trace, "null"), 0u) << c.name;
    }
}

// The fill colours in order, and every polygon's vertices.
struct Pieces {
    // One entry per GO_FILL_ATTR line, so an index matches the same one in polygons only where
    // each polygon has its own fill.
    std::vector<ColourInts> colours;
    std::vector<std::vector<std::pair<int, int>>> polygons;
    std::size_t failed = 0;
};
Pieces piecesOf(const Lines& trace) {
    Pieces p;
    for (const std::string& line : trace) {
        if (line == "null") ++p.failed;
        if (line.rfind("GO_POLYGON", 0) == 0) p.polygons.push_back(verticesOf(line));
        std::size_t at = line.find("fillColour=[");
        if (line.rfind("GO_FILL_ATTR", 0) == 0 && at != std::string::npos) {
            ColourInts c{};
            std::sscanf(line.c_str() + at, "fillColour=[%d, %d, %d]", &c.r, &c.g, &c.b);
            p.colours.push_back(c);
        }
    }
    return p;
}

TEST(GradientFill, RectangleBandsStepByOneColourOrOneUnit) {
    struct Case {
        const char* name;
        std::uint32_t mode;
        ColourInts from, to;
        // The smaller of colour steps and units, but at least 1. With 255 steps over 100 units,
        // 100 bands differ by about 2.55 each, hence a maxStep of 3.
        std::size_t bands;
        int maxStep;  // between neighbouring bands: one colour step, or what one unit takes
    };
    // The rectangle (0, 0)-(100, 40) in logical units, one output unit each.
    const Case cases[] = {
        {"horizontal, 255 steps over 100 units: one band per unit", 0, {0, 0, 0}, {255, 0, 0}, 100, 3},
        {"horizontal, 10 steps: one band per step", 0, {0, 0, 0}, {0, 0, 10}, 10, 1},
        {"vertical, 255 steps over 40 units", 1, {0, 255, 0}, {0, 0, 0}, 40, 7},
        {"one colour: one band", 0, {7, 7, 7}, {7, 7, 7}, 1, 0},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        gradient(w, c.mode, {{0, 0, c.from}, {100, 40, c.to}}, {0, 1});
        Pieces p = piecesOf(traceOf(w.finish()));
        // Both sizes must hold before going on, because the loop indexes both lists up to c.bands.
        ASSERT_EQ(p.polygons.size(), c.bands) << c.name;
        ASSERT_EQ(p.colours.size(), c.bands) << c.name;
        // The bands tile the rectangle: each starts where the one before it ended.
        bool horizontal = c.mode == 0;
        for (std::size_t i = 0; i < c.bands; ++i) {
            ASSERT_EQ(p.polygons[i].size(), 4u);
            // Horizontal bands run from vertex 0 to vertex 1, vertical ones from vertex 0 to
            // vertex 3. Page y is turned over, so the latter go from 950 down to 950 - 40 = 910.
            int start = horizontal ? p.polygons[i][0].first : p.polygons[i][0].second;
            int end = horizontal ? p.polygons[i][1].first : p.polygons[i][3].second;
            if (i == 0) {
                EXPECT_EQ(start, horizontal ? 0 : 950) << c.name;
            }
            if (i + 1 == c.bands) {
                EXPECT_EQ(end, horizontal ? 100 : 910) << c.name;
            }
            if (i > 0) {
                int previousEnd = horizontal ? p.polygons[i - 1][1].first : p.polygons[i - 1][3].second;
                EXPECT_EQ(start, previousEnd) << c.name << " band " << i;
                const ColourInts& a = p.colours[i - 1];
                const ColourInts& b = p.colours[i];
                int step = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
                EXPECT_LE(step, c.maxStep) << c.name << " band " << i;
            }
        }
    }
}

TEST(GradientFill, TrianglesAreCutIntoFlatTrianglesWithinTheBudget) {
    struct Case {
        const char* name;
        ColourInts a, b, c;
        // Cutting each side into n parts gives n x n triangles, so the limit of 32 parts yields
        // 1024.
        std::size_t triangles;
    };
    // The triangle (0, 0), (100, 0), (0, 100).
    const Case cases[] = {
        {"16 steps: 16 x 16 triangles", {0, 0, 0}, {16, 0, 0}, {0, 16, 0}, 256},
        {"255 steps over 141 units: at most 32 x 32, a small file's allowance", {0, 0, 0}, {255, 0, 0}, {0, 0, 255}, 1024},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        gradient(w, 2, {{0, 0, c.a}, {100, 0, c.b}, {0, 100, c.c}}, {0, 1, 2});
        Pieces p = piecesOf(traceOf(w.finish()));
        EXPECT_EQ(p.polygons.size(), c.triangles) << c.name;
        for (const auto& polygon : p.polygons) EXPECT_EQ(polygon.size(), 3u) << c.name;
    }
}

TEST(GradientFill, BudgetBadIndicesAndShortRecords) {
    // Three rectangles of 1000 bands each share 4096 polygons.
    EmfWriter many;
    gradient(many, 0, {{0, 0, {0, 0, 0}}, {1000, 10, {255, 255, 255}}}, {0, 1, 0, 1, 0, 1});
    Pieces shared = piecesOf(traceOf(many.finish()));
    EXPECT_LE(shared.polygons.size(), 4096u);
    // 765 is one band per colour step in three rectangles, so sharing the limit must not push the
    // total below that.
    EXPECT_GE(shared.polygons.size(), 3u * 255u);

    // An item naming a vertex the record lacks is left out; the next one is drawn.
    EmfWriter bad;
    // The first pair names vertex 5, but only 0 and 1 exist. Both are black, so the second pair
    // gives a single band.
    gradient(bad, 0, {{0, 0, {0, 0, 0}}, {10, 10, {0, 0, 0}}}, {0, 5, 0, 1});
    Pieces one = piecesOf(traceOf(bad.finish()));
    EXPECT_EQ(one.polygons.size(), 1u);
    EXPECT_EQ(one.failed, 0u);

    // More vertices claimed than the record holds: refused, nothing drawn.
    EmfWriter shortRecord;
    // The 32 zero bytes hold two 16-byte vertices, against 1000000 claimed.
    shortRecord.record(EMR_GRADIENTFILL, Body().rect(0, 0, 0, 0).u32(1000000).u32(1).u32(0).zeros(32));
    Pieces none = piecesOf(traceOf(shortRecord.finish()));
    EXPECT_EQ(none.polygons.size(), 0u);
    EXPECT_EQ(none.failed, 1u);
}

}  // namespace
}  // namespace emfsrc::test
