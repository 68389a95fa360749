// Fuzz target over the cairo painter: any bytes as a metafile, through the reader into a small PNG
// (and, for some inputs, a PDF page), which must come out or be refused with a reason, leaving
// the host clean.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "canvas/library_suppressions.h"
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

std::filesystem::path fontDir;

// Text is laid out with only the fonts every test machine installs, and none of the machine's
// font rules, so that what the painter is given back, and with it the path a fixed seed takes,
// is the same on each machine.
void useOnlyTheFontsEveryMachineHas() {
    namespace fs = std::filesystem;
    const char* const fonts[] = {
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",      "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf",  "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",     "/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf",
        "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
    };
    std::error_code error;
    const fs::path dir = fs::temp_directory_path(error) / ("emfsrc-canvas-fuzzer-fonts-" + std::to_string(getpid()));
    fs::create_directories(dir / "fonts", error);
    if (error) return;
    fontDir = dir;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(fontDir, ignored);
    });
    for (const char* font : fonts) fs::create_symlink(font, dir / "fonts" / fs::path(font).filename(), error);
    std::ofstream conf(dir / "fonts.conf");
    conf << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
         << "  <dir>" << (dir / "fonts").string() << "</dir>\n"
         << "  <cachedir>" << (dir / "cache").string() << "</cachedir>\n</fontconfig>\n";
    if (conf.close(), conf) setenv("FONTCONFIG_FILE", (dir / "fonts.conf").c_str(), 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***);
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    useOnlyTheFontsEveryMachineHas();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    paint(data, size, false);
    if (size % 7 == 0) paint(data, size, true);
    return 0;
}
