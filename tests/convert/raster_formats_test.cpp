// PNG and PDF through the converter's C call: the command's pictures, sized as asked, refused
// with a reason when too large or asked for wrongly, and an options block of version 1.0 read.
#include <gtest/gtest.h>

#include <emfsrc/convert.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "convert/conversion.h"
#include "convert/convert_bytes.h"
#include "module/host/extensions.h"
#include "tests/geometry/geometry_test_support.h"
#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/support/text_records.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t BS_SOLID = 0;

// A red square on an A4 page (672 x 950 device units; 794 x 1123 pixels at 96 an inch).
std::vector<std::uint8_t> redSquare() {
    EmfWriter w;
    w.createBrush(1, BS_SOLID, 255, 0, 0).selectObject(1);
    w.boxRecord(EMR_RECTANGLE, 100, 100, 300, 300);
    return w.finish();
}

struct Pixels {
    std::uint32_t width = 0, height = 0;
    std::vector<std::uint8_t> rgba;
    const std::uint8_t* at(std::uint32_t x, std::uint32_t y) const { return &rgba[(std::size_t(y) * width + x) * 4]; }
};

Pixels decodePng(const std::string& bytes) {
    Pixels p;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    EXPECT_TRUE(png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) << "not a PNG";
    image.format = PNG_FORMAT_RGBA;
    p.width = image.width;
    p.height = image.height;
    p.rgba.resize(PNG_IMAGE_SIZE(image));
    EXPECT_TRUE(png_image_finish_read(&image, nullptr, p.rgba.data(), 0, nullptr));
    return p;
}

struct Result {
    int status;
    std::string document;
    std::string message;
    std::size_t bandReaders = 0;  // the other bands' readers opened
};

// emfsrc_convert on a host whose accounting is checked, as are those of the other bands.
Result convertWith(const std::vector<std::uint8_t>& bytes, const emfsrc_options& options) {
    StandaloneHost host;
    std::list<StandaloneHost> bandHosts;
    emfsrc_result r;
    std::memset(&r, 0, sizeof r);
    Result out;
    out.status = convertBytes(host, bytes.data(), bytes.size(), options, &r, nullptr, nullptr, &bandHosts);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    for (const StandaloneHost& band : bandHosts) EXPECT_TRUE(band.clean()) << band.accountingReport();
    out.bandReaders = bandHosts.size();
    if (r.data) out.document.assign(reinterpret_cast<const char*>(r.data), r.size);
    out.message = r.message;
    emfsrc_result_free(&r);
    return out;
}

emfsrc_options pngOptions() {
    emfsrc_options options;
    emfsrc_options_init(&options);
    options.format = EMFSRC_FORMAT_PNG;
    return options;
}

TEST(RasterFormats, APngIsTheCommandsPictureAtTheSizeAskedFor) {
    const std::vector<std::uint8_t> bytes = redSquare();
    struct Case {
        const char* what;
        double dpi;
        std::uint32_t width, height;
        std::uint32_t wantWidth, wantHeight;
    };
    const Case cases[] = {
        {"96 pixels an inch", 96, 0, 0, 794, 1123},
        {"48 pixels an inch", 48, 0, 0, 397, 561},
        {"a width", 96, 200, 0, 200, 283},
        {"a height", 96, 0, 100, 71, 100},
    };
    for (const Case& c : cases) {
        emfsrc_options options = pngOptions();
        options.dpi = c.dpi;
        options.width = c.width;
        options.height = c.height;
        const Result out = convertWith(bytes, options);
        ASSERT_EQ(out.status, EMFSRC_OK) << c.what << ": " << out.message;
        const Pixels p = decodePng(out.document);
        EXPECT_EQ(p.width, c.wantWidth) << c.what;
        EXPECT_EQ(p.height, c.wantHeight) << c.what;
        // The square's middle, and the page beside it.
        const std::uint8_t* inside = p.at(p.width * 200 / 672, p.height * 200 / 950);
        const std::uint8_t* outside = p.at(p.width * 50 / 672, p.height * 50 / 950);
        EXPECT_TRUE(inside[0] == 255 && inside[1] == 0 && inside[2] == 0 && inside[3] == 255) << c.what;
        EXPECT_TRUE(outside[0] == 255 && outside[1] == 255 && outside[2] == 255 && outside[3] == 255) << c.what;
    }
    // The C call's PNG is the command's, byte for byte.
    StandaloneHost host;
    std::ostringstream command;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        reader->extend(EMFSRC_EXT_ALL);
        convertReader(*reader, walkCallBound(bytes.size()), DocumentFormat::Png, "<memory>", false, command);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    EXPECT_EQ(convertWith(bytes, pngOptions()).document, command.str());
}

