// The parser engine: map choice and loading, service-line expansion, the X12
// segment loop with its claim state machine, field matching and value
// functions, and the generation of X12 from CSV and XML sources.
#include "parser/engine.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>
#include <unordered_map>

#include "common/clock.h"
#include "common/files.h"
#include "common/text.h"
#include "parser/logs.h"
#include "parser/map_choice.h"
#include "parser/output.h"
#include "parser/schema.h"
#include "parser/x12_generation.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "x12/envelope.h"
#include "x12/reader.h"

namespace zk {

namespace {

std::string file_name_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string base_name_of(const std::string& path) {
    std::string name = file_name_of(path);
    size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

// A text of one to seven bytes as one number (the length in the low byte), so
// that identifiers and qualifiers compare as integers; 0 for any other text.
std::uint64_t short_key(std::string_view text) {
    if (text.empty() || text.size() > 7) return 0;
    std::uint64_t key = 0;
    for (char c : text) key = key << 8 | static_cast<unsigned char>(c);
    return key << 8 | text.size();
}

// ---------------------------------------------------------------------------
// Value functions: a field's Function names a file of steps applied to each
// value it extracts.

class ValueFunction {
  public:
    // Reads a function file; nullopt when `path` is not an existing file.
    static std::optional<ValueFunction> load(const std::string& path) {
        if (!file_exists(path)) return std::nullopt;
        ValueFunction function;
        std::string text = CTL48400X(path);
        for (std::string_view line : split_lines(text)) {
            if (istarts_with(line, "CALLDLL")) continue;
            if (istarts_with(line, "CSVTABLE")) {
                Step step{Step::kCsvTable, {}};
                if (line.size() > 9) step.table = load_code_table(std::string(line.substr(9)));
                function.steps_.push_back(std::move(step));
            } else if (istarts_with(line, "RETURNSEGMENT")) {
                function.steps_.push_back({Step::kReturnSegment, {}});
            }
        }
        return function;
    }

    // The translated value of `value` taken from `segment` (out of line: the
    // segment loop calls it rarely).
    [[gnu::noinline]] void apply(std::string& value, std::string_view segment) const {
        std::string result;
        for (const Step& step : steps_) {
            if (step.kind == Step::kReturnSegment) {
                result.assign(segment);
            } else if (auto it = step.table.find(value); it != step.table.end()) {
                result = it->second;
            }
        }
        value = std::move(result);
    }

  private:
    struct Step {
        enum Kind { kCsvTable, kReturnSegment } kind;
        std::unordered_map<std::string, std::string> table;  // code -> replacement
    };

    // Lines of "code,replacement"; the first line with a code counts.
    static std::unordered_map<std::string, std::string> load_code_table(const std::string& path) {
        std::unordered_map<std::string, std::string> table;
        std::string text = CTL48400X(path);
        for (std::string_view line : split_lines(text)) {
            size_t comma = line.find(',');
            std::string code(line.substr(0, comma));
            std::string replacement(comma == std::string_view::npos ? std::string_view()
                                                                    : line.substr(comma + 1));
            table.emplace(std::move(code), std::move(replacement));
        }
        return table;
    }

    std::vector<Step> steps_;
};

// ---------------------------------------------------------------------------
// Service-line expansion ("ML").

// The largest number of line-key segments within one claim-key segment's
// claim, over the whole stream.
int CTL48400AA(const std::string& path, const x12::Delimiters& d, const Map& map) {
    const std::string& claim_id = map.key.segment();
    const std::string& line_id = map.line_key.segment();
    // Loops that open records of their own start a count too.
    std::vector<std::string> record_ids;
    for (const LevelKey& k : map.level_keys)
        if (k.opens_record && !k.key.segment().empty()) record_ids.push_back(k.key.segment());
    int count = 0;
    int largest = 0;
    x12::SegmentReader reader;
    reader.open(path);
    reader.set_delimiters(d);
    std::string_view segment;
    while (reader.next(segment)) {
        std::string_view id = x12::CTL39400AU(segment, 0, d.element);
        if (!claim_id.empty() && id == claim_id) count = 0;
        if (std::find(record_ids.begin(), record_ids.end(), id) != record_ids.end()) count = 0;
        if (!line_id.empty() && id == line_id) {
            ++count;
            if (count > largest) largest = count;
        }
    }
    return largest;
}

// Copies the first contiguous run of line-1 fields for every further line
// 2 .. lines, right after that run.
void CTL48400Z(Map& map, int lines) {
    auto& fields = map.fields;
    size_t first = 0;
    while (first < fields.size() && fields[first].service_line_n != 1) ++first;
    if (first == fields.size()) return;
    size_t end = first;
    while (end < fields.size() && fields[end].service_line_n == 1) ++end;

    std::vector<MapField> copies;
    for (int n = 2; n <= lines; ++n) {
        std::string suffix = std::to_string(n);
        for (size_t i = first; i < end; ++i) {
            MapField copy = fields[i];
            if (!copy.name.empty()) copy.name.pop_back();
            copy.name += suffix;
            if (!copy.condition.empty() && copy.condition.back() == '1') {
                copy.condition.pop_back();
                copy.condition += suffix;
            }
            copy.service_line = suffix;
            copy.service_line_n = n;
            copies.push_back(std::move(copy));
        }
    }
    fields.insert(fields.begin() + static_cast<std::ptrdiff_t>(end),
                  std::make_move_iterator(copies.begin()), std::make_move_iterator(copies.end()));
    map.rebuild_index();
}

// ---------------------------------------------------------------------------
// Steps every parse shares.

void log_line(ParseOutcome& outcome, const std::string& text) {
    outcome.log += timed_line(text);
}

void log_problem(ParseOutcome& outcome, const std::string& text) {
    log_line(outcome, text);
    outcome.problems.push_back(text);
}

void log_warning(ParseOutcome& outcome, const std::string& text) {
    log_line(outcome, text);
    outcome.warnings.push_back(text);
}

// Loads the map, writes the map log when asked and logs the load's lines.
// False when the map file is missing or empty.
bool load_the_map(const std::string& map_file, const EngineSettings& settings, Map& map,
                  ParseOutcome& outcome) {
    if (map_file.empty()) return false;
    std::optional<Map> loaded = load_map(map_file);
    if (!loaded || loaded->line_count == 0 || loaded->file_size == 0) return false;
    map = std::move(*loaded);
    if (settings.map_log) CSC_0001E(map_log_text(map, map_file), "zkmap.log", kCreate);
    for (const std::string& warning : map.warnings)
        log_warning(outcome, " - Map Warning : " + map_file + " : " + warning);
    log_line(outcome, " - Mapping Load Complete ");
    log_line(outcome, " - Using Map File = " + map_file);
    auto key_count = [](const KeyList& k) {
        return static_cast<long long>(k.segment().empty() ? 0 : k.items.size());
    };
    log_line(outcome,
             " - Key Header Field Count = " + right_aligned(key_count(map.header_key), 10));
    log_line(outcome, " - Key Field Count = " + right_aligned(key_count(map.key), 10));
    log_line(outcome, " - Key Document Field Count = " + right_aligned(key_count(map.doc_key), 10));
    log_line(outcome, " - Key Line Field Count = " + right_aligned(key_count(map.line_key), 10));
    log_line(outcome,
             " - Key Trailer Field Count = " + right_aligned(key_count(map.trailer_key), 10));
    log_line(outcome,
             " - Field Count = " + right_aligned(static_cast<long long>(map.fields.size()), 10));
    log_line(outcome, " - Segment Count = " +
                          right_aligned(static_cast<long long>(map.segment_templates.size()), 10));
    return true;
}

// The start of every parse: the debug line, the schema's table list, the map
// choice and the map load. False when no map could be loaded; the missing-map
// lines are then logged and the debug log written.
bool start_parse(const ParseRequest& request, const EngineSettings& settings, ParseOutcome& outcome,
                 DebugTrace& trace, std::vector<TableDef>& tables, std::string& map_file,
                 Map& map) {
    log_line(outcome, std::string(" - Debug set to ") + (settings.debug ? "ON" : "OFF"));
    if (!settings.schema_path.empty()) tables = CTLD48400AD(settings.schema_path);

    std::string probe_trace;
    std::string choice_log;
    map_file = choose_map_file(request, settings, tables, choice_log, probe_trace);
    outcome.log += choice_log;
    if (!probe_trace.empty()) trace.append(probe_trace);
    if (!load_the_map(map_file, settings, map, outcome)) {
        outcome.map_missing = true;
        log_problem(outcome, " Mapping Error : .CFG Missing or Empty.");
        log_line(outcome, " - Error File  = ");
        if (trace.on()) CSC_0001E(trace.text(), "debug.log", kCreate);
        return false;
    }
    return true;
}

// After the source is done: the rename with the map prefix, the deletion of
// the source, the debug log and the last log line.
void finish_source(const ParseRequest& request, const EngineSettings& settings,
                   const std::string& map_file, DebugTrace& trace, ParseOutcome& outcome) {
    const std::string& destination = request.destination_file;
    if (settings.rename_with_map_prefix && !destination.empty() && file_exists(destination)) {
        std::string prefix = base_name_of(settings.map_name.empty() ? map_file : settings.map_name);
        if (!prefix.empty()) {
            std::string folder = settings.rename_folder;
            std::string target = (folder.empty() ? "" : folder + settings.separator) + prefix +
                                 "_" + file_name_of(destination);
            std::string content = CTL48400X(destination);
            if (CSC_0001E(content, target, kCreate)) {
                outcome.log += timed_line(" - RPMN : " + target);
                std::remove(destination.c_str());
            }
        }
    }
    // Only a whole source whose every record landed is deleted.
    if (settings.delete_source && !outcome.source_missing) {
        if (!outcome.all_written()) {
            log_line(outcome,
                     " - Source File Kept, not every record was written : " + request.source);
        } else if (outcome.source_incomplete) {
            log_line(outcome,
                     " - Source File Kept, not a complete interchange : " + request.source);
        } else if (outcome.records == 0) {
            log_line(outcome, " - Source File Kept, no record was written : " + request.source);
        } else {
            std::remove(request.source.c_str());
        }
    }
    if (trace.on()) CSC_0001E(trace.text(), "debug.log", kCreate);
    log_line(outcome, " - Maximum Service Line Count : " +
                          right_aligned(static_cast<long long>(outcome.highest_line_count), 10));
}

// ---------------------------------------------------------------------------
// The parse of one X12 source.

class X12Parse {
  public:
    X12Parse(const ParseRequest& request, const EngineSettings& settings, ParseOutcome& outcome)
        : request_(request), settings_(settings), outcome_(outcome), trace_(settings.debug) {}

    void run();

  private:
    void prepare_functions();
    void prepare_candidates();
    void prepare_loops();
    // A KEYLEVELFIELD= key matched: the open record is written and the loop's
    // values cleared.
    void enter_loop(const LevelKey& key, bool traced);
    // The open record was written and no record is open now.
    void close_record();
    void clear_loop_values(const std::vector<int>& levels);
    const std::vector<int>& candidates_of(std::string_view id, int line);
    void trace_start();
    void segment_loop();
    // The reader moved to its other buffer: values and history entries that
    // refer to the one it will fill next time are copied now.
    void keep_values_past_refill();
    // Logs what the envelope check found missing or mismatched.
    void report_envelope();
    void write_record();
    void match_segment(std::string_view segment, int line);
    // Key checks and matching work on the elements of the current segment.
    bool key_matches_all(const KeyList& key) const;
    int claim_key_steps() const;
    // Keeps `segment`, whose elements were cut, as the newest history entry.
    void push_history(std::string_view segment);
    // Sets `into` to `text`, a part of the current segment: a view of the
    // segment stays valid until the reader moves on twice (see
    // keep_values_past_refill), a rewritten segment only until the next, so
    // that one is copied.
    void hold(FieldValue& into, std::string_view text) const {
        if (source_.rewritten())
            into = text;
        else
            into.refer(text);
    }
    std::string_view history_entry(int i) const;  // 1 = newest
    bool previous_segment_ok(const MapField& f) const;
    bool toggle_allows(int toggle_index) const;
    void take_value(MapField& f, int index, std::string_view segment, char branch);
    // Kept out of line: the trace is off in nearly every run.
    [[gnu::cold, gnu::noinline]] void trace_value(const MapField& f, char branch);
    void finish() { finish_source(request_, settings_, map_file_, trace_, outcome_); }
    void problem(const std::string& text) { log_problem(outcome_, text); }

    const ParseRequest& request_;
    const EngineSettings& settings_;
    ParseOutcome& outcome_;
    DebugTrace trace_;

    std::vector<TableDef> tables_;
    std::string map_file_;
    Map map_;
    x12::Delimiters delimiters_;
    long isa_position_ = 1;
    x12::EnvelopeCheck envelope_;
    x12::SegmentReader source_;
    std::uint64_t refills_seen_ = 0;
    std::unique_ptr<RecordOutput> output_;
    std::unordered_map<std::string, std::optional<ValueFunction>> function_cache_;
    std::vector<const ValueFunction*> field_functions_;

    // The fields of a list that test a previous segment (plain conditioned
    // fields with a Previous Segment), narrowed once for each combination of
    // the qualifiers the segment history holds where they look: a segment then
    // visits only the fields whose previous segment test passes.
    struct Narrowing {
        struct Look {
            std::string segment;
            int position = 0;  // of the qualifier (identifier = 1)
        };
        std::vector<Look> looks;   // empty: no field of the list tests one
        std::vector<int> look_of;  // for each field of the list: its look, or -1
        // The list narrowed, by the combination's key (see narrowed_list).
        TextMap<std::vector<int>> by_combination;
    };
    // The fields a segment may fill, by segment identifier: the unqualified
    // ones, and the qualified ones by qualifier position and value, so that a
    // segment visits only the fields whose qualifier it carries and whose
    // service line is the current one (each list in field order; merged in
    // field order when several apply).
    struct FieldList {
        std::vector<int> all;
        // [0]: the fields of no service line; [n]: those and the fields of line n.
        std::vector<std::vector<int>> by_line;
        // For each list of by_line (unqualified fields only).
        std::vector<Narrowing> narrowing;

        void split_by_line(const std::vector<MapField>& fields);
        size_t line_slot(int line) const {
            return line > 0 && static_cast<size_t>(line) < by_line.size()
                       ? static_cast<size_t>(line)
                       : 0;
        }
        const std::vector<int>& for_line(int line) const { return by_line[line_slot(line)]; }
    };
    struct QualifiedFields {
        int position = 0;
        TextMap<FieldList> by_value;
        // The entries of by_value with a short_key, sorted by it.
        std::vector<std::pair<std::uint64_t, const FieldList*>> by_short_value;

        const FieldList* find(std::string_view value) const;
    };
    struct SegmentFields {
        FieldList unqualified;
        std::vector<QualifiedFields> qualified;
    };
    TextMap<SegmentFields> segment_fields_;
    void prepare_narrowing(FieldList& list);
    // The unqualified fields of `list` for `line`, without those whose
    // previous segment test fails now.
    const std::vector<int>& narrowed_list(FieldList& list, int line);
    std::string combination_;  // reused key of Narrowing::by_combination
    std::vector<std::optional<std::string_view>> look_values_;
    // The look-up above for identifiers of up to seven bytes, remembered by
    // their short_key in a small direct-mapped table (X12 identifiers are two
    // or three bytes, and a map names a few dozen of them).
    struct RecentSegment {
        std::uint64_t key = 0;  // short_key of the identifier; 0: empty slot
        SegmentFields* fields = nullptr;
    };
    std::array<RecentSegment, 256> recent_segments_{};
    SegmentFields* fields_of_segment(std::string_view id);

    // What matching asks of each field, packed small so that the candidate
    // loop reads a few bytes instead of the whole field record.
    struct FieldRule {
        enum Kind : std::uint8_t { kQualified, kConditioned, kUnconditioned };
        Kind kind = kUnconditioned;
        bool never = false;     // a condition that names no field blocks an unqualified field
        bool plain = false;     // no subelement, service line or occurrence
        bool previous = false;  // has a previous segment to test
        int condition = -1;     // the field that must hold a value, or -1
        int toggle = -1;        // the toggle-off field, or -1
        int occurrence = 0;
        int element = 0;
    };
    std::vector<FieldRule> rules_;
    std::vector<int> merged_;
    std::vector<int> merge_scratch_;

    // The elements of the segment being handled, cut once per segment.
    std::vector<std::string_view> elements_;
    std::string_view element(int n) const {
        return n >= 0 && static_cast<size_t>(n) < elements_.size()
                   ? elements_[static_cast<size_t>(n)]
                   : std::string_view();
    }
    void cut_elements(std::string_view segment);

    std::array<FieldValue, 8> history_;            // views of the segments, as values are
    std::array<std::string_view, 8> history_ids_;  // the identifier of each entry
    int history_head_ = 0;
    bool keep_history_ = false;

    // Loops (KEYLEVELFIELD=): the fields of a loop level, the loop each one's
    // value belongs to (0: the claim of the open record), the values of the
    // open claim, and the innermost loop open now (kNoLoop, a loop level, or 0
    // inside a claim) with the one that was open before the claim key.
    static constexpr int kNoLoop = -1;
    std::vector<int> loop_fields_;
    std::vector<char> is_loop_field_;
    std::vector<int> value_loop_;
    std::vector<int> claim_values_;
    int current_loop_ = kNoLoop;
    int loop_before_claim_ = kNoLoop;

    long long segment_count_ = 0;
    int claim_state_ = 0;
    int line_counter_ = 0;
    bool set_open_ = false;
    bool pending_ = false;
};

void X12Parse::run() {
    // A source that is no interchange is refused before a map is looked for:
    // its probes would find nothing but invented delimiters.
    if (file_exists(request_.source)) {
        const x12::InterchangeHead head = x12::read_interchange_head(request_.source);
        if (!head.ok()) {
            outcome_.source_incomplete = true;
            problem(" - Not a Readable Interchange : " + request_.source + " : " + head.reason());
            finish();
            return;
        }
        delimiters_ = head.delimiters;
        isa_position_ = head.isa_position;
    }
    if (!start_parse(request_, settings_, outcome_, trace_, tables_, map_file_, map_)) return;

    if (!file_exists(request_.source)) {
        outcome_.source_missing = true;
        problem(" - Source File Not Found : " + request_.source);
        finish();
        return;
    }
    // An unreadable source shows one file error and gives no segments.
    bool readable = source_.open(request_.source);
    if (readable) source_.set_delimiters(delimiters_);

    if (readable && has_option(request_.options, "ML")) {
        CTL48400Z(map_, CTL48400AA(request_.source, delimiters_, map_));
    }
    prepare_functions();
    prepare_candidates();
    prepare_loops();
    map_.keep_held();
    for (size_t i = 0; i < map_.fields.size(); ++i) {
        MapField& f = map_.fields[i];
        if (f.level_n == 5) f.value = request_.source;
        if (f.level_n == 6) f.value = request_.destination_file;
        if (!f.value.empty()) map_.mark_held(static_cast<int>(i));
    }
    keep_history_ = trace_.on();
    for (const MapField& f : map_.fields)
        if (!f.previous_segment.empty()) keep_history_ = true;

    output_ = start_output(request_, settings_, map_, tables_, outcome_.log);
    trace_start();
    segment_loop();
    // A cancelled walk stopped early: its envelope says nothing about the file.
    if (readable && !outcome_.cancelled) report_envelope();
    if (output_) {
        output_->finish(outcome_.log);
        outcome_.output_failures += output_->failures();
        const auto& problems = output_->problems();
        outcome_.problems.insert(outcome_.problems.end(), problems.begin(), problems.end());
    }
    finish();
}

void X12Parse::report_envelope() {
    envelope_.finish(source_.ends_in_mid_segment());
    const std::string faults = envelope_.faults();
    if (faults.empty()) return;
    const std::string text = " - Interchange Warning : " + request_.source + " : " + faults;
    if (envelope_.complete()) {
        log_warning(outcome_, text);
    } else {
        // Without its IEA the file was cut or damaged: the records found are
        // kept, but the run fails.
        outcome_.source_incomplete = true;
        problem(text);
    }
}

void X12Parse::prepare_functions() {
    field_functions_.assign(map_.fields.size(), nullptr);
    for (size_t i = 0; i < map_.fields.size(); ++i) {
        const std::string& function = map_.fields[i].function;
        if (function.empty() || istarts_with(function, "USERDEF.DLL")) continue;
        auto it = function_cache_.find(function);
        if (it == function_cache_.end())
            it = function_cache_.emplace(function, ValueFunction::load(function)).first;
        if (it->second) field_functions_[i] = &*it->second;
    }
}

void X12Parse::prepare_candidates() {
    recent_segments_.fill({});
    rules_.clear();
    for (const MapField& f : map_.fields) {
        FieldRule r;
        const bool qualified = !f.qualifier.empty();
        r.kind = qualified              ? FieldRule::kQualified
                 : !f.condition.empty() ? FieldRule::kConditioned
                                        : FieldRule::kUnconditioned;
        r.never = !qualified && !f.condition.empty() && f.condition_index < 0;
        r.plain = f.subelement_position_n <= 0 && f.service_line_n <= 0 && f.occurrence_n <= 0;
        r.previous = !f.previous_segment.empty();
        r.condition = f.condition.empty() ? -1 : f.condition_index;
        r.toggle = f.toggle_off.empty() ? -1 : f.toggle_off_index;
        r.occurrence = f.occurrence_n;
        r.element = f.element_position_n;
        rules_.push_back(r);
    }
    segment_fields_.clear();
    for (size_t i = 0; i < map_.fields.size(); ++i) {
        const MapField& f = map_.fields[i];
        if (f.segment.empty()) continue;
        SegmentFields& sf = segment_fields_[f.segment];
        const int index = static_cast<int>(i);
        if (f.qualifier.empty()) {
            sf.unqualified.all.push_back(index);
            continue;
        }
        if (f.qualifier_position_n <= 0) continue;  // such a field never matches
        auto at = std::find_if(sf.qualified.begin(), sf.qualified.end(),
                               [&](const auto& q) { return q.position == f.qualifier_position_n; });
        if (at == sf.qualified.end()) {
            sf.qualified.push_back({f.qualifier_position_n, {}, {}});
            at = sf.qualified.end() - 1;
        }
        for (std::string_view value : split(f.qualifier, ':')) {
            std::vector<int>& list = at->by_value[std::string(value)].all;
            if (list.empty() || list.back() != index) list.push_back(index);
        }
    }
    for (auto& [id, sf] : segment_fields_) {
        sf.unqualified.split_by_line(map_.fields);
        prepare_narrowing(sf.unqualified);
        for (QualifiedFields& q : sf.qualified) {
            for (auto& [value, list] : q.by_value) {
                list.split_by_line(map_.fields);
                if (std::uint64_t key = short_key(value)) q.by_short_value.emplace_back(key, &list);
            }
            std::sort(q.by_short_value.begin(), q.by_short_value.end());
        }
    }
}

void X12Parse::prepare_loops() {
    loop_fields_.clear();
    is_loop_field_.assign(map_.fields.size(), 0);
    value_loop_.assign(map_.fields.size(), kNoLoop);
    if (map_.level_keys.empty()) return;
    for (size_t i = 0; i < map_.fields.size(); ++i) {
        if (!map_.is_loop_level(map_.fields[i].level_n)) continue;
        loop_fields_.push_back(static_cast<int>(i));
        is_loop_field_[i] = 1;
    }
}

void X12Parse::close_record() {
    claim_state_ = 0;
    line_counter_ = 0;
    if (current_loop_ == 0) current_loop_ = loop_before_claim_;
}

void X12Parse::clear_loop_values(const std::vector<int>& levels) {
    // Only a field that may hold a value has one to clear.
    map_.for_each_held([&](int index) {
        if (!is_loop_field_[static_cast<size_t>(index)]) return;
        const int loop = value_loop_[static_cast<size_t>(index)];
        if (std::find(levels.begin(), levels.end(), loop) != levels.end()) {
            map_.fields[static_cast<size_t>(index)].value.clear();
            map_.unmark_held(index);
        }
    });
}

void X12Parse::enter_loop(const LevelKey& key, bool traced) {
    if (claim_state_ != 0) write_record();
    close_record();
    clear_loop_values(key.levels);
    if (!key.levels.empty()) current_loop_ = key.loop();
    if (key.opens_record) claim_state_ = 1;
    if (traced) trace_.line("- Key Level Field " + key.text + " Match, Loop Cleared ");
}

void X12Parse::FieldList::split_by_line(const std::vector<MapField>& fields) {
    int lines = 0;
    for (int index : all)
        lines = std::max(lines, fields[static_cast<size_t>(index)].service_line_n);
    by_line.assign(static_cast<size_t>(lines) + 1, {});
    for (int index : all) {
        const int line = fields[static_cast<size_t>(index)].service_line_n;
        if (line > 0) {
            by_line[static_cast<size_t>(line)].push_back(index);
        } else {
            for (std::vector<int>& list : by_line) list.push_back(index);
        }
    }
}

void X12Parse::prepare_narrowing(FieldList& list) {
    list.narrowing.assign(list.by_line.size(), {});
    for (size_t slot = 0; slot < list.by_line.size(); ++slot) {
        Narrowing& n = list.narrowing[slot];
        for (int index : list.by_line[slot]) {
            const FieldRule& r = rules_[static_cast<size_t>(index)];
            int look = -1;
            if (r.kind == FieldRule::kConditioned && r.plain && r.previous) {
                const MapField& f = map_.fields[static_cast<size_t>(index)];
                auto same = [&](const Narrowing::Look& l) {
                    return l.segment == f.previous_segment &&
                           l.position == f.previous_qualifier_position_n;
                };
                auto at = std::find_if(n.looks.begin(), n.looks.end(), same);
                if (at == n.looks.end()) {
                    n.looks.push_back({f.previous_segment, f.previous_qualifier_position_n});
                    at = n.looks.end() - 1;
                }
                look = static_cast<int>(at - n.looks.begin());
            }
            n.look_of.push_back(look);
        }
    }
}

const std::vector<int>& X12Parse::narrowed_list(FieldList& list, int line) {
    const size_t slot = list.line_slot(line);
    const std::vector<int>& all = list.by_line[slot];
    Narrowing& n = list.narrowing[slot];
    // The trace names every field tested: it takes the whole list.
    if (n.looks.empty() || trace_.tracing()) return all;
    // What previous_segment_ok finds for each look: the qualifier of the
    // newest history entry with that identifier, or nothing. The key holds
    // each one's size (all ones bits: none) and bytes.
    combination_.clear();
    look_values_.clear();
    for (const Narrowing::Look& look : n.looks) {
        std::optional<std::string_view> found;
        for (int i = 1; i <= 8; ++i) {
            const auto at = static_cast<size_t>((history_head_ + i - 1) % 8);
            if (!same_text(history_ids_[at], look.segment)) continue;
            found = x12::CTL39400AU(history_[at], look.position - 1, delimiters_.element);
            break;
        }
        const std::uint32_t size = found ? static_cast<std::uint32_t>(found->size()) : ~0u;
        combination_.append(reinterpret_cast<const char*>(&size), sizeof size);
        if (found) combination_.append(*found);
        look_values_.push_back(found);
    }
    if (auto it = n.by_combination.find(combination_); it != n.by_combination.end())
        return it->second;
    // Combinations seldom number more than a few dozen; a source with many
    // more starts the collection afresh rather than let it grow.
    if (n.by_combination.size() >= 1024) n.by_combination.clear();
    std::vector<int> kept;
    for (size_t k = 0; k < all.size(); ++k) {
        const int look = n.look_of[k];
        bool keep = look < 0;
        if (!keep) {
            const std::optional<std::string_view>& found = look_values_[static_cast<size_t>(look)];
            keep = found && *found == map_.fields[static_cast<size_t>(all[k])].previous_qualifier;
        }
        if (keep) kept.push_back(all[k]);
    }
    return n.by_combination.emplace(combination_, std::move(kept)).first->second;
}

const X12Parse::FieldList* X12Parse::QualifiedFields::find(std::string_view value) const {
    if (const std::uint64_t key = short_key(value)) {
        auto at = std::lower_bound(by_short_value.begin(), by_short_value.end(),
                                   std::pair<std::uint64_t, const FieldList*>(key, nullptr));
        return at != by_short_value.end() && at->first == key ? at->second : nullptr;
    }
    auto it = by_value.find(value);
    return it == by_value.end() ? nullptr : &it->second;
}

X12Parse::SegmentFields* X12Parse::fields_of_segment(std::string_view id) {
    auto look_up = [this, id]() -> SegmentFields* {
        auto it = segment_fields_.find(id);
        return it == segment_fields_.end() ? nullptr : &it->second;
    };
    const std::uint64_t key = short_key(id);
    if (key == 0) return look_up();
    RecentSegment& slot = recent_segments_[(key * 0x9e3779b97f4a7c15ull) >> 56];
    if (slot.key != key) slot = {key, look_up()};
    return slot.fields;
}

const std::vector<int>& X12Parse::candidates_of(std::string_view id, int line) {
    static const std::vector<int> kNone;
    SegmentFields* found_fields = fields_of_segment(id);
    if (!found_fields) return kNone;
    SegmentFields& sf = *found_fields;
    const std::vector<int>* only = &narrowed_list(sf.unqualified, line);
    bool several = false;
    merged_.clear();
    for (const QualifiedFields& q : sf.qualified) {
        const std::string_view qualifier = element(q.position - 1);
        const FieldList* found = q.find(qualifier);
        // A composite element (HI*ABF:R05) carries its qualifier as its first
        // component.
        if (!found) {
            const std::size_t component_end = qualifier.find(delimiters_.component);
            if (component_end != std::string_view::npos)
                found = q.find(qualifier.substr(0, component_end));
        }
        if (!found) continue;
        const std::vector<int>& list = found->for_line(line);
        if (list.empty()) continue;
        if (only->empty() && !several) {
            only = &list;
            continue;
        }
        if (!several) {
            merged_ = *only;
            several = true;
        }
        // Merged through a second reused vector: no allocation per segment.
        merge_scratch_.clear();
        std::merge(merged_.begin(), merged_.end(), list.begin(), list.end(),
                   std::back_inserter(merge_scratch_));
        merged_.swap(merge_scratch_);
    }
    if (!several) return *only;
    merged_.erase(std::unique(merged_.begin(), merged_.end()), merged_.end());
    return merged_;
}

void X12Parse::trace_start() {
    if (!trace_.on()) return;
    auto c = [](char ch) { return std::string(1, ch); };
    trace_.line("- Parse Type = " + request_.type);
    trace_.line("- Source = " + request_.source);
    trace_.line("- SLP = " + std::to_string(isa_position_));
    trace_.line("- ST = " + c(delimiters_.terminator));
    trace_.line("- DS = " + c(delimiters_.element));
    trace_.line("- XS = " + c(delimiters_.component));
    trace_.line("- TA = " + std::to_string(map_.fields.size()));
    for (size_t i = 0; i < map_.fields.size(); ++i)
        trace_.line("- Field" + std::to_string(i + 1) + " = " + map_.fields[i].name + " --cond " +
                    map_.fields[i].condition);
}

void X12Parse::push_history(std::string_view segment) {
    if (!keep_history_) return;
    history_head_ = (history_head_ + 7) % 8;
    const auto at = static_cast<size_t>(history_head_);
    hold(history_[at], segment);
    history_ids_[at] = std::string_view(history_[at].view().data(), elements_.front().size());
}

std::string_view X12Parse::history_entry(int i) const {
    return history_[static_cast<size_t>((history_head_ + i - 1) % 8)];
}

void X12Parse::cut_elements(std::string_view segment) {
    elements_.clear();
    const char sep = delimiters_.element;
    const char* start = segment.data();
    const char* p = start;
    const char* const end = start + segment.size();
    auto cut_at = [&](const char* at) {
        elements_.emplace_back(start, static_cast<size_t>(at - start));
        start = at + 1;
    };
    // Eight bytes at a time: each byte equal to the separator shows as its
    // high bit in `found` (exactly, with no carries between bytes), lowest
    // address first.
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow7 = 0x7f7f7f7f7f7f7f7full;
        const std::uint64_t pattern = 0x0101010101010101ull * static_cast<unsigned char>(sep);
        for (; end - p >= 8; p += 8) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            const std::uint64_t x = word ^ pattern;
            for (std::uint64_t found = ~(((x & kLow7) + kLow7) | x | kLow7); found != 0;
                 found &= found - 1)
                cut_at(p + (std::countr_zero(found) >> 3));
        }
    }
    for (; p != end; ++p)
        if (*p == sep) cut_at(p);
    elements_.emplace_back(start, static_cast<size_t>(end - start));
}

bool X12Parse::key_matches_all(const KeyList& key) const {
    bool match = true;
    for (size_t i = 1; i < key.items.size(); ++i) {
        if (key.items[i].empty()) continue;
        match = same_text(element(static_cast<int>(i)), key.items[i]);
    }
    return match;
}

int X12Parse::claim_key_steps() const {
    const auto& items = map_.key.items;
    if (items.size() == 1) return 1;
    int steps = 0;
    for (size_t i = 1; i < items.size(); ++i) {
        if (!items[i].empty() && same_text(element(static_cast<int>(i)), items[i])) ++steps;
    }
    return steps;
}

void X12Parse::write_record() {
    bool written = false;
    if (output_) {
        written = CTL48400C(*output_, map_, outcome_.log);
    } else {
        written = record_has_value(map_);
        clear_level(map_, 0);
        map_.reset_occurrence_counters();
    }
    // The loop-level values taken inside the claim end with its record.
    for (int index : claim_values_) {
        map_.fields[static_cast<size_t>(index)].value.clear();
        map_.unmark_held(index);
    }
    claim_values_.clear();
    if (written) ++outcome_.records;
    if (trace_.tracing()) trace_.line(written ? "- WRITE Record " : "- WRITE Record (no values) ");
}

void X12Parse::keep_values_past_refill() {
    refills_seen_ = source_.refills();
    map_.for_each_held([this](int index) { map_.fields[static_cast<size_t>(index)].value.own(); });
    for (size_t i = 0; i < history_.size(); ++i) {
        history_[i].own();
        history_ids_[i] = std::string_view(history_[i].view().data(), history_ids_[i].size());
    }
}

void X12Parse::segment_loop() {
    const bool progress = settings_.progress_mode == 0 && !settings_.map_log;
    const size_t total = source_.size();
    size_t next_progress = 0;
    int percent = -1;
    if (progress) platform::ui().progress_open("Please Wait..", "Loading File " + request_.source);

    std::string_view segment;
    while (source_.next(segment)) {
        if (source_.refills() != refills_seen_) keep_values_past_refill();
        ++segment_count_;
        cut_elements(segment);
        push_history(segment);
        const bool traced = trace_.begin_segment();
        if (traced) {
            trace_.line(std::string(61, '-'));
            trace_.line(" Segment " + std::to_string(segment_count_));
            trace_.line("- Segment Buffer = " + std::string(segment));
            for (int i = 1; i <= 8; ++i)
                trace_.line("- pba[" + std::to_string(i) + "]=" + std::string(history_entry(i)));
        }
        envelope_.segment(elements_);
        std::string_view id = element(0);

        if (!id.empty()) {
            if (same_text(map_.header_key.segment(), id) && key_matches_all(map_.header_key)) {
                if (claim_state_ != 0) {
                    write_record();
                    close_record();
                }
                clear_level(map_, 2);
                // A header group encloses every loop.
                for (int index : loop_fields_) {
                    map_.fields[static_cast<size_t>(index)].value.clear();
                    map_.unmark_held(index);
                }
                current_loop_ = loop_before_claim_ = kNoLoop;
                if (traced) trace_.line("- Key Header Field Match, Level 2 Cleared ");
            }
            for (const LevelKey& k : map_.level_keys)
                if (same_text(k.key.segment(), id) && key_matches_all(k.key)) enter_loop(k, traced);
            if (same_text(map_.trailer_key.segment(), id)) {
                write_record();
                close_record();
                if (traced) trace_.line("Claim Control set to 0 by Key Trailer Control");
            }
            if (same_text(map_.key.segment(), id)) {
                int before = claim_state_;
                claim_state_ = std::min(2, claim_state_ + claim_key_steps());
                if (before == 0 && claim_state_ != 0) {
                    loop_before_claim_ = current_loop_;
                    current_loop_ = 0;
                }
                if (traced && before != claim_state_)
                    trace_.line("- Key Field Array Claim Control Set = " + std::to_string(before) +
                                " to " + std::to_string(claim_state_));
            }
            if (same_text(map_.line_key.segment(), id)) {
                ++line_counter_;
                if (line_counter_ > outcome_.highest_line_count)
                    outcome_.highest_line_count = line_counter_;
                if (traced) trace_.line("- SLC Increment = " + std::to_string(line_counter_));
            }
        }
        if (claim_state_ == 1) {
            match_segment(segment, line_counter_);
            push_history(segment);
            pending_ = true;
        } else if (claim_state_ == 2) {
            line_counter_ = 0;
            write_record();
            claim_state_ = 1;
            match_segment(segment, 0);
            pending_ = true;
        }
        if (traced && !id.empty() && same_text(map_.doc_key.segment(), id))
            trace_.line("- Key Doc Field " + std::string(id) +
                        " Match = " + (key_matches_all(map_.doc_key) ? "Yes" : "No"));
        if (claim_state_ == 0) {
            match_segment(segment, 0);
            pending_ = true;
        }
        if (same_text(id, "ST")) {
            line_counter_ = 0;
            set_open_ = true;
            if (traced) trace_.line("- ST Control ON ");
        } else if (same_text(id, "SE")) {
            set_open_ = false;
            line_counter_ = 0;
            if (pending_) {
                if (traced) trace_.line("- WRITE SE ");
                write_record();
            }
            clear_all_values(map_);
            claim_values_.clear();
            current_loop_ = loop_before_claim_ = kNoLoop;
            pending_ = false;
            claim_state_ = 0;
            if (traced) trace_.line("- SE Table Clear ");
        }

        if ((progress || settings_.stop) && source_.position() >= next_progress && total > 0) {
            int now = static_cast<int>(source_.position() * 100 / total);
            if (now != percent) {
                percent = now;
                if (progress) platform::ui().progress_set(percent);
                if (progress ? platform::ui().progress_cancelled() : settings_.stop->load()) {
                    // The records written so far stay; the claim in hand is dropped.
                    outcome_.cancelled = true;
                    problem(" - Parse Cancelled by User : " + request_.source);
                    break;
                }
            }
            next_progress = (static_cast<size_t>(percent) + 1) * total / 100;
        }
    }
    if (!outcome_.cancelled && set_open_ && record_has_value(map_)) write_record();
    if (progress) platform::ui().progress_close();
}

bool X12Parse::previous_segment_ok(const MapField& f) const {
    for (int i = 1; i <= 8; ++i) {
        const auto at = static_cast<size_t>((history_head_ + i - 1) % 8);
        if (!same_text(history_ids_[at], f.previous_segment)) continue;
        return x12::CTL39400AU(history_[at], f.previous_qualifier_position_n - 1,
                               delimiters_.element) == f.previous_qualifier;
    }
    return false;
}

bool X12Parse::toggle_allows(int toggle_index) const {
    return toggle_index < 0 || map_.fields[static_cast<size_t>(toggle_index)].value.empty();
}

void X12Parse::take_value(MapField& f, int index, std::string_view segment, char branch) {
    std::string_view value = element(f.element_position_n);
    if (f.subelement_position_n > 0)
        value = x12::CTL48400D(value, delimiters_.component, f.subelement_position_n);
    hold(f.value, value);
    if (!value.empty()) map_.mark_held(index);
    if (is_loop_field_[static_cast<size_t>(index)]) {
        // The value belongs to the innermost loop open now, or to its own level's.
        int loop = f.level_n;
        if (current_loop_ == 0) {
            loop = 0;
            claim_values_.push_back(index);
        } else if (current_loop_ > loop) {
            loop = current_loop_;
        }
        value_loop_[static_cast<size_t>(index)] = loop;
    }
    const ValueFunction* function = field_functions_[static_cast<size_t>(index)];
    if (function && f.value.view().find_first_not_of(' ') != std::string_view::npos) {
        std::string translated = f.value.str();
        function->apply(translated, segment);
        f.value = std::move(translated);
    }
    if (trace_.tracing()) trace_value(f, branch);
}

void X12Parse::trace_value(const MapField& f, char branch) {
    trace_.line(std::string(" Field SET ") + branch + " = " + f.name + " " + f.value.str());
}

void X12Parse::match_segment(std::string_view segment, int line) {
    std::string_view id = element(0);
    const bool traced = trace_.tracing();
    if (traced) trace_.line("Function B Enter Segment = " + std::string(id));
    if (id.empty()) {
        if (traced) trace_.line(" Function B Exit ");
        return;
    }
    const std::vector<int>& candidates = candidates_of(id, line);
    if (traced && map_.fields_of_segment(id).empty())
        trace_.line("  Segment " + std::string(id) + " Not in segment map");

    for (int index : candidates) {
        const FieldRule& r = rules_[static_cast<size_t>(index)];
        if (traced)
            trace_.line("---------- Segment Map Lookup Valid Map Field# " +
                        std::to_string(index + 1));
        if (r.condition >= 0 && map_.fields[static_cast<size_t>(r.condition)].value.empty()) {
            if (traced) trace_.line("Null Field# " + std::to_string(index + 1));
            continue;
        }
        if (r.never) continue;
        MapField& f = map_.fields[static_cast<size_t>(index)];
        if (!f.value.empty()) continue;

        // A qualified field is a candidate only when the segment carries one
        // of its qualifiers at its position (see candidates_of).
        char branch = 'U';
        switch (r.kind) {
            case FieldRule::kQualified:
                if (r.element <= 0) {
                    if (traced) trace_.line("Err A");
                    continue;
                }
                if (r.occurrence > 0) {
                    if (++f.occurrence_counter != r.occurrence) continue;
                } else if (r.plain && !toggle_allows(r.toggle)) {
                    continue;
                }
                branch = 'Q';
                break;
            case FieldRule::kConditioned:
                if (r.occurrence > 0 && ++f.occurrence_counter != r.occurrence) continue;
                if (r.plain) {
                    // Untraced, the candidates already passed their previous
                    // segment test (narrowed_list).
                    if (r.previous && traced && !previous_segment_ok(f)) continue;
                    if (!toggle_allows(r.toggle)) continue;
                }
                branch = 'C';
                break;
            case FieldRule::kUnconditioned:
                if (r.element <= 0) continue;
                if (r.occurrence > 0 && ++f.occurrence_counter != r.occurrence) continue;
                break;
        }
        take_value(f, index, segment, branch);
    }
    if (traced) trace_.line(" Function B Exit ");
}

// ---------------------------------------------------------------------------
// X12 generation from a CSV or XML source.

// "ML" on an XML source copies the line fields for at most this many lines, so
// a source with a huge "LINELEVEL" block cannot make the field table explode.
constexpr int kMaxExpandedLines = 999;

bool same_file(const std::string& a, const std::string& b) {
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec) && !ec;
}

