/*
 * Keeps a B-tree of (key, record) entries in 1024-byte pages, decoded into nodes that live in a
 * page cache. Searches walk down from the root through that cache; insert and remove change cached
 * nodes in place, mark the pages they touch and repair the tree upward along the path they came
 * down. Tree changes reach the disk only in flush(), which writes changed pages, then freed pages,
 * then the header. Corruption found on the way sets a flag that stops later changes and saves.
 */
#include "platform/dbf/ntx.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"

namespace zk::dbf::detail {

// An item costs key size + 8 bytes in its slot and 2 in the offset table; the count takes 2 of the
// 1024 bytes, hence 1022. One is taken off for the extra slot that carries the rightmost child.
// Key size 20 gives 1022 / 30 = 34, then 33, and being odd 32. Key size 256 gives 3 - 1 = 2, the
// least split() can work with.
int ntx_max_items(int key_size) {
    int max = (1022 / (key_size + 10)) - 1;
    if (max > 2 && max % 2 == 1) --max;
    return max;
}

bool ntx_layout_fits(const NtxLayout& layout) {
    if (layout.key_size < 1 || layout.key_size > kNtxMaxKeySize) return false;
    // Two is the least that lets a split leave a key on both sides. With 510 the offset table
    // still ends inside the page: entry 510 sits at 2 + 2 * 510 = 1022 and fills the last two
    // bytes.
    if (layout.max_items < 2 || layout.max_items > 510) return false;
    long need = static_cast<long>(layout.items_start()) +
                static_cast<long>(layout.max_items + 1) * layout.item_size();
    return need <= static_cast<long>(kNtxPageSize);
}

// Follows the offset table, so slots may lie in any order on disk, while the node holds them in
// key order. The layout must have passed ntx_layout_fits(), which keeps the table reads inside the
// page. On failure the node is left partly filled and must not be used.
bool decode_ntx_page(const unsigned char* page, const NtxLayout& layout, NtxNode& node,
                     std::string& error) {
    const std::size_t count = le16(page);
    const std::size_t key_size = static_cast<std::size_t>(layout.key_size);
    if (count > static_cast<std::size_t>(layout.max_items)) {
        error = "index page holds more keys than a page can";
        return false;
    }
    node.keys.assign(count * key_size, '\0');
    node.records.assign(count, 0);
    node.children.assign(count + 1, 0);
    const std::size_t item_size = static_cast<std::size_t>(layout.item_size());
    for (std::size_t i = 0; i <= count; ++i) {
        std::size_t at = le16(page + 2 + 2 * i);
        if (at < 2 || at + item_size > kNtxPageSize) {
            error = "index item outside its page";
            return false;
        }
        node.children[i] = le32(page + at);
        if (i < count) {
            node.records[i] = le32(page + at + 4);
            std::memcpy(node.keys.data() + i * key_size, page + at + 8, key_size);
        }
    }
    // The first child decides for the whole page: either all children are zero or none is.
    // NtxNode::leaf() looks at children[0] alone and relies on this check.
    const bool leaf = node.children[0] == 0;
    for (std::uint32_t child : node.children) {
        if ((child == 0) != leaf) {
            error = "index page mixes leaf and branch items";
            return false;
        }
    }
    return true;
}

namespace {

// Points every offset entry, used or not, at its own slot. With key size 20 and 32 items the slots
// start at 68 and follow every 28 bytes: 68, 96, 124.
void init_offsets(const NtxLayout& layout, unsigned char* page) {
    std::memset(page, 0, kNtxPageSize);
    for (int i = 0; i <= layout.max_items; ++i)
        put_le16(page + 2 + 2 * i,
                 static_cast<std::uint32_t>(layout.items_start() + i * layout.item_size()));
}

}  // namespace

// Rebuilds the whole page from the node, whatever slot order it had when read. A node that
// insert() left with max items + 1 keys must be split before it comes here, as its last slot would
// have no offset entry.
void encode_ntx_page(const NtxNode& node, const NtxLayout& layout, unsigned char* page) {
    init_offsets(layout, page);
    put_le16(page, static_cast<std::uint32_t>(node.count()));
    const std::size_t key_size = static_cast<std::size_t>(layout.key_size);
    for (std::size_t i = 0; i <= node.count(); ++i) {
        unsigned char* item = page + layout.items_start() + i * layout.item_size();
        put_le32(item, i < node.children.size() ? node.children[i] : 0);
        if (i < node.count()) {
            put_le32(item + 4, node.records[i]);
            std::memcpy(item + 8, node.keys.data() + i * key_size, key_size);
        }
    }
}

// The count stays 0, so slot 0 is the only one in use and its child pointer can serve as the link;
// 0 ends the chain.
void encode_ntx_free_page(std::uint32_t next, const NtxLayout& layout, unsigned char* page) {
    init_offsets(layout, page);
    put_le32(page + layout.items_start(), next);
}

namespace {

// Deeper than this only a loop of page pointers can go.
constexpr int kMaxDepth = 48;

std::string c_string(const unsigned char* p, std::size_t max) {
    std::size_t n = 0;
    while (n < max && p[n] != 0) ++n;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Serves both as the file and as its one order, since an NTX file holds a single tree; order()
// therefore returns this object for any index. root_, end_ and the cached nodes describe the tree
// in memory and may be ahead of the disk until flush().
class NtxFile final : public IndexFile, public KeyOrder {
  public:
    NtxFile(File file, OrderInfo info, NtxLayout layout)
        : file_(std::move(file)), info_(std::move(info)), layout_(layout) {}

    Status load_header();
    Status init_empty();

    // IndexFile
    const std::string& path() const override { return file_.path(); }
    IndexKind kind() const override { return IndexKind::Ntx; }
    std::size_t order_count() const override { return 1; }
    KeyOrder& order(std::size_t) override { return *this; }
    Status reserve() override { return file_.reserve(end_); }
    Status flush() override;
    bool broken() const override { return broken_; }

    // KeyOrder
    const OrderInfo& info() const override { return info_; }
    Result<std::optional<IndexEntry>> lower_bound(std::string_view key,
                                                  std::uint32_t record) override;
    Status insert(std::string_view key, std::uint32_t record) override;
    Status remove(std::string_view key, std::uint32_t record) override;

  private:
    struct Cached {
        NtxNode node;
    };
    // One level of the way down. The child index also names the separators around that child: key
    // child - 1 on its left, key child on its right.
    struct Step {
        std::uint32_t page;
        std::size_t child;  // the child taken from this page
    };

    Result<NtxNode*> node(std::uint32_t page);
    NtxNode& fresh_node(std::uint32_t& page);
    void touch(std::uint32_t page) { cache_.change(page); }
    void release_page(std::uint32_t page);
    std::string_view key_at(const NtxNode& n, std::size_t i) const {
        return std::string_view(n.keys).substr(i * key_size(), key_size());
    }
    std::size_t key_size() const { return static_cast<std::size_t>(layout_.key_size); }
    // First item of `n` not less than (key, record).
    std::size_t position(const NtxNode& n, std::string_view key, std::uint32_t record) const;
    Status split(std::vector<Step>& path, std::uint32_t page, bool appended);
    Status fix_underflow(std::vector<Step>& path, std::uint32_t page);
    // Only Corrupt marks the index broken; a failed read is passed on and may be tried again. Once
    // broken_ is set, insert() and remove() refuse and flush() writes nothing, so a half-changed
    // tree stays out of the file.
    Status fail(Status s) {
        if (s.kind() == StatusKind::Corrupt) broken_ = true;
        return s;
    }

    File file_;
    OrderInfo info_;
    NtxLayout layout_;
    std::uint32_t root_ = 0;
    std::uint32_t free_head_ = 0;
    std::uint16_t version_ = 0;
    std::uint16_t signature_ = 6;
    std::uint16_t decimals_ = 0;
    std::uint32_t end_ = 0;  // offset of the next page added at the end
    bool header_dirty_ = false;
    bool broken_ = false;
    PageTable<Cached, kNtxPageSize> cache_;
    std::vector<std::uint32_t> freed_;
    std::vector<Step> descent_;  // insert()'s path down, kept to spare an allocation per key
    std::string write_buffer_;   // the runs of changed pages a save writes
};

// Key size and max items come from the file, not from ntx_max_items(), so an index laid out
// differently keeps its own layout as long as that fits a page.
Status NtxFile::load_header() {
    const std::string& p = file_.path();
    if (file_.size() < kNtxPageSize) return corrupt(p, "index header truncated");
    unsigned char h[kNtxPageSize];
    if (Status s = file_.read(0, h, sizeof h); !s.ok()) return s;
    signature_ = le16(h);
    if ((signature_ & 0xFE) != 6) return corrupt(p, "not an NTX index");
    version_ = le16(h + 2);
    root_ = le32(h + 4);
    free_head_ = le32(h + 8);
    layout_.key_size = le16(h + 14);
    layout_.max_items = le16(h + 18);
    decimals_ = le16(h + 16);
    if (layout_.key_size < 1 || layout_.key_size > kNtxMaxKeySize)
        return corrupt(p, "key length " + std::to_string(layout_.key_size) + " out of range");
    if (le16(h + 12) != layout_.item_size())
        return corrupt(p, "item size does not fit the key size");
    if (!ntx_layout_fits(layout_)) return corrupt(p, "max items per page does not fit a page");
    // Rounded up so that new pages start aligned even after a cut last page: 2500 bytes give 3072.
    // The cap is the highest multiple of 1024 that 32 bits hold.
    end_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        (file_.size() + kNtxPageSize - 1) / kNtxPageSize * kNtxPageSize, 0xFFFFFC00u));
    auto page_ok = [&](std::uint32_t off) {
        return off % kNtxPageSize == 0 && off >= kNtxPageSize && off + kNtxPageSize <= file_.size();
    };
    if (!page_ok(root_)) return corrupt(p, "root page outside the file");
    if (free_head_ != 0 && !page_ok(free_head_)) free_head_ = 0;  // a bad free list is dropped
    info_.key_length = layout_.key_size;
    info_.expression = c_string(h + kNtxExpressionOffset, 256);
    std::string for_text = c_string(h + kNtxForOffset, 256);
    // Either sign of a condition counts. The table refuses to maintain an order that has one, so
    // missing it would let in entries the condition excludes.
    info_.has_for = (signature_ & 1) != 0 || !for_text.empty();
    info_.unique = h[278] != 0;
    info_.descending = h[280] != 0;
    info_.name = c_string(h + kNtxTagOffset, 12);
    return {};
}

// Starts the tree as one empty leaf right after the header. Its single zero child keeps the rule
// of count + 1 children, which each insert into the leaf extends.
Status NtxFile::init_empty() {
    end_ = kNtxPageSize;
    root_ = 0;
    NtxNode& root = fresh_node(root_);
    root.children.assign(1, 0);
    header_dirty_ = true;
    return flush();
}

// The cache must be asked first: a page from fresh_node() may lie past the end of the file until
// it is flushed and would fail the bounds check. A page that cannot be decoded is not cached. The
// pointer leads into the cache, which is trimmed only in flush().
Result<NtxNode*> NtxFile::node(std::uint32_t page) {
    if (Cached* c = cache_.find(page)) return &c->node;
    if (page % kNtxPageSize != 0 || page < kNtxPageSize || page + kNtxPageSize > file_.size())
        return fail(corrupt(file_.path(), "index page pointer outside the file"));
    unsigned char raw[kNtxPageSize];
    if (Status s = file_.read(page, raw, sizeof raw); !s.ok()) return fail(s);
    NtxNode decoded;
    std::string error;
    if (!decode_ntx_page(raw, layout_, decoded, error)) return fail(corrupt(file_.path(), error));
    Cached& c = cache_[page];
    c.node = std::move(decoded);
    return &c.node;
}

// Takes the next page at the end of the file, not one from the free list. The node starts without
// children, so the caller must give it count + 1 of them.
NtxNode& NtxFile::fresh_node(std::uint32_t& page) {
    page = end_;
    end_ += kNtxPageSize;
    Cached& c = cache_.change(page);
    c.node = NtxNode{};
    return c.node;
}

// Any reference to the page's node is dead after this call. The next flush() turns its place in
// the file into a free page.
void NtxFile::release_page(std::uint32_t page) {
    cache_.erase(page);
    freed_.push_back(page);
}

// Binary search over (key, record) pairs, so equal keys are told apart by record. In A, C, E a
// search for the C entry sets hi to 1, then lo to 1, and returns 1. A result of count() means all
// are less, and is also the index of the rightmost child.
std::size_t NtxFile::position(const NtxNode& n, std::string_view key, std::uint32_t record) const {
    std::size_t lo = 0, hi = n.count();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        if (compare_entry(key_at(n, mid), n.records[mid], key, record) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Interior keys are entries too, so each level may offer a candidate, and a deeper one is smaller
// and replaces it. With M in the root and C, F in its left leaf, a search for D takes M, then F; a
// search for G finds nothing in the leaf and M stands.
Result<std::optional<IndexEntry>> NtxFile::lower_bound(std::string_view key, std::uint32_t record) {
    std::optional<IndexEntry> best;
    std::uint32_t page = root_;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) return fail(corrupt(file_.path(), "index pages form a loop"));
        auto n = node(page);
        if (!n.ok()) return n.status();
        const NtxNode& cur = **n;
        std::size_t i = position(cur, key, record);
        if (i < cur.count()) best = IndexEntry{std::string(key_at(cur, i)), cur.records[i]};
        if (cur.leaf()) return best;
        page = cur.children[i];
    }
}

// Adds the entry in a leaf and splits upward if that page is overfull. An entry already present at
// any level counts as success and changes nothing. The key must be exactly key size bytes long,
// because a node finds its keys by multiplying.
Status NtxFile::insert(std::string_view key, std::uint32_t record) {
    if (broken_) return corrupt(file_.path(), "index damaged earlier");
    std::vector<Step>& path = descent_;
    path.clear();
    std::uint32_t page = root_;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) return fail(corrupt(file_.path(), "index pages form a loop"));
        auto n = node(page);
        if (!n.ok()) return n.status();
        NtxNode& cur = **n;
        std::size_t i = position(cur, key, record);
        if (i < cur.count() && compare_entry(key_at(cur, i), cur.records[i], key, record) == 0)
            return {};  // already there
        if (!cur.leaf()) {
            path.push_back({page, i});
            page = cur.children[i];
            continue;
        }
        cur.keys.insert(i * key_size(), key);
        cur.records.insert(cur.records.begin() + static_cast<std::ptrdiff_t>(i), record);
        cur.children.push_back(0);
        touch(page);
        if (cur.count() > static_cast<std::size_t>(layout_.max_items))
            return split(path, page, i + 1 == cur.count());
        return {};
    }
}

