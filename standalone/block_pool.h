// Freed small host blocks kept by size class for reuse, so that the many short-lived point lists,
// objects and bodies of a walk do not each go through malloc and free.
#pragma once

#include <array>
#include <cstddef>

namespace emfsrc::detail {

// Under AddressSanitizer every block goes back to free at once, so a use after release is
// still caught; the pool then keeps nothing.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPoolBlocks = false;
#else
constexpr bool kPoolBlocks = true;
#endif
#else
constexpr bool kPoolBlocks = true;
#endif

class BlockPool {
public:
    static constexpr std::size_t kGrain = 32;
    static constexpr std::size_t kLargest = 512;  // larger blocks go straight to malloc and free
    static constexpr std::size_t kKeptPerClass = 4096;

    BlockPool() = default;
    BlockPool(const BlockPool&) = delete;
    BlockPool& operator=(const BlockPool&) = delete;
    ~BlockPool();

    // The malloc size of a block of `bytes` bytes: small ones are rounded up to their class, so
    // any block of a class can serve any request of it.
    static std::size_t capacityFor(std::size_t bytes) {
        if (bytes > kLargest) return bytes;
        return bytes <= kGrain ? kGrain : (bytes + kGrain - 1) / kGrain * kGrain;
    }
    // A kept block of capacityFor(bytes), or null.
    void* take(std::size_t bytes);
    // Keeps a block of capacityFor(bytes) for reuse, or frees it.
    void give(void* base, std::size_t bytes);

private:
    static constexpr std::size_t kClasses = kLargest / kGrain;
    struct Kept {
        Kept* next;
    };
    std::array<Kept*, kClasses> heads_{};
    std::array<std::size_t, kClasses> counts_{};
};

}  // namespace emfsrc::detail
