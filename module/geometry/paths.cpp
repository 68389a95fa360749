// Path brackets: the stored path and its release.
#include "module/geometry/geometry.h"

namespace emfsrc {

void discardPath(EmfSource* source) {
    (void)source;
}

}  // namespace emfsrc