// Splits the overfull page `page` (max items + 1 keys); its middle item moves
// up into the parent, the last page on `path`, or into a new root.
Status NtxFile::split(std::vector<Step>& path, std::uint32_t page, bool appended) {
    for (;;) {
        const std::size_t total = cache_[page].node.count();
        // With 50 items per page an overfull page has 51. Normally mid is 25, leaving 25 keys on
        // each side; after an append it is 49, leaving 49 on the left and 1 on the right, so keys
        // added in order fill their pages almost completely.
        const std::size_t mid = appended ? total - 2 : total / 2;
        std::uint32_t right_page = 0;
        NtxNode& right = fresh_node(right_page);
        NtxNode& l = cache_[page].node;  // references into the map survive insertions
        right.keys = l.keys.substr((mid + 1) * key_size());
        right.records.assign(l.records.begin() + static_cast<std::ptrdiff_t>(mid + 1),
                             l.records.end());
        right.children.assign(l.children.begin() + static_cast<std::ptrdiff_t>(mid + 1),
                              l.children.end());
        std::string up_key = l.keys.substr(mid * key_size(), key_size());
        std::uint32_t up_record = l.records[mid];
        l.keys.resize(mid * key_size());
        l.records.resize(mid);
        l.children.resize(mid + 1);
        touch(page);

        // The page split was the root, so the tree grows by a level at the top and all leaves stay
        // at the same depth. The header holds the root offset and must be saved.
        if (path.empty()) {
            std::uint32_t new_root = 0;
            NtxNode& r = fresh_node(new_root);
            r.keys = up_key;
            r.records = {up_record};
            r.children = {page, right_page};
            root_ = new_root;
            header_dirty_ = true;
            return {};
        }
        Step step = path.back();
        path.pop_back();
        NtxNode& parent = cache_[step.page].node;
        // The parent's pointer at step.child still leads to the left half, so the middle item goes
        // in at step.child and the right half just after it.
        parent.keys.insert(step.child * key_size(), up_key);
        parent.records.insert(parent.records.begin() + static_cast<std::ptrdiff_t>(step.child),
                              up_record);
        parent.children.insert(
            parent.children.begin() + static_cast<std::ptrdiff_t>(step.child + 1), right_page);
        touch(step.page);
        if (parent.count() <= static_cast<std::size_t>(layout_.max_items)) return {};
        appended = step.child + 1 == parent.count();
        page = step.page;
    }
}

