// The SVG document the writer makes of a metafile read on a fresh standalone host, for SVG tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "standalone/host.h"
#include "standalone/reader.h"
#include "svg/reader_svg.h"

namespace emfsrc::test {

// The document written in at most maxCalls calls of the reader; "" when the reader refuses the
// metafile. Checks that it started and that the host's accounting came out clean.
inline std::string svgOf(const std::vector<std::uint8_t>& bytes, std::size_t maxCalls) {
    StandaloneHost host;
    std::ostringstream out;
    {
        auto reader = Reader::openBuffer(host, bytes, nullptr);
        EXPECT_TRUE(reader);
        if (!reader) return "";
        writeSvg(*reader, out, maxCalls);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out.str();
}

}  // namespace emfsrc::test
