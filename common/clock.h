// Date and time texts of logs and generated files.
#pragma once

#include <string>

namespace zk {

std::string time_hms();       // "HH:MM:SS"
std::string date_mdy();       // "MM/DD/YYYY"
std::string date_yymmdd();    // "YYMMDD"
std::string date_ccyymmdd();  // "CCYYMMDD"
std::string time_hhmm();      // "HHMM"

// A timed log line: the time, then `text` (which normally starts with " - "),
// then CR LF.
std::string timed_line(const std::string& text);

}  // namespace zk
