#include "x12/reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "common/files.h"
#include "platform/files.h"
#include "common/text.h"

namespace zk::x12 {

namespace {

// Offsets of the delimiters from the "I" of the ISA (see reader.h).
constexpr long long kElementOffset = 103;
constexpr long long kComponentOffset = 104;
constexpr long long kTerminatorOffset = 105;

// Probes read their files in pieces of this size.
constexpr std::size_t kChunkSize = 64 * 1024;
// The version probe looks at offsets 0 to 1,000 only.
constexpr std::size_t kVersionProbeBytes = 1001;
// The transaction probe keeps at most this much of one segment: it needs only
// the identifier and element 1, and a file without terminators must not grow
// memory without bound.
constexpr std::size_t kProbeSegmentLimit = 64 * 1024;

constexpr std::string_view kOpenError = "Cfile <ERROR> FC-Open #";
constexpr std::string_view kSizeError = "Cfile <ERROR> FC-Fmax #";
constexpr std::string_view kReadError = "Cfile <ERROR> FC-Fread #";
constexpr std::string_view kIsaOpenError = "<ERROR> ISA Check FC-Open #";
constexpr std::string_view kIsaReadError = " <ERROR> ISA Check FC-Read #";

constexpr std::string_view kDebugLog = "tdebug.log";

// Reads up to `n` bytes at `offset`, retrying short reads and interruptions.
// Returns the bytes read (fewer only at the end of the file), or -1 with errno.
ssize_t read_at(int fd, char* buffer, std::size_t n, off_t offset) {
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd, buffer + done, n - done, offset + static_cast<off_t>(done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

using Encoding = TextEncoding;
constexpr off_t kByteOrderMarkSize = 2;

Encoding encoding_of(int fd) {
    char mark[2] = {0, 0};
    if (read_at(fd, mark, 2, 0) != 2) return Encoding::kBytes;
    return encoding_of_mark(std::string_view(mark, 2));
}

// Reads up to `n` characters starting at character `offset` of a file in
// `encoding`; the characters read, or -1 with errno.
ssize_t read_text_at(int fd, Encoding encoding, char* buffer, std::size_t n, off_t offset) {
    if (encoding == Encoding::kBytes) return read_at(fd, buffer, n, offset);
    std::string units(2 * n, '\0');
    ssize_t got = read_at(fd, units.data(), units.size(), kByteOrderMarkSize + 2 * offset);
    if (got < 0) return -1;
    const std::size_t count = static_cast<std::size_t>(got) / 2;
    narrow_utf16(units.data(), count, encoding, buffer);
    return static_cast<ssize_t>(count);
}

// The characters of a file of `bytes` bytes in `encoding`.
long long text_size(long long bytes, Encoding encoding) {
    if (encoding == Encoding::kBytes) return bytes;
    return bytes < kByteOrderMarkSize ? 0 : (bytes - kByteOrderMarkSize) / 2;
}

// Closes a descriptor when it goes out of scope; reads its text whatever the
// file's encoding.
class FileHandle {
  public:
    explicit FileHandle(int fd)
        : fd_(fd), encoding_(fd >= 0 ? encoding_of(fd) : Encoding::kBytes) {}
    ~FileHandle() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    int get() const { return fd_; }
    bool ok() const { return fd_ >= 0; }
    Encoding encoding() const { return encoding_; }
    // As read_text_at.
    ssize_t read(char* buffer, std::size_t n, off_t offset) const {
        return read_text_at(fd_, encoding_, buffer, n, offset);
    }

  private:
    int fd_;
    Encoding encoding_;
};

// Opens `path` for reading. A path that does not exist gives an invalid
// handle and no message; a failed open shows `prefix` + errno + `suffix`.
FileHandle open_for_reading(const std::string& path, std::string_view prefix,
                            std::string_view suffix = {}) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return FileHandle(-1);
    // Non-blocking, so that a named pipe without a writer reads as empty
    // instead of stopping the program; regular files are unaffected.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) report_file_error(prefix, errno, suffix);
    return FileHandle(fd);
}

// Hands the file's text to `visit` in consecutive pieces from offset 0 until
// `visit` returns true or the file ends. Returns false after showing
// `read_error` when a read fails.
template <typename Visit>
bool scan_pieces(const FileHandle& file, std::string_view read_error, Visit&& visit) {
    std::string buffer(kChunkSize, '\0');
    off_t offset = 0;
    for (;;) {
        ssize_t got = file.read(buffer.data(), buffer.size(), offset);
        if (got < 0) {
            report_file_error(read_error, errno);
            return false;
        }
        if (got == 0) return true;
        if (visit(std::string_view(buffer.data(), static_cast<std::size_t>(got)))) return true;
        if (static_cast<std::size_t>(got) < buffer.size()) return true;
        offset += got;
    }
}

bool is_isa_at(const char* p) {
    // Setting bit 5 folds exactly "I"/"i", "S"/"s" and "A"/"a" together.
    return (p[0] | 0x20) == 'i' && (p[1] | 0x20) == 's' && (p[2] | 0x20) == 'a';
}

// 0-based offset of the first "ISA" in any letter case, or npos.
std::size_t find_isa(std::string_view bytes) {
    for (std::size_t i = 0; i + 2 < bytes.size(); ++i) {
        if (is_isa_at(bytes.data() + i)) return i;
    }
    return std::string_view::npos;
}

enum class IsaScan { kFound, kNone, kReadFailed };

// Scans an open file for the first "ISA" (any letter case), also across piece
// boundaries; sets `position` to the 0-based offset of its "I".
IsaScan find_isa_in_file(const FileHandle& file, long long& position) {
    long long base = 0;  // file offset of the current piece
    char tail[2];        // last bytes of the previous piece
    std::size_t tail_size = 0;
    bool found = false;
    bool read_ok = scan_pieces(file, kReadError, [&](std::string_view piece) {
        // An "ISA" that starts in the previous piece and ends in this one.
        char seam[4];
        std::memcpy(seam, tail, tail_size);
        std::size_t from_piece = std::min<std::size_t>(2, piece.size());
        std::memcpy(seam + tail_size, piece.data(), from_piece);
        std::size_t at = find_isa(std::string_view(seam, tail_size + from_piece));
        if (at != std::string_view::npos && at < tail_size) {
            position = base - static_cast<long long>(tail_size) + static_cast<long long>(at);
            found = true;
            return true;
        }
        at = find_isa(piece);
        if (at != std::string_view::npos) {
            position = base + static_cast<long long>(at);
            found = true;
            return true;
        }
        // Keep the last two bytes seen (the tail may carry one over a 1-byte piece).
        std::size_t joined = tail_size + piece.size();
        std::size_t keep = std::min<std::size_t>(2, joined);
        char next_tail[2];
        for (std::size_t i = 0; i < keep; ++i) {
            std::size_t index = joined - keep + i;
            next_tail[i] = index < tail_size ? tail[index] : piece[index - tail_size];
        }
        std::memcpy(tail, next_tail, keep);
        tail_size = keep;
        base += static_cast<long long>(piece.size());
        return false;
    });
    if (!read_ok) return IsaScan::kReadFailed;
    return found ? IsaScan::kFound : IsaScan::kNone;
}

// The byte at `offset` of `bytes`, or a blank when it lies outside.
char byte_or_blank(std::string_view bytes, long long offset) {
    if (offset < 0 || offset >= static_cast<long long>(bytes.size())) return ' ';
    return bytes[static_cast<std::size_t>(offset)];
}

// Character `offset` of an open file as a one-character string: a blank when
// the file is empty or shorter, or after a read error (which is shown).
std::string byte_of_file(const FileHandle& file, long long offset) {
    std::string result(1, ' ');
    struct stat st {};
    if (::fstat(file.get(), &st) != 0) {
        report_file_error(kSizeError, errno);
        return result;
    }
    if (offset < 0) return result;
    // Only a regular file has a size worth checking; anything else is read
    // and reports its own error (a folder, for one).
    if (S_ISREG(st.st_mode) &&
        offset >= text_size(static_cast<long long>(st.st_size), file.encoding()))
        return result;
    char byte = ' ';
    ssize_t got = file.read(&byte, 1, static_cast<off_t>(offset));
    if (got < 0) {
        report_file_error(kReadError, errno);
    } else if (got == 1) {
        result[0] = byte;
    }
    return result;
}

// Bytes dropped in front of a segment's identifier (a comma stands for a blank).
bool is_dropped_in_front(char c) {
    return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n';
}

// Field `n` (0-based) of `text` cut at `separator`; empty when there are fewer.
// Elements and components are a few bytes long: a plain byte loop beats a
// library search call for each.
std::string_view nth_field(std::string_view text, int n, char separator) {
    if (n < 0) return {};
    const char* p = text.data();
    const char* const end = p + text.size();
    for (; n > 0; --n) {
        while (p != end && *p != separator) ++p;
        if (p == end) return {};
        ++p;
    }
    const char* q = p;
    while (q != end && *q != separator) ++q;
    return {p, static_cast<std::size_t>(q - p)};
}

void add_line(std::string& log, std::string_view a, std::string_view b = {}) {
    log += a;
    log += b;
    log += kCrLf;
}

}  // namespace

TextEncoding encoding_of_mark(std::string_view head) {
    if (head.size() < 2) return TextEncoding::kBytes;
    const auto first = static_cast<unsigned char>(head[0]);
    const auto second = static_cast<unsigned char>(head[1]);
    if (first == 0xFF && second == 0xFE) return TextEncoding::kUtf16Little;
    if (first == 0xFE && second == 0xFF) return TextEncoding::kUtf16Big;
    return TextEncoding::kBytes;
}

TextEncoding file_encoding(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return TextEncoding::kBytes;
    const TextEncoding encoding = encoding_of(fd);
    ::close(fd);
    return encoding;
}

std::size_t narrow_utf16(const char* units, std::size_t count, TextEncoding encoding, char* text) {
    const bool little = encoding == TextEncoding::kUtf16Little;
    std::size_t wide = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char low = units[2 * i + (little ? 0 : 1)];
        const auto high = static_cast<unsigned char>(units[2 * i + (little ? 1 : 0)]);
        text[i] = high == 0 ? low : '?';
        // The second unit of a surrogate pair (DC00 to DFFF) ends a character already counted.
        wide += high != 0 && (high < 0xDC || high > 0xDF);
    }
    return wide;
}

long CTL39400AJ(const std::string& path) {
    FileHandle file = open_for_reading(path, kIsaOpenError);
    if (!file.ok()) return 0;
    long long position = 0;
    if (find_isa_in_file(file, position) != IsaScan::kFound) return 0;
    return static_cast<long>(position - 1);
}

std::string CTL39400J(const std::string& path, int kind, long isa_position) {
    long long offset = isa_position;
    switch (kind) {
        case kTerminator:
            offset += kTerminatorOffset;
            break;
        case kElementSeparator:
            offset += kElementOffset;
            break;
        case kComponentSeparator:
            offset += kComponentOffset;
            break;
        default:
            return " ";
    }
    std::string suffix = " " + path;
    FileHandle file = open_for_reading(path, kOpenError, suffix);
    if (!file.ok()) return " ";
    return byte_of_file(file, offset);
}

long isa_position(std::string_view bytes) {
    std::size_t at = find_isa(bytes);
    return at == std::string_view::npos ? 1 : static_cast<long>(at);
}

Delimiters delimiters_at(std::string_view bytes, long isa_position) {
    Delimiters d;
    d.terminator = byte_or_blank(bytes, isa_position + kTerminatorOffset);
    d.element = byte_or_blank(bytes, isa_position + kElementOffset);
    d.component = byte_or_blank(bytes, isa_position + kComponentOffset);
    return d;
}

Delimiters read_delimiters(const std::string& path) {
    long position = CTL39400AJ(path) + 1;
    Delimiters d;
    d.terminator = CTL39400J(path, kTerminator, position)[0];
    d.element = CTL39400J(path, kElementSeparator, position)[0];
    d.component = CTL39400J(path, kComponentSeparator, position)[0];
    return d;
}

namespace {

// An ISA segment: 106 bytes with its terminator, 16 element separators at
// fixed offsets, the last at kElementOffset.
constexpr std::size_t kIsaBytes = 106;
constexpr int kIsaElements = 16;
// Bytes in front of the ISA that are looked at to tell whether it leads.
constexpr std::size_t kLeadLimit = 4096;

// True when `front` holds nothing but blanks, tabs, line breaks and a UTF-8
// byte-order mark.
bool only_lead_in(std::string_view front) {
    if (front.starts_with("\xEF\xBB\xBF")) front.remove_prefix(3);
    for (char c : front)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    return true;
}

// Checks the ISA whose first bytes (up to 106) are `isa`, given the bytes
// that stand in front of it (`front`, or `front_known` false when too many).
InterchangeHead check_isa(std::string_view isa, long position, std::string_view front,
                          bool front_known) {
    InterchangeHead head;
    head.isa_position = position;
    head.delimiters = delimiters_at(isa, 0);
    head.isa_leads = front_known && only_lead_in(front);
    const char element = isa.size() > 3 ? isa[3] : ' ';
    if (isa.size() < kIsaBytes || isa[kElementOffset] != element ||
        std::count(isa.begin() + 3, isa.begin() + kElementOffset + 1, element) != kIsaElements) {
        head.problem = HeadProblem::kShortIsa;
        return head;
    }
    const Delimiters& d = head.delimiters;
    if (d.element == d.terminator || d.component == d.element || d.component == d.terminator)
        head.problem = HeadProblem::kClashingDelimiters;
    return head;
}

}  // namespace

std::string InterchangeHead::reason() const {
    const Delimiters& d = delimiters;
    switch (problem) {
        case HeadProblem::kNone:
            return {};
        case HeadProblem::kEmpty:
            return "the file is empty";
        case HeadProblem::kNoIsa:
            return "no ISA segment";
        case HeadProblem::kUnreadable:
            return "the file cannot be read";
        case HeadProblem::kShortIsa:
            return "short ISA segment (an ISA holds 16 elements in 106 bytes)";
        case HeadProblem::kClashingDelimiters:
            if (d.element == d.terminator)
                return "clashing delimiters (element separator and segment terminator are both " +
                       printable_byte(d.element) + ")";
            if (d.component == d.element)
                return "clashing delimiters (ISA16 and the element separator are both " +
                       printable_byte(d.element) + ")";
            return "clashing delimiters (ISA16 and the segment terminator are both " +
                   printable_byte(d.terminator) + ")";
    }
    return {};
}

std::string printable_byte(char c) {
    if (c == '\n') return "\\n";
    if (c == '\r') return "\\r";
    return std::string(1, c);
}

InterchangeHead check_interchange(std::string_view bytes) {
    InterchangeHead head;
    const std::size_t at = find_isa(bytes);
    if (at == std::string_view::npos) {
        head.problem = bytes.empty() ? HeadProblem::kEmpty : HeadProblem::kNoIsa;
        return head;
    }
    return check_isa(bytes.substr(at, kIsaBytes), static_cast<long>(at), bytes.substr(0, at), true);
}

InterchangeHead read_interchange_head(const std::string& path) {
    InterchangeHead head;
    FileHandle file = open_for_reading(path, kIsaOpenError);
    if (!file.ok()) {
        head.problem = file_exists(path) ? HeadProblem::kUnreadable : HeadProblem::kEmpty;
        return head;
    }
    long long position = 0;
    switch (find_isa_in_file(file, position)) {
        case IsaScan::kFound:
            break;
        case IsaScan::kNone: {
            char first = 0;
            head.problem = file.read(&first, 1, 0) == 1 ? HeadProblem::kNoIsa : HeadProblem::kEmpty;
            return head;
        }
        case IsaScan::kReadFailed:
            head.problem = HeadProblem::kUnreadable;
            return head;
    }
    const bool front_known = static_cast<std::size_t>(position) <= kLeadLimit;
    const std::size_t from = front_known ? 0 : static_cast<std::size_t>(position);
    std::string bytes(static_cast<std::size_t>(position) - from + kIsaBytes, '\0');
    ssize_t got = file.read(bytes.data(), bytes.size(), static_cast<off_t>(from));
    if (got < 0) {
        report_file_error(kReadError, errno);
        head.problem = HeadProblem::kUnreadable;
        return head;
    }
    bytes.resize(static_cast<std::size_t>(got));
    const std::size_t isa_at = static_cast<std::size_t>(position) - from;
    std::string_view view = bytes;
    return check_isa(view.substr(std::min(isa_at, view.size()), kIsaBytes),
                     static_cast<long>(position), view.substr(0, std::min(isa_at, view.size())),
                     front_known);
}

SegmentSplitter::SegmentSplitter(std::string_view bytes, char terminator, bool commas_kept)
    : bytes_(bytes), terminator_(terminator), commas_kept_(commas_kept) {}

bool SegmentSplitter::needs_rewrite(std::size_t begin, std::size_t end) {
    static constexpr char kSpecial[3] = {',', '\r', '\n'};
    const char* data = bytes_.data();
    const std::size_t size = bytes_.size();
    bool found = false;
    for (int k = commas_kept_ ? 1 : 0; k < 3; ++k) {
        std::size_t& at = next_special_[k];
        if (!specials_known_ || at < begin) {
            const void* hit =
                begin < size ? std::memchr(data + begin, kSpecial[k], size - begin) : nullptr;
            at = hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - data) : size;
        }
        if (at < end) found = true;
    }
    specials_known_ = true;
    return found;
}

