/*
 * Cuts the bytes of an X12 file into segments and keeps one small row for each: its offset and
 * length in the bytes, a level, a loop label, flags and a business unit number. Loading takes two
 * passes, because the unit rule needs the file's totals of HL*20 and HL*22 segments, which are
 * known only after the first pass. Tables cut from a loaded one copy rows but share the bytes, and
 * text is built from them on request. The stored unit number counts through the whole loaded file;
 * numbers within a set or an interchange are found by subtraction at the restart rows, so the
 * restart lists must be rebuilt whenever rows are added, dropped or moved.
 */
#include "viewer/segment_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "common/files.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace zk::viewer {

// The bytes behind one or more tables, held as a mapped file or as a string; the constructor
// chosen fills one and leaves the other empty. `bytes_` points into the object's own member, and a
// short string keeps its characters inside the string object, so a source must stay where it was
// built. The loader therefore handles it only through a shared pointer.
class SegmentSource {
  public:
    explicit SegmentSource(MappedFile file) : file_(std::move(file)), bytes_(file_.bytes()) {}
    explicit SegmentSource(std::string text) : text_(std::move(text)), bytes_(text_) {}
    std::string_view bytes() const { return bytes_; }
    // Offsets of the file's HL*20 segments, ascending (set once by the loader).
    std::vector<std::uint64_t> billing_provider_offsets;

  private:
    // Members are initialised in this order, so the owner must stay above `bytes_`: the
    // constructors take the view from the member after the move, not from the emptied parameter.
    MappedFile file_;
    std::string text_;
    std::string_view bytes_;
};

