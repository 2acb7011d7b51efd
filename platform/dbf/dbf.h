// The DBF table engine: dBASE III+ / FoxPro 2.x tables with DBT or FPT memo
// files, kept in key order by NTX or compact compound CDX index files in the
// layouts other xBase programs read and write.
//
// A Table is one open .dbf file with its memo file and the index files opened
// with it. Record numbers count from 1; field positions count from 0 in the
// order of the table's field descriptors. Nothing here throws: every operation
// that can fail returns a Status or a Result.
//
// Changes are buffered: appended records, index pages and the table header go
// to disk on flush() and close(), and every few megabytes of appended records,
// so a table kept open for a whole run appends quickly. Each such save writes
// the records, then the index pages, then the header's record count, after
// reserving the disk space they need; a save that fails (a full disk) puts the
// table back to its last save, and it takes no more changes. Opening a table
// for exclusive use mends what a killed run left: complete records past the
// header's count are counted and indexed, a cut last record is dropped
// (repair_note() says what was done). A Table that is destroyed without
// close() is closed then, and its errors are lost.
//
// Typical use (the table writer):
//   auto table = zk::dbf::Table::open(folder + "/CLAIMS.dbf", {.index = IndexKind::Ntx});
//   if (!table.ok()) ...table.status().message()...
//   auto found = table->seek(key);
//   if (found.ok() && !*found) { table->append_blank(); table->set_record(values); }
//   table->close();
// The table builder:
//   auto table = zk::dbf::Table::create(path, {{"CLAIMID", 'C', 20, 0}, ...});
//   table->create_index("CLAIMID", IndexKind::Cdx, path_without_extension);
//
// Index keys are the bytes of one character field, blank-padded, compared
// bytewise; equal keys lie in record order. Key length: 1..256 (NTX), 1..240 (CDX).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zk::dbf {

enum class StatusKind {
    Ok,
    IoError,      // the operating system refused a read, write or open
    Corrupt,      // a file's content contradicts its own format
    BadArgument,  // the call does not fit the table (unknown position, value too long ...)
    Locked,       // another process holds the file or the record
    NotFound,     // a file, field or index tag that does not exist
};

// The outcome of an operation: Ok, or a kind and a message naming the file.
class Status {
  public:
    Status() = default;
    Status(StatusKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

    bool ok() const { return kind_ == StatusKind::Ok; }
    StatusKind kind() const { return kind_; }
    const std::string& message() const { return message_; }

  private:
    StatusKind kind_ = StatusKind::Ok;
    std::string message_;
};

// A value, or the Status that says why there is none.
template <typename T>
class Result {
  public:
    Result(T value) : state_(std::move(value)) {}
    // Requires: !status.ok().
    Result(Status status) : state_(std::move(status)) {}

    bool ok() const { return std::holds_alternative<T>(state_); }
    // Ok when a value is held.
    Status status() const { return ok() ? Status() : std::get<Status>(state_); }

    // Requires: ok().
    T& value() & { return std::get<T>(state_); }
    const T& value() const& { return std::get<T>(state_); }
    T&& value() && { return std::get<T>(std::move(state_)); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }

  private:
    std::variant<T, Status> state_;
};

// A field descriptor. Types: 'C' character, 'N' numeric, 'F' float, 'D' date
// (YYYYMMDD), 'L' logical, 'M' memo; other types are read as raw bytes.
struct Field {
    std::string name;  // at most 10 characters, stored upper case by create()
    char type = 'C';
    int length = 0;
    int decimals = 0;
};

enum class IndexKind { None, Ntx, Cdx };
enum class MemoKind { None, Dbt, Fpt };

enum class Access {
    Exclusive,  // read-write; flock(LOCK_EX) on every file, as other xBase programs take
    Shared,     // flock(LOCK_SH); set() needs lock_record() and is written at
                // once; no append, pack or index creation
    ReadOnly,   // no change is accepted; flock(LOCK_SH)
};

// Index pages kept in memory between saves by default: at most 16 MB of
// NTX pages or 8 MB of CDX nodes as stored, a few times that decoded.
inline constexpr std::size_t kDefaultIndexPageLimit = 16384;

struct OpenOptions {
    Access access = Access::Exclusive;
    // The index that gives the key order. A structural CDX (the table's own
    // base name, flagged in the header) is opened and kept up to date as well.
    IndexKind index = IndexKind::None;
    // Index file; empty: the table's path with ".ntx" or ".cdx" (".NTX" and
    // ".CDX" beside a ".DBF"). A path without an extension gets one.
    std::string index_path{};
    // CDX tag that gives the order; empty: the first tag of the file.
    std::string tag{};
    // Index pages kept in memory between saves (see the index files).
    std::size_t index_page_limit = kDefaultIndexPageLimit;
};

struct CreateOptions {
    // Memo file for 'M' fields: DBT (version byte 0x83) unless Fpt (0xF5).
    MemoKind memo = MemoKind::Dbt;
    // Code page mark written to byte 29 (0x03: Windows ANSI).
    std::uint8_t code_page = 0x03;
};

// What the table header says.
struct TableInfo {
    std::uint8_t version = 0;
    std::uint8_t code_page = 0;
    int year = 0, month = 0, day = 0;  // date of last update
    bool structural_cdx = false;       // header byte 28, bit 0x01
    MemoKind memo = MemoKind::None;
    int header_length = 0;
    int record_length = 0;
};

class Table {
  public:
    // Creates (or replaces) a table at `path` holding `fields`, with a memo file
    // when a field is of type 'M', and opens it exclusively. Fails with Locked
    // when another process holds the file, BadArgument for bad descriptors.
    static Result<Table> create(const std::string& path, const std::vector<Field>& fields,
                                const CreateOptions& options = {});
    // Opens an existing table with its memo file and the index asked for.
    // NotFound when a file is missing; Corrupt when a header contradicts the
    // file; Locked when another process holds a file in a conflicting mode.
    static Result<Table> open(const std::string& path, const OpenOptions& options = {});

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;
    ~Table();

