// Small metafiles built to make the reader, the dump or the SVG writer spend far more than their size.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace emfsrc::test {

using Bytes = std::vector<std::uint8_t>;

// `count` 24-bit 2048 x 2048 DIB pattern brushes without pixels, each created, selected and
// used by one rectangle.
Bytes manyLargePatternBrushes(std::uint32_t count);
// `count` 24-bit 52 x 52 DIB pattern brushes without pixels, as large as the pixel allowance
// of their records lets them be, each created, selected and used by one rectangle.
Bytes manyPatternBrushesAtTheLimit(std::uint32_t count);
// `count` EMR_ANGLEARC records of radius 2^31 - 1 around the page.
Bytes farAngleArcs(std::uint32_t count);
// `count` EMR_ARCTO records of a box 2 * 10^9 units wide.
Bytes farArcTos(std::uint32_t count);
// `count` pens on handles 1 ... count, then `count` deletions and creations of handle 1.
Bytes recreateAfterManyPens(std::uint32_t count);
// `count` pens on handles 1 ... count, then `count` selections of handle 1.
Bytes selectOldestOfManyPens(std::uint32_t count);
// `count` 8 x 8 monochrome pattern brushes, each created and selected, then `count`
// selections of the first.
Bytes selectOldestOfManyPatternBrushes(std::uint32_t count);
// `count` pens all created on handle 1, never deleted.
Bytes oneHandleCreatedOften(std::uint32_t count);
// `count` pens on handles 1 ... count, all alive at the end.
Bytes manyLivePens(std::uint32_t count);
// `count` nested EMR_SAVEDC records.
Bytes nestedSaves(std::uint32_t count);
// Under a world transform of (1e38, 1e38, -1e38, 1e38, 1e38, -1e38), `count` each of
// EMR_ELLIPSE, EMR_ARC, EMR_PIE and EMR_ROUNDRECT of a 100-unit box.
Bytes shapesUnderAHugeTransform(std::uint32_t count);
// Under a scale of 65536, one path of `count` EMR_POLYBEZIER16 of random points within
// +-300, stroked.
Bytes beziersInAScaledPath(std::uint32_t count);
// `count` EMR_ANGLEARC records of radius 1000 on the page with a sweep of 1e30 degrees.
Bytes angleArcsOfHugeSweep(std::uint32_t count);

// `count` rounds of five clip records: a cut, a hole, an XOR of two rectangles, an offset and a
// save or a restore (every 64th round makes the clip the meta region).
Bytes clipChurn(std::uint32_t count);

struct HostileFile {
    std::string name;
    Bytes bytes;
};
// The set the bounds script runs the command over.
std::vector<HostileFile> hostileFiles();

}  // namespace emfsrc::test
