// Throughput benchmarks: walk, dump and svg of the large inputs and of synthetic files, in bytes/s.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <streambuf>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "dump/object_text.h"
#include "standalone/host.h"
#include "standalone/reader.h"
#include "standalone/walk.h"
#include "svg/reader_svg.h"
#include "tests/support/blit_records.h"
#include "tests/support/emf_writer.h"

namespace {

using emfsrc::test::Body;
using emfsrc::test::EmfWriter;

// Counts what is written and keeps nothing, through a buffer as large as a file's.
class CountingBuffer : public std::streambuf {
public:
    // The put area is the whole buffer, so characters gather in it and overflow is called only
    // once it is full.
    CountingBuffer() { setp(buffer_, buffer_ + sizeof buffer_); }
    // What overflow has already counted plus what still waits in the buffer, so the figure is
    // complete without a flush.
    std::size_t total() const { return total_ + static_cast<std::size_t>(pptr() - pbase()); }

protected:
    // Counts the full buffer, then starts it over, which discards its contents. The count must
    // come before setp, which moves pptr back to pbase. The character that did not fit is stored
    // afterwards, in the emptied buffer, and gets counted with the next lot. With eof there is
    // nothing to store, and not_eof still reports success to the stream.
    int_type overflow(int_type c) override {
        total_ += static_cast<std::size_t>(pptr() - pbase());
        setp(buffer_, buffer_ + sizeof buffer_);
        if (!traits_type::eq_int_type(c, traits_type::eof())) sputc(traits_type::to_char_type(c));
        return traits_type::not_eof(c);
    }

private:
    char buffer_[1 << 16];
    // Only the bytes overflow has thrown away; those still in the buffer are added by total().
    std::size_t total_ = 0;
};

// Svg on one thread, as each worker of a batch converts; SvgOverlapped as one file converts,
// the document written on a second thread.
enum class Work { Walk, Dump, Svg, SvgOverlapped };

// One pass of `work` over an open reader; returns a figure so nothing is optimised away.
std::size_t run(emfsrc::Reader& reader, std::size_t bytes, Work work) {
    const std::size_t bound = emfsrc::walkCallBound(bytes);
    std::size_t total = 0;
    if (work == Work::Walk) {
        // The object is taken by value, so it is released when the lambda returns, before the walk
        // goes on.
        emfsrc::walkObjects(reader, bound, [&total](emfsrc::ObjectPtr) { ++total; });
    } else if (work == Work::Dump) {
        emfsrc::walkObjects(reader, bound, [&total](emfsrc::ObjectPtr object) {
            // Adding up the lengths makes the result depend on the text of each object, which is
            // itself dropped at once.
            total += emfsrc::describeObject(object.get(), true).size();
        });
    } else {
        // The ostream holds no characters of its own, so total() can be read below while it is
        // still open.
        CountingBuffer buffer;
        std::ostream out(&buffer);
        if (work == Work::Svg) {
            emfsrc::writeSvg(reader, out, bound);
        } else {
            emfsrc::writeSvgOverlapped(reader, out, bound);
        }
        total = buffer.total();
    }
    return total;
}

// The rate is in bytes of metafile read, not of output. The "out" counter is the last pass's
// figure and its unit depends on the work: objects for a walk, characters of text for a dump,
// bytes of document for svg. Compare it only between runs of the same work.
void report(benchmark::State& state, std::size_t bytes, std::size_t figure) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["out"] = static_cast<double>(figure);
}

// A file of the large inputs, read through the file stream as the command reads it.
void onFile(benchmark::State& state, const std::string& path, Work work) {
    // One call both finds out whether the file is there and gives the size that the walk's bound
    // and the rate are based on.
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        state.SkipWithError("absent: run bench/make_inputs.sh");
        return;
    }
    const auto bytes = static_cast<std::size_t>(info.st_size);
    std::size_t figure = 0;
    for (auto _ : state) {
        // Host and reader are made anew in each iteration, so opening and closing are timed too.
        // The host is declared first so that it outlives the reader that uses it.
        emfsrc::StandaloneHost host;
        std::string error;
        auto reader = emfsrc::Reader::openFile(host, path, &error);
        if (!reader) {
            state.SkipWithError(error.c_str());
            return;
        }
        figure = run(*reader, bytes, work);
        benchmark::DoNotOptimize(figure);
    }
    report(state, bytes, figure);
}

