// Internal: what the table needs from an index file, whatever its layout.
// An index file holds one or more key orders (an NTX file one, a CDX file one
// per tag). Keys are fixed-length byte strings compared bytewise; equal keys
// are kept in record-number order, so (key, record) identifies an entry.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf.h"

namespace zk::dbf::detail {

struct IndexEntry {
    std::string key;
    std::uint32_t record = 0;
};

// Orders (key, record) pairs: the order every index keeps.
inline int compare_entry(std::string_view key_a, std::uint32_t rec_a, std::string_view key_b,
                         std::uint32_t rec_b) {
    int c = key_a.compare(key_b);  // char_traits<char>::compare is bytewise unsigned
    if (c != 0) return c < 0 ? -1 : 1;
    return rec_a < rec_b ? -1 : (rec_a > rec_b ? 1 : 0);
}

// Decoded pages of an index file, by byte offset (a multiple of PageSize).
// A file's pages are numbered densely from its start, so they are looked up
// by page number in a table rather than hashed; pages do not move once made.
// The table knows which pages changed since they were last written, and each
// look-up stamps its page, so that the pages used least recently can be let
// go (trim) while the branch pages every key passes through stay.
template <typename Page, std::uint32_t PageSize>
class PageTable {
  public:
    // The page at `offset`, or nullptr when it is not held.
    Page* find(std::uint32_t offset) {
        const std::size_t i = offset / PageSize;
        if (i >= pages_.size() || !pages_[i]) return nullptr;
        used_[i] = ++clock_;
        return pages_[i].get();
    }
    // The page at `offset`, a new default one when it is not held.
    Page& operator[](std::uint32_t offset) {
        const std::size_t i = offset / PageSize;
        if (i >= pages_.size()) {
            pages_.resize(i + 1);
            used_.resize(i + 1);
            changed_.resize(i + 1);
        }
        if (!pages_[i]) {
            pages_[i] = std::make_unique<Page>();
            ++held_;
        }
        used_[i] = ++clock_;
        return *pages_[i];
    }
    // The page at `offset`, marked as changed (made when it is not held).
    Page& change(std::uint32_t offset) {
        Page& page = (*this)[offset];
        changed_[offset / PageSize] = 1;
        return page;
    }
    void erase(std::uint32_t offset) {
        const std::size_t i = offset / PageSize;
        if (i >= pages_.size() || !pages_[i]) return;
        pages_[i].reset();
        changed_[i] = 0;
        --held_;
    }
    // The number of pages held.
    std::size_t held() const { return held_; }
    // Calls f(offset, page) for every changed page, in offset order.
    template <typename F>
    void for_each_changed(F&& f) {
        for (std::size_t i = 0; i < changed_.size(); ++i)
            if (changed_[i]) f(static_cast<std::uint32_t>(i * PageSize), *pages_[i]);
    }
    // Takes every changed page as written.
    void written() { std::fill(changed_.begin(), changed_.end(), 0); }
    // Lets go of the unchanged pages used least recently until at most `keep`
    // are held (or only changed ones).
    void trim(std::size_t keep) {
        if (held_ <= keep) return;
        std::vector<std::uint64_t> stamps;
        stamps.reserve(held_);
        for (std::size_t i = 0; i < pages_.size(); ++i)
            if (pages_[i] && !changed_[i]) stamps.push_back(used_[i]);
        const std::size_t excess = std::min(held_ - keep, stamps.size());
        if (excess == 0) return;
        // Stamps are unique: the `excess` oldest are those below the cut.
        const auto cut = stamps.begin() + static_cast<std::ptrdiff_t>(excess);
        std::uint64_t oldest_kept = UINT64_MAX;
        if (cut != stamps.end()) {
            std::nth_element(stamps.begin(), cut, stamps.end());
            oldest_kept = *cut;
        }
        for (std::size_t i = 0; i < pages_.size(); ++i) {
            if (pages_[i] && !changed_[i] && used_[i] < oldest_kept) {
                pages_[i].reset();
                --held_;
            }
        }
    }

  private:
    std::vector<std::unique_ptr<Page>> pages_;
    std::vector<std::uint64_t> used_;  // the look-up stamp of each page held
    std::vector<char> changed_;        // changed since last written
    std::uint64_t clock_ = 0;
    std::size_t held_ = 0;
};

// The description of one key order, enough to build it again.
struct OrderInfo {
    std::string name;        // CDX tag name; NTX: the tag name area (may be empty)
    std::string expression;  // key expression: a field name for the orders we keep
    int key_length = 0;
    // Flags of orders written by other programs that this engine cannot keep up to date.
    bool unique = false;
    bool descending = false;
    bool has_for = false;
    bool character = true;  // keys are character (blank-padded) strings
};

class KeyOrder {
  public:
    virtual ~KeyOrder() = default;
    virtual const OrderInfo& info() const = 0;
    // First entry not less than (key, record); nullopt past the last entry.
    // Requires: key.size() == key_length.
    virtual Result<std::optional<IndexEntry>> lower_bound(std::string_view key,
                                                          std::uint32_t record) = 0;
    virtual Status insert(std::string_view key, std::uint32_t record) = 0;
    // NotFound (and nothing changed) when the entry is absent.
    virtual Status remove(std::string_view key, std::uint32_t record) = 0;
};

class IndexFile {
  public:
    virtual ~IndexFile() = default;
    virtual const std::string& path() const = 0;
    virtual IndexKind kind() const = 0;
    virtual std::size_t order_count() const = 0;
    virtual KeyOrder& order(std::size_t i) = 0;
    // Reserves the disk space the next flush() needs (pages added at the end).
    virtual Status reserve() = 0;
    // Writes the changed pages and the headers. Does nothing once broken().
    virtual Status flush() = 0;
    // Set when an operation found the file corrupt: its pages in memory may be
    // half changed, so they are never written back.
    virtual bool broken() const = 0;

    // How many decoded pages may stay in memory: a flush() that leaves more
    // lets go of those used least recently (they are written, and read back
    // when next used), so a large index grows in the file, not in memory.
    void set_page_limit(std::size_t pages) { page_limit_ = pages; }

  protected:
    std::size_t page_limit_ = kDefaultIndexPageLimit;
};

// Opened with the table's access mode; both readers validate every page they
// use and report Corrupt instead of following a bad pointer.
Result<std::unique_ptr<IndexFile>> open_ntx(const std::string& path, Access access);
Result<std::unique_ptr<IndexFile>> open_cdx(const std::string& path, Access access);
// Creates (or empties) the file with empty orders.
// NTX: exactly one order; key length 1..256. CDX: 1 or more tags, key length 1..240.
Result<std::unique_ptr<IndexFile>> create_ntx(const std::string& path, const OrderInfo& info);
Result<std::unique_ptr<IndexFile>> create_cdx(const std::string& path,
                                              const std::vector<OrderInfo>& tags);

}  // namespace zk::dbf::detail
