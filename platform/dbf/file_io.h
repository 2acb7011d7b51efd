// Internal: the files of a table (.dbf, memo, index) as plain descriptors
// with whole-buffer positioned reads and writes, the OS locks other xBase
// programs take, and the little- and big-endian field helpers of the formats.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/dbf/dbf.h"

namespace zk::dbf::detail {

inline Status corrupt(const std::string& path, std::string_view what) {
    return Status(StatusKind::Corrupt, path + ": " + std::string(what));
}
inline Status bad_argument(std::string_view what) {
    return Status(StatusKind::BadArgument, std::string(what));
}

class File {
  public:
    File() = default;
    ~File();
    File(File&& other) noexcept;
    File& operator=(File&& other) noexcept;
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // Opens an existing file and takes flock(LOCK_EX|LOCK_NB) (exclusive) or
    // flock(LOCK_SH|LOCK_NB). NotFound, Locked or IoError.
    static Result<File> open(const std::string& path, Access access);
    // Creates the file or empties an existing one, under an exclusive lock
    // taken before anything is cut, so a file in use elsewhere is left alone.
    static Result<File> create(const std::string& path);

    bool is_open() const { return fd_ >= 0; }
    const std::string& path() const { return path_; }
    bool writable() const { return writable_; }
    std::uint64_t size() const { return size_; }

    // Reads exactly `n` bytes at `offset`; Corrupt when the file is shorter.
    Status read(std::uint64_t offset, void* buffer, std::size_t n) const;
    // From now on reads are copied out of a shared read-only mapping of the
    // file instead of asking the system for each: an index reads its pages
    // one at a time, and a system call costs far more than a page's copy.
    // Only a file under an exclusive lock is mapped (no cooperating program
    // can shorten it meanwhile); others keep reading with pread().
    void map_reads();
    bool mapped() const { return map_ != nullptr; }
    Status write(std::uint64_t offset, const void* buffer, std::size_t n);
    Status truncate(std::uint64_t size);
    // Reserves disk space up to `size` bytes without changing the file's size,
    // so writes up to there cannot fail for want of space. A file system that
    // cannot reserve is taken as having room; a reservation that fails keeps
    // nothing.
    Status reserve(std::uint64_t size);
    // POSIX byte-range lock of one byte (a record lock); Locked when held elsewhere.
    Status lock_byte(std::uint64_t offset, bool lock);
    void close();

  private:
    Status io_error(std::string_view what, int error) const;
    // Maps at least the first `length` bytes (with room to grow); unmapped
    // when the system refuses, and reads go back to pread().
    void map_at_least(std::uint64_t length) const;
    void unmap() const;
    int fd_ = -1;
    bool writable_ = false;
    bool exclusive_ = false;
    // The mapping follows the file as reads find it grown.
    mutable bool map_wanted_ = false;
    mutable const char* map_ = nullptr;
    mutable std::uint64_t map_length_ = 0;
    std::uint64_t size_ = 0;
    std::string path_;
};

// Writes pages of one size handed over in rising offset order, each run of
// consecutive pages (up to 1 MB) with a single write. In a mapped file, pages
// a few apart go in one write too, the unchanged ones between them copied
// from the file: a write costs more than copying those few pages again.
class PageWriter {
  public:
    // `buffer` holds each run as it is made; kept by the caller from one
    // writer to the next, it is not grown and zeroed anew for every save.
    PageWriter(File& file, std::size_t page_size, std::string& buffer)
        : file_(file), page_size_(page_size), run_(buffer) {
        run_.clear();
    }
    // The page at `offset`, for the caller to fill before the next call.
    unsigned char* add(std::uint64_t offset);
    // Writes what is still held; the first failure of any write.
    Status finish();

  private:
    File& file_;
    std::size_t page_size_;
    std::string& run_;
    std::uint64_t run_at_ = 0;
    Status status_;
};

// Byte order helpers over raw buffers.
inline std::uint16_t le16(const unsigned char* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t le32(const unsigned char* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint32_t be32(const unsigned char* p) {
    return (static_cast<std::uint32_t>(p[0]) << 24) | (static_cast<std::uint32_t>(p[1]) << 16) |
           (static_cast<std::uint32_t>(p[2]) << 8) | static_cast<std::uint32_t>(p[3]);
}
inline std::uint16_t be16(const unsigned char* p) {
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}
inline void put_le16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}
inline void put_le32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}
inline void put_be32(unsigned char* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (24 - 8 * i));
}
inline void put_be16(unsigned char* p, std::uint32_t v) {
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v);
}

inline const unsigned char* bytes(std::string_view s) {
    return reinterpret_cast<const unsigned char*>(s.data());
}
inline unsigned char* bytes(std::string& s) {
    return reinterpret_cast<unsigned char*>(s.data());
}

// Index files for the table at `table_path`: `given` when set (an extension
// added when it has none), otherwise the table's path with `ext`, in the
// letter case of the table's own extension.
std::string index_path_for(const std::string& table_path, std::string_view given,
                           std::string_view ext);

}  // namespace zk::dbf::detail