namespace {

// A row stores the 1-based place in this list, with 0 for no label. Inserting or reordering
// entries renumbers the labels, which is harmless only because label_number works the numbers out
// at compile time.
constexpr std::array<std::string_view, 39> kLoopLabels = {
    "1000A", "1000B", "2000A", "2010AA", "2010AB", "2000B", "2010BA", "2010BB",
    "2010BC", "2010BD", "2000C", "2000CA", "2300",  "2305",  "2310A",  "2310B",
    "2310B", "2310C", "2310D", "2310E", "2320",  "2330A", "2330B", "2330C",
    "2330D", "2330E", "2330F", "2330G", "2330H", "2400",  "2420A", "2420B",
    "2420C", "2420D", "2420E", "2420F", "2420G", "2430",  "2440"};

// The label number (1-based entry of kLoopLabels) of a label name.
constexpr std::uint8_t label_number(std::string_view name) {
    // The first match wins, so a name listed twice gets its lower number.
    for (std::size_t i = 0; i < kLoopLabels.size(); ++i)
        if (kLoopLabels[i] == name) return static_cast<std::uint8_t>(i + 1);
    // An unknown name gives 0, the same as "no label", so a misspelt name would compile and leave
    // its rows without a label.
    return 0;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The identifier of a segment's raw bytes: up to the first element separator, trimmed.
std::string_view id_of(std::string_view raw, char element) {
    // With no separator, `end` is npos and the whole segment is its identifier.
    std::size_t end = raw.find(element);
    return trim(raw.substr(0, end));
}

// The segments the loader's rules name. One look at the identifier decides
// level, label and unit rules alike.
enum class Kind : std::uint8_t {
    kOther, kIsa, kIea, kGs, kGe, kSt, kSe, kBht, kSbr, kPat, kClm, kLx,
    kRef, kNm1, kPer, kHl, kClp, kN3, kN4, kDmg, kHi, kPrv, kDtp, kSv1,
    kSv2, kSv3, kSvc, kAk3, kAk4, kIk3, kIk4, kMsg,
};

// Puts the characters into one integer, first character highest: "ST" becomes 0x5354. Being
// constexpr, it can serve as a case label, and the compiler rejects two labels with the same code.
constexpr std::uint32_t pack(std::string_view id) {
    std::uint32_t code = 0;
    for (char c : id) code = code << 8 | static_cast<unsigned char>(c);
    return code;
}

// Letter case counts here: "isa" is kOther, although find_isa accepts it as the place to start.
Kind kind_of(std::string_view id) {
    if (id.size() < 2 || id.size() > 3) return Kind::kOther;
    switch (pack(id)) {
        case pack("ISA"): return Kind::kIsa;
        case pack("IEA"): return Kind::kIea;
        case pack("GS"): return Kind::kGs;
        case pack("GE"): return Kind::kGe;
        case pack("ST"): return Kind::kSt;
        case pack("SE"): return Kind::kSe;
        case pack("BHT"): return Kind::kBht;
        case pack("SBR"): return Kind::kSbr;
        case pack("PAT"): return Kind::kPat;
        case pack("CLM"): return Kind::kClm;
        case pack("LX"): return Kind::kLx;
        case pack("REF"): return Kind::kRef;
        case pack("NM1"): return Kind::kNm1;
        case pack("PER"): return Kind::kPer;
        case pack("HL"): return Kind::kHl;
        case pack("CLP"): return Kind::kClp;
        case pack("N3"): return Kind::kN3;
        case pack("N4"): return Kind::kN4;
        case pack("DMG"): return Kind::kDmg;
        case pack("HI"): return Kind::kHi;
        case pack("PRV"): return Kind::kPrv;
        case pack("DTP"): return Kind::kDtp;
        case pack("SV1"): return Kind::kSv1;
        case pack("SV2"): return Kind::kSv2;
        case pack("SV3"): return Kind::kSv3;
        case pack("SVC"): return Kind::kSvc;
        case pack("AK3"): return Kind::kAk3;
        case pack("AK4"): return Kind::kAk4;
        case pack("IK3"): return Kind::kIk3;
        case pack("IK4"): return Kind::kIk4;
        case pack("MSG"): return Kind::kMsg;
        default: return Kind::kOther;
    }
}

// The level a segment stores, and how it moves the current level.
std::uint8_t level_of(Kind kind, std::uint8_t& current) {
    // Envelope and header kinds, and SBR, PAT, CLM and LX, set the running level; the kinds listed
    // together below inherit it. Other kinds store 0 but leave the running level alone: after a
    // CLM (8), an unlisted segment stores 0 and a following REF stores 8 again. It must therefore
    // be called once for each segment, in file order.
    switch (kind) {
        case Kind::kIsa: case Kind::kIea: return current = 1;
        case Kind::kGs: case Kind::kGe: return current = 2;
        case Kind::kSt: case Kind::kSe: return current = 3;
        case Kind::kBht: return current = 4;
        case Kind::kSbr: return current = 6;
        case Kind::kPat: return current = 7;
        case Kind::kClm: return current = 8;
        case Kind::kLx: return current = 9;
        case Kind::kRef: case Kind::kNm1: case Kind::kPer: case Kind::kHl: case Kind::kClp:
        case Kind::kN3: case Kind::kN4: case Kind::kDmg: case Kind::kHi: case Kind::kPrv:
        case Kind::kDtp: case Kind::kSv1: case Kind::kSv2: case Kind::kSv3: case Kind::kSvc:
            return current;
        default: return 0;
    }
}

// Loop labels as the rows go by: each row's label, and the HL placeholder
// resolved by the segment that follows it.
class Labeller {
  public:
    // Labels the row just appended, `rows.back()`. It may also change the row before it, so it has
    // to run for each row in order, after the append.
    void label(std::vector<SegmentRow>& rows, Kind kind, std::string_view raw) {
        SegmentRow& row = rows.back();
        // Whether element 1 starts with `q` (the segment text starts with ID, separator, q).
        auto qualified = [&](std::string_view q) {
            // All four kinds have three-letter identifiers, so element 1 starts at character 4: in
            // "NM1*85*2" the characters 4 and 5 are "85". For other kinds 0 means no match. Only
            // the beginning of the element is compared, and the identifier must be followed
            // directly by its separator.
            std::size_t at = kind == Kind::kNm1 || kind == Kind::kPer || kind == Kind::kRef ||
                                     kind == Kind::kPrv
                                 ? 4
                                 : 0;
            return at && raw.size() >= at + q.size() && raw.substr(at, q.size()) == q;
        };
        auto set = [&](std::uint8_t number) {
            row.label = number;
            last_ = number;
        };
        // Looks one row back and no further. An HL gets its label only if the very next segment
        // settles it; otherwise it keeps kUnresolved and is shown as kUnresolvedLoop.
        auto resolve_previous = [&](std::uint8_t number) {
            if (rows.size() >= 2 && rows[rows.size() - 2].label == SegmentRow::kUnresolved)
                rows[rows.size() - 2].label = number;
        };
        static constexpr std::uint8_t k1000A = label_number("1000A"), k1000B = label_number("1000B"),
                                      k2000A = label_number("2000A"), k2000B = label_number("2000B"),
                                      k2010AA = label_number("2010AA"),
                                      k2010BA = label_number("2010BA"),
                                      k2010BB = label_number("2010BB"),
                                      k2300 = label_number("2300"), k2400 = label_number("2400");
        switch (kind) {
            case Kind::kPer:
                // A PER with another qualifier gets no label and leaves `last_` as it was, so
                // later address rows still inherit the loop before it. The same holds for an
                // unmatched NM1 or REF.
                if (qualified("IC")) set(k1000A);
                return;
            case Kind::kNm1:
                if (qualified("41")) return set(k1000A);
                if (qualified("40")) return set(k1000B);
                if (qualified("85") || qualified("87")) return set(k2010AA);
                if (qualified("IL")) return set(k2010BA);
                if (qualified("PR")) return set(k2010BB);
                return;
            case Kind::kRef:
                if (qualified("1C")) set(k2010AA);
                return;
            case Kind::kClm:
                return set(k2300);
            case Kind::kLx:
                return set(k2400);
            case Kind::kHl:
                // Written without `set`, so the placeholder never reaches `last_` and cannot be
                // inherited by later rows.
                row.label = SegmentRow::kUnresolved;
                return;
            case Kind::kPrv:
                // PRV*PT both opens 2000A and names the HL in front of it; any other PRV belongs
                // to the loop already open.
                if (qualified("PT")) {
                    set(k2000A);
                    return resolve_previous(k2000A);
                }
                row.label = last_;
                return;
            case Kind::kSbr:
            case Kind::kPat:
                set(k2000B);
                return resolve_previous(k2000B);
            case Kind::kN3: case Kind::kN4: case Kind::kDmg: case Kind::kHi: case Kind::kSv1:
            case Kind::kSv2: case Kind::kSv3: case Kind::kDtp:
                // These segments carry no loop of their own: an N3 after NM1*85 takes 2010AA, and
                // a DTP after LX takes 2400.
                row.label = last_;
                return;
            default:
                return;
        }
    }

  private:
    // The last label given by `set`, 0 until there is one. It is carried on across set and
    // envelope rows.
    std::uint8_t last_ = 0;
};

// The flags a row keeps of its kind, for the unit pass and the set bounds.
std::uint8_t flags_of(Kind kind, std::string_view raw, char element) {
    switch (kind) {
        case Kind::kIsa: return SegmentRow::kIsa;
        case Kind::kSt: return SegmentRow::kSt;
        case Kind::kHl: {
            // The level code of the HL: "HL*2*1*22*0" gives "22" and so kHl22. An HL with another
            // code is still positioned, but counts neither as billing provider nor as subscriber.
            std::string hl03 = CTL39400G(raw, 3, element);
            return SegmentRow::kPositioned | (hl03 == "20"   ? SegmentRow::kHl20
                                              : hl03 == "22" ? SegmentRow::kHl22
                                                             : 0);
        }
        case Kind::kClp:
            // The unit kind is a small number stored above the plain flags, not a bit of its own.
            // It has to be compared through `unit_kind()`; testing it with `&` could match another
            // kind.
            return SegmentRow::kPositioned | SegmentRow::kClp << SegmentRow::kUnitShift;
        case Kind::kAk3: case Kind::kAk4:
            return SegmentRow::kAk3Ak4 << SegmentRow::kUnitShift;
        case Kind::kIk3: case Kind::kIk4:
            return SegmentRow::kIk3Ik4 << SegmentRow::kUnitShift;
        case Kind::kMsg:
            return SegmentRow::kMsg << SegmentRow::kUnitShift;
        default: return 0;
    }
}

// The unit rules: which rows start a new business unit of their set.
class UnitRule {
  public:
    // Both counts are totals of the whole file, not of one set, so the first pass must be complete
    // before a rule is built.
    UnitRule(std::size_t billing_providers, std::size_t subscribers)
        : providers_(billing_providers), subscribers_(subscribers) {}

    // Replaces the rule of the previous set. An unlisted identifier gives kNone, under which no
    // row starts a unit; that is also the state before the first ST.
    void set_transaction(std::string_view st01) {
        st01_ = st01 == "837"   ? k837
                : st01 == "270" || st01 == "271" || st01 == "277" ? kEligibility
                : st01 == "835" ? kRemittance
                : st01 == "997" ? kAck997
                : st01 == "999" ? kAck999
                : st01 == "864" ? kMessage
                                : kNone;
    }

    bool starts_unit(const SegmentRow& row) const {
        const bool hl20 = row.flags & SegmentRow::kHl20, hl22 = row.flags & SegmentRow::kHl22;
        switch (st01_) {
            case k837:
                // For 837 the totals decide whether subscribers or providers are the units. With 2
                // providers and 5 subscribers each HL*22 starts a unit, giving 5. With 3 and 3,
                // each HL*20 does, giving 3. With 1 provider and 4 subscribers it is each HL*22
                // again, giving 4. Without an HL*20 no unit starts.
                if (providers_ > 1 && providers_ != subscribers_) return hl22;
                if (hl22) return providers_ == 1;
                return hl20 && providers_ > 1;
            case kEligibility: return hl22;
            case kRemittance: return row.unit_kind() == SegmentRow::kClp;
            // AK3 and AK4 share one unit kind, so each row of either starts a unit of its own; IK3
            // and IK4 do the same for 999.
            case kAck997: return row.unit_kind() == SegmentRow::kAk3Ak4;
            case kAck999: return row.unit_kind() == SegmentRow::kIk3Ik4;
            case kMessage: return row.unit_kind() == SegmentRow::kMsg;
            case kNone: break;
        }
        return false;
    }

  private:
    enum Transaction { kNone, k837, kEligibility, kRemittance, kAck997, kAck999, kMessage };
    std::size_t providers_, subscribers_;
    Transaction st01_ = kNone;
};

// 0-based offset of the first "ISA" in any letter case, or npos.
std::size_t find_isa(std::string_view bytes) {
    // Written as `i + 3 <= size` because `size - 3` would wrap around for fewer than three bytes.
    for (std::size_t i = 0; i + 3 <= bytes.size(); ++i) {
        if ((bytes[i] == 'I' || bytes[i] == 'i') && (bytes[i + 1] == 'S' || bytes[i + 1] == 's') &&
            (bytes[i + 2] == 'A' || bytes[i + 2] == 'a'))
            return i;
    }
    return std::string_view::npos;
}

// The text of a UTF-16 file (`bytes` from its byte-order mark on) with one
// byte per character, as every reader of the system takes it: a character
// beyond one byte reads as "?". Converted in pieces under the progress window
// (unless `quiet`); none when the user cancelled there. What cannot be shown
// as it stands in the file is told in a message.
std::optional<std::string> narrowed_text(std::string_view bytes, x12::TextEncoding encoding,
                                         const std::string& path, bool quiet) {
    constexpr std::size_t kPiece = 1u << 20;
    // The byte-order mark takes two bytes in either byte order. The caller comes here only after a
    // mark was recognised, so they are present.
    std::string_view units = bytes.substr(2);
    // Halving drops an odd last byte, which is reported further down. If nothing follows the mark
    // the count is 0 and the loop does not run, so the percentage never divides by zero.
    const std::size_t count = units.size() / 2;
    std::string text(count, '\0');
    std::size_t wide = 0;
    platform::Ui& ui = platform::ui();
    if (!quiet)
        ui.progress_open("Please Wait..",
                         "Reading UTF-16 File " + path.substr(path.find_last_of('/') + 1));
    for (std::size_t done = 0; done < count; done += kPiece) {
        std::size_t n = std::min(kPiece, count - done);
        // Each unit becomes one byte in place, so unit `done` is read at byte 2 * done and written
        // at byte `done`. The pieces write to separate parts of `text`, which already has its
        // final size.
        wide += x12::narrow_utf16(units.data() + 2 * done, n, encoding, text.data() + done);
        if (quiet) continue;
        ui.progress_set(static_cast<int>((done + n) * 100 / count));
        // Cancelling is noticed between pieces of about a million characters; the partly filled
        // text is dropped.
        if (ui.progress_cancelled()) {
            ui.progress_close();
            return std::nullopt;
        }
    }
    if (!quiet) ui.progress_close();
    std::string notice;
    if (wide > 0)
        notice += path + " is UTF-16 text with " + std::to_string(wide) +
                  " characters beyond one byte; they are shown as \"?\".";
    if (units.size() % 2 != 0)
        notice += (notice.empty() ? "" : "\n") + path +
                  " ends in half a UTF-16 character; its last byte is not shown.";
    // `quiet` silences only the progress window. Losses are reported in either case, as one
    // message even when both kinds occurred.
    if (!notice.empty()) ui.message(notice, "WARNING");
    return text;
}

}  // namespace

std::span<const std::string_view> loop_labels() {
    return kLoopLabels;
}

// An empty table gets an empty source rather than none, so methods can use `source_` without
// testing for null.
SegmentTable::SegmentTable() : source_(std::make_shared<SegmentSource>(std::string())) {}

// The view points into the shared source and lasts only while some table or other owner holds that
// source. The terminator is not part of it, and `r` is not checked.
std::string_view SegmentTable::raw(std::size_t r) const {
    const SegmentRow& row = rows_[r];
    return source_->bytes().substr(row.offset(), row.length);
}

// The segment as shown: line breaks inside it disappear and a comma becomes a space, so "SMITH,J"
// reads "SMITH J". Commas stay when the file uses one as a delimiter, since replacing them would
// destroy its structure.
std::string SegmentTable::text(std::size_t r) const {
    std::string_view in = raw(r);
    std::string out;
    out.reserve(in.size());
    for (char c : in) {
        if ((c == '\r' || c == '\n') && c != delimiters_.terminator) continue;
        out.push_back(c == ',' && !commas_kept_ ? ' ' : c);
    }
    return out;
}

std::string SegmentTable::id(std::size_t r) const {
    std::string id(id_of(raw(r), delimiters_.element));
    if (!commas_kept_) std::replace(id.begin(), id.end(), ',', ' ');
    // Trimmed a second time because a comma at either end has just become a space.
    return std::string(trim(id));
}

// Builds the whole segment text on each call, so reading many elements of one row is cheaper
// through one `text(r)` and CTL39400G. Element 0 is the identifier.
std::string SegmentTable::element(std::size_t r, int n) const {
    return CTL39400G(text(r), n, delimiters_.element);
}

std::string SegmentTable::level(std::size_t r) const {
    std::uint8_t level = rows_[r].level;
    // One digit is enough because level_of gives nothing above 9; 0 is shown as empty.
    return level == 0 ? std::string() : std::string(1, static_cast<char>('0' + level));
}

std::string_view SegmentTable::label(std::size_t r) const {
    std::uint8_t label = rows_[r].label;
    if (label == SegmentRow::kUnresolved) return kUnresolvedLoop;
    if (label == 0 || label > kLoopLabels.size()) return {};
    return kLoopLabels[label - 1];
}

// The restart at or before `r` holds the count of units reached before its set or interchange,
// since ISA and ST rows start no unit themselves. If a set's ST row stores 3, a row storing 5 is
// unit 2 of that set, and rows before its first unit give 0.
std::uint32_t SegmentTable::unit(std::size_t r, UnitField field) const {
    std::uint32_t unit = rows_[r].unit;
    if (field == UnitField::kFile) return unit;
    const auto& restarts = field == UnitField::kSet ? set_restarts_ : interchange_restarts_;
    auto after = std::upper_bound(restarts.begin(), restarts.end(), static_cast<std::uint32_t>(r));
    // A row ahead of the first restart has nothing to subtract and keeps its stored number.
    if (after == restarts.begin()) return unit;
    return unit - rows_[*(after - 1)].unit;
}

// Counts the HL*20 segments that begin at or before this row: with offsets 100 and 900, a row at
// 500 gives 1 and the row at 900 gives 2. Offsets belong to the source, so a cut-out table still
// counts from the start of the file.
std::uint32_t SegmentTable::billing_providers(std::size_t r) const {
    const auto& offsets = source_->billing_provider_offsets;
    return static_cast<std::uint32_t>(
        std::upper_bound(offsets.begin(), offsets.end(), rows_[r].offset()) - offsets.begin());
}

std::uint64_t SegmentTable::position(std::size_t r) const {
    const SegmentRow& row = rows_[r];
    // 1-based, so that 0 can mean "no position". Only HL and CLP rows carry the flag.
    return (row.flags & SegmentRow::kPositioned) ? row.offset() + 1 : 0;
}

const RowNotes* SegmentTable::notes(std::size_t r) const {
    auto found = notes_.find(r);
    return found == notes_.end() ? nullptr : &found->second;
}

void SegmentTable::set_notes(std::size_t r, RowNotes notes) {
    // Empty notes remove the entry, so a row without notes has none in the map and `notes` answers
    // nullptr for it.
    if (notes.segment.empty() && notes.element.empty())
        notes_.erase(r);
    else
        notes_[r] = std::move(notes);
}

std::string SegmentTable::first_st01() const {
    for (std::size_t r = 0; r < rows_.size(); ++r)
        if (id(r) == "ST") return element(r, 1);
    return {};
}

// Rebuilds both lists from the flags, in ascending row order as the binary search in `unit` needs.
void SegmentTable::index_restarts() {
    set_restarts_.clear();
    interchange_restarts_.clear();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        std::uint8_t flags = rows_[r].flags;
        if (flags & SegmentRow::kIsa) interchange_restarts_.push_back(static_cast<std::uint32_t>(r));
        // An ISA restarts the set count too; otherwise the rows between an ISA and its first ST
        // would still be counted in the last set of the interchange before.
        if (flags & (SegmentRow::kIsa | SegmentRow::kSt))
            set_restarts_.push_back(static_cast<std::uint32_t>(r));
    }
}

