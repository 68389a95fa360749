// `emfsrc svg` of paths with holes, outlined figures, turned shapes and regions, shown in headless Chromium.
#include <cmath>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t PS_SOLID = 0, PS_NULL = 5, BS_SOLID = 0;
constexpr std::uint32_t MWT_IDENTITY = 1;
constexpr double kPi = 3.14159265358979323846;

// The turned shapes: 30 degrees about their own centres (MM_TEXT, y down: clockwise on screen).
const double kCos = std::cos(kPi / 6), kSin = std::sin(kPi / 6);
struct Centre {
    double x, y;
};
constexpr Centre kRectCentre{150, 450}, kCircleCentre{400, 450}, kPieCentre{650, 450};

// Where the turned shape about centre c puts its logical point (x, y).
Centre turned(Centre c, double x, double y) {
    return Centre{c.x + x * kCos - y * kSin, c.y + x * kSin + y * kCos};
}

EmfWriter& bare(EmfWriter& w, std::uint32_t type) {
    return w.record(type);
}

Body regionData(const std::vector<Rect>& rects) {
    Body b;
    b.u32(32).u32(1).u32(static_cast<std::uint32_t>(rects.size())).u32(static_cast<std::uint32_t>(16 * rects.size()));
    b.rect(0, 0, 1000, 700);
    for (const Rect& r : rects) b.rect(r.left, r.top, r.right, r.bottom);
    return b;
}

void region(EmfWriter& w, std::uint32_t type, std::int64_t ihBrush, const std::vector<Rect>& rects) {
    Body data = regionData(rects);
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(data.size()));
    if (ihBrush >= 0) body.u32(static_cast<std::uint32_t>(ihBrush));
    w.record(type, body.bytes(data.data()));
}

// Paths, regions and turned shapes on the screen page (screenPage).
std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    auto fillWith = [&w](std::uint32_t ih, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
        w.createBrush(ih, BS_SOLID, r, g, b).selectObject(ih);
    };
    // A donut: one poly-polygon with an inner ring, outlined with a 4-unit pen.
    w.createPen(1, PS_SOLID, 4, 0, 0, 0).selectObject(1);
    fillWith(2, 255, 0, 0);
    w.polyPoly(EMR_POLYPOLYGON16, false,
               {{{50, 50}, {250, 50}, {250, 250}, {50, 250}}, {{100, 100}, {200, 100}, {200, 200}, {100, 200}}});
    // A letter-like path with a hole: two closed figures, filled.
    fillWith(3, 0, 0, 255);
    bare(w, EMR_BEGINPATH).moveTo(300, 50).lineTo(450, 50).lineTo(450, 250).lineTo(300, 250);
    bare(w, EMR_CLOSEFIGURE).moveTo(340, 90).lineTo(410, 90).lineTo(410, 210).lineTo(340, 210);
    bare(w, EMR_CLOSEFIGURE);
    bare(w, EMR_ENDPATH);
    bare(w, EMR_FILLPATH);
    // A stroked path of two figures.
    w.createPen(4, PS_SOLID, 6, 0, 0, 0).selectObject(4);
    bare(w, EMR_BEGINPATH).moveTo(500, 60).lineTo(700, 60).moveTo(500, 120).lineTo(700, 120);
    bare(w, EMR_ENDPATH);
    bare(w, EMR_STROKEPATH);
    // Turned shapes, without outline.
    w.createPen(5, PS_NULL, 0, 0, 0, 0).selectObject(5);
    fillWith(6, 0, 160, 0);
    w.setWorldTransform(static_cast<float>(kCos), static_cast<float>(kSin), static_cast<float>(-kSin),
                        static_cast<float>(kCos), static_cast<float>(kRectCentre.x), static_cast<float>(kRectCentre.y));
    w.boxRecord(EMR_RECTANGLE, -80, -40, 80, 40);
    w.setWorldTransform(static_cast<float>(kCos), static_cast<float>(kSin), static_cast<float>(-kSin),
                        static_cast<float>(kCos), static_cast<float>(kCircleCentre.x), static_cast<float>(kCircleCentre.y));
    w.boxRecord(EMR_ELLIPSE, -60, -60, 60, 60);
    w.setWorldTransform(static_cast<float>(kCos), static_cast<float>(kSin), static_cast<float>(-kSin),
                        static_cast<float>(kCos), static_cast<float>(kPieCentre.x), static_cast<float>(kPieCentre.y));
    w.arcRecord(EMR_PIE, -80, -80, 80, 80, 100, 0, 0, -100);  // from the +x ray to the -y ray
    w.modifyWorldTransform(1, 0, 0, 1, 0, 0, MWT_IDENTITY);
    // A region of three rectangles, and an inverted band across the donut's left side. (Over the
    // bare page the band shows nothing: the document has no backdrop of its own to invert.)
    w.createBrush(7, BS_SOLID, 255, 128, 0);
    region(w, EMR_FILLRGN, 7, {{50, 600, 100, 650}, {150, 600, 200, 650}, {250, 600, 300, 650}});
    region(w, EMR_INVERTRGN, -1, {{20, 140, 90, 160}});
    return w.finish();
}

