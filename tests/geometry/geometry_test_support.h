// Shared helpers of the geometry tests: running a metafile and the default mapping's output points.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/emf_writer.h"
#include "tests/support/run_emf.h"

namespace emfsrc::test {

using Lines = std::vector<std::string>;

// The writer's default header gives the page frame (0, 0, 672, 950): a logical point (x, y)
// lands at (x, 950 - y).
inline std::string at(int x, int y) {
    return "[" + std::to_string(x) + ", " + std::to_string(950 - y) + "]";
}

inline std::string points(const std::vector<std::pair<int, int>>& logical) {
    std::string out = "[";
    for (std::size_t i = 0; i < logical.size(); ++i) {
        if (i) out += ", ";
        out += at(logical[i].first, logical[i].second);
    }
    return out + "]";
}

inline std::string polyline(const std::vector<std::pair<int, int>>& logical) {
    return "GO_POLYLINE points=" + points(logical);
}

inline std::string polygon(const std::vector<std::pair<int, int>>& logical) {
    return "GO_POLYGON points=" + points(logical);
}

inline const std::string kDefaultLineAttr = "GO_LINE_ATTR style=1 width=1 colour=[0, 0, 0] mixCode=0";
inline const std::string kDefaultFillAttr =
    "GO_FILL_ATTR outlineStyle=1 outlineWidth=1 outlineColour=[0, 0, 0] outlined=1 fillCode=1 "
    "fillColour=[255, 255, 255] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";

// The fill attributes of a shape filled with the pen held back (default brush).
inline const std::string kPenHeldBackFillAttr =
    "GO_FILL_ATTR outlineStyle=0 outlineWidth=1 outlineColour=[0, 0, 0] outlined=0 fillCode=1 "
    "fillColour=[255, 255, 255] backgroundColour=[255, 255, 255] backgroundFlag=1 mixCode=0";

// The vertices of a GO_POLYLINE or GO_POLYGON line, in output coordinates.
inline std::vector<std::pair<int, int>> verticesOf(const std::string& line) {
    std::vector<std::pair<int, int>> out;
    std::size_t at = line.find("points=[");
    if (at == std::string::npos) return out;
    at += 8;
    int x = 0, y = 0, consumed = 0;
    while (std::sscanf(line.c_str() + at, " [%d, %d]%n", &x, &y, &consumed) == 2) {
        out.push_back({x, y});
        at += static_cast<std::size_t>(consumed);
        if (line.compare(at, 1, ",") != 0) break;
        ++at;
    }
    return out;
}

// An 8-bit colour for the tables of cases.
struct ColourInts {
    int r, g, b;
};

// EMR_GRADIENTFILL with the vertices (x, y, 8-bit colour, stored as 16-bit) and the items'
// vertex indices (two for a rectangle, three for a triangle, by the mode).
struct GradientPoint {
    int x, y;
    ColourInts c;
};
inline EmfWriter& gradient(EmfWriter& w, std::uint32_t mode, const std::vector<GradientPoint>& vertices,
                           const std::vector<std::uint32_t>& indices) {
    const std::uint32_t perItem = mode == 2 ? 3 : 2;
    Body b;
    b.rect(0, 0, 0, 0).u32(static_cast<std::uint32_t>(vertices.size()));
    b.u32(static_cast<std::uint32_t>(indices.size() / perItem)).u32(mode);
    for (const GradientPoint& v : vertices) {
        b.i32(v.x).i32(v.y);
        b.u16(static_cast<std::uint16_t>(v.c.r << 8)).u16(static_cast<std::uint16_t>(v.c.g << 8));
        b.u16(static_cast<std::uint16_t>(v.c.b << 8)).u16(0);
    }
    for (std::uint32_t i : indices) b.u32(i);
    return w.record(EMR_GRADIENTFILL, b);
}

// Runs the metafile on a fresh host, checks the host's accounting afterwards and gives what
// came out: every call's line, "null" for the calls that failed, up to GO_END.
inline Lines traceOf(const std::vector<std::uint8_t>& bytes, u32 extensions = 0) {
    StandaloneHost host;
    Outcome out = runEmf(host, bytes, 100000, extensions);
    EXPECT_TRUE(out.started);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
    return out.trace;
}

}  // namespace emfsrc::test
