// Render tests' pictures: headless-Chromium screenshots of the SVG, and the PNG the cairo painter
// paints; finding the browser, shooting, reading pixels.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include "tests/support/emf_writer.h"

namespace emfsrc::test {

struct Screenshot {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    const std::uint8_t* at(int x, int y) const { return &rgb[(std::size_t(y) * width + std::size_t(x)) * 3]; }
};

inline bool readScreenshot(const std::filesystem::path& path, Screenshot& shot) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    shot.width = image.width;
    shot.height = image.height;
    shot.rgb.resize(PNG_IMAGE_SIZE(image));
    return png_image_finish_read(&image, nullptr, shot.rgb.data(), 0, nullptr) != 0;
}

inline std::string shellQuoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

// The browser: EMFSRC_CHROMIUM when set, else the first chromium or chromium-browser on PATH;
// "" when there is none.
inline std::string findChromium() {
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

// Screenshots the SVG at the given window size into png (a profile is kept under dir).
inline bool shootSvg(const std::string& chromium, const std::filesystem::path& dir, const std::filesystem::path& svg,
                     const std::filesystem::path& png, int width, int height) {
    std::string command = "timeout 120 " + shellQuoted(chromium) +
                          " --headless --disable-gpu --disable-quic --no-first-run"
                          " --disable-background-networking --disable-component-update --disable-sync" +
                          (::geteuid() == 0 ? " --no-sandbox" : "") + " --user-data-dir=" + shellQuoted(dir / "profile") +
                          " --screenshot=" + shellQuoted(png) + " --window-size=" + std::to_string(width) + "," +
                          std::to_string(height) + " " + shellQuoted(std::filesystem::path("file://" + svg.string())) +
                          " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

// CSS pixels per logical unit on the render tests' page: 1000 units across 264 mm.
constexpr double kPixelsPerUnit = 10.394 * 96 / 1000;

// The render tests' page: 1000 x 700 units at about one CSS pixel per unit, so that a logical
// point (MM_TEXT, y down) lands at about the same screen pixel.
inline HeaderFields screenPage() {
    HeaderFields header;
    header.frameRight = 26400;
    header.frameBottom = 18480;
    header.deviceCx = header.deviceCy = 1000;
    header.millimetresCx = header.millimetresCy = 264;
    header.boundsRight = 999;
    header.boundsBottom = 699;
    return header;
}

// Every channel of the pixel within tolerance of (r, g, b).
inline bool near(const std::uint8_t* pixel, int r, int g, int b, int tolerance = 40) {
    return std::abs(pixel[0] - r) <= tolerance && std::abs(pixel[1] - g) <= tolerance &&
           std::abs(pixel[2] - b) <= tolerance;
}

// The colour a point of the drawing (logical units on the render tests' page) should show.
struct ColourProbe {
    double x, y;
    int r, g, b;
    const char* what;
};

// Each probe's pixel within tolerance of its colour.
inline void expectColours(const Screenshot& shot, std::initializer_list<ColourProbe> probes, int tolerance = 40) {
    for (const ColourProbe& p : probes) {
        const std::uint8_t* c = shot.at(static_cast<int>(p.x * kPixelsPerUnit), static_cast<int>(p.y * kPixelsPerUnit));
        EXPECT_TRUE(near(c, p.r, p.g, p.b, tolerance))
            << p.what << " at (" << p.x << ", " << p.y << "): (" << int(c[0]) << ", " << int(c[1]) << ", " << int(c[2])
            << ")";
    }
}

// Dark pixels in the box of screen pixels [x0, x1] x [y0, y1].
inline int darkPixels(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    int dark = 0;
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const std::uint8_t* c = shot.at(x, y);
            if (c[0] + c[1] + c[2] < 384) ++dark;
        }
    }
    return dark;
}

// What shows a render test's picture: the SVG in Chromium, `emfsrc png`, or `emfsrc pdf` as
// poppler's pdftoppm rasterises it.
enum class Painter { Chromium, Cairo, Pdf };

inline std::string painterName(const ::testing::TestParamInfo<Painter>& info) {
    return info.param == Painter::Chromium ? "Chromium" : info.param == Painter::Cairo ? "Cairo" : "Pdf";
}

