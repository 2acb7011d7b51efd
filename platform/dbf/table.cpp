// The table: header and records of the .dbf file, its memo file, and the
// index orders kept in step with the records.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <numeric>
#include <set>
#include <utility>

#include "common/large_blocks.h"
#include "platform/dbf/dbf.h"
#include "platform/dbf/dbf_format.h"
#include "platform/dbf/file_io.h"
#include "platform/dbf/index.h"

namespace zk::dbf {

namespace detail {

// The version byte settles it where it can; bit 0x02 of the flags is looked at only for Visual
// FoxPro versions. init() opens a memo file whenever this names a kind.
MemoKind memo_kind_of(std::uint8_t version, std::uint8_t flags) {
    switch (version) {
        case 0x83:
        case 0x8B:
        case 0xCB:
            return MemoKind::Dbt;
        case 0xF5:
        case 0xFB:
            return MemoKind::Fpt;
        default:
            return is_visual_foxpro(version) && (flags & 0x02) ? MemoKind::Fpt : MemoKind::None;
    }
}

// `header` must hold the file's leading bytes up to the header length, while `file_size` is the
// size of the whole file. `out` is set only when every check has passed. A parsed table has at
// least one field and a record length of 2 or more, so other code may divide by it.
bool parse_table_header(std::string_view header, std::uint64_t file_size, TableHeader& out,
                        std::string& error) {
    if (header.size() < kTableHeaderSize || file_size < kTableHeaderSize) {
        error = "table header truncated";
        return false;
    }
    const unsigned char* b = bytes(header);
    TableHeader h;
    h.version = b[0];
    h.year = 1900 + b[1];
    h.month = b[2];
    h.day = b[3];
    h.record_count = le32(b + 4);
    h.header_length = le16(b + 8);
    h.record_length = le16(b + 10);
    h.flags = b[28];
    h.code_page = b[29];
    if (h.header_length > file_size) {
        error = "header length past the end of the file";
        return false;
    }
    if (header.size() < h.header_length) {
        error = "table header truncated";
        return false;
    }
    std::size_t pos = kTableHeaderSize;
    // Byte 0 of a record is its deletion flag, so the first field starts at 1.
    std::uint32_t offset = 1;
    // The list ends at the end mark or at the header length, whichever comes first; a missing mark
    // is accepted.
    while (pos < h.header_length && b[pos] != kDescriptorEnd) {
        if (pos + kDescriptorSize > h.header_length) {
            error = "field descriptors run past the header length";
            return false;
        }
        const unsigned char* d = b + pos;
        Field f;
        const char* name = reinterpret_cast<const char*>(d);
        f.name.assign(name, strnlen(name, 11));
        f.type = static_cast<char>(d[11]);
        f.length = d[16];
        f.decimals = d[17];
        if (f.type == 'C' && f.decimals > 0 && !is_visual_foxpro(h.version)) {
            // The decimals byte holds the high part of the length: 44 with 1 decimal means 44 +
            // 256 = 300 characters.
            f.length += 256 * f.decimals;  // long character field
            f.decimals = 0;
        }
        if (f.length == 0) {
            error = "field " + f.name + " has length 0";
            return false;
        }
        h.offsets.push_back(offset);
        offset += static_cast<std::uint32_t>(f.length);
        h.fields.push_back(std::move(f));
        pos += kDescriptorSize;
    }
    if (h.fields.empty()) {
        error = "table without fields";
        return false;
    }
    // offset started at 1 and grew by each field's length, so it is now the record length the
    // fields call for. Field and key reads cut the record at these offsets and depend on the
    // match.
    if (offset != h.record_length) {
        error = "record length does not match the fields";
        return false;
    }
    // Computed in 64 bits, since count times length can exceed 32. Bytes past the counted records
    // are allowed here; repair() looks at them later.
    if (static_cast<std::uint64_t>(h.header_length) +
            static_cast<std::uint64_t>(h.record_count) * h.record_length >
        file_size) {
        error = "record count runs past the end of the file";
        return false;
    }
    out = std::move(h);
    return true;
}

// The counterpart of parse_table_header(). header_length must already leave room for the
// descriptors. Bytes not set here stay zero, which is why save() copies only the fixed front part
// over an existing file.
std::string encode_table_header(const TableHeader& h) {
    std::string out(h.header_length, '\0');
    unsigned char* b = bytes(out);
    b[0] = h.version;
    b[1] = static_cast<unsigned char>(std::clamp(h.year - 1900, 0, 255));
    b[2] = static_cast<unsigned char>(h.month);
    b[3] = static_cast<unsigned char>(h.day);
    put_le32(b + 4, h.record_count);
    put_le16(b + 8, h.header_length);
    put_le16(b + 10, h.record_length);
    b[28] = h.flags;
    b[29] = h.code_page;
    std::size_t pos = kTableHeaderSize;
    const bool fox = h.version == 0xF5;
    for (std::size_t i = 0; i < h.fields.size(); ++i) {
        unsigned char* d = b + pos;
        const Field& f = h.fields[i];
        std::memcpy(d, f.name.data(), std::min<std::size_t>(f.name.size(), 10));
        d[11] = static_cast<unsigned char>(f.type);
        if (fox) put_le32(d + 12, h.offsets[i]);
        // A character length above 255 is spread over two bytes: 300 becomes 44 here and 1 in the
        // decimals byte.
        d[16] = static_cast<unsigned char>(f.length & 0xFF);
        d[17] = static_cast<unsigned char>(f.type == 'C' ? f.length >> 8 : f.decimals);
        pos += kDescriptorSize;
    }
    if (pos < out.size()) out[pos] = kDescriptorEnd;
    return out;
}

}  // namespace detail

using namespace detail;

namespace {

// Appended bytes kept before they are written. Each time they are, the table
// is saved whole (records, index pages, then the header's count), so a run
// that is killed leaves at most this much past what the header counts. Keys
// arrive in any order, so a save writes most leaves of a large index again:
// 16 MB between saves instead of 4 wrote half the index bytes (a folder of
// 400 MB of claims into one table: 619 MB instead of 1,234).
constexpr std::size_t kTailLimit = 16 << 20;

Status closed_table() {
    return Status(StatusKind::BadArgument, "table is closed");
}

// Changes only a to z, so bytes above 127 keep their value in any code page. Field, tag and order
// names are compared through it, which makes them case-insensitive.
std::string upper(std::string_view s) {
    std::string u(s);
    for (char& c : u)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return u;
}

std::string trim_blanks(std::string_view s) {
    std::size_t a = s.find_first_not_of(" \t");
    if (a == std::string_view::npos) return {};
    std::size_t e = s.find_last_not_of(" \t");
    return std::string(s.substr(a, e - a + 1));
}

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// A decimal number as a numeric field stores it: rounded half up to
// `decimals`, right-aligned in `width`. Empty when it is not a number or
// does not fit.
std::string format_number(std::string_view text, int width, int decimals) {
    // Works on the digits as text, so no binary rounding creeps in. "-2.345" with 2 decimals has
    // the digits 234 and a first dropped digit of 5, which makes 235 and gives -2.35, padded on
    // the left to the width. The sign is kept apart, so negative numbers round away from zero.
    std::string t = trim_blanks(text);
    bool negative = false;
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) negative = t[i++] == '-';
    std::size_t dot = t.find('.', i);
    std::string whole(t.substr(i, dot == std::string::npos ? std::string::npos : dot - i));
    std::string frac = dot == std::string::npos ? std::string() : t.substr(dot + 1);
    if (whole.empty() && frac.empty()) return {};
    if ((!whole.empty() && !all_digits(whole)) || (!frac.empty() && !all_digits(frac))) return {};
    std::string digits = (whole.empty() ? "0" : whole);
    const std::size_t d = static_cast<std::size_t>(decimals);
    bool round_up = frac.size() > d && frac[d] >= '5';
    frac.resize(d, '0');
    digits += frac;
    if (round_up) {
        std::size_t k = digits.size();
        // The carry runs left through nines: 9.995 with 2 decimals is 999, which becomes 000 and
        // then 1000, read back as 10.00.
        while (k > 0) {
            --k;
            if (digits[k] == '9') {
                digits[k] = '0';
                if (k == 0) digits.insert(digits.begin(), '1');
            } else {
                ++digits[k];
                break;
            }
        }
    }
    std::string int_part = digits.substr(0, digits.size() - d);
    std::string frac_part = digits.substr(digits.size() - d);
    std::size_t nz = int_part.find_first_not_of('0');
    int_part = nz == std::string::npos ? "0" : int_part.substr(nz);
    // A value that rounds to zero loses its minus: -0.004 with 2 decimals becomes 0.00.
    bool zero = int_part == "0" && frac_part.find_first_not_of('0') == std::string::npos;
    std::string out = (negative && !zero ? "-" : "") + int_part;
    if (d > 0) out += "." + frac_part;
    if (out.size() > static_cast<std::size_t>(width)) return {};
    return std::string(static_cast<std::size_t>(width) - out.size(), ' ') + out;
}

void today(TableHeader& h) {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    h.year = tm.tm_year + 1900;
    h.month = tm.tm_mon + 1;
    h.day = tm.tm_mday;
}

// Tries the possible names in turn. When none exists the first is returned, and create() makes the
// new memo file under it.
std::string memo_path(const std::string& table_path, MemoKind kind) {
    std::string ext = kind == MemoKind::Fpt ? ".fpt" : ".dbt";
    std::string first = index_path_for(table_path, {}, ext);
    if (std::filesystem::exists(first)) return first;
    std::string other = index_path_for(table_path, {}, upper(ext));
    if (std::filesystem::exists(other)) return other;
    std::string lower = std::filesystem::path(table_path).replace_extension(ext).string();
    return std::filesystem::exists(lower) ? lower : first;
}

// equivalent() sees through links and different spellings but needs files that exist; otherwise
// the normalised paths are compared.
bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    if (std::filesystem::equivalent(a, b, ec)) return true;
    return std::filesystem::path(a).lexically_normal() ==
           std::filesystem::path(b).lexically_normal();
}

}  // namespace

