// Creating graphic objects and destroying them with every block they own.
#include <cstring>

#include "standalone/host_state.h"
#include "standalone/object_types.h"

namespace emfsrc {

// The type code is kept in the first bytes of hostBytes, where createObject() puts it; memcpy
// reads it without assuming alignment.
u32 objectType(const GraphicObject* object) {
    if (!object) return 0;
    u32 type;
    std::memcpy(&type, object->hostBytes, sizeof type);
    return type;
}

namespace detail {

namespace {

// A point list is accepted whether it was registered as a Points block or as a plain one.
constexpr unsigned kPointListKinds = kindBit(BlockKind::Points) | kindBit(BlockKind::Block);

void releaseBitmapFields(HostState& state, GoBitmapFields& bitmap, bool pixelsTaken) {
    release(state, bitmap.colours, kindBit(BlockKind::Colours));
    // The descriptor belongs to the reader.
    if (!pixelsTaken) release(state, bitmap.hostPixels, kindBit(BlockKind::Block));
}

// The pointer field at the row's offset of the payload.
template <typename T>
T* ownedField(GraphicObject* object, const ObjectTypeRow& row) {
    T* field;
    // The field's type and place vary by row, so the pointer is copied out as raw bytes. A null
    // field is harmless to release(), which ignores null without counting it.
    std::memcpy(&field, reinterpret_cast<unsigned char*>(object) + row.ownedOffset, sizeof field);
    return field;
}

// Releases what the payload owns, as its row says; gives the object to destroy after it, if any.
GraphicObject* releaseOwned(HostState& state, GraphicObject* object, const ObjectTypeRow& row) {
    switch (row.owns) {
    case OwnedBlocks::None: break;
    case OwnedBlocks::Points: release(state, ownedField<PointList>(object, row), kPointListKinds); break;
    case OwnedBlocks::Beziers: release(state, ownedField<BezierList>(object, row), kindBit(BlockKind::Beziers)); break;
    case OwnedBlocks::Block: release(state, ownedField<void>(object, row), kindBit(BlockKind::Block)); break;
    case OwnedBlocks::RegionScans: releaseRegion(state, ownedField<RegionBlock>(object, row)); break;
    case OwnedBlocks::BitmapFields: {
        auto& bitmap = *reinterpret_cast<GoBitmapFields*>(reinterpret_cast<unsigned char*>(object) + row.ownedOffset);
        // Pixels count as taken only when the object is marked derived and its descriptor is null;
        // they are then left alone, because releasing them here would pull them from under their
        // other owner.
        const bool taken = (prefixOf(object)->flags & kObjectDerived) && !bitmap.descriptor;
        releaseBitmapFields(state, bitmap, taken);
        break;
    }
    case OwnedBlocks::PatternFields:
        // A pattern always releases its pixels, so the last argument is false.
        releaseBitmapFields(
            state, *reinterpret_cast<GoBitmapFields*>(reinterpret_cast<unsigned char*>(object) + row.ownedOffset), false);
        break;
    // Handed back instead of released, because the rectangle is a full object and has to pass
    // through the checks in destroyObject().
    case OwnedBlocks::ClipRect: return ownedField<GraphicObject>(object, row);
    }
    return nullptr;
}

GraphicObject* createObject(HostServices* host, u32 type) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::CreateObject)) return nullptr;
    const ObjectTypeRow* row = objectTypeRow(type);
    if (!row) return nullptr;
    const u32 size = row->payloadSize;
    // Zero filling makes the owned pointers null, so an object can be destroyed at any moment
    // after creation, even before the reader has filled it in.
    auto* object = static_cast<GraphicObject*>(acquire(state, BlockKind::Object, size, Fill::Zero));
    if (!object) return nullptr;
    std::memcpy(object->hostBytes, &type, sizeof type);
    return object;
}

void destroyObjectOp(HostServices* host, GraphicObject* object) {
    destroyObject(stateOf(host), object);
}

}  // namespace

// Decides from the table alone and never reads the object, so it can be asked about an address
// that was already freed.
bool isLiveObject(const HostState& state, const GraphicObject* object) {
    return liveEntry(state, object, kindBit(BlockKind::Object)) != nullptr;
}

void destroyObject(HostState& state, GraphicObject* object) {
    // A clip's rectangle is itself an object: follow it in a loop rather than by recursion.
    while (object) {
        // Liveness is tested first because the prefix of a dead object must not be read. A queued
        // object is refused since the queue still links to it; takeFront() clears the flag before
        // destroyQueue() calls this. A refusal also ends the walk.
        if (!isLiveObject(state, object) || (prefixOf(object)->flags & kObjectQueued)) {
            ++state.badReleases;
            return;
        }
        GraphicObject* next = nullptr;
        // Owned blocks go first, and the next object is fetched now, because the pointers to them
        // lie inside the block released below. A type without a row loses only its own block.
        if (const ObjectTypeRow* row = objectTypeRow(objectType(object))) next = releaseOwned(state, object, *row);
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
