/*
 * Gathers the helpers for splitting, trimming, comparing and converting text, for comma-separated
 * options, and for UTF-8 and XML. The functions that return views point into the caller's text,
 * which must outlive them. Option lookups are built on split and istarts_with; the UTF-8 check and
 * the XML escaping both rely on utf8_char_length. Utf8Check alone holds state from call to call,
 * so its pieces must be added in text order.
 */
#include "common/text.h"

#include <algorithm>
#include <cstring>

#include <cctype>

namespace zk {

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    size_t i = 0;
    while (i < text.size()) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(text.substr(start, i - start));
            // CR LF is one line end, while LF CR counts as two.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            start = i + 1;
        }
        ++i;
    }
    // Whatever follows the last line end is a line even when empty: "a\n" gives "a" and "", and an
    // empty text gives one empty line.
    lines.push_back(text.substr(start));
    return lines;
}

namespace {
bool is_ws(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
}  // namespace

std::string_view trim_left(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && is_ws(s[i])) ++i;
    return s.substr(i);
}

std::string_view trim_right_blanks(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}

std::string_view trim(std::string_view s) {
    s = trim_left(s);
    size_t n = s.size();
    while (n > 0 && is_ws(s[n - 1])) --n;
    return s.substr(0, n);
}

std::string to_upper(std::string_view s) {
    std::string out(s);
    // toupper is undefined for negative values other than EOF, and bytes from 0x80 up are negative
    // where char is signed, hence the cast to unsigned char.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

bool istarts_with(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && iequals(s.substr(0, prefix.size()), prefix);
}

std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> items;
    size_t start = 0;
    // Runs one step past the last character so that the final item is added as well. "a,,b" gives
    // "a", "" and "b"; an empty text gives one empty item.
    for (size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            items.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return items;
}

bool all_digits(std::string_view s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Reads leading digits and ignores what follows: " -12x" gives -12, and a text without digits
// gives 0.
long to_number(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Tested before the multiplication, so the value stays at or below 1,000,000,000,009 and
        // cannot overflow a 64-bit long. Any further digits are ignored.
        if (value > 100'000'000'000L) break;  // far beyond any count or position
        value = value * 10 + (s[i] - '0');
    }
    return negative ? -value : value;
}

namespace {
// Matches by prefix, and the first matching item wins: the keyword "SEP" also finds "SEPARATOR".
// The item keeps its trailing blanks.
std::string_view find_option(std::string_view options, std::string_view keyword) {
    for (std::string_view item : split(options, ',')) {
        item = trim_left(item);
        if (istarts_with(item, keyword)) return item;
    }
    return {};
}
}  // namespace

bool has_option(std::string_view options, std::string_view keyword) {
    return !find_option(options, keyword).empty();
}

std::string option_value(std::string_view options, std::string_view keyword) {
    std::string_view item = find_option(options, keyword);
    if (item.empty()) return {};
    // Cuts off just the keyword's length, so an equals sign is removed only if the keyword
    // includes it: for the item "SEP= x", "SEP=" gives "x" and "SEP" gives "= x".
    return std::string(trim(item.substr(keyword.size())));
}

std::string right_aligned(long long n, int width) {
    return right_aligned(std::to_string(n), width);
}

std::string right_aligned(std::string_view s, int width) {
    std::string out;
    // Compares as int, so a negative width adds no blanks instead of wrapping to a huge count. A
    // text longer than the width is kept whole.
    if (static_cast<int>(s.size()) < width) out.assign(width - s.size(), ' ');
    out += s;
    return out;
}

}  // namespace zk

namespace zk {

// The view must not be empty, as the first byte is read unchecked. The result 0 covers an ASCII
// byte, a malformed sequence and a character cut short, so callers deal with ASCII beforehand.
std::size_t utf8_char_length(std::string_view s) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    unsigned char lead = byte(0);
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || lead == 0xC0 || lead == 0xC1 || s.size() < length) return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80) return 0;
    // Overlong three- and four-byte forms, surrogates, and points beyond U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

bool is_utf8_beyond_ascii(std::string_view bytes) {
    Utf8Check check;
    check.add(bytes);
    return check.beyond_ascii();
}

