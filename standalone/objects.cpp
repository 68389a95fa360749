// Creating graphic objects and destroying them with every block they own.
#include <cstring>

#include "standalone/host_state.h"

namespace emfsrc {

u32 objectType(const GraphicObject* object) {
    if (!object) return 0;
    u32 type;
    std::memcpy(&type, object->hostBytes, sizeof type);
    return type;
}

namespace detail {

namespace {

constexpr unsigned kPointListKinds = kindBit(BlockKind::Points) | kindBit(BlockKind::Block);

void releaseBitmapFields(HostState& state, GoBitmapFields& bitmap, bool pixelsTaken) {
    release(state, bitmap.colours, kindBit(BlockKind::Colours));
    // The descriptor belongs to the reader.
    if (!pixelsTaken) release(state, bitmap.hostPixels, kindBit(BlockKind::Block));
}

GraphicObject* createObject(HostServices* host, u32 type) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::CreateObject)) return nullptr;
    u32 size = graphicObjectSize(type);
    if (size == 0) return nullptr;
    auto* object = static_cast<GraphicObject*>(acquire(state, BlockKind::Object, size, Fill::Zero));
    if (!object) return nullptr;
    std::memcpy(object->hostBytes, &type, sizeof type);
    return object;
}

void destroyObjectOp(HostServices* host, GraphicObject* object) {
    destroyObject(stateOf(host), object);
}

}  // namespace

bool isLiveObject(const HostState& state, const GraphicObject* object) {
    return liveEntry(state, object, kindBit(BlockKind::Object)) != nullptr;
}

void destroyObject(HostState& state, GraphicObject* object) {
    // A clip's rectangle is itself an object: follow it in a loop rather than by recursion.
    while (object) {
        if (!isLiveObject(state, object) || (prefixOf(object)->flags & kObjectQueued)) {
            ++state.badReleases;
            return;
        }
        GraphicObject* next = nullptr;
        switch (objectType(object)) {
        case GO_POLYLINE:
            release(state, payloadAs<GoPolyline>(object)->points, kPointListKinds);
            break;
        case GO_POLYGON:
            release(state, payloadAs<GoPolygon>(object)->points, kPointListKinds);
            break;
        case GO_BEZIER:
            release(state, payloadAs<GoBezier>(object)->segments, kindBit(BlockKind::Beziers));
            break;
        case GO_CLIP:
            next = reinterpret_cast<GraphicObject*>(payloadAs<GoClip>(object)->rect);
            break;
        case GO_TEXT:
            release(state, payloadAs<GoText>(object)->characters, kindBit(BlockKind::Block));
            break;
        case GO_TEXT_ATTR:
            release(state, payloadAs<GoTextAttr>(object)->font, kindBit(BlockKind::Block));
            break;
        case GO_TEXT_CLIP:
            release(state, payloadAs<GoTextClip>(object)->rightTopLeftBottom,
                    kindBit(BlockKind::Block));
            break;
        case GO_REGION:
            releaseRegion(state, payloadAs<GoRegion>(object)->scans);
            break;
        case GO_BITMAP: {
            GoBitmapFields& bitmap = payloadAs<GoBitmap>(object)->bitmap;
            bool taken = (prefixOf(object)->flags & kObjectDerived) && !bitmap.descriptor;
            releaseBitmapFields(state, bitmap, taken);
            break;
        }
        case GO_PATTERN:
            releaseBitmapFields(state, payloadAs<GoPattern>(object)->bitmap, false);
            break;
        default:
            break;
        }
        release(state, object, kindBit(BlockKind::Object));
        object = next;
    }
}

void installObjects(HostServices& table) {
    table.createObject = createObject;
    table.destroyObject = destroyObjectOp;
}

}  // namespace detail
}  // namespace emfsrc