// Takes rows from `first` up to but not including `last`. A `last` beyond the end is cut back, and
// `first` at or past it gives an empty table.
SegmentTable SegmentTable::slice(std::size_t first, std::size_t last) const {
    std::vector<std::size_t> rows;
    for (std::size_t r = first; r < std::min(last, rows_.size()); ++r) rows.push_back(r);
    return pick(rows);
}

// Copies the rows in the order given, unit numbers unchanged, so the numbers of a sub-table may
// begin above 1. Restart lists hold row indexes and must be rebuilt for the new order.
SegmentTable SegmentTable::pick(std::span<const std::size_t> rows) const {
    SegmentTable out;
    out.source_ = source_;
    out.delimiters_ = delimiters_;
    out.commas_kept_ = commas_kept_;
    out.rows_.reserve(rows.size());
    for (std::size_t r : rows) {
        // Read before the push, `rows_.size()` is the index the row is about to get, so its notes
        // move with it.
        if (const RowNotes* n = notes(r)) out.notes_[out.rows_.size()] = *n;
        out.rows_.push_back(rows_[r]);
    }
    out.index_restarts();
    return out;
}

// The loader: two passes over the bytes of one file, with access to the
// table's insides.
class TableBuilder {
  public:
    static LoadResult load(std::shared_ptr<SegmentSource> source, const std::string& name,
                           bool quiet);
};

