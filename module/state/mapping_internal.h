// Helpers shared by the mapping handlers, the world-transform handlers and the defaults.
#pragma once

#include "module/instance/emf_source.h"

namespace emfsrc {

// -v, with INT32_MIN (which has no negation) kept at INT32_MAX.
inline i32 negateClamped(i32 v) {
    return v == INT32_MIN ? INT32_MAX : -v;
}
inline i32 absClamped(i32 v) {
    return v < 0 ? negateClamped(v) : v;
}

// The translation the viewport origin gives: dx = viewportOrg.x, dy = |pageFrame.bottom| - viewportOrg.y.
double viewportTranslationX(const EmfSource* source);
double viewportTranslationY(const EmfSource* source);

// mappingMatrix := the page mapping alone while the world transform is the identity (mapPoint
// then subtracts the window origin itself, in integers), else world x T(-windowOrg) x page.
void recomposeMapping(EmfSource* source);

}  // namespace emfsrc