void Utf8Check::add(std::string_view piece) {
    // Once invalid, the check stays invalid whatever is added.
    if (invalid_) return;
    std::size_t i = 0;
    if (!carry_.empty()) {
        // Complete the character the last piece began.
        const std::size_t taken = std::min<std::size_t>(piece.size(), 4 - carry_.size());
        std::string joined = carry_ + std::string(piece.substr(0, taken));
        std::size_t length = utf8_char_length(joined);
        if (length == 0) {
            // Fewer than four bytes may still be an unfinished character; four bytes that do not
            // start with a valid one are an error.
            if (joined.size() < 4 && taken == piece.size()) {
                carry_ = std::move(joined);  // still short: wait for more
                return;
            }
            invalid_ = true;
            return;
        }
        // Counts only the new piece's share of the character. With E2 82 carried and AC 41
        // arriving, length is 3 and i becomes 1, so the scan goes on at 41.
        i = length - carry_.size();
        carry_.clear();
    }
    while (i < piece.size()) {
        // Eight ASCII bytes at a time.
        if (i + 8 <= piece.size()) {
            std::uint64_t word;
            // Copying avoids an unaligned read. The mask tests the top bit of each byte, so the
            // machine's byte order does not matter.
            std::memcpy(&word, piece.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        if (static_cast<unsigned char>(piece[i]) < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = utf8_char_length(piece.substr(i));
        if (length == 0) {
            // A character cut by the piece's end waits for the next piece.
            if (piece.size() - i < 4) {
                carry_ = std::string(piece.substr(i));
                // Has to be set here, because the branch that later completes the carried
                // character does not set it.
                beyond_ = true;
                return;
            }
            invalid_ = true;
            return;
        }
        beyond_ = true;
        i += length;
    }
}

// Copies unchanged stretches in one go: start marks the first byte not yet written, and a stretch
// is flushed when a replacement is due. For "a<b", "a" and "&lt;" go out at i = 1, start becomes
// 2, and the tail "b" follows after the loop. Quotes pass unchanged, as do bytes from 0x80 up when
// utf8 is false.
void append_xml_escaped(std::string& out, std::string_view value, bool utf8) {
    size_t start = 0;
    for (size_t i = 0; i < value.size(); ++i) {
        const char* entity = nullptr;
        size_t skipped = 1;
        auto c = static_cast<unsigned char>(value[i]);
        if (c == '&') {
            entity = "&amp;";
        } else if (c == '<') {
            entity = "&lt;";
        } else if (c == '>') {
            entity = "&gt;";
        } else if (c < 0x20) {
            // Tab, LF and CR are the only characters below 0x20 that XML 1.0 allows; the others
            // become blanks.
            if (c == '\t' || c == '\n' || c == '\r') continue;
            entity = " ";
        } else if (c >= 0x80 && utf8) {
            // The bytes after the first are looked at only once length is 3, which proves that
            // they exist.
            size_t length = utf8_char_length(value.substr(i));
            // U+FFFE and U+FFFF are not characters of XML.
            bool forbidden = length == 3 && c == 0xEF && value[i + 1] == '\xBF' &&
                             (value[i + 2] == '\xBE' || value[i + 2] == '\xBF');
            if (length > 0 && !forbidden) {
                i += length - 1;
                continue;
            }
            entity = " ";
            // A malformed byte has length 0 and is replaced alone, while a forbidden character
            // gives one blank for its three bytes.
            skipped = std::max<size_t>(length, 1);
        } else {
            continue;
        }
        out.append(value.substr(start, i - start));
        out.append(entity);
        i += skipped - 1;
        start = i + 1;
    }
    out.append(value.substr(start));
}

// Decodes in a single pass and does not look at its own output again, so "&amp;lt;" becomes "&lt;"
// and not "<". An '&' that starts none of the five entities is kept as written, as in "&#65;".
std::string xml_unescape(std::string_view value) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    out.reserve(value.size());
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '&') {
            bool decoded = false;
            for (const auto& [entity, c] : kEntities) {
                if (value.substr(i, entity.size()) == entity) {
                    out += c;
                    i += entity.size() - 1;
                    decoded = true;
                    break;
                }
            }
            if (decoded) continue;
        }
        out += value[i];
    }
    return out;
}

}  // namespace zk
