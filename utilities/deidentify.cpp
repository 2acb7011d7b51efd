#include "utilities/deidentify.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "common/files.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "utilities/byte_scan.h"
#include "x12/reader.h"

namespace zk {

namespace {

// Identifiers are at most three bytes; more is kept only to tell them apart
// from a longer piece.
constexpr std::size_t kIdLimit = 8;
// Output is written in pieces of this size.
constexpr std::size_t kWritePiece = 1 << 20;

bool is_one_of(int n, std::initializer_list<int> positions) {
    for (int p : positions)
        if (p == n) return true;
    return false;
}

char mask_byte(char c) {
    if (c >= '0' && c <= '9') return '0';
    if (c >= 'A' && c <= 'Z') return 'X';
    if (c >= 'a' && c <= 'z') return 'x';
    return c;
}

// Rebuilds segments byte by byte, so that a segment of any length streams
// through: the identifier piece is copied as it comes, each element byte is
// masked or copied by the table. The identifier is known at the first element
// separator, before any element byte.
class Masker {
  public:
    Masker(char element_separator, const MaskContext& context)
        : separator_(element_separator), context_(context) {}

    // The first segment is copied as read (the masks still apply in strict mode).
    void copy_next_segment_raw() { raw_ = true; }

    void feed(char c, std::string& out) {
        if (c == separator_) {
            if (element_ == 0) finish_identifier();
            ++element_;
            masking_ = !raw_ && CTLD49200E(id_, element_ + 1, context_) == 1;
            out += c;
            return;
        }
        if (element_ == 0) {
            take_identifier_byte(c);
            out += c;
            return;
        }
        if (element_ == 3 && id_ == "HL" && level_.size() < kIdLimit) level_ += c;
        out += masking_ ? mask_byte(c) : c;
    }

    void end_segment() {
        if (element_ == 0) finish_identifier();
        if (id_ == "HL") {
            context_.person_loop = level_ == "22" || level_ == "23";
        } else if (id_ == "INS" || id_ == "CLP") {
            context_.person_loop = true;
        } else if (id_ == "ST" || id_ == "SE") {
            context_.person_loop = false;
        }
        id_.clear();
        level_.clear();
        element_ = 0;
        masking_ = false;
        leading_ = true;
        raw_ = false;
    }

  private:
    void take_identifier_byte(char c) {
        if (leading_ && (c == ' ' || c == '\t' || c == '\r' || c == '\n')) return;
        leading_ = false;
        if (id_.size() < kIdLimit) id_ += c;
    }
    void finish_identifier() {
        while (!id_.empty() && id_.back() == ' ') id_.pop_back();
    }

    char separator_;
    MaskContext context_;
    bool raw_ = false;
    bool leading_ = true;
    bool masking_ = false;
    int element_ = 0;
    std::string id_;
    std::string level_;  // HL03, for the loop context
};

// The output file: written in pieces; only bytes up to the last segment
// terminator stay in it.
class Output {
  public:
    explicit Output(int fd) : fd_(fd) {}
    ~Output() { ::close(fd_); }
    Output(const Output&) = delete;
    Output& operator=(const Output&) = delete;

    std::string& buffer() { return buffer_; }
    void segment_done() {
        kept_ = written_ + static_cast<long long>(buffer_.size());
        if (buffer_.size() >= kWritePiece) flush();
    }
    // Flushes when a single segment grows past a piece (the tail beyond the
    // last terminator is cut off at the end).
    void maybe_flush() {
        if (buffer_.size() >= 2 * kWritePiece) flush();
    }
    bool finish() {
        long long pending_end = written_ + static_cast<long long>(buffer_.size());
        if (pending_end > kept_ && written_ <= kept_)
            buffer_.resize(static_cast<std::size_t>(kept_ - written_));
        flush();
        if (ok_ && written_ > kept_ && ::ftruncate(fd_, kept_) != 0) fail();
        return ok_;
    }

  private:
    void flush() {
        std::size_t done = 0;
        while (ok_ && done < buffer_.size()) {
            ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                fail();
                break;
            }
            done += static_cast<std::size_t>(n);
        }
        written_ += static_cast<long long>(buffer_.size());
        buffer_.clear();
    }
    void fail() {
        // One message: every later write would fail the same way.
        if (ok_) report_file_error("Cfile <ERROR> FC-Fwrite #", errno);
        ok_ = false;
    }

    int fd_;
    bool ok_ = true;
    std::string buffer_;
    long long written_ = 0;  // bytes handed to the file
    long long kept_ = 0;     // bytes up to the last terminator
};

}  // namespace

