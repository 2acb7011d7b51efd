/*
 * Keeps CDX index files as trees of fixed-size nodes, one tree per tag, found through a directory
 * tree at offset 0 whose records are the offsets of the tag headers. CdxFile owns the file and a
 * cache of decoded nodes; CdxTag walks and changes its tree through that cache. A change marks
 * nodes in memory, propagate() splits what overflows and corrects the parents, and flush() encodes
 * the changed nodes and then the tag headers. Once damage has been found, insert() and remove()
 * refuse to work and flush() writes nothing.
 */
#include "platform/dbf/cdx.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"

namespace zk::dbf::detail {

namespace {

// Gives 0 for 0, 4 for 10 and 8 for 240, so callers that need a field of some width raise the
// result to at least 1.
int bits_for(std::uint64_t value) {
    return static_cast<int>(std::bit_width(value));
}

// The packing of one leaf entry: the record number in the low bits, then the duplicate count, then
// the trailing count. The three widths add up to 8 * bytes_per_entry.
struct LeafShape {
    int bytes_per_entry = 3;
    int record_bits = 0;
    int count_bits = 0;  // duplicate and trailing counts alike
};

// Starts at 3 bytes and widens until the record number fits beside the two counts. With 10-byte
// keys a count takes 4 bits, so 3 bytes leave 24 - 8 = 16 bits, enough up to record 65535. Record
// 70000 needs 17 bits, so each entry of that leaf takes 4 bytes and has 24 record bits.
LeafShape leaf_shape(int key_length, std::uint32_t max_record) {
    LeafShape shape;
    shape.count_bits = std::max(1, bits_for(static_cast<std::uint64_t>(key_length)));
    // An empty leaf has a highest record number of 0; the minimum of 1 keeps its record field from
    // counting as zero bits wide.
    const int needed = std::max(1, bits_for(max_record));
    while (8 * shape.bytes_per_entry - 2 * shape.count_bits < needed) ++shape.bytes_per_entry;
    shape.record_bits = 8 * shape.bytes_per_entry - 2 * shape.count_bits;
    // Short keys with very high record numbers get here. With 1-byte keys and a 32-bit record
    // number, 5 bytes leave 40 - 2 = 38 record bits; the counts then grow to (40 - 32 + 1) / 2 = 4
    // bits each and the record number gets exactly 32.
    if (shape.record_bits > 32) {  // the record mask is 32 bits wide
        shape.count_bits = (8 * shape.bytes_per_entry - 32 + 1) / 2;
        shape.record_bits = 8 * shape.bytes_per_entry - 2 * shape.count_bits;
    }
    return shape;
}

std::size_t trailing(std::string_view key, char trail) {
    std::size_t n = 0;
    while (n < key.size() && key[key.size() - 1 - n] == trail) ++n;
    return n;
}

std::size_t common_prefix(std::string_view a, std::string_view b) {
    std::size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

// Duplicate and trailing counts of entry i when the node starts at `first`;
// `prev_trail` is the trailing count of entry i - 1 (unused for the first).
void entry_counts(const CdxNode& node, std::size_t kl, char trail, std::size_t first, std::size_t i,
                  std::size_t prev_trail, std::size_t& dup, std::size_t& trail_count) {
    std::string_view key = std::string_view(node.keys).substr(i * kl, kl);
    trail_count = trailing(key, trail);
    dup = 0;
    if (i > first) {
        std::string_view prev = std::string_view(node.keys).substr((i - 1) * kl, kl);
        // Stored duplicates must not reach into the trailing part of this key or of the one
        // before. For two equal keys "AB   " of length 5 the common prefix is 5, but the cap is 5
        // - 3 = 2, so the entry stores 2 duplicates, 3 trailing and no text. Without the cap, 5 +
        // 3 would exceed the key length, which decode_cdx_node() rejects.
        std::size_t cap = kl - std::max(trail_count, prev_trail);
        dup = std::min(common_prefix(key, prev), cap);
    }
}

// Key text bytes of entries [first, last) in a leaf that starts at `first`;
// `max_record` is raised to their highest record number.
std::size_t leaf_text(const CdxNode& node, std::size_t kl, char trail, std::size_t first,
                      std::size_t last, std::uint32_t& max_record) {
    std::size_t text = 0;
    std::size_t trail_count = 0;
    for (std::size_t i = first; i < last; ++i) {
        max_record = std::max(max_record, node.records[i]);
        std::size_t dup = 0;
        // trail_count goes in by value as the count of the previous entry and comes back by
        // reference as that of entry i, so one variable carries it along the loop. The first entry
        // ignores the incoming value.
        entry_counts(node, kl, trail, first, i, trail_count, dup, trail_count);
        text += kl - dup - trail_count;
    }
    return text;
}

// Key text bytes of entry i in a leaf that starts at entry 0.
std::size_t entry_text(const CdxNode& node, std::size_t kl, char trail, std::size_t i) {
    const std::size_t prev_trail =
        i > 0 ? trailing(std::string_view(node.keys).substr((i - 1) * kl, kl), trail) : 0;
    std::size_t dup = 0, trail_count = 0;
    entry_counts(node, kl, trail, 0, i, prev_trail, dup, trail_count);
    return kl - dup - trail_count;
}

// One high record number can enlarge the whole leaf, as the entry width follows the highest one.
// With 10-byte keys, 100 entries and 120 text bytes, a maximum of 60000 gives 24 + 300 + 120 = 444
// bytes, while 70000 gives 24 + 400 + 120 = 544.
std::size_t leaf_bytes(int key_length, std::size_t count, std::uint32_t max_record,
                       std::size_t text) {
    return 24 +
           count * static_cast<std::size_t>(leaf_shape(key_length, max_record).bytes_per_entry) +
           text;
}

}  // namespace

// Measures entries [first, last) as if they were a leaf of their own. The first of them then has
// no predecessor to share a prefix with, so the sizes of two halves can add up to more than the
// whole, and split() has to measure each part separately.
std::size_t cdx_leaf_size(const CdxNode& node, int key_length, char trail, std::size_t first,
                          std::size_t last) {
    if (last <= first) return 24;
    std::uint32_t max_record = 0;
    const std::size_t text =
        leaf_text(node, static_cast<std::size_t>(key_length), trail, first, last, max_record);
    return leaf_bytes(key_length, last - first, max_record, text);
}

// The node must already fit the page, since nothing here checks it: create() measures the
// directory leaf and split() divides leaves by measured size before they are written. Clearing the
// page first leaves zeros in the gap between entries and texts.
void encode_cdx_node(const CdxNode& node, int key_length, char trail, unsigned char* page) {
    std::memset(page, 0, kCdxNodeSize);
    const std::size_t kl = static_cast<std::size_t>(key_length);
    put_le16(page, node.attributes);
    put_le16(page + 2, static_cast<std::uint32_t>(node.count()));
    put_le32(page + 4, node.left);
    put_le32(page + 8, node.right);
    if (!node.leaf()) {
        unsigned char* at = page + 12;
        for (std::size_t i = 0; i < node.count(); ++i) {
            std::memcpy(at, node.keys.data() + i * kl, kl);
            // Branch entries store the record and child numbers with the high byte first, unlike
            // the little-endian fields of the node header. Both belong to the last entry below
            // that child.
            put_be32(at + kl, node.records[i]);
            put_be32(at + kl + 4, node.children[i]);
            at += kl + 8;
        }
        return;
    }
    std::uint32_t max_record = 0;
    for (std::uint32_t r : node.records) max_record = std::max(max_record, r);
    LeafShape shape = leaf_shape(key_length, max_record);
    const std::size_t bpe = static_cast<std::size_t>(shape.bytes_per_entry);
    // The shift is done in 64 bits because record_bits can be 32, where a 32-bit shift would be
    // undefined.
    std::uint64_t record_mask = (std::uint64_t{1} << shape.record_bits) - 1;
    put_le32(page + 14, static_cast<std::uint32_t>(record_mask));
    page[18] = static_cast<unsigned char>((1u << shape.count_bits) - 1);
    page[19] = static_cast<unsigned char>((1u << shape.count_bits) - 1);
    page[20] = static_cast<unsigned char>(shape.record_bits);
    page[21] = static_cast<unsigned char>(shape.count_bits);
    page[22] = static_cast<unsigned char>(shape.count_bits);
    page[23] = static_cast<unsigned char>(bpe);
    // Entries grow upward from byte 24 while key texts grow downward from the page end, so the
    // text of entry 0 lies last. The decoder walks the same way and needs no stored text
    // positions.
    std::size_t text_end = kCdxNodeSize;
    std::size_t trail_count = 0;
    for (std::size_t i = 0; i < node.count(); ++i) {
        std::size_t dup = 0;
        entry_counts(node, kl, trail, 0, i, trail_count, dup, trail_count);
        // With 16 record bits and 4-bit counts, record 5 with 2 duplicate and 3 trailing bytes
        // gives 0x320005, stored low byte first as 05 00 32.
        std::uint64_t v =
            node.records[i] | (static_cast<std::uint64_t>(dup) << shape.record_bits) |
            (static_cast<std::uint64_t>(trail_count) << (shape.record_bits + shape.count_bits));
        for (std::size_t b = 0; b < bpe; ++b)
            page[24 + i * bpe + b] = static_cast<unsigned char>(v >> (8 * b));
        std::size_t len = kl - dup - trail_count;
        text_end -= len;
        std::memcpy(page + text_end, node.keys.data() + i * kl + dup, len);
    }
    std::size_t used = 24 + node.count() * bpe;
    // Bytes 12 and 13 hold the free space between the last entry and the lowest text. An overfull
    // node would make this subtraction wrap around.
    put_le16(page + 12, static_cast<std::uint32_t>(text_end - used));
}

// Rebuilds full-length keys from the packed page, so the other methods can address key i at i *
// key_length. Counts and widths from the page are checked before they are used for copying. On
// failure `node` may be partly filled, which is why CdxFile::node() decodes into a local first.
bool decode_cdx_node(const unsigned char* page, int key_length, char trail, CdxNode& node,
                     std::string& error) {
    const std::size_t kl = static_cast<std::size_t>(key_length);
    node.attributes = le16(page);
    const std::size_t count = le16(page + 2);
    node.left = le32(page + 4);
    node.right = le32(page + 8);
    node.keys.clear();
    node.records.clear();
    node.children.clear();
    if (node.attributes > 3) {
        error = "index node with unknown attributes";
        return false;
    }
    if (!node.leaf()) {
        // Bounds the copy loop below, which would otherwise read past the page for a large stored
        // count.
        if (count > cdx_interior_capacity(key_length)) {
            error = "index node holds more keys than a node can";
            return false;
        }
        node.keys.resize(count * kl);
        node.records.resize(count);
        node.children.resize(count);
        const unsigned char* at = page + 12;
        for (std::size_t i = 0; i < count; ++i) {
            std::memcpy(node.keys.data() + i * kl, at, kl);
            node.records[i] = be32(at + kl);
            node.children[i] = be32(at + kl + 4);
            at += kl + 8;
        }
        return true;
    }
    const int record_bits = page[20];
    const int dup_bits = page[21];
    const int trail_bits = page[22];
    const std::size_t bpe = page[23];
    // The stored widths are used as they stand instead of being derived from leaf_shape(), so a
    // leaf packed with other widths can be read too. The limits keep the shifts below within 64
    // bits and the three fields within the entry.
    if (record_bits > 32 || dup_bits > 8 || trail_bits > 8 || bpe < 1 || bpe > 8 ||
        static_cast<std::size_t>(record_bits + dup_bits + trail_bits) > 8 * bpe) {
        error = "index leaf with impossible bit widths";
        return false;
    }
    if (24 + count * bpe > kCdxNodeSize) {
        error = "index leaf holds more keys than a node can";
        return false;
    }
    const std::uint64_t record_mask = (std::uint64_t{1} << record_bits) - 1;
    const std::uint64_t dup_mask = (std::uint64_t{1} << dup_bits) - 1;
    const std::uint64_t trail_mask = (std::uint64_t{1} << trail_bits) - 1;
    node.keys.resize(count * kl);
    node.records.resize(count);
    const std::size_t text_floor = 24 + count * bpe;
    std::size_t text_end = kCdxNodeSize;
    for (std::size_t i = 0; i < count; ++i) {
        std::uint64_t v = 0;
        for (std::size_t b = 0; b < bpe; ++b)
            v |= static_cast<std::uint64_t>(page[24 + i * bpe + b]) << (8 * b);
        const std::size_t dup = (v >> record_bits) & dup_mask;
        const std::size_t trail_count = (v >> (record_bits + dup_bits)) & trail_mask;
        node.records[i] = static_cast<std::uint32_t>(v & record_mask);
        // The first entry has no key before it, so a duplicate count there would copy from in
        // front of the buffer. The sum is checked because kl - dup - trail_count is unsigned and
        // would wrap around.
        if (dup + trail_count > kl || (i == 0 && dup > 0)) {
            error = "index leaf entry with impossible counts";
            return false;
        }
        const std::size_t len = kl - dup - trail_count;
        // Key text may not run down into the entry array. Comparing before subtracting keeps
        // text_end from wrapping below zero.
        if (text_end < text_floor + len) {
            error = "index leaf key texts overflow the node";
            return false;
        }
        text_end -= len;
        char* key = node.keys.data() + i * kl;
        // The shared prefix comes from the previous key, which this loop has already restored in
        // full; entries therefore have to be decoded in order.
        if (dup > 0) std::memcpy(key, key - kl, dup);
        std::memcpy(key + dup, page + text_end, len);
        std::memset(key + dup + len, trail, trail_count);
    }
    return true;
}

namespace {

// Bounds every descent from a root, so child pointers that lead back to an ancestor end in an
// error instead of an endless loop.
constexpr int kMaxDepth = 32;

class CdxFile;

// The order of one tag. Entries are sorted by compare_entry() on key and record, and each branch
// entry repeats the last entry of the child it points to; insert() and remove() restore this
// through propagate(). Keys passed in must have exactly info_.key_length bytes, because nodes hold
// them end to end without separators.
class CdxTag final : public KeyOrder {
  public:
    CdxTag(CdxFile& file, std::uint32_t header, OrderInfo info, std::uint32_t root,
           std::uint32_t version)
        : file_(file), header_(header), info_(std::move(info)), root_(root), version_(version) {}

