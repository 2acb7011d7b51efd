/*
 * Wraps the system's file calls for whole-file reads and writes, folder listings and read-only
 * mappings. Reads and writes retry when a signal interrupts them, and failures are turned into a
 * FileError from errno. Both write_text_file overloads go through write_by_mode, which owns the
 * descriptor and applies the mode. MappedFile maps a regular file and falls back to
 * read_whole_file for whatever can't be mapped.
 */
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

namespace zk {

std::string file_error_text(std::string_view prefix, int error_number, std::string_view suffix) {
    std::string text(prefix);
    text += right_aligned(error_number, 2);
    text += suffix;
    return text;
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
        // Zero bytes means end of file, so a count below n tells the caller that nothing more
        // follows.
        if (got == 0) break;
        done += static_cast<size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

}  // namespace

namespace {

FileError file_error(std::string_view prefix, int number) {
    return {file_error_text(prefix, number), number};
}

}  // namespace

std::string read_whole_file(const std::string& path, FileError& error, std::size_t piece_size) {
    std::string result;
    struct stat st {};
    // A path that can't be examined returns empty text with the error untouched, so a caller can
    // tell a missing file from a failed open.
    if (::stat(path.c_str(), &st) != 0) return result;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = file_error("Cfile <ERROR> FC-Open #", errno);
        return result;
    }
    if (piece_size == 0) piece_size = 1'000'000;
    size_t size = S_ISREG(st.st_mode) ? static_cast<size_t>(st.st_size) : 0;
    result.reserve(size);
    // No larger than the file, so small files take a small buffer, but at least one byte: with an
    // empty piece a read of 0 would never be less than the piece size and the loop would not end.
    std::string piece(std::min(piece_size, std::max<size_t>(size, 1)), '\0');
    for (;;) {
        ssize_t got = read_fully(fd, piece.data(), piece.size());
        if (got < 0) {
            error = file_error("Cfile <ERROR> FC-Fread #", errno);
            break;
        }
        result.append(piece.data(), static_cast<size_t>(got));
        // A short piece marks the end. A file of exactly one piece needs a second read, which
        // returns 0.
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
    const std::string& path, int mode, FileError& failure,
    const std::function<bool(const std::function<bool(std::string_view)>&)>& write_all) {
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC;
    // Every mode but kAppend empties an existing file, kCreateReadOnly included.
    flags |= mode == kAppend ? O_APPEND : O_TRUNC;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        failure = file_error("Cfile <ERROR> FC-Open #", errno);
        return false;
    }
    int error = 0;
    // Handed to write_all as a callback; it leaves the errno of a failed write in error, which is
    // reported after the file is closed.
    auto write_piece = [fd, &error](std::string_view text) {
        size_t done = 0;
        while (done < text.size()) {
            // The system may take fewer bytes than offered, so the loop continues from the first
            // unwritten one.
            ssize_t put = ::write(fd, text.data() + done, text.size() - done);
            if (put < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            done += static_cast<size_t>(put);
        }
        return true;
    };
    bool ok = write_all(write_piece);
    if (mode == kCreateReadOnly) {
        struct stat st {};
        // Clears the write bits for owner, group and others, so 0644 becomes 0444. It comes after
        // the writing and uses the open descriptor, so it affects later opens, not this one.
        if (::fstat(fd, &st) == 0) ::fchmod(fd, st.st_mode & ~static_cast<mode_t>(0222));
    }
    // close stands first in the condition so that it runs after a failed write too; its own error
    // counts only when the writing succeeded, which keeps the earlier error number.
    if (::close(fd) != 0 && ok) {
        error = errno;
        ok = false;
    }
    if (!ok) failure = file_error("Cfile <ERROR> FC-Fwrite #", error);
    return ok;
}

}  // namespace

bool write_text_file(std::string_view text, const std::string& path, int mode, FileError& error) {
    return write_by_mode(path, mode, error,
                         [text](const auto& write_piece) { return write_piece(text); });
}

// Feeds the spool to the same writer piece by piece, so the text need not be joined in memory
// first.
bool write_text_file(const TextSpool& text, const std::string& path, int mode, FileError& error) {
    return write_by_mode(path, mode, error, [&text](const auto& write_piece) {
        return text.for_each_piece(write_piece);
    });
}

