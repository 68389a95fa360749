// Writes the crafted hostile metafiles the bounds script runs the command over: `emfsrc_make_hostile DIR`.
#include <cstdio>
#include <fstream>
#include <string>

#include "tests/support/hostile_files.h"

// Writes each crafted file from the test support code into the given directory under its own name
// plus ".emf", replacing older copies.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emfsrc_make_hostile DIR\n");
        return 2;
    }
    for (const auto& file : emfsrc::test::hostileFiles()) {
        std::string path = std::string(argv[1]) + "/" + file.name + ".emf";
        // Opening a stream creates no directories, so DIR must exist already.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.bytes.data()),
                  static_cast<std::streamsize>(file.bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
