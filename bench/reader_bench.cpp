// Benchmarks of the reader walking whole metafiles on the standalone host.
#include <benchmark/benchmark.h>

#include "bench/walk_once.h"
#include "tests/support/emf_writer.h"
#include "tests/support/sample_drawing.h"

namespace {

using emfsrc::test::Body;
using emfsrc::test::EmfWriter;

// Many small records of the kinds real files are full of: state changes, clips, polylines.
std::vector<std::uint8_t> manySmallRecords(int count) {
    EmfWriter writer;
    for (int i = 0; i < count; ++i) {
        writer.saveDC().setU32Record(18, 1).intersectClip(i, 0, i + 10, 10);
        writer.poly16(87, {{i, 0}, {i + 5, 5}, {i + 10, 0}, {i + 15, 5}});
        writer.restoreDC();
    }
    return writer.finish();
}

// One long polyline: a million points through the array reader and the mapping.
std::vector<std::uint8_t> longPolyline(int points) {
    Body body;
    body.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(points));
    for (int i = 0; i < points; ++i) body.point(i % 1000, i / 1000);
    EmfWriter writer;
    writer.record(4, body);
    return writer.finish();
}

// Each object is let go as it comes out, as the command does.
void walk(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    std::size_t objects = 0;
    for (auto _ : state) {
        if (!walkOnce(state, bytes, 1u << 24, objects)) return;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * static_cast<std::int64_t>(bytes.size())));
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_ManySmallRecords(benchmark::State& state) {
    static const auto bytes = manySmallRecords(20000);
    walk(state, bytes);
}
BENCHMARK(BM_ManySmallRecords)->Unit(benchmark::kMillisecond);

void BM_LongPolyline(benchmark::State& state) {
    static const auto bytes = longPolyline(1000000);
    walk(state, bytes);
}
BENCHMARK(BM_LongPolyline)->Unit(benchmark::kMillisecond);

void BM_SampleDrawing(benchmark::State& state) {
    static const auto bytes = emfsrc::test::sampleDrawing();
    walk(state, bytes);
}
BENCHMARK(BM_SampleDrawing)->Unit(benchmark::kMicrosecond);

}  // namespace