void onBytes(benchmark::State& state, const std::vector<std::uint8_t>& bytes, Work work) {
    std::size_t figure = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The reader is given the vector to keep, while the caller's bytes are needed again in the
        // next iteration; the copy is made with the clock stopped.
        std::vector<std::uint8_t> copy = bytes;
        state.ResumeTiming();
        emfsrc::StandaloneHost host;
        auto reader = emfsrc::Reader::openBuffer(host, std::move(copy), nullptr);
        if (!reader) {
            state.SkipWithError("the reader refused the metafile");
            return;
        }
        figure = run(*reader, bytes.size(), work);
        benchmark::DoNotOptimize(figure);
    }
    report(state, bytes.size(), figure);
}

// A scaled mapping, as real files have: 0.01 mm logical units onto a device of pixels.
EmfWriter mappedWriter() {
    EmfWriter writer;
    // About 26.5 logical units make a pixel on both axes: x = 30000 lands at 30000 * 1587 / 42000,
    // near pixel 1134.
    writer.setMapMode(8).setWindowExt(42000, 29700).setViewportExt(1587, 1123);
    return writer;
}

constexpr std::uint32_t kPolyline = 4, kPolyline16 = 87, kPolyBezierTo16 = 89, kBeginPath = 59,
                        kEndPath = 60, kFillPath = 62, kCloseFigure = 61, kExtTextOutW = 84,
                        kStretchDIBits = 81;

// Polylines of 64 points each, in 16- or 32-bit points.
std::vector<std::uint8_t> polylines(bool wide) {
    EmfWriter writer = mappedWriter();
    for (int line = 0; line < 20000; ++line) {
        Body body;
        body.rect(0, 0, 30000, 30000).u32(64);
        for (int i = 0; i < 64; ++i) {
            const int x = (line * 37 + i * 211) % 30000, y = (line * 53 + i * 97) % 30000;
            if (wide) body.point(x, y);
            else body.point16(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y));
        }
        writer.record(wide ? kPolyline : kPolyline16, body);
    }
    return writer.finish();
}

// Filled paths of 20 Bezier segments, closed.
std::vector<std::uint8_t> bezierPaths() {
    EmfWriter writer = mappedWriter();
    for (int path = 0; path < 10000; ++path) {
        // Starting below 28000 leaves room for the offsets of up to 1999 added below, so that the
        // 16-bit points do not overflow.
        const int x = (path * 41) % 28000, y = (path * 67) % 28000;
        writer.record(kBeginPath).moveTo(x, y);
        Body body;
        // A PolyBezierTo starts from the current point, here the moveTo, so each segment takes
        // three points and 60 make 20.
        body.rect(0, 0, 30000, 30000).u32(60);
        for (int i = 0; i < 60; ++i) {
            body.point16(static_cast<std::int16_t>(x + (i * 131) % 2000), static_cast<std::int16_t>(y + (i * 71) % 2000));
        }
        writer.record(kPolyBezierTo16, body).record(kCloseFigure).record(kEndPath);
        writer.record(kFillPath, Body().rect(0, 0, 30000, 30000));
    }
    return writer.finish();
}

// Text lines of 40 characters with an advance for each.
std::vector<std::uint8_t> textRuns() {
    EmfWriter writer = mappedWriter();
    const std::u16string line = u"The quick brown fox jumps over a lazy do";
    for (int run = 0; run < 20000; ++run) {
        const auto count = static_cast<std::uint32_t>(line.size());
        // Offsets count from the start of the record: 8 bytes of type and size, then 68 of fixed
        // fields, put the string at 76. Its 40 characters take 80 bytes, so the advances start at
        // 156. An odd number of characters would need padding to keep them on a four-byte
        // boundary.
        const std::uint32_t offString = 76, offDx = offString + count * 2;
        Body body;
        body.rect(0, 0, 30000, 30000).u32(1).f32(1.0f).f32(1.0f);
        body.point((run * 13) % 30000, (run * 29) % 30000).u32(count).u32(offString).u32(0);
        body.rect(0, 0, -1, -1).u32(offDx);
        for (char16_t c : line) body.u16(static_cast<std::uint16_t>(c));
        for (std::uint32_t i = 0; i < count; ++i) body.i32(180 + static_cast<std::int32_t>(i % 5));
        writer.record(kExtTextOutW, body);
    }
    return writer.finish();
}