LoadResult TableBuilder::load(std::shared_ptr<SegmentSource> source,
                              const std::string& name, bool quiet) {
    LoadResult result;
    std::string_view bytes = source->bytes();
    // Tells whether the file opens with ISA. If not, reading starts at the first ISA found, or at
    // byte 0 when there is none.
    result.standard = bytes.size() >= 3 && iequals(bytes.substr(0, 3), "ISA");
    std::size_t start = 0;
    if (!result.standard) {
        std::size_t isa = find_isa(bytes);
        if (isa != std::string_view::npos) start = isa;
    }
    x12::Delimiters d = x12::delimiters_at(bytes, static_cast<long>(start));
    // Counted over all bytes, including those before `start`, so this is an upper limit for the
    // number of rows made.
    result.terminators =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), d.terminator));
    // Returns with an empty table before the progress window opens, so there is nothing to close.
    if (result.terminators == 0) return result;

    platform::Ui& ui = platform::ui();
    if (!quiet) ui.progress_open("Please Wait..", "Loading File " + name);
    std::vector<SegmentRow> rows;
    rows.reserve(result.terminators);
    std::vector<std::uint64_t> hl20;
    Labeller labeller;
    std::uint8_t current_level = 0;
    std::size_t subscribers = 0;
    int percent = 0;
    std::size_t next_percent_at = bytes.size() / 100;
    std::size_t pos = start;
    // Each terminator ends one row, even an empty one. When reading starts at byte 0 the limit is
    // reached at the last terminator, and unended text behind it makes no row.
    while (pos < bytes.size() && rows.size() < result.terminators) {
        const char* hit = static_cast<const char*>(
            std::memchr(bytes.data() + pos, d.terminator, bytes.size() - pos));
        std::size_t end = hit ? static_cast<std::size_t>(hit - bytes.data()) : bytes.size();
        // Skipping leading blanks lets files with a line break after each terminator work: the row
        // then starts at its identifier, as the fixed character positions in Labeller require.
        std::size_t begin = pos;
        while (begin < end && is_blank(bytes[begin]) && bytes[begin] != d.terminator) ++begin;
        pos = end + 1;
        if (!hit && begin == end) break;  // line breaks after the last terminator
        std::string_view raw = bytes.substr(begin, end - begin);
        SegmentRow& row = rows.emplace_back();
        row.set_offset(begin);
        row.length = static_cast<std::uint32_t>(raw.size());
        Kind kind = kind_of(id_of(raw, d.element));
        row.level = level_of(kind, current_level);
        row.flags = flags_of(kind, raw, d.element);
        labeller.label(rows, kind, raw);
        // Rows come in file order, so the offsets are ascending, as the search in
        // `billing_providers` needs.
        if (row.flags & SegmentRow::kHl20) hl20.push_back(begin);
        if (row.flags & SegmentRow::kHl22) ++subscribers;

        // The window is touched only when another whole percent is reached. In a file of 1000
        // bytes, position 25 shows 2 and the next update waits for byte 30.
        if (!quiet && pos >= next_percent_at) {
            percent = static_cast<int>(std::min<std::size_t>(pos * 100 / bytes.size(), 100));
            next_percent_at = (static_cast<std::size_t>(percent) + 1) * bytes.size() / 100;
            ui.progress_set(percent);
            if (ui.progress_cancelled()) {
                ui.progress_close();
                // A cancelled load returns an empty table; `standard` and `terminators` are
                // already filled in.
                result.cancelled = true;
                return result;
            }
        }
    }

    // Second pass: the business units, by the ST01 of each set.
    UnitRule rule(hl20.size(), subscribers);
    // Runs through the whole file without restarting. Rows before the first unit keep 0, and rows
    // that start none belong to the unit before them.
    std::uint32_t unit = 0;
    for (SegmentRow& row : rows) {
        if (row.flags & SegmentRow::kSt)
            rule.set_transaction(
                trim(CTL39400G(bytes.substr(row.offset(), row.length), 1, d.element)));
        if (rule.starts_unit(row)) ++unit;
        row.unit = unit;
    }
    if (!quiet) ui.progress_close();
    // Must come before the source is moved into the table, because `source` is null afterwards.
    source->billing_provider_offsets = std::move(hl20);
    SegmentTable& table = result.table;
    table.source_ = std::move(source);
    table.delimiters_ = d;
    table.commas_kept_ = d.has_comma();
    table.rows_ = std::move(rows);
    table.index_restarts();
    return result;
}