// Whether a program is on PATH.
inline bool onPath(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

// A render test, run once for each painter: the same probes hold for both. Skipped for Chromium
// when there is no browser; each test gets a temporary folder of its own, removed when it ends,
// however it ends.
class RenderTest : public ::testing::TestWithParam<Painter> {
protected:
    void SetUp() override {
        if (GetParam() == Painter::Chromium) {
            chromium_ = findChromium();
            if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed (or set EMFSRC_CHROMIUM)";
        }
        if (GetParam() == Painter::Pdf && !onPath("pdftoppm")) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        std::string pattern = (std::filesystem::temp_directory_path() / "emfsrc-render-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty() && !std::getenv("EMFSRC_KEEP_RENDER")) std::filesystem::remove_all(dir_, ignored);
    }

    // Writes the metafile as name.emf, converts it with `emfsrc svg` and screenshots the SVG in
    // a window of width x height; the screenshot must come out that size. For cairo, paints it
    // with `emfsrc png` at 96 pixels an inch (the SVG's size in Chromium), on white as far as
    // the window would reach; for PDF, writes `emfsrc pdf` and rasterises it at 96 pixels an inch.
    ::testing::AssertionResult shoot(const std::vector<std::uint8_t>& bytes, const std::string& name, Screenshot& shot,
                                     int width = 1000, int height = 700) const {
        const std::filesystem::path emf = dir_ / (name + ".emf"), svg = dir_ / (name + ".svg"), png = dir_ / "shot.png";
        std::ofstream(emf, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                   static_cast<std::streamsize>(bytes.size()));
        if (GetParam() == Painter::Cairo) return paint(emf, png, shot, width, height, false);
        if (GetParam() == Painter::Pdf) return paint(emf, png, shot, width, height, true);
        const std::string convert =
            shellQuoted(std::filesystem::path(EMFSRC_CLI)) + " svg " + shellQuoted(emf) + " -o " + shellQuoted(svg);
        if (std::system(convert.c_str()) != 0) return ::testing::AssertionFailure() << "emfsrc svg failed on " << emf;
        if (!shootSvg(chromium_, dir_, svg, png, width, height)) return ::testing::AssertionFailure() << "no screenshot";
        if (!readScreenshot(png, shot)) return ::testing::AssertionFailure() << "the screenshot is not a PNG";
        if (shot.width != std::uint32_t(width) || shot.height != std::uint32_t(height)) {
            return ::testing::AssertionFailure() << "the screenshot is " << shot.width << " x " << shot.height;
        }
        return ::testing::AssertionSuccess();
    }

    static ::testing::AssertionResult paint(const std::filesystem::path& emf, const std::filesystem::path& png,
                                            Screenshot& shot, int width, int height, bool pdf) {
        const std::filesystem::path out = pdf ? std::filesystem::path(png).replace_extension(".pdf") : png;
        const std::string command = shellQuoted(std::filesystem::path(EMFSRC_CLI)) + (pdf ? " pdf -q " : " png -q ") +
                                    shellQuoted(emf) + " -o " + shellQuoted(out);
        if (std::system(command.c_str()) != 0) return ::testing::AssertionFailure() << "emfsrc failed on " << emf;
        if (pdf) {
            std::filesystem::path stem = png;
            stem.replace_extension();
            const std::string raster = "pdftoppm -r 96 -png -singlefile " + shellQuoted(out) + " " + shellQuoted(stem);
            if (std::system(raster.c_str()) != 0) return ::testing::AssertionFailure() << "pdftoppm failed on " << out;
        }
        Screenshot painted;
        if (!readScreenshot(png, painted)) return ::testing::AssertionFailure() << "emfsrc png wrote no PNG";
        if (painted.width > std::uint32_t(width) || painted.height > std::uint32_t(height)) {
            return ::testing::AssertionFailure() << "the picture is " << painted.width << " x " << painted.height;
        }
        shot.width = std::uint32_t(width);
        shot.height = std::uint32_t(height);
        shot.rgb.assign(std::size_t(width) * std::size_t(height) * 3, 255);
        for (std::uint32_t y = 0; y < painted.height; ++y) {
            std::copy_n(painted.at(0, int(y)), std::size_t(painted.width) * 3, shot.rgb.begin() + std::ptrdiff_t(y) * width * 3);
        }
        return ::testing::AssertionSuccess();
    }

    std::filesystem::path dir_;
    std::string chromium_;
};

// Runs a render fixture's tests with each painter.
#define EMFSRC_RENDER_WITH_EACH_PAINTER(Fixture) \
    INSTANTIATE_TEST_SUITE_P(Painters, Fixture, ::testing::Values(Painter::Chromium, Painter::Cairo, Painter::Pdf), \
                             painterName)

}  // namespace emfsrc::test
