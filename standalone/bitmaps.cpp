// The derive-bitmap operation.
#include "standalone/host_state.h"

namespace emfsrc::detail {

// In derive_bitmap.cpp.
GraphicObject* deriveBitmap(HostServices* host, GraphicObject* bitmap);

void installBitmaps(HostServices& table) {
    table.deriveBitmap = deriveBitmap;
}

}  // namespace emfsrc::detail
