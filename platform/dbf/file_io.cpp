/*
 * Reads and writes byte ranges of one locked descriptor and gathers page writes into larger ones.
 * open() and create() obtain the descriptor, and both take the flock before handing the File back.
 * From then on size_ is the length the rest works by: read() checks against it, write() and
 * truncate() move it, reserve() starts from it. read() copies from the mapping when there is one
 * and otherwise loops over pread(). PageWriter collects pages in the caller's buffer and sends
 * them through write(), so its finish() must be called last or the final run is never written.
 */
#include "platform/dbf/file_io.h"

#include <fcntl.h>
#include <linux/falloc.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <utility>

namespace zk::dbf::detail {

File::~File() {
    close();
}

File::File(File&& other) noexcept {
    *this = std::move(other);
}

File& File::operator=(File&& other) noexcept {
    // Moving a File onto itself must do nothing, as close() would shut the very descriptor about
    // to be taken.
    if (this != &other) {
        close();
        // `other` is left with -1 and a null mapping, so its destructor releases nothing that this
        // object now owns.
        fd_ = std::exchange(other.fd_, -1);
        writable_ = other.writable_;
        exclusive_ = other.exclusive_;
        map_wanted_ = std::exchange(other.map_wanted_, false);
        map_ = std::exchange(other.map_, nullptr);
        map_length_ = std::exchange(other.map_length_, 0);
        size_ = other.size_;
        path_ = std::move(other.path_);
    }
    return *this;
}

// May be called again on a closed File: fd_ is then -1 and unmap() skips a null mapping. The
// destructor relies on this after an explicit close().
void File::close() {
    unmap();
    map_wanted_ = false;
    if (fd_ >= 0) ::close(fd_);  // also drops the flock and byte-range locks
    fd_ = -1;
}

void File::unmap() const {
    if (map_) ::munmap(const_cast<char*>(map_), map_length_);
    map_ = nullptr;
    map_length_ = 0;
}

void File::map_reads() {
    if (fd_ < 0 || !exclusive_) return;
    map_wanted_ = true;
    // An empty file is not mapped yet; map_wanted_ stays set, and the first read() after it has
    // grown makes the mapping.
    if (size_ > 0) map_at_least(size_);
}

void File::map_at_least(std::uint64_t length) const {
    unmap();
    // Twice what is needed, at least 16 MB: a growing file is mapped again
    // now and then, not at every page it gains. A mapping may reach past the
    // end of the file; only bytes inside it are read.
    const std::uint64_t wanted = std::max<std::uint64_t>(length * 2, 16u << 20);
    // 3 MB needed maps 16 MB, 10 MB maps 20 MB. MAP_SHARED lets the mapping show what write()
    // later stores with pwrite().
    void* at = ::mmap(nullptr, wanted, PROT_READ, MAP_SHARED, fd_, 0);
    if (at == MAP_FAILED) {
        // Keeps later reads from trying mmap again; with map_ null they use pread().
        map_wanted_ = false;
        return;
    }
    map_ = static_cast<const char*>(at);
    map_length_ = wanted;
}

Status File::io_error(std::string_view what, int error) const {
    return Status(StatusKind::IoError,
                  path_ + ": " + std::string(what) + ": " + std::strerror(error));
}

namespace {

Status take_flock(int fd, const std::string& path, bool exclusive) {
    if (::flock(fd, (exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB) == 0) return {};
    int error = errno;
    if (error == EWOULDBLOCK)
        return Status(StatusKind::Locked, path + ": in use by another program");
    return Status(StatusKind::IoError, path + ": lock: " + std::strerror(error));
}

}  // namespace

Result<File> File::open(const std::string& path, Access access) {
    File file;
    file.path_ = path;
    file.writable_ = access != Access::ReadOnly;
    int fd = ::open(path.c_str(), (file.writable_ ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0) {
        // Copied at once, because building the message strings may change errno.
        int error = errno;
        if (error == ENOENT) return Status(StatusKind::NotFound, path + ": no such file");
        return file.io_error("open", error);
    }
    // From here the File owns the descriptor, so each early return below closes it through the
    // destructor.
    file.fd_ = fd;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return file.io_error("stat", errno);
    if (!S_ISREG(st.st_mode)) return Status(StatusKind::BadArgument, path + ": not a file");
    file.size_ = static_cast<std::uint64_t>(st.st_size);
    file.exclusive_ = access == Access::Exclusive;
    if (Status s = take_flock(fd, path, file.exclusive_); !s.ok()) return s;
    return file;
}

Result<File> File::create(const std::string& path) {
    File file;
    file.path_ = path;
    file.writable_ = true;
    file.exclusive_ = true;
    // O_TRUNC is left out because it would empty the file before the lock is held; truncate(0)
    // does that afterwards.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return file.io_error("create", errno);
    file.fd_ = fd;
    if (Status s = take_flock(fd, path, true); !s.ok()) return s;
    if (Status s = file.truncate(0); !s.ok()) return s;
    return file;
}

Status File::read(std::uint64_t offset, void* buffer, std::size_t n) const {
    // Subtracting instead of adding keeps a huge n from wrapping round: with size_ 100 and offset
    // 90, n may be at most 10. The first test keeps the subtraction from going below zero.
    if (offset > size_ || n > size_ - offset)
        return corrupt(path_, "read past the end of the file");
    // The file may have grown past the mapping. Mapping by size_ covers this read, since the check
    // above put its end within size_.
    if (map_wanted_ && offset + n > map_length_) map_at_least(size_);
    if (map_) {
        std::memcpy(buffer, map_ + offset, n);
        return {};
    }
    auto* out = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ssize_t got = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
        if (got < 0) {
            if (errno == EINTR) continue;
            return io_error("read", errno);
        }
        // End of file although size_ promised more bytes; without this return the loop would never
        // end.
        if (got == 0) return corrupt(path_, "file shorter than expected");
        done += static_cast<std::size_t>(got);
    }
    return {};
}

Status File::write(std::uint64_t offset, const void* buffer, std::size_t n) {
    if (!writable_) return Status(StatusKind::BadArgument, path_ + ": opened read-only");
    const auto* in = static_cast<const char*>(buffer);
    std::size_t done = 0;
    while (done < n) {
        ssize_t put = ::pwrite(fd_, in + done, n - done, static_cast<off_t>(offset + done));
        if (put < 0) {
            if (errno == EINTR) continue;
            return io_error("write", errno);
        }
        done += static_cast<std::size_t>(put);
    }
    // Overwriting inside the file leaves size_ alone: at size 1000, 100 bytes at 950 give 1050, at
    // 200 still 1000.
    size_ = std::max<std::uint64_t>(size_, offset + n);
    return {};
}

Status File::truncate(std::uint64_t size) {
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0) return io_error("truncate", errno);
    size_ = size;
    return {};
}

Status File::reserve(std::uint64_t size) {
    if (size <= size_) return {};
    if (::fallocate(fd_, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(size_),
                    static_cast<off_t>(size - size_)) == 0)
        return {};
    // Saved before the ftruncate() below can replace it.
    const int error = errno;
    if (error == EOPNOTSUPP || error == ENOSYS) return {};
    (void)::ftruncate(fd_, static_cast<off_t>(size_));  // gives back a partial reservation
    return io_error("reserve", error);
}

Status File::lock_byte(std::uint64_t offset, bool lock) {
    struct flock fl {};
    // A write lock needs a descriptor open for writing, so a read-only file takes a shared lock
    // instead.
    fl.l_type = static_cast<short>(lock ? (writable_ ? F_WRLCK : F_RDLCK) : F_UNLCK);
    fl.l_whence = SEEK_SET;
    fl.l_start = static_cast<off_t>(offset);
    fl.l_len = 1;
    if (::fcntl(fd_, F_SETLK, &fl) == 0) return {};
    int error = errno;
    if (error == EACCES || error == EAGAIN)
        return Status(StatusKind::Locked, path_ + ": record locked by another program");
    return io_error("record lock", error);
}

unsigned char* PageWriter::add(std::uint64_t offset) {
    constexpr std::size_t kRunLimit = 1 << 20;
    // Unchanged bytes copied to join two runs: a write costs about as much as
    // twelve more kilobytes in it.
    constexpr std::uint64_t kGapLimit = 8192;
    if (!run_.empty()) {
        const std::uint64_t end = run_at_ + run_.size();
        // The gap must lie wholly inside the file, as its bytes are read from there. With 512-byte
        // pages and a run covering 1024 to 1536, a page at 3072 copies 1536 bytes in between, and
        // the run then reaches 3584.
        if (file_.mapped() && offset > end && offset - end <= kGapLimit && offset <= file_.size() &&
            run_.size() < kRunLimit) {
            const auto gap = static_cast<std::size_t>(offset - end);
            run_.resize(run_.size() + gap);
            if (!file_.read(end, run_.data() + run_.size() - gap, gap).ok()) {
                // The gap could not be read: drop it, write the run as it stood and start a new
                // one at `offset`.
                run_.resize(run_.size() - gap);
                (void)finish();
            }
        } else if (end != offset || run_.size() >= kRunLimit) {
            (void)finish();
        }
    }
    if (run_.empty()) run_at_ = offset;
    run_.resize(run_.size() + page_size_);
    // Points into run_, which the next add() may move or clear.
    return reinterpret_cast<unsigned char*>(run_.data()) + run_.size() - page_size_;
}

Status PageWriter::finish() {
    // After a failure status_ stays set and later runs are dropped unwritten, which is why add()
    // can ignore this result.
    if (!run_.empty() && status_.ok()) status_ = file_.write(run_at_, run_.data(), run_.size());
    run_.clear();
    return status_;
}

std::string index_path_for(const std::string& table_path, std::string_view given,
                           std::string_view ext) {
    namespace fs = std::filesystem;
    if (!given.empty()) {
        fs::path p{std::string(given)};
        if (p.has_extension()) return p.string();
        return p.string() + std::string(ext);
    }
    fs::path p{table_path};
    // The extension includes its dot, so the test starts one character later: CUST.DBF with ".cdx"
    // gives CUST.CDX, cust.dbf gives cust.cdx.
    std::string own = p.extension().string();
    bool upper = !own.empty() && std::all_of(own.begin() + 1, own.end(),
                                             [](char c) { return c >= 'A' && c <= 'Z'; });
    std::string e(ext);
    if (upper)
        for (char& c : e) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return p.replace_extension(e).string();
}

}  // namespace zk::dbf::detail