    const OrderInfo& info() const override { return info_; }
    Result<std::optional<IndexEntry>> lower_bound(std::string_view key,
                                                  std::uint32_t record) override;
    Status insert(std::string_view key, std::uint32_t record) override;
    Status remove(std::string_view key, std::uint32_t record) override;

    // Walks every entry of the tag in order (the directory's tag list).
    Status entries(std::vector<IndexEntry>& out);
    Status write_header();

  private:
    // One branch passed on the way down and the child position taken there. propagate() and
    // remove() pop these to climb back, as nodes hold no parent pointer.
    struct Step {
        std::uint32_t page;
        std::size_t index;
    };
    std::size_t kl() const { return static_cast<std::size_t>(info_.key_length); }
    std::size_t position(const CdxNode& n, std::string_view key, std::uint32_t record) const;
    Status propagate(std::vector<Step>& path, std::uint32_t page, bool appended);
    Status split(std::uint32_t page, bool appended, std::vector<std::uint32_t>& pieces);
    Status unlink(std::uint32_t page);
    Status walk(std::uint32_t page, int depth, std::set<std::uint32_t>& seen,
                std::vector<IndexEntry>& out);

    // A reference back to the owner, so the CdxFile must stay at one address once its tags exist;
    // open_cdx() and create_cdx() build it behind a unique_ptr before loading.
    CdxFile& file_;
    std::uint32_t header_;
    OrderInfo info_;
    std::uint32_t root_;
    std::uint32_t version_;
    // Set when the root moves to another page, and cleared after write_header() has stored the new
    // root and version.
    bool header_dirty_ = false;
    // insert()'s path down and propagate()'s pieces, kept to spare allocations per key.
    std::vector<Step> descent_;
    std::vector<std::uint32_t> pieces_;
};

class CdxFile final : public IndexFile {
  public:
    explicit CdxFile(File file) : file_(std::move(file)) {}

