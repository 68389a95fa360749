// `emfsrc svg` end to end: a drawing converted by the command and shown in headless Chromium.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include "tests/support/emf_writer.h"

namespace emfsrc {
namespace {

namespace fs = std::filesystem;
using test::Body;
using test::EmfWriter;

constexpr std::uint32_t PS_SOLID = 0, PS_DASH = 1, PS_NULL = 5;
constexpr std::uint32_t BS_SOLID = 0, BS_HATCHED = 2, HS_CROSS = 4;

// A 1000 x 700 unit page whose size in millimetres shows at about one CSS pixel per unit, so
// that a logical point (MM_TEXT, y down) lands at about the same screen pixel.
std::vector<std::uint8_t> drawing() {
    test::HeaderFields header;
    header.frameRight = 26400;
    header.frameBottom = 18480;
    header.deviceCx = header.deviceCy = 1000;
    header.millimetresCx = header.millimetresCy = 264;
    header.boundsRight = 999;
    header.boundsBottom = 699;
    EmfWriter w(header);
    auto fillWith = [&w](std::uint32_t ih, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        w.createBrush(ih, BS_SOLID, r, g, b).selectObject(ih);
    };
    w.createPen(1, PS_NULL, 0, 0, 0, 0).selectObject(1);
    fillWith(2, 255, 0, 0);
    w.boxRecord(EMR_RECTANGLE, 50, 50, 250, 200);
    fillWith(3, 0, 0, 255);
    w.boxRecord(EMR_ELLIPSE, 300, 50, 500, 200);
    fillWith(4, 0, 160, 0);
    w.arcRecord(EMR_PIE, 550, 50, 750, 250, 750, 150, 650, 50);  // right ray to top ray
    fillWith(5, 255, 128, 0);
    w.arcRecord(EMR_CHORD, 800, 50, 980, 230, 980, 140, 800, 140);  // the upper half
    w.createBrush(6, BS_HATCHED, 0, 0, 0, HS_CROSS).selectObject(6);
    w.boxRecord(EMR_RECTANGLE, 50, 250, 250, 400);
    fillWith(7, 255, 0, 255);
    w.roundRect(750, 280, 980, 420, 120, 120);
    w.createPen(8, PS_DASH, 6, 0, 0, 0).selectObject(8);
    w.poly16(EMR_POLYLINE16, {{300, 300}, {700, 300}});
    w.createPen(9, PS_SOLID, 8, 128, 0, 128).selectObject(9);
    w.poly16(EMR_POLYBEZIER16, {{50, 600}, {50, 450}, {350, 450}, {350, 600}});
    w.selectObject(1);
    w.intersectClip(400, 450, 600, 650);
    fillWith(10, 0, 100, 0);
    w.boxRecord(EMR_RECTANGLE, 350, 420, 700, 680);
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

class SvgRender : public ::testing::Test {
protected:
    void SetUp() override {
        chromium_ = findChromium();
        if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed (or set EMFSRC_CHROMIUM)";
        std::string pattern = (fs::temp_directory_path() / "emfsrc-svg-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    // The colour at a logical point of the drawing, from a screenshot at one pixel per unit.
    const std::uint8_t* colourAt(const Screenshot& shot, int x, int y) const {
        return shot.at(static_cast<int>(x * scale_), static_cast<int>(y * scale_));
    }

    fs::path dir_;
    std::string chromium_;
    double scale_ = 10.394 * 96 / 1000;  // CSS pixels per unit: the page is 264 mm wide
};

bool near(const std::uint8_t* pixel, int r, int g, int b) {
    return std::abs(pixel[0] - r) <= 40 && std::abs(pixel[1] - g) <= 40 && std::abs(pixel[2] - b) <= 40;
}

TEST_F(SvgRender, ChromiumShowsTheShapesWhereTheyBelong) {
    fs::path emf = dir_ / "drawing.emf", svg = dir_ / "drawing.svg", png = dir_ / "shot.png";
    auto bytes = drawing();
    std::ofstream(emf, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                               static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(std::system((shellQuoted(fs::path(EMFSRC_CLI)) + " svg " + shellQuoted(emf) + " -o " + shellQuoted(svg)).c_str()), 0);

    std::string command = "timeout 120 " + shellQuoted(fs::path(chromium_)) +
                          " --headless --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update --disable-sync" +
                          (::geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir=" +
                          shellQuoted(dir_ / "profile") + " --screenshot=" + shellQuoted(png) +
                          " --window-size=1000,700 " + shellQuoted(fs::path("file://" + svg.string())) + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    Screenshot shot;
    ASSERT_TRUE(readPng(png, shot));
    ASSERT_EQ(shot.width, 1000u);
    ASSERT_EQ(shot.height, 700u);

    struct Probe {
        int x, y;
        int r, g, b;
        const char* what;
    };
    const Probe probes[] = {
        {150, 125, 255, 0, 0, "inside the red rectangle"},
        {270, 125, 255, 255, 255, "between rectangle and ellipse"},
        {400, 125, 0, 0, 255, "centre of the blue ellipse"},
        {305, 55, 255, 255, 255, "corner of the ellipse's box"},
        {700, 100, 0, 160, 0, "the pie's upper right quarter"},
        {600, 200, 255, 255, 255, "below left of the pie's centre"},
        {600, 100, 255, 255, 255, "above left of the pie's centre"},
        {890, 100, 255, 128, 0, "the chord's upper half"},
        {890, 180, 255, 255, 255, "below the chord"},
        {865, 350, 255, 0, 255, "centre of the rounded rectangle"},
        {754, 284, 255, 255, 255, "a rounded corner"},
        {200, 487, 128, 0, 128, "the middle of the Bezier"},
        {500, 550, 0, 100, 0, "inside the clip"},
        {380, 550, 255, 255, 255, "left of the clip"},
        {650, 550, 255, 255, 255, "right of the clip"},
        {500, 440, 255, 255, 255, "above the clip"},
    };
    for (const Probe& p : probes) {
        const std::uint8_t* c = colourAt(shot, p.x, p.y);
        EXPECT_TRUE(near(c, p.r, p.g, p.b)) << p.what << ": (" << int(c[0]) << ", " << int(c[1]) << ", "
                                            << int(c[2]) << ")";
    }

    // The hatch is neither empty nor solid; the dashed line has gaps.
    auto darkShare = [&](int x0, int y0, int x1, int y1) {
        int dark = 0, all = 0;
        for (int y = y0; y <= y1; ++y) {
            for (int x = x0; x <= x1; ++x, ++all) {
                const std::uint8_t* c = shot.at(x, y);
                if (c[0] + c[1] + c[2] < 384) ++dark;
            }
        }
        return double(dark) / all;
    };
    int hx0 = int(60 * scale_), hy0 = int(260 * scale_), hx1 = int(240 * scale_), hy1 = int(390 * scale_);
    double hatch = darkShare(hx0, hy0, hx1, hy1);
    EXPECT_GT(hatch, 0.1);
    EXPECT_LT(hatch, 0.7);
    double dashes = darkShare(int(310 * scale_), int(300 * scale_), int(690 * scale_), int(300 * scale_));
    EXPECT_GT(dashes, 0.4);
    EXPECT_LT(dashes, 0.95);
}

}  // namespace
}  // namespace emfsrc