int CTLD49200E(std::string_view id, int position_plus_one, const MaskContext& context) {
    const int n = position_plus_one - 1;
    if (n < 1) return 0;
    bool masked = false;
    if (id == "NM1")
        masked = is_one_of(n, {3, 4, 5, 9});
    else if (id == "N3" || id == "N4")
        masked = true;
    else if (id == "REF")
        masked = n == 2;
    else if (id == "PER")
        masked = is_one_of(n, {2, 4});
    else if (id == "SBR")
        masked = n == 4;
    else if (id == "CLM")
        masked = n == 1;
    else if (id == "CLP")
        masked = n == 6;
    else if (context.strict) {
        if (id == "DMG")
            masked = n == 2;
        else if (id == "DTP")
            masked = n == 3 && context.person_loop;
        else if (id == "ISA")
            masked = is_one_of(n, {6, 8});
        else if (id == "GS")
            masked = is_one_of(n, {2, 3});
    }
    return masked ? 1 : 0;
}

std::string CTLD49200F(std::string_view element) {
    std::string out(element);
    for (char& c : out) c = mask_byte(c);
    return out;
}

std::string CTLD49200B(std::string_view segment, char element_separator,
                       const MaskContext& context) {
    Masker masker(element_separator, context);
    std::string out;
    out.reserve(segment.size());
    for (char c : segment) masker.feed(c, out);
    return out;
}

std::string deidentified_path(const std::string& input) {
    std::size_t slash = input.rfind('/');
    std::size_t name = slash == std::string::npos ? 0 : slash + 1;
    return input.substr(0, name) + "DI_" + input.substr(name);
}

bool CTLD49200A(const std::string& input, bool strict) {
    platform::Ui& ui = platform::ui();
    ui.progress_open("Please Wait..", "Parsing File " + input);
    struct Closer {
        platform::Ui& ui;
        ~Closer() { ui.progress_close(); }
    } closer{ui};

    const x12::Delimiters delimiters = x12::read_delimiters(input);
    if (!file_exists(input)) return false;
    const std::string output_path = deidentified_path(input);
    if (file_exists(output_path) &&
        !ui.ask_yes_no("Replace " + output_path + "?", "WARNING File Exists", true))
        return false;
    int fd = ::open(output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        report_file_error(output_path + " <ERROR> FC-Create Write #", errno);
        return false;
    }
    Output output(fd);
    MaskContext context;
    context.strict = strict;
    Masker masker(delimiters.element, context);
    if (!strict) masker.copy_next_segment_raw();
    const char terminator = delimiters.terminator;
    // Feeds one character; true when it ended a segment.
    auto feed = [&](char c, std::string& out) {
        if (c != terminator) {
            masker.feed(c, out);
            return false;
        }
        out += c;
        masker.end_segment();
        return true;
    };
    const x12::TextEncoding encoding = x12::file_encoding(input);
    long long position = 0;
    char first_byte = 0;  // of a UTF-16 unit split between two pieces
    std::string masked;
    ScanEnd end = scan_file(input, "Cfile <ERROR> FC-Open Read #", [&](std::string_view piece) {
        std::string& out = output.buffer();
        for (char c : piece) {
            if (encoding == x12::TextEncoding::kBytes) {
                if (feed(c, out)) output.segment_done();
                continue;
            }
            // UTF-16: the byte-order mark is copied; each unit holding a
            // one-byte character goes through the masks, any other is copied.
            if (position++ < 2) {
                out += c;
                continue;
            }
            if (position % 2 == 1) {
                first_byte = c;
                continue;
            }
            const char low = encoding == x12::TextEncoding::kUtf16Little ? first_byte : c;
            const char high = encoding == x12::TextEncoding::kUtf16Little ? c : first_byte;
            masked.clear();
            const bool ended = feed(high == 0 ? low : '?', masked);
            if (high != 0) {
                out += first_byte;
                out += c;
            } else if (encoding == x12::TextEncoding::kUtf16Little) {
                out += masked[0];
                out += '\0';
            } else {
                out += '\0';
                out += masked[0];
            }
            if (ended) output.segment_done();
        }
        output.maybe_flush();
    });
    bool written = output.finish();
    return written && end == ScanEnd::Done;
}

bool CTLD49200(bool strict) {
    std::string input = platform::ui().choose_file("Select X12 File to de-identify", "*.*", "");
    if (input.empty()) return false;
    return CTLD49200A(input, strict);
}

}  // namespace zk
