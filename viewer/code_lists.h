// Code lists of remittance and acknowledgement transactions: claim
// adjustment reason codes (`CTL00015`), remittance advice remark codes
// (`CTL00016`), the acknowledgement and error codes of 997 and 999 files, and
// the description lines of the remittance detail. The two long published
// lists are program data that an optional file of the current list per
// kind overrides (load_code_list_files).
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/segment_dictionary.h"

namespace zk {

// The reason description of a claim adjustment reason code (835 CAS); a code
// that is not in the list comes back unchanged. The code is trimmed and
// compared exactly ("10" never finds "1").
std::string CTL00015(std::string_view code);
// The remark description of a remittance advice remark code (835 MIA, MOA,
// LQ), the same way.
std::string CTL00016(std::string_view code);

// The built-in lists, in list order. Where the program carries no published
// text for a code, the code is its own description.
std::span<const CodePair> built_in_reason_codes();
std::span<const CodePair> built_in_remark_codes();

// Acknowledgement and error codes of 997 and 999 files; empty text for a code
// that is not in the list. Trimmed, exact comparison.
std::string_view acknowledgement_code_text(std::string_view code);  // AK501, IK501
std::string_view set_syntax_error_text(std::string_view code);      // AK502, IK502
std::string_view segment_syntax_error_text(std::string_view code);  // AK304, IK304
std::string_view element_syntax_error_text(std::string_view code);  // AK403, IK403

// Appends the lines "Reason Description = <text>" of a reason code (or
// "Remark Description = <text>" of a remark code) to `lines`. A text longer
// than 30 characters is cut at the first blank after more than 28 collected
// characters (the blank dropped), and so on; further lines start with 21
// blanks in place of the label.
void append_reason_description_lines(std::string_view code, std::vector<std::string>& lines);
void append_remark_description_lines(std::string_view code, std::vector<std::string>& lines);

// Loads the files of the current published lists that override the built-in
// texts (and add codes the built-in lists lack): the paths of "CARCFILE=" and
// "RARCFILE=" in [X12VIEWER] of the initialization file `ini_path`, else
// "carc.csv" and "rarc.csv" in `program_folder` when present. Each file is
// CSV, one "code,description" record a line (RFC 4180 quoting allowed; a
// first line "code,description" is taken as a heading). Replaces the overrides
// of an earlier load; call once at start. Returns one text per problem (a
// file that cannot be read, each malformed line, which is skipped), for the
// caller's log; empty when all went well.
std::vector<std::string> load_code_list_files(const std::string& ini_path,
                                              const std::string& program_folder);

}  // namespace zk
