// `emfsrc svg` of smooth gradients, shown in headless Chromium: a horizontal rectangle from red
// to blue, a vertical one from black to white, a triangle of red, green and blue corners and one
// of black, white and grey.
#include <gtest/gtest.h>

#include "tests/geometry/geometry_test_support.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    gradient(w, 0, {{50, 50, {255, 0, 0}}, {450, 150, {0, 0, 255}}}, {0, 1});
    gradient(w, 1, {{500, 50, {0, 0, 0}}, {600, 450, {255, 255, 255}}}, {0, 1});
    gradient(w, 2, {{50, 200, {255, 0, 0}}, {450, 200, {0, 255, 0}}, {50, 600, {0, 0, 255}}}, {0, 1, 2});
    // Colours on one line of colours: black, white and the grey between.
    gradient(w, 2, {{650, 50, {0, 0, 0}}, {950, 50, {255, 255, 255}}, {650, 450, {128, 128, 128}}}, {0, 1, 2});
    return w.finish();
}

using GradientRender = RenderTest;

TEST_P(GradientRender, ColoursRunSmoothlyBetweenTheVertices) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "gradients", shot));
    expectColours(shot, {
        {55, 100, 252, 0, 3, "the red end"},
        {250, 100, 128, 0, 127, "half way from red to blue"},
        {350, 100, 64, 0, 191, "three quarters of the way"},
        {550, 150, 64, 64, 64, "a quarter of the way down from black to white"},
        {550, 350, 191, 191, 191, "three quarters of the way down"},
        {183, 333, 85, 85, 85, "the triangle's centre: a third of each corner"},
        {250, 205, 127, 127, 0, "half way along the red-green side"},
        {55, 400, 128, 0, 127, "half way along the red-blue side"},
        {750, 183, 128, 128, 128, "the grey triangle's centre"},
        {800, 60, 131, 131, 131, "half way from black to white, near that side"},
        {660, 400, 121, 121, 121, "near the grey corner"},
        {600, 600, 255, 255, 255, "outside every gradient: the page"},
    }, 12);
}

EMFSRC_RENDER_WITH_EACH_PAINTER(GradientRender);

}  // namespace
}  // namespace emfsrc::test