LoadResult CTL39400B(const std::string& path, bool quiet) {
    MappedFile file;
    if (!open_mapped(file, path)) {
        LoadResult failed;
        failed.problem = file.error().text;
        return failed;
    }
    file.advise_sequential();
    // Without a slash find_last_of gives npos, and npos + 1 is 0, so the whole path is the name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    x12::TextEncoding encoding = x12::encoding_of_mark(file.bytes());
    // A plain byte file stays mapped and becomes the source itself, without a copy.
    if (encoding == x12::TextEncoding::kBytes)
        return TableBuilder::load(std::make_shared<SegmentSource>(std::move(file)), name, quiet);
    std::optional<std::string> text = narrowed_text(file.bytes(), encoding, path, quiet);
    // The narrowed text is a copy of its own, so the mapping can be released before the load.
    // Views from `file.bytes()` end here.
    file = MappedFile();
    if (!text) {
        LoadResult cancelled;
        cancelled.cancelled = true;
        return cancelled;
    }
    return TableBuilder::load(std::make_shared<SegmentSource>(std::move(*text)), name, quiet);
}

LoadResult load_segments(std::string bytes, bool quiet) {
    return TableBuilder::load(std::make_shared<SegmentSource>(std::move(bytes)), "", quiet);
}

UnitField unit_field_of_mode(int mode) {
    return mode == 2 ? UnitField::kSet : mode == 3 ? UnitField::kInterchange : UnitField::kFile;
}

