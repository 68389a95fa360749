// `emfsrc svg` of an EMF+-only file, shown in headless Chromium: a path of Béziers filled, a
// rectangle turned by the world transform, and a stroked line.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/emfplus_records.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    // The page is 1000 units wide at about 96 dpi: EMF+ pixels land at about the same place.
    plusComment(w, {plusHeader(96),
                    // A lens: two Béziers between (100, 200) and (300, 200), bulging 75 up and down.
                    plusObject(1, 3, plusPath({{100, 200}, {150, 100}, {250, 100}, {300, 200}, {250, 300}, {150, 300}, {100, 200}},
                                              {0, 3, 3, 3, 3, 3, 0x83})),
                    plusFillPath(1, 0xFFFF0000),
                    // A square of 100 turned 45 degrees about (600, 200).
                    plusTranslate(600, 200), plusRotate(45, false),
                    plusFillRects(0xFF0000FF, {{-50, -50, 100, 100}}),
                    PlusRecord{0x402B, 0, Body()},  // ResetWorldTransform
                    plusObject(2, 2, plusPen(6, 0xFF008000)),
                    plusDrawLines(2, {{100, 500}, {900, 500}}),
                    plusEndOfFile()});
    return w.finish();
}

using EmfPlusRender = RenderTest;

TEST_F(EmfPlusRender, TheEmfPlusRecordsAreThePicture) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "emfplus", shot));
    expectColours(shot, {
        {200, 200, 255, 0, 0, "the middle of the lens"},
        {200, 140, 255, 0, 0, "inside its upper Bézier"},
        {120, 130, 255, 255, 255, "outside the lens, inside its box"},
        {600, 200, 0, 0, 255, "the turned square's centre"},
        {600, 140, 0, 0, 255, "its top corner, beyond the unturned square"},
        {545, 145, 255, 255, 255, "where the unturned square's corner was"},
        {500, 500, 0, 128, 0, "the green line"},
        {500, 515, 255, 255, 255, "beside it"},
    });
}

}  // namespace
}  // namespace emfsrc::test
