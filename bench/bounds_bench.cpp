// Two sizes of each hostile file: time per record stays the same when the file grows tenfold.
#include <benchmark/benchmark.h>

#include <functional>

#include "bench/walk_once.h"
#include "tests/support/hostile_files.h"

namespace {

using Maker = std::vector<std::uint8_t> (*)(std::uint32_t);

// Walks the file of state.range(0) repetitions; reports the time per repetition, which a
// linear walk keeps the same at both sizes.
void walkHostile(benchmark::State& state, Maker make) {
    const auto bytes = make(static_cast<std::uint32_t>(state.range(0)));
    std::size_t objects = 0;
    for (auto _ : state) {
        if (!walkOnce(state, bytes, emfsrc::walkCallBound(bytes.size()), objects)) return;
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
    state.SetComplexityN(state.range(0));
}

void BM_RecreateAfterManyPens(benchmark::State& state) {
    walkHostile(state, emfsrc::test::recreateAfterManyPens);
}
BENCHMARK(BM_RecreateAfterManyPens)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_SelectOldestOfManyPens(benchmark::State& state) {
    walkHostile(state, emfsrc::test::selectOldestOfManyPens);
}
BENCHMARK(BM_SelectOldestOfManyPens)->Arg(10000)->Arg(100000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_SelectOldestOfManyPatternBrushes(benchmark::State& state) {
    walkHostile(state, emfsrc::test::selectOldestOfManyPatternBrushes);
}
BENCHMARK(BM_SelectOldestOfManyPatternBrushes)->Arg(5000)->Arg(50000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_OneHandleCreatedOften(benchmark::State& state) {
    walkHostile(state, emfsrc::test::oneHandleCreatedOften);
}
BENCHMARK(BM_OneHandleCreatedOften)->Arg(100000)->Arg(1000000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_NestedSaves(benchmark::State& state) {
    walkHostile(state, emfsrc::test::nestedSaves);
}
BENCHMARK(BM_NestedSaves)->Arg(100000)->Arg(1000000)->Complexity()->Unit(benchmark::kMillisecond);

void BM_FarArcTos(benchmark::State& state) {
    walkHostile(state, emfsrc::test::farArcTos);
}
BENCHMARK(BM_FarArcTos)->Arg(1000)->Arg(10000)->Complexity()->Unit(benchmark::kMillisecond);

}  // namespace