// In a leaf the entry is erased directly; in a branch its predecessor takes its place, so that
// pages shrink only at the leaves. A leaf left empty is then repaired by fix_underflow() along the
// path. NotFound means that nothing was changed.
Status NtxFile::remove(std::string_view key, std::uint32_t record) {
    if (broken_) return corrupt(file_.path(), "index damaged earlier");
    std::vector<Step> path;
    std::uint32_t page = root_;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth) return fail(corrupt(file_.path(), "index pages form a loop"));
        auto n = node(page);
        if (!n.ok()) return n.status();
        NtxNode& cur = **n;
        std::size_t i = position(cur, key, record);
        bool here =
            i < cur.count() && compare_entry(key_at(cur, i), cur.records[i], key, record) == 0;
        if (!here) {
            if (cur.leaf())
                return Status(StatusKind::NotFound, file_.path() + ": key not in index");
            path.push_back({page, i});
            page = cur.children[i];
            continue;
        }
        if (cur.leaf()) {
            cur.keys.erase(i * key_size(), key_size());
            cur.records.erase(cur.records.begin() + static_cast<std::ptrdiff_t>(i));
            cur.children.pop_back();
            touch(page);
            return fix_underflow(path, page);
        }
        // An interior entry is replaced by its predecessor, the last key of
        // the rightmost leaf below its left child.
        const std::uint32_t found_page = page;
        const std::size_t found_at = i;
        path.push_back({page, i});
        std::uint32_t down = cur.children[i];
        for (int d2 = depth + 1;; ++d2) {
            if (d2 > kMaxDepth) return fail(corrupt(file_.path(), "index pages form a loop"));
            auto m = node(down);
            if (!m.ok()) return m.status();
            NtxNode& below = **m;
            if (below.count() == 0 && !below.leaf())
                return fail(corrupt(file_.path(), "empty index branch page"));
            if (below.leaf()) {
                if (below.count() == 0) return fail(corrupt(file_.path(), "empty index leaf"));
                std::size_t last = below.count() - 1;
                NtxNode& target = cache_[found_page].node;
                // With M here and a leaf ending in K, L, the L replaces M and the leaf then ends
                // in K. The copy must come before the cut, as key_at() gives a view into the
                // leaf's own buffer.
                target.keys.replace(found_at * key_size(), key_size(), key_at(below, last));
                target.records[found_at] = below.records[last];
                touch(found_page);
                below.keys.resize(last * key_size());
                below.records.pop_back();
                below.children.pop_back();
                touch(down);
                return fix_underflow(path, down);
            }
            path.push_back({down, below.count()});
            down = below.children.back();
        }
    }
}