// 24-bit 320 x 320 pictures stretched onto the page.
std::vector<std::uint8_t> bitmaps() {
    std::vector<std::vector<emfsrc::test::Rgb8>> rows(320, std::vector<emfsrc::test::Rgb8>(320));
    for (int y = 0; y < 320; ++y) {
        for (int x = 0; x < 320; ++x) {
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = {
                static_cast<std::uint8_t>(x * 255 / 320), static_cast<std::uint8_t>(y * 255 / 320),
                static_cast<std::uint8_t>((x ^ y) & 255)};
        }
    }
    const emfsrc::test::Dib dib = emfsrc::test::dib24(320, rows);
    EmfWriter writer = mappedWriter();
    for (int i = 0; i < 40; ++i) {
        // Eight pictures a row, five rows. The last, i = 39, is at (35000, 20000) and ends at
        // (39800, 24800), inside the 42000 x 29700 window. Each is shrunk from 320 to about 181
        // pixels a side.
        const int x = (i % 8) * 5000, y = (i / 8) * 5000;
        writer.record(kStretchDIBits,
                      emfsrc::test::stretchDIBitsBody(x, y, 4800, 4800, 0, 0, 320, 320, &dib));
    }
    return writer.finish();
}

std::string inputFolder() {
    // The environment variable wins over the folder built in by the macro of the same name; an
    // empty value counts as unset.
    const char* given = std::getenv("EMFSRC_BENCH_INPUTS");
    return given && *given ? given : EMFSRC_BENCH_INPUTS;
}

const std::vector<std::uint8_t>& synthetic(int which) {
    // The first call builds all five files, even if one benchmark is selected, and they stay for
    // the rest of the run. The call is an argument of onBytes, so this happens before its timing
    // loop. The order must match the names in `synthetics` below.
    static const std::vector<std::uint8_t> files[] = {polylines(false), polylines(true), bezierPaths(),
                                                      textRuns(), bitmaps()};
    return files[which];
}

// Registers walk, dump and svg of every input; the large files by name under the input folder.
const bool kRegistered = [] {
    // Runs during static initialisation, before main, so the input folder is settled by then.
    // Nothing is opened or generated here.
    const struct {
        const char* name;
        Work work;
    } works[] = {{"walk", Work::Walk}, {"dump", Work::Dump}, {"svg", Work::Svg},
                 {"svg_overlapped", Work::SvgOverlapped}};
    const char* files[] = {"libemf-mixed.emf", "inkscape-paths.emf", "libreoffice-drawing.emf"};
    const char* synthetics[] = {"polyline16", "polyline32", "bezier_paths", "text_runs", "bitmaps"};
    for (const auto& w : works) {
        for (const char* file : files) {
            const std::string path = inputFolder() + "/" + file;
            const Work work = w.work;
            // The path and the work are captured by value because the benchmark runs long after
            // these loops have ended. Real time includes waiting for the file and for a second
            // thread, which the main thread's CPU time would leave out.
            benchmark::RegisterBenchmark((std::string("BM_File_") + w.name + "/" + file).c_str(),
                                         [path, work](benchmark::State& state) { onFile(state, path, work); })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime();
        }
        // The index picks both the name and the file, so this bound, `synthetics` and the array in
        // synthetic() have to change together.
        for (int i = 0; i < 5; ++i) {
            const Work work = w.work;
            benchmark::RegisterBenchmark((std::string("BM_Synthetic_") + w.name + "/" + synthetics[i]).c_str(),
                                         [i, work](benchmark::State& state) { onBytes(state, synthetic(i), work); })
                ->Unit(benchmark::kMillisecond);
        }
    }
    // The value carries no information; it gives the constant an initialiser, which is what makes
    // the registration run.
    return true;
}();

}  // namespace
