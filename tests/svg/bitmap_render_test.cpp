// `emfsrc svg` on blit records, shown in headless Chromium: each image in its place, the right way round.
#include <gtest/gtest.h>

#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t BS_SOLID = 0;

const Rgb8 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
const Rgb8 kBlack{0, 0, 0}, kWhite{255, 255, 255}, kOrange{255, 128, 0}, kMagenta{255, 0, 255};

// On the screen page (screenPage), every image is a 2 x 2 picture (or a cut of one) drawn 150
// units square; the probes look at the middle of each quarter, where the browser's smoothing
// leaves the pixel's own colour.
std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    const Dib rgb = dib24(2, {{kRed, kGreen}, {kBlue, kYellow}});
    const Dib palette = dib8(2, {kRed, kGreen, kBlue, kYellow}, {{0, 1}, {2, 3}});
    // Bottom row: blue, then a delta up one row; the top row goes on at its right pixel with
    // green. The pixels the delta passes over keep index 0, red.
    const Dib rle = dibRle8(2, 2, {kRed, kGreen, kBlue}, {1, 2, 0, 2, 0, 1, 1, 1, 0, 1});
    const Dib mono = dib1(2, kBlack, kWhite, {{0, 1}, {1, 0}});
    auto stretch = [&w](int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc, const Dib& dib) {
        w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, &dib));
    };
    stretch(50, 50, 150, 150, 0, 0, 2, 2, rgb);
    stretch(250, 50, 150, 150, 0, 0, 2, 2, palette);
    stretch(450, 50, 150, 150, 0, 0, 2, 2, rle);
    stretch(650, 50, 150, 150, 0, 0, 2, 2, mono);
    stretch(850, 50, 100, 150, 1, 0, 1, 2, rgb);        // the right column only
    stretch(200, 250, -150, 150, 0, 0, 2, 2, rgb);      // mirrored left to right
    stretch(250, 400, 150, -150, 0, 0, 2, 2, rgb);      // upside down
    w.createBrush(1, BS_SOLID, kOrange.r, kOrange.g, kOrange.b).selectObject(1);
    w.record(EMR_BITBLT, bitBltBody(450, 250, 150, 150, PATCOPY, 0, 0, nullptr));
    const Dib tile = dib24(8, std::vector<std::vector<Rgb8>>(8, std::vector<Rgb8>(8, kMagenta)));
    Body brush;
    brush.bytes(tile.bmi).bytes(tile.bits);
    w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, 2, brush, static_cast<std::uint32_t>(tile.bmi.size()));
    w.selectObject(2);
    w.record(EMR_BITBLT, bitBltBody(650, 250, 150, 150, PATCOPY, 0, 0, nullptr));
    return w.finish();
}

using BitmapRender = RenderTest;

TEST_P(BitmapRender, ChromiumShowsEachImageInItsPlaceTheRightWayRound) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "bitmaps", shot));

    struct Image {
        const char* what;
        int x, y;                         // top left of its 150-unit square
        Rgb8 topLeft, topRight, bottomLeft, bottomRight;
    };
    const Image images[] = {
        {"24-bit", 50, 50, kRed, kGreen, kBlue, kYellow},
        {"8-bit palette", 250, 50, kRed, kGreen, kBlue, kYellow},
        {"RLE8 with a delta", 450, 50, kRed, kGreen, kBlue, kRed},
        {"1-bit", 650, 50, kBlack, kWhite, kWhite, kBlack},
        {"mirrored left to right", 50, 250, kGreen, kRed, kYellow, kBlue},
        {"upside down", 250, 250, kBlue, kYellow, kRed, kGreen},
        {"PATCOPY with a solid brush", 450, 250, kOrange, kOrange, kOrange, kOrange},
        {"PATCOPY with a pattern brush", 650, 250, kMagenta, kMagenta, kMagenta, kMagenta},
    };
    const double scale = kPixelsPerUnit;
    auto probe = [&](int x, int y, Rgb8 expected, const std::string& what) {
        const std::uint8_t* c = shot.at(int(x * scale), int(y * scale));
        EXPECT_TRUE(near(c, expected.r, expected.g, expected.b)) << what << ": (" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ")";
    };
    for (const Image& i : images) {
        probe(i.x + 37, i.y + 37, i.topLeft, std::string(i.what) + ", top left");
        probe(i.x + 112, i.y + 37, i.topRight, std::string(i.what) + ", top right");
        probe(i.x + 37, i.y + 112, i.bottomLeft, std::string(i.what) + ", bottom left");
        probe(i.x + 112, i.y + 112, i.bottomRight, std::string(i.what) + ", bottom right");
    }
    // The cut-out holds only the right column, drawn 100 units wide.
    probe(875, 87, kGreen, "cut-out, top");
    probe(925, 162, kYellow, "cut-out, bottom");
    probe(965, 125, kWhite, "right of the cut-out");
}

