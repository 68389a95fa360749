// The state behind one standalone host and the helpers its operation files share.
#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <vector>

#include "standalone/block_pool.h"
#include "standalone/host.h"
#include "standalone/live_blocks.h"

namespace emfsrc::detail {

constexpr std::size_t kOpCount = static_cast<std::size_t>(HostOp::Count);

struct HostState {
    // First member: the table pointer the module passes to every operation leads back here.
    HostServices services{};
    SystemServices system{};
    LiveBlocks live;
    std::array<u64, kOpCount> calls{};
    std::array<std::vector<u64>, kOpCount> failAt;  // call numbers (1-based) that fail
    std::size_t badReleases = 0;
    std::size_t memoryLimit = SIZE_MAX;
    std::size_t limitRefusals = 0;  // allocations the memory limit refused
    // The region a flattened arc keeps its full precision in (setVisibleFrame): the page
    // frame grown by its larger side on every side. Unset, every arc is flattened alike.
    bool hasVisibleFrame = false;
    double visibleLeft = 0, visibleBottom = 0, visibleRight = 0, visibleTop = 0;
    // Released small blocks kept for the next acquire of their size class; every block's
    // malloc size is BlockPool::capacityFor(its prefix and size).
    BlockPool pool;
    // The cubic's four weights at t = i / steps (i = 1 .. steps - 1) for step counts up to
    // kCachedBezierSteps, each count's row made on first use: every segment flattened with the
    // same count takes the same weights, worked out once instead of for every point.
    struct BezierWeights {
        double a, b, c, d;
    };
    static constexpr u32 kCachedBezierSteps = 64;
    std::vector<BezierWeights> bezierWeights;  // row of steps s starts at (s - 1)(s - 2) / 2
    std::array<bool, kCachedBezierSteps + 1> bezierWeightsMade{};
};

inline HostState& stateOf(HostServices* host) {
    return *reinterpret_cast<HostState*>(host);
}

// Whether call number `call` of operation `op` is one asked to fail (and no longer asked).
bool failureDue(HostState& state, std::size_t op, u64 call);
// Counts one call of op; true when that call is to fail. Inline: every operation asks, and
// outside the failure tests nothing is asked to fail.
inline bool callFails(HostState& state, HostOp op) {
    const std::size_t i = static_cast<std::size_t>(op);
    const u64 call = ++state.calls[i];
    return !state.failAt[i].empty() && failureDue(state, i, call);
}

enum class Fill { Zero, Any };

// Kinds a release accepts, as a mask of 1 << kind.
constexpr unsigned kindBit(BlockKind kind) { return 1u << static_cast<unsigned>(kind); }

// Objects carry a hidden prefix in front of them; other blocks start at their malloc address.
constexpr std::size_t kObjectPrefixSize = 16;

// A new accounted block of size bytes, or null. Fill::Any gives a 0xA5 pattern in debug
// builds so that a reader relying on zeroed memory shows it.
void* acquire(HostState& state, BlockKind kind, std::size_t size, Fill fill);
// Releases a live block of one of the accepted kinds; anything else counts as a bad release
// and is left alone. A null block is ignored. Returns whether the block was released.
bool release(HostState& state, void* block, unsigned acceptedKinds);
// The live entry of block when it has one of the accepted kinds, else null.
const LiveBlocks::Entry* liveEntry(const HostState& state, const void* block,
                                   unsigned acceptedKinds);
// Frees the malloc storage behind a block without accounting (used when the host shuts down).
void freeStorage(const LiveBlocks::Entry& entry);

// An accounted block (or null) released when the scope ends unless it was given up, so a step
// that fails cannot forget what the steps before it made.
class HeldBlock {
public:
    HeldBlock(HostState& state, void* block, unsigned acceptedKinds)
        : state_(state), block_(block), kinds_(acceptedKinds) {}
    ~HeldBlock() { release(state_, block_, kinds_); }
    HeldBlock(const HeldBlock&) = delete;
    HeldBlock& operator=(const HeldBlock&) = delete;

    void* get() const { return block_; }
    void* giveUp() {
        void* block = block_;
        block_ = nullptr;
        return block;
    }

private:
    HostState& state_;
    void* block_;
    unsigned kinds_;
};

// Hidden prefix of an object: the queue's tail (kept in the front object) and flags.
struct ObjectPrefix {
    GraphicObject* tail;
    u32 flags;
};
static_assert(sizeof(ObjectPrefix) <= kObjectPrefixSize);

constexpr u32 kObjectQueued = 1;
// Made by derive-bitmap: once the reader clears its descriptor word it has copied the object
// into a pattern, which then owns the pixels.
constexpr u32 kObjectDerived = 2;

inline ObjectPrefix* prefixOf(GraphicObject* object) {
    return reinterpret_cast<ObjectPrefix*>(reinterpret_cast<unsigned char*>(object) -
                                           kObjectPrefixSize);
}

// The 16 host bytes of an object: the type code at 0, the queue link at 8.
constexpr std::size_t kLinkOffset = 8;
static_assert(kLinkOffset + sizeof(GraphicObject*) <= sizeof(GraphicObject));

inline GraphicObject* nextOf(const GraphicObject* object) {
    GraphicObject* next;
    std::memcpy(&next, object->hostBytes + kLinkOffset, sizeof next);
    return next;
}
inline void setNext(GraphicObject* object, GraphicObject* next) {
    std::memcpy(object->hostBytes + kLinkOffset, &next, sizeof next);
}

bool isLiveObject(const HostState& state, const GraphicObject* object);
void destroyObject(HostState& state, GraphicObject* object);
// Releases a live region block together with the spans kept for its scans.
void releaseRegion(HostState& state, RegionBlock* block);
// Frees the spans kept for the scans of a region block of blockSize bytes.
void freeRegionSpans(RegionBlock* block, std::size_t blockSize);

// Each file fills its slots of the tables.
void installMemory(HostServices& table);
void installObjects(HostServices& table);
void installQueue(HostServices& table);
void installBlocks(HostServices& table);
void installMatrix(HostServices& table);
void installFlattening(HostServices& table);
void installBitmaps(HostServices& table);
void installFont(SystemServices& table);

}  // namespace emfsrc::detail
