// Text helpers shared by every subsystem: line cutting, trimming, case-blind
// comparison, comma lists, option items and the number formats of the logs.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zk {

// Equality of two texts by a plain byte loop: faster than a library compare
// for the few bytes of segment identifiers and qualifiers.
inline bool same_text(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// Hash and equality for maps keyed by short texts, looked up by
// std::string_view views into the source without making a string.
struct ShortTextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
        std::uint64_t h = 0xcbf29ce484222325ull ^ s.size();
        for (char c : s) h = (h ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }
};
struct ShortTextEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept {
        return same_text(a, b);
    }
};
template <typename T>
using TextMap = std::unordered_map<std::string, T, ShortTextHash, ShortTextEqual>;

// Cuts a text into lines. A line ends at a carriage return, a line feed, or the
// pair CR LF (which counts once). The text after the last line end is a line too,
// even when empty. The views point into `text`.
std::vector<std::string_view> split_lines(std::string_view text);

// Leading blanks, tabs, carriage returns and line feeds removed.
std::string_view trim_left(std::string_view s);
// Trailing blanks removed.
std::string_view trim_right_blanks(std::string_view s);
// Leading and trailing blanks, tabs, carriage returns and line feeds removed.
std::string_view trim(std::string_view s);

std::string to_upper(std::string_view s);
bool iequals(std::string_view a, std::string_view b);
bool istarts_with(std::string_view s, std::string_view prefix);

// Splits at every `sep`; empty items are kept ("a,,b" gives three items).
std::vector<std::string_view> split(std::string_view s, char sep);

// Reads a decimal number the forgiving way the map and schema files need:
// leading blanks skipped, an optional sign, then digits up to the first
// non-digit. Empty or non-numeric text reads as 0.
long to_number(std::string_view s);
// True when `s` is not empty and holds the digits 0 to 9 alone.
bool all_digits(std::string_view s);

// Option lists: comma-separated items; an item is recognised when it begins
// with the keyword, in any letter case (leading blanks of an item are ignored).
bool has_option(std::string_view options, std::string_view keyword);
// For "KEY=" options: the rest of the first item that begins with `keyword`
// (which includes the "="), trimmed; empty when absent.
std::string option_value(std::string_view options, std::string_view keyword);

// A number right-aligned in `width` characters (wider numbers are not cut).
std::string right_aligned(long long n, int width);
std::string right_aligned(std::string_view s, int width);

// Line end of every file the system writes.
inline constexpr std::string_view kCrLf = "\r\n";

}  // namespace zk

namespace zk {

// "&", "<" and ">" as "&amp;", "&lt;" and "&gt;", appended to `out`; every
// character that XML 1.0 forbids becomes a blank: control characters other
// than tab, line feed and carriage return, and in a UTF-8 document (`utf8`)
// also U+FFFE, U+FFFF and each byte that starts no valid UTF-8 character.
void append_xml_escaped(std::string& out, std::string_view value, bool utf8 = false);
// The length of the valid UTF-8 character (2 to 4 bytes, no overlong form, no
// surrogate) at the start of `s`, whose first byte is above 127; 0 when none.
std::size_t utf8_char_length(std::string_view s);
// True when `bytes` hold a byte above 127 and every such byte belongs to a
// valid UTF-8 character.
bool is_utf8_beyond_ascii(std::string_view bytes);
// The same over bytes given piece by piece (a file read in pieces): a
// character may be split between two pieces.
class Utf8Check {
  public:
    void add(std::string_view piece);
    // After the last piece: the answer is_utf8_beyond_ascii gives the whole.
    bool beyond_ascii() const { return beyond_ && !invalid_ && carry_.empty(); }

  private:
    std::string carry_;  // the start of a character the next piece ends
    bool beyond_ = false;
    bool invalid_ = false;
};
// Decodes "&amp;", "&lt;", "&gt;", "&quot;" and "&apos;"; anything else stays.
std::string xml_unescape(std::string_view value);

}  // namespace zk