bool SegmentSplitter::next(std::string_view& segment) {
    const std::size_t size = bytes_.size();
    // A comma turns into a blank before the terminator test, so a comma
    // terminator never splits anything (unless commas are kept).
    if (pos_ >= size || (terminator_ == ',' && !commas_kept_)) {
        pos_ = size;
        return false;
    }
    const char* data = bytes_.data();
    std::size_t end = size;  // index of the terminator
    if (terminator_ == ' ' && !commas_kept_) {
        // A blank terminator also splits at commas, which read as blanks.
        for (std::size_t i = pos_; i < size; ++i) {
            if (data[i] == ' ' || data[i] == ',') {
                end = i;
                break;
            }
        }
    } else if (const void* hit = std::memchr(data + pos_, terminator_, size - pos_)) {
        end = static_cast<std::size_t>(static_cast<const char*>(hit) - data);
    }
    if (end == size) {  // text after the last terminator is not a segment
        pos_ = size;
        return false;
    }
    std::size_t begin = pos_;
    pos_ = end + 1;

    while (begin < end && is_dropped_in_front(data[begin]) && !(commas_kept_ && data[begin] == ','))
        ++begin;
    const std::string_view text(data + begin, end - begin);
    rewritten_ = begin != end && needs_rewrite(begin, end);
    if (!rewritten_) {
        segment = text;
        return true;
    }
    scratch_.clear();
    for (char c : text) {
        if (c == ',' && !commas_kept_) {
            scratch_ += ' ';
        } else if (c != '\r' && c != '\n') {
            scratch_ += c;
        }
    }
    segment = scratch_;
    return true;
}

