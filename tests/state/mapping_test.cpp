// Logical-to-output mapping and world transforms, probed through the clip rectangle's first corner.
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {
namespace {

// Where logical (100, 200) lands after the records `setup` writes (default page 0,0,672,950).
std::string probe(const std::function<void(EmfWriter&)>& setup, int x = 100, int y = 200) {
    EmfWriter writer;
    setup(writer);
    // The rectangle is a single point, so its corners still coincide after a turn or a flip, and
    // it does not matter which of them is printed first.
    writer.intersectClip(x, y, x, y);
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    auto clips = linesOfType(out, "GO_CLIP");
    // A marker that no row expects turns a missing clip into an ordinary mismatch under the row's
    // name, and keeps front() off an empty list.
    if (clips.empty()) return "no clip";
    const std::string& line = clips.front();
    std::size_t l = line.find("left="), t = line.find(" top="), r = line.find(" right=");
    // Both "left=" and " top=" are five characters long, hence the fives: "{left=81 top=1113
    // right=81" is cut to "81,1113".
    return line.substr(l + 5, t - l - 5) + "," + line.substr(t + 5, r - t - 5);
}

struct Case {
    const char* name;
    std::function<void(EmfWriter&)> setup;
    const char* expected;
    int x = 100;
    int y = 200;
};

// On the default page the output y is 950 minus the device y, so 200 gives 750. MM_LOENGLISH
// counts hundredths of an inch with y up: 100 units are 25.4 mm or 81.28 pixels, and 200 units
// rise 162.56 pixels above the origin, to 1112.56, rounded to 1113.
TEST(Mapping, PageMappingWithoutWorldTransform) {
    const Case cases[] = {
        {"default MM_TEXT", [](EmfWriter&) {}, "100,750"},
        {"MM_LOENGLISH at 3.2 device pixels per millimetre", [](EmfWriter& w) { w.setMapMode(4); }, "81,1113"},
        {"anisotropic window then viewport",
         [](EmfWriter& w) { w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, 500); }, "50,850"},
        {"window origin shifts by (-10, +20)", [](EmfWriter& w) { w.setWindowOrg(10, 20); }, "90,770"},
        {"viewport origin", [](EmfWriter& w) { w.setViewportOrg(5, 7); }, "105,743"},
        {"isotropic before any extent", [](EmfWriter& w) { w.setMapMode(7); }, "32,1014"},
        {"isotropic after a window extent",
         [](EmfWriter& w) { w.setMapMode(7).setWindowExt(1000, 1000); }, "32,886"},
        {"viewport extent (1000, -1000) under MM_LOMETRIC derives window (3125, 3125)",
         [](EmfWriter& w) { w.setMapMode(2).setViewportExt(1000, -1000); }, "32,1014"},
        {"a zero window extent leaves the mapping unchanged",
         [](EmfWriter& w) { w.setMapMode(8).setWindowExt(0, 100); }, "100,750"},
        {"a zero viewport extent leaves the mapping unchanged",
         [](EmfWriter& w) { w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, 0); }, "100,750"},
        {"a derived zero extent leaves the mapping unchanged",
         [](EmfWriter& w) { w.setMapMode(3).setWindowExt(1, 1); }, "3,956"},
        {"an undefined map mode keeps the scales", [](EmfWriter& w) { w.setMapMode(4).setMapMode(9); }, "81,1113"},
        // MM_ISOTROPIC: the smaller scale on both axes, each keeping its sign.
        {"isotropic takes the smaller scale",
         [](EmfWriter& w) { w.setMapMode(7).setWindowExt(1000, 1000).setViewportExt(500, -250); }, "25,1000"},
        {"anisotropic keeps both scales",
         [](EmfWriter& w) { w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, -250); }, "50,1000"},
        // Extent x num / denom per axis, under the two extent-based modes only.
        {"viewport extent scaled to (1000, 250)",
         [](EmfWriter& w) {
             w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, 500);
             // Numerator and denominator for x, then for y: 500 x 2 / 1 = 1000 and 500 x 1 / 2 =
             // 250. Over a window of 1000 the scales are 1 and 0.25, so y lands at 950 - 50 = 900.
             w.record(EMR_SCALEVIEWPORTEXTEX, Body().i32(2).i32(1).i32(1).i32(2));
         },
         "100,900"},
        {"window extent scaled to (500, 1000)",
         [](EmfWriter& w) {
             w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, 500);
             // The window extent divides, so halving it doubles the x scale: 500 / 500 = 1, while
             // y stays at 500 / 1000 = 0.5 and gives 950 - 100 = 850.
             w.record(EMR_SCALEWINDOWEXTEX, Body().i32(1).i32(2).i32(1).i32(1));
         },
         "100,850"},
        {"scaling under MM_TEXT changes nothing",
         [](EmfWriter& w) { w.record(EMR_SCALEVIEWPORTEXTEX, Body().i32(2).i32(1).i32(2).i32(1)); }, "100,750"},
        {"a zero denominator fails and changes nothing",
         [](EmfWriter& w) {
             w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, 500);
             // The zero is in the x pair alone, yet the whole record must have no effect: both
             // scales stay at 0.5.
             w.record(EMR_SCALEWINDOWEXTEX, Body().i32(1).i32(0).i32(1).i32(1));
         },
         "50,850"},
    };
    for (const Case& c : cases) EXPECT_EQ(probe(c.setup, c.x, c.y), c.expected) << c.name;
}

