// EMR_SETARCDIRECTION: clockwise arcs, pies and chords run the other way round, and the direction is saved.
#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t AD_COUNTERCLOCKWISE = 1, AD_CLOCKWISE = 2;

// The figure lines of a trace (attribute objects and GO_END left out).
Lines figuresOf(const Lines& trace) {
    Lines out;
    for (const auto& line : trace) {
        if (line.rfind("GO_LINE_ATTR", 0) == 0 || line.rfind("GO_FILL_ATTR", 0) == 0 || line == "GO_END") continue;
        out.push_back(line);
    }
    return out;
}

TEST(ArcDirection, ClockwiseTakesTheOtherSliceAndIsSavedWithTheState) {
    struct Case {
        const char* name;
        std::uint32_t type;
        std::vector<std::uint32_t> directions;  // EMR_SETARCDIRECTION values before the figure
        bool restoreBefore;                     // the directions set after an EMR_SAVEDC, restored
        std::string figure;
    };
    // Box (0, 0, 10, 10): centre (5, 945), radius 5; ptlStart (10, 5) maps to (10, 945), ptlEnd
    // (5, 0) to (5, 950). Clockwise from start to end is counter-clockwise from end to start.
    const Case cases[] = {
        {"counter-clockwise pie", EMR_PIE, {},  false,
         "GO_CIRCLE_CLOSED_ARC closure=\"pie\" centre=[5, 945] start=[5, 0] end=[0, 5] radius=5"},
        {"clockwise pie", EMR_PIE, {AD_CLOCKWISE}, false,
         "GO_CIRCLE_CLOSED_ARC closure=\"pie\" centre=[5, 945] start=[0, 5] end=[5, 0] radius=5"},
        {"clockwise chord", EMR_CHORD, {AD_CLOCKWISE}, false,
         "GO_CIRCLE_CLOSED_ARC closure=\"chord\" centre=[5, 945] start=[5, 950] end=[10, 945] radius=5"},
        {"clockwise arc", EMR_ARC, {AD_CLOCKWISE}, false,
         "GO_CIRCLE_ARC centre=[5, 945] start=[5, 950] end=[10, 945] radius=5"},
        {"back to counter-clockwise", EMR_PIE, {AD_CLOCKWISE, AD_COUNTERCLOCKWISE}, false,
         "GO_CIRCLE_CLOSED_ARC closure=\"pie\" centre=[5, 945] start=[5, 0] end=[0, 5] radius=5"},
        {"an unknown direction is ignored", EMR_PIE, {AD_CLOCKWISE, 3}, false,
         "GO_CIRCLE_CLOSED_ARC closure=\"pie\" centre=[5, 945] start=[0, 5] end=[5, 0] radius=5"},
        {"restored with the state", EMR_PIE, {AD_CLOCKWISE}, true,
         "GO_CIRCLE_CLOSED_ARC closure=\"pie\" centre=[5, 945] start=[5, 0] end=[0, 5] radius=5"},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        if (c.restoreBefore) w.saveDC();
        for (std::uint32_t d : c.directions) w.setU32Record(EMR_SETARCDIRECTION, d);
        if (c.restoreBefore) w.restoreDC();
        w.arcRecord(c.type, 0, 0, 10, 10, 10, 5, 5, 0);
        EXPECT_EQ(figuresOf(traceOf(w.finish())), (Lines{c.figure})) << c.name;
    }
}

TEST(ArcDirection, ClockwiseArcToRunsFromTheStartRayTheLongWayRound) {
    // Box (0, 0, 100, 100): from the right (100, 50) to the top (50, 0) of the circle. Counter-
    // clockwise that is a quarter turn; clockwise three quarters, through the bottom (50, 100).
    // Alike drawn at once and stroked as part of a path.
    for (bool inPath : {false, true}) {
    for (std::uint32_t direction : {AD_COUNTERCLOCKWISE, AD_CLOCKWISE}) {
        EmfWriter w;
        if (inPath) w.record(EMR_BEGINPATH);
        w.moveTo(100, 50).setU32Record(EMR_SETARCDIRECTION, direction);
        w.arcRecord(EMR_ARCTO, 0, 0, 100, 100, 100, 50, 50, 0);
        if (inPath) w.record(EMR_ENDPATH).record(EMR_STROKEPATH, Body().rect(0, 0, 0, 0));
        Lines figures = figuresOf(traceOf(w.finish()));
        ASSERT_FALSE(figures.empty());
        auto arc = verticesOf(figures.back());
        if (!inPath) {
            ASSERT_EQ(figures.size(), 2u);
        } else {
            // One figure: the arc, from the current position, which is its start.
            ASSERT_EQ(figures.size(), 1u) << figures[0];
        }
        ASSERT_GE(arc.size(), 2u);
        EXPECT_EQ(arc.front(), (std::pair<int, int>{100, 900})) << direction;
        EXPECT_EQ(arc.back(), (std::pair<int, int>{50, 950})) << direction;
        int lowest = 950;
        for (auto& p : arc) lowest = std::min(lowest, p.second);
        // Through the bottom of the circle (y 850) only clockwise.
        if (direction == AD_CLOCKWISE) {
            EXPECT_LE(lowest, 851) << (inPath ? "in a path" : "");
        } else {
            EXPECT_GE(lowest, 899) << (inPath ? "in a path" : "");
        }
    }
    }
}

}  // namespace
}  // namespace emfsrc::test
