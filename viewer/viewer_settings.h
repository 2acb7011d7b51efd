// The viewer's settings: its sections of "zk.ini" in the working folder.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zk::viewer {

// The parts of the "FIELD=" (or "TITLE=") lines of one section: parts[n] holds
// part n+1 of every line, in file order; a line whose part is empty adds
// nothing to that list. A list without any entry holds one empty text (no
// configuration).
struct FieldLists {
    std::array<std::vector<std::string>, 4> parts;
};

struct ViewerSettings {
    std::string set_extension = "*.*";  // "[X12VIEWER]" SETEXTENSION=
    FieldLists claim_list;              // "[X12837VIEWER]"
    FieldLists listing;                 // "[X12837LISTING]"
    FieldLists screen;                  // "[X12837SCREEN]" (FIELD= and TITLE=)
    FieldLists form;                    // "[X12837FORM]"
    bool merge_sets = true;             // "[X12PARSER]"/"[PARSER]" MERGEST=OFF clears it
    std::string box25_ein;              // "[CMS1500]"/"[CMS-1500]" BOX25EIN=
    std::string box25_ssn;              //   BOX25SSN=
    // "[X12CHECKTABLE]": up to 100 name/value pairs, as written.
    std::vector<std::pair<std::string, std::string>> check_table;
};

// Reads the settings from the text of a "zk.ini".
ViewerSettings parse_viewer_settings(std::string_view ini_text);
// Reads them from the "zk.ini" (any letter case) of `folder`; defaults when
// there is none.
ViewerSettings read_viewer_settings(const std::string& folder);

}  // namespace zk::viewer
