// Converts every metafile of the shared corpus to SVG in-process, under the sanitizers.
#include <algorithm>
#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "svg/svg_writer.h"
#include "tests/svg/xml_check.h"

namespace emfsrc::test {
namespace {

namespace fs = std::filesystem;

// What `emfsrc svg` does, without the file system: every object goes to the writer the moment
// it comes out (a bitmap's rows can be pulled only then), with the mapping's scale.
std::string convert(StandaloneHost& host, const fs::path& path, bool* started) {
    std::ostringstream out;
    auto reader = Reader::openFile(host, path.string(), nullptr);
    *started = reader != nullptr;
    if (!reader) return "";
    SvgWriter writer(out, reader->params());
    std::size_t bound = static_cast<std::size_t>(fs::file_size(path)) * 4 + 1000;
    for (std::size_t call = 0; call < bound; ++call) {
        ObjectPtr object = reader->next();
        if (!object) continue;
        LogicalUnits units;
        reader->logicalUnitLengths(&units.x, &units.y, &units.line);
        writer.write(object.get(), units);
        if (objectType(object.get()) == GO_END) break;
    }
    writer.finish();
    return out.str();
}

TEST(CorpusSvg, EveryFileConvertsToWellFormedSvg) {
    std::vector<fs::path> files;
    std::error_code ec;
    for (const fs::path& root : {fs::path(EMFSRC_SOURCE_DIR "/../shared/corpus"), fs::path(EMFSRC_SOURCE_DIR "/fuzz/regressions")}) {
        if (!fs::is_directory(root, ec)) continue;
        for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            std::string ext = it->path().extension().string();
            bool regression = root.filename() == "regressions";
            if (it->is_regular_file() && (ext == ".emf" || ext == ".EMF" || regression)) files.push_back(it->path());
        }
    }
    if (files.empty()) GTEST_SKIP() << "no corpus";
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        StandaloneHost host;
        bool started = false;
        std::string svg = convert(host, path, &started);
        if (started) {
            EXPECT_EQ(xmlProblem(svg), "");
        }
        EXPECT_TRUE(host.clean()) << host.accountingReport();
    }
}

}  // namespace
}  // namespace emfsrc::test
