// Writes the bundled sample metafile: `emfsrc_make_sample OUT.emf`.
#include <cstdio>
#include <fstream>

#include "tests/support/sample_drawing.h"

// Takes the bytes of the sample drawing from the test support code and writes them unchanged to
// the path given as the one argument, replacing any existing file.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: emfsrc_make_sample OUT.emf\n");
        return 2;
    }
    auto bytes = emfsrc::test::sampleDrawing();
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return out ? 0 : 1;
}
