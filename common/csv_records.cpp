/*
 * Reads CSV records one at a time from a borrowed view and writes records in the matching quoted
 * form. The reader keeps its place in pos_ between calls, and a quote that never closes moves it
 * to the end, so later calls also return false.
 */
#include "common/csv_records.h"

namespace zk {

bool CsvRecords::next(std::vector<std::string>& values, std::size_t& count) {
    // A record ends just past its CR, so the LF of a pair is skipped here: in "a\r\nb" the first
    // call leaves pos_ at 2 and the second starts at 3.
    if (pos_ < bytes_.size() && pos_ > 0 && bytes_[pos_] == '\n' && bytes_[pos_ - 1] == '\r')
        ++pos_;
    if (pos_ >= bytes_.size()) return false;
    count = 0;
    std::size_t i = pos_;
    for (;;) {
        if (count == values.size()) values.emplace_back();
        std::string& value = values[count++];
        value.clear();
        if (i < bytes_.size() && bytes_[i] == '"') {
            ++i;
            for (;;) {
                std::size_t quote = bytes_.find('"', i);
                if (quote == std::string_view::npos) {
                    unclosed_quote_ = true;
                    pos_ = bytes_.size();
                    return false;
                }
                value.append(bytes_.substr(i, quote - i));
                i = quote + 1;
                // A second quote right after the first stands for one quote and the value goes on;
                // anything else closes it.
                if (i >= bytes_.size() || bytes_[i] != '"') break;
                value += '"';
                ++i;
            }
        }
        std::size_t end = bytes_.find_first_of(",\r\n", i);
        if (end == std::string_view::npos) {
            // The last record may end without a line end.
            value.append(bytes_.substr(i));
            pos_ = bytes_.size();
            return true;
        }
        value.append(bytes_.substr(i, end - i));
        i = end + 1;
        // After a comma the loop always adds another value, so "a," gives two, the second empty.
        if (bytes_[end] != ',') break;
    }
    pos_ = i;
    return true;
}

void append_csv_record(std::string& out, std::span<const std::string_view> values) {
    bool first = true;
    for (std::string_view value : values) {
        if (!first) out += ',';
        first = false;
        if (value.find_first_of(",\"\r\n") == std::string_view::npos) {
            out += value;
            continue;
        }
        out += '"';
        for (char c : value) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    out += "\r\n";
}

}  // namespace zk
