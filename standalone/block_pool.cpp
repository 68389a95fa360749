// The pool of freed small blocks: one list per size class, linked through the blocks themselves.
#include "standalone/block_pool.h"

#include <cstdlib>

namespace emfsrc::detail {

// Recycles small freed blocks: give pushes a block onto the list for its rounded size, take pops
// the latest one, and whatever is still kept goes to free with the pool.
BlockPool::~BlockPool() {
    for (Kept* head : heads_) {
        while (head) {
            Kept* next = head->next;
            std::free(head);
            head = next;
        }
    }
}

void* BlockPool::take(std::size_t bytes) {
    if (!kPoolBlocks || bytes > kLargest) return nullptr;
    const std::size_t k = capacityFor(bytes) / kGrain - 1;
    Kept* block = heads_[k];
    if (!block) return nullptr;
    heads_[k] = block->next;
    --counts_[k];
    return block;
}

void BlockPool::give(void* base, std::size_t bytes) {
    if (!base) return;
    // 100 bytes round up to 128, which gives class 3. Above kLargest k lies past both arrays, so
    // the size test must come before counts_[k].
    const std::size_t k = capacityFor(bytes) / kGrain - 1;
    if (!kPoolBlocks || bytes > kLargest || counts_[k] >= kKeptPerClass) {
        std::free(base);
        return;
    }
    Kept* block = static_cast<Kept*>(base);
    block->next = heads_[k];
    heads_[k] = block;
    ++counts_[k];
}

}  // namespace emfsrc::detail
