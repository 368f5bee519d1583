#include <gtest/gtest.h>

#include <vector>

#include "common/XmlMemoryPool.h"

using cardenor::XmlMemoryPool;

TEST(XmlMemoryPool, FreedPagesAreKeptAndReused) {
    const auto before = XmlMemoryPool::pooledBytes();
    void* page = XmlMemoryPool::allocate(32768);
    ASSERT_NE(page, nullptr);
    static_cast<char*>(page)[32767] = 1;  // the whole block is usable
    XmlMemoryPool::deallocate(page);
    EXPECT_EQ(XmlMemoryPool::pooledBytes(), before + 32768);
    void* again = XmlMemoryPool::allocate(32768);
    EXPECT_EQ(again, page);  // the kept block, not a fresh one from the system
    EXPECT_EQ(XmlMemoryPool::pooledBytes(), before);
    XmlMemoryPool::deallocate(again);
}

TEST(XmlMemoryPool, LargeBlocksGoBackAtOnce) {
    const auto before = XmlMemoryPool::pooledBytes();
    void* big = XmlMemoryPool::allocate(XmlMemoryPool::kLargestPooledBlock + 1);
    ASSERT_NE(big, nullptr);
    XmlMemoryPool::deallocate(big);
    EXPECT_EQ(XmlMemoryPool::pooledBytes(), before);
}

TEST(XmlMemoryPool, KeepsNoMoreThanItsCapacity) {
    std::vector<void*> blocks;
    const std::size_t size = XmlMemoryPool::kLargestPooledBlock;
    for (std::size_t i = 0; i <= XmlMemoryPool::kPoolCapacity / size + 4; ++i)
        blocks.push_back(XmlMemoryPool::allocate(size));
    for (void* b : blocks) XmlMemoryPool::deallocate(b);
    EXPECT_LE(XmlMemoryPool::pooledBytes(), XmlMemoryPool::kPoolCapacity);
    EXPECT_GE(XmlMemoryPool::pooledBytes(), XmlMemoryPool::kPoolCapacity - size);
}