SegmentReader::SegmentReader(std::size_t piece_size)
    : piece_size_(piece_size < 1 ? 1 : piece_size) {}

SegmentReader::~SegmentReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool SegmentReader::open(const std::string& path) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        report_file_error(kOpenError, errno);
        return false;
    }
    encoding_ = encoding_of(fd_);
    text_read_ = 0;
    struct stat st {};
    if (::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode))
        file_size_ = static_cast<size_t>(text_size(st.st_size, encoding_));
    ::posix_fadvise(fd_, 0, 0, POSIX_FADV_SEQUENTIAL);
    at_end_ = false;
    return true;
}

bool SegmentReader::next(std::string_view& segment) {
    for (;;) {
        if (splitter_.next(segment)) return true;
        if (!refill()) return false;
    }
}

bool SegmentReader::ends_in_mid_segment() const {
    for (std::size_t i = walked_end_; i < filled_; ++i) {
        const auto c = static_cast<unsigned char>((*buffer_)[i]);
        if (c > ' ' && c != 127) return true;
    }
    return false;
}

std::size_t SegmentReader::complete_end() const {
    const char* data = buffer_->data();
    if (terminator_ == ' ' && !commas_kept_) {
        for (std::size_t i = filled_; i > 0; --i)
            if (data[i - 1] == ' ' || data[i - 1] == ',') return i;
        return 0;
    }
    const void* last = ::memrchr(data, terminator_, filled_);
    return last ? static_cast<std::size_t>(static_cast<const char*>(last) - data) + 1 : 0;
}

