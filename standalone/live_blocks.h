// The set of live host blocks, keyed by address, with their kinds, sizes and per-kind totals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "standalone/host.h"

namespace emfsrc::detail {

// An open-addressing table: a lookup never touches the block itself, so a double or foreign
// release is recognised without reading freed memory, and an insertion after reserve()
// allocates nothing.
class LiveBlocks {
public:
    struct Entry {
        const void* key = nullptr;
        BlockKind kind = BlockKind::Block;
        std::size_t size = 0;
    };

    // Makes room for one more insertion; false when the table cannot grow.
    bool reserveOne();
    // Needs a preceding successful reserveOne().
    void insert(const void* key, BlockKind kind, std::size_t size);
    const Entry* find(const void* key) const;
    void erase(const void* key);
    // Erases the entry find() gave, without looking its key up again.
    void eraseFound(const Entry* entry);

    std::size_t count(BlockKind kind) const { return counts_[static_cast<std::size_t>(kind)]; }
    std::size_t count() const { return used_; }
    std::size_t bytes() const { return bytes_; }

    template <typename Visit>
    void forEach(Visit visit) const {
        for (const Entry& entry : slots_)
            if (entry.key) visit(entry);
    }

private:
    std::size_t home(const void* key) const;
    std::size_t slotOf(const void* key) const;  // the slot holding key, or slots_.size()

    std::vector<Entry> slots_;
    std::size_t used_ = 0;
    std::size_t bytes_ = 0;
    std::array<std::size_t, static_cast<std::size_t>(BlockKind::Count)> counts_{};
};

// Every host operation looks a block up here, so the lookup is inline.
inline std::size_t LiveBlocks::home(const void* key) const {
    // Fibonacci hashing of the address without its always-zero alignment bits.
    std::uint64_t k = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) >> 4;
    return static_cast<std::size_t>((k * 0x9E3779B97F4A7C15ull) >> 32) & (slots_.size() - 1);
}

inline std::size_t LiveBlocks::slotOf(const void* key) const {
    if (slots_.empty() || !key) return slots_.size();
    std::size_t mask = slots_.size() - 1;
    for (std::size_t i = home(key);; i = (i + 1) & mask) {
        if (slots_[i].key == key) return i;
        if (!slots_[i].key) return slots_.size();
    }
}

inline const LiveBlocks::Entry* LiveBlocks::find(const void* key) const {
    std::size_t i = slotOf(key);
    return i < slots_.size() ? &slots_[i] : nullptr;
}

}  // namespace emfsrc::detail
