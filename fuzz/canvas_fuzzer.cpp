// Fuzz target over the cairo painter: any bytes as a metafile, through the reader into a small PNG
// (and, for some inputs, a PDF page), which must come out or be refused with a reason, leaving
// the host clean.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "standalone/host.h"
#include "standalone/reader.h"

namespace {

void paint(const std::uint8_t* data, std::size_t size, bool pdf) {
    emfsrc::StandaloneHost host;
    host.setMemoryLimit(std::size_t{1} << 30);
    {
        auto reader = emfsrc::Reader::openBuffer(host, std::vector<std::uint8_t>(data, data + size), nullptr);
        if (!reader) return;
        // Inputs of an odd size are painted with every richer object the reader offers.
        if (size % 2) reader->extend(emfsrc::EMFSRC_EXT_ALL);
        std::ostringstream out;
        try {
            if (pdf) {
                emfsrc::canvas::writePdf(*reader, out, emfsrc::walkCallBound(size));
                if (out.str().rfind("%PDF-", 0) != 0) std::abort();
            } else {
                // A small picture, so that a run tries many inputs.
                emfsrc::canvas::CanvasOptions options;
                options.width = 96;
                emfsrc::canvas::writePng(*reader, out, emfsrc::walkCallBound(size), options);
                if (out.str().rfind("\x89PNG", 0) != 0) std::abort();
            }
        } catch (const emfsrc::canvas::CanvasError&) {
            // A page that cannot be painted (too many pixels for its aspect) is refused.
        }
    }
    if (!host.clean()) std::abort();
}

}  // namespace

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return emfsrc::canvas::kLibraryLeakSuppressions;
}
extern "C" const char* __lsan_default_options();
extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    paint(data, size, false);
    if (size % 7 == 0) paint(data, size, true);
    return 0;
}