ssize_t SegmentReader::read_text(char* buffer, std::size_t n) {
    if (encoding_ == Encoding::kBytes) return ::read(fd_, buffer, n);
    ssize_t got = read_text_at(fd_, encoding_, buffer, n, static_cast<off_t>(text_read_));
    if (got > 0) text_read_ += static_cast<std::size_t>(got);
    return got;
}

bool SegmentReader::refill() {
    // A comma terminator reads as a blank, so it never ends a segment.
    if (terminator_ == ',' && !commas_kept_) return false;
    // The unfinished tail moves to the front of the other buffer, so the
    // segments handed out from this one stay in place meanwhile.
    std::string& next_buffer = buffer_ == &buffers_[0] ? buffers_[1] : buffers_[0];
    const std::size_t tail = filled_ - walked_end_;
    if (next_buffer.size() < tail + piece_size_) next_buffer.resize(tail + piece_size_);
    std::memcpy(next_buffer.data(), buffer_->data() + walked_end_, tail);
    buffer_ = &next_buffer;
    ++refills_;
    filled_ = tail;
    buffer_offset_ += walked_end_;
    walked_end_ = 0;
    splitter_ = SegmentSplitter(std::string_view(), terminator_);
    bool ended = false;
    while (!at_end_ && !ended) {
        if (buffer_->size() < filled_ + piece_size_) buffer_->resize(filled_ + piece_size_);
        ssize_t got = read_text(buffer_->data() + filled_, piece_size_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) report_file_error(kReadError, errno);
        if (got <= 0) {
            at_end_ = true;
            break;
        }
        const char* fresh = buffer_->data() + filled_;
        const auto count = static_cast<std::size_t>(got);
        filled_ += count;
        ended = terminator_ == ' ' && !commas_kept_
                    ? std::string_view(fresh, count).find_first_of(" ,") != std::string_view::npos
                    : std::memchr(fresh, terminator_, count) != nullptr;
    }
    walked_end_ = complete_end();
    if (walked_end_ == 0) return false;
    splitter_ =
        SegmentSplitter(std::string_view(buffer_->data(), walked_end_), terminator_, commas_kept_);
    return true;
}