TEST(RasterFormats, BackgroundsAndAPdfPage) {
    const std::vector<std::uint8_t> bytes = redSquare();
    emfsrc_options transparent = pngOptions();
    transparent.background = EMFSRC_BACKGROUND_TRANSPARENT;
    emfsrc_options blue = pngOptions();
    blue.background = 0x0000FF;
    const Pixels clear = decodePng(convertWith(bytes, transparent).document);
    EXPECT_EQ(clear.at(10, 10)[3], 0) << "nothing is painted where nothing is drawn";
    EXPECT_EQ(clear.at(236, 236)[3], 255);
    const Pixels onBlue = decodePng(convertWith(bytes, blue).document);
    EXPECT_TRUE(onBlue.at(10, 10)[2] == 255 && onBlue.at(10, 10)[0] == 0);

    emfsrc_options pdf;
    emfsrc_options_init(&pdf);
    pdf.format = EMFSRC_FORMAT_PDF;
    const Result page = convertWith(bytes, pdf);
    ASSERT_EQ(page.status, EMFSRC_OK) << page.message;
    EXPECT_EQ(page.document.rfind("%PDF-", 0), 0u);
    EXPECT_NE(page.document.find("/MediaBox [ 0 0 595.27"), std::string::npos) << "an A4 page in points";
    EXPECT_NE(page.document.find("%%EOF"), std::string::npos);
}

TEST(RasterFormats, WhatCannotBePaintedSaysWhy) {
    const std::vector<std::uint8_t> bytes = redSquare();
    struct Case {
        const char* what;
        double dpi;
        std::uint32_t width, height, background;
        int status;
        const char* message;  // its start
    };
    const Case cases[] = {
        {"too many pixels", 10000, 0, 0, 0xFFFFFF, EMFSRC_ERROR_FAILED, "the picture would be 82677 x 116929 pixels"},
        {"no resolution", 0, 0, 0, 0xFFFFFF, EMFSRC_ERROR_ARGUMENT, "dpi must be from 1 to 10000"},
        {"a resolution too fine", 20000, 0, 0, 0xFFFFFF, EMFSRC_ERROR_ARGUMENT, "dpi must be from 1 to 10000"},
        {"a width and a height", 96, 10, 10, 0xFFFFFF, EMFSRC_ERROR_ARGUMENT, "give a width or a height"},
        {"a side too long", 96, 40000, 0, 0xFFFFFF, EMFSRC_ERROR_ARGUMENT, "width and height must be at most"},
        {"a background out of range", 96, 0, 0, 0x1000000, EMFSRC_ERROR_ARGUMENT, "background must be"},
    };
    for (const Case& c : cases) {
        emfsrc_options options = pngOptions();
        options.dpi = c.dpi;
        options.width = c.width;
        options.height = c.height;
        options.background = c.background;
        emfsrc_result r;
        EXPECT_EQ(emfsrc_convert(bytes.data(), bytes.size(), &options, &r), c.status) << c.what;
        EXPECT_EQ(std::string(r.message).rfind(c.message, 0), 0u) << c.what << ": " << r.message;
        EXPECT_EQ(r.data, nullptr) << c.what;
        emfsrc_result_free(&r);
    }
}

TEST(RasterFormats, WhatTheFilesSizeCannotPayForIsLeftOutAndSaidSo) {
    // Rectangles as large as the page, far more of them than their 24 bytes each pay to paint.
    EmfWriter w;
    w.createBrush(1, BS_SOLID, 255, 0, 0).selectObject(1);
    for (int k = 0; k < 20000; ++k) w.boxRecord(EMR_RECTANGLE, 0, 0, 672, 950);
    const std::vector<std::uint8_t> bytes = w.finish();
    for (const std::uint32_t format : {std::uint32_t{EMFSRC_FORMAT_PNG}, std::uint32_t{EMFSRC_FORMAT_PDF}}) {
        emfsrc_options options = pngOptions();
        options.format = format;
        const Result out = convertWith(bytes, options);
        EXPECT_EQ(out.status, EMFSRC_PARTIAL) << format;
        EXPECT_NE(out.message.find(" objects left out of the picture: painting them would cost more than the file's size allows"),
                  std::string::npos) << out.message;
        if (format == EMFSRC_FORMAT_PNG) {
            const Pixels p = decodePng(out.document);
            EXPECT_EQ(p.at(400, 500)[1], 0) << "the rectangles the budget paid for are painted";
        }
    }
    // The same rectangles in the SVG are all there: only painting is bounded this way.
    emfsrc_options svg;
    emfsrc_options_init(&svg);
    EXPECT_EQ(convertWith(bytes, svg).status, EMFSRC_OK);
}

