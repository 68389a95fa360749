// Owners of host objects and blocks: each releases what it holds exactly once unless handed on.
#pragma once

#include <type_traits>

#include "module/instance/emf_source.h"

namespace emfsrc {

// How each kind of host-made thing is given back, and how its contents are seen.
struct DestroyObject {
    static void release(HostServices* host, GraphicObject* object) { host->destroyObject(host, object); }
    template <typename U>
    static U* view(GraphicObject* object) { return payloadAs<U>(object); }
};
struct FreePointList {
    static void release(HostServices* host, PointList* list) { host->freePointList(host, list); }
};
struct FreeBezierList {
    static void release(HostServices* host, BezierList* list) { host->freeBezierList(host, list); }
};
struct FreeBlock {
    static void release(HostServices* host, void* block) { host->free(host, block); }
    template <typename U>
    static U* view(void* block) { return static_cast<U*>(block); }
};

// Holds what the host made until the scope ends, then gives it back through Release, unless
// release() handed it on (to the queue, into another object, to the caller).
template <typename T, typename Release>
class HostOwned {
public:
    HostOwned(HostServices* host, T* held) : host_(host), held_(held) {}
    // A graphic object made for the current record.
    HostOwned(EmfSource* source, u32 type)
        requires std::is_same_v<T, GraphicObject>
        : host_(hostOf(source)), held_(host_->createObject(host_, type)) {}
    HostOwned(const HostOwned&) = delete;
    HostOwned& operator=(const HostOwned&) = delete;
    ~HostOwned() { reset(); }

    explicit operator bool() const { return held_ != nullptr; }
    T* get() const { return held_; }
    // The object's payload, or the block's bytes, as a U.
    template <typename U>
    U* as() const { return Release::template view<U>(held_); }

    T* release() {
        T* held = held_;
        held_ = nullptr;
        return held;
    }
    void reset() {
        if (held_) Release::release(host_, held_);
        held_ = nullptr;
    }
    // Holds what a successful resize returned in place of the block it gave up.
    void resized(T* held) { held_ = held; }

private:
    HostServices* host_;
    T* held_;
};

using OwnedObject = HostOwned<GraphicObject, DestroyObject>;
using OwnedPointList = HostOwned<PointList, FreePointList>;
using OwnedBezierList = HostOwned<BezierList, FreeBezierList>;
using OwnedBlock = HostOwned<void, FreeBlock>;

// Appends the object to the output queue: 1 when the queue took it. On a failed append the
// object is destroyed, as the host expects of a caller whose append failed.
inline u32 appendToQueue(EmfSource* source, OwnedObject& object) {
    HostServices* host = hostOf(source);
    if (!object) return 0;
    if (!host->appendObject(host, &source->outputQueue, object.get(), -1)) {
        object.reset();
        return 0;
    }
    object.release();
    return 1;
}

}  // namespace emfsrc
