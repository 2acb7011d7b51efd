// fuzz-links: zk_x12
// Runs the segment splitter, element and component access over arbitrary
// bytes. The first three input bytes choose the terminator, element and
// component separators; the rest is the interchange. Checks the splitter
// against a plain byte-by-byte rendering of its rules, and that every element
// and component is a view into its segment that joins back into it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "x12/reader.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

// The splitting rules one byte at a time: commas read as blanks before the
// terminator test, line breaks are dropped, blanks and tabs in front of the
// identifier are dropped, text after the last terminator is no segment.
std::vector<std::string> reference_split(std::string_view bytes, char terminator) {
    std::vector<std::string> segments;
    std::string current;
    for (char c : bytes) {
        if (c == ',') c = ' ';
        if (c == terminator) {
            segments.push_back(current);
            current.clear();
            continue;
        }
        if (c == '\r' || c == '\n') continue;
        if (current.empty() && (c == ' ' || c == '\t')) continue;
        current += c;
    }
    return segments;
}

bool inside(std::string_view part, std::string_view whole) {
    return part.empty() || (part.data() >= whole.data() &&
                            part.data() + part.size() <= whole.data() + whole.size());
}

// Fields 0.. of `text` cut at `separator` through `field`, joined back.
template <typename Field>
void check_fields(std::string_view text, char separator, Field field) {
    std::size_t count = 1;
    for (char c : text) count += c == separator;
    std::string joined;
    for (std::size_t i = 0; i < count; ++i) {
        std::string_view part = field(static_cast<int>(i));
        check(inside(part, text));
        check(part.find(separator) == std::string_view::npos);
        if (i > 0) joined += separator;
        joined += part;
    }
    check(joined == text);
    check(field(static_cast<int>(count)).empty());
    check(field(-1).empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const char terminator = static_cast<char>(data[0]);
    const char element = static_cast<char>(data[1]);
    const char component = static_cast<char>(data[2]);
    const std::string bytes(reinterpret_cast<const char*>(data) + 3, size - 3);

    const std::vector<std::string> expected = reference_split(bytes, terminator);
    zk::x12::SegmentSplitter splitter(bytes, terminator);
    std::string_view segment;
    std::size_t index = 0;
    std::size_t last_position = 0;
    while (splitter.next(segment)) {
        check(splitter.position() > last_position && splitter.position() <= bytes.size());
        last_position = splitter.position();
        check(index < expected.size() && segment == expected[index]);
        ++index;
        check(segment.find(terminator) == std::string_view::npos);
        for (char c : segment) check(c != ',' && c != '\r' && c != '\n');
        check(segment.empty() || (segment[0] != ' ' && segment[0] != '\t'));

        check_fields(segment, element,
                     [&](int n) { return zk::x12::CTL39400AU(segment, n, element); });
        check(zk::x12::CTL48400M(segment, 1, element) == zk::x12::CTL39400AU(segment, 0, element));
        const std::string_view first = zk::x12::CTL39400AU(segment, 1, element);
        check_fields(first, component,
                     [&](int k) { return zk::x12::CTL48400D(first, component, k + 1); });
    }
    check(index == expected.size());
    check(splitter.position() == bytes.size());
    check(!splitter.next(segment));

    // Reading the same bytes from a file in small pieces gives the same segments.
    const int fd = ::memfd_create("segments", 0);
    check(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
    zk::x12::SegmentReader reader(1 + size % 7);
    check(reader.open("/proc/self/fd/" + std::to_string(fd)));
    ::close(fd);
    reader.set_terminator(terminator);
    index = 0;
    while (reader.next(segment)) {
        check(index < expected.size() && segment == expected[index]);
        ++index;
    }
    check(index == expected.size());

    // The in-memory ISA search and delimiter reading stay within the bytes.
    const long position = zk::x12::isa_position(bytes);
    check(position >= 0 && (bytes.empty() || position <= static_cast<long>(bytes.size())));
    (void)zk::x12::delimiters_at(bytes, position);
    return 0;
}
