// `emfsrc svg` end to end: a drawing converted by the command and shown in headless Chromium.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

// These values go straight into pen and brush records. drawing() gathers the records into one
// metafile, shoot() turns that into a picture with the painter under test, and the test reads
// single pixels and shares of dark pixels from it.
constexpr std::uint32_t PS_SOLID = 0, PS_DASH = 1, PS_NULL = 5;
constexpr std::uint32_t BS_SOLID = 0, BS_HATCHED = 2, HS_CROSS = 4;

// Shapes of every kind on the screen page (screenPage).
std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    auto fillWith = [&w](std::uint32_t ih, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        w.createBrush(ih, BS_SOLID, r, g, b).selectObject(ih);
    };
    // The null pen stays selected until pen 8, so the filled shapes get no outline and the hatched
    // box is dark only where its hatch lines run.
    w.createPen(1, PS_NULL, 0, 0, 0, 0).selectObject(1);
    fillWith(2, 255, 0, 0);
    w.boxRecord(EMR_RECTANGLE, 50, 50, 250, 200);
    fillWith(3, 0, 0, 255);
    w.boxRecord(EMR_ELLIPSE, 300, 50, 500, 200);
    fillWith(4, 0, 160, 0);
    w.arcRecord(EMR_PIE, 550, 50, 750, 250, 750, 150, 650, 50);  // right ray to top ray
    fillWith(5, 255, 128, 0);
    w.arcRecord(EMR_CHORD, 800, 50, 980, 230, 980, 140, 800, 140);  // the upper half
    w.createBrush(6, BS_HATCHED, 0, 0, 0, HS_CROSS).selectObject(6);
    w.boxRecord(EMR_RECTANGLE, 50, 250, 250, 400);
    fillWith(7, 255, 0, 255);
    w.roundRect(750, 280, 980, 420, 120, 120);
    w.createPen(8, PS_DASH, 6, 0, 0, 0).selectObject(8);
    w.poly16(EMR_POLYLINE16, {{300, 300}, {700, 300}});
    w.createPen(9, PS_SOLID, 8, 128, 0, 128).selectObject(9);
    // The curve's midpoint is x = (50 + 3*50 + 3*350 + 350) / 8 = 200 and y = (600 + 3*450 + 3*450
    // + 600) / 8 = 487.5, which is where the test probes for the pen's colour.
    w.poly16(EMR_POLYBEZIER16, {{50, 600}, {50, 450}, {350, 450}, {350, 600}});
    w.selectObject(1);
    // The clip stays in force to the end, so it must come after every shape that needs the whole
    // page. It lies inside the last rectangle on all four sides, so the fill would show at the
    // outside probes if the clip were lost.
    w.intersectClip(400, 450, 600, 650);
    fillWith(10, 0, 100, 0);
    w.boxRecord(EMR_RECTANGLE, 350, 420, 700, 680);
    return w.finish();
}

class SvgRender : public RenderTest {
protected:
    // The colour at a logical point of the drawing, from a screenshot at one pixel per unit.
    const std::uint8_t* colourAt(const Screenshot& shot, int x, int y) const {
        // The scale is 0.997824 and the cast cuts off the fraction, so x = 890 reads pixel column
        // 888.
        return shot.at(static_cast<int>(x * scale_), static_cast<int>(y * scale_));
    }

    double scale_ = kPixelsPerUnit;
};

TEST_P(SvgRender, ChromiumShowsTheShapesWhereTheyBelong) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "drawing", shot));

    struct Probe {
        int x, y;
        int r, g, b;
        const char* what;
    };
    const Probe probes[] = {
        {150, 125, 255, 0, 0, "inside the red rectangle"},
        {270, 125, 255, 255, 255, "between rectangle and ellipse"},
        {400, 125, 0, 0, 255, "centre of the blue ellipse"},
        {305, 55, 255, 255, 255, "corner of the ellipse's box"},
        {700, 100, 0, 160, 0, "the pie's upper right quarter"},
        {600, 200, 255, 255, 255, "below left of the pie's centre"},
        {600, 100, 255, 255, 255, "above left of the pie's centre"},
        {890, 100, 255, 128, 0, "the chord's upper half"},
        {890, 180, 255, 255, 255, "below the chord"},
        {865, 350, 255, 0, 255, "centre of the rounded rectangle"},
        {754, 284, 255, 255, 255, "a rounded corner"},
        {200, 487, 128, 0, 128, "the middle of the Bezier"},
        {500, 550, 0, 100, 0, "inside the clip"},
        {380, 550, 255, 255, 255, "left of the clip"},
        {650, 550, 255, 255, 255, "right of the clip"},
        {500, 440, 255, 255, 255, "above the clip"},
    };
    for (const Probe& p : probes) {
        const std::uint8_t* c = colourAt(shot, p.x, p.y);
        EXPECT_TRUE(near(c, p.r, p.g, p.b)) << p.what << ": (" << int(c[0]) << ", " << int(c[1]) << ", "
                                            << int(c[2]) << ")";
    }

    // The hatch is neither empty nor solid; the dashed line has gaps.
    auto darkShare = [&](int x0, int y0, int x1, int y1) {
        return double(darkPixels(shot, x0, y0, x1, y1)) / ((x1 - x0 + 1) * (y1 - y0 + 1));
    };
    // The box is drawn from 50 to 250 and from 250 to 400; sampling ten units inside it keeps its
    // edges out of the share.
    int hx0 = int(60 * scale_), hy0 = int(260 * scale_), hx1 = int(240 * scale_), hy1 = int(390 * scale_);
    double hatch = darkShare(hx0, hy0, hx1, hy1);
    EXPECT_GT(hatch, 0.1);
    EXPECT_LT(hatch, 0.7);
    // Top and bottom are equal, so this samples a single pixel row, 299, which lies inside the
    // six-unit pen around y = 300.
    double dashes = darkShare(int(310 * scale_), int(300 * scale_), int(690 * scale_), int(300 * scale_));
    EXPECT_GT(dashes, 0.4);
    EXPECT_LT(dashes, 0.95);
}

EMFSRC_RENDER_WITH_EACH_PAINTER(SvgRender);

}  // namespace
}  // namespace emfsrc::test
