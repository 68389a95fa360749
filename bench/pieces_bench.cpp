// Benchmarks of pictures drawn in solid pieces: pixel by pixel, and in gradients.
#include <benchmark/benchmark.h>

#include "bench/walk_once.h"
#include "tests/support/emf_writer.h"

namespace {

using emfsrc::test::Body;
using emfsrc::test::EmfWriter;

// A 300 x 300 picture set pixel by pixel, in runs of 50 pixels of one colour.
std::vector<std::uint8_t> pixelPicture(int side) {
    EmfWriter writer;
    for (int i = 0; i < side * side; ++i) {
        auto shade = static_cast<std::uint8_t>((i / 50) % 256);
        writer.record(15, Body().point(i % side, i / side).colour(shade, 0, 255));  // EMR_SETPIXELV
    }
    return writer.finish();
}

// Rectangle gradients across the page, each as fine as its budget allows.
std::vector<std::uint8_t> gradients(int count) {
    EmfWriter writer;
    for (int i = 0; i < count; ++i) {
        Body b;
        b.rect(0, 0, 0, 0).u32(2).u32(1).u32(0);
        b.i32(0).i32(i).u16(0).u16(0).u16(0).u16(0);
        b.i32(600).i32(i + 10).u16(0xFF00).u16(0xFF00).u16(0).u16(0);
        b.u32(0).u32(1);
        writer.record(118, b);  // EMR_GRADIENTFILL
    }
    return writer.finish();
}

void walk(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    std::size_t objects = 0;
    for (auto _ : state) {
        if (!walkOnce(state, bytes, 1u << 24, objects)) return;
    }
    state.counters["objects"] = static_cast<double>(objects);
}

void BM_PixelPicture(benchmark::State& state) {
    static const auto bytes = pixelPicture(300);
    walk(state, bytes);
}
BENCHMARK(BM_PixelPicture)->Unit(benchmark::kMillisecond);

void BM_Gradients(benchmark::State& state) {
    static const auto bytes = gradients(200);
    walk(state, bytes);
}
BENCHMARK(BM_Gradients)->Unit(benchmark::kMillisecond);

}  // namespace
