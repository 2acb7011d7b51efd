#include "viewer/segment_table.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "common/files.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace zk::viewer {

class SegmentSource {
  public:
    explicit SegmentSource(MappedFile file) : file_(std::move(file)), bytes_(file_.bytes()) {}
    explicit SegmentSource(std::string text) : text_(std::move(text)), bytes_(text_) {}
    std::string_view bytes() const { return bytes_; }

  private:
    MappedFile file_;
    std::string text_;
    std::string_view bytes_;
};

namespace {

constexpr std::array<std::string_view, 39> kLoopLabels = {
    "1000A", "1000B", "2000A", "2010AA", "2010AB", "2000B", "2010BA", "2010BB",
    "2010BC", "2010BD", "2000C", "2000CA", "2300",  "2305",  "2310A",  "2310B",
    "2310B", "2310C", "2310D", "2310E", "2320",  "2330A", "2330B", "2330C",
    "2330D", "2330E", "2330F", "2330G", "2330H", "2400",  "2420A", "2420B",
    "2420C", "2420D", "2420E", "2420F", "2420G", "2430",  "2440"};

// The label number (1-based entry of kLoopLabels) of a label name.
constexpr std::uint8_t label_number(std::string_view name) {
    for (std::size_t i = 0; i < kLoopLabels.size(); ++i)
        if (kLoopLabels[i] == name) return static_cast<std::uint8_t>(i + 1);
    return 0;
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The identifier of a segment's raw bytes: up to the first element separator, trimmed.
std::string_view id_of(std::string_view raw, char element) {
    std::size_t end = raw.find(element);
    return trim(raw.substr(0, end));
}

// The level a segment stores, and how it moves the current level.
std::uint8_t level_of(std::string_view id, std::uint8_t& current) {
    struct Step {
        std::string_view id;
        std::uint8_t level;
    };
    static constexpr Step kSteps[] = {{"ISA", 1}, {"IEA", 1}, {"GS", 2},  {"GE", 2},
                                      {"ST", 3},  {"SE", 3},  {"BHT", 4}, {"SBR", 6},
                                      {"PAT", 7}, {"CLM", 8}, {"LX", 9}};
    for (const Step& s : kSteps)
        if (id == s.id) return current = s.level;
    static constexpr std::string_view kKeep[] = {"REF", "NM1", "PER", "HL",  "CLP",
                                                 "N3",  "N4",  "DMG", "HI",  "PRV",
                                                 "DTP", "SV1", "SV2", "SV3", "SVC"};
    for (std::string_view k : kKeep)
        if (id == k) return current;
    return 0;
}

// Loop labels as the rows go by: each row's label, and the HL placeholder
// resolved by the segment that follows it.
class Labeller {
  public:
    explicit Labeller(char element) : element_(element) {}

    void label(std::vector<SegmentRow>& rows, std::string_view raw) {
        SegmentRow& row = rows.back();
        auto starts = [&](std::string_view id, std::string_view qualifier) {
            if (raw.size() < id.size() + 1 + qualifier.size()) return false;
            return raw.substr(0, id.size()) == id && raw[id.size()] == element_ &&
                   raw.substr(id.size() + 1, qualifier.size()) == qualifier;
        };
        auto is = [&](std::string_view id) {
            return raw.substr(0, id.size()) == id &&
                   (raw.size() == id.size() || raw[id.size()] == element_);
        };
        auto set = [&](std::uint8_t number) {
            row.label = number;
            last_ = number;
        };
        auto resolve_previous = [&](std::uint8_t number) {
            if (rows.size() >= 2 && rows[rows.size() - 2].label == SegmentRow::kUnresolved)
                rows[rows.size() - 2].label = number;
        };
        if (starts("PER", "IC") || starts("NM1", "41")) return set(label_number("1000A"));
        if (starts("NM1", "40")) return set(label_number("1000B"));
        if (starts("NM1", "85") || starts("NM1", "87") || starts("REF", "1C"))
            return set(label_number("2010AA"));
        if (starts("NM1", "IL")) return set(label_number("2010BA"));
        if (starts("NM1", "PR")) return set(label_number("2010BB"));
        if (is("CLM")) return set(label_number("2300"));
        if (is("LX")) return set(label_number("2400"));
        if (is("HL")) {
            row.label = SegmentRow::kUnresolved;
            return;
        }
        if (starts("PRV", "PT")) {
            set(label_number("2000A"));
            return resolve_previous(label_number("2000A"));
        }
        if (is("SBR") || is("PAT")) {
            set(label_number("2000B"));
            return resolve_previous(label_number("2000B"));
        }
        static constexpr std::string_view kFollowers[] = {"N3",  "N4",  "DMG", "HI", "SV1",
                                                          "SV2", "SV3", "DTP", "PRV"};
        for (std::string_view f : kFollowers)
            if (is(f)) {
                row.label = last_;
                return;
            }
    }

  private:
    char element_;
    std::uint8_t last_ = 0;
};

// The unit rules: which rows start a new business unit of their set.
class UnitRule {
  public:
    UnitRule(std::size_t billing_providers, std::size_t subscribers)
        : providers_(billing_providers), subscribers_(subscribers) {}

    void set_transaction(std::string st01) { st01_ = std::move(st01); }

    bool starts_unit(std::string_view id, std::string_view hl03) const {
        if (st01_ == "837") {
            if (id != "HL") return false;
            if (providers_ > 1 && providers_ != subscribers_) return hl03 == "22";
            if (hl03 == "22") return providers_ == 1;
            return hl03 == "20" && providers_ > 1;
        }
        if (st01_ == "270" || st01_ == "271" || st01_ == "277") return id == "HL" && hl03 == "22";
        if (st01_ == "835") return id == "CLP";
        if (st01_ == "997") return id == "AK3" || id == "AK4";
        if (st01_ == "999") return id == "IK3" || id == "IK4";
        if (st01_ == "864") return id == "MSG";
        return false;
    }

  private:
    std::size_t providers_, subscribers_;
    std::string st01_;
};

// 0-based offset of the first "ISA" in any letter case, or npos.
std::size_t find_isa(std::string_view bytes) {
    for (std::size_t i = 0; i + 3 <= bytes.size(); ++i) {
        if ((bytes[i] == 'I' || bytes[i] == 'i') && (bytes[i + 1] == 'S' || bytes[i + 1] == 's') &&
            (bytes[i + 2] == 'A' || bytes[i + 2] == 'a'))
            return i;
    }
    return std::string_view::npos;
}

}  // namespace

std::span<const std::string_view> loop_labels() {
    return kLoopLabels;
}

SegmentTable::SegmentTable() : source_(std::make_shared<SegmentSource>(std::string())) {}

std::string_view SegmentTable::raw(std::size_t r) const {
    const SegmentRow& row = rows_[r];
    return source_->bytes().substr(row.offset(), row.length);
}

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
    return std::string(trim(id));
}

