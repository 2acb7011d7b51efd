// The output dispatcher: where the engine's completed records go (CSV file,
// XML file, or the tables of a schema), and the record rules every output
// shares (line split, clearing after a write).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "parser/engine.h"
#include "parser/map.h"
#include "parser/schema.h"

namespace zk {

class RecordOutput {
  public:
    virtual ~RecordOutput() = default;
    // Writes the record held in the map's values, then clears the level-0
    // values (and, where the output says so, level-4 values). Called only for
    // records that hold a value.
    virtual void write_record(Map& map, TextSpool& log) = 0;
    // Closes the output after the last record.
    virtual void finish(TextSpool& log) = 0;

    long long failures() const { return failures_; }
    // The failure lines this output logged.
    const std::vector<std::string>& problems() const { return problems_; }

  protected:
    // Adds `text` to the log as a timed line and keeps it as a problem.
    void report(TextSpool& log, const std::string& text);

    long long failures_ = 0;
    std::vector<std::string> problems_;
};

// Starts the output of `request` (destination created, heading or prolog
// written) and returns it; nullptr when the parse type has no record output.
std::unique_ptr<RecordOutput> start_output(const ParseRequest& request,
                                           const EngineSettings& settings, const Map& map,
                                           const std::vector<TableDef>& tables, TextSpool& log);

// The dispatcher's write step: hands the record to the output when any field
// holds a non-blank value, then resets every occurrence counter. Returns true
// when a record was handed on.
bool CTL48400C(RecordOutput& output, Map& map, TextSpool& log);

// True when some field holds a value that is not all blanks.
bool record_has_value(const Map& map);

// The number of service lines of the record: walking the fields in order, each
// time the service line number rises, the next field of that line holding a
// value counts the line once. At least 1.
int count_record_lines(const Map& map);

// Clears the values of every field of `level`.
void clear_level(Map& map, int level);
// Clears every value.
void clear_all_values(Map& map);

// Flat outputs (CSV and XML files).
std::unique_ptr<RecordOutput> start_csv_output(const ParseRequest& request,
                                               const EngineSettings& settings, const Map& map,
                                               TextSpool& log);
std::unique_ptr<RecordOutput> start_xml_output(const ParseRequest& request,
                                               const EngineSettings& settings, const Map& map,
                                               TextSpool& log);

// A destination file kept open for the whole run; outputs hand it whole
// records (alone or gathered in pieces). A new file is written under a
// temporary name in its destination folder and takes its final name only at
// commit(), so a failed or killed run never leaves a cut file under that
// name. Appending (merge mode) writes at the end of the existing file; a write
// that fails there is cut off again, so the file never ends inside a record.
class DestinationFile {
  public:
    DestinationFile() = default;
    // Removes the temporary file of a destination that was never committed.
    ~DestinationFile();
    DestinationFile(const DestinationFile&) = delete;
    DestinationFile& operator=(const DestinationFile&) = delete;

    // Opens `path` for appending when `append` is set, otherwise starts a new
    // file for it. On failure the error text is kept and later writes fail.
    bool open(const std::string& path, bool append);
    // Writes all of `text`, or nothing (appending: the file is cut back). After
    // a failure every later write fails too.
    bool write(std::string_view text);
    // Closes the file; a new file then replaces `path`. False (with the error
    // text) after a failed write or when the file cannot be closed or renamed.
    bool commit();
    bool is_open() const { return fd_ >= 0; }
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

  private:
    void fail(int error_number);
    int fd_ = -1;
    std::string path_;
    std::string temporary_;  // the new file's name until commit(); empty when appending
    long long size_ = 0;     // bytes in the file after the last complete write
    std::string error_;
};

}  // namespace zk
