// Memory for buffers of megabytes that fill once from the start and are let go
// whole (the records a folder's later source holds back, a table's unwritten
// records, the part of a log kept in memory). Blocks of 1 MB or more are
// mapped on their own in 2 MB pages where the system gives them: filling one
// then costs a page fault per 2 MB instead of one per 4 KB, and a fault costs
// some 10 us on a virtual machine. Smaller blocks come from the heap.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace zk {

inline constexpr std::size_t kLargeBlockBytes = 1u << 20;

// A block of `bytes` (at least kLargeBlockBytes) mapped in huge pages where
// possible; throws std::bad_alloc when no memory can be mapped.
void* map_large_block(std::size_t bytes);
void unmap_large_block(void* block, std::size_t bytes);

template <class T>
struct LargeBlockAllocator {
    using value_type = T;

    LargeBlockAllocator() = default;
    template <class U>
    LargeBlockAllocator(const LargeBlockAllocator<U>&) noexcept {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBlockBytes) return static_cast<T*>(map_large_block(bytes));
        return std::allocator<T>().allocate(n);
    }
    void deallocate(T* p, std::size_t n) noexcept {
        const std::size_t bytes = n * sizeof(T);
        if (bytes >= kLargeBlockBytes)
            unmap_large_block(p, bytes);
        else
            std::allocator<T>().deallocate(p, n);
    }

    template <class U>
    bool operator==(const LargeBlockAllocator<U>&) const noexcept {
        return true;
    }
};

using LargeText = std::basic_string<char, std::char_traits<char>, LargeBlockAllocator<char>>;
template <class T>
using LargeVector = std::vector<T, LargeBlockAllocator<T>>;

}  // namespace zk
