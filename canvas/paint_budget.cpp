// What painting may cost: a budget of rasterised edge rows and covered pixels, linear in the input.
//
// A figure's cost to a rasteriser is the rows each of its edges crosses (for a stroke, the edges
// of its outline and of each dash), more when many of them are on each row, and the pixels it
// covers; on a PDF page, each painting also costs memory until the page ends. A small file can ask for far more
// of both than its bytes suggest: thousands of page-high zigzags, or gradients as large as the
// page drawn again and again. Each painting is charged before it is painted, and once either
// budget cannot pay for a painting it is left out and counted, so that a file costs time linear in
// its size and the picture's pixels.
#include <algorithm>
#include <cmath>

#include "canvas/canvas_parts.h"

namespace emfsrc::canvas {

namespace {

// Per pixel of the picture, and per call of the walk (about four a byte of input).
constexpr double kRowsPerPixel = 32, kRowsPerCall = 16;
constexpr double kAreaPerPixel = 64, kAreaPerCall = 32;
// A PDF page keeps every painting (about 1-2 KB each in cairo) until the page ends: at most these.
constexpr double kPdfPaintings = 8192, kPdfPaintingsPerCall = 1.0 / 512;
// A rasteriser sorts the edges active on each row as they cross: a figure of more than this
// many edges on an average row costs that many times more than its rows.
constexpr double kEdgesOnARow = 256;

}  // namespace

PaintBudget::PaintBudget(const CanvasSize& size, std::size_t maxCalls) {
    const double pixels = double(size.width) * double(size.height);
    const double calls = double(std::min<std::size_t>(maxCalls, std::size_t(1) << 40));
    rowsLeft_ = kRowsPerPixel * pixels + kRowsPerCall * calls;
    areaLeft_ = kAreaPerPixel * pixels + kAreaPerCall * calls;
    paintingsLeft_ = size.vectorPage ? kPdfPaintings + kPdfPaintingsPerCall * calls : 1e300;
}

double PaintBudget::rowsOfFigure(double edgeRows, double heightPixels) {
    const double edgesOnARow = edgeRows / std::max(heightPixels, 1.0);
    return edgesOnARow > kEdgesOnARow ? edgeRows * (edgesOnARow / kEdgesOnARow) : edgeRows;
}

bool PaintBudget::charge(double edgeRows, double area) {
    if (!(edgeRows >= 0)) edgeRows = rowsLeft_ + 1;
    if (!(area >= 0)) area = areaLeft_ + 1;
    if (edgeRows > rowsLeft_ || area > areaLeft_ || paintingsLeft_ < 1) {
        ++leftOut_;
        return false;
    }
    rowsLeft_ -= edgeRows;
    areaLeft_ -= area;
    paintingsLeft_ -= 1;
    return true;
}

}  // namespace emfsrc::canvas