// The arguments' first pair multiplies x, the second y, and the third is added. The two multiply
// orders differ in x: 100 x 2 + 10 = 210 for left, (100 + 10) x 2 = 220 for right.
TEST(Mapping, WorldTransforms) {
    const Case cases[] = {
        // x' = -y + 200, y' = x: a quarter turn that keeps (100, 100) in place; (150, 100) -> (100, 150).
        {"quarter turn about (100, 100)", [](EmfWriter& w) { w.setWorldTransform(0, 1, -1, 0, 200, 0); }, "100,800",
         150, 100},
        {"scale by 2", [](EmfWriter& w) { w.setWorldTransform(2, 0, 0, 2, 0, 0); }, "200,550"},
        {"a second SET replaces the first",
         [](EmfWriter& w) { w.setWorldTransform(2, 0, 0, 2, 0, 0).setWorldTransform(3, 0, 0, 3, 0, 0); }, "300,350"},
        {"MODIFY left-multiply scales first, then translates",
         [](EmfWriter& w) { w.setWorldTransform(1, 0, 0, 1, 10, 0).modifyWorldTransform(2, 0, 0, 2, 0, 0, 2); },
         "210,550"},
        {"MODIFY right-multiply translates first, then scales",
         [](EmfWriter& w) { w.setWorldTransform(1, 0, 0, 1, 10, 0).modifyWorldTransform(2, 0, 0, 2, 0, 0, 3); },
         "220,550"},
        {"MODIFY set", [](EmfWriter& w) { w.setWorldTransform(3, 0, 0, 3, 0, 0).modifyWorldTransform(2, 0, 0, 2, 0, 0, 4); },
         "200,550"},
        {"IDENTITY after a MODIFY brings the page mapping back",
         [](EmfWriter& w) { w.modifyWorldTransform(2, 0, 0, 2, 0, 0, 3).modifyWorldTransform(0, 0, 0, 0, 0, 0, 1); },
         "100,750"},
        {"an unknown MODIFY mode changes nothing",
         [](EmfWriter& w) { w.setWorldTransform(2, 0, 0, 2, 0, 0).modifyWorldTransform(5, 0, 0, 5, 0, 0, 9); }, "200,550"},
        // World first: (100, 200) -> (-200, 100); minus the window origin (100, 0) -> (-300, 100);
        // page scales 0.5 / -0.5 and translation (0, 950) -> (-150, 900).
        {"quarter turn under MM_ANISOTROPIC with a window origin",
         [](EmfWriter& w) {
             w.setMapMode(8).setWindowExt(1000, 1000).setViewportExt(500, 500).setWindowOrg(100, 0);
             // Written after the page records but still applied before them. Were the page applied
             // first, (100, 200) would become (0, 100), turn to (-100, 0) and print as "-100,950".
             w.setWorldTransform(0, 1, -1, 0, 0, 0);
         },
         "-150,900"},
        {"page records after the world transform still compose with it",
         [](EmfWriter& w) { w.setWorldTransform(2, 0, 0, 2, 0, 0).setWindowOrg(10, 20); }, "190,570"},
        {"a non-finite transform is refused",
         [](EmfWriter& w) { w.setWorldTransform(2, 0, 0, 2, 0, 0).setWorldTransform(std::numeric_limits<float>::infinity(), 0, 0, 1, 0, 0); },
         "200,550"},
    };
    for (const Case& c : cases) EXPECT_EQ(probe(c.setup, c.x, c.y), c.expected) << c.name;
}

TEST(Mapping, SaveAndRestoreKeepWorldAndPageTogether) {
    EmfWriter writer;
    // The save comes before the world, page and clip changes, so one restore has to undo all
    // three. A restore that missed the page would give 81,1113 for the second clip, and one that
    // missed the world 200,550.
    writer.saveDC().modifyWorldTransform(2, 0, 0, 2, 0, 0, 3).setMapMode(4).intersectClip(100, 200, 100, 200);
    writer.restoreDC().intersectClip(100, 200, 100, 200);
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    auto clips = linesOfType(out, "GO_CLIP");
    ASSERT_GE(clips.size(), 3u);
    // World first, then page: (200, 400) x 0.8128 = (162.56, 325.12), and with y up 950 + 325.12
    // rounds to 1275.
    EXPECT_EQ(clips[0], "GO_CLIP clipOn=1 rect={left=163 top=1275 right=163 bottom=1275}");
    // The restore brings back the state saved before any clip: a clip-off object first.
    EXPECT_EQ(clips[1], "GO_CLIP clipOn=0 rect=null");
    EXPECT_EQ(clips[2], "GO_CLIP clipOn=1 rect={left=100 top=750 right=100 bottom=750}");
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(Mapping, ShortMappingRecordsFail) {
    EmfWriter writer;
    // Each body stops short of its fields: no mode at all, one extent of two, two matrix values of
    // six, and a full 24-byte matrix without the mode that follows it.
    writer.record(EMR_SETMAPMODE, Body()).record(EMR_SETWINDOWEXTEX, Body().i32(5)).record(EMR_SETWORLDTRANSFORM, Body().f32(1).f32(0)).record(EMR_MODIFYWORLDTRANSFORM, Body().zeros(24));
    StandaloneHost host;
    Outcome out = runEmf(host, writer.finish());
    // A count of four also shows that reading goes on past a failed record.
    EXPECT_EQ(out.failedCalls, 4u);
    EXPECT_EQ(out.objects, (std::vector<std::string>{"GO_END"}));
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
