// Bezier chains of EMR_POLYBEZIER and EMR_POLYBEZIERTO, as they come out of the reader.
#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {


using Pts = std::vector<std::pair<int, int>>;

// The logical points 1, 2, 3 ... as (i, 10 * i).
Pts numbered(int count) {
    // Every y is ten times its x, so a swapped pair or a skipped point shows up in the trace:
    // numbered(3) is (1, 10), (2, 20), (3, 30).
    Pts p;
    for (int i = 1; i <= count; ++i) p.push_back({i, 10 * i});
    return p;
}

// Writes empty bounds, the true point count and the points. Only the two types named below get
// 32-bit coordinates; any other type is written with 16-bit ones, so a new wide type has to be
// added to the test.
void write(EmfWriter& w, std::uint32_t type, const Pts& pts) {
    bool wide = type == EMR_POLYBEZIER || type == EMR_POLYBEZIERTO;
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(pts.size()));
    for (auto& p : pts) {
        if (wide) {
            body.point(p.first, p.second);
        } else {
            // The casts lose nothing here, as the largest coordinate passed in this file is 8400.
            body.point16(static_cast<std::int16_t>(p.first), static_cast<std::int16_t>(p.second));
        }
    }
    w.record(type, body);
}

// Flips y as the default page frame does, so (2, 20) becomes "2, 930". It adds no brackets because
// bezier() puts four points inside one pair.
std::string coordinates(std::pair<int, int> p) {
    return std::to_string(p.first) + ", " + std::to_string(950 - p.second);
}

// A GO_BEZIER line from a start point and then three points per segment.
std::string bezier(std::pair<int, int> start, const Pts& rest) {
    std::string out = "GO_BEZIER segments=[";
    // Testing k + 2 rather than subtracting from the unsigned size keeps an empty list from
    // wrapping round, and it drops an incomplete last group: five points give one segment.
    for (std::size_t k = 0; k + 2 < rest.size(); k += 3) {
        if (k) out += ", ";
        out += "[" + coordinates(start) + ", " + coordinates(rest[k]) + ", " + coordinates(rest[k + 1]) + ", " +
               coordinates(rest[k + 2]) + "]";
        // A segment begins where the one before it ended, so the shared point is printed twice but
        // stands only once in the record.
        start = rest[k + 2];
    }
    return out + "]";
}

TEST(Beziers, SegmentCountsFollowThePointCount) {
    struct Case {
        std::uint32_t type;
        int points;
        int segments;  // 0: the record fails
    };
    // Without "to" the first point is the start, leaving (n - 1) / 3 segments: 6 points give 1 and
    // 7 give 2. With "to" the current position is the start and n / 3 remain: 5 points give 1 and
    // 6 give 2. Surplus points are ignored, but a count too small for one segment is a failure.
    const Case cases[] = {
        {EMR_POLYBEZIER, 4, 1},     {EMR_POLYBEZIER, 5, 1},     {EMR_POLYBEZIER, 6, 1},
        {EMR_POLYBEZIER, 7, 2},     {EMR_POLYBEZIER, 3, 0},     {EMR_POLYBEZIER16, 4, 1},
        {EMR_POLYBEZIER16, 7, 2},   {EMR_POLYBEZIER16, 3, 0},   {EMR_POLYBEZIERTO, 3, 1},
        {EMR_POLYBEZIERTO, 5, 1},   {EMR_POLYBEZIERTO, 6, 2},   {EMR_POLYBEZIERTO, 2, 0},
        {EMR_POLYBEZIERTO16, 3, 1}, {EMR_POLYBEZIERTO16, 2, 0},
    };
    for (const Case& c : cases) {
        bool to = c.type == EMR_POLYBEZIERTO || c.type == EMR_POLYBEZIERTO16;
        EmfWriter w;
        // No numbered point equals (50, 60), so a chain that starts from the wrong place cannot
        // match by chance.
        w.moveTo(50, 60);
        Pts pts = numbered(c.points);
        write(w, c.type, pts);
        Lines expected;
        if (c.segments == 0) {
            // A line attribute emitted before the count was found wrong stays queued.
            expected = {"null", kDefaultLineAttr, "GO_END"};
        } else if (to) {
            // For 5 points and 1 segment this keeps points 1 to 3 and leaves out 4 and 5.
            expected = {kDefaultLineAttr, bezier({50, 60}, Pts(pts.begin(), pts.begin() + 3 * c.segments)), "GO_END"};
        } else {
            // The first point is passed as the start, so the rest begins at index 1: 7 points with
            // 2 segments use indices 1 to 6.
            expected = {kDefaultLineAttr, bezier(pts[0], Pts(pts.begin() + 1, pts.begin() + 1 + 3 * c.segments)),
                        "GO_END"};
        }
        EXPECT_EQ(traceOf(w.finish()), expected) << "record " << c.type << " with " << c.points << " points";
    }
}

