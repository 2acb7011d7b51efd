// The measurements of the benchmark. Each one runs in a forked child process,
// so its peak resident memory is its own: the parent reads it from wait4()
// and the child sends its timings back through a pipe.
#pragma once

#include <string>
#include <vector>

namespace zk::bench {

enum class Work {
    kBaseline,  // read() the file in 1 MB pieces and count terminators with memchr
    kSplit,     // the reader's segment stream over the file
    kCsv,       // "X12,CSV"
    kXml,       // "X12,XML"
    kDbfNtx,    // "X12,ODBC" into a DBF table with an NTX index
    kDbfCdx,    // "X12,ODBC" into a DBF table with a CDX index
    kSqlite,    // "X12,ODBC" into a SQLite database through its ODBC driver
    kPostgres,  // "X12,ODBC" into a PostgreSQL server through its ODBC driver
    // A folder of interchanges through the database parser, `jobs` files at a
    // time, into a DBF table with an NTX index or into a SQLite database.
    kFolderDbf,
    kFolderSqlite,
};

struct Measurement {
    std::string key;    // "csv-sl", as --only names it
    std::string label;  // "X12->CSV SL", as the table shows it
    Work work = Work::kBaseline;
    std::string options;  // the parse options: "", "SL" or "ML"
    int jobs = 0;         // folder rows: files parsed at the same time
};

// Folder rows: the other row of the same work with --jobs 1 is the one a row
// is compared with.
inline bool is_folder(Work work) {
    return work == Work::kFolderDbf || work == Work::kFolderSqlite;
}

// Every measurement the benchmark knows, in table order.
std::vector<Measurement> all_measurements();

// What every child needs. Paths are absolute; the children run in `work`.
struct Setup {
    std::string source;                // a file, or a folder of files (folder rows)
    std::vector<std::string> sources;  // the files: the source, or the folder's by name
    std::string map_path;
    std::string work;
    std::string dbf_ntx_schema;
    std::string dbf_cdx_schema;
    std::string sqlite_schema;
    std::string line_dbf_ntx_schema;  // the tables of "SL" and "ML": one row per service line
    std::string line_sqlite_schema;
    std::string sqlite_database;
    // The server of the PostgreSQL row, from ZK_PG_SERVER, ZK_PG_PORT,
    // ZK_PG_DATABASE, ZK_PG_USER, ZK_PG_PASSWORD and ZK_PG_CONNECTION (as
    // scripts/pg_cluster.sh exports them); empty connection: no server.
    std::string postgres_schema;
    std::string postgres_lines;  // the schema's connection lines
    std::string postgres_connection;
    char terminator = '~';
    bool keep_outputs = false;
};

struct Figures {
    bool ok = false;
    double seconds = 0;         // wall time of the measured work alone
    double cpu_seconds = 0;     // user + system time of the measured work
    double system_seconds = 0;  // the system (kernel) part of it
    long long rows = 0;         // segments, or the rows found in the output afterwards
    long long output_bytes = 0;
    long long log_bytes = 0;    // the parse log text the engine returned (held in memory)
    long long problems = 0;     // problem lines the engine returned
    long long peak_rss_kb = 0;  // of the whole child (set-up and counting included)
    // Folder rows: a digest of the table's contents (DBF: its records in file
    // order and the record numbers in index order; SQLite: every row by rowid).
    unsigned long long digest = 0;
    std::string problem;        // why ok is false, or a note
};

// Runs `m` in a child process and waits for it.
Figures run_measurement(const Setup& setup, const Measurement& m);

// Writes the schema files of `setup` for the map's transaction: `columns` are
// the whole-record table's, `line_columns` the per-service-line table's. The
// tables take every record ("ADD"), or with `lookup` look the key up first.
// Returns an empty text, or why a file could not be written.
std::string write_schemas(const Setup& setup, const std::string& transaction_key,
                          const std::string& map_base, const std::vector<std::string>& columns,
                          const std::vector<std::string>& line_columns, bool lookup);

}  // namespace zk::bench