// The open table behind Table. One record at a time lives in rec_; changes stay there until
// commit() stores it and updates the index orders, and each move to another record commits first.
// Records up to disk_count_ are in the file and later ones in tail_, while saved_count_ is what
// the header on disk counts, so between calls saved_count_ <= disk_count_ <= count_.
class Table::Impl {
  public:
    // file and order point into objects that indexes_ owns, so orders_ must be built anew whenever
    // indexes_ loses or replaces an entry. field is -1 when the key expression is not the name of
    // a field.
    struct Order {
        IndexFile* file = nullptr;
        KeyOrder* order = nullptr;
        int field = -1;
        bool maintainable = false;
    };

    std::string path_;
    Access access_ = Access::Exclusive;
    File dbf_;
    TableHeader h_;
    std::unique_ptr<MemoFile> memo_;
    std::vector<std::unique_ptr<IndexFile>> indexes_;
    std::vector<Order> orders_;
    int current_ = -1;
    std::string read_only_;      // why the table takes no change (access, format)
    std::string index_trouble_;  // an index that should be kept but could not be opened

    std::uint32_t count_ = 0;        // records, appended ones included
    std::uint32_t disk_count_ = 0;   // records written to the file
    std::uint32_t saved_count_ = 0;  // records the header on disk counts
    LargeText tail_;                 // records disk_count_ + 1 .. count_
    Status failure_;                 // a save that failed: the table takes no more changes
    std::string repair_note_;        // what opening the table mended

    // The record held in rec_; one past count_ means the end of the table, where rec_ holds
    // blanks.
    std::uint32_t recno_ = 1;
    std::string rec_;
    std::string rec_orig_;  // as last stored, to see which keys changed
    bool rec_dirty_ = false;
    bool rec_new_ = false;  // appended, not yet in the indexes
    bool rec_set_ = false;  // a field was set since the record was appended
    // The entry of the current order that skip() goes on from; empty when there is none or its key
    // is not known.
    std::optional<IndexEntry> order_pos_;
    bool header_dirty_ = false;
    std::set<std::uint32_t> locks_;

    std::uint32_t reclen() const { return h_.record_length; }
    bool at_eof() const { return recno_ > count_; }
    // Record numbers start at 1: with a header of 97 bytes and records of 20, record 3 starts at
    // 137. For count_ + 1 it gives the place of the end-of-file byte.
    std::uint64_t record_offset(std::uint32_t r) const {
        return h_.header_length + static_cast<std::uint64_t>(r - 1) * reclen();
    }

    Status init(File file, TableHeader header, Access access, const OpenOptions& options);
    void attach(IndexFile& file);
    // BadArgument for an order whose keys seek() cannot build: descending,
    // or on a field that is not a character field.
    Status usable_as_order(const Order& o) const;
    // BadArgument when the table takes no change at all.
    Status refusal() const;
    Status writable_check(bool needs_lock) const;
    Status read_record(std::uint32_t r, std::string& out) const;
    Status store_record();
    Status flush_tail();
    // Exclusive use: writes the appended records, the index pages and the
    // header, in that order, after reserving the room they need. A failure
    // puts the table back to its last save (abandon()).
    Status save();
    Status abandon(const Status& why);
    // Exclusive use: the records past the header's count that a killed run
    // left complete are counted and indexed; a cut last record is dropped.
    Status repair();
    Status commit();
    Status load(std::uint32_t r);
    std::string key_of(const std::string& rec, const Order& o) const;
    Status position_on(const std::optional<IndexEntry>& entry);
    Status fill(IndexFile& file);
    Status flush();
    std::uint64_t lock_offset(std::uint32_t r) const;
    int find_field(std::string_view name) const;
    // Writes `value` into field `fi` of rec_ as set() stores it; a refused
    // value leaves the field as it was. `blank`: the field holds blanks (a
    // new record), so a text value needs no padding.
    Status put_field(std::size_t fi, std::string_view value, bool blank = false);
};

int Table::Impl::find_field(std::string_view name) const {
    const std::string want = upper(trim_blanks(name));
    for (std::size_t i = 0; i < h_.fields.size(); ++i)
        if (upper(h_.fields[i].name) == want) return static_cast<int>(i);
    return -1;
}

// Adds every order of the file, usable or not; refusal() later blocks changes if one cannot be
// maintained. Maintaining needs a key that is one character field and an ascending order that
// takes in every record, which rules out unique and conditional orders.
void Table::Impl::attach(IndexFile& file) {
    for (std::size_t i = 0; i < file.order_count(); ++i) {
        KeyOrder& o = file.order(i);
        Order entry{&file, &o, find_field(o.info().expression), false};
        const OrderInfo& s = o.info();
        entry.maintainable = entry.field >= 0 && h_.fields[entry.field].type == 'C' && !s.unique &&
                             !s.descending && !s.has_for;
        orders_.push_back(entry);
    }
}

