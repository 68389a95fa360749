// The bundled sample drawing, written with the test-side EMF writer.
#pragma once

#include <cstdint>
#include <vector>

namespace emfsrc::test {

// Lines, dashed pens, hatched and solid brushes, ellipses, pies, chords, rounded rectangles,
// Beziers and a clip, on a 100 x 70 mm page.
std::vector<std::uint8_t> sampleDrawing();

}  // namespace emfsrc::test
