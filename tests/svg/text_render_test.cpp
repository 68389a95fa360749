// `emfsrc svg` on text end to end: scripts, turns, justified runs, decorations, backgrounds and
// clips shown in headless Chromium, with ink where text belongs and none where it must not be.
#include <gtest/gtest.h>

#include "tests/support/text_records.h"
#include "tests/svg/render_shot.h"

namespace emfsrc::test {
namespace {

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

// Text of every kind on the screen page (screenPage), MM_TEXT.
std::vector<std::uint8_t> drawing() {
    EmfWriter w(screenPage());
    auto use = [&w](std::uint32_t ih, const FontFields& f) { w.createFont(ih, f).selectObject(ih); };

    use(1, font(0));
    extTextOut(w, ansiText(40, 40, "Latin"));
    use(2, font(204));
    extTextOut(w, ansiText(300, 40, "\xCF\xF0\xE8\xE2\xE5\xF2"));  // Cyrillic in Windows-1251
    use(3, font(161));
    extTextOut(w, ansiText(600, 40, "\xC5\xEB\xEB\xDC\xE4\xE1"));  // Greek in Windows-1253
    use(4, font(128));
    extTextOut(w, ansiText(40, 140, "\x93\xFA\x96\x7B\x8C\xEA"));  // Japanese in Shift-JIS
    w.selectObject(1);
    extTextOut(w, wideText(300, 140, u"\u4E2D\u6587\u5B57"));

    // An opaque background in the background colour.
    w.setBkColor(255, 255, 0);
    TextItemSpec opaque = ansiText(610, 145, "bg");
    opaque.options = ETO_OPAQUE;
    opaque.left = 600, opaque.top = 140, opaque.right = 950, opaque.bottom = 200;
    extTextOut(w, opaque);

    // Justified: the wide advance places "cd" 325 units after "ab".
    extTextOut(w, ansiText(40, 260, "abcd", {25, 300, 25, 25}));

    // Turned a quarter counter-clockwise: the text rises from its reference point.
    use(5, font(0, 900));
    extTextOut(w, ansiText(900, 420, "Rotated"));

    // Underline and strike-out beside plain text, on a baseline.
    setTextAlign(w, TA_BASELINE);
    use(6, font(0, 0, 1));
    extTextOut(w, ansiText(40, 400, "mmmm"));
    w.selectObject(1);
    extTextOut(w, ansiText(300, 400, "mmmm"));
    use(7, font(0, 0, 0, 1));
    extTextOut(w, ansiText(560, 400, "m   m"));
    w.selectObject(1);
    extTextOut(w, ansiText(560, 480, "m   m"));
    setTextAlign(w, TA_TOP);

    // Clipped to its rectangle.
    TextItemSpec clipped = ansiText(40, 525, "WWWWWWWWWWWWWWWWWW");
    clipped.options = ETO_CLIPPED;
    clipped.left = 40, clipped.top = 520, clipped.right = 200, clipped.bottom = 570;
    extTextOut(w, clipped);
    return w.finish();
}

class TextRender : public RenderTest {
protected:
    // Dark pixels in the box of logical points [x0, x1] x [y0, y1].
    int inkIn(const Screenshot& shot, int x0, int y0, int x1, int y1) const {
        return darkPixels(shot, int(x0 * scale_), int(y0 * scale_), int(x1 * scale_), int(y1 * scale_));
    }
    const std::uint8_t* colourAt(const Screenshot& shot, int x, int y) const {
        return shot.at(static_cast<int>(x * scale_), static_cast<int>(y * scale_));
    }

    double scale_ = kPixelsPerUnit;
};

TEST_P(TextRender, ChromiumShowsTheTextWhereItWasRecorded) {
    Screenshot shot;
    ASSERT_TRUE(shoot(drawing(), "text", shot));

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
        // Where a face puts its underline differs: Chromium's lies lower than pango's.
        {45, 401, 150, 410, true, "underline below the baseline"},
        {305, 401, 410, 410, false, "no underline below plain text"},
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

EMFSRC_RENDER_WITH_EACH_PAINTER(TextRender);

}  // namespace
}  // namespace emfsrc::test