std::string SegmentTable::element(std::size_t r, int n) const {
    return CTL39400G(text(r), n, delimiters_.element);
}

std::string SegmentTable::level(std::size_t r) const {
    std::uint8_t level = rows_[r].level;
    return level == 0 ? std::string() : std::string(1, static_cast<char>('0' + level));
}

std::string_view SegmentTable::label(std::size_t r) const {
    std::uint8_t label = rows_[r].label;
    if (label == SegmentRow::kUnresolved) return kUnresolvedLoop;
    if (label == 0 || label > kLoopLabels.size()) return {};
    return kLoopLabels[label - 1];
}

std::uint32_t SegmentTable::unit(std::size_t r, UnitField field) const {
    std::uint32_t unit = rows_[r].unit;
    if (field == UnitField::kFile) return unit;
    const auto& restarts = field == UnitField::kSet ? set_restarts_ : interchange_restarts_;
    auto after = std::upper_bound(restarts.begin(), restarts.end(), static_cast<std::uint32_t>(r));
    if (after == restarts.begin()) return unit;
    return unit - rows_[*(after - 1)].unit;
}

std::uint64_t SegmentTable::position(std::size_t r) const {
    const SegmentRow& row = rows_[r];
    return (row.flags & SegmentRow::kPositioned) ? row.offset() + 1 : 0;
}

const RowNotes* SegmentTable::notes(std::size_t r) const {
    auto found = notes_.find(r);
    return found == notes_.end() ? nullptr : &found->second;
}

