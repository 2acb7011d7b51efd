#include "common/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <utility>

#include "common/text.h"
#include "platform/ui.h"

namespace zk {

std::string file_error_text(std::string_view prefix, int error_number, std::string_view suffix) {
    std::string text(prefix);
    text += right_aligned(error_number, 2);
    text += suffix;
    return text;
}

void report_file_error(std::string_view prefix, int error_number, std::string_view suffix) {
    platform::ui().message(file_error_text(prefix, error_number, suffix));
}

namespace {

// Reads up to `n` bytes, retrying on interruption; returns bytes read or -1.
ssize_t read_fully(int fd, char* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        ssize_t got = ::read(fd, buffer + done, n - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

std::string CTL48400X(const std::string& path, std::size_t piece_size) {
    std::string result;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report_file_error("Cfile <ERROR> FC-Open #", errno);
        return result;
    }
    if (piece_size == 0) piece_size = 1'000'000;
    size_t size = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    result.reserve(size);
    std::string piece(std::min(piece_size, std::max<size_t>(size, 1)), '\0');
    for (;;) {
        ssize_t got = read_fully(fd, piece.data(), piece.size());
        if (got < 0) {
            report_file_error("Cfile <ERROR> FC-Fread #", errno);
            break;
        }
        result.append(piece.data(), static_cast<size_t>(got));
        if (static_cast<size_t>(got) < piece.size()) break;
    }
    ::close(fd);
    return result;
}

namespace {

// Opens `path` by `mode`, hands `write_all` a writer for the text and finishes
// the mode (read-only files are created writable for this one write, then
// locked).
bool write_by_mode(
    const std::string& path, int mode,
    const std::function<bool(const std::function<bool(std::string_view)>&)>& write_all) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    flags |= mode == kAppend ? O_APPEND : O_TRUNC;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        const int error = errno;
        report_file_error("Cfile <ERROR> FC-Open #", error);
        errno = error;
        return false;
    }
    int error = 0;
    auto write_piece = [fd, &error](std::string_view text) {
        size_t done = 0;
        while (done < text.size()) {
            ssize_t put = ::write(fd, text.data() + done, text.size() - done);
            if (put < 0) {
                if (errno == EINTR) continue;
                error = errno;
                report_file_error("Cfile <ERROR> FC-Fwrite #", error);
                return false;
            }
            done += static_cast<size_t>(put);
        }
        return true;
    };
    bool ok = write_all(write_piece);
    if (mode == kCreateReadOnly) {
        struct stat st {};
        if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
    }
    if (::close(fd) != 0 && ok) {
        error = errno;
        report_file_error("Cfile <ERROR> FC-Fwrite #", error);
        ok = false;
    }
    if (!ok) errno = error;
    return ok;
}

}  // namespace

bool CSC_0001E(std::string_view text, const std::string& path, int mode) {
    return write_by_mode(path, mode, [text](const auto& write_piece) { return write_piece(text); });
}

bool CSC_0001E(const TextSpool& text, const std::string& path, int mode) {
    return write_by_mode(
        path, mode, [&text](const auto& write_piece) { return text.for_each_piece(write_piece); });
}

std::vector<std::string> CTLD48403A(const std::string& folder, std::string_view separator) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    std::string base = folder;
    if (!base.empty() && !base.ends_with(separator)) base += separator;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        bool is_file = entry->d_type == DT_REG;
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            is_file = ::stat((base + std::string(name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
        }
        if (is_file) names.emplace_back(trim(name));
    }
    ::closedir(dir);
    return names;
}

bool file_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long file_size(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    return static_cast<long long>(st.st_size);
}

MappedFile::~MappedFile() {
    release();
}

MappedFile::MappedFile(MappedFile&& other) noexcept {
    *this = std::move(other);
}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        open_ = std::exchange(other.open_, false);
        copy_ = std::move(other.copy_);
        if (!mapped_) data_ = copy_.data();
    }
    return *this;
}

void MappedFile::release() {
    if (mapped_ && data_) ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    open_ = false;
    copy_.clear();
}

bool MappedFile::open(const std::string& path) {
    release();
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        report_file_error("Cfile <ERROR> FC-Open #", errno);
        return false;
    }
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            data_ = static_cast<const char*>(p);
            size_ = static_cast<size_t>(st.st_size);
            mapped_ = true;
            open_ = true;
            ::close(fd);
            return true;
        }
    }
    ::close(fd);
    // Not mappable (empty, a pipe, a special file): read it instead.
    copy_ = CTL48400X(path);
    data_ = copy_.data();
    size_ = copy_.size();
    open_ = true;
    return true;
}

void MappedFile::advise_sequential() const {
    if (mapped_ && data_) ::madvise(const_cast<char*>(data_), size_, MADV_SEQUENTIAL);
}

}  // namespace zk
