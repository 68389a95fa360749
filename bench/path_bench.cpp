// Benchmarks of path brackets: storing and drawing paths of growing size, to show linear time.
#include <benchmark/benchmark.h>

#include "bench/walk_once.h"
#include "tests/support/emf_writer.h"

namespace {

using emfsrc::test::EmfWriter;

constexpr std::uint32_t kBeginPath = 59, kEndPath = 60, kFillPath = 62, kStrokePath = 64, kCloseFigure = 61;

// One figure of `points` points, one EMR_LINETO record each, stroked.
std::vector<std::uint8_t> lineToPath(int points) {
    EmfWriter writer;
    writer.record(kBeginPath).moveTo(0, 0);
    for (int i = 1; i < points; ++i) writer.lineTo(i % 1000, (i / 1000) % 1000);
    writer.record(kEndPath).record(kStrokePath);
    return writer.finish();
}

// Figures of ten points each, closed, filled as one polygon with holes.
std::vector<std::uint8_t> figuresPath(int points) {
    EmfWriter writer;
    writer.record(kBeginPath);
    for (int f = 0; f < points / 10; ++f) {
        const int x = (f * 7) % 900, y = (f * 13) % 900;
        writer.moveTo(x, y);
        for (int i = 1; i < 10; ++i) writer.lineTo(x + i, y + (i % 3));
        writer.record(kCloseFigure);
    }
    writer.record(kEndPath).record(kFillPath);
    return writer.finish();
}

void walk(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    std::size_t objects = 0;
    for (auto _ : state) {
        if (!walkOnce(state, bytes, 1u << 26, objects)) return;
    }
    // Time per point: constant across the sizes when storing and drawing are linear.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_StrokedLineToPath(benchmark::State& state) {
    const auto bytes = lineToPath(static_cast<int>(state.range(0)));
    walk(state, bytes);
}
BENCHMARK(BM_StrokedLineToPath)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FilledFiguresPath(benchmark::State& state) {
    const auto bytes = figuresPath(static_cast<int>(state.range(0)));
    walk(state, bytes);
}
BENCHMARK(BM_FilledFiguresPath)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

}  // namespace
