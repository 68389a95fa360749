// EMR_GRADIENTFILL for hosts that ask for smooth gradients: one GO_LINEAR_GRADIENT per
// rectangle, one GO_TRIANGLE_GRADIENT per triangle, and what a file's gradients may make.
#include <algorithm>
#include <cmath>

#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {

std::size_t countStarting(const Lines& lines, const std::string& start) {
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(),
                                                  [&](const std::string& l) { return l.rfind(start, 0) == 0; }));
}

TEST(SmoothGradients, EachItemIsOneObjectThatKeepsTheFillAttributes) {
    struct Case {
        const char* name;
        std::uint32_t mode;
        std::vector<GradientPoint> vertices;
        std::vector<std::uint32_t> indices;
        Lines objects;
    };
    const Case cases[] = {
        {"horizontal: the colour runs along x",
         0, {{10, 20, {255, 0, 0}}, {110, 60, {0, 0, 255}}}, {0, 1},
         {"GO_LINEAR_GRADIENT from=" + at(10, 20) + " to=" + at(110, 20) + " colour0=[255, 0, 0] colour1=[0, 0, 255] "
          "corners=[" + at(10, 20) + ", " + at(110, 20) + ", " + at(110, 60) + ", " + at(10, 60) + "]"}},
        {"vertical: along y",
         1, {{10, 20, {0, 0, 0}}, {110, 60, {255, 255, 255}}}, {0, 1},
         {"GO_LINEAR_GRADIENT from=" + at(10, 20) + " to=" + at(10, 60) + " colour0=[0, 0, 0] colour1=[255, 255, 255] "
          "corners=[" + at(10, 20) + ", " + at(110, 20) + ", " + at(110, 60) + ", " + at(10, 60) + "]"}},
        {"one colour: no length",
         0, {{0, 0, {9, 9, 9}}, {50, 50, {9, 9, 9}}}, {0, 1},
         {"GO_LINEAR_GRADIENT from=" + at(0, 0) + " to=" + at(0, 0) + " colour0=[9, 9, 9] colour1=[9, 9, 9] "
          "corners=[" + at(0, 0) + ", " + at(50, 0) + ", " + at(50, 50) + ", " + at(0, 50) + "]"}},
        {"triangles, a bad index left out",
         2, {{0, 0, {255, 0, 0}}, {100, 0, {0, 255, 0}}, {0, 100, {0, 0, 255}}}, {0, 1, 2, 0, 1, 7, 2, 1, 0},
         {"GO_TRIANGLE_GRADIENT points=[" + at(0, 0) + ", " + at(100, 0) + ", " + at(0, 100) +
              "] colours=[[255, 0, 0], [0, 255, 0], [0, 0, 255]]",
          "GO_TRIANGLE_GRADIENT points=[" + at(0, 100) + ", " + at(100, 0) + ", " + at(0, 0) +
              "] colours=[[0, 0, 255], [0, 255, 0], [255, 0, 0]]"}},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
        gradient(w, c.mode, c.vertices, c.indices).boxRecord(EMR_RECTANGLE, 0, 0, 5, 5);
        // The rectangles around it keep the selected pen and brush: no attribute object between.
        const std::string rect = "GO_RECT left=0 top=950 right=5 bottom=945";
        Lines expected = {kDefaultFillAttr, rect};
        expected.insert(expected.end(), c.objects.begin(), c.objects.end());
        expected.insert(expected.end(), {rect, "GO_END"});
        EXPECT_EQ(traceOf(w.finish(), EMFSRC_EXT_GRADIENTS), expected) << c.name;
    }
}

// from + t · (to - from) for the t where the colour is colour1: the gradient's direction must be
// square to the sides along which the colour holds, and reach the far side.
TEST(SmoothGradients, ASheardRectangleKeepsItsColourAlongItsSides) {
    EmfWriter w;
    // x' = x + y/2: the rectangle's vertical sides lean.
    w.setWorldTransform(1, 0, 0.5f, 1, 0, 0);
    gradient(w, 0, {{0, 0, {0, 0, 0}}, {200, 100, {255, 255, 255}}}, {0, 1});
    const Lines trace = traceOf(w.finish(), EMFSRC_EXT_GRADIENTS);
    ASSERT_EQ(trace.size(), 2u);
    int fx, fy, tx, ty;
    int c[4][2];
    ASSERT_EQ(std::sscanf(trace[0].c_str(),
                          "GO_LINEAR_GRADIENT from=[%d, %d] to=[%d, %d] colour0=[0, 0, 0] colour1=[255, 255, 255] "
                          "corners=[[%d, %d], [%d, %d], [%d, %d], [%d, %d]]",
                          &fx, &fy, &tx, &ty, &c[0][0], &c[0][1], &c[1][0], &c[1][1], &c[2][0], &c[2][1], &c[3][0],
                          &c[3][1]),
              12)
        << trace[0];
    const double dx = tx - fx, dy = ty - fy;
    // The leaning side from corner 0 to corner 3 is square to the direction.
    const double sideX = c[3][0] - c[0][0], sideY = c[3][1] - c[0][1];
    EXPECT_NEAR((dx * sideX + dy * sideY) / std::hypot(sideX, sideY), 0, 1.5) << trace[0];
    // Corner 1, on the far side, is one whole gradient along.
    const double reach = ((c[1][0] - fx) * dx + (c[1][1] - fy) * dy) / (dx * dx + dy * dy);
    EXPECT_NEAR(reach, 1, 0.02) << trace[0];
}

// A file's gradient pieces are bounded by its size, however the records divide them: 1024 to
// start with and one for each 8 bytes. Before, each record could make 4096.
TEST(SmoothGradients, ManySmallRecordsMakePiecesInProportionToTheirBytes) {
    const std::size_t records = 400;
    EmfWriter w;
    for (std::size_t i = 0; i < records; ++i) {
        gradient(w, 2, {{0, 0, {255, 0, 0}}, {600, 0, {0, 255, 0}}, {0, 600, {0, 0, 255}}}, {0, 1, 2});
    }
    const std::vector<std::uint8_t> bytes = w.finish();
    const std::size_t allowed = 1024 + bytes.size() / 8;
    const Lines base = traceOf(bytes);
    EXPECT_LE(countStarting(base, "GO_POLYGON"), allowed);
    // The first record still gets its whole share of pieces.
    EXPECT_GE(countStarting(base, "GO_POLYGON"), 1024u);
    // Smooth gradients cost one piece a triangle: every record is drawn.
    EXPECT_EQ(countStarting(traceOf(bytes, EMFSRC_EXT_GRADIENTS), "GO_TRIANGLE_GRADIENT"), records);
}

}  // namespace
}  // namespace emfsrc::test
