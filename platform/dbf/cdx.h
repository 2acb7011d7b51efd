// Internal: the compact compound CDX index file.
//
// Nodes of 512 bytes and tag headers of 1024 bytes, addressed by byte offset.
// Header and leaf fields are little-endian; interior record numbers and child
// pointers are big-endian. The file starts with the tag directory, itself a
// compact index whose keys are the tag names (upper case, sorted) and whose
// record numbers are the offsets of the tags' headers.
//
// Tag (and directory) header, 1024 bytes:
//
//   Offset  Size  Meaning
//   0       4     root node (byte offset)
//   4       4     free node list (-1 when none)
//   8       4     version counter
//   12      2     key length (at most 240)
//   14      1     options: 0x01 unique, 0x08 FOR clause, 0x20 compact,
//                 0x40 compound, 0x80 directory (directory 0xE0, tag 0x60)
//   15      1     signature 0x01
//   16      486   reserved (zero)
//   502     2     1 = descending
//   504     2     FOR expression position in the pool
//   506     2     FOR expression length, with its NUL
//   508     2     key expression position in the pool
//   510     2     key expression length, with its NUL
//   512     512   the pool: key expression, NUL, FOR expression, NUL
//
// Node header, 12 bytes:
//
//   0       2     attributes: 0 interior, 1 root, 2 leaf, 3 root and leaf
//   2       2     key count
//   4       4     left sibling (-1 = none)
//   8       4     right sibling (-1 = none)
//
// Interior node, from offset 12: entries of key (key length bytes), record
// number u32 BE, child node offset u32 BE; at most 500 / (key length + 8).
// Each entry holds the greatest key (and its record number) below its child.
//
// Leaf node:
//
//   12      2     free bytes in the node
//   14      4     record-number mask
//   18      1     duplicate-count mask
//   19      1     trailing-count mask
//   20      1     bits of the record number
//   21      1     bits of the duplicate count
//   22      1     bits of the trailing count
//   23      1     bytes per entry
//   24      ...   entries, one per key: a little-endian integer of "bytes per
//                 entry" width holding the record number in the low bits, then
//                 the duplicate count, then the trailing count
//   ...     ...   key texts, packed backwards from the end of the node: the
//                 first key's text ends at byte 512, the next ends where that
//                 one starts
//
// A key is the first "duplicate" bytes of the previous key in the node, its
// text (key length - duplicate - trailing bytes), then "trailing" blanks
// (character keys). Duplicate counts are capped at key length minus the larger
// trailing count of the key and its predecessor. Equal keys lie in record order.
//
// Choices of this engine: duplicate and trailing counts get the bits needed
// to hold the key length; bytes per entry are 3, or more as a node's highest
// record number needs, and record bits take the rest (at most 32). A leaf
// splits in half by entries, except when the new key went to its end (appends
// in key order), when the new key alone starts the new node. Interior nodes
// split the same way. Emptied nodes are unlinked and left unused.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zk::dbf::detail {

inline constexpr std::uint32_t kCdxNodeSize = 512;
inline constexpr std::uint32_t kCdxHeaderSize = 1024;
inline constexpr int kCdxMaxKeyLength = 240;
inline constexpr std::uint32_t kCdxNone = 0xFFFFFFFFu;

enum CdxAttributes : std::uint16_t { kCdxRoot = 1, kCdxLeaf = 2 };

// A decoded node: keys in order (flat, key length bytes each) with their
// record numbers, and for an interior node the child offsets.
struct CdxNode {
    std::uint16_t attributes = 0;
    std::uint32_t left = kCdxNone;
    std::uint32_t right = kCdxNone;
    std::string keys;
    std::vector<std::uint32_t> records;
    std::vector<std::uint32_t> children;  // interior nodes only

    bool leaf() const { return (attributes & kCdxLeaf) != 0; }
    std::size_t count() const { return records.size(); }
};

inline std::size_t cdx_interior_capacity(int key_length) {
    return 500 / static_cast<std::size_t>(key_length + 8);
}

// Decodes a node of kCdxNodeSize bytes whose keys are `key_length` long and
// whose trailing byte is `trail` (a blank for character keys). Fails (with
// `error` set) on counts, bit widths or texts that do not fit the node.
bool decode_cdx_node(const unsigned char* page, int key_length, char trail, CdxNode& node,
                     std::string& error);
// Bytes the leaf encoding of node.keys[first, last) needs (fits when <= 512).
std::size_t cdx_leaf_size(const CdxNode& node, int key_length, char trail, std::size_t first,
                          std::size_t last);
// Encodes into kCdxNodeSize bytes. Requires: the node fits.
void encode_cdx_node(const CdxNode& node, int key_length, char trail, unsigned char* page);

}  // namespace zk::dbf::detail