// The index asked for is attached before the structural one, so its orders stand at the front of
// orders_ and current_ can be counted from 0. Repair waits until all indexes are attached, because
// it adds missing keys to them.
Status Table::Impl::init(File file, TableHeader header, Access access, const OpenOptions& options) {
    dbf_ = std::move(file);
    h_ = std::move(header);
    access_ = access;
    count_ = disk_count_ = h_.record_count;
    if (access == Access::ReadOnly) read_only_ = path_ + ": opened read-only";
    if (is_visual_foxpro(h_.version)) read_only_ = path_ + ": Visual FoxPro tables are read only";

    const MemoKind memo = memo_kind_of(h_.version, h_.flags);
    if (memo != MemoKind::None) {
        auto m = open_memo(memo_path(path_, memo), memo, h_.version, access);
        if (!m.ok()) return m.status();
        memo_ = std::move(*m);
    }

    std::string requested;
    if (options.index != IndexKind::None) {
        requested = index_path_for(path_, options.index_path,
                                   options.index == IndexKind::Ntx ? ".ntx" : ".cdx");
        auto idx = options.index == IndexKind::Ntx ? open_ntx(requested, access)
                                                   : open_cdx(requested, access);
        if (!idx.ok()) return idx.status();
        indexes_.push_back(std::move(*idx));
        indexes_.back()->set_page_limit(options.index_page_limit);
        attach(*indexes_.back());
    }
    if (h_.flags & 0x01) {
        std::string structural = index_path_for(path_, {}, ".cdx");
        if (!std::filesystem::exists(structural))
            structural = std::filesystem::path(path_).replace_extension(".cdx").string();
        // A structural index that is also the one asked for must not be opened twice: two objects
        // would each hold their own pages of one file.
        if (std::filesystem::exists(structural) &&
            (requested.empty() || !same_file(requested, structural))) {
            auto idx = open_cdx(structural, access);
            if (!idx.ok()) {
                // A failure here does not stop reading: the message is kept and refusal() turns
                // down changes, since this index could not follow them. A locked index is reported
                // at once instead.
                if (idx.status().kind() == StatusKind::Locked) return idx.status();
                index_trouble_ = idx.status().message();
            } else {
                indexes_.push_back(std::move(*idx));
                indexes_.back()->set_page_limit(options.index_page_limit);
                attach(*indexes_.back());
            }
        }
    }
    if (options.index != IndexKind::None) {
        const std::size_t n = indexes_.front()->order_count();
        current_ = 0;
        if (options.index == IndexKind::Cdx && !options.tag.empty()) {
            current_ = -1;
            for (std::size_t i = 0; i < n; ++i)
                if (upper(orders_[i].order->info().name) == upper(options.tag))
                    current_ = static_cast<int>(i);
            if (current_ < 0)
                return Status(StatusKind::NotFound, requested + ": no tag " + options.tag);
        }
        if (Status s = usable_as_order(orders_[static_cast<std::size_t>(current_)]); !s.ok())
            return s;
    }
    saved_count_ = count_;
    rec_.assign(reclen(), ' ');
    if (access == Access::Exclusive && refusal().ok()) {
        if (Status s = repair(); !s.ok()) return s;
    }
    Status s = load(1);
    if (!s.ok()) return s;
    // No entry sorts below a key of zero bytes with record 0, so the lower bound is the first
    // entry. An empty index leaves the table at its end.
    if (current_ >= 0) {
        // Start on the first record in key order.
        auto first = orders_[static_cast<std::size_t>(current_)].order->lower_bound(
            std::string(static_cast<std::size_t>(
                            orders_[static_cast<std::size_t>(current_)].order->info().key_length),
                        '\0'),
            0);
        if (!first.ok()) return first.status();
        return position_on(*first);
    }
    return {};
}

// An order whose expression is not a field name is let through: go_top() and seek() need only the
// entries of the index itself.
Status Table::Impl::usable_as_order(const Order& o) const {
    if (o.order->info().descending)
        return bad_argument(o.file->path() + ": descending orders are not supported");
    if (o.field >= 0 && h_.fields[static_cast<std::size_t>(o.field)].type != 'C')
        return bad_argument(o.file->path() + ": only orders on character fields are supported");
    return {};
}

// Returns the first reason found, a failed save ahead of the rest. One order that cannot be
// maintained is enough to refuse every change, because that index would fall out of step with the
// records.
Status Table::Impl::refusal() const {
    if (!failure_.ok()) return failure_;
    if (!read_only_.empty()) return bad_argument(read_only_);
    if (!index_trouble_.empty()) return bad_argument(index_trouble_);
    for (const Order& o : orders_)
        if (!o.maintainable)
            return bad_argument(o.file->path() + ": index order \"" + o.order->info().expression +
                                "\" cannot be kept up to date by this engine");
    for (const auto& idx : indexes_)
        if (idx->broken()) return corrupt(idx->path(), "index damaged; no change is written");
    return {};
}

Status Table::Impl::writable_check(bool needs_lock) const {
    if (Status s = refusal(); !s.ok()) return s;
    if (at_eof()) return bad_argument(path_ + ": no current record");
    // In shared use the current record must be locked with lock_record() first, because commit()
    // writes it straight into the file others use.
    if (access_ == Access::Shared && needs_lock && !locks_.count(recno_))
        return bad_argument(path_ + ": record " + std::to_string(recno_) + " is not locked");
    return {};
}

// With 100 records on disk, record 103 is the third in tail_ and starts at 2 * reclen(). The
// caller must have checked that r lies between 1 and count_.
Status Table::Impl::read_record(std::uint32_t r, std::string& out) const {
    out.resize(reclen());
    if (r > disk_count_) {
        std::size_t at = static_cast<std::size_t>(r - disk_count_ - 1) * reclen();
        out.assign(tail_.data() + at, reclen());
        return {};
    }
    return dbf_.read(record_offset(r), out.data(), reclen());
}

// A record still in tail_ is changed only in memory; an older one is written in place at once,
// ahead of its index entries.
Status Table::Impl::store_record() {
    if (recno_ > disk_count_) {
        std::size_t at = static_cast<std::size_t>(recno_ - disk_count_ - 1) * reclen();
        tail_.replace(at, reclen(), rec_.data(), rec_.size());
        return {};
    }
    return dbf_.write(record_offset(recno_), rec_.data(), rec_.size());
}

Status Table::Impl::flush_tail() {
    if (tail_.empty()) return {};
    tail_ += kFileEnd;  // the file ends right after the records, in the same write
    Status s = dbf_.write(record_offset(disk_count_ + 1), tail_.data(), tail_.size());
    // Taken off again whether or not the write worked, so tail_ holds whole records only and its
    // size divides evenly by the record length.
    tail_.pop_back();
    if (!s.ok()) return s;
    disk_count_ += static_cast<std::uint32_t>(tail_.size() / reclen());
    tail_.clear();
    return {};
}

