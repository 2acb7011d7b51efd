/*
 * Turns the text of a "zk.ini" into viewer settings, line by line. A header line picks the current
 * section, and that section decides which keys the following lines may set. List values gather
 * while the text is walked, and lists still empty afterwards get one empty text. Reading from a
 * folder uses the same parser, so a missing file also yields lists closed that way.
 */
#include "viewer/viewer_settings.h"

#include "common/files.h"
#include "common/line_loader.h"
#include "common/text.h"

namespace zk::viewer {

namespace {

enum class Section {
    kNone,
    kViewer,
    kClaimList,
    kListing,
    kScreen,
    kForm,
    kParser,
    kCms1500,
    kCheckTable,
    kIgnored,
};

// The header must match the whole line in capitals; the caller has already trimmed and upper-cased
// it. An unknown header gives kNone, so its lines do not fall to the section before it.
Section section_of(std::string_view header) {
    struct Header {
        std::string_view text;
        Section section;
    };
    static constexpr Header kHeaders[] = {
        {"[X12VIEWER]", Section::kViewer},         {"[X12837VIEWER]", Section::kClaimList},
        {"[X12837LISTING]", Section::kListing},    {"[X12837SCREEN]", Section::kScreen},
        {"[X12837FORM]", Section::kForm},          {"[X12PARSER]", Section::kParser},
        {"[PARSER]", Section::kParser},            {"[CMS1500]", Section::kCms1500},
        {"[CMS-1500]", Section::kCms1500},         {"[X12CHECKTABLE]", Section::kCheckTable},
        {"[X12837CHECK]", Section::kIgnored},      {"[X12837CHECKTABLE]", Section::kIgnored},
    };
    for (const Header& h : kHeaders)
        if (header == h.text) return h.section;
    return Section::kNone;
}

// The value after `key` when `line` starts with it.
bool value_of(std::string_view line, std::string_view key, std::string_view& value) {
    if (line.substr(0, key.size()) != key) return false;
    // The value is a view into the caller's line, so whatever outlives that line must be copied.
    value = trim(line.substr(key.size()));
    return true;
}

// Parts beyond the fourth are dropped. "A,,C" adds A to parts[0] and C to parts[2] but nothing to
// parts[1], so equal indexes in two lists need not come from the same line.
void add_parts(FieldLists& lists, std::string_view value) {
    std::vector<std::string_view> parts = split(value, ',');
    for (std::size_t n = 0; n < lists.parts.size() && n < parts.size(); ++n) {
        std::string_view part = trim(parts[n]);
        if (!part.empty()) lists.parts[n].emplace_back(part);
    }
}

void close_lists(FieldLists& lists) {
    for (auto& part : lists.parts)
        if (part.empty()) part.emplace_back();
}

}  // namespace

ViewerSettings parse_viewer_settings(std::string_view ini_text) {
    ViewerSettings settings;
    Section section = Section::kNone;
    for (const std::string& read : load_lines(ini_text, 80)) {
        std::string line = to_upper(trim(read));
        if (!line.empty() && line.front() == '[') {
            section = section_of(line);
            continue;
        }
        // This line ends the section: what follows is skipped until the next header.
        if (line == "COMMAND=0") {
            section = Section::kNone;
            continue;
        }
        std::string_view value;
        switch (section) {
            case Section::kViewer:
                // An empty value keeps the setting as it was.
                if (value_of(line, "SETEXTENSION=", value) && !value.empty())
                    settings.set_extension = std::string(value);
                break;
            case Section::kClaimList:
                if (value_of(line, "FIELD=", value)) add_parts(settings.claim_list, value);
                break;
            case Section::kListing:
                if (value_of(line, "FIELD=", value)) add_parts(settings.listing, value);
                break;
            case Section::kScreen:
                if (value_of(line, "FIELD=", value) || value_of(line, "TITLE=", value))
                    add_parts(settings.screen, value);
                break;
            case Section::kForm:
                if (value_of(line, "FIELD=", value)) add_parts(settings.form, value);
                break;
            case Section::kParser:
                // Any value but OFF, even an empty one, turns merging on, and the last such line
                // wins.
                if (value_of(line, "MERGEST=", value)) settings.merge_sets = value != "OFF";
                break;
            case Section::kCms1500:
                if (value_of(line, "BOX25EIN=", value)) settings.box25_ein = std::string(value);
                if (value_of(line, "BOX25SSN=", value)) settings.box25_ssn = std::string(value);
                break;
            case Section::kCheckTable: {
                std::size_t equals = line.find('=');
                // The first equals sign splits the pair: "A=B=C" gives "A" and "B=C". A line that
                // starts with the sign is skipped.
                if (equals != std::string::npos && equals > 0 && settings.check_table.size() < 100)
                    settings.check_table.emplace_back(std::string(trim(line.substr(0, equals))),
                                                      std::string(trim(line.substr(equals + 1))));
                break;
            }
            case Section::kNone:
            case Section::kIgnored:
                break;
        }
    }
    // Closing waits until here because a section may occur more than once; an empty text added
    // earlier would stay in front of later entries.
    close_lists(settings.claim_list);
    close_lists(settings.listing);
    close_lists(settings.screen);
    close_lists(settings.form);
    return settings;
}

ViewerSettings read_viewer_settings(const std::string& folder) {
    std::string path = find_file_any_case(folder, "zk.ini");
    if (path.empty()) return parse_viewer_settings("");
    FileError error;
    return parse_viewer_settings(read_whole_file(path, error));
}

}  // namespace zk::viewer
