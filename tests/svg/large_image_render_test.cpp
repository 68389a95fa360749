// A picture whose PNG data runs past 10 MB, in headless Chromium and rsvg-convert: shown whole, without seams.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

constexpr int kWidth = 2400, kHeight = 1800;
constexpr int kStripe = 8;  // rows of red at the top and blue at the bottom

// Grey with noise in each channel, so that its PNG is large, and a stripe of red at the top and of blue at the
// bottom; drawn at (50, 50) 900 x 600 units on the screen page, a fractional scale.
std::vector<std::uint8_t> largePicture() {
    std::vector<std::vector<Rgb8>> rows(kHeight, std::vector<Rgb8>(kWidth));
    std::uint32_t seed = 7;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t level[3];
            for (std::uint8_t& l : level) {
                seed = seed * 1103515245u + 12345u;
                l = static_cast<std::uint8_t>(88 + (seed >> 16) % 81);
            }
            rows[std::size_t(y)][std::size_t(x)] = y < kStripe               ? Rgb8{255, 0, 0}
                                                   : y >= kHeight - kStripe ? Rgb8{0, 0, 255}
                                                                            : Rgb8{level[0], level[1], level[2]};
        }
    }
    const Dib dib = dib24(kWidth, rows);
    EmfWriter w(screenPage());
    w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(50, 50, 900, 600, 0, 0, kWidth, kHeight, &dib));
    return w.finish();
}

// The largest jump of a row's mean from the mean of its two neighbours, over the rows of the
// picture between its stripes (screen pixels [x0, x1] x [y0, y1]): a seam between two bands is a
// row lighter than those around it.
double largestRowJump(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    std::vector<double> means;
    for (int y = y0; y <= y1; ++y) {
        double sum = 0;
        for (int x = x0; x <= x1; ++x) sum += shot.at(x, y)[0] + shot.at(x, y)[1] + shot.at(x, y)[2];
        means.push_back(sum / (3.0 * (x1 - x0 + 1)));
    }
    double jump = 0;
    for (std::size_t i = 1; i + 1 < means.size(); ++i) {
        jump = std::max(jump, std::fabs(means[i] - (means[i - 1] + means[i + 1]) / 2));
    }
    return jump;
}

void expectWholeWithoutSeams(const Screenshot& shot, double scale) {
    const auto at = [&](double units) { return static_cast<int>(std::lround(units * scale)); };
    // The stripes are three screen pixels tall at this scale: their middle rows.
    EXPECT_TRUE(near(shot.at(at(500), at(50) + 1), 255, 0, 0, 60)) << "the first band";
    EXPECT_TRUE(near(shot.at(at(500), at(650) - 2), 0, 0, 255, 60)) << "the last band";
    // Row means vary by about a level from the noise; a seam would stand out by ten or more.
    EXPECT_LT(largestRowJump(shot, at(60), at(60), at(940), at(640)), 4.0);
}

using LargeImageRender = RenderTest;

TEST_P(LargeImageRender, ShownWholeInBandsWithoutSeams) {
    Screenshot shot;
    ASSERT_TRUE(shoot(largePicture(), "large", shot));
    expectWholeWithoutSeams(shot, kPixelsPerUnit);
    if (GetParam() != Painter::Chromium) return;

    // No attribute reaches the 10 MB that libxml2's default limits allow; the picture is banded.
    const std::filesystem::path svg = dir_ / "large.svg";
    std::ifstream in(svg, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(text.size(), std::size_t{10} << 20);
    std::size_t images = 0, longest = 0;
    for (std::size_t at = text.find("xlink:href=\""); at != std::string::npos; at = text.find("xlink:href=\"", at + 1)) {
        ++images;
        longest = std::max(longest, text.find('"', at + 12) - at);
    }
    EXPECT_GT(images, 1u);
    EXPECT_LT(longest, std::size_t{5} << 20);

    // rsvg-convert, with its default limits, on a white background and at a fractional width.
    if (std::system("command -v rsvg-convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "rsvg-convert is not installed";
    const std::filesystem::path png = dir_ / "rsvg.png";
    const std::string command = "rsvg-convert -b white -w 1000 " + shellQuoted(svg) + " -o " + shellQuoted(png);
    ASSERT_EQ(std::system(command.c_str()), 0) << "rsvg-convert refused the picture";
    Screenshot rendered;
    ASSERT_TRUE(readScreenshot(png, rendered));
    ASSERT_EQ(rendered.width, 1000u);
    expectWholeWithoutSeams(rendered, 1000.0 / 1000.0);
}

EMFSRC_RENDER_WITH_EACH_PAINTER(LargeImageRender);

}  // namespace
}  // namespace emfsrc::test