// A picture drawn again is written once and used again: each copy in its own box, at its own
// size, the right way round, and a copy turned over by its rows' order is the turned picture.
TEST_P(BitmapRender, APictureDrawnAgainIsShownInEachPlace) {
    EmfWriter w(screenPage());
    const Dib rgb = dib24(2, {{kRed, kGreen}, {kBlue, kYellow}});
    Dib topDown = rgb;
    topDown.bmi[8] = 0xFE;  // biHeight -2: the same bytes, read from the top row down
    topDown.bmi[9] = topDown.bmi[10] = topDown.bmi[11] = 0xFF;
    auto stretch = [&w](int x, int y, int cx, int cy, const Dib& dib) {
        w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(x, y, cx, cy, 0, 0, 2, 2, &dib));
    };
    stretch(50, 50, 150, 150, rgb);
    stretch(250, 50, 300, 150, rgb);   // twice as wide
    stretch(600, 100, 150, 300, rgb);  // twice as tall, lower
    stretch(50, 250, 150, 150, topDown);
    stretch(250, 250, 150, 150, rgb);
    Screenshot shot;
    ASSERT_TRUE(shoot(w.finish(), "repeated-bitmaps", shot));
    struct Copy {
        const char* what;
        int x, y, width, height;
        Rgb8 topLeft, topRight, bottomLeft, bottomRight;
    };
    const Copy copies[] = {
        {"first", 50, 50, 150, 150, kRed, kGreen, kBlue, kYellow},
        {"twice as wide", 250, 50, 300, 150, kRed, kGreen, kBlue, kYellow},
        {"twice as tall", 600, 100, 150, 300, kRed, kGreen, kBlue, kYellow},
        {"rows from the top", 50, 250, 150, 150, kBlue, kYellow, kRed, kGreen},
        {"again after the turned one", 250, 250, 150, 150, kRed, kGreen, kBlue, kYellow},
    };
    const double scale = kPixelsPerUnit;
    for (const Copy& c : copies) {
        const int left = c.x + c.width / 4, right = c.x + 3 * c.width / 4;
        const int top = c.y + c.height / 4, bottom = c.y + 3 * c.height / 4;
        const std::pair<std::pair<int, int>, Rgb8> probes[] = {
            {{left, top}, c.topLeft}, {{right, top}, c.topRight}, {{left, bottom}, c.bottomLeft}, {{right, bottom}, c.bottomRight}};
        for (const auto& [at, expected] : probes) {
            const std::uint8_t* p = shot.at(int(at.first * scale), int(at.second * scale));
            EXPECT_TRUE(near(p, expected.r, expected.g, expected.b))
                << c.what << " at (" << at.first << ", " << at.second << "): (" << int(p[0]) << ", " << int(p[1]) << ", "
                << int(p[2]) << ")";
        }
    }
}

EMFSRC_RENDER_WITH_EACH_PAINTER(BitmapRender);

}  // namespace
}  // namespace emfsrc::test
