// The pattern table block: growth, filling, lookup and release.
#include <cstring>

#include "module/objects/objects.h"

namespace emfsrc {

// Keeps the pattern entries in one host block addressed by index. Room is reserved first and
// filled by a separate append, so a failed growth shows before the caller has built a pattern.
// Entries are not removed singly, so an index holds until the whole block is released, but a
// pointer to an entry may go stale when a later reservation moves the block.
u32 reservePatternEntry(EmfSource* source) {
    PatternTable& patterns = source->patterns;
    if (!patterns.table) {
        patterns.patternCount = 0;
        patterns.patternCapacity = 0;
    }
    if (patterns.patternCount < patterns.patternCapacity) return 1;
    // Tested before the signed addition below, which must not overflow.
    if (patterns.patternCapacity > INT32_MAX - kPatternTableGrowth) return 0;
    u32 capacity = static_cast<u32>(patterns.patternCapacity + kPatternTableGrowth);
    if (capacity > UINT32_MAX / sizeof(PatternEntry)) return 0;
    HostServices* host = hostOf(source);
    void* grown = host->resize(host, patterns.table, capacity * static_cast<u32>(sizeof(PatternEntry)));
    if (!grown) return 0;
    patterns.table = static_cast<PatternEntry*>(grown);
    // Clears just the added entries: growing from 32 to 64 zeroes entries 32 to 63. It needs the
    // old capacity, so patternCapacity is updated afterwards.
    std::memset(patterns.table + patterns.patternCapacity, 0,
                kPatternTableGrowth * sizeof(PatternEntry));
    patterns.patternCapacity = static_cast<i32>(capacity);
    return 1;
}

u32 addPatternEntry(EmfSource* source, const PatternEntry& entry, u32* index) {
    PatternTable& patterns = source->patterns;
    // Appending never grows the block; without a reserved slot it fails and leaves index
    // unwritten.
    if (!patterns.table || patterns.patternCount < 0 || patterns.patternCount >= patterns.patternCapacity) {
        return 0;
    }
    *index = static_cast<u32>(patterns.patternCount);
    patterns.table[patterns.patternCount] = entry;
    patterns.patternCount += 1;
    return 1;
}

u32 findPatternEntry(const EmfSource* source, u32 ihBrush, u32* index) {
    const PatternTable& patterns = source->patterns;
    if (!patterns.table) return 0;
    // The newest entry wins: an index deleted and created again as another pattern brush
    // names the new brush.
    for (i32 i = patterns.patternCount - 1; i >= 0; --i) {
        if (patterns.table[i].ihBrush == ihBrush) {
            *index = static_cast<u32>(i);
            return 1;
        }
    }
    return 0;
}

const PatternEntry* patternEntryAt(const EmfSource* source, u32 index) {
    const PatternTable& patterns = source->patterns;
    // The count is tested for sign before the cast, since a negative one would turn into a huge
    // unsigned limit.
    if (!patterns.table || patterns.patternCount <= 0 ||
        index >= static_cast<u32>(patterns.patternCount)) {
        return nullptr;
    }
    return &patterns.table[index];
}

void releasePatternTable(EmfSource* source) {
    HostServices* host = hostOf(source);
    if (source->patterns.table) host->free(host, source->patterns.table);
    source->patterns.table = nullptr;
    source->patterns.patternCount = 0;
    source->patterns.patternCapacity = 0;
}

}  // namespace emfsrc
