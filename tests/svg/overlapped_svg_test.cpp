// Tests of the two-thread conversion: the same document and counts as the one-thread walk, and
// every object destroyed, however the walk ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "module/record/record_types.h"
#include "standalone/host.h"
#include "standalone/reader.h"
#include "svg/reader_svg.h"
#include "tests/support/emf_writer.h"

namespace emfsrc::test {
namespace {

namespace fs = std::filesystem;

using Convert = WalkCounts (*)(Reader&, std::ostream&, std::size_t);

std::string convert(const std::vector<std::uint8_t>& bytes, Convert how, WalkCounts* counts) {
    StandaloneHost host;
    std::ostringstream out;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        if (!reader) return "<refused>";
        *counts = how(*reader, out, walkCallBound(bytes.size()));
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out.str();
}

void expectSameDocument(const std::vector<std::uint8_t>& bytes) {
    WalkCounts one, two;
    const std::string alone = convert(bytes, writeSvg, &one);
    const std::string overlapped = convert(bytes, writeSvgOverlapped, &two);
    EXPECT_EQ(overlapped, alone);
    EXPECT_EQ(two.calls, one.calls);
    EXPECT_EQ(two.failedCalls, one.failedCalls);
    EXPECT_EQ(two.reachedEnd, one.reachedEnd);
}

std::vector<std::uint8_t> fileBytes(const fs::path& path) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(fs::file_size(path)));
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return {};
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    bytes.resize(got);
    return bytes;
}

// The corpus holds bitmaps (copied out before they go over), patterns, text, clips and
// hostile files that stop half-way; the fuzzers' regressions end in every odd way.
TEST(OverlappedSvg, CorpusDocumentsMatchTheOneThreadWalk) {
    std::vector<fs::path> files;
    for (const fs::path& root : {fs::path(EMFSRC_SOURCE_DIR "/../shared/corpus"), fs::path(EMFSRC_SOURCE_DIR "/fuzz/regressions")}) {
        std::error_code ec;
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            if (it->is_regular_file() && it->path().filename() != "MANIFEST.tsv") files.push_back(it->path());
        }
    }
    if (files.empty()) GTEST_SKIP() << "no corpus";
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        expectSameDocument(fileBytes(path));
    }
}

// Batches close on their object count, on their bytes, and around an object heavier than a
// batch, which goes alone.
TEST(OverlappedSvg, LargeAndManyObjectsMatchTheOneThreadWalk) {
    EmfWriter w;
    for (int k = 0; k < 3000; ++k) w.poly16(EMR_POLYLINE16, {{k, 0}, {k + 5, 9}, {k, 20}});
    for (int count : {9000, 200000, 9000, 300000}) {
        Body body;
        body.rect(0, 0, 1000, 1000).u32(static_cast<std::uint32_t>(count));
        for (int i = 0; i < count; ++i) body.point(i % 997, (i * 7) % 991);
        w.record(EMR_POLYLINE, body);
        w.poly16(EMR_POLYGON16, {{1, 1}, {50, 1}, {25, 40}});
    }
    expectSameDocument(w.finish());
}

// A bitmap the host cannot copy out is written while the walk waits for it.
TEST(OverlappedSvg, BitmapsThatCannotBeCopiedAreWrittenInStep) {
    const fs::path path(EMFSRC_SOURCE_DIR "/../shared/corpus/libemf2svg-tests/emf/test-164.emf");
    if (!fs::exists(path)) GTEST_SKIP() << "no corpus";
    const std::vector<std::uint8_t> bytes = fileBytes(path);
    WalkCounts one, two;
    const std::string alone = convert(bytes, writeSvg, &one);
    StandaloneHost host;
    std::ostringstream out;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        ASSERT_TRUE(reader);
        for (u32 n = 1; n <= 200; ++n) host.failNthCall(HostOp::DeriveBitmap, n);
        two = writeSvgOverlapped(*reader, out, walkCallBound(bytes.size()));
        host.clearFailures();
    }
    EXPECT_GT(host.calls(HostOp::DeriveBitmap), 10u);
    EXPECT_EQ(out.str(), alone);
    EXPECT_EQ(two.calls, one.calls);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc::test
