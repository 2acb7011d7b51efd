/*
 * Wraps file routines that yield a FileError so that a failure is also shown in the message
 * window. The wrappers hand the error to report_file_error, which does nothing when none is set,
 * and then return the routine's own result, so the caller can go on.
 */
#include "platform/files.h"

#include <cerrno>

#include "platform/ui.h"

namespace zk {

void report_file_error(const FileError& error) {
    if (!error) return;
    // Showing the message may touch errno; callers read it after a failure.
    const int saved = errno;
    platform::ui().message(error.text);
    errno = saved;
}

void report_file_error(std::string_view prefix, int error_number, std::string_view suffix) {
    report_file_error(FileError{file_error_text(prefix, error_number, suffix), error_number});
}

std::string CTL48400X(const std::string& path, std::size_t piece_size) {
    FileError error;
    std::string text = read_whole_file(path, error, piece_size);
    report_file_error(error);
    return text;
}

namespace {

template <typename Text>
bool write_and_report(const Text& text, const std::string& path, int mode) {
    FileError error;
    if (write_text_file(text, path, mode, error)) return true;
    report_file_error(error);
    // Set after the report, so that the caller finds the number of the failed write in errno and
    // not what a later call left there.
    errno = error.number;
    return false;
}

}  // namespace

bool CSC_0001E(std::string_view text, const std::string& path, int mode) {
    return write_and_report(text, path, mode);
}

bool CSC_0001E(const TextSpool& text, const std::string& path, int mode) {
    return write_and_report(text, path, mode);
}

bool open_mapped(MappedFile& file, const std::string& path) {
    bool opened = file.open(path);
    report_file_error(file.error());
    return opened;
}

}  // namespace zk
