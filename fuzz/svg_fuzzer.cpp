// Fuzz target over the command's whole conversion: any bytes as a metafile, through the reader
// and the SVG writer, which must stay well-formed and leave the host clean.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <vector>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "svg/reader_svg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    emfsrc::StandaloneHost host;
    host.setMemoryLimit(std::size_t{1} << 30);
    {
        auto reader = emfsrc::Reader::openBuffer(host, std::vector<std::uint8_t>(data, data + size), nullptr);
        if (reader) {
            std::ostringstream out;
            emfsrc::writeSvg(*reader, out, emfsrc::walkCallBound(size));
            if (out.str().find("</svg>") == std::string::npos) std::abort();
        }
    }
    if (!host.clean()) std::abort();
    return 0;
}
