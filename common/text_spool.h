// Text that may grow without bound (the parse log of a source with millions of
// records): its first bytes stay in memory, and once they pass a limit the
// text moves into an unnamed temporary file, keeping only a tail in memory.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "common/large_blocks.h"

namespace zk {

class TextSpool {
  public:
    static constexpr std::size_t kDefaultMemoryLimit = 4u << 20;

    explicit TextSpool(std::size_t memory_limit = kDefaultMemoryLimit);
    ~TextSpool();
    TextSpool(TextSpool&& other) noexcept;
    TextSpool& operator=(TextSpool&& other) noexcept;
    TextSpool(const TextSpool&) = delete;
    TextSpool& operator=(const TextSpool&) = delete;

    TextSpool& operator+=(std::string_view text);
    TextSpool& operator+=(const TextSpool& other);

    std::size_t size() const { return spilled_ + memory_.size(); }
    bool empty() const { return size() == 0; }

    // The whole text in one string (for short logs and for tests).
    std::string text() const;
    // Hands the text over in pieces, in order; stops early and returns false
    // when `take` does. Also false when the spilled part cannot be read back.
    bool for_each_piece(const std::function<bool(std::string_view)>& take) const;

  private:
    // Moves the in-memory text to the end of the file; keeps it in memory
    // when no temporary file can be made or written, so nothing is lost.
    void spill();

    std::size_t memory_limit_;
    LargeText memory_;
    int fd_ = -1;
    std::size_t spilled_ = 0;
};

}  // namespace zk
