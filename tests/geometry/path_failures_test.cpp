// Every host call made for paths, poly-polygons and regions, made to fail in turn, replays included.
#include <functional>

#include "tests/geometry/geometry_test_support.h"

namespace emfsrc::test {
namespace {

struct Scenario {
    const char* name;
    std::function<void(EmfWriter&)> write;
};

EmfWriter& bare(EmfWriter& w, std::uint32_t type) {
    return w.record(type);
}

Body regionData(int rectangles) {
    Body b;
    b.u32(32).u32(1).u32(static_cast<std::uint32_t>(rectangles)).u32(static_cast<std::uint32_t>(16 * rectangles));
    b.rect(0, 0, 100, 100);
    for (int i = 0; i < rectangles; ++i) b.rect(10 * i, 10, 10 * i + 5, 20);
    return b;
}

void regionRecord(EmfWriter& w, std::uint32_t type, std::int64_t ihBrush, const Body& data) {
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(data.size()));
    if (ihBrush >= 0) body.u32(static_cast<std::uint32_t>(ihBrush));
    body.bytes(data.data());
    w.record(type, body);
}

// A polyline-to of count POINTL points, longer than the read buffer from 4100 points on.
void longPolylineTo(EmfWriter& w, int count) {
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(count));
    for (int i = 0; i < count; ++i) body.point(i, i % 9);
    w.record(EMR_POLYLINETO, body);
}

void twoFigures(EmfWriter& w) {
    bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(90, 1).lineTo(90, 90);
    bare(w, EMR_CLOSEFIGURE).moveTo(30, 30).poly16(EMR_POLYLINETO16, {{60, 30}, {60, 60}});
    w.poly32(EMR_POLYBEZIERTO, {{40, 70}, {35, 65}, {30, 30}});
    bare(w, EMR_ENDPATH);
}

const Scenario kScenarios[] = {
    {"stroke path of two figures with a Bezier", [](EmfWriter& w) { twoFigures(w); bare(w, EMR_STROKEPATH); }},
    {"fill path of two figures", [](EmfWriter& w) { twoFigures(w); bare(w, EMR_FILLPATH); }},
    {"stroke and fill path of two figures", [](EmfWriter& w) { twoFigures(w); bare(w, EMR_STROKEANDFILLPATH); }},
    {"stroke path of one figure", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).moveTo(1, 1).lineTo(5, 5);
         bare(w, EMR_ENDPATH);
         bare(w, EMR_STROKEPATH);
     }},
    {"path of poly-polylines of both widths", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).polyPoly(EMR_POLYPOLYLINE16, false, {{{1, 1}, {2, 2}}, {{5, 5}, {6, 5}, {6, 6}}});
         w.polyPoly(EMR_POLYPOLYLINE, true, {{{7, 7}, {8, 8}}});
         w.poly16(EMR_POLYBEZIER16, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
         bare(w, EMR_ENDPATH);
         bare(w, EMR_STROKEANDFILLPATH);
     }},
    {"path with a record longer than the read buffer", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).moveTo(1, 1);
         longPolylineTo(w, 4600);
         bare(w, EMR_ENDPATH);
         bare(w, EMR_FILLPATH);
     }},
    {"path with an arc-to", [](EmfWriter& w) {
         bare(w, EMR_BEGINPATH).moveTo(1, 1).arcRecord(EMR_ARCTO, 0, 0, 40, 20, 40, 10, 20, 0).lineTo(3, 3);
         bare(w, EMR_ENDPATH);
         bare(w, EMR_STROKEANDFILLPATH);
     }},
    {"outlined donut", [](EmfWriter& w) {
         w.polyPoly(EMR_POLYPOLYGON16, false, {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, {{30, 30}, {70, 30}, {70, 70}, {30, 70}}});
     }},
    {"paint region", [](EmfWriter& w) { regionRecord(w, EMR_PAINTRGN, -1, regionData(3)); }},
    {"invert region", [](EmfWriter& w) { regionRecord(w, EMR_INVERTRGN, -1, regionData(2)); }},
    {"fill region with a stock brush", [](EmfWriter& w) { regionRecord(w, EMR_FILLRGN, 0x80000004, regionData(2)); }},
    {"fill region with a DIB pattern brush", [](EmfWriter& w) {
         Body dib;
         dib.dibInfoHeader(2, 2, 24).bytes({1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
         w.createPatternBrush(EMR_CREATEDIBPATTERNBRUSHPT, 1, dib, 40);
         regionRecord(w, EMR_FILLRGN, 1, regionData(2));
     }},
};

TEST(PathFailures, EveryHostCallFailsCleanlyAndKeepsWhatWasQueued) {
    for (const Scenario& scenario : kScenarios) {
        EmfWriter writer;
        scenario.write(writer);
        const std::vector<std::uint8_t> bytes = writer.finish();

        StandaloneHost reference;
        Outcome full = runEmf(reference, bytes);
        ASSERT_TRUE(full.started) << scenario.name;
        ASSERT_EQ(full.failedCalls, 0u) << scenario.name;
        ASSERT_GE(full.objects.size(), 2u) << scenario.name;
        EXPECT_TRUE(reference.clean()) << reference.accountingReport();

        for (u32 o = 0; o < static_cast<u32>(HostOp::Count); ++o) {
            const HostOp op = static_cast<HostOp>(o);
            if (op == HostOp::TakeObject) continue;
            for (u64 n = 1; n <= reference.calls(op); ++n) {
                SCOPED_TRACE(std::string(scenario.name) + ": call " + std::to_string(n) + " of operation " +
                             std::to_string(o));
                StandaloneHost host;
                host.failNthCall(op, static_cast<u32>(n));
                Outcome out = runEmf(host, bytes);
                EXPECT_TRUE(host.clean()) << host.accountingReport();
                if (!out.started) continue;
                EXPECT_GE(out.failedCalls, 1u);
                // What was queued before the failure comes out, in order; the walk goes on to
                // the end of the picture, so the record stream was left where it belongs.
                ASSERT_FALSE(out.objects.empty());
                EXPECT_EQ(out.objects.back(), "GO_END");
                ASSERT_LE(out.objects.size(), full.objects.size());
                for (std::size_t i = 0; i + 1 < out.objects.size(); ++i) {
                    EXPECT_EQ(out.objects[i], full.objects[i]);
                }
            }
        }
    }
}

}  // namespace
}  // namespace emfsrc::test
