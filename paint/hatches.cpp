// The lines of the hatch tiles.
#include "paint/paint.h"

namespace emfsrc::paint {

std::vector<HatchLine> hatchLinesOf(u32 fillCode) {
    // In y-up space the backward diagonal rises to the right and the forward diagonal falls.
    const bool horizontal = fillCode == kFillHatchHorizontal || fillCode == kFillHatchCross;
    const bool vertical = fillCode == kFillHatchVertical || fillCode == kFillHatchCross;
    const bool rising = fillCode == kFillHatchBackwardDiagonal || fillCode == kFillHatchDiagonalCross;
    const bool falling = fillCode == kFillHatchForwardDiagonal || fillCode == kFillHatchDiagonalCross;
    std::vector<HatchLine> lines;
    if (horizontal) lines.push_back({0, 0.5, 8, 0.5});
    if (vertical) lines.push_back({0.5, 0, 0.5, 8});
    if (rising) lines.insert(lines.end(), {{-1, -1, 9, 9}, {-1, 7, 1, 9}, {7, -1, 9, 1}});
    if (falling) lines.insert(lines.end(), {{-1, 9, 9, -1}, {-1, 1, 1, -1}, {7, 9, 9, 7}});
    return lines;
}

}  // namespace emfsrc::paint
