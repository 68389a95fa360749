// The FIFO object queue: the head word points at the front object, whose prefix keeps the tail.
#include "standalone/host_state.h"

namespace emfsrc::detail {

namespace {

constexpr i32 kAppendAtEnd = -1;

// Whether a head word holds null (an empty queue) or a live object this host queued.
bool validFront(const HostState& state, GraphicObject* front) {
    if (!front) return true;
    return isLiveObject(state, front) && (prefixOf(front)->flags & kObjectQueued);
}

u32 appendObject(HostServices* host, GraphicObject** head, GraphicObject* object, i32 where) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::AppendObject)) return 0;
    if (!head || where != kAppendAtEnd || !isLiveObject(state, object)) return 0;
    ObjectPrefix* prefix = prefixOf(object);
    if (prefix->flags & kObjectQueued) return 0;
    GraphicObject* front = *head;
    if (!validFront(state, front)) return 0;
    setNext(object, nullptr);
    prefix->flags |= kObjectQueued;
    if (!front) {
        prefix->tail = object;
        *head = object;
        return 1;
    }
    ObjectPrefix* frontPrefix = prefixOf(front);
    setNext(frontPrefix->tail, object);
    frontPrefix->tail = object;
    return 1;
}

GraphicObject* takeFront(HostState& state, GraphicObject** head) {
    GraphicObject* front = *head;
    if (!front || !validFront(state, front)) return nullptr;
    ObjectPrefix* prefix = prefixOf(front);
    GraphicObject* next = nextOf(front);
    if (next) prefixOf(next)->tail = prefix->tail;
    *head = next;
    setNext(front, nullptr);
    prefix->tail = nullptr;
    prefix->flags &= ~kObjectQueued;
    return front;
}

GraphicObject* takeObject(HostServices* host, GraphicObject** head, u32) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::TakeObject)) return nullptr;
    if (!head) return nullptr;
    return takeFront(state, head);
}

void destroyQueue(HostServices* host, GraphicObject** head) {
    if (!head) return;
    HostState& state = stateOf(host);
    while (*head) {
        GraphicObject* object = takeFront(state, head);
        if (!object) {
            // The head word does not hold a queue this host made: drop it rather than guess.
            ++state.badReleases;
            break;
        }
        destroyObject(state, object);
    }
    *head = nullptr;
}

}  // namespace

void installQueue(HostServices& table) {
    table.appendObject = appendObject;
    table.takeObject = takeObject;
    table.destroyQueue = destroyQueue;
}

}  // namespace emfsrc::detail