// Entry k - 1 is the first row of unit k; rows numbered 0 are left out. In a sub-table holding
// only units 3 and 4, entries 0 and 1 have no row and take that of unit 3. Filling runs from the
// end downwards, so a gap of several numbers passes one row all the way down.
UnitIndex CTL39400C(const SegmentTable& table, UnitField field) {
    UnitIndex index;
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::uint32_t k = table.unit(r, field);
        if (k == 0) continue;
        if (index.size() < k) index.resize(k, static_cast<std::size_t>(-1));
        if (index[k - 1] == static_cast<std::size_t>(-1)) index[k - 1] = r;
    }
    // A unit whose number was skipped (a sub-table) points at the next one found.
    for (std::size_t k = index.size(); k-- > 0;)
        if (index[k] == static_cast<std::size_t>(-1))
            index[k] = k + 1 < index.size() ? index[k + 1] : 0;
    // The index has at least one entry, so its size alone does not tell "no units" from "one
    // unit".
    if (index.empty()) index.push_back(0);
    return index;
}

// Skips `n` separators and takes what stands before the next one: "HL*2*1*22" with 3 gives "22",
// and 0 gives "HL". An element past the end and an empty one both give an empty string, as does a
// negative `n`.
std::string CTL39400G(std::string_view text, int n, char separator) {
    if (n < 0) return {};
    std::size_t begin = 0;
    for (int i = 0; i < n; ++i) {
        std::size_t at = text.find(separator, begin);
        if (at == std::string_view::npos) return {};
        begin = at + 1;
    }
    std::size_t end = text.find(separator, begin);
    return std::string(text.substr(begin, end == std::string_view::npos ? end : end - begin));
}

