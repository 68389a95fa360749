// Point lists, Bezier lists, colour tables and region blocks with the spans of their scans.
#include <cstdlib>
#include <cstring>

#include "standalone/host_state.h"

namespace emfsrc {

namespace {

// The spans of one scan live in a malloc block whose address sits in the scan's host bytes.
struct SpanStore {
    u32 count;
    u32 capacity;
};
struct Span {
    i32 x1;
    i32 x2;
};
// The address is kept in the scan's own bytes, so a pointer must fit there.
static_assert(sizeof(SpanStore*) <= sizeof(RegionScan::spans));

Span* spansOf(SpanStore* store) {
    return reinterpret_cast<Span*>(store + 1);
}

// Copied out with memcpy because scans lie 20 bytes apart and their bytes need not be aligned for
// a pointer. Null means no spans yet.
SpanStore* spanStoreOf(const RegionScan* scan) {
    SpanStore* store;
    std::memcpy(&store, scan->spans, sizeof store);
    return store;
}

}  // namespace

// The host keeps the count in hostWord; a null list counts as empty.
u32 segmentCount(const BezierList* list) {
    return list ? list->hostWord : 0;
}

u32 scanCount(const RegionBlock* block) {
    return block ? block->hostWord : 0;
}

u32 entryCount(const ColourTable* table) {
    return table ? table->hostWord : 0;
}

// Returns a copy, which stays valid after the scan's store is grown or freed. A null scan gives an
// empty vector.
std::vector<std::pair<i32, i32>> regionSpans(const RegionScan* scan) {
    std::vector<std::pair<i32, i32>> spans;
    SpanStore* store = scan ? spanStoreOf(scan) : nullptr;
    if (!store) return spans;
    spans.reserve(store->count);
    for (u32 i = 0; i < store->count; ++i) spans.emplace_back(spansOf(store)[i].x1, spansOf(store)[i].x2);
    return spans;
}

namespace detail {

namespace {

constexpr unsigned kPointListKinds = kindBit(BlockKind::Points) | kindBit(BlockKind::Block);
constexpr u32 kFirstSpanCapacity = 4;
// Far more than any region record can describe, and small enough that the size fits any size_t.
constexpr u32 kMaxSpansPerScan = 1u << 26;

// Only the count is set; the points hold arbitrary bytes until the caller writes them. Three
// points take 4 + 3 * 8 = 28 bytes.
PointList* createPointList(HostServices* host, u32 count) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::CreatePointList)) return nullptr;
    if (count > kMaxPointListCount) return nullptr;
    auto* list = static_cast<PointList*>(
        acquire(state, BlockKind::Points, 4 + std::size_t{count} * 8, Fill::Any));
    if (list) list->count = count;
    return list;
}

PointList* copyPointList(HostServices* host, const PointList* list) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::CopyPointList)) return nullptr;
    // The lookup comes before the count is read, so a pointer without a live entry is refused
    // without being dereferenced.
    const LiveBlocks::Entry* entry = liveEntry(state, list, kPointListKinds);
    // A list the reader joined itself is a plain block; its count must fit what it holds.
    if (!entry || entry->size < 4 || list->count > (entry->size - 4) / 8) return nullptr;
    std::size_t size = 4 + std::size_t{list->count} * 8;
    auto* copy = static_cast<PointList*>(acquire(state, BlockKind::Points, size, Fill::Any));
    if (copy) std::memcpy(copy, list, size);
    return copy;
}

// Accepts both kinds, so a list the reader joined itself is released like one made here.
void freePointList(HostServices* host, PointList* list) {
    release(stateOf(host), list, kPointListKinds);
}

BezierList* createBezierList(HostServices* host, u32 count) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::CreateBezierList)) return nullptr;
    // Keeps the whole size within 32 bits: the largest count allowed, 134217727, gives 4294967268
    // bytes.
    if (count > (UINT32_MAX - 4) / 32) return nullptr;
    auto* list = static_cast<BezierList*>(
        acquire(state, BlockKind::Beziers, 4 + std::size_t{count} * 32, Fill::Any));
    if (list) list->hostWord = count;
    return list;
}