void SegmentTable::set_notes(std::size_t r, RowNotes notes) {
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

void SegmentTable::index_restarts() {
    set_restarts_.clear();
    interchange_restarts_.clear();
    for (std::size_t r = 0; r < rows_.size(); ++r) {
        std::string_view id = id_of(raw(r), delimiters_.element);
        if (id == "ISA") interchange_restarts_.push_back(static_cast<std::uint32_t>(r));
        if (id == "ISA" || id == "ST") set_restarts_.push_back(static_cast<std::uint32_t>(r));
    }
}

SegmentTable SegmentTable::slice(std::size_t first, std::size_t last) const {
    std::vector<std::size_t> rows;
    for (std::size_t r = first; r < std::min(last, rows_.size()); ++r) rows.push_back(r);
    return pick(rows);
}

SegmentTable SegmentTable::pick(std::span<const std::size_t> rows) const {
    SegmentTable out;
    out.source_ = source_;
    out.delimiters_ = delimiters_;
    out.commas_kept_ = commas_kept_;
    out.rows_.reserve(rows.size());
    for (std::size_t r : rows) {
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
    static LoadResult load(std::shared_ptr<const SegmentSource> source, const std::string& name,
                           bool quiet);
};

LoadResult TableBuilder::load(std::shared_ptr<const SegmentSource> source,
                              const std::string& name, bool quiet) {
    LoadResult result;
    std::string_view bytes = source->bytes();
    result.standard = bytes.size() >= 3 && iequals(bytes.substr(0, 3), "ISA");
    std::size_t start = 0;
    if (!result.standard) {
        std::size_t isa = find_isa(bytes);
        if (isa != std::string_view::npos) start = isa;
    }
    x12::Delimiters d = x12::delimiters_at(bytes, static_cast<long>(start));
    result.terminators =
        static_cast<std::size_t>(std::count(bytes.begin(), bytes.end(), d.terminator));
    if (result.terminators == 0) return result;

    platform::Ui& ui = platform::ui();
    if (!quiet) ui.progress_open("Please Wait..", "Loading File " + name);
    std::vector<SegmentRow> rows;
    rows.reserve(result.terminators);
    Labeller labeller(d.element);
    std::uint8_t current_level = 0;
    std::uint32_t providers = 0, subscribers = 0;
    int percent = -1;
    std::size_t pos = start;
    while (pos < bytes.size() && rows.size() < result.terminators) {
        const char* hit = static_cast<const char*>(
            std::memchr(bytes.data() + pos, d.terminator, bytes.size() - pos));
        std::size_t end = hit ? static_cast<std::size_t>(hit - bytes.data()) : bytes.size();
        std::size_t begin = pos;
        while (begin < end && is_blank(bytes[begin]) && bytes[begin] != d.terminator) ++begin;
        pos = end + 1;
        if (!hit && begin == end) break;  // line breaks after the last terminator
        std::string_view raw = bytes.substr(begin, end - begin);
        SegmentRow& row = rows.emplace_back();
        row.set_offset(begin);
        row.length = static_cast<std::uint32_t>(raw.size());
        std::string_view id = id_of(raw, d.element);
        row.level = level_of(id, current_level);
        labeller.label(rows, raw);
        if (id == "HL" || id == "CLP") row.flags |= SegmentRow::kPositioned;
        if (id == "HL") {
            std::string hl03 = CTL39400G(raw, 3, d.element);
            if (hl03 == "20") ++providers;
            if (hl03 == "22") ++subscribers;
        }
        row.billing_providers = providers;

        int now = static_cast<int>(static_cast<double>(pos) * 100.0 / bytes.size());
        if (!quiet && now != percent) {
            percent = std::min(now, 100);
            ui.progress_set(percent);
            if (ui.progress_cancelled()) {
                ui.progress_close();
                result.cancelled = true;
                return result;
            }
        }
    }

    // Second pass: the business units, by the ST01 of each set.
    UnitRule rule(providers, subscribers);
    std::uint32_t unit = 0;
    for (SegmentRow& row : rows) {
        std::string_view raw = bytes.substr(row.offset(), row.length);
        std::string_view id = id_of(raw, d.element);
        if (id == "ST") rule.set_transaction(std::string(trim(CTL39400G(raw, 1, d.element))));
        std::string hl03 = id == "HL" ? CTL39400G(raw, 3, d.element) : std::string();
        if (rule.starts_unit(id, hl03)) ++unit;
        row.unit = unit;
    }
    if (!quiet) ui.progress_close();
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
    std::string name = path.substr(path.find_last_of('/') + 1);
    return TableBuilder::load(std::make_shared<SegmentSource>(std::move(file)), name, quiet);
}

LoadResult load_segments(std::string bytes, bool quiet) {
    return TableBuilder::load(std::make_shared<SegmentSource>(std::move(bytes)), "", quiet);
}

UnitField unit_field_of_mode(int mode) {
    return mode == 2 ? UnitField::kSet : mode == 3 ? UnitField::kInterchange : UnitField::kFile;
}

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
    if (index.empty()) index.push_back(0);
    return index;
}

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
        if (id == "SE" && st != kNone && se == kNone) se = r;
    }
    std::vector<std::size_t> rows;
    if (st == kNone) return table.pick(rows);
    if (isa != kNone && isa < st) rows.push_back(isa);
    if (gs != kNone && gs < st) rows.push_back(gs);
    std::size_t last = se == kNone ? table.size() - 1 : se;
    for (std::size_t r = st; r <= last; ++r) rows.push_back(r);
    if (ge != kNone) rows.push_back(ge);
    if (iea != kNone) rows.push_back(iea);
    return table.pick(rows);
}

}  // namespace zk::viewer
