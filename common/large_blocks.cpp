#include "common/large_blocks.h"

#include <sys/mman.h>

#include <cstdint>

namespace zk {

namespace {

constexpr std::size_t kHugePage = 2u << 20;

std::size_t mapped_size(std::size_t bytes) {
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

}  // namespace

void* map_large_block(std::size_t bytes) {
    const std::size_t size = mapped_size(bytes);
    // One huge page more than needed, so that the block can start on a
    // huge-page boundary; the ends beyond it are given back.
    const std::size_t reach = size + kHugePage;
    void* at = ::mmap(nullptr, reach, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::bad_alloc();
    const auto start = reinterpret_cast<std::uintptr_t>(at);
    const std::uintptr_t aligned = (start + kHugePage - 1) & ~(std::uintptr_t{kHugePage} - 1);
    if (aligned > start) ::munmap(at, aligned - start);
    const std::uintptr_t end = start + reach;
    if (end > aligned + size)
        ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
    auto* block = reinterpret_cast<void*>(aligned);
    (void)::madvise(block, size, MADV_HUGEPAGE);  // a hint: without it, 4 KB pages
    return block;
}

void unmap_large_block(void* block, std::size_t bytes) {
    if (block) ::munmap(block, mapped_size(bytes));
}

}  // namespace zk
