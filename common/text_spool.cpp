/*
 * Buffers appended text in memory and moves it to an unnamed temporary file whenever it passes the
 * limit. The file holds the first spilled_ bytes and memory_ holds what follows them, so reading
 * takes the file first and memory second. spill() is the one place where text crosses over, and it
 * advances spilled_ only after a complete write.
 */
#include "common/text_spool.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <limits>
#include <utility>

namespace zk {

namespace {

// An unnamed file in $TMPDIR (or /tmp) that vanishes when closed; -1 when none
// can be made.
int open_unnamed_file() {
    const char* folder = std::getenv("TMPDIR");
    std::string dir = folder && *folder ? folder : "/tmp";
    // O_TMPFILE does not work on every file system, so a named file that is unlinked at once
    // stands in for it.
    int fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return fd;
    std::string name = dir + "/zkspool.XXXXXX";
    // mkostemp fills in the X characters inside name, which is why the unlink below removes the
    // file really made.
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.c_str());
    return fd;
}

bool write_at(int fd, std::string_view text, std::size_t offset) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t put =
            ::pwrite(fd, text.data() + done, text.size() - done, static_cast<off_t>(offset + done));
        // pwrite may be interrupted or write only part of the text; the loop retries or goes on
        // from done.
        if (put < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    return true;
}

}  // namespace

TextSpool::TextSpool(std::size_t memory_limit) : memory_limit_(memory_limit) {}

TextSpool::~TextSpool() {
    if (fd_ >= 0) ::close(fd_);
}

TextSpool::TextSpool(TextSpool&& other) noexcept
    : memory_limit_(other.memory_limit_),
      memory_(std::move(other.memory_)),
      fd_(std::exchange(other.fd_, -1)),
      spilled_(std::exchange(other.spilled_, 0)) {
    // A moved-from string has unspecified contents; clearing it makes size() of the source 0.
    other.memory_.clear();
}

TextSpool& TextSpool::operator=(TextSpool&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        memory_limit_ = other.memory_limit_;
        memory_ = std::move(other.memory_);
        other.memory_.clear();
        fd_ = std::exchange(other.fd_, -1);
        spilled_ = std::exchange(other.spilled_, 0);
    }
    return *this;
}

TextSpool& TextSpool::operator+=(std::string_view text) {
    memory_ += text;
    if (memory_.size() > memory_limit_) spill();
    return *this;
}

TextSpool& TextSpool::operator+=(const TextSpool& other) {
    other.for_each_piece([this](std::string_view piece) {
        *this += piece;
        return true;
    });
    return *this;
}

void TextSpool::spill() {
    if (fd_ < 0) fd_ = open_unnamed_file();
    if (fd_ < 0 || !write_at(fd_, memory_, spilled_)) {
        // Raising the limit to the maximum stops further attempts on each append. Bytes of a
        // partial write lie beyond spilled_, so readers ignore them.
        memory_limit_ = std::numeric_limits<std::size_t>::max();
        return;
    }
    spilled_ += memory_.size();
    memory_.clear();
}

std::string TextSpool::text() const {
    std::string whole;
    whole.reserve(size());
    for_each_piece([&whole](std::string_view piece) {
        whole += piece;
        return true;
    });
    return whole;
}

bool TextSpool::for_each_piece(const std::function<bool(std::string_view)>& take) const {
    if (spilled_ > 0) {
        LargeText piece(std::min<std::size_t>(spilled_, 1u << 20), '\0');
        std::size_t offset = 0;
        while (offset < spilled_) {
            std::size_t want = std::min(piece.size(), spilled_ - offset);
            ssize_t got = ::pread(fd_, piece.data(), want, static_cast<off_t>(offset));
            if (got < 0 && errno == EINTR) continue;
            // A result of 0 before spilled_ is reached means the file is shorter than what was
            // written, which counts as a failure.
            if (got <= 0) return false;
            if (!take(std::string_view(piece.data(), static_cast<std::size_t>(got)))) return false;
            offset += static_cast<std::size_t>(got);
        }
    }
    return memory_.empty() || take(memory_);
}

}  // namespace zk
