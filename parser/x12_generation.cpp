// X12 generation: reads the records of a CSV or XML source into the map's
// fields and writes one interchange built from the map's segment templates.
#include "parser/x12_generation.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_map>
#include <utility>

#include "common/clock.h"
#include "common/csv_records.h"
#include "common/files.h"
#include "common/text.h"
#include "parser/output.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace zk {

namespace {

// Output is handed on in pieces of about this size.
constexpr std::size_t kWritePiece = 1 << 20;
// The envelope selector of ISA11.
constexpr int kIsa11Selector = 7;

bool is_blank_char(char c) {
    return c == ' ' || c == '\t';
}

std::string_view trim_blanks(std::string_view s) {
    while (!s.empty() && is_blank_char(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank_char(s.back())) s.remove_suffix(1);
    return s;
}

bool is_blank(std::string_view s) {
    return trim_blanks(s).empty();
}

// A value written into a segment must not end the segment or the element early:
// the terminator, the element separator and line breaks become blanks.
void make_safe(std::string& s, const x12::Delimiters& d) {
    for (char& c : s) {
        if (c == d.terminator || c == d.element || c == '\r' || c == '\n') c = ' ';
    }
}

// ISA11 when it is a repetition separator (a byte that is no letter, digit
// or blank, as 5010 writes "^"); 0 when it is the standards identifier "U".
char repetition_separator(const EnvelopeValues& envelope) {
    const std::string& isa11 = envelope[static_cast<std::size_t>(kIsa11Selector - 1)];
    if (isa11.size() != 1) return 0;
    const auto c = static_cast<unsigned char>(isa11[0]);
    return std::isalnum(c) || std::isspace(c) ? 0 : isa11[0];
}

// `s` cut or padded with blanks to `width`.
std::string fit_width(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}

// ---------------------------------------------------------------------------
// XML: a walk over the tags of a buffer. Every "<" starts one tag; comments,
// processing instructions and declarations are handed out as kOther.

struct XmlTag {
    enum Kind { kOpen, kClose, kOther } kind = kOther;
    std::string_view name;
    bool self_closing = false;
    std::size_t end = 0;  // offset just after the tag
};

class XmlTags {
  public:
    explicit XmlTags(std::string_view bytes) : bytes_(bytes) {}

    bool next(XmlTag& tag) {
        std::size_t lt = bytes_.find('<', pos_);
        if (lt == std::string_view::npos) {
            pos_ = bytes_.size();
            return false;
        }
        tag = XmlTag{};
        std::size_t i = lt + 1;
        if (bytes_.substr(i, 3) == "!--") {
            std::size_t close = bytes_.find("-->", i + 3);
            pos_ = close == std::string_view::npos ? bytes_.size() : close + 3;
            tag.end = pos_;
            return true;
        }
        bool closing = i < bytes_.size() && bytes_[i] == '/';
        if (closing) ++i;
        std::size_t name_start = i;
        while (i < bytes_.size()) {
            char c = bytes_[i];
            if (c == '>' || c == '/' || c == '<' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                break;
            ++i;
        }
        std::string_view name = bytes_.substr(name_start, i - name_start);
        // The tag ends at its ">"; a "<" met first starts the next tag.
        std::size_t gt = bytes_.find_first_of("<>", i);
        if (gt == std::string_view::npos || bytes_[gt] == '<') {
            pos_ = gt == std::string_view::npos ? bytes_.size() : gt;
            tag.end = pos_;
            return true;  // unfinished: kOther
        }
        pos_ = gt + 1;
        tag.end = pos_;
        if (name.empty() || name.front() == '?' || name.front() == '!') return true;
        tag.kind = closing ? XmlTag::kClose : XmlTag::kOpen;
        tag.name = name;
        tag.self_closing = !closing && gt > 0 && bytes_[gt - 1] == '/';
        return true;
    }

    std::size_t position() const { return pos_; }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
};

// The text after an opening tag up to the next "<", line breaks removed and
// entities decoded, put into `out`.
void text_after(std::string_view bytes, const XmlTag& tag, std::string& out) {
    out.clear();
    if (tag.self_closing) return;
    std::size_t lt = bytes.find('<', tag.end);
    std::string_view raw = bytes.substr(tag.end, lt == std::string_view::npos ? lt : lt - tag.end);
    if (raw.find_first_of("\r\n&") == std::string_view::npos) {
        out.assign(raw);
        return;
    }
    std::string flat;
    flat.reserve(raw.size());
    for (char c : raw)
        if (c != '\r' && c != '\n') flat.push_back(c);
    out = xml_unescape(flat);
}

// True when the element opened by `tag` holds text only: the next "<" is its
// own closing tag (letter case ignored).
bool closes_at_next_tag(std::string_view bytes, const XmlTag& tag) {
    std::size_t lt = bytes.find('<', tag.end);
    if (lt == std::string_view::npos || bytes.substr(lt, 2) != "</") return false;
    std::string_view rest = bytes.substr(lt + 2);
    if (rest.size() < tag.name.size() || !iequals(rest.substr(0, tag.name.size()), tag.name))
        return false;
    rest.remove_prefix(tag.name.size());
    std::size_t k = 0;
    while (k < rest.size() && is_blank_char(rest[k])) ++k;
    return k < rest.size() && rest[k] == '>';
}

struct XmlHeader {
    bool batch = false;
    EnvelopeValues values;
};

XmlHeader read_xml_header(std::string_view xml) {
    XmlHeader header;
    std::array<bool, kEnvelopeItemCount> found{};
    int missing = kEnvelopeItemCount;
    XmlTags tags(xml);
    XmlTag tag;
    while (tags.next(tag)) {
        if (tag.kind != XmlTag::kOpen) continue;
        if (iequals(tag.name, "BATCH")) header.batch = true;
        for (int s = 1; s <= kEnvelopeItemCount; ++s) {
            const EnvelopeItem& item = envelope_item(s);
            if (found[s - 1] ||
                !(iequals(tag.name, item.xml_tag) || iequals(tag.name, item.xml_alias)))
                continue;
            text_after(xml, tag, header.values[s - 1]);
            found[s - 1] = true;
            --missing;
        }
        if (header.batch && missing == 0) break;
    }
    return header;
}

// ---------------------------------------------------------------------------
// CSV records (common/csv_records.h).

// A record that generates nothing: every value empty or blanks only (an empty
// line, or one of blanks and commas).
bool blank_record(const std::vector<std::string>& values, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (!is_blank(values[i])) return false;
    return true;
}

// ---------------------------------------------------------------------------
// Segment templates, compiled once per run (and per service line for level 3)
// into field indices.

struct CompositePart {
    int field = -1;  // -1: the literal
    std::string literal;
};

struct ElementPlan {
    enum Kind { kLiteral, kValue, kRequired, kComposite, kHl, kLx, kHlParent, kHlChildren };
    Kind kind = kLiteral;
    std::string literal;
    int field = -1;
    std::vector<CompositePart> parts;
    bool conditional = false;
    int condition_field = -1;
};

// One condition of a segment template: the field has a value, or its value
// is (or is none) of the listed codes.
struct SegmentCondition {
    enum Test { kHasValue, kEquals, kDiffers };
    Test test = kHasValue;
    int field = -1;
    std::vector<std::string> codes;
};

struct SegmentPlan {
    int level = 0;
    std::string id;
    std::vector<SegmentCondition> conditions;  // all must be met
    std::vector<ElementPlan> elements;
};

int template_level(const TemplateRow& row) {
    return static_cast<int>(to_number(row[0]));
}

// A field reference: its name with the service-line suffix. Line fields named
// with two-digit line numbers (PROC01, PROCADJAMT1PR01) answer the references
// of lines 1 to 9 when no field carries the plain number (PROC1).
int find_reference(const Map& map, std::string_view name, const std::string& suffix) {
    if (name.empty()) return -1;
    if (suffix.empty()) return map.find_field(name);
    std::string full(name);
    full += suffix;
    int field = map.find_field(full);
    if (field < 0 && suffix.size() == 1) {
        full.insert(name.size(), 1, '0');
        field = map.find_field(full);
    }
    return field;
}

ElementPlan compile_element(std::string_view text, const Map& map, const std::string& suffix) {
    ElementPlan e;
    std::size_t colon = text.rfind(':');
    if (colon != std::string_view::npos) {
        std::string_view condition = text.substr(colon + 1);
        if (!condition.empty() && (condition.front() == '$' || condition.front() == '!'))
            condition.remove_prefix(1);
        e.conditional = true;
        e.condition_field = find_reference(map, condition, suffix);
        text = text.substr(0, colon);
    }
    if (text.empty()) {
        e.kind = ElementPlan::kLiteral;
    } else if (text.front() == '$' || text.front() == '!') {
        e.kind = text.front() == '$' ? ElementPlan::kValue : ElementPlan::kRequired;
        e.field = find_reference(map, text.substr(1), suffix);
    } else if (text.front() == '%') {
        e.kind = ElementPlan::kComposite;
        for (std::string_view part : split(text.substr(1), ';')) {
            CompositePart p;
            if (!part.empty() && part.front() == '$')
                p.field = find_reference(map, part.substr(1), suffix);
            else
                p.literal = std::string(part);
            e.parts.push_back(std::move(p));
        }
    } else if (text == "&HL") {
        e.kind = ElementPlan::kHl;
    } else if (text == "&LX") {
        e.kind = ElementPlan::kLx;
    } else if (text == "&HLP") {
        e.kind = ElementPlan::kHlParent;
    } else if (text == "&HLC") {
        e.kind = ElementPlan::kHlChildren;
    } else {
        e.literal = std::string(text);
    }
    return e;
}

// One condition after the segment identifier: "$NAME" (the field has a
// value), "$NAME=A;B" (its value is A or B) or "$NAME<>A;B" (its value is
// neither). The reference's first character (normally "$") is dropped.
SegmentCondition compile_condition(std::string_view reference, const Map& map,
                                   const std::string& suffix) {
    SegmentCondition c;
    if (!reference.empty()) reference.remove_prefix(1);
    std::size_t op = reference.find("<>");
    std::size_t op_size = 2;
    c.test = SegmentCondition::kDiffers;
    if (op == std::string_view::npos) {
        op = reference.find('=');
        op_size = 1;
        c.test = SegmentCondition::kEquals;
    }
    if (op == std::string_view::npos) {
        c.test = SegmentCondition::kHasValue;
    } else {
        for (std::string_view code : split(reference.substr(op + op_size), ';'))
            c.codes.emplace_back(code);
        reference = reference.substr(0, op);
    }
    c.field = find_reference(map, reference, suffix);
    return c;
}

SegmentPlan compile_segment(const TemplateRow& row, const Map& map, int line) {
    SegmentPlan plan;
    plan.level = template_level(row);
    std::string suffix = plan.level == 3 && line > 0 ? std::to_string(line) : std::string();
    std::string_view head = row[1];
    std::size_t colon = head.find(':');
    plan.id = std::string(trim_blanks(head.substr(0, colon)));
    if (colon != std::string_view::npos)
        for (std::string_view reference : split(head.substr(colon + 1), ':'))
            plan.conditions.push_back(compile_condition(reference, map, suffix));
    std::size_t last = row.size();
    while (last > 2 && row[last - 1].empty()) --last;
    for (std::size_t c = 2; c < last; ++c)
        plan.elements.push_back(compile_element(row[c], map, suffix));
    return plan;
}

std::string_view field_value(const Map& map, int field) {
    if (field < 0) return {};
    return trim_blanks(map.fields[static_cast<std::size_t>(field)].value);
}

bool field_has_value(const Map& map, int field) {
    return !field_value(map, field).empty();
}

bool condition_met(const SegmentCondition& c, const Map& map) {
    if (c.test == SegmentCondition::kHasValue) return field_has_value(map, c.field);
    const std::string_view value = field_value(map, c.field);
    const bool listed = std::find(c.codes.begin(), c.codes.end(), value) != c.codes.end();
    return c.test == SegmentCondition::kEquals ? listed : !listed;
}

// Appends `value` to `out` as an element value: trimmed of blanks, with the
// terminator, the element separator, line breaks and the bytes of
// `also_blank` turned into blanks (a value must not end its element or
// segment early, nor split into components or repeats).
void append_clean(std::string& out, std::string_view value, const x12::Delimiters& d,
                  std::string_view also_blank = {}) {
    auto unsafe = [&](char c) {
        return c == d.terminator || c == d.element || c == '\r' || c == '\n' ||
               also_blank.find(c) != std::string_view::npos;
    };
    while (!value.empty() && (is_blank_char(value.front()) || unsafe(value.front())))
        value.remove_prefix(1);
    while (!value.empty() && (is_blank_char(value.back()) || unsafe(value.back())))
        value.remove_suffix(1);
    for (char c : value) out += unsafe(c) ? ' ' : c;
}

// The bytes a field value must not hold besides the terminator and the
// element separator: the sub-element separator and, when there is one, the
// repetition separator.
std::string value_delimiters(const x12::Delimiters& d, char repetition) {
    std::string bytes(1, d.component);
    if (repetition != 0) bytes += repetition;
    return bytes;
}

// Appends the segment of `plan` (identifier and elements, no terminator) to
// `out`. Returns false, leaving `out` as it was, when the segment is not
// produced: its condition unmet, a required field empty, or no element with a
// value. The counters advance only for a produced segment.
bool append_evaluated(const SegmentPlan& plan, const Map& map, GenerationCounters& counters,
                      const x12::Delimiters& d, std::string_view field_delimiters, std::string& out,
                      std::string& scratch) {
    if (plan.id.empty()) return false;
    for (const SegmentCondition& c : plan.conditions)
        if (!condition_met(c, map)) return false;
    const std::size_t start = out.size();
    append_clean(out, plan.id, d);
    const std::size_t after_id = out.size();
    std::size_t keep = after_id;  // end of the last element with a value
    long long hl = counters.hl;
    int lx = counters.lx;
    for (const ElementPlan& e : plan.elements) {
        // An unmet element condition leaves the element empty and ends the segment.
        if (e.conditional && !field_has_value(map, e.condition_field)) break;
        out += d.element;
        const std::size_t element_start = out.size();
        switch (e.kind) {
            case ElementPlan::kLiteral:
                append_clean(out, e.literal, d);
                break;
            case ElementPlan::kValue:
                append_clean(out, field_value(map, e.field), d, field_delimiters);
                break;
            case ElementPlan::kRequired:
                append_clean(out, field_value(map, e.field), d, field_delimiters);
                if (out.size() == element_start) {
                    out.resize(start);
                    return false;
                }
                break;
            case ElementPlan::kComposite: {
                // Parts joined up to the last one with a value.
                scratch.clear();
                std::size_t used = 0;
                for (std::size_t i = 0; i < e.parts.size(); ++i) {
                    const CompositePart& p = e.parts[i];
                    if (i > 0) scratch += d.component;
                    const std::size_t part_start = scratch.size();
                    if (p.field < 0) {
                        scratch += p.literal;
                    } else {
                        // A field's value stays one component.
                        for (char c : field_value(map, p.field))
                            scratch += field_delimiters.find(c) == std::string_view::npos ? c : ' ';
                    }
                    if (!trim_blanks(std::string_view(scratch).substr(part_start)).empty())
                        used = scratch.size();
                }
                scratch.resize(used);
                append_clean(out, scratch, d);
                break;
            }
            case ElementPlan::kHl:
                out += std::to_string(++hl);
                break;
            case ElementPlan::kLx:
                out += std::to_string(++lx);
                break;
            case ElementPlan::kHlParent:
                out += counters.hl_parent;
                break;
            case ElementPlan::kHlChildren:
                out += counters.hl_children ? '1' : '0';
                break;
        }
        if (out.size() > element_start) keep = out.size();
    }
    out.resize(keep);
    if (keep == after_id || after_id == start) {
        out.resize(start);
        return false;
    }
    counters.hl = hl;
    counters.lx = lx;
    return true;
}

// Appends one segment: the identifier, the elements and the terminator.
void append_segment(std::string& out, std::string_view id, const std::vector<std::string>& elements,
                    const x12::Delimiters& d, bool line_breaks) {
    out += id;
    for (const std::string& e : elements) {
        out += d.element;
        out += e;
    }
    out += d.terminator;
    if (line_breaks) out += kCrLf;
}

// An envelope segment: trailing empty elements are dropped as in the body.
void append_envelope_segment(std::string& out, std::string_view id,
                             std::initializer_list<std::string_view> items,
                             const x12::Delimiters& d, bool line_breaks) {
    std::vector<std::string> elements;
    for (std::string_view item : items) {
        elements.emplace_back(item);
        make_safe(elements.back(), d);
    }
    while (!elements.empty() && elements.back().empty()) elements.pop_back();
    append_segment(out, id, elements, d, line_breaks);
}

// Generates records from the compiled templates.
class RecordGenerator {
  public:
    RecordGenerator(const Map& map, const x12::Delimiters& d, bool line_breaks)
        : map_(map), d_(d), line_breaks_(line_breaks), field_delimiters_(value_delimiters(d, 0)) {
        for (const TemplateRow& row : map.segment_templates) {
            int level = template_level(row);
            if (level == 3)
                line_rows_.push_back(&row);
            else if (level == 1 || level == 2 || level == 4)
                fixed_[level].push_back(compile_segment(row, map, 0));
        }
        find_hierarchy();
    }

    int generate(GenerationCounters& counters, std::string& out, DebugTrace* trace) {
        const bool traced = trace && trace->begin_segment();
        int lines = count_record_lines(map_);
        counters.lx = 0;
        if (traced) {
            trace->line(std::string(61, '-'));
            trace->line(" Record " + std::to_string(counters.record_number));
            trace->line("- Service Lines = " + std::to_string(lines));
        }
        DebugTrace* segment_trace = traced ? trace : nullptr;
        if (counters.record_number == 1) emit(fixed_[1], counters, out, segment_trace);
        if (levels_.empty()) {
            emit(fixed_[2], counters, out, segment_trace);
        } else {
            const std::vector<SegmentPlan>& plans = fixed_[2];
            emit(plans, 0, levels_.front().begin, counters, out, segment_trace);
            emit_levels(counters, out, segment_trace);
            emit(plans, levels_.back().end, plans.size(), counters, out, segment_trace);
        }
        for (int n = 1; n <= lines; ++n) emit(plans_of_line(n), counters, out, segment_trace);
        if (counters.record_number == counters.record_count)
            emit(fixed_[4], counters, out, segment_trace);
        return lines;
    }

    // ISA11 when the envelope makes it a repetition separator (0: none).
    void set_repetition_separator(char repetition) {
        field_delimiters_ = value_delimiters(d_, repetition);
    }

  private:
    // One hierarchical level: its HL template and the level-2 templates up
    // to the next level's (plans [begin, end)), and what it wrote last.
    struct Level {
        std::size_t begin = 0;
        std::size_t end = 0;
        std::string body;       // the segments after its HL, as last written
        std::string number;     // its HL number as last written
        std::string evaluated;  // the same segments for the current record
        long long evaluated_segments = 0;
    };

    static bool names_parent(const SegmentPlan& plan) {
        if (plan.id != "HL") return false;
        for (const ElementPlan& e : plan.elements)
            if (e.kind == ElementPlan::kHlParent) return true;
        return false;
    }

    void find_hierarchy() {
        const std::vector<SegmentPlan>& plans = fixed_[2];
        for (std::size_t i = 0; i < plans.size(); ++i) {
            if (names_parent(plans[i])) {
                if (!levels_.empty()) levels_.back().end = i;
                levels_.push_back({i, plans.size(), {}, {}, {}, 0});
            } else if (!levels_.empty() && plans[i].id == "CLM") {
                levels_.back().end = i;
                break;
            }
        }
    }

    void emit_levels(GenerationCounters& counters, std::string& out, DebugTrace* trace) {
        const std::vector<SegmentPlan>& plans = fixed_[2];
        // The segments of every level first: whether a level is written
        // depends on its own and on the levels above it, and the child code
        // of a level on the levels below it.
        GenerationCounters scratch_counters = counters;
        for (Level& level : levels_) {
            const long long before = scratch_counters.body_segments;
            level.evaluated.clear();
            emit(plans, level.begin + 1, level.end, scratch_counters, level.evaluated, nullptr);
            level.evaluated_segments = scratch_counters.body_segments - before;
        }
        bool above_written = false;
        const std::string* parent = nullptr;
        for (std::size_t k = 0; k < levels_.size(); ++k) {
            Level& level = levels_[k];
            if (level.evaluated.empty()) {
                level.body.clear();
                continue;
            }
            if (above_written || level.evaluated != level.body || level.number.empty()) {
                counters.hl_parent = parent ? *parent : std::string();
                counters.hl_children = false;
                for (std::size_t j = k + 1; j < levels_.size(); ++j)
                    if (!levels_[j].evaluated.empty()) counters.hl_children = true;
                const long long hl_before = counters.hl;
                emit(plans, level.begin, level.begin + 1, counters, out, trace);
                if (counters.hl != hl_before) level.number = std::to_string(counters.hl);
                emit_text(level.evaluated, level.evaluated_segments, counters, out, trace);
                level.body.swap(level.evaluated);
                above_written = true;
            }
            parent = &level.number;
        }
    }

    // Segments evaluated earlier, as they are written.
    void emit_text(const std::string& text, long long segments, GenerationCounters& counters,
                   std::string& out, DebugTrace* trace) {
        if (trace) {
            std::size_t start = 0;
            while (start < text.size()) {
                std::size_t end = text.find(d_.terminator, start);
                trace->line("- Segment = " + text.substr(start, end - start));
                start = end + 1;
                while (line_breaks_ && start < text.size() && (text[start] == '\r' || text[start] == '\n'))
                    ++start;
            }
        }
        out += text;
        counters.body_segments += segments;
    }

    const std::vector<SegmentPlan>& plans_of_line(int line) {
        auto it = by_line_.find(line);
        if (it != by_line_.end()) return it->second;
        std::vector<SegmentPlan> plans;
        for (const TemplateRow* row : line_rows_)
            plans.push_back(compile_segment(*row, map_, line));
        return by_line_.emplace(line, std::move(plans)).first->second;
    }

    void emit(const std::vector<SegmentPlan>& plans, GenerationCounters& counters, std::string& out,
              DebugTrace* trace) {
        emit(plans, 0, plans.size(), counters, out, trace);
    }

    void emit(const std::vector<SegmentPlan>& plans, std::size_t begin, std::size_t end,
              GenerationCounters& counters, std::string& out, DebugTrace* trace) {
        for (std::size_t i = begin; i < end; ++i) {
            std::size_t start = out.size();
            if (!append_evaluated(plans[i], map_, counters, d_, field_delimiters_, out, scratch_))
                continue;
            if (trace) trace->line("- Segment = " + out.substr(start));
            out += d_.terminator;
            if (line_breaks_) out += kCrLf;
            ++counters.body_segments;
        }
    }

    const Map& map_;
    x12::Delimiters d_;
    bool line_breaks_;
    std::string field_delimiters_;  // bytes a field value must not hold (see value_delimiters)
    std::array<std::vector<SegmentPlan>, 5> fixed_;
    std::vector<Level> levels_;     // the hierarchical levels of the level-2 templates
    std::vector<const TemplateRow*> line_rows_;
    std::unordered_map<int, std::vector<SegmentPlan>> by_line_;
    std::string scratch_;
};

// Case-blind look-up of the fields an XML tag fills.
class FieldsByTag {
  public:
    explicit FieldsByTag(const Map& map) {
        for (std::size_t i = 0; i < map.fields.size(); ++i)
            by_name_[to_upper(map.fields[i].name)].push_back(static_cast<int>(i));
    }

    const std::vector<int>* find(std::string_view tag) {
        key_.assign(tag);
        for (char& c : key_)
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        auto it = by_name_.find(key_);
        return it == by_name_.end() ? nullptr : &it->second;
    }

  private:
    std::unordered_map<std::string, std::vector<int>> by_name_;
    std::string key_;
};

// The progress meter over both passes, by bytes.
class Progress {
  public:
    Progress(bool on, std::size_t size) : on_(on && size > 0), total_(2 * size) {
        if (on_) platform::ui().progress_open("Please Stand By..", "Creating X12 files ");
    }
    ~Progress() {
        if (on_) platform::ui().progress_close();
    }
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // Whether the user stopped the work from the progress window.
    bool cancelled() const { return on_ && platform::ui().progress_cancelled(); }

    void at(int pass, std::size_t position) {
        if (!on_) return;
        std::size_t done = (pass == 2 ? total_ / 2 : 0) + position;
        int now = static_cast<int>(std::min<std::size_t>(done, total_) * 100 / total_);
        if (now != percent_) {
            percent_ = now;
            platform::ui().progress_set(now);
        }
    }

  private:
    bool on_;
    std::size_t total_;
    int percent_ = -1;
};

}  // namespace

std::string CTL48400AK(const std::string& xml_path, int selector) {
    if (selector < 0 || selector > kEnvelopeItemCount) return {};
    MappedFile file;
    if (!open_mapped(file, xml_path)) return {};
    XmlHeader header = read_xml_header(file.bytes());
    if (selector == 0) return header.batch ? "X" : "";
    return header.values[static_cast<std::size_t>(selector - 1)];
}

EnvelopeValues envelope_values(std::string_view source, bool xml_source,
                               const std::string& map_path, const Map* record) {
    EnvelopeValues values;
    if (xml_source) {
        XmlHeader header = read_xml_header(source);
        if (header.batch) values = header.values;
    }
    for (int s = 1; s <= kEnvelopeItemCount; ++s) {
        const EnvelopeItem& item = envelope_item(s);
        std::string& value = values[static_cast<std::size_t>(s - 1)];
        if (record && is_blank(value)) {
            // A field named by the element ("ISA06", "GS02") carries the value
            // of the interchange the record came from.
            for (const MapField& f : record->fields)
                if (iequals(f.name, item.xml_alias) && !is_blank(f.value)) {
                    value = std::string(trim_blanks(f.value));
                    break;
                }
        }
        if (item.width > 0 && !value.empty())
            value = fit_width(std::move(value), static_cast<std::size_t>(item.width));
        if (is_blank(value)) value = CTLD48400AH(map_path, s);
        if (is_blank(value)) value = std::string(item.default_value);
        if (item.width > 0)
            value = fit_width(std::move(value), static_cast<std::size_t>(item.width));
    }
    return values;
}

std::string CTL48400E(const std::string& transaction_type, const std::string& version,
                      bool line_breaks, const x12::Delimiters& d, const EnvelopeValues& envelope) {
    // Selector s holds envelope[s - 1]; values with a width are fitted again so
    // the ISA keeps its fixed layout whatever the caller passed.
    auto value = [&](int s) {
        const EnvelopeItem& item = envelope_item(s);
        std::string v = envelope[static_cast<std::size_t>(s - 1)];
        if (item.width > 0) v = fit_width(std::move(v), static_cast<std::size_t>(item.width));
        make_safe(v, d);
        return v;
    };
    std::string isa12 = version.size() >= 3 ? "00" + version.substr(0, 3) : "00000";
    make_safe(isa12, d);

    std::string out;
    std::vector<std::string> isa = {"00",          std::string(10, ' '),
                                    value(1),      value(2),
                                    value(3),      value(4),
                                    value(5),      value(6),
                                    date_yymmdd(), time_hhmm(),
                                    value(7),      isa12,
                                    value(8),      value(19),
                                    value(9),      std::string(1, d.component)};
    append_segment(out, "ISA", isa, d, line_breaks);
    append_envelope_segment(
        out, "GS",
        {value(10), value(11), value(12), date_ccyymmdd(), time_hhmm(), value(13), "X", value(14)},
        d, line_breaks);
    append_envelope_segment(out, "ST", {transaction_type.substr(0, 3), value(15), value(16)}, d,
                            line_breaks);
    return out;
}

TemplateSegment CTL48400I(const TemplateRow& row, const Map& map, int line,
                          GenerationCounters& counters, const x12::Delimiters& d) {
    TemplateSegment segment;
    std::string text;
    std::string scratch;
    if (!append_evaluated(compile_segment(row, map, line), map, counters, d, value_delimiters(d, 0),
                          text, scratch))
        return segment;
    // Values never hold the element separator, so the text splits back exactly.
    std::vector<std::string_view> items = split(text, d.element);
    segment.produced = true;
    segment.id = std::string(items.front());
    for (std::size_t i = 1; i < items.size(); ++i) segment.elements.emplace_back(items[i]);
    return segment;
}

int CTL48400G(const Map& map, GenerationCounters& counters, const x12::Delimiters& d,
              bool line_breaks, std::string& out, DebugTrace* trace) {
    RecordGenerator generator(map, d, line_breaks);
    return generator.generate(counters, out, trace);
}

std::string CTL48400F(bool line_breaks, const x12::Delimiters& d, long long body_segments,
                      const EnvelopeValues& envelope) {
    std::string out;
    append_envelope_segment(out, "SE", {std::to_string(body_segments + 2), envelope[14]}, d,
                            line_breaks);
    append_envelope_segment(out, "GE", {"1", envelope[12]}, d, line_breaks);
    // ISA13 as the header wrote it: fitted to its width.
    append_envelope_segment(
        out, "IEA", {"1", fit_width(envelope[7], static_cast<std::size_t>(envelope_item(8).width))},
        d, line_breaks);
    return out;
}

int xml_line_level_count(std::string_view xml) {
    int largest = 0;
    XmlTags tags(xml);
    XmlTag tag;
    int depth = 0;  // > 0 inside a LINELEVEL block
    int count = 0;
    std::string prefix;
    bool have_prefix = false;
    while (tags.next(tag)) {
        if (tag.kind == XmlTag::kOther) continue;
        if (iequals(tag.name, "LINELEVEL")) {
            if (tag.kind == XmlTag::kOpen && !tag.self_closing) {
                depth = 1;
                count = 0;
                have_prefix = false;
            } else if (tag.kind == XmlTag::kClose) {
                depth = 0;
            }
            continue;
        }
        if (depth == 0 || tag.kind != XmlTag::kOpen) continue;
        if (!have_prefix) {
            prefix.assign(tag.name.substr(0, tag.name.size() - 1));
            have_prefix = true;
        }
        if (istarts_with(tag.name, prefix)) largest = std::max(largest, ++count);
    }
    return largest;
}

GenerationStats generate_interchange(
    Map& map, std::string_view source,
    const std::function<EnvelopeValues(const Map& first_record)>& envelope_of,
    const GenerationOptions& options, const std::function<bool(std::string_view)>& write,
    DebugTrace* trace) {
    GenerationStats stats;
    const x12::Delimiters d;
    std::string buffer;
    auto hand_on = [&](bool last) {
        if (stats.write_failed || (!last && buffer.size() < kWritePiece)) return;
        if (!buffer.empty() && !write(buffer)) stats.write_failed = true;
        buffer.clear();
    };
    // The header is made once the first record's values are in the fields,
    // which may carry envelope values.
    RecordGenerator generator(map, d, options.line_breaks);
    std::optional<EnvelopeValues> envelope;
    auto start_interchange = [&] {
        if (envelope) return;
        envelope = envelope_of(map);
        buffer = CTL48400E(map.transaction_type, map.version, options.line_breaks, d, *envelope);
        generator.set_repetition_separator(repetition_separator(*envelope));
    };

    Progress progress(options.progress, source.size());
    GenerationCounters counters;

    // First pass: count the records.
    if (options.xml_source) {
        XmlTags tags(source);
        XmlTag tag;
        while (!stats.cancelled && tags.next(tag)) {
            if (tag.kind == XmlTag::kOpen && !tag.self_closing && iequals(tag.name, "CLAIM"))
                ++counters.record_count;
            progress.at(1, tags.position());
            stats.cancelled = progress.cancelled();
        }
        progress.at(1, source.size());
    } else {
        CsvRecords records(source);
        std::vector<std::string> values;
        std::size_t count = 0;
        bool heading = options.csv_heading;
        while (!stats.cancelled && records.next(values, count)) {
            // A record of one value had no comma between values.
            if (!std::exchange(heading, false) && count > 1 && !blank_record(values, count))
                ++counters.record_count;
            progress.at(1, records.position());
            stats.cancelled = progress.cancelled();
        }
        progress.at(1, source.size());
    }
    if (trace) trace->line("- Records = " + std::to_string(counters.record_count));

    // A CSV or XML record carries its subscriber and patient values itself:
    // values of loop levels end with the record, as level-0 values do.
    std::vector<int> loop_fields;
    for (std::size_t i = 0; i < map.fields.size(); ++i)
        if (map.is_loop_level(map.fields[i].level_n)) loop_fields.push_back(static_cast<int>(i));
    auto generate_record = [&] {
        start_interchange();
        ++counters.record_number;
        int lines = generator.generate(counters, buffer, trace);
        ++stats.records;
        stats.highest_line_count = std::max(stats.highest_line_count, lines);
        clear_level(map, 0);
        for (int i : loop_fields) map.fields[static_cast<std::size_t>(i)].value.clear();
        hand_on(false);
    };

    // Second pass: fill the fields and generate each record.
    if (options.xml_source) {
        FieldsByTag fields(map);
        std::string value;
        XmlTags tags(source);
        XmlTag tag;
        bool claim_closed = false;
        while (!stats.write_failed && !stats.cancelled && tags.next(tag)) {
            if (claim_closed) {
                generate_record();
                claim_closed = false;
            }
            if (tag.kind == XmlTag::kClose) {
                if (iequals(tag.name, "CLAIM")) claim_closed = true;
            } else if (tag.kind == XmlTag::kOpen && !iequals(tag.name, "EXPORTDATA") &&
                       !iequals(tag.name, "CLAIM") && !iequals(tag.name, "LINELEVEL")) {
                const std::vector<int>* targets = fields.find(tag.name);
                if (targets && (tag.self_closing || closes_at_next_tag(source, tag))) {
                    text_after(source, tag, value);
                    for (int i : *targets) map.fields[static_cast<std::size_t>(i)].value = value;
                }
            }
            progress.at(2, tags.position());
            stats.cancelled = progress.cancelled();
        }
        // A file that ends right after "</CLAIM>" still gives its last record.
        if (claim_closed && !stats.write_failed && !stats.cancelled) generate_record();
    } else {
        CsvRecords records(source);
        std::vector<std::string> values;
        std::size_t count = 0;
        bool heading = options.csv_heading;
        const std::size_t field_count = map.fields.size();
        while (!stats.write_failed && !stats.cancelled && records.next(values, count)) {
            if (!std::exchange(heading, false) && !blank_record(values, count)) {
                // Columns beyond the last field are ignored.
                for (std::size_t column = 0; column < count && column < field_count; ++column)
                    map.fields[column].value = std::move(values[column]);
                generate_record();
            }
            progress.at(2, records.position());
            stats.cancelled = progress.cancelled();
        }
    }
    if (stats.cancelled) return stats;

    progress.at(2, source.size());
    start_interchange();
    buffer += CTL48400F(options.line_breaks, d, counters.body_segments, *envelope);
    hand_on(true);
    return stats;
}

}  // namespace zk
