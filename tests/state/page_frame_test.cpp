// Where figures land for page frames of any sign and offset, and fixed units on any device.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

using Lines = std::vector<std::string>;

// A header whose frame is (l, t, r, b) reference-device pixels: one pixel per millimetre, so
// the frame in hundredths of a millimetre is a hundred times as large.
HeaderFields frameInPixels(int l, int t, int r, int b) {
    HeaderFields h;
    h.frameLeft = l * 100, h.frameTop = t * 100, h.frameRight = r * 100, h.frameBottom = b * 100;
    h.deviceCx = 1000, h.deviceCy = 1000, h.millimetresCx = 1000, h.millimetresCy = 1000;
    return h;
}

Lines rectsOf(const std::vector<std::uint8_t>& bytes) {
    StandaloneHost host;
    Outcome out = runEmf(host, bytes);
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return linesOfType(out, "GO_RECT");
}

TEST(PageFrame, FiguresAtTheFramesCornersLandOnItsCorners) {
    struct Case {
        const char* name;
        HeaderFields header;
        bool setViewportOrigin;
        int l, t, r, b;  // the rectangle drawn, in device units: the frame itself
        const char* rect;
    };
    // Output y is top + bottom - device y: the frame's vertical range turned over onto itself,
    // as the SVG writer's root group turns it back.
    // (0, -399, 400, -99) pixels: a negative edge rounds to itself, not a unit up.
    HeaderFields negativeFrame = frameInPixels(0, 0, 400, 0);
    negativeFrame.frameTop = -39900, negativeFrame.frameBottom = -9900;
    const Case cases[] = {
        {"frame at the origin", frameInPixels(0, 0, 400, 300), false, 0, 0, 400, 300,
         "GO_RECT left=0 top=300 right=400 bottom=0"},
        {"frame with a negative bottom", negativeFrame, false, 0, -399, 400, -99,
         "GO_RECT left=0 top=-99 right=400 bottom=-399"},
        {"frame with top 100", frameInPixels(0, 100, 400, 500), false, 0, 100, 400, 500,
         "GO_RECT left=0 top=500 right=400 bottom=100"},
        {"frame with top 100 and its own viewport origin (0, 0)", frameInPixels(0, 100, 400, 500), true, 0, 100,
         400, 500, "GO_RECT left=0 top=500 right=400 bottom=100"},
    };
    for (const Case& c : cases) {
        EmfWriter w(c.header);
        if (c.setViewportOrigin) w.setViewportOrg(0, 0);
        w.boxRecord(EMR_RECTANGLE, c.l, c.t, c.r, c.b);
        EXPECT_EQ(rectsOf(w.finish()), (Lines{c.rect})) << c.name;
    }
}

TEST(PageFrame, FixedUnitsAreMeasuredInTheDevicesOwnPixels) {
    struct Case {
        const char* name;
        HeaderFields header;
        std::uint32_t mode;
        int size;  // logical size of the square drawn from the origin, y up
        const char* rect;
    };
    HeaderFields dpi8128;  // 1024 pixels over 320 mm: 3.2 pixels per millimetre, 81.28 dpi
    HeaderFields unequal = dpi8128;
    unequal.deviceCy = 480;  // 2 pixels per millimetre along y
    HeaderFields noMillimetres = dpi8128;
    noMillimetres.millimetresCx = 0, noMillimetres.millimetresCy = 0;  // read as 96 dpi
    const Case cases[] = {
        {"100 mm of MM_LOMETRIC on 81.28 dpi fill 320 x 320", dpi8128, 2, 1000,
         "GO_RECT left=0 top=950 right=320 bottom=630"},
        {"100 mm of MM_HIMETRIC", dpi8128, 3, 10000, "GO_RECT left=0 top=950 right=320 bottom=630"},
        {"one inch of MM_LOENGLISH is 81 pixels", dpi8128, 4, 100, "GO_RECT left=0 top=950 right=81 bottom=869"},
        {"one inch of MM_TWIPS", dpi8128, 6, 1440, "GO_RECT left=0 top=950 right=81 bottom=869"},
        {"unequal pixels give unequal scales", unequal, 2, 1000, "GO_RECT left=0 top=594 right=320 bottom=394"},
        {"no millimetres: 96 dpi", noMillimetres, 4, 100, "GO_RECT left=0 top=1123 right=96 bottom=1027"},
    };
    for (const Case& c : cases) {
        EmfWriter w(c.header);
        w.setMapMode(c.mode).boxRecord(EMR_RECTANGLE, 0, 0, c.size, -c.size);
        EXPECT_EQ(rectsOf(w.finish()), (Lines{c.rect})) << c.name;
    }
}

}  // namespace
}  // namespace emfsrc::test
