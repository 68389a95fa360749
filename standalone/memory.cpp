// Accounted malloc blocks and the allocate, allocate-zeroed, resize and free operations.
#include <cstdlib>
#include <cstring>

#include "standalone/host_state.h"

namespace emfsrc::detail {

namespace {

std::size_t prefixSize(BlockKind kind) {
    return kind == BlockKind::Object ? kObjectPrefixSize : 0;
}

// In builds without NDEBUG, overwrites bytes whose content callers may not rely on, so that code
// reading them before writing sees a fixed pattern instead of leftovers. With NDEBUG the body is
// empty, hence the maybe_unused marks.
void fillUnspecified([[maybe_unused]] void* bytes, [[maybe_unused]] std::size_t size) {
#ifndef NDEBUG
    constexpr unsigned char kDebugFill = 0xA5;
    std::memset(bytes, kDebugFill, size);
#endif
}

// Whether extra bytes more fit under the memory limit; a refusal is counted.
bool withinLimit(HostState& state, std::size_t extra) {
    // The first test keeps the unsigned subtraction from wrapping. With a limit of 100 and 70
    // bytes live, 30 more fits (70 <= 70) and 31 does not (70 <= 69 fails).
    if (extra <= state.memoryLimit && state.live.bytes() <= state.memoryLimit - extra) return true;
    ++state.limitRefusals;
    return false;
}

void* allocate(HostServices* host, u32 size) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::Allocate)) return nullptr;
    return acquire(state, BlockKind::Block, size, Fill::Any);
}

void* allocateZeroed(HostServices* host, u32 count, u32 elementSize) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::AllocateZeroed)) return nullptr;
    // Refuses a product that does not fit 32 bits: for 4-byte elements the largest count is
    // 1073741823. The zero test comes first because it guards the division.
    if (elementSize != 0 && count > UINT32_MAX / elementSize) return nullptr;
    return acquire(state, BlockKind::Block, std::size_t{count} * elementSize, Fill::Zero);
}

void* resize(HostServices* host, void* block, u32 size) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::Resize)) return nullptr;
    if (!block) return acquire(state, BlockKind::Block, size, Fill::Any);
    // Only plain blocks can be resized. They have no prefix, so the address the host holds is also
    // the base address that realloc needs.
    const LiveBlocks::Entry* entry = liveEntry(state, block, kindBit(BlockKind::Block));
    if (!entry) {
        ++state.badReleases;
        return nullptr;
    }
    // Read now, because the erase below invalidates entry.
    std::size_t oldSize = entry->size;
    // Only growth is charged: going from 40 to 100 bytes asks the limit for 60, and shrinking is
    // not checked at all.
    if (size > oldSize && !withinLimit(state, size - oldSize)) return nullptr;
    // Take the entry out before realloc so that the old address is never used once it may be
    // freed; put it back if the block stays where it was.
    state.live.erase(block);
    void* moved = std::realloc(block, BlockPool::capacityFor(size));
    if (!moved) {
        // A failed realloc leaves the old block valid, so it is entered again with its old size.
        // Neither insert here needs reserveOne(), since the erase has just made room for one
        // entry.
        state.live.insert(block, BlockKind::Block, oldSize);
        return nullptr;
    }
    if (size > oldSize) fillUnspecified(static_cast<unsigned char*>(moved) + oldSize, size - oldSize);
    state.live.insert(moved, BlockKind::Block, size);
    return moved;
}

void freeBlock(HostServices* host, void* block) {
    release(stateOf(host), block, kindBit(BlockKind::Block));
}

}  // namespace

// The size recorded and charged to the limit leaves out the prefix; release() and freeStorage()
// add or subtract it again from the kind. Returns null when the limit, the table or the heap
// refuses.
void* acquire(HostState& state, BlockKind kind, std::size_t size, Fill fill) {
    std::size_t prefix = prefixSize(kind);
    if (size > SIZE_MAX - prefix || !withinLimit(state, size)) return nullptr;
    // Table room is secured before any storage is taken, so the insert at the end cannot fail and
    // leave a block that nobody tracks.
    if (!state.live.reserveOne()) return nullptr;
    std::size_t total = prefix + size;
    unsigned char* base = static_cast<unsigned char*>(state.pool.take(total));
    if (base) {
        // Storage from the pool may hold old content and must be cleared here; calloc below
        // already gives zeros.
        if (fill == Fill::Zero) std::memset(base, 0, total);
    } else {
        const std::size_t capacity = BlockPool::capacityFor(total);
        base = static_cast<unsigned char*>(fill == Fill::Zero ? std::calloc(1, capacity) : std::malloc(capacity));
        if (!base) return nullptr;
    }
    if (fill == Fill::Any) fillUnspecified(base, total);
    unsigned char* block = base + prefix;
    state.live.insert(block, kind, size);
    return block;
}

// Null, unknown addresses and blocks of another kind all give null. The result points into the
// table, so it holds only until the next insertion or erasure.
const LiveBlocks::Entry* liveEntry(const HostState& state, const void* block,
                                   unsigned acceptedKinds) {
    const LiveBlocks::Entry* entry = state.live.find(block);
    if (!entry || !(kindBit(entry->kind) & acceptedKinds)) return nullptr;
    return entry;
}

void freeStorage(const LiveBlocks::Entry& entry) {
    unsigned char* block = static_cast<unsigned char*>(const_cast<void*>(entry.key));
    std::free(block - prefixSize(entry.kind));
}

bool release(HostState& state, void* block, unsigned acceptedKinds) {
    if (!block) return false;
    const LiveBlocks::Entry* entry = liveEntry(state, block, acceptedKinds);
    if (!entry) {
        ++state.badReleases;
        return false;
    }
    // Copied because eraseFound() clears the slot or moves another entry into it, while the kind
    // and size are still needed to find the base address and full length.
    const LiveBlocks::Entry copy = *entry;
    state.live.eraseFound(entry);
    state.pool.give(static_cast<unsigned char*>(block) - prefixSize(copy.kind), prefixSize(copy.kind) + copy.size);
    return true;
}

void installMemory(HostServices& table) {
    table.allocate = allocate;
    table.allocateZeroed = allocateZeroed;
    table.resize = resize;
    table.free = freeBlock;
}

}  // namespace emfsrc::detail
