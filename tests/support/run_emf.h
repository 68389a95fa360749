// Runs a metafile through the reader on the standalone host and collects what `emfsrc dump` prints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "standalone/host.h"
#include "standalone/reader.h"

namespace emfsrc::test {

struct Outcome {
    bool started = false;
    std::vector<std::string> objects;  // one dump line per object, up to and including GO_END
    std::size_t failedCalls = 0;       // calls that returned no object
    std::vector<std::string> trace;    // the same lines with "null" for each failed call, in order
};

// Walks the whole metafile (at most maxCalls calls of the reader), then shuts the reader down.
// The reader is asked for the richer objects `extensions` names (EMFSRC_EXT_ bits) first.
Outcome runEmf(StandaloneHost& host, const std::vector<std::uint8_t>& bytes, std::size_t maxCalls = 100000,
               u32 extensions = 0);

// Walks the whole metafile on a fresh standalone host and checks that the reader started and
// the host's accounting came out clean (nothing left allocated, nothing released twice).
Outcome runClean(const std::vector<std::uint8_t>& bytes, u32 extensions = 0);

// How many calls of op a whole walk of the metafile makes once the reader has started: the
// failure points a test enumerates with failNthCall after the start.
u64 callsDuringWalk(const std::vector<std::uint8_t>& bytes, HostOp op);

// The dump lines of only the objects of one type name, e.g. "GO_CLIP".
std::vector<std::string> linesOfType(const Outcome& outcome, const std::string& type);

}  // namespace emfsrc::test