// A pen whose width the mapping makes far wider than the picture (here some 10^12 pixels) covers
// all of it, the fill under it too. cairo alone draws nothing of a stroke beyond its coordinates,
// and makes the round joins of one just within them of millions of vertices.
TEST(RasterFormats, APenWiderThanThePicturePaintsItWhole) {
    constexpr std::uint32_t MM_ANISOTROPIC = 8, PS_SOLID = 0;
    EmfWriter w;
    w.setMapMode(MM_ANISOTROPIC).setWindowExt(1, 1).setViewportExt(1000, 1000).setViewportOrg(300, 400);
    w.createPen(1, PS_SOLID, INT32_MAX, 0, 0, 255).selectObject(1);
    w.createBrush(2, BS_SOLID, 255, 0, 0).selectObject(2);
    w.moveTo(0, 0).lineTo(0, 1);
    w.boxRecord(EMR_RECTANGLE, 0, 0, 1, 1);
    const std::vector<std::uint8_t> bytes = w.finish();
    const Result out = convertWith(bytes, pngOptions());
    ASSERT_EQ(out.status, EMFSRC_OK) << out.message;
    const Pixels p = decodePng(out.document);
    for (const auto& [x, y] : {std::pair{0u, 0u}, {p.width - 1, p.height - 1}, {p.width / 2, p.height / 3}}) {
        const std::uint8_t* rgba = p.at(x, y);
        EXPECT_EQ(std::vector<int>(rgba, rgba + 3), (std::vector<int>{0, 0, 255})) << x << ", " << y;
    }
}

TEST(RasterFormats, TextIsChargedForTheCellsItCoversNotTheBoxItMayReach) {
    // A thousand long lines of text, each of whose box (as far as it may reach turned) covers
    // the page: what they cover is their characters, which the file's size pays for.
    EmfWriter w;
    FontFields font;
    font.height = -16;
    font.faceName = u"DejaVu Sans";
    w.createFont(1, font).selectObject(1);
    const std::string line = "the quick brown fox jumps over the lazy dog, the quick brown fox";
    for (int k = 0; k < 1000; ++k) extTextOut(w, ansiText(10 + k % 50, (k * 7) % 900, line, std::vector<std::uint32_t>(line.size(), 10)));
    const std::vector<std::uint8_t> bytes = w.finish();
    for (const std::uint32_t format : {std::uint32_t{EMFSRC_FORMAT_PNG}, std::uint32_t{EMFSRC_FORMAT_PDF}}) {
        emfsrc_options options = pngOptions();
        options.format = format;
        const Result out = convertWith(bytes, options);
        EXPECT_EQ(out.status, EMFSRC_OK) << format << ": " << out.message;
    }
}

TEST(RasterFormats, ObjectsAtTheEndsOfTheIntRangeArePaintedOrLeftOutAndSaidSo) {
    // A turned picture's fourth corner is the sum of the other three's offsets, and a triangle's
    // gradient runs along the differences of its corners: at the ends of the range these lie
    // beyond it. Such an object is painted, or left out with a word.
    constexpr std::int32_t lo = INT32_MIN, hi = INT32_MAX;
    const std::int32_t cornerSets[][6] = {
        {0, 0, lo, lo, lo, lo},
        {lo, lo, hi, hi, hi, hi},
        {hi, 0, lo, 0, lo, hi},
    };
    const Dib picture = dib24(2, {{{255, 0, 0}, {0, 0, 255}}});
    std::vector<std::vector<std::uint8_t>> files;
    for (const auto& c : cornerSets) {
        EmfWriter turned;
        turned.record(EMR_PLGBLT, plgBltBody(c, 0, 0, 2, 1, &picture));
        files.push_back(turned.finish());
        EmfWriter triangle;
        gradient(triangle, 2, {{c[0], c[1], {255, 0, 0}}, {c[2], c[3], {0, 255, 0}}, {c[4], c[5], {0, 0, 255}}}, {0, 1, 2});
        files.push_back(triangle.finish());
    }
    for (std::size_t k = 0; k < files.size(); ++k) {
        for (const std::uint32_t format : {std::uint32_t{EMFSRC_FORMAT_PNG}, std::uint32_t{EMFSRC_FORMAT_PDF}}) {
            emfsrc_options options = pngOptions();
            options.format = format;
            const Result out = convertWith(files[k], options);
            const std::string what = "file " + std::to_string(k) + ", format " + std::to_string(format) + ": " + out.message;
            if (out.status == EMFSRC_PARTIAL) {
                EXPECT_NE(out.message.find("1 object left out of the picture"), std::string::npos) << what;
            } else {
                EXPECT_EQ(out.status, EMFSRC_OK) << what;
            }
            EXPECT_FALSE(out.document.empty()) << what;
        }
        emfsrc_options svg;
        emfsrc_options_init(&svg);
        EXPECT_EQ(convertWith(files[k], svg).status, EMFSRC_OK) << "file " << k;
    }
}

