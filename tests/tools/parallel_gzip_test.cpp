// gzip deflated in pieces on several threads: one stream that inflates to the document, the
// same bytes whatever the number of threads, and write failures reported.
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "convert/gzip_memory.h"
#include "tests/tools/cli_run.h"
#include "tools/parallel_gzip.h"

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

// The document cut at `cuts` (ascending offsets), gzipped through ParallelGzip into a file.
std::string compressed(const std::string& document, const std::vector<std::size_t>& cuts, unsigned threads,
                       int* status) {
    const std::string path = processTempPath("parallel_gzip", "out.gz");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_GE(fd, 0);
    {
        ParallelGzip gzip(fd, kGzipLevel, threads);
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
    }
    ::close(fd);
    return readFile(path);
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
        EXPECT_EQ(compressed(document, c.cuts, 5, &status), one) << c.name << ": five threads, the same bytes";
        // Priming each piece with what came before keeps it as small as one stream would be.
        std::string single;
        ASSERT_TRUE(gzipInMemory(document, &single));
        EXPECT_LT(one.size(), single.size() + single.size() / 200 + 64) << c.name;
    }
    int status = -1;
    bool whole = false;
    EXPECT_EQ(inflated(compressed("", {}, 3, &status), &whole), "");
    EXPECT_TRUE(whole);
}

TEST(ParallelGzip, AFailedWriteIsReportedAndAnUnfinishedStreamEnds) {
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const std::string document = documentOf(3 << 20);
    {
        ParallelGzip gzip(full, kGzipLevel, 3);
        std::vector<char> piece;
        bool accepted = true;
        for (int k = 0; k < 3; ++k) {
            piece.assign(document.data() + (k << 20), document.data() + ((k + 1) << 20));
            accepted = gzip.add(&piece, piece.size()) && accepted;
        }
        piece.assign(10, 'x');
        EXPECT_EQ(gzip.finish(&piece, piece.size()), ENOSPC);
    }
    {
        // Given up without finish: the threads end, with nothing left waiting.
        ParallelGzip gzip(full, kGzipLevel, 2);
        std::vector<char> piece(document.data(), document.data() + (1 << 20));
        gzip.add(&piece, 1 << 20);
    }
    ::close(full);
}

}  // namespace
}  // namespace emfsrc::test