// Restores "every page but the root holds a key" after `page` lost one,
// borrowing through the parent from a sibling or merging with it.
Status NtxFile::fix_underflow(std::vector<Step>& path, std::uint32_t page) {
    for (;;) {
        NtxNode& cur = cache_[page].node;
        // Pages are not kept half full: one key is enough, and only an empty page is repaired.
        if (cur.count() > 0) return {};
        if (path.empty()) {
            // An empty root: a branch root gives way to its only child.
            if (!cur.leaf()) {
                root_ = cur.children[0];
                header_dirty_ = true;
                release_page(page);
            }
            return {};
        }
        Step step = path.back();
        path.pop_back();
        NtxNode& parent = cache_[step.page].node;
        const std::size_t ci = step.child;
        const std::size_t ks = key_size();
        NtxNode* left = nullptr;
        NtxNode* right = nullptr;
        if (ci > 0) {
            auto l = node(parent.children[ci - 1]);
            if (!l.ok()) return l.status();
            left = *l;
        }
        if (ci < parent.count()) {
            auto r = node(parent.children[ci + 1]);
            if (!r.ok()) return r.status();
            right = *r;
        }
        NtxNode& me = cache_[page].node;
        NtxNode& par = cache_[step.page].node;
        // Borrowing turns through the parent to keep the order: with A, B on the left and C in the
        // parent, C comes down here, B goes up, and the child to the right of B becomes the first
        // child here. The sibling needs two keys so that it keeps one.
        if (left && left->count() >= 2) {
            std::size_t last = left->count() - 1;
            me.keys.insert(0, par.keys, (ci - 1) * ks, ks);
            me.records.insert(me.records.begin(), par.records[ci - 1]);
            me.children.insert(me.children.begin(), left->children.back());
            par.keys.replace((ci - 1) * ks, ks, key_at(*left, last));
            par.records[ci - 1] = left->records[last];
            left->keys.resize(last * ks);
            left->records.pop_back();
            left->children.pop_back();
            touch(par.children[ci - 1]);
            touch(page);
            touch(step.page);
            return {};
        }
        if (right && right->count() >= 2) {
            me.keys.append(par.keys, ci * ks, ks);
            me.records.push_back(par.records[ci]);
            me.children.push_back(right->children.front());
            par.keys.replace(ci * ks, ks, key_at(*right, 0));
            par.records[ci] = right->records[0];
            right->keys.erase(0, ks);
            right->records.erase(right->records.begin());
            right->children.erase(right->children.begin());
            touch(par.children[ci + 1]);
            touch(page);
            touch(step.page);
            return {};
        }
        // Neither sibling can spare a key, so the merged page gets at most two, which every
        // accepted layout allows. The parent loses a key and a child and may now be empty itself,
        // hence the loop.
        if (left) {
            // left + separator + me (no keys, one child) into left.
            left->keys.append(par.keys, (ci - 1) * ks, ks);
            left->records.push_back(par.records[ci - 1]);
            left->children.push_back(me.children[0]);
            touch(par.children[ci - 1]);
            par.keys.erase((ci - 1) * ks, ks);
            par.records.erase(par.records.begin() + static_cast<std::ptrdiff_t>(ci - 1));
            par.children.erase(par.children.begin() + static_cast<std::ptrdiff_t>(ci));
            release_page(page);
        } else if (right) {
            // me + separator + right into me.
            me.keys.append(par.keys, ci * ks, ks);
            me.keys.append(right->keys);
            me.records.push_back(par.records[ci]);
            me.records.insert(me.records.end(), right->records.begin(), right->records.end());
            me.children.insert(me.children.end(), right->children.begin(), right->children.end());
            touch(page);
            std::uint32_t gone = par.children[ci + 1];
            par.keys.erase(ci * ks, ks);
            par.records.erase(par.records.begin() + static_cast<std::ptrdiff_t>(ci));
            par.children.erase(par.children.begin() + static_cast<std::ptrdiff_t>(ci + 1));
            release_page(gone);
        } else {
            return fail(corrupt(file_.path(), "index branch page without siblings"));
        }
        touch(step.page);
        page = step.page;
    }
}

