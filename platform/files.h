// The system's file routines with their message-window reports: a file that
// cannot be opened, read or written shows "Cfile <ERROR> ..." with the
// system's error number, and processing goes on.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "common/files.h"
#include "common/text_spool.h"

namespace zk {

// Shows a file error through the message window.
void report_file_error(const FileError& error);
void report_file_error(std::string_view prefix, int error_number, std::string_view suffix = {});

// Reads a whole file, in pieces of `piece_size` bytes when it is larger.
// Empty when the file does not exist; a failed open or read shows the file
// error message and returns what was read.
std::string CTL48400X(const std::string& path, std::size_t piece_size = 1'000'000);

// Writes `text` into `path` by `mode`. Returns false (after showing the file
// error message, errno telling why) when the file could not be opened,
// written or closed.
bool CSC_0001E(std::string_view text, const std::string& path, int mode);
bool CSC_0001E(const TextSpool& text, const std::string& path, int mode);

// Opens `file` on `path`, showing the file error message when that fails.
bool open_mapped(MappedFile& file, const std::string& path);

}  // namespace zk
