#include "common/XmlMemoryPool.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <pugixml.hpp>
#include <vector>

namespace cardenor {

namespace {

// Each block starts with its size, so that a freed block can be filed by size; the header keeps
// the block's user part aligned as malloc's would be.
constexpr std::size_t kHeader = alignof(std::max_align_t);
static_assert(kHeader >= sizeof(std::size_t));

struct FreeList {
    std::size_t size;
    std::vector<void*> blocks;
};

struct Pool {
    std::mutex mutex;
    std::vector<FreeList> lists;  // one per block size (the parser uses very few sizes)
    std::size_t pooled = 0;
};

Pool& pool() {
    static Pool* instance = new Pool;  // never destroyed: documents may outlive static destruction
    return *instance;
}

}  // namespace

void* XmlMemoryPool::allocate(std::size_t size) {
    if (size <= kLargestPooledBlock) {
        auto& p = pool();
        const std::lock_guard lock(p.mutex);
        for (auto& list : p.lists)
            if (list.size == size && !list.blocks.empty()) {
                void* raw = list.blocks.back();
                list.blocks.pop_back();
                p.pooled -= size;
                return static_cast<char*>(raw) + kHeader;
            }
    }
    void* raw = std::malloc(size + kHeader);
    if (!raw) return nullptr;  // pugixml reports out of memory
    *static_cast<std::size_t*>(raw) = size;
    return static_cast<char*>(raw) + kHeader;
}

void XmlMemoryPool::deallocate(void* block) {
    if (!block) return;
    void* raw = static_cast<char*>(block) - kHeader;
    const std::size_t size = *static_cast<std::size_t*>(raw);
    if (size <= kLargestPooledBlock) {
        auto& p = pool();
        const std::lock_guard lock(p.mutex);
        if (p.pooled + size <= kPoolCapacity) {
            FreeList* list = nullptr;
            for (auto& l : p.lists)
                if (l.size == size) list = &l;
            if (!list) list = &p.lists.emplace_back(FreeList{size, {}});
            list->blocks.push_back(raw);
            p.pooled += size;
            return;
        }
    }
    std::free(raw);
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CARDENOR_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define CARDENOR_ADDRESS_SANITIZER 1
#endif

bool XmlMemoryPool::install() {
#ifdef CARDENOR_ADDRESS_SANITIZER
    // Under AddressSanitizer every block goes back to malloc, so that a use after free is caught.
    return false;
#endif
    pool();
    pugi::set_memory_management_functions(&XmlMemoryPool::allocate, &XmlMemoryPool::deallocate);
    return true;
}

std::size_t XmlMemoryPool::pooledBytes() {
    auto& p = pool();
    const std::lock_guard lock(p.mutex);
    return p.pooled;
}

}  // namespace cardenor
