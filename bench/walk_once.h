// The timed step of the walking benchmarks: one whole walk of a metafile on a fresh host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <benchmark/benchmark.h>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "standalone/walk.h"

// Opens the metafile on a fresh host and walks it (at most maxCalls calls), letting each object
// go as it comes out, as the command does; objects is how many came out. False, with the
// benchmark skipped, when the reader refuses the metafile.
inline bool walkOnce(benchmark::State& state, const std::vector<std::uint8_t>& bytes, std::size_t maxCalls,
                     std::size_t& objects) {
    emfsrc::StandaloneHost host;
    auto reader = emfsrc::Reader::openBuffer(host, bytes, nullptr);
    if (!reader) {
        state.SkipWithError("the reader refused the metafile");
        return false;
    }
    objects = 0;
    emfsrc::walkObjects(*reader, maxCalls, [&objects](emfsrc::ObjectPtr) { ++objects; });
    benchmark::DoNotOptimize(objects);
    return true;
}
