/*
 * Builds the identifying texts as plain strings, without any window code, so that the dialogs only
 * have to lay them out. The title and first year are fixed here, while identifiers, folders and
 * the year come from the caller. Only the documentation address looks outside, to the environment
 * and then the ini file.
 */
#include "shell/information.h"

#include <cctype>
#include <cstdlib>

#include "common/ini_file.h"
#include "common/line_loader.h"
#include "common/product.h"
#include "common/text.h"

namespace zk::shell {

namespace {

constexpr std::string_view kProductTitle = "Quorvane";
// The first year of the resting notice's span.
constexpr int kFirstYear = 1996;

}  // namespace

std::string ZKTITLE(std::string_view /*product_id*/) {
    return std::string(kProductTitle);
}

InformationText information_text(std::string_view product_id, std::string_view start_folder,
                                 std::string_view current_folder, std::string_view x12_folder) {
    InformationText text;
    // The labels are padded to equal length so that the colons line up.
    text.model_lines = {"     Model: " + std::string(product_id),
                        "   Version:" + std::string(kVersionText),
                        "Subversion:" + std::string(kVersionText)};
    text.folder_lines = {"Base Directory : " + std::string(start_folder),
                         "Data Directory : " + std::string(current_folder),
                         " X12 Directory : " + std::string(x12_folder)};
    return text;
}

ExitScreenText exit_screen_text(std::string_view product_id) {
    ExitScreenText text;
    // Takes characters 5 to 8: "zkx12p08" gives "2p08". The length test keeps substr from throwing
    // on an identifier shorter than four characters; the caption then has an empty model.
    std::string_view model = product_id.size() > 4 ? product_id.substr(4, 4) : std::string_view{};
    text.caption = "Model " + std::string(model) + " " + ZKTITLE(product_id);
    text.model_lines = {"Model : " + std::string(product_id),
                        "Version:" + std::string(kVersionText)};
    return text;
}

std::string resting_notice(int year) {
    return "Copyright " + std::to_string(kFirstYear) + "-" + std::to_string(year) + " " +
           std::string(kProductTitle) + ". All rights reserved.";
}

std::string documentation_page(std::string_view product_id, const std::string& folder) {
    std::string address;
    // A variable holding only blanks is trimmed to nothing and counts as unset, so the ini file is
    // still asked.
    if (const char* from_environment = std::getenv("ZK_DOCUMENTATION_URL"))
        address = trim(from_environment);
    if (address.empty()) {
        std::string ini = find_file_any_case(folder, "zk.ini");
        if (!ini.empty()) address = ini_read(ini, "X12", "DOCUMENTATIONURL");
    }
    if (address.empty()) return {};
    // back() needs a non-empty string, which the return above ensures.
    if (address.back() != '/') address += '/';
    std::string page = std::string(product_id) + ".htm";
    // Only the page name is lowered; the address keeps its case. The cast to unsigned char is
    // needed because tolower is undefined for negative values.
    for (char& c : page) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return address + page;
}

}  // namespace zk::shell
