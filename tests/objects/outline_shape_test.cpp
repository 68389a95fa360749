// The outline's shape, for hosts that ask: a GO_OUTLINE_SHAPE after each GO_FILL_ATTR whose
// outline is a geometric pen.
#include <gtest/gtest.h>

#include "module/host/extensions.h"
#include "tests/geometry/geometry_test_support.h"
#include "tests/support/failure_sweep.h"

namespace emfsrc::test {
namespace {

constexpr std::uint32_t PS_GEOMETRIC = 0x10000, PS_ENDCAP_FLAT = 0x200, PS_JOIN_MITER = 0x2000, PS_NULL = 5;

Lines shapesAfterFills(const std::vector<std::uint8_t>& bytes) {
    Lines kept;
    for (const std::string& line : traceOf(bytes, EMFSRC_EXT_OUTLINE_SHAPE)) {
        if (line.rfind("GO_FILL_ATTR", 0) == 0) kept.push_back("fill");
        if (line.rfind("GO_OUTLINE_SHAPE", 0) == 0) kept.push_back(line);
    }
    return kept;
}

TEST(OutlineShape, FollowsTheFillsOfGeometricOutlines) {
    EmfWriter w;
    w.extCreatePen(1, PS_GEOMETRIC | PS_ENDCAP_FLAT | PS_JOIN_MITER, 20, 0, 0, 0).selectObject(1);
    w.boxRecord(EMR_RECTANGLE, 0, 0, 100, 100);
    // A cosmetic pen, and a null one, say nothing of their shape.
    w.createPen(2, 0, 1, 0, 0, 0).selectObject(2).boxRecord(EMR_RECTANGLE, 0, 0, 50, 50);
    w.extCreatePen(3, PS_GEOMETRIC | PS_NULL, 20, 0, 0, 0).selectObject(3).boxRecord(EMR_RECTANGLE, 0, 0, 60, 60);
    const std::vector<std::uint8_t> bytes = w.finish();
    EXPECT_EQ(shapesAfterFills(bytes), (Lines{"fill", "GO_OUTLINE_SHAPE penShape=0x00012200", "fill", "fill"}));
    // Without the bit the objects are as before.
    Lines base = traceOf(bytes);
    Lines shaped = traceOf(bytes, EMFSRC_EXT_OUTLINE_SHAPE);
    std::erase_if(shaped, [](const std::string& l) { return l.rfind("GO_OUTLINE_SHAPE", 0) == 0; });
    EXPECT_EQ(shaped, base);
}

TEST(OutlineShape, FailedHostCallsLeaveNothingAllocated) {
    const FailureScenario scenarios[] = {
        {"a mitred outline", [](EmfWriter& w) {
             w.extCreatePen(1, PS_GEOMETRIC | PS_JOIN_MITER, 20, 0, 0, 0).selectObject(1);
             w.boxRecord(EMR_RECTANGLE, 0, 0, 100, 100);
         }, EMFSRC_EXT_OUTLINE_SHAPE},
    };
    // Only the object calls fail: a pen that could not be stored would change what follows.
    const HostOp ops[] = {HostOp::CreateObject, HostOp::AppendObject};
    sweepHostFailures(scenarios, ops);

    // A shape that could not go out takes its fill attributes with it to the next figure.
    EmfWriter w;
    w.extCreatePen(1, PS_GEOMETRIC | PS_JOIN_MITER, 20, 0, 0, 0).selectObject(1);
    w.boxRecord(EMR_RECTANGLE, 0, 0, 100, 100).boxRecord(EMR_ELLIPSE, 0, 0, 50, 50);
    StandaloneHost host;
    host.failNthCall(HostOp::CreateObject, 2);  // the first figure's GO_OUTLINE_SHAPE
    const Outcome out = runEmf(host, w.finish(), 100000, EMFSRC_EXT_OUTLINE_SHAPE);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    ASSERT_EQ(out.objects.size(), 5u);
    EXPECT_EQ(out.objects[0].substr(0, 12), "GO_FILL_ATTR");
    EXPECT_EQ(out.objects[1].substr(0, 12), "GO_FILL_ATTR");
    EXPECT_EQ(out.objects[2], "GO_OUTLINE_SHAPE penShape=0x00012000");
    EXPECT_EQ(out.objects[3].substr(0, 9), "GO_CIRCLE");
}

}  // namespace
}  // namespace emfsrc::test
