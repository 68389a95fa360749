// `emfsrc svg` on text end to end: scripts, turns, justified runs, decorations, backgrounds and
// clips shown in headless Chromium, with ink where text belongs and none where it must not be.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include "tests/support/text_records.h"

namespace emfsrc {
namespace {

namespace fs = std::filesystem;
using test::EmfWriter;
using test::FontFields;

constexpr std::uint32_t TA_TOP = 0, TA_BASELINE = 24;
constexpr std::uint32_t ETO_OPAQUE = 2, ETO_CLIPPED = 4;

FontFields font(std::uint8_t charSet, std::int32_t escapement = 0, std::uint8_t underline = 0, std::uint8_t strikeOut = 0) {
    FontFields f;
    f.height = -40;
    f.charSet = charSet;
    f.escapement = escapement;
    f.underline = underline;
    f.strikeOut = strikeOut;
    f.pitchAndFamily = 0x22;
    f.faceName = u"DejaVu Sans";
    return f;
}

// A 1000 x 700 unit page at about one CSS pixel per unit (as in svg_render_test), MM_TEXT.
std::vector<std::uint8_t> drawing() {
    test::HeaderFields header;
    header.frameRight = 26400;
    header.frameBottom = 18480;
    header.deviceCx = header.deviceCy = 1000;
    header.millimetresCx = header.millimetresCy = 264;
    header.boundsRight = 999;
    header.boundsBottom = 699;
    EmfWriter w(header);
    auto use = [&w](std::uint32_t ih, const FontFields& f) { w.createFont(ih, f).selectObject(ih); };

    use(1, font(0));
    test::extTextOut(w, test::ansiText(40, 40, "Latin"));
    use(2, font(204));
    test::extTextOut(w, test::ansiText(300, 40, "\xCF\xF0\xE8\xE2\xE5\xF2"));  // Cyrillic in Windows-1251
    use(3, font(161));
    test::extTextOut(w, test::ansiText(600, 40, "\xC5\xEB\xEB\xDC\xE4\xE1"));  // Greek in Windows-1253
    use(4, font(128));
    test::extTextOut(w, test::ansiText(40, 140, "\x93\xFA\x96\x7B\x8C\xEA"));  // Japanese in Shift-JIS
    w.selectObject(1);
    test::extTextOut(w, test::wideText(300, 140, u"\u4E2D\u6587\u5B57"));

    // An opaque background in the background colour.
    w.setBkColor(255, 255, 0);
    test::TextItemSpec opaque = test::ansiText(610, 145, "bg");
    opaque.options = ETO_OPAQUE;
    opaque.left = 600, opaque.top = 140, opaque.right = 950, opaque.bottom = 200;
    test::extTextOut(w, opaque);

    // Justified: the wide advance places "cd" 325 units after "ab".
    test::extTextOut(w, test::ansiText(40, 260, "abcd", {25, 300, 25, 25}));

    // Turned a quarter counter-clockwise: the text rises from its reference point.
    use(5, font(0, 900));
    test::extTextOut(w, test::ansiText(900, 420, "Rotated"));

    // Underline and strike-out beside plain text, on a baseline.
    test::setTextAlign(w, TA_BASELINE);
    use(6, font(0, 0, 1));
    test::extTextOut(w, test::ansiText(40, 400, "mmmm"));
    w.selectObject(1);
    test::extTextOut(w, test::ansiText(300, 400, "mmmm"));
    use(7, font(0, 0, 0, 1));
    test::extTextOut(w, test::ansiText(560, 400, "m   m"));
    w.selectObject(1);
    test::extTextOut(w, test::ansiText(560, 480, "m   m"));
    test::setTextAlign(w, TA_TOP);

    // Clipped to its rectangle.
    test::TextItemSpec clipped = test::ansiText(40, 525, "WWWWWWWWWWWWWWWWWW");
    clipped.options = ETO_CLIPPED;
    clipped.left = 40, clipped.top = 520, clipped.right = 200, clipped.bottom = 570;
    test::extTextOut(w, clipped);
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

class TextRender : public ::testing::Test {
protected:
    void SetUp() override {
        chromium_ = findChromium();
        if (chromium_.empty()) GTEST_SKIP() << "chromium is not installed (or set EMFSRC_CHROMIUM)";
        std::string pattern = (fs::temp_directory_path() / "emfsrc-text-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        std::error_code ignored;
        if (!dir_.empty()) fs::remove_all(dir_, ignored);
    }

    // Dark pixels in the box of logical points [x0, x1] x [y0, y1].
    int inkIn(const Screenshot& shot, int x0, int y0, int x1, int y1) const {
        int dark = 0;
        for (int y = int(y0 * scale_); y <= int(y1 * scale_); ++y) {
            for (int x = int(x0 * scale_); x <= int(x1 * scale_); ++x) {
                const std::uint8_t* c = shot.at(x, y);
                if (c[0] + c[1] + c[2] < 384) ++dark;
            }
        }
        return dark;
    }
    const std::uint8_t* colourAt(const Screenshot& shot, int x, int y) const {
        return shot.at(static_cast<int>(x * scale_), static_cast<int>(y * scale_));
    }

    fs::path dir_;
    std::string chromium_;
    double scale_ = 10.394 * 96 / 1000;  // CSS pixels per unit: the page is 264 mm wide
};

TEST_F(TextRender, ChromiumShowsTheTextWhereItWasRecorded) {
    fs::path emf = dir_ / "text.emf", svg = dir_ / "text.svg", png = dir_ / "shot.png";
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

    struct Box {
        int x0, y0, x1, y1;
        bool ink;
        const char* what;
    };
    const Box boxes[] = {
        {40, 45, 140, 75, true, "Latin"},
        {300, 45, 420, 75, true, "Cyrillic"},
        {600, 45, 720, 75, true, "Greek"},
        {160, 40, 290, 85, false, "between Latin and Cyrillic"},
        {40, 145, 150, 180, true, "Japanese"},
        {300, 145, 410, 180, true, "wide CJK"},
        {40, 100, 950, 130, false, "between the two lines of scripts"},
        {40, 265, 85, 295, true, "justified: the first run"},
        {365, 265, 410, 295, true, "justified: the second run, placed by the advances"},
        {115, 255, 345, 300, false, "justified: the gap"},
        {905, 280, 935, 415, true, "turned text rising from its reference point"},
        {850, 230, 895, 415, false, "left of the turned text"},
        {905, 425, 960, 470, false, "below the turned text"},
        {45, 403, 150, 410, true, "underline below the baseline"},
        {305, 403, 410, 410, false, "no underline below plain text"},
        {612, 383, 630, 393, true, "strike-out across the gap"},
        {612, 463, 630, 473, false, "no strike-out across plain text's gap"},
        {45, 530, 195, 560, true, "clipped text inside its rectangle"},
        {210, 520, 700, 570, false, "clipped text beyond its rectangle"},
    };
    for (const Box& b : boxes) {
        const int ink = inkIn(shot, b.x0, b.y0, b.x1, b.y1);
        if (b.ink) {
            EXPECT_GT(ink, 20) << b.what;
        } else {
            EXPECT_EQ(ink, 0) << b.what;
        }
    }
    // The opaque background fills its rectangle, and only it.
    const std::uint8_t* inside = colourAt(shot, 930, 190);
    EXPECT_TRUE(inside[0] > 215 && inside[1] > 215 && inside[2] < 40) << "inside the background";
    const std::uint8_t* outside = colourAt(shot, 960, 190);
    EXPECT_TRUE(outside[0] > 215 && outside[1] > 215 && outside[2] > 215) << "beside the background";
}

}  // namespace
}  // namespace emfsrc