TEST(Beziers, ToFormsMoveTheCurrentPositionToTheLastEnd) {
    for (std::uint32_t type : {EMR_POLYBEZIERTO, EMR_POLYBEZIERTO16}) {
        EmfWriter w;
        w.moveTo(50, 60);
        write(w, type, numbered(4));  // one segment; the fourth point is ignored
        // The line makes the current position visible: it must start at (3, 30), the end of the
        // segment, and not at the ignored (4, 40).
        w.lineTo(0, 0);
        EXPECT_EQ(traceOf(w.finish()), (Lines{kDefaultLineAttr, bezier({50, 60}, numbered(3)),
                                              polyline({{3, 30}, {0, 0}}), "GO_END"}))
            << "record " << type;
    }
}

TEST(Beziers, OtherFormsLeaveTheCurrentPosition) {
    EmfWriter w;
    w.moveTo(50, 60);
    write(w, EMR_POLYBEZIER16, numbered(4));
    // Starting this line at (4, 40) would mean that the chain had moved the current position.
    w.lineTo(0, 0);
    EXPECT_EQ(traceOf(w.finish()),
              (Lines{kDefaultLineAttr, bezier({1, 10}, Pts{{2, 20}, {3, 30}, {4, 40}}), polyline({{50, 60}, {0, 0}}),
                     "GO_END"}));
}

TEST(Beziers, ABodyCutShortFailsAndLeavesTheCurrentPosition) {
    // One point fewer than the count says: the last segment is incomplete.
    for (std::uint32_t type : {EMR_POLYBEZIERTO, EMR_POLYBEZIER}) {
        // Both counts are valid in themselves, three segments with "to" and two without, so the
        // failure comes from the 8 or 6 points really written.
        int count = type == EMR_POLYBEZIERTO ? 9 : 7;
        EmfWriter w;
        w.moveTo(50, 60);
        Body body;
        body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(count));
        for (auto& p : numbered(count - 1)) body.point(p.first, p.second);
        w.record(type, body).lineTo(0, 0);
        // No GO_BEZIER is expected, not even for the complete segments ahead of the cut, and the
        // line still starts at (50, 60).
        EXPECT_EQ(traceOf(w.finish()), (Lines{"null", kDefaultLineAttr, polyline({{50, 60}, {0, 0}}), "GO_END"}))
            << "record " << type;
    }
}

TEST(Beziers, ChainsLongerThanTheReadBufferAreReadWhole) {
    // 3 * 2800 points (and the start point of the forms without "to"): bodies of more than
    // 32 767 bytes in both widths, moved off the buffer's start by a comment.
    for (std::uint32_t type : {EMR_POLYBEZIER, EMR_POLYBEZIERTO, EMR_POLYBEZIER16, EMR_POLYBEZIERTO16}) {
        bool to = type == EMR_POLYBEZIERTO || type == EMR_POLYBEZIERTO16;
        EmfWriter w;
        w.moveTo(50, 60).comment(1001);
        Pts pts;
        // This gives 8400 or 8401 points, at least 33 600 bytes at 4 bytes each. The largest x,
        // 8400, still fits 16 bits.
        for (int i = 0; i < (to ? 0 : 1) + 3 * 2800; ++i) pts.push_back({i, i % 5});
        write(w, type, pts);
        w.lineTo(0, 0);
        Lines trace = traceOf(w.finish());
        // The size must hold before trace[1] and trace[2] are read: attributes, chain, line and
        // GO_END.
        ASSERT_EQ(trace.size(), 4u) << "record " << type;
        if (to) {
            EXPECT_EQ(trace[1], bezier({50, 60}, pts)) << "record " << type;
            EXPECT_EQ(trace[2], polyline({pts.back(), {0, 0}})) << "record " << type;
        } else {
            EXPECT_EQ(trace[1], bezier(pts[0], Pts(pts.begin() + 1, pts.end()))) << "record " << type;
            EXPECT_EQ(trace[2], polyline({{50, 60}, {0, 0}})) << "record " << type;
        }
    }
}

