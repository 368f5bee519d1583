#pragma once

#include <cstddef>

namespace cardenor {

// The memory of the XML parser's trees. A document of the largest network builds a tree of
// several megabytes out of pages of one size; freed at once, those pages went back to the system
// and the next load faulted them in again, which cost more than parsing itself. The pool keeps
// freed blocks of up to kLargestPooledBlock bytes, up to kPoolCapacity bytes in all, for the next
// tree. It serves every pugixml document of the process and is installed before main() runs
// (the parser's allocation functions must not change while a document exists).
class XmlMemoryPool {
public:
    static constexpr std::size_t kLargestPooledBlock = 64 * 1024;
    static constexpr std::size_t kPoolCapacity = 16 * 1024 * 1024;

    static void* allocate(std::size_t size);
    static void deallocate(void* block);

    // Makes pugixml allocate through the pool (not under AddressSanitizer, which must see every
    // free); returns whether it did (for a static initializer).
    static bool install();
    // Bytes of freed blocks kept for reuse.
    static std::size_t pooledBytes();
};

}  // namespace cardenor
