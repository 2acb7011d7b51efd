// The parser engine: one call parses one source file into its outputs.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "common/text_spool.h"
#include "parser/write_turns.h"

namespace zk {

// What a front-end asks the engine to do.
struct ParseRequest {
    std::string type;                   // "X12,ODBC", "X12,CSV", "X12,XML", "CSV,X12", "XML,X12"
    std::string source;                 // the source file path
    std::string destination_parameter;  // as typed by the user
    std::string options;                // comma-separated: HO, SL, ML and the front-end options
    std::string destination_file;       // the CSV, XML or X12 file to write

    std::string source_format() const { return type.substr(0, 3); }
    std::string output_format() const { return type.size() > 4 ? type.substr(4, 3) : ""; }
};

// The engine's further inputs.
struct EngineSettings {
    bool debug = false;                   // write "debug.log"
    std::string map_name;                 // a given map file; empty = choose one
    bool map_log = false;                 // write "zkmap.log"
    int progress_mode = 0;                // 0 own meter, 2 the caller's meter, other none
    std::string map_path;                 // folder of detected maps
    bool rename_with_map_prefix = false;  // "RPMN"
    std::string rename_folder;            // target folder of the renamed output
    std::string separator = "/";
    std::string default_map_path;
    bool delete_source = false;        // "DS"
    bool segment_line_breaks = false;  // "CR": line end after generated X12 segments
    bool merge = false;                // "MF"
    std::string schema_path;
    // How long a table that another load is writing is waited for.
    int table_wait_seconds = 300;
    // Set when the sources of a folder are parsed at the same time: this
    // source is number `turn` of `write_turns`, and its table rows wait for
    // the sources before it (the rows of earlier sources land first).
    WriteTurns* write_turns = nullptr;
    int turn = 0;
    // Set when the run has no progress window of its own: turning true stops
    // the parse as the window's Cancel does.
    const std::atomic<bool>* stop = nullptr;
};

// What one run did: the log text for the parse log, and what went wrong.
struct ParseOutcome {
    TextSpool log;
    bool source_missing = false;
    bool map_missing = false;
    // The source is not a readable interchange, or one that lacks its IEA
    // (cut or damaged): "DS" keeps such a source.
    bool source_incomplete = false;
    long long records = 0;          // records handed to the outputs
    long long output_failures = 0;  // records or outputs that could not be written
    int highest_line_count = 0;
    bool cancelled = false;  // the user stopped the parse from the progress window
    // The log lines that report a failure (missing source or map, refused
    // connection or insert, an output that could not be written), for callers
    // that show them elsewhere too.
    std::vector<std::string> problems;
    // Log lines that report something doubtful without making the run fail
    // (a repeated key line of the map, envelope counts that disagree).
    std::vector<std::string> warnings;

    bool all_written() const {
        return !source_missing && !map_missing && !cancelled && output_failures == 0;
    }
};

// Runs one parse.
ParseOutcome CTL48400A(const ParseRequest& request, const EngineSettings& settings);

}  // namespace zk
