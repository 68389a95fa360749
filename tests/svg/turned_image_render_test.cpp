// `emfsrc svg` of turned images, shown in headless Chromium: a picture of a red and a blue half
// on EMR_PLGBLT's slanted parallelogram, and one turned a quarter by the world transform.
#include <gtest/gtest.h>

#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    const Dib picture = dib24(2, {{{255, 0, 0}, {0, 0, 255}}});
    // Top-left, top-right and bottom-left corners.
    const std::int32_t corners[6] = {100, 100, 500, 300, 100, 300};
    w.record(EMR_PLGBLT, plgBltBody(corners, 0, 0, 2, 1, &picture));
    // x' = 1400 - y, y' = x - 500: the picture's top edge runs down x = 900 from y = 100 to 300.
    w.saveDC().setWorldTransform(0, 1, -1, 0, 1400, -500);
    w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(600, 500, 200, 100, 0, 0, 2, 1, &picture));
    w.restoreDC();
    return w.finish();
}

using TurnedImageRender = RenderTest;

TEST_P(TurnedImageRender, PicturesLieOnTheirParallelograms) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "turned", shot));
    expectColours(shot, {
        {200, 250, 255, 0, 0, "the parallelogram's red half"},
        {400, 350, 0, 0, 255, "its blue half"},
        {450, 150, 255, 255, 255, "above its slanted top edge, inside its bounding box"},
        {150, 450, 255, 255, 255, "below its slanted bottom edge"},
        {880, 150, 255, 0, 0, "the turned picture's red half, along the top of its box"},
        {820, 250, 0, 0, 255, "its blue half, lower down"},
    });
}

EMFSRC_RENDER_WITH_EACH_PAINTER(TurnedImageRender);

}  // namespace
}  // namespace emfsrc::test
