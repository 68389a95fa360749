// Every host call made for a text record, made to fail in turn.
#include <gtest/gtest.h>

#include "module/host/extensions.h"
#include "tests/support/failure_sweep.h"
#include "tests/support/text_records.h"

namespace emfsrc::test {
namespace {

TextItemSpec boxed(TextItemSpec item) {
    // ETO_OPAQUE brings the background's fill and rectangle and ETO_CLIPPED the clip object, so
    // the sweep also reaches the host calls behind those.
    item.options = 2 | 4;  // ETO_OPAQUE | ETO_CLIPPED
    item.left = 1, item.top = 2, item.right = 50, item.bottom = 30;
    return item;
}

// An advance of 90 among tens is there to cut the string, so that a failure can also fall between
// two runs. The 20000 wide characters make 40000 bytes of text. The last scenario alone sets an
// extension bit, which adds the detail to what can fail.
const FailureScenario kScenarios[] = {
    {"ansi text", [](EmfWriter& w) { extTextOut(w, ansiText(1, 2, "abc")); }},
    {"wide text in runs", [](EmfWriter& w) { extTextOut(w, wideText(1, 2, u"abcd", {10, 10, 90, 10})); }},
    {"an opaque, clipped item", [](EmfWriter& w) { extTextOut(w, boxed(ansiText(1, 2, "ab", {5, 90}))); }},
    {"an empty item", [](EmfWriter& w) { extTextOut(w, ansiText(1, 2, "")); }},
    {"two items", [](EmfWriter& w) { polyTextOut(w, {boxed(wideText(1, 2, u"ab")), wideText(3, 4, u"cd")}); }},
    {"small text", [](EmfWriter& w) { smallTextOut(w, 1, 2, 2, {'a', 0, 'b', 0}, 2); }},
    {"a font under a world transform", [](EmfWriter& w) { extTextOut(w.setWorldTransform(0, 2, -2, 0, 0, 0), ansiText(1, 2, "b")); }},
    {"a record longer than the read buffer",
     [](EmfWriter& w) { extTextOut(w, wideText(0, 0, std::u16string(20000, u'x'))); }},
    {"text in detail, in runs", [](EmfWriter& w) { extTextOut(w, boxed(wideText(1, 2, u"abcd", {10, 10, 90, 10}))); },
     EMFSRC_EXT_TEXT_DETAIL},
};

// The sweep takes its failures from this list, so a further kind of host call is made to fail only
// once it is added here.
const HostOp kOps[] = {HostOp::Allocate, HostOp::AllocateZeroed, HostOp::Resize, HostOp::CreateObject,
                       HostOp::AppendObject};

TEST(TextFailures, EveryHostCallFailsCleanlyAndKeepsWhatWasQueued) {
    sweepHostFailures(kScenarios, kOps);
}

}  // namespace
}  // namespace emfsrc::test