    Status load();
    Status create(const std::vector<OrderInfo>& tags);

    const std::string& path() const override { return file_.path(); }
    IndexKind kind() const override { return IndexKind::Cdx; }
    std::size_t order_count() const override { return tags_.size(); }
    KeyOrder& order(std::size_t i) override { return *tags_[i]; }
    Status reserve() override { return file_.reserve(end_); }
    Status flush() override;
    bool broken() const override { return broken_; }

    Result<CdxNode*> node(std::uint32_t page, int key_length);
    std::uint32_t allocate(int key_length, CdxNode** out);
    // A node altered through the pointer from node() must be touched: flush() writes the pages
    // marked as changed, and a leaf's old measure would otherwise still count as valid.
    void touch(std::uint32_t page) { cache_.change(page).measured = false; }
    // Inserts (key, record) before entry i of the leaf at `page` and marks it
    // changed, keeping its measure when it has one.
    void insert_in_leaf(std::uint32_t page, std::size_t i, std::string_view key,
                        std::uint32_t record);
    // The bytes the leaf at `page` takes encoded (cdx_leaf_size), measured in
    // full only when it was changed other than by insert_in_leaf().
    std::size_t leaf_size(std::uint32_t page);
    // Passes the status through, so callers can return it directly. Corrupt marks the file broken;
    // other failures, such as a read error of another kind, leave it usable.
    Status fail(Status s) {
        if (s.kind() == StatusKind::Corrupt) broken_ = true;
        return s;
    }
    bool is_broken() const { return broken_; }
    File& file() { return file_; }

