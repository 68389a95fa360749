// The failure-injection sweep: every host call a scenario makes fails in turn, and what comes out must stay sound.
#pragma once

#include <functional>
#include <span>

#include "standalone/host.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {

// One small metafile, written by write into an otherwise empty writer.
struct FailureScenario {
    const char* name;
    std::function<void(EmfWriter&)> write;
    u32 extensions = 0;  // the richer objects the reader is asked for (EMFSRC_EXT_ bits)
};

// Every operation the sweep may fail but TakeObject, which the walk's caller makes.
std::span<const HostOp> everyOpButTake();

// For each scenario: runs it whole (it must start, fail nothing and make at least one object
// before GO_END), then fails call n of each of ops in turn, for every n the whole run made. Each
// run must leave the host clean, and one that started must fail a call and give out a prefix of
// the whole run's objects followed by GO_END.
void sweepHostFailures(std::span<const FailureScenario> scenarios, std::span<const HostOp> ops);

}  // namespace emfsrc::test
