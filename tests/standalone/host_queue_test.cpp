// Tests of the host's FIFO object queue.
#include <gtest/gtest.h>

#include <vector>

#include "standalone/host.h"

namespace emfsrc {
namespace {

// Exercises a queue that the caller holds as a single head pointer, null when empty. Objects go in
// at the end and come out at the front; drain empties the queue and returns the type codes in the
// order taken, which is how the tests check the order. A taken object belongs to the caller again,
// so drain destroys it. Other tests force appends and takes to fail and check that head, order and
// ownership stay as they were.
std::vector<u32> drain(HostServices* h, GraphicObject** head) {
    std::vector<u32> types;
    while (GraphicObject* object = h->takeObject(h, head, 0)) {
        types.push_back(objectType(object));
        h->destroyObject(h, object);
    }
    return types;
}

// Position -1 means the end of the queue. The new object's pointer is not kept, so this is for
// appends that are expected to succeed.
bool append(HostServices* h, GraphicObject** head, u32 type) {
    return h->appendObject(h, head, h->createObject(h, type), -1) != 0;
}

TEST(HostQueue, TakesInAppendOrderAcrossInterleavedTakes) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* head = nullptr;
    EXPECT_EQ(h->takeObject(h, &head, 0), nullptr);
    ASSERT_TRUE(append(h, &head, GO_LINE_ATTR));
    ASSERT_TRUE(append(h, &head, GO_POLYLINE));
    GraphicObject* first = h->takeObject(h, &head, 0);
    EXPECT_EQ(objectType(first), GO_LINE_ATTR);
    h->destroyObject(h, first);
    // The new front must know the tail that the old one kept.
    ASSERT_TRUE(append(h, &head, GO_RECT));
    ASSERT_TRUE(append(h, &head, GO_END));
    EXPECT_EQ(drain(h, &head), (std::vector<u32>{GO_POLYLINE, GO_RECT, GO_END}));
    // The emptied queue must leave a null head, since the next append starts a new queue from it.
    EXPECT_EQ(head, nullptr);
    ASSERT_TRUE(append(h, &head, GO_CLIP));
    EXPECT_EQ(drain(h, &head), (std::vector<u32>{GO_CLIP}));
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// The time per append is measured by BM_AppendToLongQueue in bench/queue_bench.cpp.
TEST(HostQueue, LongQueueKeepsItsFrontAndIsDestroyedWhole) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* head = nullptr;
    constexpr int kCount = 200000;
    // Even values of i give GO_END, so the front object, i = 0, is a GO_END.
    for (int i = 0; i < kCount; ++i) ASSERT_TRUE(append(h, &head, i % 2 ? GO_RECT : GO_END));
    GraphicObject* front = h->takeObject(h, &head, 0);
    EXPECT_EQ(objectType(front), GO_END);
    h->destroyObject(h, front);
    // Releases the remaining 199999 objects in one call. At this length a release that recursed
    // once for each link could exhaust the stack.
    h->destroyQueue(h, &head);
    EXPECT_EQ(head, nullptr);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostQueue, FailedAppendLeavesTheObjectWithTheCallerAndTheQueueAsItWas) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* head = nullptr;
    ASSERT_TRUE(append(h, &head, GO_RECT));
    // The count starts here: 1 is the next append, although one has already succeeded on this
    // host.
    host.failNthCall(HostOp::AppendObject, 1);
    GraphicObject* refused = h->createObject(h, GO_POLYGON);
    EXPECT_EQ(h->appendObject(h, &head, refused, -1), 0u);
    // Works only if the refused object was not left marked as queued, because destroying a queued
    // object is refused.
    h->destroyObject(h, refused);
    ASSERT_TRUE(append(h, &head, GO_END));
    EXPECT_EQ(drain(h, &head), (std::vector<u32>{GO_RECT, GO_END}));
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostQueue, FailedTakeLeavesTheQueueAsItWas) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* head = nullptr;
    ASSERT_TRUE(append(h, &head, GO_RECT));
    ASSERT_TRUE(append(h, &head, GO_END));
    GraphicObject* before = head;
    host.failNthCall(HostOp::TakeObject, 1);
    EXPECT_EQ(h->takeObject(h, &head, 0), nullptr);
    EXPECT_EQ(head, before);
    EXPECT_EQ(drain(h, &head), (std::vector<u32>{GO_RECT, GO_END}));
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

TEST(HostQueue, RefusesQueuedObjectsAndOtherPositions) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* head = nullptr;
    GraphicObject* object = h->createObject(h, GO_RECT);
    // Position 0 is refused without touching the object, so the append at -1 that follows can
    // still succeed.
    EXPECT_EQ(h->appendObject(h, &head, object, 0), 0u);
    ASSERT_EQ(h->appendObject(h, &head, object, -1), 1u);
    EXPECT_EQ(h->appendObject(h, &head, object, -1), 0u);
    GraphicObject* other = nullptr;
    // An object can be in one queue at a time, so an empty second queue must refuse it too.
    EXPECT_EQ(h->appendObject(h, &other, object, -1), 0u);
    // Destroying an object while it is queued would break the queue: refused.
    h->destroyObject(h, object);
    EXPECT_EQ(host.badReleases(), 1u);
    // The refused destroy left the object in place: it is still taken in turn and released once.
    EXPECT_EQ(drain(h, &head), (std::vector<u32>{GO_RECT}));
    EXPECT_EQ(host.liveBlocks(), 0u);
}

TEST(HostQueue, DestroyQueueReleasesObjectsWithTheirBlocks) {
    StandaloneHost host;
    HostServices* h = host.services();
    GraphicObject* head = nullptr;
    GraphicObject* polygon = h->createObject(h, GO_POLYGON);
    reinterpret_cast<GoPolygon*>(polygon)->points = h->createPointList(h, 5);
    GraphicObject* clip = h->createObject(h, GO_CLIP);
    // clipOn is not set here; the rectangle must be released through the pointer alone.
    reinterpret_cast<GoClip*>(clip)->rect = reinterpret_cast<GoRect*>(h->createObject(h, GO_RECT));
    ASSERT_TRUE(h->appendObject(h, &head, polygon, -1));
    ASSERT_TRUE(h->appendObject(h, &head, clip, -1));
    h->destroyQueue(h, &head);
    EXPECT_EQ(head, nullptr);
    // A null head is a valid empty queue, so destroying it again must do nothing.
    h->destroyQueue(h, &head);
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

}  // namespace
}  // namespace emfsrc
