// Walks every metafile of the shared corpus through the reader on the accounting host.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "standalone/walk.h"

namespace emfsrc::test {
namespace {

namespace fs = std::filesystem;

// Every file below root (any name: fuzz regressions carry none), or only the .emf files.
std::vector<fs::path> filesBelow(const fs::path& root, bool emfOnly) {
    std::vector<fs::path> files;
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return files;
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        bool hidden = it->path().filename().string().rfind('.', 0) == 0;
        if (it->is_regular_file() && !hidden && (!emfOnly || ext == ".emf")) files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Each file is either rejected at start or walked to GO_END within a number of calls that its
// size bounds (every call hands out an object or consumes at least one record header); nothing
// is left allocated and nothing is released twice. A rewind walks it the same way again.
// Walks each file and counts those the reader started on.
void walkAll(const std::vector<fs::path>& files, std::size_t& started) {
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        StandaloneHost host;
        {
            std::string error;
            auto reader = Reader::openFile(host, path.string(), &error);
            if (!reader) {
                EXPECT_NE(error.find("not an EMF file"), std::string::npos) << error;
            } else {
                ++started;
                // Objects are kept until the pass ends: those handed out earlier must stay intact
                // while the reader goes on.
                const std::size_t bound = walkCallBound(static_cast<std::size_t>(fs::file_size(path)));
                std::size_t failed = 0;
                auto objects = reader->readAll(bound, &failed);
                ASSERT_FALSE(objects.empty());
                EXPECT_EQ(objectType(objects.back().get()), static_cast<u32>(GO_END));
                // What a file makes the reader hand out is bounded by its size: 64 bytes of
                // objects for each byte, and a megabyte.
                const std::size_t size = static_cast<std::size_t>(fs::file_size(path));
                EXPECT_LE(host.liveBytes(), 64 * size + (std::size_t{1} << 20));
                // A rewound reader keeps the clip the first pass left, so only clip objects may
                // come out differently the second time.
                auto drawn = [](const std::vector<ObjectPtr>& all) {
                    return std::count_if(all.begin(), all.end(),
                                         [](const ObjectPtr& o) { return objectType(o.get()) != GO_CLIP; });
                };
                auto firstCount = drawn(objects);
                objects.clear();
                ASSERT_TRUE(reader->restart());
                objects = reader->readAll(bound, &failed);
                EXPECT_EQ(drawn(objects), firstCount);
                ASSERT_FALSE(objects.empty());
                EXPECT_EQ(objectType(objects.back().get()), static_cast<u32>(GO_END));
            }
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

TEST(Corpus, EveryFileWalksToTheEndOrIsRejected) {
    auto files = filesBelow(EMFSRC_CORPUS_DIR, true);
    if (files.empty()) GTEST_SKIP() << "no corpus at " << EMFSRC_CORPUS_DIR;
    std::size_t started = 0;
    walkAll(files, started);
    EXPECT_GT(started, files.size() / 2);
}

// Inputs the fuzzers once broke the reader with.
TEST(Corpus, FuzzRegressions) {
    auto files = filesBelow(EMFSRC_REGRESSIONS_DIR, false);
    ASSERT_FALSE(files.empty());
    std::size_t started = 0;
    walkAll(files, started);
}

}  // namespace
}  // namespace emfsrc::test
