// How the clips of an extended stream chain, and which of them are plain intersections.
#include "paint/paint.h"

namespace emfsrc::paint {

bool ClipChain::define(const GoClipShape* shape) {
    // Clips come numbered in order; one that does not follow on cannot be referred to rightly.
    if (shape->clip != kinds_.size() + 1) return false;
    const u32 parent = parentFor(shape);
    const bool onIntersection = parent == 0 || kinds_[parent - 1] == Kind::Intersection;
    kinds_.push_back(shape->combine == CLIP_AND && onIntersection ? Kind::Intersection : Kind::Coverage);
    return true;
}

}  // namespace emfsrc::paint
