// `emfsrc svg` of the outline's shape, shown in headless Chromium: a square outlined by a wide
// geometric pen with mitred joins keeps its sharp corners, one with round joins does not.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t PS_GEOMETRIC = 0x10000, PS_JOIN_MITER = 0x2000, BS_NULL = 1;

std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    w.createBrush(1, BS_NULL, 0, 0, 0).selectObject(1);
    w.extCreatePen(2, PS_GEOMETRIC | PS_JOIN_MITER, 40, 0, 0, 0).selectObject(2);
    w.boxRecord(EMR_RECTANGLE, 200, 200, 400, 400);
    w.extCreatePen(3, PS_GEOMETRIC, 40, 0, 0, 0).selectObject(3);
    w.boxRecord(EMR_RECTANGLE, 600, 200, 800, 400);
    return w.finish();
}

using OutlineRender = RenderTest;

TEST_P(OutlineRender, JoinsAreThePens) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "outline", shot));
    expectColours(shot, {
        {184, 184, 0, 0, 0, "the mitred corner, outside by 16 units each way"},
        {584, 184, 255, 255, 255, "the round corner there, 23 units from its corner"},
        {300, 186, 0, 0, 0, "the mitred square's side"},
        {700, 186, 0, 0, 0, "the round square's side"},
    });
}

EMFSRC_RENDER_WITH_EACH_PAINTER(OutlineRender);

}  // namespace
}  // namespace emfsrc::test