// Each step runs only if all before it succeeded. With the header last, a run killed midway leaves
// a count that covers only records already written, and repair() picks up the others at the next
// exclusive open.
Status Table::Impl::save() {
    if (!failure_.ok()) return failure_;
    Status s = dbf_.reserve(record_offset(count_ + 1) + 1);
    for (auto& idx : indexes_)
        if (s.ok()) s = idx->reserve();
    if (s.ok()) s = flush_tail();
    if (s.ok() && memo_) s = memo_->flush();
    for (auto& idx : indexes_)
        if (s.ok()) s = idx->flush();
    if (s.ok() && header_dirty_) {
        h_.record_count = count_;
        today(h_);
        // The field descriptors behind the fixed part do not change and are left as they are in
        // the file.
        std::string head = encode_table_header(h_).substr(0, kTableHeaderSize);
        s = dbf_.write(0, head.data(), head.size());
        const char end = kFileEnd;
        // flush_tail() has already written this byte after appended records, but after pack() or a
        // repair tail_ is empty and it is written only here.
        if (s.ok()) s = dbf_.write(record_offset(count_ + 1), &end, 1);
        if (s.ok()) header_dirty_ = false;
    }
    if (!s.ok()) return abandon(s);
    saved_count_ = count_;
    return {};
}

Status Table::Impl::abandon(const Status& why) {
    // Back to what the header on disk counts; the index files were not
    // touched when the room for them could not be reserved.
    (void)dbf_.truncate(record_offset(saved_count_ + 1));
    const char end = kFileEnd;
    (void)dbf_.write(record_offset(saved_count_ + 1), &end, 1);
    // Memory follows the file: appended records the header does not count are gone and the table
    // stands at its end. failure_ stays set, so save() and refusal() answer with it from here on.
    count_ = disk_count_ = saved_count_;
    tail_.clear();
    rec_dirty_ = rec_new_ = header_dirty_ = false;
    recno_ = count_ + 1;
    rec_.assign(reclen(), ' ');
    order_pos_.reset();
    failure_ = Status(why.kind(), why.message() + "; the table keeps its " +
                                      std::to_string(saved_count_) + " records saved before");
    return failure_;
}

Status Table::Impl::repair() {
    // If the header counts 100 records of 50 bytes and 170 more bytes follow that begin like
    // records, three whole ones fit: the count becomes 103 and the last 20 bytes are cut off.
    const std::uint64_t start = record_offset(count_ + 1);
    const std::uint64_t size = dbf_.size();
    unsigned char flag = 0;
    // Only bytes that begin like a record are mended; an end-of-file byte or
    // another program's padding stays as it is.
    if (size <= start || !dbf_.read(start, &flag, 1).ok() || (flag != ' ' && flag != '*'))
        return {};
    const std::uint32_t counted = count_;
    std::string rec(reclen(), ' ');
    std::uint32_t found = 0;
    while (start + static_cast<std::uint64_t>(found + 1) * reclen() <= size) {
        if (Status s = dbf_.read(record_offset(counted + found + 1), rec.data(), rec.size());
            !s.ok())
            return s;
        // Any other first byte ends the run, for instance the end-of-file byte after the last
        // record.
        if (rec[0] != ' ' && rec[0] != '*') break;
        ++found;
        // The save that wrote it may have stopped before its index pages.
        for (const Order& o : orders_) {
            if (!o.maintainable) continue;
            const std::string key = key_of(rec, o);
            // If the earlier save got as far as this key, lower_bound() returns the very entry and
            // it is not added again.
            auto at = o.order->lower_bound(key, counted + found);
            if (!at.ok()) return at.status();
            if (*at && (*at)->key == key && (*at)->record == counted + found) continue;
            if (Status s = o.order->insert(key, counted + found); !s.ok()) return s;
        }
        count_ = disk_count_ = counted + found;
    }
    const std::uint64_t end = record_offset(count_ + 1);
    const bool cut = end < size;
    repair_note_ = "the header counted " + std::to_string(counted) + " records, the file holds " +
                   std::to_string(count_) + (cut ? "; a cut last record was dropped" : "");
    if (Status s = dbf_.truncate(end); !s.ok()) return s;
    header_dirty_ = true;
    return save();
}

// Takes the field's leading bytes, cut to the key length or padded with blanks: a 5-character
// field under an 8-byte key gets 3 blanks. The min() keeps a longer key from running into the next
// field.
std::string Table::Impl::key_of(const std::string& rec, const Order& o) const {
    const std::size_t kl = static_cast<std::size_t>(o.order->info().key_length);
    const std::size_t len =
        static_cast<std::size_t>(h_.fields[static_cast<std::size_t>(o.field)].length);
    std::string key = rec.substr(h_.offsets[static_cast<std::size_t>(o.field)], std::min(kl, len));
    key.resize(kl, ' ');
    return key;
}

// Stores rec_ and brings each order in line with it. A new record only needs its keys inserted; an
// older one has its key exchanged if it differs from the one in rec_orig_. After an error the
// remaining orders are still updated and the first error is returned. The record then counts as
// clean, so the same change is not tried again.
Status Table::Impl::commit() {
    if (!rec_dirty_) return {};
    Status result = store_record();
    for (std::size_t i = 0; i < orders_.size(); ++i) {
        const Order& o = orders_[i];
        if (!o.maintainable) continue;
        std::string now = key_of(rec_, o);
        Status s;
        if (rec_new_) {
            s = o.order->insert(now, recno_);
        } else {
            std::string before = key_of(rec_orig_, o);
            if (before != now) {
                s = o.order->remove(before, recno_);
                // An old key that is missing does not stop the new one from going in.
                if (s.ok() || s.kind() == StatusKind::NotFound) s = o.order->insert(now, recno_);
            }
        }
        // A changed key moves the record within the order, so skip() must go on from its new
        // place.
        if (static_cast<int>(i) == current_) order_pos_ = IndexEntry{std::move(now), recno_};
        if (result.ok() && !s.ok()) result = s;
    }
    rec_orig_ = rec_;
    rec_dirty_ = false;
    rec_new_ = false;
    header_dirty_ = true;
    if (!result.ok()) return result;
    // Others may read the index as soon as the record's lock is given up, so in shared use the
    // pages are written now.
    if (access_ == Access::Shared) {
        for (auto& idx : indexes_)
            if (Status s = idx->flush(); !s.ok()) return s;
    }
    // Checked after the keys are in, so that the save covers the record and its index entries.
    // With records of 200 bytes the limit of 16,777,216 is reached at the 83,887th.
    if (tail_.size() >= kTailLimit) return save();
    return {};
}

// Overwrites rec_ without storing it, so callers commit() first. A number out of range is no error
// but means the end of the table: load(0) is how other methods go there, and load(1) ends there
// when the table is empty.
Status Table::Impl::load(std::uint32_t r) {
    if (r < 1 || r > count_) {
        recno_ = count_ + 1;
        rec_.assign(reclen(), ' ');
        rec_orig_ = rec_;
        order_pos_.reset();
        return {};
    }
    if (Status s = read_record(r, rec_); !s.ok()) return s;
    rec_orig_ = rec_;
    recno_ = r;
    if (current_ >= 0) {
        const Order& o = orders_[static_cast<std::size_t>(current_)];
        // The place in the order is worked out from the record, without a search. If the key is
        // not a field it stays unknown until position_on() takes it from an index entry.
        if (o.field >= 0)
            order_pos_ = IndexEntry{key_of(rec_, o), r};
        else
            order_pos_.reset();
    }
    return {};
}

Status Table::Impl::position_on(const std::optional<IndexEntry>& entry) {
    if (!entry) return load(0);
    // Must be caught before load(), which would take such a number for the end of the table and
    // hide the damage.
    if (entry->record < 1 || entry->record > count_)
        return corrupt(orders_[static_cast<std::size_t>(current_)].file->path(),
                       "index points past the last record");
    if (Status s = load(entry->record); !s.ok()) return s;
    // The index's own entry replaces the place load() worked out, so skip() follows the index even
    // where its key differs from the record.
    order_pos_ = entry;
    return {};
}

