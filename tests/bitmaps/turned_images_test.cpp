// Turned images, for hosts that ask: a bitmap under a turning mapping, and EMR_PLGBLT's
// parallelogram, as a GO_TURNED_BITMAP placed by its corners.
#include <gtest/gtest.h>

#include <cstring>

#include "module/host/extensions.h"
#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"
#include "tests/support/failure_sweep.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

const Rgb8 kRed{255, 0, 0}, kBlue{0, 0, 255};

// The first line of the given type, up to where its rows begin.
std::string placementOf(const std::vector<std::uint8_t>& bytes, u32 extensions, const std::string& type) {
    const Outcome out = runClean(bytes, extensions);
    for (const std::string& line : out.objects) {
        if (line.rfind(type + " ", 0) == 0) return line.substr(0, line.find(" width="));
    }
    return "";
}

TEST(TurnedImages, TheCornersPlaceThePicture) {
    const Dib picture = dib24(2, {{kRed, kBlue}});
    struct Case {
        const char* name;
        std::function<void(EmfWriter&)> write;
        std::string turned;  // the GO_TURNED_BITMAP's corners and box
        std::string base;    // what a host without the bit gets
    };
    const std::int32_t slanted[6] = {100, 100, 300, 200, 50, 300};
    const std::int32_t mirrored[6] = {300, 100, 100, 100, 300, 200};
    const Case cases[] = {
        {"a quarter turn: top-left at (100, 100) goes to (100, 850), its top edge downwards",
         [&](EmfWriter& w) {
             w.setWorldTransform(0, 1, -1, 0, 200, 0);  // x' = 200 - y, y' = x
             w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(100, 100, 200, 100, 0, 0, 2, 1, &picture));
         },
         "GO_TURNED_BITMAP corners=[[100, 850], [100, 650], [0, 850]] left=0 top=650 right=100 bottom=850",
         "GO_BITMAP left=0 top=650 right=100 bottom=850"},
        {"a slanted parallelogram",
         [&](EmfWriter& w) { w.record(EMR_PLGBLT, plgBltBody(slanted, 0, 0, 2, 1, &picture)); },
         "GO_TURNED_BITMAP corners=[[100, 850], [300, 750], [50, 650]] left=50 top=550 right=300 bottom=850",
         "GO_BITMAP left=50 top=550 right=300 bottom=850"},
        {"a mirrored parallelogram keeps its mirror in the corners",
         [&](EmfWriter& w) { w.record(EMR_PLGBLT, plgBltBody(mirrored, 0, 0, 2, 1, &picture)); },
         "GO_TURNED_BITMAP corners=[[300, 850], [100, 850], [300, 750]] left=100 top=750 right=300 bottom=850",
         "GO_BITMAP left=100 top=750 right=300 bottom=850"},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        c.write(w);
        const std::vector<std::uint8_t> bytes = w.finish();
        EXPECT_EQ(placementOf(bytes, EMFSRC_EXT_TURNED_IMAGES, "GO_TURNED_BITMAP"), c.turned) << c.name;
        EXPECT_EQ(placementOf(bytes, 0, "GO_BITMAP"), c.base) << c.name;
    }
    // Without a turn the bitmap stays a GO_BITMAP, with the bit or without.
    EmfWriter upright;
    upright.record(EMR_STRETCHDIBITS, stretchDIBitsBody(10, 10, 20, 10, 0, 0, 2, 1, &picture));
    EXPECT_EQ(placementOf(upright.finish(), EMFSRC_EXT_TURNED_IMAGES, "GO_BITMAP"), "GO_BITMAP left=10 top=930 right=30 bottom=940");
}

// The body with xformSrc (body offset 44) set to x' = m11 x + dx, y' = m22 y + dy.
Body withSourceTransform(const Body& body, float m11, float m22, float dx, float dy) {
    std::vector<std::uint8_t> bytes = body.data();
    const float m[6] = {m11, 0, 0, m22, dx, dy};
    std::memcpy(bytes.data() + 44, m, sizeof m);
    return Body().bytes(bytes);
}

// The bitmap of the first object, from its width on (its place left out).
std::string pixelsOf(const Body& stretchBlt, u32 extensions) {
    EmfWriter w;
    w.record(EMR_STRETCHBLT, stretchBlt);
    const Outcome out = runClean(w.finish(), extensions);
    if (out.objects.empty()) return "";
    const std::string& line = out.objects[0];
    return line.find(" width=") == std::string::npos ? line : line.substr(line.find(" width="));
}

TEST(TurnedImages, TheSourceTransformPicksTheSourcePixels) {
    const Dib picture = dib24(4, {{kRed, kRed, kBlue, kBlue}});
    const Body half = stretchBltBody(10, 10, 20, 10, 0x00CC0020, 0, 0, 2, 1, &picture);
    struct Case {
        const char* name;
        Body body;
        Body same;  // a blit without a source transform that picks the same pixels
    };
    const Case cases[] = {
        {"moved two pixels right: the blue half", withSourceTransform(half, 1, 1, 2, 0),
         stretchBltBody(10, 10, 20, 10, 0x00CC0020, 2, 0, 2, 1, &picture)},
        {"twice as many pixels: all four", withSourceTransform(half, 2, 1, 0, 0),
         stretchBltBody(10, 10, 20, 10, 0x00CC0020, 0, 0, 4, 1, &picture)},
        {"a turning transform is not applied", [&] {
             std::vector<std::uint8_t> bytes = half.data();
             const float m[6] = {0, 1, -1, 0, 2, 0};
             std::memcpy(bytes.data() + 44, m, sizeof m);
             return Body().bytes(bytes);
         }(), half},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pixelsOf(c.body, EMFSRC_EXT_TURNED_IMAGES), pixelsOf(c.same, 0)) << c.name;
        // Without the bit the transform is not applied: the red half.
        EXPECT_EQ(pixelsOf(c.body, 0), pixelsOf(half, 0)) << c.name;
    }
    EXPECT_NE(pixelsOf(cases[0].same, 0), pixelsOf(half, 0));
}

TEST(TurnedImages, FailedHostCallsLeaveNothingAllocated) {
    static const Dib picture = dib24(2, {{kRed, kBlue}, {kBlue, kRed}});
    static const std::int32_t corners[6] = {100, 100, 300, 200, 50, 300};
    const FailureScenario scenarios[] = {
        {"a turned stretch", [](EmfWriter& w) {
             w.setWorldTransform(0.8f, 0.6f, -0.6f, 0.8f, 0, 0);
             w.record(EMR_STRETCHDIBITS, stretchDIBitsBody(10, 10, 40, 40, 0, 0, 2, 2, &picture));
         }, EMFSRC_EXT_TURNED_IMAGES},
        {"a parallelogram", [](EmfWriter& w) { w.record(EMR_PLGBLT, plgBltBody(corners, 0, 0, 2, 2, &picture)); },
         EMFSRC_EXT_TURNED_IMAGES | EMFSRC_EXT_ALPHA_IMAGES},
    };
    sweepHostFailures(scenarios, everyOpButTake());
}

}  // namespace
}  // namespace emfsrc::test
