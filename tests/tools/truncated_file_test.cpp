// A file that ends before its end-of-file record: every command says so, still writes what it
// has, and ends with status 3.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/tools/cli_run.h"

namespace emfsrc::test {
namespace {

std::string tempPath(const std::string& name) {
    return processTempPath("truncated", name);
}

CliRun run(const std::string& args) {
    return runCli(args, tempPath("stdout"), tempPath("stderr"));
}

TEST(TruncatedFile, EveryCommandSaysWhereTheFileEndedAndWritesWhatItHas) {
    // The header and two clips, cut in the middle of the second clip: two records read whole,
    // the third cut short.
    std::vector<std::uint8_t> bytes = EmfWriter().intersectClip(0, 0, 5, 5).intersectClip(1, 1, 4, 4).finish();
    bytes.resize(bytes.size() - 20 - 6);
    const std::string path = tempPath("cut.emf");
    writeFile(path, bytes);
    const std::string said = path + ": ends before the end-of-file record, after 3 records\n";
    const std::string svgPath = tempPath("cut.svg");
    std::remove(svgPath.c_str());
    struct Case {
        std::string args;
        std::string shows;  // in the standard output, or in the SVG written
    };
    const Case cases[] = {
        {"info " + path, "ends before the end-of-file record, after 3 records\n"},
        {"dump " + path, "GO_CLIP_SHAPE clip=1"},
        {"svg " + path + " -o " + svgPath, "<clipPath"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 3) << r.err;
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        const std::string shown = c.args.rfind("svg", 0) == 0 ? readFile(svgPath) : r.out;
        EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
    }
    // A whole file says nothing of the kind.
    const std::string whole = tempPath("whole.emf");
    writeFile(whole, EmfWriter().intersectClip(0, 0, 5, 5).finish());
    const CliRun r = run("info " + whole);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("ends before"), std::string::npos);
}

}  // namespace
}  // namespace emfsrc::test
