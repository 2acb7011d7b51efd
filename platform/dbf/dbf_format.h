// Internal: the DBF table file and its DBT and FPT memo files.
//
// Table header, 32 bytes, little-endian:
//
//   Offset  Size  Meaning
//   0       1     version: 0x03 no memo; 0x83 dBASE III with DBT memo; 0x8B
//                 dBASE IV with DBT memo; 0xF5 FoxPro with FPT memo;
//                 0x30/0x31/0x32 Visual FoxPro (read only here)
//   1       3     date of last update: year - 1900, month, day
//   4       4     record count
//   8       2     header length: the records start here (readers use this
//                 field, never a computed value)
//   10      2     record length = 1 (deletion flag) + the field lengths
//   14      1     transaction flag
//   15      1     encryption flag
//   28      1     table flags: 0x01 a structural CDX exists, 0x02 memo (VFP)
//   29      1     code page mark (0x03 Windows ANSI, 0x01 DOS USA, 0 none ...)
//
// Field descriptors, 32 bytes each, follow from offset 32; the list ends with
// 0x0D. Some writers add a padding byte after it; Visual FoxPro adds a
// 263-byte backlink. Both are inside the header length.
//
//   0       11    name, NUL-padded (at most 10 characters)
//   11      1     type: C N F D L M (others read as raw bytes)
//   12      4     displacement of the field in the record (FoxPro; others 0)
//   16      1     length (character fields: + 256 x decimals, a Clipper
//                 convention for lengths above 255)
//   17      1     decimals
//   18      1     flags (Visual FoxPro)
//
// Records: a flag byte (' ' live, '*' deleted), then the fields, fixed width:
// character left-aligned and blank-padded, numbers right-aligned ASCII, dates
// YYYYMMDD, logicals T/F/?, memo fields the block number in 10 ASCII digits
// (Visual FoxPro: 4-byte binary). The file ends with 0x1A.
//
// DBT memo (dBASE III), blocks of 512 bytes:
//   block 0   u32 LE next free block
//   block n   the text, ended by 0x1A 0x1A
// dBASE IV DBT: block size u16 LE at offset 20; a memo block starts with
// FF FF 08 00 and its length u32 LE (the 8 header bytes included).
//
// FPT memo (FoxPro), big-endian, 512-byte header:
//   0       4     next free block
//   6       2     block size (64 when this engine creates the file)
//   memo    type u32 (1 text, 0 picture), length u32, then the data, at
//           block number x block size
//
// Choices of this engine: version 0x03 (0x83 with a DBT, 0xF5 with an FPT),
// header length 32 + 32 x fields + 1 (no padding byte), displacements written
// for FoxPro tables only, code page mark 0x03 unless asked otherwise.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf.h"

namespace zk::dbf::detail {

inline constexpr std::size_t kTableHeaderSize = 32;
inline constexpr std::size_t kDescriptorSize = 32;
inline constexpr char kDescriptorEnd = 0x0D;
inline constexpr char kFileEnd = 0x1A;

struct TableHeader {
    std::uint8_t version = 0x03;
    int year = 0, month = 0, day = 0;
    std::uint32_t record_count = 0;
    std::uint32_t header_length = 0;
    std::uint32_t record_length = 0;
    std::uint8_t flags = 0;
    std::uint8_t code_page = 0;
    std::vector<Field> fields;
    std::vector<std::uint32_t> offsets;  // of each field within the record (the flag byte is 0)
};

inline bool is_visual_foxpro(std::uint8_t version) {
    return version == 0x30 || version == 0x31 || version == 0x32;
}
MemoKind memo_kind_of(std::uint8_t version, std::uint8_t flags);

// Parses the header and field descriptors from `header` (the file's first
// bytes, at least the header length when the file has that many) and checks
// them against `file_size`. Fails, with `error` set, on a truncated header,
// a header or record length that does not fit the fields or the file, or a
// record count that runs past the end of the file.
bool parse_table_header(std::string_view header, std::uint64_t file_size, TableHeader& out,
                        std::string& error);
// The header bytes (header length of them) for `h`.
std::string encode_table_header(const TableHeader& h);

// Memo files.
class MemoFile {
  public:
    virtual ~MemoFile() = default;
    // The text of the memo at `block`; Corrupt when it lies past the end.
    virtual Result<std::string> read(std::uint32_t block) const = 0;
    // Stores `text` in new blocks and returns the first.
    virtual Result<std::uint32_t> write(std::string_view text) = 0;
    virtual Status flush() = 0;
};

Result<std::unique_ptr<MemoFile>> open_memo(const std::string& path, MemoKind kind,
                                            std::uint8_t version, Access access);
Result<std::unique_ptr<MemoFile>> create_memo(const std::string& path, MemoKind kind);

}  // namespace zk::dbf::detail