std::vector<FolderEntry> list_folder(const std::string& folder, std::string_view separator) {
    std::vector<FolderEntry> entries;
    DIR* dir = ::opendir(folder.c_str());
    // A folder that can't be opened looks the same to the caller as an empty one.
    if (!dir) return entries;
    std::string base = folder;
    if (!base.empty() && !base.ends_with(separator)) base += separator;
    while (dirent* entry = ::readdir(dir)) {
        std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        FolderEntry::Kind kind = entry->d_type == DT_REG   ? FolderEntry::kFile
                                 : entry->d_type == DT_DIR ? FolderEntry::kFolder
                                                           : FolderEntry::kOther;
        // Some file systems don't fill in d_type, and a link reports itself rather than its
        // target; stat settles both. A link whose target is gone becomes kOther.
        if (entry->d_type == DT_UNKNOWN || entry->d_type == DT_LNK) {
            struct stat st {};
            kind = ::stat((base + std::string(name)).c_str(), &st) != 0 ? FolderEntry::kOther
                   : S_ISREG(st.st_mode)                                ? FolderEntry::kFile
                   : S_ISDIR(st.st_mode)                                ? FolderEntry::kFolder
                                                                        : FolderEntry::kOther;
        }
        // Trimmed only now, because the stat above needs the name exactly as it is on disk.
        entries.push_back({kind, std::string(trim(name))});
    }
    ::closedir(dir);
    // By name, letter case ignored (names that differ only in case by their
    // bytes), so that every walk takes a folder's files in the same order
    // whatever order the file system keeps them in.
    auto folded_less = [](char a, char b) {
        auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; };
        // Compared as unsigned, so bytes above 127 sort after the ASCII letters where char is
        // signed.
        return static_cast<unsigned char>(fold(a)) < static_cast<unsigned char>(fold(b));
    };
    std::sort(entries.begin(), entries.end(), [&](const FolderEntry& a, const FolderEntry& b) {
        if (std::lexicographical_compare(a.name.begin(), a.name.end(), b.name.begin(),
                                         b.name.end(), folded_less))
            return true;
        // Reached when a is not before b; if b is not before a either, the names differ at most in
        // case and the bytes decide. "b.txt", "a.txt" and "B.txt" come out as a.txt, B.txt, b.txt,
        // since 'B' is 66 and 'b' is 98.
        if (std::lexicographical_compare(b.name.begin(), b.name.end(), a.name.begin(),
                                         a.name.end(), folded_less))
            return false;
        return a.name < b.name;
    });
    return entries;
}

std::vector<std::string> CTLD48403A(const std::string& folder, std::string_view separator) {
    std::vector<std::string> names;
    for (FolderEntry& entry : list_folder(folder, separator))
        if (entry.kind == FolderEntry::kFile) names.push_back(std::move(entry.name));
    return names;
}

std::string current_folder() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : ".";
}

bool file_exists(const std::string& path) {
    // stat follows symbolic links, so a link to a regular file counts as a file.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool folder_exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

long long file_size(const std::string& path) {
    struct stat st {};
    // -1 keeps a missing path or a folder apart from an empty file, whose size is 0.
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
        // Frees this object's own mapping before its fields are overwritten; afterwards its
        // address would be lost.
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, false);
        open_ = std::exchange(other.open_, false);
        copy_ = std::move(other.copy_);
        error_ = std::move(other.error_);
        // A short string keeps its characters inside the object, so moving copy_ can change their
        // address; the view must point into this object's copy. A mapping stays where it is and
        // needs no such step.
        if (!mapped_) data_ = copy_.data();
    }
    return *this;
}

void MappedFile::release() {
    // Must run before the fields are reset, since munmap needs the address and size. Views
    // obtained from bytes() are invalid from here on.
    if (mapped_ && data_) ::munmap(const_cast<char*>(data_), size_);
    data_ = nullptr;
    size_ = 0;
    mapped_ = false;
    open_ = false;
    copy_.clear();
}

bool MappedFile::open(const std::string& path) {
    release();
    error_ = {};
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error_ = file_error("Cfile <ERROR> FC-Open #", errno);
        return false;
    }
    // mmap refuses a length of zero, and pipes and special files have no usable size, so these go
    // to the reading path below.
    if (S_ISREG(st.st_mode) && st.st_size > 0) {
        void* p = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (p != MAP_FAILED) {
            data_ = static_cast<const char*>(p);
            size_ = static_cast<size_t>(st.st_size);
            mapped_ = true;
            // The mapping stays valid after its descriptor is closed, so no descriptor is kept.
            open_ = true;
            ::close(fd);
            return true;
        }
    }
    ::close(fd);
    // Not mappable (empty, a pipe, a special file): read it instead.
    copy_ = read_whole_file(path, error_);
    data_ = copy_.data();
    size_ = copy_.size();
    open_ = true;
    return true;
}

void MappedFile::advise_sequential() const {
    // Has a purpose only for a mapping; a file read into copy_ is already in memory.
    if (mapped_ && data_) ::madvise(const_cast<char*>(data_), size_, MADV_SEQUENTIAL);
}

}  // namespace zk