    const std::string& path() const;
    TableInfo info() const;
    const std::vector<Field>& fields() const;
    // Position of the field named `name` (letter case ignored), or -1.
    int field_index(std::string_view name) const;
    std::uint32_t record_count() const;
    // Records the header on disk counts: those of the last save.
    std::uint32_t saved_record_count() const;
    // What opening the table mended; empty when nothing was.
    const std::string& repair_note() const;

    // --- Position. Without an index order, top/skip follow record numbers.
    // The current record number; record_count() + 1 at the end of the table.
    std::uint32_t record_number() const;
    bool eof() const;
    // BadArgument unless 1 <= record <= record_count().
    Status go_to(std::uint32_t record);
    // First record in the current order (eof() on an empty table).
    Status go_top();
    // Next record in the current order.
    Status skip();

    // --- Key order (needs an index).
    // Names of the orders open: the NTX key expression, or each CDX tag name.
    std::vector<std::string> orders() const;
    // Makes `name` (see orders()) the current order.
    Status set_order(std::string_view name);
    // Looks `value` up in the current order, cut or padded with blanks to the
    // key length. Exact: true and positioned on the first record with that key,
    // or false at the end of the table. Soft: positioned on the first record
    // whose key is not less than the value (the end when none); true when the
    // key is equal.
    enum class SeekMode { Exact, Soft };
    Result<bool> seek(std::string_view value, SeekMode mode = SeekMode::Exact);

    // --- Current record.
    bool deleted() const;
    // The field as stored (padded, numbers right-aligned, memo block number).
    Result<std::string> raw(int field) const;
    // The field as text: the stored bytes, or for 'M' the memo's text.
    Result<std::string> get(int field) const;
    Result<std::string> get(std::string_view name) const;
    // Assigns a field of the current record. 'C': cut or padded with blanks.
    // 'N'/'F': a decimal number, formatted to the field's width and decimals
    // (BadArgument when it does not fit). 'D': YYYYMMDD or empty. 'L': T/F/Y/N/?
    // or empty. 'M': the text goes into the memo file. Indexes follow when the
    // record is left (another call that moves, seeks, appends or flushes).
    Status set(int field, std::string_view value);
    Status set(std::string_view name, std::string_view value);
    // Assigns fields 0 .. values.size() - 1 of the current record as set()
    // would, checking the table's state once; a field whose value is nullopt
    // keeps its bytes. Every value is tried: a refused one leaves its field as
    // it was, and the first refusal is returned.
    Status set_record(std::span<const std::optional<std::string_view>> values);

    // Appends a record of blanks and makes it current.
    Status append_blank();
    Status delete_record();
    Status recall();
    // Removes deleted records from the file and rebuilds the open indexes.
    // Memo blocks of removed records stay unused in the memo file.
    Status pack();

    // Byte-range lock of a record in the convention of the open index kind
    // (CDX: 0x7FFFFFFE - record; otherwise 1,000,000,000 + record). Locked
    // when another process holds it.
    Status lock_record(std::uint32_t record);
    Status unlock_record(std::uint32_t record);

    // Creates (or replaces) an index on a character column and makes it the
    // current order. NTX: key expression = the column name. CDX: one tag
    // named after the column; at the table's base name it is the structural
    // CDX and the header says so. `index_path` as in OpenOptions.
    Status create_index(std::string_view column, IndexKind kind, std::string_view index_path = {});

    // Writes every buffered change to disk.
    Status flush();
    // Flushes and releases the files and their locks. Later calls fail.
    Status close();

    class Impl;

  private:
    explicit Table(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace zk::dbf
