#include "common/large_blocks.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace zk {
namespace {

// Growing past 1 MB moves the contents from the heap into mapped blocks and
// from one mapped block into a larger one; each block goes back the way it
// came (the sanitizers catch a block freed the wrong way).
TEST(LargeBlocks, ContainersKeepTheirContentsAcrossHeapAndMappedBlocks) {
    LargeText text;
    std::string expected;
    for (int i = 0; expected.size() < (5u << 20); ++i) {
        const std::string line = "line " + std::to_string(i) + "\r\n";
        text += line;
        expected += line;
    }
    EXPECT_EQ(std::string_view(text), expected);
    text.clear();
    text.shrink_to_fit();
    EXPECT_TRUE(text.empty());

    LargeVector<std::uint64_t> numbers;
    for (std::uint64_t n = 0; n < (3u << 20) / sizeof n; ++n) numbers.push_back(n * 7);
    for (std::uint64_t n = 0; n < numbers.size(); n += 4099) ASSERT_EQ(numbers[n], n * 7);
    EXPECT_EQ(numbers.back(), (numbers.size() - 1) * 7);
}

TEST(LargeBlocks, MappedBlocksStartOnHugePageBoundariesAndTakeEveryByte) {
    for (std::size_t bytes :
         {kLargeBlockBytes, std::size_t{2} << 20 | 1, (std::size_t{7} << 20) + 4096}) {
        void* block = map_large_block(bytes);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % (2u << 20), 0u);
        auto* p = static_cast<unsigned char*>(block);
        p[0] = 1;
        p[bytes - 1] = 2;
        EXPECT_EQ(p[0] + p[bytes - 1], 3);
        unmap_large_block(block, bytes);
    }
}

}  // namespace
}  // namespace zk
