// Emission of GO_CLIP objects for the clip records and EMR_RESTOREDC.
#include "module/state/clip_objects.h"

#include "module/record/host_owned.h"

namespace emfsrc {

u32 emitClip(EmfSource* source, const Rect* rect) {
    OwnedObject clip(source, GO_CLIP);
    if (!clip) return 0;
    auto* payload = clip.as<GoClip>();
    payload->clipOn = 0;
    payload->rect = nullptr;
    if (rect) {
        OwnedObject rectObject(source, GO_RECT);
        if (!rectObject) return 0;
        rectObject.as<GoRect>()->rect = *rect;
        payload->clipOn = 1;
        payload->rect = rectObject.as<GoRect>();
        rectObject.release();  // the clip owns it now
    }
    return appendToQueue(source, clip);
}

}  // namespace emfsrc