std::string_view CTL39400AU(std::string_view segment, int n, char element_separator) {
    return nth_field(segment, n, element_separator);
}

std::string_view CTL48400M(std::string_view segment, int m, char element_separator) {
    if (m < 1) return {};
    return nth_field(segment, m - 1, element_separator);
}

std::string_view CTL48400D(std::string_view element, char component_separator, int k) {
    if (k < 1) return {};
    return nth_field(element, k - 1, component_separator);
}

std::string CTL48400K(const std::string& path, bool debug) {
    // The first 1,001 bytes, and the delimiters as they stand in them (a GS
    // cannot end within them unless its ISA and the ISA's delimiters do too).
    std::string head;
    {
        FileHandle file = open_for_reading(path, kOpenError);
        if (file.ok()) {
            head.resize(kVersionProbeBytes);
            ssize_t got = file.read(head.data(), head.size(), 0);
            if (got < 0) {
                report_file_error(kReadError, errno);
                got = 0;
            }
            head.resize(static_cast<std::size_t>(got));
        }
    }
    const Delimiters d = delimiters_at(head, isa_position(head));

    std::string log;
    if (debug) {
        add_line(log, " xst=", std::string_view(&d.terminator, 1));
        add_line(log, " xds=", std::string_view(&d.element, 1));
        add_line(log, " xss=", std::string_view(&d.component, 1));
    }
    std::string version;
    bool found = false;
    std::string segment;
    for (char c : head) {
        if (c == ',' && !d.has_comma()) c = ' ';
        if (c != d.terminator) {
            segment += c;  // line breaks stay: this scan only trims them in front
            continue;
        }
        std::string_view text = trim_left(segment);
        std::string_view id = CTL39400AU(text, 0, d.element);
        if (debug) {
            add_line(log, " Segment =", id);
            add_line(log, " Segment Data=", text);
        }
        if (id == "GS") {
            version = CTL48400M(text, 9, d.element);
            found = true;
            if (debug) {
                add_line(log, " Set GS =", text);
                add_line(log, " GG Version =", version);
            }
            break;
        }
        segment.clear();
    }
    if (debug) {
        if (!found && head.size() == kVersionProbeBytes) add_line(log, " Exit 1000 ");
        CSC_0001E(log, std::string(kDebugLog), kCreate);
    }
    return version;
}

