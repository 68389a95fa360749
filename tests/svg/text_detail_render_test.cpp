// `emfsrc svg` of text in detail, shown in headless Chromium: characters placed by their recorded
// advances in a face the machine lacks, and the box of opaque text in the background colour.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/text_records.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    FontFields font;
    font.height = -40;
    font.faceName = u"No Such Face";
    w.createFont(1, font).selectObject(1);
    // Four I's 100 units apart, top-left aligned, on a transparent background.
    w.setU32Record(EMR_SETBKMODE, 1);
    extTextOut(w, wideText(100, 100, u"IIII", {100, 100, 100, 100}));
    // Two on yellow cells.
    w.setU32Record(EMR_SETBKMODE, 2).setBkColor(255, 255, 0);
    extTextOut(w, wideText(300, 300, u"II", {100, 100}));
    // Without advances: the text's own box.
    extTextOut(w, wideText(100, 500, u"I I"));
    return w.finish();
}

using TextDetailRender = RenderTest;

TEST_P(TextDetailRender, CharactersStandWhereTheirAdvancesPutThem) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "text-detail", shot));
    auto px = [](double units) { return static_cast<int>(units * kPixelsPerUnit); };
    for (int k = 0; k < 4; ++k) {
        const double x = 100 + 100 * k;
        EXPECT_GT(darkPixels(shot, px(x), px(105), px(x + 25), px(135)), 10) << "the I at " << x;
        EXPECT_EQ(darkPixels(shot, px(x + 40), px(105), px(x + 90), px(135)), 0) << "the gap after the I at " << x;
    }
    expectColours(shot, {
        {350, 320, 255, 255, 0, "a yellow cell, beside its I"},
        {480, 320, 255, 255, 0, "the second cell, to the run's end"},
        {560, 320, 255, 255, 255, "past the run's end"},
        {350, 380, 255, 255, 255, "below the cells"},
        {118, 520, 255, 255, 0, "the space between two I's without advances"},
        {200, 520, 255, 255, 255, "past their box"},
    });
}

EMFSRC_RENDER_WITH_EACH_PAINTER(TextDetailRender);

}  // namespace
}  // namespace emfsrc::test