// A drawing of figures, text, a picture and hatches across the page, and one left out: more
// rectangles as large as the page than its size pays to paint; after what `before` writes.
std::vector<std::uint8_t> busyDrawing(void (*before)(EmfWriter&) = nullptr) {
    EmfWriter w;
    if (before) before(w);
    w.createBrush(1, BS_SOLID, 255, 0, 0).selectObject(1);
    for (int k = 0; k < 40; ++k) w.boxRecord(EMR_ELLIPSE, 10 + 15 * k, 20 * k, 120 + 12 * k, 60 + 21 * k);
    constexpr std::uint32_t BS_HATCHED = 2, HS_DIAGCROSS = 5;
    w.createBrush(2, BS_HATCHED, 0, 0, 255, HS_DIAGCROSS).selectObject(2);
    w.boxRecord(EMR_RECTANGLE, 300, 100, 600, 800);
    const Dib picture = dib24(2, {{{255, 0, 0}, {0, 0, 255}}, {{0, 255, 0}, {255, 255, 0}}});
    w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(50, 600, 250, 300, 0, 0, 2, 2, &picture));
    FontFields font;
    font.height = -30;
    font.faceName = u"DejaVu Sans";
    w.createFont(3, font).selectObject(3);
    for (int k = 0; k < 30; ++k) extTextOut(w, ansiText(20, 30 * k + 5, "a line of text across the bands"));
    font.escapement = 900;
    w.createFont(4, font).selectObject(4);
    extTextOut(w, ansiText(640, 900, "turned across every band"));
    w.selectObject(1);
    for (int k = 0; k < 400; ++k) w.boxRecord(EMR_RECTANGLE, 0, 0, 672, 950);
    return w.finish();
}