void generate_from_source(const ParseRequest& request, const EngineSettings& settings,
                          ParseOutcome& outcome) {
    DebugTrace trace(settings.debug);
    std::vector<TableDef> tables;
    std::string map_file;
    Map map;
    if (!start_parse(request, settings, outcome, trace, tables, map_file, map)) return;

    if (!file_exists(request.source)) {
        outcome.source_missing = true;
        log_problem(outcome, " - Source File Not Found : " + request.source);
        finish_source(request, settings, map_file, trace, outcome);
        return;
    }
    const std::string& destination = request.destination_file;
    if (same_file(request.source, destination)) {
        log_problem(outcome, " - Destination is the source file : " + destination);
        ++outcome.output_failures;
        finish_source(request, settings, map_file, trace, outcome);
        return;
    }
    MappedFile source;
    open_mapped(source, request.source);
    source.advise_sequential();
    std::string_view bytes = source.bytes();
    const bool xml = request.source_format() == "XML";
    if (xml && has_option(request.options, "ML")) {
        int lines = xml_line_level_count(bytes);
        if (lines > kMaxExpandedLines) {
            log_line(outcome, " - Service Lines Limited To " + std::to_string(kMaxExpandedLines) +
                                  " : " + std::to_string(lines));
            lines = kMaxExpandedLines;
        }
        CTL48400Z(map, lines);
    }
    if (trace.on()) {
        trace.line("- Parse Type = " + request.type);
        trace.line("- Source = " + request.source);
        trace.line("- TA = " + std::to_string(map.fields.size()));
        for (size_t i = 0; i < map.fields.size(); ++i)
            trace.line("- Field" + std::to_string(i + 1) + " = " + map.fields[i].name);
    }

    {
        DestinationFile file;
        if (!file.open(destination, false)) {
            log_problem(outcome, " - Destination could not be written : " + destination + " : " +
                                     file.error());
            ++outcome.output_failures;
        } else {
            GenerationOptions options;
            options.xml_source = xml;
            options.csv_heading = !xml && has_option(request.options, "HO");
            options.line_breaks = settings.segment_line_breaks;
            options.progress = settings.progress_mode == 0 && !settings.map_log;
            GenerationStats stats = generate_interchange(
                map, bytes,
                [&](const Map& first_record) {
                    return envelope_values(bytes, xml, map_file, &first_record);
                },
                options, [&file](std::string_view text) { return file.write(text); }, &trace);
            outcome.records = stats.records;
            outcome.highest_line_count = stats.highest_line_count;
            if (stats.cancelled) {
                // Not committed: the cut interchange is removed with its temporary file.
                outcome.cancelled = true;
                log_problem(outcome, " - Parse Cancelled by User : " + request.source);
            } else if (!file.commit()) {
                log_problem(outcome, " - Destination could not be written : " + destination +
                                         " : " + file.error());
                ++outcome.output_failures;
            }
        }
    }
    finish_source(request, settings, map_file, trace, outcome);
}

}  // namespace

ParseOutcome CTL48400A(const ParseRequest& request, const EngineSettings& settings) {
    ParseOutcome outcome;
    const std::string source = request.source_format();
    if (source == "CSV" || source == "XML") {
        generate_from_source(request, settings, outcome);
        return outcome;
    }
    if (source != "X12") {
        outcome.log +=
            timed_line(" - Parse type " + request.type + " is not handled by this build.");
        outcome.output_failures = 1;
        return outcome;
    }
    X12Parse parse(request, settings, outcome);
    parse.run();
    return outcome;
}

}  // namespace zk