using PathRender = RenderTest;

TEST_P(PathRender, HolesStayWhiteJoinsStayHiddenAndTurnedCornersSitWhereTheyBelong) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "paths", shot));
    const double scale = kPixelsPerUnit;

    struct Probe {
        double x, y;
        int r, g, b;
        std::string what;
    };
    std::vector<Probe> probes = {
        {150, 150, 255, 255, 255, "the donut's hole"},
        {75, 75, 255, 0, 0, "the donut's ring on the line joining its rings"},
        {62, 62, 255, 0, 0, "the donut's ring nearer the outer corner"},
        {225, 150, 255, 0, 0, "the donut's ring, right"},
        {150, 50, 0, 0, 0, "the donut's outer outline"},
        {150, 100, 0, 0, 0, "the donut's inner outline"},
        {375, 150, 255, 255, 255, "the letter's hole"},
        {320, 70, 0, 0, 255, "the letter, on the line joining its figures"},
        {430, 150, 0, 0, 255, "the letter's right side"},
        {600, 60, 0, 0, 0, "the first stroked figure"},
        {600, 120, 0, 0, 0, "the second stroked figure"},
        {600, 90, 255, 255, 255, "between the stroked figures, where a join would run"},
        {75, 625, 255, 128, 0, "the region's first rectangle"},
        {175, 625, 255, 128, 0, "the region's second rectangle"},
        {275, 625, 255, 128, 0, "the region's third rectangle"},
        {125, 625, 255, 255, 255, "between the region's rectangles"},
        {70, 150, 0, 255, 255, "the inverted band over the red ring"},
        {400, 450, 0, 160, 0, "the turned circle's centre"},
    };
    // The turned rectangle: just inside each of its corners, and just outside them where the
    // unturned rectangle would have been.
    for (double sx : {-1.0, 1.0}) {
        for (double sy : {-1.0, 1.0}) {
            Centre in = turned(kRectCentre, sx * 72, sy * 32);
            probes.push_back({in.x, in.y, 0, 160, 0, "inside a turned rectangle corner"});
            Centre out = turned(kRectCentre, sx * 92, sy * 52);
            probes.push_back({out.x, out.y, 255, 255, 255, "outside a turned rectangle corner"});
        }
    }
    Centre unturnedCorner{kRectCentre.x + 75, kRectCentre.y - 36};
    probes.push_back({unturnedCorner.x, unturnedCorner.y, 255, 255, 255, "the unturned rectangle's corner"});
    // The turned circle is round: filled at radius 50 and empty at 70, all the way round.
    for (int k = 0; k < 8; ++k) {
        double a = k * kPi / 4;
        probes.push_back({kCircleCentre.x + 50 * std::cos(a), kCircleCentre.y + 50 * std::sin(a), 0, 160, 0, "inside the circle"});
        probes.push_back({kCircleCentre.x + 70 * std::cos(a), kCircleCentre.y + 70 * std::sin(a), 255, 255, 255, "outside the circle"});
    }
    // The pie runs from the turned +x ray (30 degrees below east on screen) counter-clockwise
    // to the turned -y ray (60 degrees above east).
    for (double degrees : {-20.0, 15.0, 50.0}) {
        double a = degrees * kPi / 180;
        probes.push_back({kPieCentre.x + 55 * std::cos(a), kPieCentre.y - 55 * std::sin(a), 0, 160, 0, "inside the pie"});
    }
    for (double degrees : {-50.0, 80.0, 180.0}) {
        double a = degrees * kPi / 180;
        probes.push_back({kPieCentre.x + 55 * std::cos(a), kPieCentre.y - 55 * std::sin(a), 255, 255, 255, "outside the pie"});
    }
    for (const Probe& p : probes) {
        const std::uint8_t* c = shot.at(static_cast<int>(p.x * scale), static_cast<int>(p.y * scale));
        EXPECT_TRUE(near(c, p.r, p.g, p.b)) << p.what << " at (" << p.x << ", " << p.y << "): (" << int(c[0]) << ", "
                                            << int(c[1]) << ", " << int(c[2]) << ")";
    }
}

EMFSRC_RENDER_WITH_EACH_PAINTER(PathRender);

}  // namespace
}  // namespace emfsrc::test
