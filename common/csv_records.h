// Records of a CSV text. Records end at a carriage return, or at a line feed
// that does not follow one (files with line feeds only); the line feed of a
// CR LF pair belongs to no record. A value that begins with a double quote is
// read the RFC 4180 way: up to its closing quote, "" standing for one quote,
// commas and line breaks kept; text after the closing quote up to the next
// comma is kept as it stands. Any other value is taken as it stands, quotes
// and all. A last record without a line end is a record too.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

class CsvRecords {
  public:
    // Requires: `bytes` outlives the reader.
    explicit CsvRecords(std::string_view bytes) : bytes_(bytes) {}

    // The next record's values into `values[0 .. count)`; the vector only
    // grows, so its strings are reused from record to record. False at the
    // end, and at a quoted value that never closes (unclosed_quote() then
    // tells it apart from the end).
    bool next(std::vector<std::string>& values, std::size_t& count);

    // The offset of the next record.
    std::size_t position() const { return pos_; }
    // True once a quoted value ran to the end of the text without closing.
    bool unclosed_quote() const { return unclosed_quote_; }

  private:
    std::string_view bytes_;
    std::size_t pos_ = 0;
    bool unclosed_quote_ = false;
};

// Appends `values` to `out` as one RFC 4180 record ending in CR LF: a value
// that holds a comma, a double quote, CR or LF goes in double quotes, its
// quotes doubled; any other value as it stands.
void append_csv_record(std::string& out, std::span<const std::string_view> values);

}  // namespace zk