std::string version_text(std::string_view isa12) {
    if (isa12 == "00401") return "4010";
    if (isa12 == "00501") return "5010";
    return std::string(isa12);
}

// Goes to the `k`-th `anchor` segment, counted from 1, and answers from the first fitting segment
// at or after it. With anchor "ST", k 2 and query 3 the answer is element 3 of the second ST. The
// search does not stop at the end of a set. A missing anchor, or k below 1, leaves `r` at the end
// and gives an empty string.
std::string CTL39400AB(const SegmentTable& table, int k, int what, std::string_view anchor) {
    std::size_t r = 0;
    for (int seen = 0; r < table.size(); ++r) {
        if (table.id(r) == anchor && ++seen == k) break;
    }
    for (; r < table.size(); ++r) {
        std::string id = table.id(r);
        switch (what) {
            case 1:
                if (id == "ST") return table.element(r, 1);
                break;
            case 2:
                if (id == "ISA") return table.element(r, 13);
                break;
            case 3:
                if (id == "ST") return table.element(r, 3);
                break;
            case 4:
                if (id == "ISA") return version_text(table.element(r, 12));
                break;
            case 10:
            case 11:
                if (id == "NM1" && table.element(r, 1) == (what == 10 ? "IL" : "41"))
                    return table.element(r, 3);
                break;
            default:
                return {};
        }
    }
    return {};
}

