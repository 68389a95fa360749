// The bundled sample drawing, written with the test-side EMF writer.
#include "tests/support/sample_drawing.h"

#include "tests/support/emf_writer.h"

namespace emfsrc::test {

namespace {


void pen(EmfWriter& w, std::uint32_t slot, std::uint32_t style, int width, std::uint8_t r, std::uint8_t g,
         std::uint8_t b) {
    w.record(EMR_CREATEPEN, Body().u32(slot).u32(style).point(width, 0).colour(r, g, b));
    w.record(EMR_SELECTOBJECT, Body().u32(slot));
}

void brush(EmfWriter& w, std::uint32_t slot, std::uint32_t style, std::uint8_t r, std::uint8_t g, std::uint8_t b,
           std::uint32_t hatch) {
    w.record(EMR_CREATEBRUSHINDIRECT, Body().u32(slot).u32(style).colour(r, g, b).u32(hatch));
    w.record(EMR_SELECTOBJECT, Body().u32(slot));
}

void box(EmfWriter& w, std::uint32_t type, int l, int t, int r, int b) {
    w.record(type, Body().rect(l, t, r, b));
}

void arcBox(EmfWriter& w, std::uint32_t type, int l, int t, int r, int b, int x1, int y1, int x2, int y2) {
    w.record(type, Body().rect(l, t, r, b).point(x1, y1).point(x2, y2));
}

}  // namespace

std::vector<std::uint8_t> sampleDrawing() {
    HeaderFields header;
    header.frameRight = 10000;  // 100 x 70 mm
    header.frameBottom = 7000;
    header.deviceCx = 1000;  // 10 pixels per millimetre: a 1000 x 700 page
    header.deviceCy = 1000;
    header.millimetresCx = 100;
    header.millimetresCy = 100;
    header.boundsRight = 999;
    header.boundsBottom = 699;
    EmfWriter w(header);

    // Solid red frame of the page, blue polyline, green dashed zig-zag.
    pen(w, 1, 0, 4, 200, 0, 0);
    brush(w, 2, 1, 0, 0, 0, 0);  // hollow
    box(w, EMR_RECTANGLE, 10, 10, 990, 690);
    pen(w, 3, 0, 3, 0, 0, 220);
    w.poly16(EMR_POLYLINE16, {{40, 60}, {200, 60}, {200, 140}, {40, 140}});
    pen(w, 4, 1, 2, 0, 140, 0);  // PS_DASH
    w.poly16(EMR_POLYLINE16, {{240, 60}, {300, 140}, {360, 60}, {420, 140}, {480, 60}});

    // Filled shapes: solid yellow ellipse, cross-hatched rectangle, pie, chord, rounded rectangle.
    pen(w, 5, 0, 1, 0, 0, 0);
    brush(w, 6, 0, 250, 210, 0, 0);
    box(w, EMR_ELLIPSE, 40, 200, 240, 340);
    brush(w, 7, 2, 120, 0, 160, 5);  // BS_HATCHED, HS_DIAGCROSS
    box(w, EMR_RECTANGLE, 280, 200, 480, 340);
    brush(w, 8, 0, 0, 160, 200, 0);
    arcBox(w, EMR_PIE, 520, 200, 700, 380, 700, 290, 610, 200);
    brush(w, 9, 0, 240, 120, 40, 0);
    arcBox(w, EMR_CHORD, 740, 200, 920, 380, 920, 290, 740, 290);
    brush(w, 10, 2, 0, 100, 0, 0);  // BS_HATCHED, HS_HORIZONTAL
    w.record(EMR_ROUNDRECT, Body().rect(40, 400, 300, 540).point(60, 60));

    // A Bezier and a filled polygon inside a clip.
    pen(w, 11, 0, 3, 160, 0, 160);
    w.poly16(EMR_POLYBEZIER16, {{340, 560}, {400, 400}, {520, 680}, {600, 460}});
    w.intersectClip(640, 420, 960, 660);
    brush(w, 12, 0, 30, 30, 30, 0);
    w.poly16(EMR_POLYGON16, {{620, 400}, {980, 400}, {980, 680}, {620, 680}});
    w.record(EMR_DELETEOBJECT, Body().u32(12));
    return w.finish();
}

}  // namespace emfsrc::test
