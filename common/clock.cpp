/*
 * Formats the current local time for logs and generated files; the public functions differ in the
 * strftime pattern they pass to format_now.
 */
#include "common/clock.h"

#include <ctime>

namespace zk {

namespace {
std::string format_now(const char* format) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // The longest pattern here yields 10 characters; strftime returns 0, hence an empty string,
    // when a result doesn't fit.
    char buffer[32];
    size_t n = std::strftime(buffer, sizeof buffer, format, &local);
    return std::string(buffer, n);
}
}  // namespace

std::string time_hms() {
    return format_now("%H:%M:%S");
}
std::string date_mdy() {
    return format_now("%m/%d/%Y");
}
std::string date_yymmdd() {
    return format_now("%y%m%d");
}
std::string date_ccyymmdd() {
    return format_now("%Y%m%d");
}
std::string time_hhmm() {
    return format_now("%H%M");
}

std::string timed_line(const std::string& text) {
    return time_hms() + text + "\r\n";
}

}  // namespace zk
