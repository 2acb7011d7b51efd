// The texts that identify the product: the window title, the information
// screen, the exit screen, the message bar's resting notice and the address of
// the documentation page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk::shell {

// The three title words of the information and exit screens.
inline constexpr std::string_view kTitleWords[] = {"Tessaline", "Database", "Parser"};

// The full product title, the main window's caption.
std::string ZKTITLE(std::string_view product_id);

// What the information screen shows, line by line.
struct InformationText {
    std::vector<std::string> model_lines;   // model, version and subversion
    std::vector<std::string> folder_lines;  // base, data and X12 folders
};
InformationText information_text(std::string_view product_id, std::string_view start_folder,
                                 std::string_view current_folder, std::string_view x12_folder);

// What the exit screen shows.
struct ExitScreenText {
    std::string caption;                   // "Model " + id[5..8] + " " + title
    std::vector<std::string> model_lines;  // model and version
};
ExitScreenText exit_screen_text(std::string_view product_id);

// The message bar's resting notice, its span of years ending with `year`.
std::string resting_notice(int year);

// The documentation page: the lower-case program identifier + ".htm" under
// the documentation address. The address is ZK_DOCUMENTATION_URL when set,
// else "DOCUMENTATIONURL=" in the [X12] section of "zk.ini" in `folder`; empty
// when neither is set.
std::string documentation_page(std::string_view product_id, const std::string& folder);

}  // namespace zk::shell
