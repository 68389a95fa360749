// Fuzz target over the command's whole conversion: any bytes as a metafile, through the reader
// and the SVG writer, which must stay well-formed and leave the host clean. The same bytes are
// converted on two threads as well, which must give the very same document.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "svg/reader_svg.h"

namespace {

using Convert = emfsrc::WalkCounts (*)(emfsrc::Reader&, std::ostream&, std::size_t);

// The document of the bytes on a fresh host, or "" when the reader refuses them.
std::string convert(const std::uint8_t* data, std::size_t size, Convert how) {
    emfsrc::StandaloneHost host;
    host.setMemoryLimit(std::size_t{1} << 30);
    std::string document;
    {
        auto reader = emfsrc::Reader::openBuffer(host, std::vector<std::uint8_t>(data, data + size), nullptr);
        if (reader) {
            // Inputs of an odd size are converted with every richer object the reader offers.
            if (size % 2) reader->extend(emfsrc::EMFSRC_EXT_ALL);
            std::ostringstream out;
            how(*reader, out, emfsrc::walkCallBound(size));
            document = out.str();
            if (document.find("</svg>") == std::string::npos) std::abort();
        }
    }
    if (!host.clean()) std::abort();
    return document;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string alone = convert(data, size, emfsrc::writeSvg);
    if (convert(data, size, emfsrc::writeSvgOverlapped) != alone) std::abort();
    return 0;
}