// Enters every record, deleted ones included, into a new index. tail_ is written first because the
// records are read back from the file, in chunks of about 1 MB. The keys of all records are in
// memory at once: a million 20-byte keys take 20 MB.
Status Table::Impl::fill(IndexFile& file) {
    if (Status s = flush_tail(); !s.ok()) return s;
    const std::uint32_t per_chunk = std::max<std::uint32_t>(1, (1u << 20) / reclen());
    std::string chunk;
    for (std::size_t oi = 0; oi < file.order_count(); ++oi) {
        KeyOrder& order = file.order(oi);
        const int field = find_field(order.info().expression);
        if (field < 0) return bad_argument("no field " + order.info().expression);
        Order o{&file, &order, field, true};
        const std::size_t kl = static_cast<std::size_t>(order.info().key_length);
        std::string keys;
        keys.reserve(static_cast<std::size_t>(count_) * kl);
        std::string rec;
        for (std::uint32_t r = 1; r <= count_; r += per_chunk) {
            const std::uint32_t n = std::min(per_chunk, count_ - r + 1);
            chunk.resize(static_cast<std::size_t>(n) * reclen());
            if (Status s = dbf_.read(record_offset(r), chunk.data(), chunk.size()); !s.ok())
                return s;
            for (std::uint32_t k = 0; k < n; ++k) {
                rec.assign(chunk, static_cast<std::size_t>(k) * reclen(), reclen());
                keys += key_of(rec, o);
            }
        }
        std::vector<std::uint32_t> sorted(count_);
        std::iota(sorted.begin(), sorted.end(), 0u);
        // Entries inserted in ascending order go to the end of the last leaf, where an NTX split
        // leaves the left page nearly full. Equal keys follow by record number. The positions
        // sorted here count from 0, hence i + 1 as the record number.
        std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
            int c = std::string_view(keys)
                        .substr(a * kl, kl)
                        .compare(std::string_view(keys).substr(b * kl, kl));
            return c != 0 ? c < 0 : a < b;
        });
        for (std::uint32_t i : sorted)
            if (Status s = order.insert(std::string_view(keys).substr(i * kl, kl), i + 1); !s.ok())
                return s;
    }
    return file.flush();
}

Status Table::Impl::flush() {
    // An error here does not keep an exclusive table from being saved, but it is the one reported.
    Status result = commit();
    if (access_ == Access::ReadOnly) return result;
    if (access_ == Access::Exclusive) {
        Status saved = save();
        return result.ok() ? saved : result;
    }
    // A shared table's header and end belong to whoever appends; they are left alone.
    auto keep = [&](Status s) {
        if (result.ok() && !s.ok()) result = std::move(s);
    };
    // Each step runs even after an error; keep() holds on to the first one.
    keep(flush_tail());
    if (memo_) keep(memo_->flush());
    for (auto& idx : indexes_) keep(idx->flush());
    return result;
}

// Gives the byte of the table file whose lock stands for the record, so programs sharing the table
// must agree on it. With a CDX index open, or a FoxPro version byte, record 5 is 0x7FFFFFF9,
// counted down from 0x7FFFFFFE; otherwise it is 1000000005.
std::uint64_t Table::Impl::lock_offset(std::uint32_t r) const {
    bool cdx = h_.version == 0xF5 || is_visual_foxpro(h_.version);
    for (const auto& idx : indexes_) cdx = cdx || idx->kind() == IndexKind::Cdx;
    return cdx ? 0x7FFFFFFEull - r : 1000000000ull + r;
}

// --- Table

