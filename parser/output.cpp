/*
 * Holds the steps that record outputs share, and the file they can write to. start_output picks
 * the output by format name, and CTL48400C then passes it each record that holds a value. The
 * record helpers work mostly through the map's held marks, which must stay in step with the
 * values. DestinationFile goes through open, write and commit, and its first error blocks all
 * later writes and the final rename.
 */
#include "parser/output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/clock.h"
#include "parser/tables.h"

namespace zk {

namespace {
// An empty string counts as blank too; a tab or any other non-space character counts as a value.
bool is_blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}
}  // namespace

bool record_has_value(const Map& map) {
    bool found = false;
    map.for_each_held([&](int i) {
        if (!found) found = !is_blank(map.fields[static_cast<size_t>(i)].value);
    });
    return found;
}

int count_record_lines(const Map& map) {
    int highest = 0;
    bool counted = true;
    int lines = 0;
    for (const MapField& f : map.fields) {
        if (f.service_line_n > highest) {
            highest = f.service_line_n;
            counted = false;
        }
        if (!counted && f.service_line_n == highest && !is_blank(f.value)) {
            ++lines;
            counted = true;
        }
    }
    return lines < 1 ? 1 : lines;
}

void clear_level(Map& map, int level) {
    map.for_each_held_at_level(level, [&](int i) {
        map.fields[static_cast<size_t>(i)].value.clear();
        // Unmarks the field being visited, so the map's walk must allow that during the callback.
        map.unmark_held(i);
    });
}

void clear_all_values(Map& map) {
    map.for_each_held([&](int i) {
        map.fields[static_cast<size_t>(i)].value.clear();
        map.unmark_held(i);
    });
}

// Does not touch failures_; an output that counts failures has to raise it itself.
void RecordOutput::report(TextSpool& log, const std::string& text) {
    log += timed_line(text);
    problems_.push_back(text);
}

bool CTL48400C(RecordOutput& output, Map& map, TextSpool& log) {
    bool written = false;
    if (record_has_value(map)) {
        output.write_record(map, log);
        written = true;
    }
    // Runs for blank records too, so a skipped record leaves no counts behind for the next one.
    map.reset_occurrence_counters();
    return written;
}

std::unique_ptr<RecordOutput> start_output(const ParseRequest& request,
                                           const EngineSettings& settings, const Map& map,
                                           const std::vector<TableDef>& tables, TextSpool& log) {
    std::string output = request.output_format();
    if (output == "CSV") return start_csv_output(request, settings, map, log);
    if (output == "XML") return start_xml_output(request, settings, map, log);
    if (output == "ODB") return start_table_output(request, settings, tables);
    return nullptr;
}

DestinationFile::~DestinationFile() {
    if (fd_ >= 0) ::close(fd_);
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
}

void DestinationFile::fail(int error_number) {
    if (error_.empty()) error_ = std::strerror(error_number);
}

bool DestinationFile::open(const std::string& path, bool append) {
    path_ = path;
    if (append) {
        fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
        struct stat st {};
        // Starts from the existing length, because write() cuts the file back to size_ after a
        // partial write.
        if (fd_ >= 0 && ::fstat(fd_, &st) == 0) size_ = st.st_size;
    } else {
        // ".NAME.XXXXXX" beside the destination, so the rename stays in one file system.
        const size_t slash = path.find_last_of('/');
        const std::string folder = slash == std::string::npos ? "" : path.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
        std::string pattern = folder + "." + name + ".XXXXXX";
        fd_ = ::mkostemp(pattern.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            temporary_ = pattern;
            // The mask can only be read by setting it, so it is put back at once. mkostemp creates
            // the file as 0600; with mask 022 it becomes 0644.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            ::fchmod(fd_, 0666 & ~mask);
        }
    }
    if (fd_ < 0) fail(errno);
    return fd_ >= 0;
}

bool DestinationFile::write(std::string_view text) {
    if (fd_ < 0 || failed()) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(fd_, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            // Saved before ftruncate, which may change errno. If size_ is 1000 and 120 of 300
            // bytes went in, the file returns to 1000.
            fail(errno);
            // The part that went in is taken back: the file ends after a whole piece.
            if (done > 0) (void)::ftruncate(fd_, size_);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    size_ += static_cast<long long>(done);
    return true;
}

bool DestinationFile::commit() {
    if (fd_ < 0) return false;
    if (::close(fd_) != 0) fail(errno);
    // Reset even when close failed, so the destructor cannot close a descriptor number that may be
    // in use again.
    fd_ = -1;
    if (failed()) return false;
    if (!temporary_.empty()) {
        if (::rename(temporary_.c_str(), path_.c_str()) != 0) {
            fail(errno);
            return false;
        }
        // Nothing is left to unlink after the rename; on the failure paths the name stays set and
        // the destructor removes the file.
        temporary_.clear();
    }
    return true;
}

}  // namespace zk
