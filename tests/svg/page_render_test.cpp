// `emfsrc svg` end to end in headless Chromium: a page above the origin, a clockwise pie, a WINDING star, a gradient and pixels.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t PS_NULL = 5, BS_SOLID = 0;

// A 1000 x 700 unit page lying wholly above the device origin (frame top -700, bottom 0), at
// about one CSS pixel per unit. Such frames came out blank when the flip assumed bottom >= 0.
std::vector<std::uint8_t> drawing() {
    HeaderFields header;
    header.frameTop = -18480;
    header.frameRight = 26400;
    header.frameBottom = 0;
    header.deviceCx = header.deviceCy = 1000;
    header.millimetresCx = header.millimetresCy = 264;
    EmfWriter w(header);
    auto fillWith = [&w](std::uint32_t ih, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        w.createBrush(ih, BS_SOLID, r, g, b).selectObject(ih);
    };
    w.createPen(1, PS_NULL, 0, 0, 0, 0).selectObject(1);
    fillWith(2, 255, 0, 0);
    w.boxRecord(EMR_RECTANGLE, 50, -650, 250, -500);
    // Clockwise from the right ray to the top ray: three quarters, all but the upper right.
    fillWith(3, 0, 160, 0);
    w.setU32Record(EMR_SETARCDIRECTION, 2).arcRecord(EMR_PIE, 300, -650, 500, -450, 500, -550, 400, -650);
    // A five-pointed star in one stroke: WINDING fills its middle.
    fillWith(4, 0, 0, 255);
    w.setU32Record(EMR_SETPOLYFILLMODE, 2);
    w.poly16(EMR_POLYGON16, {{700, -650}, {759, -469}, {605, -581}, {795, -581}, {641, -469}});
    // Black to red from left to right.
    Body g;
    g.rect(0, 0, 0, 0).u32(2).u32(1).u32(0);
    g.i32(50).i32(-350).u16(0).u16(0).u16(0).u16(0);
    g.i32(450).i32(-200).u16(0xFF00).u16(0).u16(0).u16(0);
    g.u32(0).u32(1);
    w.record(EMR_GRADIENTFILL, g);
    // A 20 x 20 block of orange pixels.
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) w.record(EMR_SETPIXELV, Body().point(600 + x, -300 + y).colour(255, 128, 0));
    }
    return w.finish();
}

using PageRender = RenderTest;

TEST_P(PageRender, ChromiumShowsThePageAboveTheOriginAndTheNewRecords) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "page", shot));

    // CSS pixels per unit (the page is 264 mm wide); device y -700 is the top of the page.
    const double scale = kPixelsPerUnit;
    auto colourAt = [&](int x, int y) {
        return shot.at(static_cast<int>(x * scale), static_cast<int>((y + 700) * scale));
    };
    struct Probe {
        int x, y;
        int r, g, b;
        const char* what;
        int tolerance = 40;
    };
    const Probe probes[] = {
        {150, -575, 255, 0, 0, "inside the red rectangle"},
        {280, -575, 255, 255, 255, "right of the rectangle"},
        {450, -600, 255, 255, 255, "the pie's missing upper right quarter"},
        {350, -600, 0, 160, 0, "the pie's upper left quarter"},
        {450, -500, 0, 160, 0, "the pie's lower right quarter"},
        {700, -560, 0, 0, 255, "the middle of the WINDING star"},
        {700, -640, 0, 0, 255, "the star's top point"},
        {60, -275, 0, 0, 0, "the gradient's left end"},
        {250, -275, 128, 0, 0, "the gradient's middle"},
        {440, -275, 255, 0, 0, "the gradient's right end"},
        // Each pixel is its own polygon: anti-aliased seams between them let some white through.
        {610, -290, 255, 128, 0, "inside the block of pixels", 90},
        {640, -290, 255, 255, 255, "right of the pixels"},
    };
    for (const Probe& p : probes) {
        const std::uint8_t* c = colourAt(p.x, p.y);
        EXPECT_TRUE(near(c, p.r, p.g, p.b, p.tolerance)) << p.what << ": (" << int(c[0]) << ", " << int(c[1]) << ", "
                                            << int(c[2]) << ")";
    }
}

EMFSRC_RENDER_WITH_EACH_PAINTER(PageRender);

}  // namespace
}  // namespace emfsrc::test
