// The opacity EMF+ colours draw with, as GO_OPACITY objects for hosts granted translucency.
// Hosts without it draw every colour opaque, as before.
#include "module/emfplus/plus_parts.h"
#include "module/host/extensions.h"
#include "module/record/host_owned.h"

namespace emfsrc {

u32 setPlusOpacity(EmfSource* source, u32 fillAlpha, u32 lineAlpha) {
    PlusState& s = source->plus;
    if (!(source->extensions & EMFSRC_EXT_TRANSLUCENCY)) return 1;
    if (fillAlpha == s.fillAlpha && lineAlpha == s.lineAlpha) return 1;
    OwnedObject object(source, GO_OPACITY);
    if (!object) return 0;
    object.as<GoOpacity>()->fillAlpha = fillAlpha;
    object.as<GoOpacity>()->lineAlpha = lineAlpha;
    if (!appendToQueue(source, object)) return 0;
    s.fillAlpha = fillAlpha;
    s.lineAlpha = lineAlpha;
    return 1;
}

}  // namespace emfsrc
