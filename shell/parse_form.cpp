/*
 * Screens a parse request and then hands it to one of two front-ends. check_parse_form returns the
 * first problem as message text, or an empty text. run_parse_form does not repeat those checks, so
 * callers run them first.
 */
#include "shell/parse_form.h"

#include "common/files.h"
#include "common/product.h"
#include "common/text.h"

namespace zk::shell {

std::string check_parse_form(const ParseForm& form) {
    if (trim(form.type).empty()) return "Parser Output Type Required.";
    if (trim(form.source).empty()) return "Source File or Folder Required.";
    if (!file_exists(form.source) && !folder_exists(form.source))
        return "Source File or Folder Not Found : " + form.source;
    // The type is compared exactly, here and in run_parse_form, so every other type text skips the
    // schema check and takes the conversion path.
    if (form.type == "X12,ODBC" && !file_exists(form.schema_path))
        return trim(form.schema_path).empty() ? "Schema File Required."
                                              : "Schema File Not Found : " + form.schema_path;
    return {};
}

FrontEndResult run_parse_form(const ParseForm& form, const std::string& program_location,
                              const std::string& current_folder) {
    FrontEndCall call;
    call.product_id = std::string(kProductId);
    call.type = form.type;
    call.source = form.source;
    call.options = form.options;
    call.program_location = program_location;
    call.current_folder = current_folder;
    call.mode = 0;
    if (form.type == "X12,ODBC") {
        call.schema_path = form.schema_path;
        return CTLD48503(call);
    }
    // Only conversions carry a destination; the table path above has returned with a schema path
    // instead.
    call.destination = form.destination;
    return CTLD48403(call);
}

}  // namespace zk::shell