  private:
    struct Cached {
        CdxNode node;
        int key_length = 0;
        // A leaf's key text bytes and highest record number, when measured.
        bool measured = false;
        std::size_t text = 0;
        std::uint32_t max_record = 0;
    };
    Result<OrderInfo> read_tag_header(std::uint32_t offset, const std::string& name,
                                      std::uint32_t& root, std::uint32_t& version);

    File file_;
    std::vector<std::unique_ptr<CdxTag>> tags_;
    PageTable<Cached, kCdxNodeSize> cache_;
    std::string write_buffer_;  // the runs of changed pages a save writes
    // Offset where allocate() places the next new page. It runs ahead of the real file size until
    // flush() has written the new pages.
    std::uint32_t end_ = 0;
    bool broken_ = false;
};

// The cache is asked first, since a page from allocate() may lie beyond the end of the file and
// would fail the range check below until it is written.
Result<CdxNode*> CdxFile::node(std::uint32_t page, int key_length) {
    if (Cached* c = cache_.find(page)) {
        // The key length decides how a page is decoded, so a page reached with a different one
        // would give keys of the wrong size.
        if (c->key_length != key_length)
            return fail(corrupt(file_.path(), "index node shared by two tags"));
        return &c->node;
    }
    if (page % kCdxNodeSize != 0 || page < kCdxHeaderSize ||
        static_cast<std::uint64_t>(page) + kCdxNodeSize > file_.size())
        return fail(corrupt(file_.path(), "index node pointer outside the file"));
    unsigned char raw[kCdxNodeSize];
    if (Status s = file_.read(page, raw, sizeof raw); !s.ok()) return fail(s);
    CdxNode decoded;
    std::string error;
    if (!decode_cdx_node(raw, key_length, ' ', decoded, error))
        return fail(corrupt(file_.path(), error));
    Cached& c = cache_[page];
    c.node = std::move(decoded);
    c.key_length = key_length;
    return &c.node;
}

// Takes space at the end of the file; pages emptied by unlink() are not handed out again. The node
// is marked changed at once, but its links and attributes are up to the caller.
std::uint32_t CdxFile::allocate(int key_length, CdxNode** out) {
    std::uint32_t page = end_;
    end_ += kCdxNodeSize;
    Cached& c = cache_.change(page);
    c.node = CdxNode{};
    c.key_length = key_length;
    *out = &c.node;
    return page;
}

// Keeps the text size current without measuring the whole leaf. With 4-byte keys "AB  " and
// "ABCD", inserting "ABC " between them first takes off the 2 text bytes of "ABCD", then adds 1
// for the new key and 1 for "ABCD", which now shares 3 bytes. The text total stays the same and
// the leaf grows by one packed entry.
void CdxFile::insert_in_leaf(std::uint32_t page, std::size_t i, std::string_view key,
                             std::uint32_t record) {
    Cached& c = cache_[page];
    CdxNode& n = c.node;
    const std::size_t kl = key.size();
    const bool measured = c.measured;
    std::size_t text = c.text;
    // Only the new entry and the one after it (now after the new key) change.
    if (measured && i < n.count()) text -= entry_text(n, kl, ' ', i);
    n.keys.insert(i * kl, key);
    n.records.insert(n.records.begin() + static_cast<std::ptrdiff_t>(i), record);
    // touch() clears the measured flag, so the flag and text were saved above and are put back
    // below once the new sizes are known.
    touch(page);
    if (!measured) return;
    text += entry_text(n, kl, ' ', i);
    if (i + 1 < n.count()) text += entry_text(n, kl, ' ', i + 1);
    c.measured = true;
    c.text = text;
    c.max_record = std::max(c.max_record, record);
}

std::size_t CdxFile::leaf_size(std::uint32_t page) {
    Cached& c = cache_[page];
    if (!c.measured) {
        c.max_record = 0;
        c.text = leaf_text(c.node, static_cast<std::size_t>(c.key_length), ' ', 0, c.node.count(),
                           c.max_record);
        c.measured = true;
    }
    return leaf_bytes(c.key_length, c.node.count(), c.max_record, c.text);
}

Result<OrderInfo> CdxFile::read_tag_header(std::uint32_t offset, const std::string& name,
                                           std::uint32_t& root, std::uint32_t& version) {
    const std::string& p = file_.path();
    // Headers start on a node boundary and must lie wholly inside the file; the offset comes from
    // a directory entry and is not checked before this.
    if (offset % kCdxNodeSize != 0 ||
        static_cast<std::uint64_t>(offset) + kCdxHeaderSize > file_.size())
        return corrupt(p, "tag header outside the file");
    unsigned char h[kCdxHeaderSize];
    if (Status s = file_.read(offset, h, sizeof h); !s.ok()) return s;
    OrderInfo info;
    info.name = name;
    root = le32(h);
    version = le32(h + 8);
    info.key_length = le16(h + 12);
    if (info.key_length < 1 || info.key_length > kCdxMaxKeyLength)
        return corrupt(p, "key length " + std::to_string(info.key_length) + " out of range");
    const unsigned options = h[14];
    info.unique = (options & 0x01) != 0;
    info.has_for = (options & 0x08) != 0;
    info.descending = le16(h + 502) != 0;
    // Reads a text from the second half of the header, cut at its end and at the first zero byte.
    // A position outside that half or a zero length gives an empty string.
    auto pool_text = [&](std::size_t pos, std::size_t len) {
        if (pos >= 512 || len == 0) return std::string();
        len = std::min(len, 512 - pos);
        const char* s = reinterpret_cast<const char*>(h + 512 + pos);
        return std::string(s, strnlen(s, len));
    };
    // A non-empty FOR text counts even when the option bit is clear. The headers made by create()
    // store a FOR text of length 1 holding just the terminator, which reads back as empty.
    if (!pool_text(le16(h + 504), le16(h + 506)).empty()) info.has_for = true;
    info.expression = pool_text(le16(h + 508), le16(h + 510));
    return info;
}

// Reads the directory as an ordinary tag with its header at offset 0, then opens a CdxTag for each
// entry: the key is the tag name, the record the offset of its header. The directory object is
// dropped afterwards, as tags are not added or removed here.
Status CdxFile::load() {
    const std::string& p = file_.path();
    if (file_.size() < kCdxHeaderSize + kCdxNodeSize) return corrupt(p, "index file truncated");
    // Rounds the size up to a whole node, so new pages start on a boundary: 3100 bytes give 3584.
    // The cap is the highest multiple of 512 that a 32-bit page offset can hold.
    end_ = static_cast<std::uint32_t>(std::min<std::uint64_t>(
        (file_.size() + kCdxNodeSize - 1) / kCdxNodeSize * kCdxNodeSize, 0xFFFFFE00u));
    std::uint32_t root = 0, version = 0;
    auto dir_info = read_tag_header(0, "", root, version);
    if (!dir_info.ok()) return dir_info.status();
    CdxTag directory(*this, 0, *dir_info, root, version);
    std::vector<IndexEntry> names;
    if (Status s = directory.entries(names); !s.ok()) return s;
    for (const IndexEntry& e : names) {
        std::string name = e.key;
        while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
        auto info = read_tag_header(e.record, name, root, version);
        if (!info.ok()) return info.status();
        tags_.push_back(std::make_unique<CdxTag>(*this, e.record, *info, root, version));
    }
    if (tags_.empty()) return corrupt(p, "index file without tags");
    return {};
}

// Builds the complete file image in memory, writes it in one call and then runs load(), so a new
// file starts from the same state as an opened one.
Status CdxFile::create(const std::vector<OrderInfo>& infos) {
    std::vector<OrderInfo> tags = infos;
    // Leaf entries must be in key order. It also means that order(i) follows the tag names and not
    // the order of `infos`.
    std::sort(tags.begin(), tags.end(),
              [](const OrderInfo& a, const OrderInfo& b) { return a.name < b.name; });
    const int dir_kl = 10;
    auto header = [](std::uint32_t root, int key_length, unsigned char options,
                     const std::string& expression) {
        std::string h(kCdxHeaderSize, '\0');
        unsigned char* b = bytes(h);
        put_le32(b, root);
        put_le32(b + 4, kCdxNone);
        put_le16(b + 12, static_cast<std::uint32_t>(key_length));
        b[14] = options;
        b[15] = 0x01;
        // The length includes the terminating zero: "NAME" is stored with length 5 and the empty
        // FOR text starts at position 5.
        const std::uint32_t key_len = static_cast<std::uint32_t>(expression.size() + 1);
        put_le16(b + 504, key_len);  // FOR expression: empty, right after the key
        put_le16(b + 506, 1);
        put_le16(b + 508, 0);
        put_le16(b + 510, key_len);
        std::memcpy(b + 512, expression.data(), expression.size());
        return h;
    };
    // Directory header and leaf, then each tag's header and root leaf.
    std::string image = header(kCdxHeaderSize, dir_kl, 0xE0, "");
    CdxNode dir;
    dir.attributes = kCdxRoot | kCdxLeaf;
    for (std::size_t i = 0; i < tags.size(); ++i) {
        std::string name = tags[i].name;
        name.resize(dir_kl, ' ');
        dir.keys += name;
        // Each tag takes a header and one root leaf, 0x600 bytes together, matching what the loop
        // below appends. The first header stands at 1536 with its root at 2560, the second header
        // at 3072.
        dir.records.push_back(
            static_cast<std::uint32_t>(kCdxHeaderSize + kCdxNodeSize + i * 0x600));
    }
    // The directory gets a single leaf and is not split, so the number of tags is limited by what
    // fits there. This is checked before anything is written.
    if (cdx_leaf_size(dir, dir_kl, ' ', 0, dir.count()) > kCdxNodeSize)
        return bad_argument("too many CDX tags for one directory node");
    image.resize(kCdxHeaderSize + kCdxNodeSize, '\0');
    encode_cdx_node(dir, dir_kl, ' ', bytes(image) + kCdxHeaderSize);
    for (std::size_t i = 0; i < tags.size(); ++i) {
        const std::uint32_t at = dir.records[i];
        image += header(at + kCdxHeaderSize, tags[i].key_length, 0x60, tags[i].expression);
        CdxNode root;
        root.attributes = kCdxRoot | kCdxLeaf;
        image.resize(image.size() + kCdxNodeSize, '\0');
        encode_cdx_node(root, tags[i].key_length, ' ', bytes(image) + at + kCdxHeaderSize);
    }
    if (Status s = file_.write(0, image.data(), image.size()); !s.ok()) return s;
    return load();
}

// Nodes go out before the headers, so a header is not pointed at a new root until that page has
// been written. If writing the nodes fails, they stay marked as changed. A broken or read-only
// file returns success with nothing written.
Status CdxFile::flush() {
    if (broken_ || !file_.writable()) return {};
    PageWriter writer(file_, kCdxNodeSize, write_buffer_);
    cache_.for_each_changed([&](std::uint32_t page, Cached& c) {
        encode_cdx_node(c.node, c.key_length, ' ', writer.add(page));
    });
    if (Status s = writer.finish(); !s.ok()) return s;
    cache_.written();
    // Every page is in the file now: beyond the limit, those used least
    // recently are let go.
    cache_.trim(page_limit_);
    for (auto& tag : tags_)
        if (Status s = tag->write_header(); !s.ok()) return s;
    return {};
}

// The root offset and the version are written separately because the four bytes between them
// belong to another header field, which must keep its value.
Status CdxTag::write_header() {
    if (!header_dirty_) return {};
    unsigned char h[8];
    ++version_;
    put_le32(h, root_);
    if (Status s = file_.file().write(header_, h, 4); !s.ok()) return s;
    put_le32(h, version_);
    if (Status s = file_.file().write(header_ + 8, h, 4); !s.ok()) return s;
    header_dirty_ = false;
    return {};
}

// Binary search for the first entry not less than (key, record); gives count() when all are less.
// In a branch this is the child to descend into, because its entry is the greatest one below that
// child.
std::size_t CdxTag::position(const CdxNode& n, std::string_view key, std::uint32_t record) const {
    std::size_t lo = 0, hi = n.count();
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        std::string_view k = std::string_view(n.keys).substr(mid * kl(), kl());
        if (compare_entry(k, n.records[mid], key, record) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

// Collects the entries below `page` in order by following the children rather than the sibling
// links. `seen` spans the whole walk, so a page reached from two parents is reported just like a
// true loop.
Status CdxTag::walk(std::uint32_t page, int depth, std::set<std::uint32_t>& seen,
                    std::vector<IndexEntry>& out) {
    if (depth > kMaxDepth || !seen.insert(page).second)
        return file_.fail(corrupt(file_.file().path(), "index nodes form a loop"));
    auto n = file_.node(page, info_.key_length);
    if (!n.ok()) return n.status();
    const CdxNode node = **n;  // a copy: deeper loads may grow the cache
    for (std::size_t i = 0; i < node.count(); ++i) {
        if (node.leaf()) {
            out.push_back({node.keys.substr(i * kl(), kl()), node.records[i]});
        } else if (Status s = walk(node.children[i], depth + 1, seen, out); !s.ok()) {
            return s;
        }
    }
    return {};
}

Status CdxTag::entries(std::vector<IndexEntry>& out) {
    std::set<std::uint32_t> seen;
    return walk(root_, 0, seen, out);
}

Result<std::optional<IndexEntry>> CdxTag::lower_bound(std::string_view key, std::uint32_t record) {
    std::uint32_t page = root_;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return file_.fail(corrupt(file_.file().path(), "index nodes form a loop"));
        auto n = file_.node(page, info_.key_length);
        if (!n.ok()) return n.status();
        const CdxNode* cur = *n;
        std::size_t i = position(*cur, key, record);
        if (!cur->leaf()) {
            // The last branch entry is the greatest below this node, so nothing in the tag can
            // reach the wanted position. An empty result means the end of the order, not an error.
            if (i == cur->count()) return std::optional<IndexEntry>();
            page = cur->children[i];
            continue;
        }
        if (i == cur->count()) {
            // Past this leaf's keys: the answer starts the next leaf.
            if (cur->right == kCdxNone) return std::optional<IndexEntry>();
            auto next = file_.node(cur->right, info_.key_length);
            if (!next.ok()) return next.status();
            cur = *next;
            if (!cur->leaf())
                return file_.fail(corrupt(file_.file().path(), "leaf sibling is a branch"));
            i = position(*cur, key, record);
            if (i == cur->count()) return std::optional<IndexEntry>();
        }
        return std::optional<IndexEntry>(
            IndexEntry{cur->keys.substr(i * kl(), kl()), cur->records[i]});
    }
}

// Descends to the leaf, noting the branch positions, adds the entry and lets propagate() repair
// the way up. Adding a (key, record) pair that is already there succeeds and changes nothing.
Status CdxTag::insert(std::string_view key, std::uint32_t record) {
    if (file_.is_broken()) return corrupt(file_.file().path(), "index damaged earlier");
    std::vector<Step>& path = descent_;
    path.clear();
    std::uint32_t page = root_;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return file_.fail(corrupt(file_.file().path(), "index nodes form a loop"));
        auto n = file_.node(page, info_.key_length);
        if (!n.ok()) return n.status();
        CdxNode& cur = **n;
        std::size_t i = position(cur, key, record);
        if (!cur.leaf()) {
            if (cur.count() == 0)
                return file_.fail(corrupt(file_.file().path(), "empty index branch node"));
            // The new entry is greater than everything in the tree, so it goes under the last
            // child. The branch entries above are too low for a moment, until propagate() raises
            // them.
            if (i == cur.count()) i = cur.count() - 1;
            path.push_back({page, i});
            page = cur.children[i];
            continue;
        }
        if (i < cur.count() && compare_entry(std::string_view(cur.keys).substr(i * kl(), kl()),
                                             cur.records[i], key, record) == 0)
            return {};
        file_.insert_in_leaf(page, i, key, record);
        // The count is read after the insertion, so the comparison is true exactly when the new
        // entry became the last of its leaf.
        return propagate(path, page, i + 1 == cur.count());
    }
}

// Splits an overfull node; `pieces` gets the node and the new nodes that
// follow it, in order, linked as siblings.
Status CdxTag::split(std::uint32_t page, bool appended, std::vector<std::uint32_t>& pieces) {
    pieces.assign(1, page);
    auto n = file_.node(page, info_.key_length);
    if (!n.ok()) return n.status();
    CdxNode* cur = *n;
    const std::size_t count = cur->count();
    std::vector<std::size_t> cuts;  // start of every new node
    if (cur->leaf()) {
        auto fits = [&](std::size_t a, std::size_t b) {
            return cdx_leaf_size(*cur, info_.key_length, ' ', a, b) <= kCdxNodeSize;
        };
        // insert_in_leaf() keeps the measure current, so this check does not have to go through
        // the keys again after an ordinary insert.
        if (file_.leaf_size(page) <= kCdxNodeSize) return {};
        // With keys arriving in ascending order, moving just the new entry to a fresh leaf leaves
        // the old one full, where halving would leave each leaf half empty.
        if (appended && count > 1 && fits(0, count - 1)) {
            cuts = {count - 1};
        } else if (count > 1 && fits(0, count / 2) && fits(count / 2, count)) {
            cuts = {count / 2};
        } else {
            // Reached when neither simple cut fits, for example when a high record number widened
            // the entries. Fills leaves from the left as far as they go, each with at least one
            // entry, so the loop ends and several pieces can result.
            for (std::size_t start = 0; start < count;) {
                std::size_t end = start + 1;
                while (end < count && fits(start, end + 1)) ++end;
                if (start > 0) cuts.push_back(start);
                start = end;
            }
        }
    } else {
        if (count <= cdx_interior_capacity(info_.key_length)) return {};
        cuts = {appended ? count - 1 : count / 2};
    }
    // The total count closes the list, so piece c covers entries cuts[c] up to cuts[c + 1].
    cuts.push_back(count);
    const std::uint32_t old_right = cur->right;
    std::uint32_t prev = page;
    for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
        CdxNode* fresh = nullptr;
        std::uint32_t fresh_page = file_.allocate(info_.key_length, &fresh);
        auto again = file_.node(page, info_.key_length);  // same node; the pointer stays valid
        cur = *again;
        const std::size_t a = cuts[c], b = cuts[c + 1];
        // Only the leaf bit is passed on: a piece split from the root is not itself a root.
        fresh->attributes = static_cast<std::uint16_t>(cur->attributes & kCdxLeaf);
        fresh->keys = cur->keys.substr(a * kl(), (b - a) * kl());
        fresh->records.assign(cur->records.begin() + static_cast<std::ptrdiff_t>(a),
                              cur->records.begin() + static_cast<std::ptrdiff_t>(b));
        if (!cur->leaf())
            fresh->children.assign(cur->children.begin() + static_cast<std::ptrdiff_t>(a),
                                   cur->children.begin() + static_cast<std::ptrdiff_t>(b));
        fresh->left = prev;
        // Provisional for all but the last piece, as the next round points it at its own new page.
        // Splitting P with right neighbour R into P, A and B ends as P, A, B, R.
        fresh->right = old_right;
        auto before = file_.node(prev, info_.key_length);
        (*before)->right = fresh_page;
        file_.touch(prev);
        prev = fresh_page;
        pieces.push_back(fresh_page);
    }
    cur = *file_.node(page, info_.key_length);
    // The original node is cut down last, since the new pieces copy their entries out of it in the
    // loop above.
    const std::size_t keep = cuts[0];
    cur->keys.resize(keep * kl());
    cur->records.resize(keep);
    if (!cur->leaf()) cur->children.resize(keep);
    file_.touch(page);
    // The old right neighbour still points back at `page` and must now name the last new piece.
    if (old_right != kCdxNone) {
        auto r = file_.node(old_right, info_.key_length);
        if (!r.ok()) return r.status();
        (*r)->left = prev;
        file_.touch(old_right);
    }
    return {};
}

// After `page` changed: splits what overflows and brings the parents' entries
// (each the last key below it) up to date, up to the root.
Status CdxTag::propagate(std::vector<Step>& path, std::uint32_t page, bool appended) {
    // Each round handles one level: `page` is the changed node and `path` holds the branches above
    // it. The node must not be empty, because its last entry is copied into the parent; remove()
    // takes emptied nodes out first.
    for (;;) {
        std::vector<std::uint32_t>& pieces = pieces_;
        if (Status s = split(page, appended, pieces); !s.ok()) return s;
        if (path.empty()) {
            if (pieces.size() == 1) return {};
            CdxNode* root = nullptr;
            // The root itself was split. Its page stays as the first child and a new branch above
            // it holds one entry per piece, so the tree grows by a level. The tag header has to
            // follow, or the next opening would start at the first piece alone.
            std::uint32_t root_page = file_.allocate(info_.key_length, &root);
            root->attributes = kCdxRoot;
            for (std::uint32_t piece : pieces) {
                CdxNode* p = *file_.node(piece, info_.key_length);
                p->attributes = static_cast<std::uint16_t>(p->attributes & ~kCdxRoot);
                root->keys.append(p->keys, (p->count() - 1) * kl(), kl());
                root->records.push_back(p->records.back());
                root->children.push_back(piece);
            }
            root_ = root_page;
            header_dirty_ = true;
            return {};
        }
        Step step = path.back();
        path.pop_back();
        auto pn = file_.node(step.page, info_.key_length);
        if (!pn.ok()) return pn.status();
        CdxNode* parent = *pn;
        bool changed = false;
        for (std::size_t j = 0; j < pieces.size(); ++j) {
            const CdxNode* child = *file_.node(pieces[j], info_.key_length);
            std::string_view last =
                std::string_view(child->keys).substr((child->count() - 1) * kl(), kl());
            const std::uint32_t last_record = child->records.back();
            const std::size_t at = step.index + j;
            // The first piece keeps the existing parent entry, which may need a new last key; the
            // others are inserted right after it. With step.index 2 and three pieces, entry 2 is
            // updated and entries 3 and 4 are new.
            if (j == 0) {
                if (std::string_view(parent->keys).substr(at * kl(), kl()) != last ||
                    parent->records[at] != last_record) {
                    parent->keys.replace(at * kl(), kl(), last);
                    parent->records[at] = last_record;
                    changed = true;
                }
            } else {
                parent->keys.insert(at * kl(), last);
                parent->records.insert(parent->records.begin() + static_cast<std::ptrdiff_t>(at),
                                       last_record);
                parent->children.insert(parent->children.begin() + static_cast<std::ptrdiff_t>(at),
                                        pieces[j]);
                changed = true;
            }
        }
        // The parent's own last entry is unchanged too, so no branch further up can be out of
        // date.
        if (!changed) return {};
        file_.touch(step.page);
        // True when the last piece is also the last entry of the parent, which lets split() keep
        // the parent full in the same way as an appended leaf.
        appended = step.index + pieces.size() == parent->count();
        page = step.page;
    }
}

// Joins the left and right neighbours and resets the node to an empty leaf. The entry in the
// parent is left for remove() to erase. Branches have sibling links as well, so this works on any
// level.
Status CdxTag::unlink(std::uint32_t page) {
    CdxNode* cur = *file_.node(page, info_.key_length);
    const std::uint32_t left = cur->left, right = cur->right;
    if (left != kCdxNone) {
        auto l = file_.node(left, info_.key_length);
        if (!l.ok()) return l.status();
        (*l)->right = right;
        file_.touch(left);
    }
    if (right != kCdxNone) {
        auto r = file_.node(right, info_.key_length);
        if (!r.ok()) return r.status();
        (*r)->left = left;
        file_.touch(right);
    }
    cur = *file_.node(page, info_.key_length);
    *cur = CdxNode{};
    cur->attributes = kCdxLeaf;
    file_.touch(page);
    return {};
}

// Looks for the exact key and record and erases that entry; NotFound changes nothing and does not
// mark the file broken. Nodes that merely become small are not merged with their neighbours, only
// empty ones are taken out.
Status CdxTag::remove(std::string_view key, std::uint32_t record) {
    if (file_.is_broken()) return corrupt(file_.file().path(), "index damaged earlier");
    std::vector<Step> path;
    std::uint32_t page = root_;
    for (int depth = 0;; ++depth) {
        if (depth > kMaxDepth)
            return file_.fail(corrupt(file_.file().path(), "index nodes form a loop"));
        auto n = file_.node(page, info_.key_length);
        if (!n.ok()) return n.status();
        CdxNode& cur = **n;
        std::size_t i = position(cur, key, record);
        if (!cur.leaf()) {
            // An entry beyond the last branch entry cannot be in the tree, so unlike insert()
            // there is no fallback to the last child.
            if (i == cur.count()) break;
            path.push_back({page, i});
            page = cur.children[i];
            continue;
        }
        if (i == cur.count() || compare_entry(std::string_view(cur.keys).substr(i * kl(), kl()),
                                              cur.records[i], key, record) != 0)
            break;
        cur.keys.erase(i * kl(), kl());
        cur.records.erase(cur.records.begin() + static_cast<std::ptrdiff_t>(i));
        file_.touch(page);
        // An emptied node leaves its parent, and so on up.
        while (!path.empty() && (*file_.node(page, info_.key_length))->count() == 0) {
            if (Status s = unlink(page); !s.ok()) return s;
            Step step = path.back();
            path.pop_back();
            CdxNode* parent = *file_.node(step.page, info_.key_length);
            parent->keys.erase(step.index * kl(), kl());
            parent->records.erase(parent->records.begin() +
                                  static_cast<std::ptrdiff_t>(step.index));
            parent->children.erase(parent->children.begin() +
                                   static_cast<std::ptrdiff_t>(step.index));
            file_.touch(step.page);
            page = step.page;
        }
        // `page` is now the lowest node on the path that still has entries, or the root. `path`
        // holds just the branches above it, as propagate() expects.
        CdxNode* top = *file_.node(page, info_.key_length);
        if (top->count() == 0) {
            // The whole tag is empty: its root becomes an empty leaf.
            top->attributes = kCdxRoot | kCdxLeaf;
            // The root page stays where it is, so the header needs no update, and the loop above
            // has already marked the page as changed. A later insert() finds an ordinary empty
            // leaf here.
            top->children.clear();
            return {};
        }
        // Erasing the last entry of a node lowers its greatest key, so the branch entries above
        // have to be brought down to match.
        return propagate(path, page, false);
    }
    return Status(StatusKind::NotFound, file_.file().path() + ": key not in index");
}

}  // namespace

Result<std::unique_ptr<IndexFile>> open_cdx(const std::string& path, Access access) {
    auto file = File::open(path, access);
    if (!file.ok()) return file.status();
    file->map_reads();
    auto cdx = std::make_unique<CdxFile>(std::move(*file));
    if (Status s = cdx->load(); !s.ok()) return s;
    return std::unique_ptr<IndexFile>(std::move(cdx));
}

Result<std::unique_ptr<IndexFile>> create_cdx(const std::string& path,
                                              const std::vector<OrderInfo>& tags) {
    // The arguments are checked before File::create(), so a request refused here does not touch
    // the path. The limits also protect the fixed layout: names fill 10-byte directory keys, and
    // the expression is copied into the header without a further check.
    if (tags.empty()) return bad_argument("a CDX file needs a tag");
    for (const OrderInfo& t : tags) {
        if (t.key_length < 1 || t.key_length > kCdxMaxKeyLength)
            return bad_argument("CDX key length must be 1 to 240, not " +
                                std::to_string(t.key_length));
        if (t.name.empty() || t.name.size() > 10)
            return bad_argument("CDX tag name must be 1 to 10 characters");
        if (t.expression.size() > 254) return bad_argument("CDX key expression too long");
    }
    auto file = File::create(path);
    if (!file.ok()) return file.status();
    file->map_reads();
    auto cdx = std::make_unique<CdxFile>(std::move(*file));
    if (Status s = cdx->create(tags); !s.ok()) return s;
    return std::unique_ptr<IndexFile>(std::move(cdx));
}

}  // namespace zk::dbf::detail
