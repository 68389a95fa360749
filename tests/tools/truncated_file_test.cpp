// A file that ends before its end-of-file record: every command says so and still writes what it has.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"

namespace emfsrc::test {
namespace {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string tempPath(const std::string& name) {
    return testing::TempDir() + "emfsrc_truncated_" + std::to_string(::getpid()) + "_" + name;
}

CliRun run(const std::string& args) {
    std::string out = tempPath("stdout"), err = tempPath("stderr");
    std::string command = std::string(EMFSRC_CLI) + " " + args + " >" + out + " 2>" + err;
    int raw = std::system(command.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
}

TEST(TruncatedFile, EveryCommandSaysWhereTheFileEndedAndWritesWhatItHas) {
    // The header and two clips, cut in the middle of the second clip: two records read whole,
    // the third cut short.
    std::vector<std::uint8_t> bytes = EmfWriter().intersectClip(0, 0, 5, 5).intersectClip(1, 1, 4, 4).finish();
    bytes.resize(bytes.size() - 20 - 6);
    const std::string path = tempPath("cut.emf");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string said = path + ": ends before the end-of-file record, after 3 records\n";
    const std::string svgPath = tempPath("cut.svg");
    std::remove(svgPath.c_str());
    struct Case {
        std::string args;
        std::string shows;  // in the standard output, or in the SVG written
    };
    const Case cases[] = {
        {"info " + path, "ends before the end-of-file record, after 3 records\n"},
        {"dump " + path, "GO_CLIP clipOn=1"},
        {"svg " + path + " -o " + svgPath, "<clipPath"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(said), std::string::npos) << r.err;
        const std::string shown = c.args.rfind("svg", 0) == 0 ? readFile(svgPath) : r.out;
        EXPECT_NE(shown.find(c.shows), std::string::npos) << shown;
    }
    // A whole file says nothing of the kind.
    const std::string whole = tempPath("whole.emf");
    {
        const auto all = EmfWriter().intersectClip(0, 0, 5, 5).finish();
        std::ofstream out(whole, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(all.size()));
    }
    const CliRun r = run("info " + whole);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.find("ends before"), std::string::npos);
}

}  // namespace
}  // namespace emfsrc::test