void freeBezierList(HostServices* host, BezierList* list) {
    release(stateOf(host), list, kindBit(BlockKind::Beziers));
}

ColourTable* createColourTable(HostServices* host, i32 count) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::CreateColourTable)) return nullptr;
    // The sign is tested first, since the cast would turn a negative count into a huge one. 256
    // entries take 4 + 256 * 3 = 772 bytes.
    if (count < 0 || static_cast<u32>(count) > (UINT32_MAX - 4) / 3) return nullptr;
    auto* table = static_cast<ColourTable*>(
        acquire(state, BlockKind::Colours, 4 + std::size_t(count) * 3, Fill::Any));
    if (table) table->hostWord = static_cast<u32>(count);
    return table;
}

RegionBlock* createRegionBlock(HostServices* host, u32 count) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::CreateRegionBlock)) return nullptr;
    if (count > (UINT32_MAX - 4) / 20) return nullptr;
    // Zero-filled: a scan's host bytes must read as "no spans yet".
    auto* block = static_cast<RegionBlock*>(
        acquire(state, BlockKind::Region, 4 + std::size_t{count} * 20, Fill::Zero));
    if (block) block->hostWord = count;
    return block;
}

// Appends the span as given, without sorting or merging. Returns 1 when it is stored, otherwise 0
// with the earlier spans kept.
u32 addRegionSpan(HostServices* host, RegionScan* scan, i32 x1, i32 x2) {
    HostState& state = stateOf(host);
    if (callFails(state, HostOp::AddRegionSpan)) return 0;
    if (!scan) return 0;
    SpanStore* store = spanStoreOf(scan);
    // Capacity doubles from 4, so the fifth span makes room for eight.
    if (!store || store->count == store->capacity) {
        u32 capacity = store ? store->capacity * 2 : kFirstSpanCapacity;
        if (capacity > kMaxSpansPerScan) return 0;
        auto* grown = static_cast<SpanStore*>(
            std::realloc(store, sizeof(SpanStore) + std::size_t{capacity} * sizeof(Span)));
        // A failed realloc leaves the old store intact, and the scan still holds its address.
        if (!grown) return 0;
        // A fresh block holds arbitrary bytes; a grown one carries its count over.
        if (!store) grown->count = 0;
        grown->capacity = capacity;
        store = grown;
        // realloc may have moved the store, so the scan must take the new address.
        std::memcpy(scan->spans, &store, sizeof store);
    }
    spansOf(store)[store->count++] = Span{x1, x2};
    return 1;
}

void freeRegionBlock(HostServices* host, RegionBlock* block) {
    releaseRegion(stateOf(host), block);
}

}  // namespace

// Both the block's size and its count bound the scans visited, so a count changed to a larger
// value cannot lead past the end. A 44-byte block has (44 - 4) / 20 = 2 scans, even if hostWord
// says 5.
void freeRegionSpans(RegionBlock* block, std::size_t blockSize) {
    std::size_t scans = blockSize < 4 ? 0 : (blockSize - 4) / 20;
    if (block->hostWord < scans) scans = block->hostWord;
    for (std::size_t i = 0; i < scans; ++i) std::free(spanStoreOf(&scansOf(block)[i]));
}

// A pointer that is not a live region block is counted in badReleases and left untouched; null is
// ignored.
void releaseRegion(HostState& state, RegionBlock* block) {
    if (!block) return;
    const LiveBlocks::Entry* entry = liveEntry(state, block, kindBit(BlockKind::Region));
    if (!entry) {
        ++state.badReleases;
        return;
    }
    // The spans go first, because their addresses lie in the block that the next call releases.
    freeRegionSpans(block, entry->size);
    release(state, block, kindBit(BlockKind::Region));
}

void installBlocks(HostServices& table) {
    table.createColourTable = createColourTable;
    table.createBezierList = createBezierList;
    table.freeBezierList = freeBezierList;
    table.createPointList = createPointList;
    table.copyPointList = copyPointList;
    table.freePointList = freePointList;
    table.createRegionBlock = createRegionBlock;
    table.addRegionSpan = addRegionSpan;
    table.freeRegionBlock = freeRegionBlock;
}

}  // namespace detail
}  // namespace emfsrc
