// Path brackets: the stored path and its release.
#include "module/geometry/geometry.h"

void discardPath(EmfSource* source) {
    (void)source;
}
