// The page frame in output coordinates and the page's size, as every painter sizes its page.
#include <algorithm>
#include <cmath>

#include "paint/paint.h"

namespace emfsrc::paint {

namespace {

// Output units per inch assumed when the page size is unusable.
constexpr double kFallbackUnitsPerInch = 96;

}  // namespace

PageBox pageBoxOf(const SourceParams& params) {
    PageBox box;
    const Rect& f = params.pageFrame;
    box.minX = std::min<i64>(f.left, f.right);
    box.maxX = std::max<i64>(f.left, f.right);
    box.minY = std::min<i64>(f.top, f.bottom);
    box.maxY = std::max<i64>(f.top, f.bottom);
    // An empty frame would hide everything: give it one unit.
    if (box.maxX == box.minX) box.maxX = box.minX + 1;
    if (box.maxY == box.minY) box.maxY = box.minY + 1;
    const double boxWidth = box.width(), boxHeight = box.height();

    auto usable = [](double inches) { return std::isfinite(inches) && std::fabs(inches) * 25.4 >= 0.001; };
    box.widthMm = std::fabs(params.pageWidthInches) * 25.4;
    box.heightMm = std::fabs(params.pageHeightInches) * 25.4;
    const bool widthOk = usable(params.pageWidthInches), heightOk = usable(params.pageHeightInches);
    if (!widthOk && heightOk) box.widthMm = box.heightMm * boxWidth / boxHeight;
    if (!heightOk && widthOk) box.heightMm = box.widthMm * boxHeight / boxWidth;
    if (!widthOk && !heightOk) {
        box.widthMm = boxWidth * 25.4 / kFallbackUnitsPerInch;
        box.heightMm = boxHeight * 25.4 / kFallbackUnitsPerInch;
    }
    return box;
}

}  // namespace emfsrc::paint