// The header goes last, so the root it names has been written before it. A broken or read-only
// index reports success without writing.
Status NtxFile::flush() {
    if (broken_ || !file_.writable()) return {};
    bool written = false;
    PageWriter writer(file_, kNtxPageSize, write_buffer_);
    cache_.for_each_changed([&](std::uint32_t page, Cached& c) {
        encode_ntx_page(c.node, layout_, writer.add(page));
        written = true;
    });
    if (Status s = writer.finish(); !s.ok()) return s;
    cache_.written();
    unsigned char raw[kNtxPageSize];
    for (std::uint32_t page : freed_) {
        // Each freed page links to the previous head: with an empty list and freed pages 3072 and
        // 5120, 3072 gets 0, 5120 gets 3072, and the head becomes 5120.
        encode_ntx_free_page(free_head_, layout_, raw);
        if (Status s = file_.write(page, raw, sizeof raw); !s.ok()) return s;
        free_head_ = page;
        header_dirty_ = true;
    }
    freed_.clear();
    if (written) header_dirty_ = true;
    // Every page is in the file now: beyond the limit, those used least
    // recently are let go.
    cache_.trim(page_limit_);
    if (!header_dirty_) return {};
    unsigned char h[kNtxPageSize] = {};
    // The old header is read back so that the key expression, tag name, FOR text and flags
    // survive; only the numbers set below are replaced.
    if (file_.size() >= kNtxPageSize) {
        if (Status s = file_.read(0, h, sizeof h); !s.ok()) return s;
    }
    ++version_;
    put_le16(h, signature_);
    put_le16(h + 2, version_);
    put_le32(h + 4, root_);
    put_le32(h + 8, free_head_);
    put_le16(h + 12, static_cast<std::uint32_t>(layout_.item_size()));
    put_le16(h + 14, static_cast<std::uint32_t>(layout_.key_size));
    put_le16(h + 16, decimals_);
    put_le16(h + 18, static_cast<std::uint32_t>(layout_.max_items));
    put_le16(h + 20, static_cast<std::uint32_t>(layout_.max_items / 2));
    if (Status s = file_.write(0, h, sizeof h); !s.ok()) return s;
    header_dirty_ = false;
    return {};
}

}  // namespace

