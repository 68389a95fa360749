// Every host call made for a text record, made to fail in turn.
#include <functional>

#include <gtest/gtest.h>

#include "tests/support/run_emf.h"
#include "tests/support/text_records.h"

namespace emfsrc::test {
namespace {

struct Scenario {
    const char* name;
    std::function<void(EmfWriter&)> write;
};

TextItemSpec boxed(TextItemSpec item) {
    item.options = 2 | 4;  // ETO_OPAQUE | ETO_CLIPPED
    item.left = 1, item.top = 2, item.right = 50, item.bottom = 30;
    return item;
}

const Scenario kScenarios[] = {
    {"ansi text", [](EmfWriter& w) { extTextOut(w, ansiText(1, 2, "abc")); }},
    {"wide text in runs", [](EmfWriter& w) { extTextOut(w, wideText(1, 2, u"abcd", {10, 10, 90, 10})); }},
    {"an opaque, clipped item", [](EmfWriter& w) { extTextOut(w, boxed(ansiText(1, 2, "ab", {5, 90}))); }},
    {"an empty item", [](EmfWriter& w) { extTextOut(w, ansiText(1, 2, "")); }},
    {"two items", [](EmfWriter& w) { polyTextOut(w, {boxed(wideText(1, 2, u"ab")), wideText(3, 4, u"cd")}); }},
    {"small text", [](EmfWriter& w) { smallTextOut(w, 1, 2, 2, {'a', 0, 'b', 0}, 2); }},
    {"a font under a world transform", [](EmfWriter& w) { extTextOut(w.setWorldTransform(0, 2, -2, 0, 0, 0), ansiText(1, 2, "b")); }},
    {"a record longer than the read buffer",
     [](EmfWriter& w) { extTextOut(w, wideText(0, 0, std::u16string(20000, u'x'))); }},
};

const HostOp kOps[] = {HostOp::Allocate, HostOp::AllocateZeroed, HostOp::Resize, HostOp::CreateObject,
                       HostOp::AppendObject};

TEST(TextFailures, EveryHostCallFailsCleanlyAndKeepsWhatWasQueued) {
    for (const Scenario& scenario : kScenarios) {
        EmfWriter writer;
        scenario.write(writer);
        const std::vector<std::uint8_t> bytes = writer.finish();

        StandaloneHost reference;
        Outcome full = runEmf(reference, bytes);
        ASSERT_TRUE(full.started) << scenario.name;
        ASSERT_EQ(full.failedCalls, 0u) << scenario.name;
        EXPECT_TRUE(reference.clean()) << reference.accountingReport();

        for (HostOp op : kOps) {
            for (u64 n = 1; n <= reference.calls(op); ++n) {
                SCOPED_TRACE(std::string(scenario.name) + ": call " + std::to_string(n) + " of op " +
                             std::to_string(static_cast<int>(op)));
                StandaloneHost host;
                host.failNthCall(op, static_cast<u32>(n));
                Outcome out = runEmf(host, bytes);
                EXPECT_TRUE(host.clean()) << host.accountingReport();
                if (!out.started) continue;
                EXPECT_GE(out.failedCalls, 1u);
                // What was queued before the failure comes out, in order; nothing after it
                // but the end of the picture.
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
