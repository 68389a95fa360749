// `emfsrc svg` on blit records, shown in headless Chromium: each image in its place, the right way round.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"

namespace emfsrc {
namespace {

namespace fs = std::filesystem;
using test::Body;
using test::Dib;
using test::EmfWriter;
using test::Rgb8;

constexpr std::uint32_t PATCOPY = 0x00F00021;
constexpr std::uint32_t BS_SOLID = 0;

const Rgb8 kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};
const Rgb8 kBlack{0, 0, 0}, kWhite{255, 255, 255}, kOrange{255, 128, 0}, kMagenta{255, 0, 255};

// A 1000 x 700 unit page at about one CSS pixel per unit (as in svg_render_test.cpp). Every image
// is a 2 x 2 picture (or a cut of one) drawn 150 units square; the probes look at the middle of
// each quarter, where the browser's smoothing leaves the pixel's own colour.
std::vector<std::uint8_t> drawing() {
    test::HeaderFields header;
    header.frameRight = 26400;
    header.frameBottom = 18480;
    header.deviceCx = header.deviceCy = 1000;
    header.millimetresCx = header.millimetresCy = 264;
    header.boundsRight = 999;
    header.boundsBottom = 699;
    EmfWriter w(header);
    const Dib rgb = test::dib24(2, {{kRed, kGreen}, {kBlue, kYellow}});
    const Dib palette = test::dib8(2, {kRed, kGreen, kBlue, kYellow}, {{0, 1}, {2, 3}});
    // Bottom row: blue, then a delta up one row; the top row goes on at its right pixel with
    // green. The pixels the delta passes over keep index 0, red.
    const Dib rle = test::dibRle8(2, 2, {kRed, kGreen, kBlue}, {1, 2, 0, 2, 0, 1, 1, 1, 0, 1});
    const Dib mono = test::dib1(2, kBlack, kWhite, {{0, 1}, {1, 0}});
    auto stretch = [&w](int x, int y, int cx, int cy, int xSrc, int ySrc, int cxSrc, int cySrc, const Dib& dib) {
        w.record(EMR_STRETCHDIBITS, test::stretchDIBitsBody(x, y, cx, cy, xSrc, ySrc, cxSrc, cySrc, &dib));
    };
    stretch(50, 50, 150, 150, 0, 0, 2, 2, rgb);
    stretch(250, 50, 150, 150, 0, 0, 2, 2, palette);
    stretch(450, 50, 150, 150, 0, 0, 2, 2, rle);
    stretch(650, 50, 150, 150, 0, 0, 2, 2, mono);
    stretch(850, 50, 100, 150, 1, 0, 1, 2, rgb);        // the right column only
    stretch(200, 250, -150, 150, 0, 0, 2, 2, rgb);      // mirrored left to right
    stretch(250, 400, 150, -150, 0, 0, 2, 2, rgb);      // upside down
    w.createBrush(1, BS_SOLID, kOrange.r, kOrange.g, kOrange.b).selectObject(1);
    w.record(EMR_BITBLT, test::bitBltBody(450, 250, 150, 150, PATCOPY, 0, 0, nullptr));
    const Dib tile = test::dib24(8, std::vector<std::vector<Rgb8>>(8, std::vector<Rgb8>(8, kMagenta)));
    Body brush;
    brush.bytes(tile.bmi).bytes(tile.bits);
    w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, 2, brush, static_cast<std::uint32_t>(tile.bmi.size()));
    w.selectObject(2);
    w.record(EMR_BITBLT, test::bitBltBody(650, 250, 150, 150, PATCOPY, 0, 0, nullptr));
    return w.finish();
}

struct Screenshot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + std::size_t(x)) * 3]; }
};

bool readPng(const fs::path& path, Screenshot& shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    shot.width = image.width;
    shot.height = image.height;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
}

std::string shellQuoted(const fs::path& path) {
    return "'" + path.string() + "'";
}

// The browser: EMFSRC_CHROMIUM when set, else the first chromium or chromium-browser on PATH.
std::string findChromium() {
    if (const char* given = std::getenv("EMFSRC_CHROMIUM"); given && *given) return given;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin";
    for (std::size_t start = 0; start <= dirs.size();) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        for (const char* name : {"chromium", "chromium-browser"}) {
            std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
            if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
        start = end + 1;
    }
    return "";
}

bool near(const std::uint8_t* pixel, Rgb8 c) {
    return std::abs(pixel[0] - c.r) <= 40 && std::abs(pixel[1] - c.g) <= 40 && std::abs(pixel[2] - c.b) <= 40;
}

TEST(BitmapRender, ChromiumShowsEachImageInItsPlaceTheRightWayRound) {
    const std::string chromium = findChromium();
    if (chromium.empty()) GTEST_SKIP() << "chromium is not installed (or set EMFSRC_CHROMIUM)";
    std::string pattern = (fs::temp_directory_path() / "emfsrc-bitmaps-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path dir = pattern;
    struct Cleanup {
        fs::path dir;
        ~Cleanup() {
            std::error_code ignored;
            fs::remove_all(dir, ignored);
        }
    } cleanup{dir};

    fs::path emf = dir / "bitmaps.emf", svg = dir / "bitmaps.svg", png = dir / "shot.png";
    auto bytes = drawing();
    std::ofstream(emf, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(std::system((shellQuoted(fs::path(EMFSRC_CLI)) + " svg " + shellQuoted(emf) + " -o " + shellQuoted(svg)).c_str()), 0);
    std::string command = "timeout 120 " + shellQuoted(fs::path(chromium)) +
                          " --headless --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update --disable-sync" +
                          (::geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir=" +
                          shellQuoted(dir / "profile") + " --screenshot=" + shellQuoted(png) +
                          " --window-size=1000,700 " + shellQuoted(fs::path("file://" + svg.string())) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Screenshot shot;
    ASSERT_TRUE(readPng(png, shot));
    ASSERT_EQ(shot.width, 1000u);
    ASSERT_EQ(shot.height, 700u);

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
    const double scale = 10.394 * 96 / 1000;  // CSS pixels per unit: the page is 264 mm wide
    auto probe = [&](int x, int y, Rgb8 expected, const std::string& what) {
        const std::uint8_t* c = shot.at(int(x * scale), int(y * scale));
        EXPECT_TRUE(near(c, expected)) << what << ": (" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2]) << ")";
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

}  // namespace
}  // namespace emfsrc