Table::Table(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
Table::Table(Table&&) noexcept = default;
// The table held so far is saved and closed first. An error from that is dropped, here as in the
// destructor, so a caller who needs it must call close().
Table& Table::operator=(Table&& other) noexcept {
    if (this != &other) {
        if (impl_) (void)close();
        impl_ = std::move(other.impl_);
    }
    return *this;
}
Table::~Table() {
    if (impl_) (void)close();
}

Result<Table> Table::open(const std::string& path, const OpenOptions& options) {
    auto file = File::open(path, options.access);
    if (!file.ok()) return file.status();
    const std::uint64_t size = file->size();
    if (size < kTableHeaderSize) return corrupt(path, "table header truncated");
    unsigned char first[kTableHeaderSize];
    if (Status s = file->read(0, first, sizeof first); !s.ok()) return s;
    const std::uint32_t header_length = le16(first + 8);
    if (header_length > size) return corrupt(path, "header length past the end of the file");
    // Never shorter than the fixed part, even when the header length claims less, because
    // parse_table_header() reads that part first.
    std::string head(std::max<std::size_t>(header_length, kTableHeaderSize), '\0');
    if (Status s = file->read(0, head.data(), head.size()); !s.ok()) return s;
    TableHeader header;
    std::string error;
    if (!parse_table_header(head, size, header, error)) return corrupt(path, error);
    auto impl = std::make_unique<Impl>();
    impl->path_ = path;
    if (Status s = impl->init(std::move(*file), std::move(header), options.access, options);
        !s.ok())
        return s;
    return Table(std::move(impl));
}

Result<Table> Table::create(const std::string& path, const std::vector<Field>& fields,
                            const CreateOptions& options) {
    if (fields.empty()) return bad_argument("a table needs a field");
    if (fields.size() > 2046) return bad_argument("too many fields");
    TableHeader h;
    bool has_memo = false;
    std::uint32_t offset = 1;
    // Names are stored in upper case, and one over 10 bytes is refused, not cut. offset ends as
    // the record length: 1 for the deletion flag plus all field lengths.
    for (const Field& in : fields) {
        Field f = in;
        f.name = upper(trim_blanks(f.name));
        f.type = upper(std::string(1, f.type))[0];
        if (f.name.empty() || f.name.size() > 10 || f.name.find('\0') != std::string::npos)
            return bad_argument("field name \"" + in.name + "\" must be 1 to 10 characters");
        bool ok = false;
        switch (f.type) {
            case 'C':
                ok = f.length >= 1 && f.length <= 255 && f.decimals == 0;
                break;
            case 'N':
            case 'F':
                // Decimals need two more places, for a digit and the point: length 5 allows up to
                // 3, as in 9.999.
                ok = f.length >= 1 && f.length <= 20 && f.decimals >= 0 &&
                     (f.decimals == 0 || f.decimals <= f.length - 2);
                break;
            case 'D':
                ok = f.length == 8 && f.decimals == 0;
                break;
            case 'L':
                ok = f.length == 1 && f.decimals == 0;
                break;
            case 'M':
                ok = f.length == 10 && f.decimals == 0;
                has_memo = true;
                break;
            default:
                break;
        }
        if (!ok)
            return bad_argument("field " + f.name + ": type " + std::string(1, f.type) +
                                " with length " + std::to_string(f.length) + " and decimals " +
                                std::to_string(f.decimals) + " is not supported");
        h.offsets.push_back(offset);
        offset += static_cast<std::uint32_t>(f.length);
        h.fields.push_back(std::move(f));
    }
    if (offset > 0xFFFF) return bad_argument("record longer than 65535 bytes");
    // Without an M field no memo file is made, whatever the options ask for; with one, DBT is used
    // unless FPT is requested.
    const MemoKind memo =
        has_memo ? (options.memo == MemoKind::Fpt ? MemoKind::Fpt : MemoKind::Dbt) : MemoKind::None;
    h.version = memo == MemoKind::Dbt ? 0x83 : memo == MemoKind::Fpt ? 0xF5 : 0x03;
    h.record_length = offset;
    // The extra byte is for the mark that ends the field list.
    h.header_length =
        static_cast<std::uint32_t>(kTableHeaderSize + kDescriptorSize * fields.size() + 1);
    h.code_page = options.code_page;
    today(h);
    auto file = File::create(path);
    if (!file.ok()) return file.status();
    std::string image = encode_table_header(h);
    image += kFileEnd;
    if (Status s = file->write(0, image.data(), image.size()); !s.ok()) return s;
    // The memo file must exist before init() runs, which opens the one the version byte calls for.
    if (memo != MemoKind::None) {
        auto m = create_memo(memo_path(path, memo), memo);
        if (!m.ok()) return m.status();
    }
    auto impl = std::make_unique<Impl>();
    impl->path_ = path;
    if (Status s = impl->init(std::move(*file), std::move(h), Access::Exclusive, {}); !s.ok())
        return s;
    return Table(std::move(impl));
}

const std::string& Table::path() const {
    static const std::string none;
    return impl_ ? impl_->path_ : none;
}

TableInfo Table::info() const {
    TableInfo t;
    if (!impl_) return t;
    const TableHeader& h = impl_->h_;
    t.version = h.version;
    t.code_page = h.code_page;
    t.year = h.year;
    t.month = h.month;
    t.day = h.day;
    t.structural_cdx = (h.flags & 0x01) != 0;
    t.memo = memo_kind_of(h.version, h.flags);
    t.header_length = static_cast<int>(h.header_length);
    t.record_length = static_cast<int>(h.record_length);
    return t;
}

const std::vector<Field>& Table::fields() const {
    static const std::vector<Field> none;
    return impl_ ? impl_->h_.fields : none;
}

int Table::field_index(std::string_view name) const {
    return impl_ ? impl_->find_field(name) : -1;
}

std::uint32_t Table::record_count() const {
    return impl_ ? impl_->count_ : 0;
}
// Lags behind record_count() while appended records wait for the next save.
std::uint32_t Table::saved_record_count() const {
    return impl_ ? impl_->saved_count_ : 0;
}
const std::string& Table::repair_note() const {
    static const std::string none;
    return impl_ ? impl_->repair_note_ : none;
}
std::uint32_t Table::record_number() const {
    return impl_ ? impl_->recno_ : 0;
}
bool Table::eof() const {
    return !impl_ || impl_->at_eof();
}

// The current record is stored before the number is checked, so even a refused move commits it;
// the position then stays where it was.
Status Table::go_to(std::uint32_t record) {
    if (!impl_) return closed_table();
    if (Status s = impl_->commit(); !s.ok()) return s;
    if (record < 1 || record > impl_->count_)
        return bad_argument(impl_->path_ + ": no record " + std::to_string(record));
    return impl_->load(record);
}

Status Table::go_top() {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (Status s = t.commit(); !s.ok()) return s;
    if (t.current_ < 0) return t.load(1);
    KeyOrder& o = *t.orders_[static_cast<std::size_t>(t.current_)].order;
    auto first = o.lower_bound(std::string(static_cast<std::size_t>(o.info().key_length), '\0'), 0);
    if (!first.ok()) return first.status();
    return t.position_on(*first);
}

Status Table::skip() {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (Status s = t.commit(); !s.ok()) return s;
    if (t.at_eof()) return {};
    if (t.current_ < 0) return t.load(t.recno_ + 1);
    const auto& order = t.orders_[static_cast<std::size_t>(t.current_)];
    if (!t.order_pos_) return bad_argument(t.path_ + ": the order's key is not a field");
    const IndexEntry here = *t.order_pos_;
    // Adding 1 would wrap to 0 and start the same key over.
    if (here.record == 0xFFFFFFFFu) return t.load(0);
    // The next entry is the lowest one above the present pair. With (A,3), (A,7), (B,1): from
    // (A,3) the search for (A,4) finds (A,7), and from there (A,8) finds (B,1). Searching from the
    // root each time works even after a commit has reshaped the pages.
    auto next = order.order->lower_bound(here.key, here.record + 1);
    if (!next.ok()) return next.status();
    // Going back to an entry already passed would let a caller's skip loop run for ever.
    if (*next && compare_entry((*next)->key, (*next)->record, here.key, here.record) <= 0)
        return corrupt(order.file->path(), "index keys out of order");
    return t.position_on(*next);
}

std::vector<std::string> Table::orders() const {
    std::vector<std::string> names;
    if (!impl_) return names;
    // NTX orders go by their key expression, others by tag name. The list runs parallel to
    // orders_, and set_order() uses a position in one as the position in the other.
    for (const auto& o : impl_->orders_)
        names.push_back(o.file->kind() == IndexKind::Ntx ? o.order->info().expression
                                                         : o.order->info().name);
    return names;
}

Status Table::set_order(std::string_view name) {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (Status s = t.commit(); !s.ok()) return s;
    const std::vector<std::string> names = orders();
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (upper(names[i]) != upper(trim_blanks(name))) continue;
        if (Status s = t.usable_as_order(t.orders_[i]); !s.ok()) return s;
        t.current_ = static_cast<int>(i);
        // The record stays the same; loading it again works out its place in the new order.
        return t.at_eof() ? Status() : t.load(t.recno_);
    }
    return Status(StatusKind::NotFound, t.path_ + ": no order " + std::string(name));
}

// Returns whether the whole key matched. The value is cut or padded with blanks to the key length,
// and record 0 makes the search stop at the first record with that key. On a miss, Exact goes to
// the end of the table; otherwise the next higher key becomes current, so "SMI" may land on SMITH.
Result<bool> Table::seek(std::string_view value, SeekMode mode) {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (t.current_ < 0) return bad_argument(t.path_ + ": no index order to seek in");
    if (Status s = t.commit(); !s.ok()) return s;
    KeyOrder& o = *t.orders_[static_cast<std::size_t>(t.current_)].order;
    std::string key(value.substr(0, static_cast<std::size_t>(o.info().key_length)));
    key.resize(static_cast<std::size_t>(o.info().key_length), ' ');
    auto found = o.lower_bound(key, 0);
    if (!found.ok()) return found.status();
    const bool equal = *found && (*found)->key == key;
    if (mode == SeekMode::Exact && !equal) {
        if (Status s = t.load(0); !s.ok()) return s;
        return false;
    }
    if (Status s = t.position_on(*found); !s.ok()) return s;
    return equal;
}

bool Table::deleted() const {
    return impl_ && !impl_->at_eof() && impl_->rec_[0] == '*';
}

Result<std::string> Table::raw(int field) const {
    if (!impl_) return closed_table();
    const Impl& t = *impl_;
    if (field < 0 || static_cast<std::size_t>(field) >= t.h_.fields.size())
        return bad_argument(t.path_ + ": no field at position " + std::to_string(field));
    if (t.at_eof()) return bad_argument(t.path_ + ": no current record");
    const std::size_t f = static_cast<std::size_t>(field);
    return t.rec_.substr(t.h_.offsets[f], static_cast<std::size_t>(t.h_.fields[f].length));
}

