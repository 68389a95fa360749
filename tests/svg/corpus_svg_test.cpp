// Converts every metafile of the shared corpus to SVG in-process, under the sanitizers.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "svg/reader_svg.h"
#include "tests/svg/xml_check.h"

namespace emfsrc::test {
namespace {

namespace fs = std::filesystem;

// What `emfsrc svg` does, without the file system.
std::string convert(StandaloneHost& host, const fs::path& path, bool* started) {
    std::ostringstream out;
    auto reader = Reader::openFile(host, path.string(), nullptr);
    *started = reader != nullptr;
    // The empty string comes with started false, so the caller can tell a file that did not open
    // from a conversion that wrote nothing.
    if (!reader) return "";
    writeSvg(*reader, out, walkCallBound(static_cast<std::size_t>(fs::file_size(path))));
    return out.str();
}

TEST(CorpusSvg, EveryFileConvertsToWellFormedSvg) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::path& root : {fs::path(EMFSRC_SOURCE_DIR "/../shared/corpus"), fs::path(EMFSRC_SOURCE_DIR "/fuzz/regressions")}) {
        if (!fs::is_directory(root, ec)) continue;
        // The error_code overloads keep a directory error from throwing; it ends the walk of this
        // root, and the files found so far are still converted.
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::string ext = it->path().extension().string();
            // Files under the regressions root are taken whatever their extension.
            bool regression = root.filename() == "regressions";
            if (it->is_regular_file() && (ext == ".emf" || ext == ".EMF" || regression)) files.push_back(it->path());
        }
    }
    if (files.empty()) GTEST_SKIP() << "no corpus";
    // Directory iteration has no fixed order; sorting makes runs comparable.
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        // A new host for each file ties the accounting report to that file alone.
        StandaloneHost host;
        bool started = false;
        std::string svg = convert(host, path, &started);
        if (started) {
            EXPECT_EQ(xmlProblem(svg), "");
        }
        // Checked for files that did not open too, and after convert has returned, when its local
        // reader is gone.
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
