/*
 * Reads a file in blocks of up to 1 MiB and cuts them into pieces that stop at meter steps, so
 * that progress is shown and a cancel noticed between pieces. scan_file pushes the pieces to a
 * callback; RawSegmentReader pulls them from its own scanner and joins them into segments. A piece
 * is a view into a buffer that the next call may overwrite, so it must be used or copied before
 * asking for another.
 */
#include "utilities/byte_scan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "common/files.h"
#include "platform/files.h"
#include "platform/ui.h"

namespace zk {

namespace {

constexpr long long kLargeFile = 1'000'000'000;
constexpr std::size_t kReadPiece = 1 << 20;

}  // namespace

std::size_t scan_step(long long size) {
    return size > kLargeFile ? 1'000'000 : 1'000;
}

ByteScanner::~ByteScanner() {
    if (fd_ >= 0) ::close(fd_);
}

bool ByteScanner::open(const std::string& path, std::string_view open_error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        end_ = ScanEnd::Missing;
        return false;
    }
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0) {
        report_file_error(open_error, errno);
        end_ = ScanEnd::NotOpened;
        return false;
    }
    size_ = st.st_size;
    step_ = scan_step(size_);
    // pread leaves the read offset at 0, so next() meets the mark again and narrow() has to drop
    // it. A file shorter than two bytes stays plain bytes.
    if (text_) {
        char mark[2] = {0, 0};
        if (::pread(fd_, mark, 2, 0) == 2) encoding_ = x12::encoding_of_mark(std::string_view(mark, 2));
    }
    buffer_.resize(kReadPiece);
    // Set ahead of the reading: a failed read or a cancel overwrites it, so end() tells the
    // outcome only once next() has returned false.
    end_ = ScanEnd::Done;
    return true;
}

bool ByteScanner::next(std::string_view& piece) {
    if (fd_ < 0) return false;
    if (unread_.empty()) {
        ssize_t got;
        do got = ::read(fd_, buffer_.data(), buffer_.size());
        while (got < 0 && errno == EINTR);
        if (got <= 0) {
            // A failing device would fail every later read too: one message, then stop.
            if (got < 0) {
                report_file_error("Cfile <ERROR> FC-Fread #", errno);
                end_ = ScanEnd::ReadFailed;
            }
            ::close(fd_);
            fd_ = -1;
            return false;
        }
        unread_ = std::string_view(buffer_.data(), static_cast<std::size_t>(got));
    }
    // With a step of 1,000 the first full block of 1,048,576 bytes ends in a piece of 576 bytes;
    // the next piece then takes at most 424, which brings the position back onto a step.
    std::size_t room = step_ - static_cast<std::size_t>(position_ % static_cast<long long>(step_));
    piece = unread_.substr(0, room);
    unread_.remove_prefix(piece.size());
    position_ += static_cast<long long>(piece.size());
    if (meter_ && size_ > 0) {
        int now = static_cast<int>(std::min(position_, size_) * 100 / size_);
        if (now != percent_) {
            percent_ = now;
            platform::ui().progress_set(now);
        }
    }
    if (encoding_ != x12::TextEncoding::kBytes) piece = narrow(piece);
    // The piece already cut is still handed out with true; the closed descriptor makes the
    // following call return false.
    if (meter_ && platform::ui().progress_cancelled()) {
        end_ = ScanEnd::Cancelled;
        ::close(fd_);
        fd_ = -1;
        unread_ = {};
    }
    return true;
}

std::string_view ByteScanner::narrow(std::string_view bytes) {
    // The mark (the file's first two bytes) is dropped; a unit split between
    // two pieces waits for its second byte.
    const long long start = position_ - static_cast<long long>(bytes.size());
    // Counted from the piece's place in the file, so a first piece of one byte loses that byte and
    // the second piece loses its first.
    if (start < 2) bytes.remove_prefix(std::min<std::size_t>(bytes.size(), static_cast<std::size_t>(2 - start)));
    units_.append(bytes);
    const std::size_t count = units_.size() / 2;
    narrowed_.resize(count);
    x12::narrow_utf16(units_.data(), count, encoding_, narrowed_.data());
    units_.erase(0, 2 * count);
    return narrowed_;
}

ScanEnd scan_file(const std::string& path, std::string_view open_error,
                  const std::function<void(std::string_view)>& take, bool text) {
    ByteScanner scanner;
    scanner.set_text(text);
    if (!scanner.open(path, open_error)) return scanner.end();
    std::string_view piece;
    while (scanner.next(piece)) take(piece);
    return scanner.end();
}

bool RawSegmentReader::next(std::string& segment) {
    segment.clear();
    for (;;) {
        // A piece can be empty although the scan goes on, when narrowing had less than one whole
        // unit; the loop then asks again.
        if (piece_.empty() && !scanner_.next(piece_)) return false;
        std::size_t end = piece_.find(terminator_);
        std::size_t take = end == std::string_view::npos ? piece_.size() : end;
        // Past the limit bytes are dropped, but the search for the terminator continues, so the
        // next segment still starts in the right place.
        std::size_t room = kSegmentLimit > segment.size() ? kSegmentLimit - segment.size() : 0;
        segment.append(piece_.substr(0, std::min(take, room)));
        if (end == std::string_view::npos) {
            piece_ = {};
            continue;
        }
        segment += terminator_;
        piece_.remove_prefix(end + 1);
        return true;
    }
}

}  // namespace zk