Result<std::string> Table::get(int field) const {
    auto value = raw(field);
    if (!value.ok()) return value;
    const Impl& t = *impl_;
    const Field& f = t.h_.fields[static_cast<std::size_t>(field)];
    if (f.type != 'M') return value;
    std::uint32_t block = 0;
    // Visual FoxPro fields of length 4 hold the block number in binary, others as decimal text.
    // Blank text or block 0 means no memo and gives an empty string, even without a memo file.
    if (f.length == 4 && is_visual_foxpro(t.h_.version)) {
        block = le32(bytes(*value));
    } else {
        std::string digits = trim_blanks(*value);
        if (digits.empty()) return std::string();
        if (!all_digits(digits) || digits.size() > 10)
            return corrupt(t.path_, "memo field " + f.name + " holds no block number");
        // Ten digits can exceed 32 bits: 9999999999 is held down to 4294967295, as a plain cast
        // would wrap to some other block number.
        block = static_cast<std::uint32_t>(
            std::min<unsigned long long>(std::stoull(digits), 0xFFFFFFFFull));
    }
    if (block == 0) return std::string();
    if (!t.memo_) return Status(StatusKind::NotFound, t.path_ + ": no memo file");
    return t.memo_->read(block);
}

Result<std::string> Table::get(std::string_view name) const {
    int i = field_index(name);
    if (i < 0) return Status(StatusKind::NotFound, path() + ": no field " + std::string(name));
    return get(i);
}

Status Table::Impl::put_field(std::size_t fi, std::string_view value, bool blank) {
    const Field& f = h_.fields[fi];
    const std::size_t len = static_cast<std::size_t>(f.length);
    char* out = rec_.data() + h_.offsets[fi];
    // Set before the value is judged; after a refusal the worst that follows is that a later text
    // value is padded without need.
    rec_set_ = true;
    if (f.type == 'C') {
        // Cut or padded with blanks, straight into the record.
        const std::size_t n = std::min(len, value.size());
        if (n > 0) std::memcpy(out, value.data(), n);
        if (!blank) std::memset(out + n, ' ', len - n);
        return {};
    }
    std::string stored;
    auto refuse = [&](std::string_view why) {
        return bad_argument(path_ + ": field " + f.name + ": " + std::string(why));
    };
    switch (f.type) {
        case 'N':
        case 'F':
            // A blank value is stored as blanks, not as 0.
            if (trim_blanks(value).empty()) {
                stored.assign(len, ' ');
            } else {
                stored = format_number(value, f.length, f.decimals);
                if (stored.empty())
                    return refuse("\"" + std::string(value) + "\" is no number that fits");
            }
            break;
        case 'D': {
            std::string d = trim_blanks(value);
            if (!d.empty() && (d.size() != 8 || !all_digits(d)))
                return refuse("a date is YYYYMMDD");
            stored = d.empty() ? std::string(8, ' ') : d;
            stored.resize(len, ' ');
            break;
        }
        case 'L': {
            // The first letter decides, in either case: "yes" is stored as T, "no" as F.
            std::string v = upper(trim_blanks(value));
            char c = ' ';
            if (v.empty())
                c = ' ';
            else if (v[0] == 'T' || v[0] == 'Y')
                c = 'T';
            else if (v[0] == 'F' || v[0] == 'N')
                c = 'F';
            else if (v[0] == '?')
                c = '?';
            else
                return refuse("a logical is T, F, Y, N or ?");
            stored.assign(len, ' ');
            stored[0] = c;
            break;
        }
        case 'M': {
            if (!memo_) return refuse("no memo file");
            if (len != 10) return refuse("memo field of unknown layout");
            // Empty text takes no block; get() reads the blanks stored here as an empty memo.
            if (value.empty()) {
                stored.assign(len, ' ');
                break;
            }
            // The text goes to the memo file now, while its block number reaches the table with
            // the next commit(). The number is right-aligned in ten places: block 57 is eight
            // blanks and 57.
            auto block = memo_->write(value);
            if (!block.ok()) return block.status();
            std::string digits = std::to_string(*block);
            stored = std::string(len - digits.size(), ' ') + digits;
            break;
        }
        default:
            return refuse("fields of this type cannot be assigned");
    }
    std::memcpy(out, stored.data(), len);
    return {};
}

// Changes only rec_; the next move, flush() or close() stores it through commit().
// writable_check() comes first, so no memo text is written for a record that cannot be changed.
Status Table::set(int field, std::string_view value) {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (field < 0 || static_cast<std::size_t>(field) >= t.h_.fields.size())
        return bad_argument(t.path_ + ": no field at position " + std::to_string(field));
    if (Status s = t.writable_check(true); !s.ok()) return s;
    if (Status s = t.put_field(static_cast<std::size_t>(field), value); !s.ok()) return s;
    t.rec_dirty_ = true;
    return {};
}

// An empty optional leaves its field alone, as do fields past the end of `values`. A refused value
// does not stop the others: they are set, and the first error is returned.
Status Table::set_record(std::span<const std::optional<std::string_view>> values) {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (values.size() > t.h_.fields.size())
        return bad_argument(t.path_ + ": no field at position " +
                            std::to_string(t.h_.fields.size()));
    if (Status s = t.writable_check(true); !s.ok()) return s;
    // The fields of a record appended and not set since hold blanks.
    const bool blank = t.rec_new_ && !t.rec_set_;
    Status first;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i]) continue;
        Status s = t.put_field(i, *values[i], blank);
        if (s.ok())
            t.rec_dirty_ = true;
        else if (first.ok())
            first = std::move(s);
    }
    return first;
}

Status Table::set(std::string_view name, std::string_view value) {
    int i = field_index(name);
    if (i < 0) return Status(StatusKind::NotFound, path() + ": no field " + std::string(name));
    return set(i, value);
}

Status Table::append_blank() {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (Status s = t.refusal(); !s.ok()) return s;
    if (t.access_ != Access::Exclusive)
        return bad_argument(t.path_ + ": appending needs exclusive use");
    // Stops one below the 32-bit maximum, so that count_ + 1 can still stand for the end of the
    // table.
    if (t.count_ == 0xFFFFFFFEu) return bad_argument(t.path_ + ": table full");
    // Storing the previous record may run a save that empties tail_, so it must be done before the
    // new record is added there.
    if (Status s = t.commit(); !s.ok()) return s;
    t.rec_.assign(t.reclen(), ' ');
    // The buffer is taken whole: growing it would copy it and touch new pages.
    if (t.tail_.empty()) t.tail_.reserve(kTailLimit + t.reclen());
    t.tail_ += t.rec_;
    ++t.count_;
    t.recno_ = t.count_;
    // rec_orig_ is read only for a record stored before (commit of a new
    // record inserts its keys and sets it then).
    t.rec_new_ = true;
    t.rec_set_ = false;
    // Dirty from the start, so that a record left blank gets its index entries too.
    t.rec_dirty_ = true;
    t.header_dirty_ = true;
    t.order_pos_.reset();
    return {};
}

// Only marks the record, which stays in the file and in its indexes until pack(). The moves do not
// pass over it, so callers ask deleted() themselves.
Status Table::delete_record() {
    if (!impl_) return closed_table();
    if (Status s = impl_->writable_check(true); !s.ok()) return s;
    impl_->rec_[0] = '*';
    impl_->rec_dirty_ = true;
    return {};
}

Status Table::recall() {
    if (!impl_) return closed_table();
    if (Status s = impl_->writable_check(true); !s.ok()) return s;
    impl_->rec_[0] = ' ';
    impl_->rec_dirty_ = true;
    return {};
}

