// Tests of reused host blocks: zeroed when asked, whole at every size class, resizable.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "standalone/host.h"

namespace emfsrc {
namespace {

bool allZero(const void* block, std::size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i)
        if (bytes[i] != 0) return false;
    return true;
}

// Blocks released dirty come back zero-filled for allocateZeroed and new objects, at sizes on
// both sides of every class edge.
TEST(HostPool, ReusedBlocksAreZeroedWhenAsked) {
    StandaloneHost host;
    HostServices* h = host.services();
    for (u32 size : {1u, 31u, 32u, 33u, 100u, 496u, 512u, 513u, 2000u}) {
        std::vector<void*> dirty;
        for (int i = 0; i < 8; ++i) {
            void* block = h->allocate(h, size);
            ASSERT_NE(block, nullptr);
            std::memset(block, 0xFF, size);
            dirty.push_back(block);
        }
        for (void* block : dirty) h->free(h, block);
        for (int i = 0; i < 8; ++i) {
            void* block = h->allocateZeroed(h, 1, size);
            ASSERT_NE(block, nullptr);
            EXPECT_TRUE(allZero(block, size)) << size;
            dirty[static_cast<std::size_t>(i)] = block;
        }
        for (void* block : dirty) h->free(h, block);
        GraphicObject* object = h->createObject(h, GO_POLYGON);
        // Past the host's 16 bytes (type code and queue link) a new object is all zeros.
        EXPECT_TRUE(allZero(reinterpret_cast<unsigned char*>(object) + 16, sizeof(GoPolygon) - 16));
        h->destroyObject(h, object);
    }
    EXPECT_TRUE(host.clean()) << host.accountingReport();
}

// A reused block grows past the pooled sizes and shrinks back with its bytes kept.
TEST(HostPool, ReusedBlocksResizeWithTheirBytes) {
    StandaloneHost host;
    HostServices* h = host.services();
    h->free(h, h->allocate(h, 40));
    auto* block = static_cast<unsigned char*>(h->allocate(h, 40));
    for (u32 i = 0; i < 40; ++i) block[i] = static_cast<unsigned char>(i);
    for (u32 size : {600u, 64u, 40u, 3000u, 40u}) {
        block = static_cast<unsigned char*>(h->resize(h, block, size));
        ASSERT_NE(block, nullptr);
        std::memset(block + 40, 0xEE, size - 40);
        for (u32 i = 0; i < 40; ++i) ASSERT_EQ(block[i], i) << size;
    }
    h->free(h, block);
    h->free(h, block);  // a second release is still told apart
    EXPECT_EQ(host.badReleases(), 1u);
    EXPECT_EQ(host.liveBlocks(), 0u);
}

}  // namespace
}  // namespace emfsrc
