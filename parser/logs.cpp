/*
 * Builds the text of the debug log and the map log in memory and leaves writing it to the caller.
 * DebugTrace gathers lines while it is switched on and its segment count is within the limit;
 * begin_segment() moves that count and line() obeys it, so a segment has to be counted before its
 * lines are added. map_log_text() walks a loaded Map from its totals and keys through the segment
 * templates to the fields, using the small helpers to build lines that end in kCrLf.
 */
#include "parser/logs.h"

#include <sys/utsname.h>

#include "common/clock.h"
#include "common/files.h"
#include "common/product.h"
#include "common/text.h"

namespace zk {

// The count stops at kMaxTracedSegments + 1, which is the state that tracing() reads as finished.
// Segment 5000 still returns true; the next call raises the count to 5001 and returns false, and
// later calls leave it there, so it cannot overflow on a long source.
bool DebugTrace::begin_segment() {
    if (!on_ || traced_ > kMaxTracedSegments) return false;
    ++traced_;
    return traced_ <= kMaxTracedSegments;
}

// Text is dropped without notice once the segment limit is passed, whereas append() looks only at
// the on switch and still adds its text then. Lines that come before the first counted segment are
// kept, since the count is then 0.
void DebugTrace::line(std::string_view text) {
    if (!tracing()) return;
    body_ += text;
    body_ += kCrLf;
}

// Leaves the trace unchanged, so it may be called more than once or in the middle of a run. With
// tracing off the result is still the opening and closing lines, with nothing between them.
std::string DebugTrace::text() const {
    std::string out = "\r\n\r\nStart Debug Log ------------------------\r\n";
    out += body_;
    out += "End Debug Log ------------------------\r\n";
    return out;
}

namespace {

// If uname() fails, a fixed name stands in, so the log line is never left blank.
std::string operating_system() {
    utsname u{};
    if (::uname(&u) != 0) return "Linux";
    return std::string(u.sysname) + " " + u.release;
}

// Clang is tested first because it defines __GNUC__ as well and would otherwise be reported as
// g++.
std::string compiler_version() {
#if defined(__clang__)
    return "clang " __clang_version__;
#elif defined(__GNUC__)
    return "g++ " __VERSION__;
#else
    return "C++";
#endif
}

// The two parts are joined without a separator, so any blank or "=" has to be part of the label.
void add(std::string& out, std::string_view a, std::string_view b = {}) {
    out += a;
    out += b;
    out += kCrLf;
}

// Empty items stay visible as adjacent commas: the items HL, "", "", 22 give "HL,,,22". An absent
// key line holds one empty item, so only its label is written.
void add_key(std::string& out, std::string_view label, const KeyList& key) {
    std::string joined;
    for (size_t i = 0; i < key.items.size(); ++i) {
        if (i) joined += ',';
        joined += key.items[i];
    }
    add(out, label, joined);
}

// Items are numbered from 1 in the log, so number 1 is the segment identifier and number 4 is the
// value wanted in element 3.
void add_key_items(std::string& out, std::string_view label, const KeyList& key) {
    for (size_t i = 0; i < key.items.size(); ++i)
        add(out, std::string(label) + std::to_string(i + 1) + " = ", key.items[i]);
}

}  // namespace

std::string map_log_text(const Map& map, const std::string& map_file) {
    std::string out;
    add(out, "Velt Software " + std::string(kProductId) + " Map Log");
    add(out, "Started " + date_mdy() + "  " + time_hms());
    add(out, "Parser Version Number : ", kVersionText);
    add(out, "   Sub Version Number : ", kVersionText);
    add(out, "     Operating System : ", operating_system());
    add(out, "     Compiler Version : ", compiler_version());
    add(out, "");
    add(out, "- " + map_file + " Present");
    add(out, "- Files Size " + std::to_string(map.file_size) + " Bytes ");
    add(out, "- " + std::to_string(map.line_count) + " Lines ");
    add(out, "- " + std::to_string(map.fields.size()) + " Fields ");
    add(out, "- " + std::to_string(map.segment_templates.size()) + " Segments ");
    add(out, "- " + std::to_string(map.screen.size()) + " Screen Elements ");
    add_key(out, "- Key Field = ", map.key);
    add_key(out, "- Key Header Field = ", map.header_key);
    add_key(out, "- Key Doc Field = ", map.doc_key);
    add_key(out, "- Key Line Field = ", map.line_key);
    add_key(out, "- Key Trailer Field = ", map.trailer_key);
    for (const LevelKey& k : map.level_keys) add(out, "- Key Level Field = ", k.text);
    add(out, "- X12 Transaction Type = ", map.transaction_type);
    add(out, "- X12 Version = ", map.version);
    for (const TemplateRow& row : map.segment_templates) {
        // Column 1 holds the identifier, after the level in column 0. The loop below lists the
        // filled columns again, that one included; empty ones are skipped, so the log does not
        // show column positions.
        add(out, "- Segment =", row[1]);
        for (const std::string& item : row)
            if (!item.empty()) add(out, "   ", item);
    }
    int number = 0;
    for (const MapField& f : map.fields) {
        add(out, "- Field " + right_aligned(++number, 10));
        // Components are logged as written in the map, not as the numbers read from them, so a
        // garbled width shows up here as its own text although it counts as 0.
        add(out, "   Field Name =", f.name);
        add(out, "   Field width =", f.width);
        add(out, "   Segment  =", f.segment);
        add(out, "   Segment Qualifier =", f.qualifier);
        add(out, "   Qualifier Position =", f.qualifier_position);
        add(out, "   Element Position =", f.element_position);
        add(out, "   Subelement Position =", f.subelement_position);
        add(out, "   Condition Field =", f.condition);
        add(out, "   Occurence =", f.occurrence);
        add(out, "   Level =", f.level);
        add(out, "   Service Line Number =", f.service_line);
        add(out, "   Field Description =", f.description);
        add(out, "   Data Starting Position Within the Field =", f.data_start);
        add(out, "   Length of Data =", f.data_length);
        add(out, "   Function =", f.function);
        if (!f.function.empty()) {
            // The function text is used as a path just as it stands, and the test is made when the
            // log is built, so the answer reflects the disk at that moment.
            add(out,
                file_exists(f.function) ? "  - - (File Present) = " : "  - - (File NOT Present) = ",
                f.function + "  **");
        }
        add(out, "   Previous Segment =", f.previous_segment);
        add(out, "   Previous Segment Qualifier =", f.previous_qualifier);
        add(out, "   Previous Segment Qualifier Position =", f.previous_qualifier_position);
        add(out, "   Toggle Off Field =", f.toggle_off);
    }
    add_key_items(out, " Key Header Field ", map.header_key);
    add_key_items(out, " Key Field ", map.key);
    add_key_items(out, " Key Doc Field ", map.doc_key);
    add_key_items(out, " Key Line Field ", map.line_key);
    add_key_items(out, " Key Trailer Field ", map.trailer_key);
    add(out, "   Segement Map Array = " + std::to_string(map.fields.size()));
    for (size_t i = 0; i < map.fields.size(); ++i) add(out, "   SEGMAP = " + std::to_string(i + 1));
    return out;
}

}  // namespace zk
