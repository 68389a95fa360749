// gzip deflated in pieces on several threads: one stream that inflates to the document, the
// same bytes whatever the number of threads and however the document is written, and write
// failures reported.
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "convert/parallel_gzip.h"

namespace emfsrc::test {
namespace {

// Text with repeats near and far (as a document's markup has), and stretches of noise.
std::string documentOf(std::size_t size) {
    std::mt19937 random(7);
    std::string text;
    while (text.size() < size) {
        if (random() % 4 == 0) {
            for (int i = 0; i < 300; ++i) text += static_cast<char>('a' + random() % 26);
        } else {
            text += "<path d=\"M" + std::to_string(random() % 5000) + " " + std::to_string(random() % 5000) + "\"/>\n";
        }
    }
    text.resize(size);
    return text;
}

// The document cut at `cuts` (ascending offsets), gzipped through ParallelGzip; the sink is
// called on this thread only.
std::string compressed(const std::string& document, const std::vector<std::size_t>& cuts, unsigned threads,
                       int* status) {
    std::string out;
    const std::thread::id caller = std::this_thread::get_id();
    ParallelGzip gzip(
        [&](const char* bytes, std::size_t n) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            out.append(bytes, n);
            return 0;
        },
        threads);
    std::size_t from = 0;
    std::vector<char> piece;
    for (std::size_t k = 0; k <= cuts.size(); ++k) {
        const std::size_t to = k < cuts.size() ? cuts[k] : document.size();
        piece.assign(document.data() + from, document.data() + to);
        if (k < cuts.size()) {
            EXPECT_TRUE(gzip.add(&piece, to - from));
        } else {
            *status = gzip.finish(&piece, to - from);
        }
        from = to;
    }
    return out;
}

// The document deflated as one stream, as zlib alone writes it.
std::string oneStream(const std::string& document) {
    z_stream z{};
    deflateInit2(&z, kGzipLevel, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&z, static_cast<uLong>(document.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(document.data()));
    z.avail_in = static_cast<uInt>(document.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Inflates a whole gzip stream; zlib checks its CRC and length against the trailer.
std::string inflated(const std::string& packed, bool* whole) {
    z_stream z{};
    inflateInit2(&z, 15 + 16);
    std::string out;
    char chunk[65536];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    z.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    while (status == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(chunk);
        z.avail_out = sizeof chunk;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(chunk, sizeof chunk - z.avail_out);
    }
    *whole = status == Z_STREAM_END && z.avail_in == 0;
    inflateEnd(&z);
    return out;
}

TEST(ParallelGzip, PiecesMakeOneStreamOfTheDocumentWhateverTheThreads) {
    const std::string document = documentOf(3'500'000);
    struct Case {
        const char* name;
        std::vector<std::size_t> cuts;
    };
    const Case cases[] = {
        {"one piece", {}},
        {"pieces of 1 MB", {1 << 20, 2 << 20, 3 << 20}},
        {"pieces shorter than the window, an empty one, and an empty last one",
         {1000, 1000, 1010, 40'000, 41'000, 2'000'000, document.size()}},
    };
    for (const Case& c : cases) {
        int status = -1;
        const std::string one = compressed(document, c.cuts, 1, &status);
        EXPECT_EQ(status, 0) << c.name;
        bool whole = false;
        EXPECT_EQ(inflated(one, &whole), document) << c.name;
        EXPECT_TRUE(whole) << c.name;
        EXPECT_EQ(compressed(document, c.cuts, 0, &status), one) << c.name << ": on this thread alone, the same bytes";
        EXPECT_EQ(compressed(document, c.cuts, 5, &status), one) << c.name << ": five threads, the same bytes";
        // Priming each piece with what came before keeps it as small as one stream would be.
        const std::string single = oneStream(document);
        EXPECT_LT(one.size(), single.size() + single.size() / 200 + 64) << c.name;
    }
    int status = -1;
    bool whole = false;
    EXPECT_EQ(inflated(compressed("", {}, 3, &status), &whole), "");
    EXPECT_TRUE(whole);
}

// A stream buffer cuts the document into whole megabytes however it is written and flushed, so
// the command's files and the library's documents come out the same.
TEST(ParallelGzip, WritesAndFlushesDoNotMoveThePieces) {
    const std::string document = documentOf(2'600'000);
    int status = -1;
    const std::string byMegabytes = compressed(document, {1 << 20, 2 << 20}, 2, &status);
    for (const std::size_t step : {std::size_t{1}, std::size_t{4093}, std::size_t{1} << 21}) {
        std::string out;
        GzipPieces pieces([&](const char* bytes, std::size_t n) { out.append(bytes, n); return 0; }, 3);
        std::ostream stream(&pieces);
        for (std::size_t at = 0; at < document.size(); at += step) {
            stream.write(document.data() + at, static_cast<std::streamsize>(std::min(step, document.size() - at)));
            if (at % (step * 7) == 0) stream.flush();
        }
        EXPECT_EQ(pieces.finish(), 0);
        EXPECT_EQ(out, byMegabytes) << "written " << step << " bytes at a time";
    }
}

TEST(ParallelGzip, AFailedWriteIsReportedAndAnUnfinishedStreamEnds) {
    const std::string document = documentOf(3 << 20);
    for (const unsigned threads : {0u, 3u}) {
        int calls = 0;
        ParallelGzip gzip([&](const char*, std::size_t) { return ++calls == 2 ? ENOSPC : 0; }, threads);
        std::vector<char> piece;
        for (int k = 0; k < 3; ++k) {
            piece.assign(document.data() + (k << 20), document.data() + ((k + 1) << 20));
            gzip.add(&piece, piece.size());
        }
        piece.assign(10, 'x');
        EXPECT_EQ(gzip.finish(&piece, piece.size()), ENOSPC) << threads;
        EXPECT_EQ(calls, 2) << "nothing is written after the failure";
    }
    {
        // Given up without finish: the threads end, with nothing left waiting.
        ParallelGzip gzip([](const char*, std::size_t) { return 0; }, 2);
        std::vector<char> piece(document.data(), document.data() + (1 << 20));
        gzip.add(&piece, 1 << 20);
    }
}

}  // namespace
}  // namespace emfsrc::test