std::string transaction_probe(const std::string& path) {
    return transaction_ids(path).st01;
}

TransactionIds transaction_ids(const std::string& path) {
    FileHandle file = open_for_reading(path, kOpenError);
    if (!file.ok()) return {};
    long long position = 1;
    switch (find_isa_in_file(file, position)) {
        case IsaScan::kReadFailed:
            return {};
        case IsaScan::kNone:
            position = 1;
            break;
        case IsaScan::kFound:
            break;
    }
    char delimiters[3] = {' ', ' ', ' '};  // element, component, terminator
    ssize_t got = file.read(delimiters, 3, static_cast<off_t>(position + kElementOffset));
    if (got < 0) {
        report_file_error(kReadError, errno);
        return {};
    }
    const char element = delimiters[0];
    const char terminator = delimiters[2];
    const bool commas_kept = Delimiters{terminator, element, delimiters[1]}.has_comma();

    // The splitting of the parser's stream, stopping at the segment after the
    // first ST.
    TransactionIds result;
    bool after_st = false;
    std::string segment;
    bool in_front = true;
    scan_pieces(file, kReadError, [&](std::string_view piece) {
        for (char c : piece) {
            if (c == ',' && !commas_kept) c = ' ';
            if (c == terminator) {
                if (after_st) {
                    if (CTL39400AU(segment, 0, element) == "BHT")
                        result.bht02 = CTL39400AU(segment, 2, element);
                    return true;
                }
                if (CTL39400AU(segment, 0, element) == "ST") {
                    result.st01 = CTL39400AU(segment, 1, element);
                    after_st = true;
                }
                segment.clear();
                in_front = true;
                continue;
            }
            if (c == '\r' || c == '\n') continue;
            if (in_front && (c == ' ' || c == '\t')) continue;
            in_front = false;
            if (segment.size() < kProbeSegmentLimit) segment += c;
        }
        return false;
    });
    return result;
}

bool CTL39400AK(const std::string& path) {
    FileHandle file = open_for_reading(path, kIsaOpenError);
    if (!file.ok()) return false;
    char first[3];
    ssize_t got = file.read(first, 3, 0);
    if (got < 0) {
        report_file_error(kIsaReadError, errno);
        return false;
    }
    return got == 3 && is_isa_at(first);
}

}  // namespace zk::x12
