// Internal: the NTX index file.
//
// Pages of 1024 bytes, little-endian, addressed by byte offset. Page 0 is the
// header:
//
//   Offset  Size  Meaning
//   0       2     signature: 0x0006 (+0x0001 when a FOR clause exists)
//   2       2     version, incremented on every header save
//   4       4     root page (byte offset)
//   8       4     head of the free-page list (byte offset, 0 = none)
//   12      2     item size = key size + 8
//   14      2     key size
//   16      2     key decimals
//   18      2     max items per page
//   20      2     half page = max items / 2
//   22      256   key expression, NUL-terminated
//   278     2     unique flag
//   280     2     descend flag
//   282     256   FOR expression, NUL-terminated
//   538     12    tag name
//
// Every other page:
//
//   Offset            Size                 Meaning
//   0                 2                    key count N
//   2                 2 x (max items + 1)  item offsets within the page; the first
//                                          N + 1 give the key order, the rest
//                                          point at free item slots
//   (max items+2)x2   item size each       item slots: child page u32 (byte
//                                          offset, 0 in a leaf), record number
//                                          u32, key bytes
//
// A true B-tree: interior keys are real entries. A page with N keys has N + 1
// children; item N carries only the rightmost child. Free pages are chained
// through the child pointer of their item 0.
//
// Choices of this engine: max items = (1022 / (key size + 10)) - 1, less one
// when odd and > 2; a new page's items lie in key order; a page that overflows
// splits in half, except when the new key went to its end (appends in key
// order), when the left page keeps all but one item.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf.h"

namespace zk::dbf::detail {

inline constexpr std::uint32_t kNtxPageSize = 1024;
inline constexpr int kNtxMaxKeySize = 256;
inline constexpr std::size_t kNtxExpressionOffset = 22;
inline constexpr std::size_t kNtxForOffset = 282;
inline constexpr std::size_t kNtxTagOffset = 538;

struct NtxLayout {
    int key_size = 0;
    int max_items = 0;
    int item_size() const { return key_size + 8; }
    int items_start() const { return (max_items + 2) * 2; }
};

// Max items for a key size, as this engine writes it.
int ntx_max_items(int key_size);
// Whether a header's key size and max items describe pages that fit 1024 bytes.
bool ntx_layout_fits(const NtxLayout& layout);

// A decoded page: N keys in order (flat, key size bytes each), N record
// numbers and N + 1 child offsets (all 0 in a leaf).
struct NtxNode {
    std::string keys;
    std::vector<std::uint32_t> records;
    std::vector<std::uint32_t> children;

    std::size_t count() const { return records.size(); }
    bool leaf() const { return children.empty() || children[0] == 0; }
};

// Decodes a page of kNtxPageSize bytes. Fails (with `error` set) on a count
// above max items, an item slot outside the page, or a mix of leaf and
// interior children.
bool decode_ntx_page(const unsigned char* page, const NtxLayout& layout, NtxNode& node,
                     std::string& error);
// Encodes into kNtxPageSize bytes. Requires: node.count() <= max items.
void encode_ntx_page(const NtxNode& node, const NtxLayout& layout, unsigned char* page);
// A free page whose chain pointer is `next`.
void encode_ntx_free_page(std::uint32_t next, const NtxLayout& layout, unsigned char* page);

}  // namespace zk::dbf::detail
