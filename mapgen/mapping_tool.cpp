/*
 * Holds the state of the mapping tool, which lists the map files of a working folder, shows the
 * rows of one and explains the selected row, and runs the question sequence that makes a new map.
 * The highlighted file and row are kept as 1-based indexes; review() and notepad() turn the
 * highlight into current_path_, and load_rows() fills rows_ from that path. generate() takes its
 * path from CTL48600B instead, then reloads the rows and the file list. Questions go through
 * GenerationDialogs and platform::ui(), so the sequence itself doesn't depend on a particular
 * dialog class.
 */
#include "mapgen/mapping_tool.h"

#include <algorithm>
#include <array>

#include "common/clock.h"
#include "common/files.h"
#include "common/text.h"
#include "mapgen/mapgen.h"
#include "platform/desktop.h"
#include "platform/ui.h"

namespace zk {

namespace {

constexpr std::string_view kSeparator = "/";

// Labels of the components of a field line, by component number.
constexpr std::array<std::string_view, 19> kLabels = {
    "Field Name ",
    "Width : ",
    "Segment Type : ",
    "Qualifier : ",
    "Qulifier Position : ",
    "Element Position : ",
    "Sub Element Position:",
    "Conditional Field",
    "Occurence:",
    "Level:",
    "Service Line : ",
    "Description",
    "Data Starting Position :",
    "Length of Data:",
    "Function ",
    "Previous Segment :",
    "Segment Qualifier :",
    "Qualifier Position :",
    "Toggle Off Field :",
};

// Components shown even when empty: name, width, segment, element.
bool always_shown(int n) {
    return n == 1 || n == 2 || n == 3 || n == 6;
}
// Components whose value stands on its own line under the label.
bool value_below(int n) {
    return n == 1 || n == 8 || n == 12 || n == 15;
}

bool is_map_file(std::string_view name) {
    constexpr std::string_view kExtension = ".cfg";
    // The length test comes first because the subtraction is unsigned and would wrap for a name
    // shorter than the extension. The comparison ignores case, so "835.CFG" counts as a map.
    return name.size() >= kExtension.size() &&
           iequals(name.substr(name.size() - kExtension.size()), kExtension);
}

// The result ends with a separator, which lets the rest of the code build paths by plain
// concatenation. With "/data" as the current folder, "maps" becomes "/data/maps/", an empty text
// becomes "/data/" and "/srv/maps" becomes "/srv/maps/".
std::string normalised_folder(std::string_view given) {
    std::string folder(trim(given));
    if (folder.empty()) {
        folder = current_folder();
    } else if (!folder.starts_with(kSeparator)) {
        std::string here = current_folder();
        // The root folder already ends with a separator; adding another would give "//maps".
        if (!here.ends_with(kSeparator)) here += kSeparator;
        folder = here + folder;
    }
    if (!folder.ends_with(kSeparator)) folder += kSeparator;
    return folder;
}

bool ask(std::string_view question, std::string_view title) {
    return platform::ui().ask_yes_no(question, title, true);
}

// The include questions and repeat counts of the chosen transaction.
void ask_transaction_questions(MapOptions& o, GenerationDialogs& dialogs) {
    auto subscriber = [&] {
        o.subscriber = ask("Include Subscriber Information?", "INCLUDE SUBSCRIBER");
    };
    auto patient = [&] { o.patient = ask("Include Patient Information?", "INCLUDE PATIENT"); };
    auto coverage = [&] { o.coverage = ask("Include Coverage Information?", "INCLUDE COVERAGE"); };
    auto service_provider = [&] {
        o.service_provider =
            ask("Include Service Provider Information?", "INCLUDE SERVICE PROVIDER");
    };
    // The box starts at 1 for every count, whatever the option held before.
    // provider_adjustment_count, 0 by default, is thus offered as 1 once adjustments are included.
    auto count = [&](int& value, std::string_view prompt) {
        value = dialogs.ask_number(prompt, 1);
    };
    switch (o.transaction) {
        case kMap837I:
            o.billing_provider =
                ask("Include Billing Provider Information?", "INCLUDE BILLING PROVIDER");
            // After a No the batch question is skipped and billing_provider_batch keeps its
            // default of false.
            if (o.billing_provider)
                o.billing_provider_batch =
                    ask("Map Billing Provider at Batch Level?", "BILLING PROVIDER MAP");
            subscriber();
            patient();
            coverage();
            service_provider();
            count(o.other_diagnosis, "Number of Other Diagnosis Segments");
            count(o.other_procedure, "Number of Other Procedure Segments");
            count(o.occurrence_span, "Number of Occurence Span Segments");
            count(o.occurrence_code, "Number of Occurence Codes Segments");
            count(o.value_code, "Number of Value Codes Segments");
            count(o.condition_code, "Number of Condition Code Segments");
            count(o.treatment_code, "Number of Treatment Code Segments");
            // Needs the version to be chosen already. For 4010 and transaction-based maps both
            // counts keep their default of 1.
            if (o.version == kVersion5010) {
                count(o.admitting_diagnosis, "Number of Admitting Diagnosis Code Segments");
                count(o.visit_reason, "Number of Visit Reason Segments");
            }
            break;
        case kMap835:
            subscriber();
            patient();
            service_provider();
            o.provider_adjustments =
                ask("Include Provider Adjustments?", "INCLUDE PROVIDER ADJUSTMENTS");
            if (o.provider_adjustments)
                count(o.provider_adjustment_count, "Number of Provider Adjustment Segments");
            break;
        case kMap271:
            count(o.message_count, "Number Message Segments");
            break;
        case kMap837P:
        case kMap837D:
            subscriber();
            coverage();
            patient();
            service_provider();
            break;
        // The 276, 277, 270, both 278s, the 834 and the 820 have no questions of their own.
        default:
            break;
    }
}

}  // namespace

// status_ reads the member proposed_, as the parameter has been moved from by then. Members are
// initialised in the order the class declares them, so proposed_ must stay declared before
// status_.
SaveMap::SaveMap(std::string proposed, std::string text)
    : proposed_(std::move(proposed)),
      text_(std::move(text)),
      status_(file_exists(std::string(trim(proposed_))) ? "File Present " : "File Not Present ") {}

// Gives back the trimmed name whether or not the overwrite question let the text be written.
std::string SaveMap::save(std::string_view name) const {
    std::string trimmed(trim(name));
    CTLD48600I(trimmed, text_);
    return trimmed;
}

// Returns an empty string when the user backs out of the first question, the transaction or the
// version. From then on each prompt yields a value and the sequence runs through to the save
// dialog, whose name is the result. The folder must end with a separator, because the proposed
// path is folder plus file name: "/maps/" and "005010X221.cfg" give "/maps/005010X221.cfg".
std::string CTL48600B(const std::string& folder, std::string_view industry,
                      GenerationDialogs& dialogs) {
    if (!ask("Generate New Map?", "WARNING")) return {};
    MapOptions o;
    o.transaction =
        dialogs.choose_transaction("Generate " + std::string(industry) + " Configuration");
    // "Exit" and a closed dialog both give 0, which has no table row.
    if (!map_transaction(o.transaction)) return {};
    o.version = dialogs.choose_version();
    if (o.version < kVersion4010 || o.version > kVersionTransactionBased) return {};
    o.service_lines = dialogs.ask_number("Number of Service Lines", o.service_lines);
    if (platform::ui().ask_yes_no("Do you have a Service Line Include File?",
                                  "Service Line Include", false)) {
        std::string include = platform::ui().choose_file(
            "Select the Mapping Service Line Include file to use.", "*.*", folder);
        // If no file is chosen, or the chosen one doesn't exist, include_text stays empty and
        // generation goes on.
        if (!include.empty() && file_exists(include)) {
            FileError error;
            o.include_text = read_whole_file(include, error);
        }
    }
    ask_transaction_questions(o, dialogs);
    // The whole text is built before the save dialog opens, so a name edited there changes only
    // the target path and not the "File Name" line in the header.
    std::string text = map_header_block(o, date_mdy() + " " + time_hms()) + build_map_body(o);
    return dialogs.save_map(folder + default_map_file(o.transaction, o.version), text);
}

// Explains one map row as label and value lines; a row that doesn't begin with FIELD, in any case,
// gives none. "FIELD=Name,10,CLP" gives "Field Name ", "  Name", "Width : 10", "Segment Type :
// CLP" and "Element Position : ", the last one shown though empty.
std::vector<std::string> CTLD48600O(std::string_view row) {
    std::string_view line = trim(row);
    if (line.size() < 5 || !iequals(line.substr(0, 5), "FIELD")) return {};
    std::vector<std::string> lines;
    // Skips FIELD and the one character after it. The limit matters for a bare "FIELD" of five
    // characters, where substr(6) would throw.
    const std::vector<std::string_view> components =
        split(line.substr(std::min<std::size_t>(6, line.size())), ',');
    for (std::size_t i = 0; i < kLabels.size(); ++i) {
        const int n = static_cast<int>(i) + 1;
        // Rows may have fewer components than there are labels; the absent ones count as empty.
        // Components past the nineteenth are ignored.
        const std::string_view value = i < components.size() ? components[i] : std::string_view();
        if (value.empty() && !always_shown(n)) continue;
        const std::string label(kLabels[i]);
        if (!value_below(n)) {
            lines.push_back(label + std::string(value));
        } else {
            lines.push_back(label);
            // The description, component 12, is not indented; the other values on their own line
            // get two spaces.
            lines.push_back((n == 12 ? "" : "  ") + std::string(value));
        }
    }
    return lines;
}

MappingTool::MappingTool(std::string_view folder, std::string industry)
    : folder_(normalised_folder(folder)), industry_(std::move(industry)) {
    list_files();
}

std::string MappingTool::folder_caption() const {
    return "Working Folder : " + folder_;
}

std::string MappingTool::file_caption() const {
    return current_path_.empty() ? std::string() : "Selected File : " + current_path_;
}

void MappingTool::set_list_index(int index) {
    list_index_ = index;
}

// Keeps description_ in step with the selected row. An index outside 1 to the number of rows is
// stored too, but leaves the description empty.
void MappingTool::set_row_index(int index) {
    row_index_ = index;
    const bool inside = index >= 1 && index <= static_cast<int>(rows_.size());
    description_ = inside ? CTLD48600O(rows_[static_cast<std::size_t>(index - 1)])
                          : std::vector<std::string>();
}

void MappingTool::review() {
    choose_current_file();
    load_rows();
}

// Moves current_path_ to the highlighted file without reloading rows_, so the rows shown stay
// those loaded last.
std::string MappingTool::notepad() {
    choose_current_file();
    return platform::open_in_editor(current_path_);
}

void MappingTool::generate(GenerationDialogs& dialogs) {
    std::string saved = CTL48600B(folder_, industry_, dialogs);
    if (saved.empty()) return;
    // The order matters: load_rows() reads current_path_, and list_files() resets the highlight to
    // 1, so the search for the saved file has to come last. If the map was saved in another
    // folder, the highlight stays on the first file.
    current_path_ = saved;
    load_rows();
    list_files();
    // The saved map keeps the highlight when it lies in the working folder.
    for (std::size_t i = 0; i < files_.size(); ++i)
        if (folder_ + files_[i] == saved) list_index_ = static_cast<int>(i) + 1;
}

// With no file under the highlight, as in an empty list, the path is the folder alone.
void MappingTool::choose_current_file() {
    const bool inside = list_index_ >= 1 && list_index_ <= static_cast<int>(files_.size());
    current_path_ =
        folder_ + (inside ? std::string(trim(files_[static_cast<std::size_t>(list_index_ - 1)]))
                          : std::string());
}

void MappingTool::load_rows() {
    if (!file_exists(current_path_)) return;
    FileError error;
    std::string text = read_whole_file(current_path_, error);
    if (error) return;
    // Clearing waits until the read has succeeded, so a missing or unreadable file leaves the
    // earlier rows and selection in place.
    rows_.clear();
    // Each line is copied into a string of its own, because text ends with this method.
    for (std::string_view line : split_lines(text)) rows_.emplace_back(line);
    // The text after a final line break is no row.
    if (rows_.size() > 1 && rows_.back().empty() && !text.empty() &&
        (text.back() == '\r' || text.back() == '\n'))
        rows_.pop_back();
    row_index_ = 1;
    // Fills the description for the first row; it comes out empty if that row is not a FIELD line.
    set_row_index(1);
}

void MappingTool::list_files() {
    files_.clear();
    for (std::string& name : CTLD48403A(folder_))
        if (is_map_file(name)) files_.push_back(std::move(name));
    // Set to 1 even for an empty list; choose_current_file() checks the range before using it.
    list_index_ = 1;
}

}  // namespace zk
