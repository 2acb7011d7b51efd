#include "parser/output.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "common/clock.h"
#include "parser/tables.h"

namespace zk {

namespace {
bool is_blank(std::string_view s) {
    return s.find_first_not_of(' ') == std::string_view::npos;
}
}  // namespace

bool record_has_value(const Map& map) {
    for (const MapField& f : map.fields)
        if (!is_blank(f.value)) return true;
    return false;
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
    for (MapField& f : map.fields)
        if (f.level_n == level) f.value.clear();
}

void clear_all_values(Map& map) {
    for (MapField& f : map.fields) f.value.clear();
}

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
}

bool DestinationFile::open(const std::string& path, bool truncate) {
    int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    fd_ = ::open(path.c_str(), flags, 0666);
    if (fd_ < 0) error_ = std::strerror(errno);
    return fd_ >= 0;
}

bool DestinationFile::write(std::string_view text) {
    if (fd_ < 0) return false;
    size_t done = 0;
    while (done < text.size()) {
        ssize_t put = ::write(fd_, text.data() + done, text.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            error_ = std::strerror(errno);
            return false;
        }
        done += static_cast<size_t>(put);
    }
    return true;
}

}  // namespace zk