TEST(Beziers, ShortBodiesAndHugeCountsFailBeforeAnythingIsMade) {
    struct Case {
        std::uint32_t type;
        Body body;
    };
    // The first two bodies claim four points but end halfway through the third. The huge counts
    // also overflow 32-bit arithmetic: 0xC0000000 * 4 leaves 0 in the low 32 bits, which would
    // pass a size check made in that width.
    const Case cases[] = {
        {EMR_POLYBEZIER, Body().rect(0, 0, 0, 0).u32(4).point(1, 1).point(2, 2).i32(3)},  // 43 bytes
        {EMR_POLYBEZIER16, Body().rect(0, 0, 0, 0).u32(4).point16(1, 1).point16(2, 2).i16(3)},
        {EMR_POLYBEZIER, Body().rect(0, 0, 0, 0).u32(0xFFFFFFFF).point(1, 1).point(2, 2).point(3, 3).point(4, 4)},
        {EMR_POLYBEZIERTO16, Body().rect(0, 0, 0, 0).u32(0xC0000000).point16(1, 1).point16(2, 2).point16(3, 3)},
    };
    for (const Case& c : cases) {
        EmfWriter w;
        w.record(c.type, c.body);
        // The host is created here instead of inside traceOf() so that its call counts can be read
        // after the run.
        StandaloneHost host;
        Outcome out = runEmf(host, w.finish());
        EXPECT_EQ(out.trace, (Lines{"null", kDefaultLineAttr, "GO_END"})) << "record " << c.type;
        // The trace alone would not show a list that was created and then released; the call count
        // does.
        EXPECT_EQ(host.calls(HostOp::CreateBezierList), 0u) << "record " << c.type;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(Beziers, ClaimedBodiesBeyondTheStreamAllocateNothingForTheClaim) {
    // nSize and the count claim 33 million segments; the file ends after 3 000 points.
    const std::uint32_t claimed = 100000000;
    for (std::uint32_t type : {EMR_POLYBEZIER, EMR_POLYBEZIERTO, EMR_POLYBEZIER16, EMR_POLYBEZIERTO16}) {
        bool wide = type == EMR_POLYBEZIER || type == EMR_POLYBEZIERTO;
        Body body;
        body.rect(0, 0, 0, 0).u32(claimed);
        for (int i = 0; i < 3000; ++i) {
            if (wide) {
                body.point(i, i);
            } else {
                body.point16(static_cast<std::int16_t>(i), static_cast<std::int16_t>(i));
            }
        }
        EmfWriter w;
        // The size covers 8 bytes of type and size, 20 of bounds and count, and the claimed
        // points: 800 000 028 bytes when wide, 400 000 028 otherwise. Both fit 32 bits.
        w.rawRecord(type, 8 + 20 + claimed * (wide ? 8u : 4u), body);
        StandaloneHost host;
        // 64 MB is far below either claim, while the 3000 points present take at most 24 000
        // bytes.
        host.setMemoryLimit(std::size_t{64} << 20);
        Outcome out = runEmf(host, w.finish(false));
        EXPECT_GE(out.failedCalls, 1u) << "record " << type;
        EXPECT_TRUE(linesOfType(out, "GO_BEZIER").empty()) << "record " << type;
        EXPECT_EQ(host.calls(HostOp::CreateBezierList), 0u) << "record " << type;
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