// Paints bytes in 2, 5 and 8 bands, and in 6 with an opener that fails after 2, and expects the
// whole picture, and some rows painted again when `paintedAgain`.
void expectTheSameInBands(const std::vector<std::uint8_t>& bytes, bool paintedAgain) {
    struct Painting {
        std::string png;
        canvas::Painted painted;
    };
    // Painted in `bands`, the other bands' readers opened on hosts whose accounting is checked;
    // `opened` readers at most, then the opener fails.
    auto paint = [&](unsigned bands, unsigned opened) {
        StandaloneHost host;
        std::list<StandaloneHost> bandHosts;
        Painting out;
        {
            auto reader = Reader::openBuffer(host, bytes, nullptr);
            reader->extend(EMFSRC_EXT_ALL);
            canvas::CanvasOptions options;
            options.bands = bands;
            std::ostringstream png;
            out.painted = canvas::writePng(*reader, png, walkCallBound(bytes.size()), options, [&]() -> std::unique_ptr<Reader> {
                if (bandHosts.size() == opened) return nullptr;
                auto band = Reader::openBuffer(bandHosts.emplace_back(), bytes, nullptr);
                band->extend(EMFSRC_EXT_ALL);
                return band;
            });
            out.png = png.str();
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
        for (const StandaloneHost& h : bandHosts) EXPECT_TRUE(h.clean()) << h.accountingReport();
        return out;
    };
    const Painting whole = paint(1, 0);
    ASSERT_GT(whole.painted.leftOut, 0u);
    EXPECT_EQ(whole.painted.rowsPaintedAgain, 0u);
    const Pixels expected = decodePng(whole.png);
    struct Case {
        unsigned bands, opened;
    };
    for (const Case c : {Case{2, 8}, Case{5, 8}, Case{8, 8}, Case{6, 2}}) {
        const Painting banded = paint(c.bands, c.opened);
        EXPECT_EQ(banded.painted.leftOut, whole.painted.leftOut) << c.bands;
        EXPECT_EQ(banded.painted.counts.calls, whole.painted.counts.calls) << c.bands;
        EXPECT_EQ(banded.painted.rowsPaintedAgain > 0, paintedAgain) << c.bands;
        const Pixels got = decodePng(banded.png);
        ASSERT_EQ(got.rgba.size(), expected.rgba.size());
        // Each band rounds as the whole picture does, but for a level on a few edges' pixels.
        std::size_t differing = 0;
        for (std::size_t i = 0; i < got.rgba.size(); ++i) {
            const int d = std::abs(int(got.rgba[i]) - int(expected.rgba[i]));
            EXPECT_LE(d, 2) << c.bands << " bands, byte " << i;
            if (d > 2) break;
            differing += d != 0;
        }
        EXPECT_LT(differing, got.rgba.size() / 1000) << c.bands;
    }
}

TEST(RasterFormats, APictureInBandsIsThePictureWhole) {
    // The busy drawing alone; after more clips than a band may keep; after more live pens than
    // a band's host may hold. The bands that run out of memory are painted again.
    struct Drawing {
        const char* name;
        std::vector<std::uint8_t> bytes;
        bool paintedAgain;
    };
    const Drawing drawings[] = {
        {"busy", busyDrawing(), false},
        {"after many clips", busyDrawing([](EmfWriter& w) {
             for (std::int32_t k = 0; k < 40000; ++k) w.saveDC().intersectClip(k % 300, 0, 700 - k % 300, 950).restoreDC();
         }),
         true},
        {"after many pens", busyDrawing([](EmfWriter& w) {
             for (std::uint32_t ih = 10; ih < 60000; ++ih) w.createPen(ih, 0, 1, 0, 0, 0);
         }),
         true},
    };
    for (const Drawing& drawing : drawings) {
        SCOPED_TRACE(drawing.name);
        expectTheSameInBands(drawing.bytes, drawing.paintedAgain);
    }
}

TEST(RasterFormats, TheCallPaintsInTheBandsAskedForTheSamePicture) {
    const std::vector<std::uint8_t> bytes = busyDrawing();
    const emfsrc_options whole = pngOptions();
    const Result expected = convertWith(bytes, whole);
    ASSERT_EQ(expected.status, EMFSRC_PARTIAL) << "the busy drawing leaves objects out";
    const Pixels wholePixels = decodePng(expected.document);
    for (const std::uint32_t bands : {2u, 8u, EMFSRC_BANDS_AUTO}) {
        emfsrc_options options = whole;
        options.bands = bands;
        const Result got = convertWith(bytes, options);
        EXPECT_EQ(got.status, expected.status) << bands;
        EXPECT_EQ(got.message, expected.message) << bands;
        // Of less than 4 MB, the picture is painted whole unless bands are asked for.
        EXPECT_EQ(got.bandReaders, bands == EMFSRC_BANDS_AUTO ? 0 : bands - 1) << bands;
        const Pixels pixels = decodePng(got.document);
        ASSERT_EQ(pixels.rgba.size(), wholePixels.rgba.size()) << bands;
        int most = 0;
        for (std::size_t i = 0; i < pixels.rgba.size(); ++i) {
            most = std::max(most, std::abs(int(pixels.rgba[i]) - int(wholePixels.rgba[i])));
        }
        EXPECT_LE(most, 2) << bands;
    }
    emfsrc_options tooMany = whole;
    tooMany.bands = 9;
    emfsrc_result refused;
    EXPECT_EQ(emfsrc_convert(bytes.data(), bytes.size(), &tooMany, &refused), EMFSRC_ERROR_ARGUMENT);
    EXPECT_STREQ(refused.message, "bands must be from 0 to 8, or EMFSRC_BANDS_AUTO");
    emfsrc_result_free(&refused);
}

TEST(RasterFormats, AnOptionsBlockOfVersionOneIsRead) {
    // The four fields of version 1.0, as a program built against it passes them.
    struct FirstOptions {
        std::uint32_t struct_size, format;
        int base_objects, emfplus;
    };
    const FirstOptions first{sizeof(FirstOptions), EMFSRC_FORMAT_PNG, 0, 1};
    static_assert(sizeof(FirstOptions) == 16);
    const std::vector<std::uint8_t> bytes = redSquare();
    emfsrc_result r;
    ASSERT_EQ(emfsrc_convert(bytes.data(), bytes.size(), reinterpret_cast<const emfsrc_options*>(&first), &r), EMFSRC_OK)
        << r.message;
    const Pixels p = decodePng(std::string(reinterpret_cast<const char*>(r.data), r.size));
    EXPECT_EQ(p.width, 794u) << "at 96 pixels an inch";
    emfsrc_result_free(&r);
}

}  // namespace
}  // namespace emfsrc::test
