// Walks every metafile of the shared corpus through the reader on the accounting host.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "dump/object_text.h"
#include "module/host/extensions.h"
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
// Walks each file, asking for the richer objects `extensions` names, and counts those the
// reader started on.
void walkAll(const std::vector<fs::path>& files, std::size_t& started, u32 extensions = 0) {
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
                if (extensions) {
                    EXPECT_EQ(reader->extend(extensions), extensions);
                }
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
                                         [](const ObjectPtr& o) {
                                             const u32 type = objectType(o.get());
                                             return type != GO_CLIP && type != GO_CLIP_SHAPE && type != GO_CLIP_SELECT;
                                         });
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
    // And again with every richer object the reader offers.
    std::size_t startedExtended = 0;
    walkAll(files, startedExtended, EMFSRC_EXT_ALL);
    EXPECT_EQ(startedExtended, started);
}

// FNV-1a of every object a base walk of the file hands out, as `emfsrc dump --json` prints
// them, with "null" for each call that failed, in hex; zeros for a file the reader refuses.
std::string baseDigest(const fs::path& path) {
    StandaloneHost host;
    auto reader = Reader::openFile(host, path.string(), nullptr);
    if (!reader) return std::string(16, '0');
    std::uint64_t hash = 14695981039346656037ull;
    auto add = [&hash](const std::string& line) {
        for (char c : line + "\n") hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    };
    walkObjects(
        *reader, walkCallBound(static_cast<std::size_t>(fs::file_size(path))),
        [&](ObjectPtr object) { add(describeObject(object.get(), true)); }, [&] { add("null"); });
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
    return hex;
}

// What a host that never asks for more gets from the corpus stays what it was before the richer
// objects: tests/corpus/base_objects.digests holds each file's digest from then, and
// base_objects_32.digests the same for 32-bit builds (where a few damaged files come out
// otherwise). Set EMFSRC_WRITE_BASE_DIGESTS to a path to write the digests of today's reader
// there instead.
TEST(Corpus, TheBaseCatalogueIsWhatItWas) {
    const fs::path root = EMFSRC_CORPUS_DIR;
    auto files = filesBelow(root, true);
    if (files.empty()) GTEST_SKIP() << "no corpus at " << EMFSRC_CORPUS_DIR;
    if (const char* out = std::getenv("EMFSRC_WRITE_BASE_DIGESTS")) {
        std::ofstream digests(out);
        for (const fs::path& path : files) digests << fs::relative(path, root).string() << '\t' << baseDigest(path) << '\n';
        return;
    }
    std::map<std::string, std::string> expected;
    const std::string digestFile = sizeof(void*) == 8 ? EMFSRC_BASE_DIGESTS ".digests" : EMFSRC_BASE_DIGESTS "_32.digests";
    std::ifstream in(digestFile);
    ASSERT_TRUE(in) << digestFile;
    for (std::string line; std::getline(in, line);) {
        const std::size_t tab = line.find('\t');
        if (tab != std::string::npos) expected[line.substr(0, tab)] = line.substr(tab + 1);
    }
    std::size_t compared = 0;
    for (const fs::path& path : files) {
        const auto it = expected.find(fs::relative(path, root).string());
        if (it == expected.end()) continue;  // a file added to the corpus since
        EXPECT_EQ(baseDigest(path), it->second) << path;
        ++compared;
    }
    EXPECT_GT(compared, files.size() / 2);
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
