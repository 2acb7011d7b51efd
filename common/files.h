// File primitives: whole-file read, the system's file writes, folder listing,
// a read-only mapping for large sources, and the file-error messages that every
// byte-wise reader shows through the message window.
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
// Shows that text through the message window; processing goes on.
void report_file_error(std::string_view prefix, int error_number, std::string_view suffix = {});

// Reads a whole file, in pieces of `piece_size` bytes when it is larger.
// Empty when the file does not exist; a failed open or read shows the file
// error message and returns what was read.
std::string CTL48400X(const std::string& path, std::size_t piece_size = 1'000'000);

// Write modes of CSC_0001E.
enum WriteMode : int {
    kCreate = 1,           // create the file, or empty an existing one
    kAppend = 2,           // append the text at the end
    kCreateReadOnly = 10,  // create, then drop the write permission bits
    kCreateHidden = 11,    // no Linux counterpart: an ordinary file
    kCreateSystem = 12,    // no Linux counterpart: an ordinary file
};

// Writes `text` into `path` by `mode`. Returns false (after showing the file
// error message, errno telling why) when the file could not be opened,
// written or closed.
bool CSC_0001E(std::string_view text, const std::string& path, int mode);
bool CSC_0001E(const TextSpool& text, const std::string& path, int mode);

// The names of the files (not folders) in `folder`, in directory order,
// trimmed. `separator` is the path separator the caller uses.
std::vector<std::string> CTLD48403A(const std::string& folder, std::string_view separator = "/");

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

    // Opens `path`. A missing file gives an empty, closed view and no message;
    // any other failure shows the file error message and gives an empty view.
    bool open(const std::string& path);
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
};

}  // namespace zk