Status Table::pack() {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (Status s = t.refusal(); !s.ok()) return s;
    if (t.access_ != Access::Exclusive)
        return bad_argument(t.path_ + ": packing needs exclusive use");
    if (Status s = t.commit(); !s.ok()) return s;
    if (Status s = t.flush_tail(); !s.ok()) return s;
    const std::uint32_t reclen = t.reclen();
    const std::uint32_t per_chunk = std::max<std::uint32_t>(1, (1u << 20) / reclen);
    std::string chunk, kept;
    std::uint32_t written = 0;
    // Moves the kept records down within the file. A chunk is read whole before its kept records
    // are written, and no more are written than were read, so an unread record is never
    // overwritten. With records of 200 bytes a chunk holds 5,242.
    for (std::uint32_t r = 1; r <= t.count_; r += per_chunk) {
        const std::uint32_t n = std::min(per_chunk, t.count_ - r + 1);
        chunk.resize(static_cast<std::size_t>(n) * reclen);
        if (Status s = t.dbf_.read(t.record_offset(r), chunk.data(), chunk.size()); !s.ok())
            return s;
        kept.clear();
        for (std::uint32_t k = 0; k < n; ++k)
            if (chunk[static_cast<std::size_t>(k) * reclen] != '*')
                kept.append(chunk, static_cast<std::size_t>(k) * reclen, reclen);
        if (!kept.empty()) {
            if (Status s = t.dbf_.write(t.record_offset(written + 1), kept.data(), kept.size());
                !s.ok())
                return s;
            written += static_cast<std::uint32_t>(kept.size() / reclen);
        }
    }
    t.count_ = t.disk_count_ = written;
    if (Status s = t.dbf_.truncate(t.record_offset(written + 1)); !s.ok()) return s;
    t.header_dirty_ = true;
    // The locks belong to record numbers that no longer fit. They must be released before the
    // indexes are dropped below, because lock_offset() asks each open index for its kind.
    for (std::uint32_t r : t.locks_) (void)t.dbf_.lock_byte(t.lock_offset(r), false);
    t.locks_.clear();

    // The record numbers moved: every index is built again. An index that
    // cannot be rebuilt is dropped, and the table then takes no more changes.
    std::vector<std::unique_ptr<IndexFile>> rebuilt;
    Status trouble;
    for (auto& idx : t.indexes_) {
        std::vector<OrderInfo> infos;
        for (std::size_t i = 0; i < idx->order_count(); ++i) infos.push_back(idx->order(i).info());
        const std::string path = idx->path();
        const IndexKind kind = idx->kind();
        idx.reset();  // drops its lock before the file is made again
        auto fresh =
            kind == IndexKind::Ntx ? create_ntx(path, infos.front()) : create_cdx(path, infos);
        Status s = fresh.ok() ? t.fill(**fresh) : fresh.status();
        if (!s.ok()) {
            if (trouble.ok()) trouble = s;
            continue;
        }
        rebuilt.push_back(std::move(*fresh));
    }
    if (!trouble.ok()) {
        t.index_trouble_ = trouble.message();
        // With an index gone, positions in orders_ may have shifted, so the current order is given
        // up for record order.
        t.current_ = -1;
    }
    const int current = t.current_;
    t.indexes_ = std::move(rebuilt);
    // The old entries point into index objects already destroyed and must go before anything uses
    // them.
    t.orders_.clear();
    for (auto& idx : t.indexes_) t.attach(*idx);
    t.current_ = current;
    Status flushed = t.flush();
    Status moved = go_top();
    return !trouble.ok() ? trouble : !flushed.ok() ? flushed : moved;
}

Status Table::lock_record(std::uint32_t record) {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (record < 1 || record > t.count_)
        return bad_argument(t.path_ + ": no record " + std::to_string(record));
    // Taking the lock does not read the record again; rec_ keeps what was loaded before.
    if (Status s = t.dbf_.lock_byte(t.lock_offset(record), true); !s.ok()) return s;
    t.locks_.insert(record);
    return {};
}

Status Table::unlock_record(std::uint32_t record) {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (!t.locks_.count(record)) return {};
    // A change to this record must reach the file while the lock still holds.
    if (record == t.recno_) {
        if (Status s = t.commit(); !s.ok()) return s;
    }
    if (Status s = t.dbf_.lock_byte(t.lock_offset(record), false); !s.ok()) return s;
    t.locks_.erase(record);
    return {};
}

Status Table::create_index(std::string_view column, IndexKind kind, std::string_view index_path) {
    if (!impl_) return closed_table();
    Impl& t = *impl_;
    if (kind == IndexKind::None) return bad_argument("no index kind given");
    if (t.access_ != Access::Exclusive || is_visual_foxpro(t.h_.version))
        return bad_argument(t.path_ +
                            ": creating an index needs exclusive use of a table we can write");
    const int field = t.find_field(column);
    if (field < 0)
        return Status(StatusKind::NotFound, t.path_ + ": no field " + std::string(column));
    const Field& f = t.h_.fields[static_cast<std::size_t>(field)];
    if (f.type != 'C')
        return bad_argument(t.path_ + ": field " + f.name + " is not a character field");
    if (Status s = t.commit(); !s.ok()) return s;
    const std::string path =
        index_path_for(t.path_, index_path, kind == IndexKind::Ntx ? ".ntx" : ".cdx");

    // An index open on the same file is replaced.
    for (std::size_t i = 0; i < t.indexes_.size(); ++i) {
        if (!same_file(t.indexes_[i]->path(), path)) continue;
        // Closes the old index before its file is made again. Its orders go with it, so orders_ is
        // rebuilt, and no order is current until the new one is attached.
        t.indexes_.erase(t.indexes_.begin() + static_cast<std::ptrdiff_t>(i));
        t.orders_.clear();
        for (auto& idx : t.indexes_) t.attach(*idx);
        t.current_ = -1;
        break;
    }
    OrderInfo order;
    order.name = upper(f.name);
    order.expression = f.name;
    // The key covers the whole field, so key_of() neither cuts nor pads it.
    order.key_length = f.length;
    auto created = kind == IndexKind::Ntx ? create_ntx(path, order) : create_cdx(path, {order});
    if (!created.ok()) return created.status();
    // The index joins the table only once it is filled; after a failure here it is never attached.
    if (Status s = t.fill(**created); !s.ok()) return s;
    t.indexes_.push_back(std::move(*created));
    const std::size_t first_order = t.orders_.size();
    t.attach(*t.indexes_.back());
    t.current_ = static_cast<int>(first_order);
    if (kind == IndexKind::Cdx) {
        namespace fs = std::filesystem;
        const fs::path table(t.path_), index(path);
        // A CDX file with the table's folder and base name is its structural index. The header
        // flag makes init() open it along with the table from then on.
        if (table.parent_path() == index.parent_path() &&
            upper(table.stem().string()) == upper(index.stem().string())) {
            t.h_.flags |= 0x01;
            t.index_trouble_.clear();  // a structural index that failed to open is replaced
            t.header_dirty_ = true;
        }
    }
    if (Status s = t.flush(); !s.ok()) return s;
    return go_top();
}

Status Table::flush() {
    if (!impl_) return closed_table();
    return impl_->flush();
}

// The table is closed even if the flush fails, so the returned error is the only sign that changes
// may be lost.
Status Table::close() {
    if (!impl_) return closed_table();
    Status s = impl_->flush();
    impl_.reset();
    return s;
}

}  // namespace zk::dbf
