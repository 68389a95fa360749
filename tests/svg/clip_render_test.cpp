// `emfsrc svg` of clip shapes, shown in headless Chromium: a triangle, a lens of two circles, a
// hole, a region of two rectangles, an XOR and a moved clip each let through what they should.
#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t PS_NULL = 5, BS_SOLID = 0;
constexpr std::uint32_t RGN_AND = 1, RGN_XOR = 3, RGN_COPY = 5;

EmfWriter& selectClipRegion(EmfWriter& w, std::uint32_t mode, const std::vector<Rect>& rects) {
    auto n = static_cast<std::uint32_t>(rects.size());
    Body body;
    body.u32(32 + 16 * n).u32(mode).u32(32).u32(1).u32(n).u32(16 * n).rect(0, 0, 0, 0);
    for (const Rect& r : rects) body.rect(r.left, r.top, r.right, r.bottom);
    return w.record(EMR_EXTSELECTCLIPRGN, body);
}

// Fills the box with a solid colour, inside whatever clip is in force, then restores the state
// saved before the clip was set.
void fillThenRestore(EmfWriter& w, std::uint32_t ih, std::uint8_t r, std::uint8_t g, std::uint8_t b, int l, int t,
                     int right, int bottom) {
    w.createBrush(ih, BS_SOLID, r, g, b).selectObject(ih).boxRecord(EMR_RECTANGLE, l, t, right, bottom);
    w.restoreDC(-1);
}

// A circle as four Bézier quarters in a path, as drawing programs write clip circles.
EmfWriter& circlePath(EmfWriter& w, int cx, int cy, int r) {
    const int k = r * 5523 / 10000;  // the control distance of a quarter circle
    w.record(EMR_BEGINPATH).moveTo(cx + r, cy);
    w.poly16(EMR_POLYBEZIERTO16, {{cx + r, cy + k}, {cx + k, cy + r}, {cx, cy + r}, {cx - k, cy + r}, {cx - r, cy + k},
                                  {cx - r, cy}, {cx - r, cy - k}, {cx - k, cy - r}, {cx, cy - r}, {cx + k, cy - r},
                                  {cx + r, cy - k}, {cx + r, cy}});
    return w.record(EMR_CLOSEFIGURE).record(EMR_ENDPATH);
}

std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    w.createPen(1, PS_NULL, 0, 0, 0, 0).selectObject(1);
    // A triangle clip, drawn red.
    w.saveDC().record(EMR_BEGINPATH).moveTo(50, 50).lineTo(250, 50).lineTo(150, 250).record(EMR_CLOSEFIGURE);
    w.record(EMR_ENDPATH).setU32Record(EMR_SELECTCLIPPATH, RGN_COPY);
    fillThenRestore(w, 2, 255, 0, 0, 0, 0, 300, 300);
    // The lens where two circles overlap, drawn blue.
    circlePath(w.saveDC(), 450, 150, 100).setU32Record(EMR_SELECTCLIPPATH, RGN_COPY);
    circlePath(w, 550, 150, 100).setU32Record(EMR_SELECTCLIPPATH, RGN_AND);
    fillThenRestore(w, 3, 0, 0, 255, 300, 0, 700, 300);
    // A square with a hole cut by EXCLUDECLIPRECT, drawn green.
    w.saveDC().intersectClip(50, 350, 250, 550).record(EMR_EXCLUDECLIPRECT, Body().rect(100, 400, 200, 500));
    fillThenRestore(w, 4, 0, 160, 0, 0, 300, 300, 600);
    // A region of two rectangles with a gap between them, drawn black.
    w.saveDC();
    selectClipRegion(w, RGN_COPY, {{350, 350, 450, 550}, {550, 350, 650, 550}});
    fillThenRestore(w, 5, 0, 0, 0, 300, 300, 700, 600);
    // Two overlapping squares by XOR, drawn magenta: their overlap stays white.
    w.saveDC().intersectClip(750, 50, 900, 200);
    selectClipRegion(w, RGN_XOR, {{820, 120, 970, 270}});
    fillThenRestore(w, 6, 255, 0, 255, 700, 0, 1000, 300);
    // A clip moved 100 units right after it was set, drawn orange.
    w.saveDC().intersectClip(700, 400, 800, 500).record(EMR_EXCLUDECLIPRECT, Body().rect(720, 420, 730, 430));
    w.record(EMR_OFFSETCLIPRGN, Body().point(100, 0));
    fillThenRestore(w, 7, 255, 128, 0, 650, 350, 1000, 600);
    return w.finish();
}

using ClipRender = RenderTest;

TEST_P(ClipRender, EachClipShapeLetsThroughWhatItHolds) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "clips", shot));
    expectColours(shot, {
        {150, 120, 255, 0, 0, "inside the triangle"},
        {70, 200, 255, 255, 255, "outside the triangle, inside its bounding box"},
        {230, 200, 255, 255, 255, "outside the triangle, on its other side"},
        {500, 150, 0, 0, 255, "inside the lens"},
        {380, 150, 255, 255, 255, "in the first circle only"},
        {620, 150, 255, 255, 255, "in the second circle only"},
        {500, 50, 255, 255, 255, "above the lens, outside both circles"},
        {75, 375, 0, 160, 0, "the square around the hole"},
        {150, 450, 255, 255, 255, "the hole"},
        {275, 450, 255, 255, 255, "outside the square"},
        {400, 450, 0, 0, 0, "the region's first rectangle"},
        {600, 450, 0, 0, 0, "the region's second rectangle"},
        {500, 450, 255, 255, 255, "the gap between the region's rectangles"},
        {780, 80, 255, 0, 255, "in the first square only"},
        {860, 160, 255, 255, 255, "in both squares"},
        {940, 240, 255, 0, 255, "in the second square only"},
        {850, 450, 255, 128, 0, "the moved clip"},
        {750, 450, 255, 255, 255, "where the clip was before it moved"},
        {825, 425, 255, 255, 255, "the moved clip's hole"},
    });
}

EMFSRC_RENDER_WITH_EACH_PAINTER(ClipRender);

}  // namespace
}  // namespace emfsrc::test
