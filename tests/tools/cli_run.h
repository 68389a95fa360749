// Running the emfsrc command from tool tests: its exit status, what it printed, and the files it reads and writes.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

namespace emfsrc::test {

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline void writeFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    writeFile(path, std::string(bytes.begin(), bytes.end()));
}

// A file name of this test process: test processes run side by side under ctest, so every
// name carries the process id as well as the test's tag.
inline std::string processTempPath(const std::string& tag, const std::string& name) {
    return testing::TempDir() + "emfsrc_" + tag + "_" + std::to_string(::getpid()) + "_" + name;
}

// What a finished shell command left: its exit status (-1 when it did not exit) and the files
// its standard output and error went to.
inline CliRun finishedRun(int raw, const std::string& out, const std::string& err) {
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, readFile(out), readFile(err)};
}

// Runs `emfsrc ARGS` with its standard output and error sent to the files out and err.
inline CliRun runCli(const std::string& args, const std::string& out, const std::string& err) {
    const std::string command = std::string(EMFSRC_CLI) + " " + args + " >" + out + " 2>" + err;
    return finishedRun(std::system(command.c_str()), out, err);
}

}  // namespace emfsrc::test