// No tree page is read yet, so damage in one shows only when a search reaches it.
Result<std::unique_ptr<IndexFile>> open_ntx(const std::string& path, Access access) {
    auto file = File::open(path, access);
    if (!file.ok()) return file.status();
    file->map_reads();
    auto ntx = std::make_unique<NtxFile>(std::move(*file), OrderInfo{}, NtxLayout{});
    if (Status s = ntx->load_header(); !s.ok()) return s;
    return std::unique_ptr<IndexFile>(std::move(ntx));
}

Result<std::unique_ptr<IndexFile>> create_ntx(const std::string& path, const OrderInfo& info) {
    if (info.key_length < 1 || info.key_length > kNtxMaxKeySize)
        return bad_argument("NTX key length must be 1 to 256, not " +
                            std::to_string(info.key_length));
    // The limits leave room for a closing NUL in the header's 256 and 12 byte fields.
    if (info.expression.size() > 255 || info.name.size() > 11)
        return bad_argument("NTX key expression or tag name too long");
    auto file = File::create(path);
    if (!file.ok()) return file.status();
    file->map_reads();
    NtxLayout layout{info.key_length, ntx_max_items(info.key_length)};
    // The fixed header text goes in first; flush() fills in the numbers.
    unsigned char h[kNtxPageSize] = {};
    std::memcpy(h + kNtxExpressionOffset, info.expression.data(), info.expression.size());
    std::memcpy(h + kNtxTagOffset, info.name.data(), info.name.size());
    if (Status s = file->write(0, h, sizeof h); !s.ok()) return s;
    OrderInfo own = info;
    // A new index is a plain ascending order over all records, whatever the caller's flags say;
    // their header bytes stay zero.
    own.unique = own.descending = own.has_for = false;
    auto ntx = std::make_unique<NtxFile>(std::move(*file), own, layout);
    if (Status s = ntx->init_empty(); !s.ok()) return s;
    return std::unique_ptr<IndexFile>(std::move(ntx));
}

}  // namespace zk::dbf::detail
