// `emfsrc svg` of EMF+ files, shown in headless Chromium: a path of Béziers filled, a rectangle
// turned by the world transform, a stroked line; a half-transparent fill, gradients, a string
// centred in its layout rectangle; and a dual file whose GDI fallback is not drawn.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/emfplus_records.h"
#include "tests/svg/render_shot.h"

#include <png.h>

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

TEST_P(EmfPlusRender, TheEmfPlusRecordsAreThePicture) {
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

// A blue band under a half-transparent red square; a red-to-blue linear gradient over a
// rectangle; a white-centred path gradient; the string "MMMM" centred in a layout rectangle.
std::vector<std::uint8_t> richerFills() {
    EmfWriter w(screenPage());
    const Body linear = Body().u32(0xDBC01002).u32(4).u32(0).u32(0).f32(100).f32(0).f32(200).f32(10).u32(0xFFFF0000)
                            .u32(0xFF0000FF).u32(0).u32(0);
    const Body radial = Body().u32(0xDBC01002).u32(3).u32(0).u32(0).u32(0xFFFFFFFF).f32(700).f32(200).u32(1)
                            .u32(0xFF000000).u32(4).f32(600).f32(100).f32(800).f32(100).f32(800).f32(300).f32(600).f32(300);
    plusComment(w, {plusHeader(96),
                    plusFillRects(0xFF0000FF, {{100, 50, 400, 40}}),
                    plusFillRects(0x80FF0000, {{250, 20, 100, 100}}),
                    plusObject(1, 1, linear),
                    PlusRecord{0x400A, 0, Body().u32(1).u32(1).f32(100).f32(150).f32(200).f32(100)},
                    plusObject(2, 1, radial),
                    PlusRecord{0x400A, 0, Body().u32(2).u32(1).f32(600).f32(100).f32(200).f32(200)},
                    plusObject(3, 6, plusFont(60, 1, u"DejaVu Sans")),
                    plusObject(4, 7, plusStringFormat(1, 1)),
                    plusDrawString(3, 0xFF000000, 100, 400, u"MMMM", 4, 800, 200),
                    plusEndOfFile()});
    return w.finish();
}

TEST_P(EmfPlusRender, TransparencyGradientsAndALaidOutString) {
    Screenshot shot;
    ASSERT_TRUE(shoot(richerFills(), "emfplus-fills", shot));
    expectColours(shot, {
        {150, 70, 0, 0, 255, "the blue band"},
        {300, 70, 128, 0, 128, "half red over it"},
        {300, 30, 255, 128, 128, "half red over white"},
        {110, 200, 255, 0, 0, "the gradient's red end"},
        {200, 200, 128, 0, 128, "half way"},
        {290, 200, 0, 0, 255, "its blue end"},
        {700, 200, 255, 255, 255, "the path gradient's white centre"},
        {605, 200, 0, 0, 0, "its black edge"},
        {650, 200, 128, 128, 128, "between"},
    }, 50);
    const auto x = [](double u) { return static_cast<int>(u * kPixelsPerUnit); };
    // The string is about 200 units long: centred, it leaves both ends of its rectangle blank
    // and inks the middle, on the line half way down.
    EXPECT_GT(darkPixels(shot, x(420), x(470), x(580), x(530)), 500) << "ink in the middle";
    EXPECT_EQ(darkPixels(shot, x(110), x(410), x(280), x(590)), 0) << "none at the left end";
    EXPECT_EQ(darkPixels(shot, x(720), x(410), x(890), x(590)), 0) << "none at the right end";
}

// A PNG of 2 x 2 pixels: red, green on top; blue, black below.
std::vector<std::uint8_t> quadrantsPng() {
    const std::uint8_t pixels[12] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0};
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = image.height = 2;
    image.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels, 0, nullptr));
    std::vector<std::uint8_t> file(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, file.data(), &size, 0, pixels, 0, nullptr));
    file.resize(size);
    return file;
}

TEST_P(EmfPlusRender, AnEmbeddedPngLandsOnItsCorners) {
    EmfWriter w(screenPage());
    plusComment(w, {plusHeader(96), plusObject(1, 5, plusCompressedImage(quadrantsPng())),
                    plusDrawImagePoints(1, {0, 0, 2, 2}, {{100, 100}, {500, 100}, {100, 500}}),
                    // Its right half only, mirrored left to right, in a smaller square.
                    plusDrawImagePoints(1, {1, 0, 1, 2}, {{800, 100}, {600, 100}, {800, 300}}), plusEndOfFile()});
    Screenshot shot;
    ASSERT_TRUE(shoot(w.finish(), "emfplus-image", shot));
    expectColours(shot, {
        {200, 200, 255, 0, 0, "the top-left pixel"},
        {400, 200, 0, 255, 0, "the top-right pixel"},
        {200, 400, 0, 0, 255, "the bottom-left pixel"},
        {400, 400, 0, 0, 0, "the bottom-right pixel"},
        {700, 150, 0, 255, 0, "the right half: green on top"},
        {700, 250, 0, 0, 0, "black below"},
        {550, 200, 255, 255, 255, "nothing between"},
    });
}

TEST_P(EmfPlusRender, ADualFileShowsItsEmfPlusRecordsAndNotItsFallback) {
    EmfWriter w(screenPage());
    plusComment(w, {plusHeader(96), plusFillRects(0xFF00C000, {{100, 100, 200, 200}})});
    // The fallback a writer puts beside it, here somewhere else to tell them apart.
    w.boxRecord(EMR_RECTANGLE, 500, 100, 700, 300);
    plusComment(w, {plusEndOfFile()});
    Screenshot shot;
    ASSERT_TRUE(shoot(w.finish(), "emfplus-dual", shot));
    expectColours(shot, {
        {200, 200, 0, 192, 0, "the EMF+ square"},
        {500, 200, 255, 255, 255, "no fallback outline"},
        {600, 200, 255, 255, 255, "no fallback fill"},
    });
}

EMFSRC_RENDER_WITH_EACH_PAINTER(EmfPlusRender);

}  // namespace
}  // namespace emfsrc::test