// "ISA" and "ST" count segments by identifier, "HL" only those with code 22, and "NM185" the NM1
// segments whose element 1 is exactly 85. Any other name gives 0.
std::size_t CTL39400AA(std::string_view what, const SegmentTable& table) {
    std::size_t count = 0;
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::string id = table.id(r);
        if (what == "ISA" || what == "ST")
            count += id == what;
        else if (what == "HL")
            count += id == "HL" && table.element(r, 3) == "22";
        else if (what == "NM185")
            count += id == "NM1" && table.element(r, 1) == "85";
    }
    return count;
}

// Joins the units of several sets under the first set's header. Rows through the first ST are
// kept; after that only rows inside a unit of their set. Later ISA and ST rows count 0 within
// their set, and so drop out together with the rows between an ST and its first unit.
SegmentTable CTL39400AH(const SegmentTable& table) {
    std::vector<std::size_t> kept;
    std::size_t r = 0;
    for (; r < table.size(); ++r) {
        kept.push_back(r);
        if (table.id(r) == "ST") break;
    }
    for (++r; r < table.size(); ++r)
        if (table.unit(r, UnitField::kSet) != 0) kept.push_back(r);
    SegmentTable merged = table.pick(kept);
    // Closes gaps in the stored numbers: 3, 3, 5 become 1, 1, 2. In a sub-table the leading rows
    // may carry the number of an earlier unit; they then take 1, and `unit` subtracts it again at
    // the ST row.
    std::uint32_t last_old = 0, number = 0;
    for (SegmentRow& row : merged.rows_) {
        if (row.unit == 0) continue;
        if (row.unit != last_old) {
            last_old = row.unit;
            ++number;
        }
        row.unit = number;
    }
    merged.index_restarts();
    return merged;
}

// The `k`-th interchange, counted from 1: from its ISA up to the next ISA, or to the end for the
// last one. With fewer than `k`, `first` stays at the table's size and the result is empty.
SegmentTable interchange_table(const SegmentTable& table, std::size_t k) {
    std::size_t seen = 0, first = table.size();
    for (std::size_t r = 0; r < table.size(); ++r) {
        if (table.id(r) != "ISA") continue;
        if (++seen == k) {
            first = r;
        } else if (seen == k + 1) {
            return table.slice(first, r);
        }
    }
    return table.slice(first, table.size());
}

// Gives the `k`-th set its envelope rows so it can stand as a table of its own. These are the
// first ISA, GS, GE and IEA of the whole table, so they are the set's own when the table holds one
// interchange with one group.
SegmentTable set_table(const SegmentTable& table, std::size_t k) {
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t isa = kNone, gs = kNone, ge = kNone, iea = kNone, st = kNone, se = kNone;
    std::size_t sets = 0;
    for (std::size_t r = 0; r < table.size(); ++r) {
        std::string id = table.id(r);
        if (id == "ISA" && isa == kNone) isa = r;
        if (id == "GS" && gs == kNone) gs = r;
        if (id == "GE" && ge == kNone) ge = r;
        if (id == "IEA" && iea == kNone) iea = r;
        if (id == "ST" && ++sets == k) st = r;
        // Tested only once the wanted ST is found, so the SE of an earlier set is passed over.
        if (id == "SE" && st != kNone && se == kNone) se = r;
    }
    std::vector<std::size_t> rows;
    // No such set: picking no rows gives an empty table that still has the source and delimiters.
    if (st == kNone) return table.pick(rows);
    if (isa != kNone && isa < st) rows.push_back(isa);
    if (gs != kNone && gs < st) rows.push_back(gs);
    // Without an SE the set runs to the last row. The subtraction cannot wrap, since an ST was
    // found and the table is not empty.
    std::size_t last = se == kNone ? table.size() - 1 : se;
    for (std::size_t r = st; r <= last; ++r) rows.push_back(r);
    if (ge != kNone) rows.push_back(ge);
    if (iea != kNone) rows.push_back(iea);
    return table.pick(rows);
}

}  // namespace zk::viewer
