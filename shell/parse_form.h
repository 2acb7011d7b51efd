// The request the main window's parse dialog gathers (output type, source,
// schema or destination, options) and how it is run: tables go through the
// database parser front-end, files through the conversion front-end. Neither
// front-end shows a further dialog for it.
#pragma once

#include <string>
#include <string_view>

#include "parser/front_ends.h"

namespace zk::shell {

inline constexpr std::string_view kParseTypes[] = {"X12,ODBC", "X12,CSV", "X12,XML", "CSV,X12",
                                                   "XML,X12"};

struct ParseForm {
    std::string type = "X12,ODBC";
    std::string source;
    std::string schema_path;  // for "X12,ODBC"
    std::string destination;  // for the conversions; empty = the current folder
    std::string options;
};

// The message that keeps the form from running; empty when it can run.
std::string check_parse_form(const ParseForm& form);

// Runs the form through its front-end; the parse log is written as usual.
FrontEndResult run_parse_form(const ParseForm& form, const std::string& program_location,
                              const std::string& current_folder);

}  // namespace zk::shell
