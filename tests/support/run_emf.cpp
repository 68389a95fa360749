// Runs a metafile through the reader on the standalone host and collects what `emfsrc dump` prints.
#include "tests/support/run_emf.h"

#include <gtest/gtest.h>

#include "dump/object_text.h"
#include "standalone/walk.h"

namespace emfsrc::test {

// Opens a reader over the bytes, walks it and turns each object into text as it arrives, so the
// outcome holds strings and no objects. A reader that fails to open leaves started false and both
// lists empty. The reader is local and gone on return, which lets callers check the host's
// accounting straight afterwards.
Outcome runEmf(StandaloneHost& host, const std::vector<std::uint8_t>& bytes, std::size_t maxCalls, u32 extensions) {
    Outcome outcome;
    std::string error;
    auto reader = Reader::openBuffer(host, bytes, &error);
    if (!reader) return outcome;
    if (extensions) reader->extend(extensions);
    outcome.started = true;
    WalkCounts counts = walkObjects(
        *reader, maxCalls,
        [&](ObjectPtr object) {
            std::string line = describeObject(object.get(), false);
            outcome.objects.push_back(line);
            outcome.trace.push_back(line);
        },
        [&] { outcome.trace.push_back("null"); });
    outcome.failedCalls = counts.failedCalls;
    return outcome;
}

Outcome runClean(const std::vector<std::uint8_t>& bytes, u32 extensions) {
    StandaloneHost host;
    Outcome out = runEmf(host, bytes, 100000, extensions);
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out;
}

u64 callsDuringWalk(const std::vector<std::uint8_t>& bytes, HostOp op) {
    StandaloneHost host;
    auto reader = Reader::openBuffer(host, bytes, nullptr);
    if (!reader) return 0;
    // Calls made while opening are subtracted: 5 at the start and 12 after the walk give 7.
    const u64 atStart = host.calls(op);
    walkObjects(*reader, 100000, [](ObjectPtr) {});
    return host.calls(op) - atStart;
}

std::vector<std::string> linesOfType(const Outcome& outcome, const std::string& type) {
    std::vector<std::string> lines;
    for (auto& line : outcome.objects) {
        // The name must end the line or be followed by a space, so GO_CLIP does not match
        // GO_CLIP_SELECT clip=0.
        if (line.compare(0, type.size(), type) == 0 &&
            (line.size() == type.size() || line[type.size()] == ' ')) {
            lines.push_back(line);
        }
    }
    return lines;
}

}  // namespace emfsrc::test
