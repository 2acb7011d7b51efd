// File primitives: whole-file read, the system's file writes, folder listing
// and a read-only mapping for large sources. They report a failure to their
// caller as a FileError; the platform layer's file routines (platform/files.h)
// show it in the message window.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/text_spool.h"

namespace zk {

// The message-window text of a file error: `prefix` ("Cfile <ERROR> FC-Open #")
// followed by the error number right-aligned in two characters, then `suffix`.
std::string file_error_text(std::string_view prefix, int error_number,
                            std::string_view suffix = {});
// A failed file access: the message-window text and the system's error number.
struct FileError {
    std::string text;
    int number = 0;

    explicit operator bool() const { return !text.empty(); }
};

// Reads a whole file, in pieces of `piece_size` bytes when it is larger.
// Empty when the file does not exist; a failed open or read sets `error` and
// returns what was read.
std::string read_whole_file(const std::string& path, FileError& error,
                            std::size_t piece_size = 1'000'000);

// Write modes of write_text_file (and CSC_0001E).
enum WriteMode : int {
    kCreate = 1,           // create the file, or empty an existing one
    kAppend = 2,           // append the text at the end
    kCreateReadOnly = 10,  // create, then drop the write permission bits
    kCreateHidden = 11,    // no Linux counterpart: an ordinary file
    kCreateSystem = 12,    // no Linux counterpart: an ordinary file
};

// Writes `text` into `path` by `mode`. Returns false, with `error` set, when
// the file could not be opened, written or closed.
bool write_text_file(std::string_view text, const std::string& path, int mode, FileError& error);
bool write_text_file(const TextSpool& text, const std::string& path, int mode, FileError& error);

// One entry of a folder listing.
struct FolderEntry {
    enum Kind { kFile, kFolder, kOther } kind = kOther;
    std::string name;  // trimmed
};
// The entries of `folder` (without "." and ".."), sorted by name with letter
// case ignored (ties by their bytes), whatever order the file system returns
// them in; symbolic links count as what they point to. `separator` is the path
// separator the caller uses.
std::vector<FolderEntry> list_folder(const std::string& folder, std::string_view separator = "/");

// The names of the files (not folders) in `folder`, in list_folder's order,
// trimmed. `separator` is the path separator the caller uses.
std::vector<std::string> CTLD48403A(const std::string& folder, std::string_view separator = "/");

// The process's current folder ("." when it cannot be told).
std::string current_folder();

bool file_exists(const std::string& path);
bool folder_exists(const std::string& path);
// Size of a regular file, or -1.
long long file_size(const std::string& path);

// A read-only view of a whole file: memory-mapped when possible (large
// sources are never copied), otherwise read into memory.
class MappedFile {
  public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(MappedFile&& other) noexcept;
    MappedFile& operator=(MappedFile&& other) noexcept;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Opens `path`. A missing file gives an empty, closed view and no error;
    // any other failure gives an empty view and sets error().
    bool open(const std::string& path);
    const FileError& error() const { return error_; }
    std::string_view bytes() const { return {data_, size_}; }
    bool is_open() const { return open_; }
    // Tells the kernel the pages are read once, front to back.
    void advise_sequential() const;

  private:
    void release();
    const char* data_ = nullptr;
    std::size_t size_ = 0;
    bool mapped_ = false;
    bool open_ = false;
    std::string copy_;
    FileError error_;
};

}  // namespace zk
