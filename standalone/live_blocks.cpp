// Open-addressing table of live blocks with linear probing and backward-shift deletion.
#include "standalone/live_blocks.h"

#include <cstdint>
#include <new>

namespace emfsrc::detail {

bool LiveBlocks::reserveOne() {
    // Keep the load at one half or below so probes stay short.
    if (slots_.size() && (used_ + 1) * 2 <= slots_.size()) return true;
    std::size_t capacity = slots_.empty() ? 1024 : slots_.size() * 2;
    if (capacity / 2 < used_ + 1) return false;
    std::vector<Entry> old;
    try {
        std::vector<Entry> grown(capacity);
        old.swap(slots_);
        slots_.swap(grown);
    } catch (const std::bad_alloc&) {
        return false;
    }
    std::size_t mask = slots_.size() - 1;
    for (const Entry& entry : old) {
        if (!entry.key) continue;
        std::size_t i = home(entry.key);
        while (slots_[i].key) i = (i + 1) & mask;
        slots_[i] = entry;
    }
    return true;
}

void LiveBlocks::insert(const void* key, BlockKind kind, std::size_t size) {
    std::size_t mask = slots_.size() - 1;
    std::size_t i = home(key);
    while (slots_[i].key) i = (i + 1) & mask;
    slots_[i] = Entry{key, kind, size};
    ++used_;
    bytes_ += size;
    ++counts_[static_cast<std::size_t>(kind)];
}

void LiveBlocks::erase(const void* key) {
    const std::size_t i = slotOf(key);
    if (i < slots_.size()) eraseFound(&slots_[i]);
}

void LiveBlocks::eraseFound(const Entry* entry) {
    std::size_t i = static_cast<std::size_t>(entry - slots_.data());
    --used_;
    bytes_ -= slots_[i].size;
    --counts_[static_cast<std::size_t>(slots_[i].kind)];
    // Pull later entries of the probe run back into the hole, so that no lookup stops early.
    std::size_t mask = slots_.size() - 1;
    for (std::size_t j = (i + 1) & mask; slots_[j].key; j = (j + 1) & mask) {
        std::size_t h = home(slots_[j].key);
        bool reachable = i <= j ? (h <= i || h > j) : (h <= i && h > j);
        if (reachable) {
            slots_[i] = slots_[j];
            i = j;
        }
    }
    slots_[i] = Entry{};
}

}  // namespace emfsrc::detail
