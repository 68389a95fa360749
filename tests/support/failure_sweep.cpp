// The failure-injection sweep: every host call a scenario makes fails in turn, and what comes out must stay sound.
#include "tests/support/failure_sweep.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/run_emf.h"

namespace emfsrc::test {

namespace {

// Each scenario's bytes are built once and run whole on a reference host, whose call counts and
// object lines become the yardstick. The same bytes are then replayed on a fresh host for each
// call number of each operation, with just that call set to fail, and the lines that come out are
// compared with the reference. The table here is the operation list handed to callers, and the
// name lookup labels a failed replay.
constexpr HostOp kEveryOpButTake[] = {
    HostOp::Allocate,          HostOp::AllocateZeroed,    HostOp::Resize,           HostOp::CreateObject,
    HostOp::AppendObject,      HostOp::CreateColourTable, HostOp::CreateBezierList, HostOp::CreatePointList,
    HostOp::CopyPointList,     HostOp::CreateRegionBlock, HostOp::AddRegionSpan,    HostOp::DeriveBitmap,
    HostOp::FlattenBezier,     HostOp::FlattenCircularArc, HostOp::FlattenEllipticalArc,
};
// Fifteen entries plus the omitted TakeObject make sixteen. An operation added before Count stops
// the build until it is listed here too; the check compares counts only, so it would miss a
// duplicate standing in for another entry.
static_assert(std::size(kEveryOpButTake) + 1 == static_cast<std::size_t>(HostOp::Count));

const char* opName(HostOp op) {
    switch (op) {
    case HostOp::Allocate: return "Allocate";
    case HostOp::AllocateZeroed: return "AllocateZeroed";
    case HostOp::Resize: return "Resize";
    case HostOp::CreateObject: return "CreateObject";
    case HostOp::AppendObject: return "AppendObject";
    case HostOp::TakeObject: return "TakeObject";
    case HostOp::CreateColourTable: return "CreateColourTable";
    case HostOp::CreateBezierList: return "CreateBezierList";
    case HostOp::CreatePointList: return "CreatePointList";
    case HostOp::CopyPointList: return "CopyPointList";
    case HostOp::CreateRegionBlock: return "CreateRegionBlock";
    case HostOp::AddRegionSpan: return "AddRegionSpan";
    case HostOp::DeriveBitmap: return "DeriveBitmap";
    case HostOp::FlattenBezier: return "FlattenBezier";
    case HostOp::FlattenCircularArc: return "FlattenCircularArc";
    case HostOp::FlattenEllipticalArc: return "FlattenEllipticalArc";
    case HostOp::Count: break;
    }
    return "other";
}

}  // namespace

// The span views a static array, so it stays valid for the whole program.
std::span<const HostOp> everyOpButTake() {
    return kEveryOpButTake;
}

void sweepHostFailures(std::span<const FailureScenario> scenarios, std::span<const HostOp> ops) {
    for (const FailureScenario& scenario : scenarios) {
        EmfWriter writer;
        scenario.write(writer);
        const std::vector<std::uint8_t> bytes = writer.finish();

        StandaloneHost reference;
        Outcome full = runEmf(reference, bytes, 100000, scenario.extensions);
        // A failed ASSERT returns from the function, so a bad reference run also ends the sweep
        // for the scenarios after it.
        ASSERT_TRUE(full.started) << scenario.name;
        ASSERT_EQ(full.failedCalls, 0u) << scenario.name;
        ASSERT_GE(full.objects.size(), 2u) << scenario.name;
        EXPECT_TRUE(reference.clean()) << reference.accountingReport();

        for (HostOp op : ops) {
            // Call numbers start at 1, and the bound includes calls made while the reader opens,
            // so some replays fail before the walk.
            for (u64 n = 1; n <= reference.calls(op); ++n) {
                SCOPED_TRACE(std::string(scenario.name) + ": call " + std::to_string(n) + " of " + opName(op));
                StandaloneHost host;
                host.failNthCall(op, static_cast<u32>(n));
                Outcome out = runEmf(host, bytes, 100000, scenario.extensions);
                // Checked before the skip below, so a failed start must release everything too.
                EXPECT_TRUE(host.clean()) << host.accountingReport();
                if (!out.started) continue;
                EXPECT_GE(out.failedCalls, 1u);
                // What was queued before the failure comes out, in order; the walk goes on to
                // the end of the picture and nothing comes after the failure but GO_END, and
                // before it the end's lifting of a clip that was in force when the call failed.
                ASSERT_FALSE(out.objects.empty());
                EXPECT_EQ(out.objects.back(), "GO_END");
                // Keeps the indexing into the full run's lines below in range.
                ASSERT_LE(out.objects.size(), full.objects.size());
                std::size_t prefix = out.objects.size() - 1;
                // For a full run A, B, C, GO_END and a replay A, GO_CLIP_SELECT clip=0, GO_END,
                // prefix drops from 2 to 1 and only A is compared. If the full run has the same
                // line at that place, it stays in the comparison.
                if (prefix > 0 && out.objects[prefix - 1] == "GO_CLIP_SELECT clip=0" &&
                    full.objects[prefix - 1] != out.objects[prefix - 1]) {
                    --prefix;
                }
                for (std::size_t i = 0; i < prefix; ++i) {
                    EXPECT_EQ(out.objects[i], full.objects[i]);
                }
            }
        }
    }
}

}  // namespace emfsrc::test
