// Owners of host objects and blocks: each releases what it holds exactly once unless handed on.
#pragma once

#include "module/instance/emf_source.h"

// A graphic object made for the current record. It is destroyed when the owner goes out of
// scope unless it was appended to the output queue or released into another object.
class OwnedObject {
public:
    OwnedObject(EmfSource* source, u32 type)
        : host_(hostOf(source)), object_(host_->createObject(host_, type)) {}
    OwnedObject(const OwnedObject&) = delete;
    OwnedObject& operator=(const OwnedObject&) = delete;
    ~OwnedObject() { reset(); }

    explicit operator bool() const { return object_ != nullptr; }
    GraphicObject* get() const { return object_; }
    template <typename T>
    T* as() const { return payloadAs<T>(object_); }

    GraphicObject* release() {
        GraphicObject* object = object_;
        object_ = nullptr;
        return object;
    }
    void reset() {
        if (object_) host_->destroyObject(host_, object_);
        object_ = nullptr;
    }

private:
    HostServices* host_;
    GraphicObject* object_;
};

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

// A point list that no object has taken yet.
class OwnedPointList {
public:
    OwnedPointList(HostServices* host, PointList* list) : host_(host), list_(list) {}
    OwnedPointList(const OwnedPointList&) = delete;
    OwnedPointList& operator=(const OwnedPointList&) = delete;
    ~OwnedPointList() {
        if (list_) host_->freePointList(host_, list_);
    }
    explicit operator bool() const { return list_ != nullptr; }
    PointList* get() const { return list_; }
    PointList* release() {
        PointList* list = list_;
        list_ = nullptr;
        return list;
    }

private:
    HostServices* host_;
    PointList* list_;
};

// A plain block from the host's allocator.
class OwnedBlock {
public:
    OwnedBlock(HostServices* host, void* block) : host_(host), block_(block) {}
    OwnedBlock(const OwnedBlock&) = delete;
    OwnedBlock& operator=(const OwnedBlock&) = delete;
    ~OwnedBlock() {
        if (block_) host_->free(host_, block_);
    }
    explicit operator bool() const { return block_ != nullptr; }
    void* get() const { return block_; }
    template <typename T>
    T* as() const { return static_cast<T*>(block_); }
    void* release() {
        void* block = block_;
        block_ = nullptr;
        return block;
    }
    // Holds the block a successful resize returned in place of the one it gave up.
    void resized(void* block) { block_ = block; }

private:
    HostServices* host_;
    void* block_;
};
