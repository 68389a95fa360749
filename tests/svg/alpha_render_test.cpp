// `emfsrc svg` of images with alpha, shown in headless Chromium: a half-transparent
// EMR_ALPHABLEND, a colour-keyed EMR_TRANSPARENTBLT, a mask pair and a brush through a mask
// over a blue background.
#include <gtest/gtest.h>

#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t PS_NULL = 5, BS_SOLID = 0;

std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    w.createPen(1, PS_NULL, 0, 0, 0, 0).selectObject(1).createBrush(2, BS_SOLID, 0, 0, 255).selectObject(2);
    w.boxRecord(EMR_RECTANGLE, 0, 0, 400, 300);
    // Opaque red pixels blended at half strength: purple over the blue.
    const Dib red = dib32(2, {{{255, 0, 0, 255}, {255, 0, 0, 255}}, {{255, 0, 0, 255}, {255, 0, 0, 255}}});
    const std::uint32_t halfWithPixelAlpha = 128u << 16 | 1u << 24;
    w.record(EMR_ALPHABLEND, stretchBltBody(50, 50, 100, 100, halfWithPixelAlpha, 0, 0, 2, 2, &red));
    // Red beside green, green the transparent colour: the blue shows through its half.
    const Dib redGreen = dib24(2, {{{255, 0, 0}, {0, 255, 0}}});
    const std::uint32_t green = 0x0000FF00;
    w.record(EMR_TRANSPARENTBLT, stretchBltBody(200, 50, 100, 100, green, 0, 0, 2, 1, &redGreen));
    // A mask pair, as office suites write an icon: a one-bit mask (black where the icon is) by
    // SRCAND, then the icon on black by SRCPAINT. The blue shows round the icon, not a box.
    const Dib mask = dib1(4, {0, 0, 0}, {255, 255, 255}, {{1, 1, 1, 1}, {1, 0, 0, 1}, {1, 0, 0, 1}, {1, 1, 1, 1}});
    const Rgb8 k{0, 0, 0}, r{255, 0, 0};
    const Dib icon = dib24(4, {{k, k, k, k}, {k, r, r, k}, {k, r, r, k}, {k, k, k, k}});
    w.record(EMR_STRETCHBLT, stretchBltBody(50, 170, 120, 120, 0x008800C6, 0, 0, 4, 4, &mask));
    w.record(EMR_STRETCHBLT, stretchBltBody(50, 170, 120, 120, 0x00EE0086, 0, 0, 4, 4, &icon));
    // A glyph as printer drivers write one: the red brush through a one-bit mask, white where
    // the glyph is.
    const Dib glyph = dib1(4, {0, 0, 0}, {255, 255, 255}, {{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}});
    w.createBrush(3, BS_SOLID, 255, 0, 0).selectObject(3);
    w.record(EMR_STRETCHBLT, stretchBltBody(250, 170, 120, 120, 0x00E20746, 0, 0, 4, 4, &glyph));
    return w.finish();
}

using AlphaRender = RenderTest;

TEST_P(AlphaRender, HalfTransparentAndKeyedImagesShowWhatLiesBelow) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "alpha", shot));
    expectColours(shot, {
        {100, 100, 128, 0, 127, "red at half strength over blue"},
        {25, 100, 0, 0, 255, "the blue beside the blend"},
        {225, 100, 255, 0, 0, "the keyed image's red half"},
        {275, 100, 0, 0, 255, "the keyed image's transparent half"},
        {110, 230, 255, 0, 0, "the icon of the mask pair"},
        {65, 185, 0, 0, 255, "round the icon, inside the mask pair's rectangle"},
        {310, 230, 255, 0, 0, "the glyph, in the brush's red"},
        {265, 185, 0, 0, 255, "round the glyph"},
    }, 24);
}

EMFSRC_RENDER_WITH_EACH_PAINTER(AlphaRender);

}  // namespace
}  // namespace emfsrc::test
