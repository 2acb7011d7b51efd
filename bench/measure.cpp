/*
 * Runs one benchmark row in a forked child and brings its figures back to the parent.
 * run_measurement() opens a pipe, forks, and lets child() pick the routine for the row; that
 * routine fills a Wire record, which the child writes to the pipe and the parent copies into
 * Figures after wait4() has given the peak memory. Building tables, counting output rows and
 * hashing contents stay outside timed(). The DBF and database rows need the files of
 * write_schemas() on disk first, because the table builder and the engine are both given their
 * paths.
 */
#include "bench/measure.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string_view>
#include <utility>

#include "common/files.h"
#include "platform/files.h"
#include "parser/engine.h"
#include "parser/front_ends.h"
#include "parser/tables.h"
#include "platform/dbf/dbf.h"
#include "platform/odbc/odbc.h"
#include "x12/reader.h"

namespace zk::bench {

namespace {

constexpr std::size_t kReadPiece = 1 << 20;
// The schema text, the DBF and index file names and the SQL queries share this name; they must
// agree, or a finished load is looked for under another name.
constexpr std::string_view kTable = "CLAIMS";

// What a child sends back to the parent: one fixed-size record.
struct Wire {
    // The record crosses the pipe as raw bytes, so its fields must stay plain values: a
    // std::string or a pointer here would hold an address that means nothing in the parent. Both
    // ends come from one fork, so size and layout match without any encoding.
    int ok = 0;
    double seconds = 0;
    double cpu_seconds = 0;
    double system_seconds = 0;
    long long rows = 0;
    long long output_bytes = 0;
    long long log_bytes = 0;
    long long problems = 0;
    unsigned long long digest = 0;
    // Holds up to 511 bytes of text and the closing NUL.
    char problem[512] = {};
};

// User and system CPU seconds of this process so far.
std::pair<double, double> cpu_now() {
    // RUSAGE_SELF adds up the threads of this process, so with several threads at work the CPU
    // time can exceed the wall time. Child processes are not in it.
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
}

// Times `work` on the wall clock and in CPU time.
template <typename Work>
void timed(Wire& wire, Work&& work) {
    // The CPU clock is read outside the wall clock at both ends, so the getrusage() calls do not
    // count towards `seconds`. If `work` throws, the three figures keep their zeros.
    const auto [user_start, system_start] = cpu_now();
    const auto start = std::chrono::steady_clock::now();
    work();
    wire.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const auto [user_end, system_end] = cpu_now();
    // User time going from 1.0 to 3.5 and system time from 0.2 to 0.7 give 2.5 + 0.5 = 3.0 CPU
    // seconds, of which 0.5 is the system part.
    wire.cpu_seconds = (user_end - user_start) + (system_end - system_start);
    wire.system_seconds = system_end - system_start;
}

void set_problem(Wire& wire, std::string_view text) {
    // Longer texts are cut to leave one byte for the NUL. A later call replaces the earlier text,
    // so a caller that wants to keep the first problem must check before calling.
    const std::size_t n = std::min(text.size(), sizeof wire.problem - 1);
    std::memcpy(wire.problem, text.data(), n);
    wire.problem[n] = '\0';
}

// Reads `path` in pieces and hands each to `visit`; false when it cannot be read.
template <typename Visit>
bool read_pieces(const std::string& path, Visit&& visit) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // One buffer serves all reads, so the view given to `visit` is good until it returns and no
    // longer; anything kept must be copied, as count_in_file() does with its carry.
    std::string buffer(kReadPiece, '\0');
    bool ok = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        // A signal can interrupt the read before any byte arrives; that is no failure, and the
        // read is tried again.
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) ok = false;
        // Zero is the end of the file and leaves `ok` true; a negative count is an error. Pieces
        // visited before an error have already taken effect, so false can come with a partial
        // count.
        if (got <= 0) break;
        visit(std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return ok;
}

// Occurrences of `needle` in a file, also across piece boundaries.
long long count_in_file(const std::string& path, std::string_view needle) {
    // Matches inside a piece are found in the piece itself; matches across a border are found in
    // `joined`, the tail of the last piece plus the head of this one. Each part is at most
    // needle.size() - 1 bytes, too short for a whole needle, so no match is counted twice. The
    // needle must not be empty. A file that cannot be opened gives 0.
    long long count = 0;
    std::string carry;
    read_pieces(path, [&](std::string_view piece) {
        // With "<CLAIM>" (7 bytes) up to 6 bytes come from each side: a piece ending in "<CLA" and
        // one starting with "IM>" join into a match that begins inside the carry. For "\n" both
        // parts are empty and this search finds nothing.
        std::string joined = carry;
        joined.append(piece.substr(0, std::min(piece.size(), needle.size() - 1)));
        for (std::size_t at = joined.find(needle); at != std::string::npos;
             at = joined.find(needle, at + 1))
            if (at < carry.size()) ++count;
        for (std::size_t at = piece.find(needle); at != std::string_view::npos;
             at = piece.find(needle, at + 1))
            ++count;
        // Keeps what the next piece may complete. The tail is copied because the next read
        // overwrites the buffer behind `piece`.
        const std::size_t keep = std::min(piece.size(), needle.size() - 1);
        carry.assign(piece.substr(piece.size() - keep));
    });
    return count;
}

void remove_file(const std::string& path) {
    std::remove(path.c_str());
}

void baseline(const Setup& setup, Wire& wire) {
    long long terminators = 0;
    bool read_ok = true;
    timed(wire, [&] {
        for (const std::string& source : setup.sources) {
            // read_pieces() stands left of &&, so the remaining sources are still read after one
            // has failed, and one failure keeps the result false.
            read_ok = read_pieces(source, [&](std::string_view piece) {
                const char* p = piece.data();
                const char* end = p + piece.size();
                // After a hit p moves one past it; when that is the end of the piece the length is
                // 0, memchr() returns null and the loop ends.
                while ((p = static_cast<const char*>(std::memchr(
                            p, setup.terminator, static_cast<std::size_t>(end - p))))) {
                    ++terminators;
                    ++p;
                }
            }) && read_ok;
        }
    });
    wire.rows = terminators;
    wire.ok = read_ok && terminators > 0;
    if (!read_ok) set_problem(wire, "the source could not be read");
}

void split(const Setup& setup, Wire& wire) {
    long long segments = 0;
    std::size_t segment_bytes = 0;
    timed(wire, [&] {
        x12::SegmentReader reader;
        // Opening the reader and finding the delimiters happen inside the timer and are part of
        // this row's time. The terminator comes from the source itself, not from setup.terminator
        // as in baseline().
        reader.open(setup.source);
        reader.set_terminator(x12::read_delimiters(setup.source).terminator);
        std::string_view segment;
        while (reader.next(segment)) {
            ++segments;
            segment_bytes += segment.size();
        }
    });
    wire.rows = segments;
    wire.ok = segments > 0 && segment_bytes > 0;
}

EngineSettings engine_settings(const Setup& setup, const std::string& schema) {
    EngineSettings settings;
    settings.map_name = setup.map_path;
    settings.progress_mode = 1;  // no meter
    // Empty for the CSV and XML rows, which name a destination file; the ODBC rows pass a schema
    // path and leave the destination empty.
    settings.schema_path = schema;
    return settings;
}

// Runs one parse inside the timer and keeps its first problem.
bool parse(const Setup& setup, Wire& wire, const std::string& type, const std::string& options,
           const std::string& destination, const std::string& schema) {
    // Request and settings are built before the timer starts, so the measured time is the engine
    // call alone.
    const ParseRequest request{type, setup.source, "", options, destination};
    const EngineSettings settings = engine_settings(setup, schema);
    ParseOutcome outcome;
    timed(wire, [&] { outcome = CTL48400A(request, settings); });
    wire.log_bytes = static_cast<long long>(outcome.log.size());
    wire.problems = static_cast<long long>(outcome.problems.size());
    // An incomplete write makes the row fail, but the callers still count rows and bytes, so the
    // figures show how far it came. Just the first problem text crosses the pipe; the number of
    // them is in wire.problems.
    if (!outcome.all_written()) {
        std::string why = outcome.problems.empty() ? std::string("not every record was written")
                                                   : outcome.problems.front();
        set_problem(wire, why);
        return false;
    }
    return true;
}

void flat(const Setup& setup, const Measurement& m, Wire& wire) {
    const bool xml = m.work == Work::kXml;
    const std::string destination = setup.work + (xml ? "/bench_out.xml" : "/bench_out.csv");
    const bool parsed = parse(setup, wire, xml ? "X12,XML" : "X12,CSV", m.options, destination, "");
    wire.output_bytes = std::max(0LL, file_size(destination));
    // Counted in the finished file, outside the timer: "<CLAIM>" tags for XML, line ends for CSV.
    // This has to come before the file is removed.
    wire.rows = count_in_file(destination, xml ? "<CLAIM>" : "\n");
    wire.ok = parsed && wire.rows > 0 && wire.output_bytes > 0;
    if (!setup.keep_outputs) remove_file(destination);
}

void dbf(const Setup& setup, const Measurement& m, Wire& wire) {
    const bool cdx = m.work == Work::kDbfCdx;
    // Any option selects the per-service-line schema, and write_schemas() gives that one an NTX
    // index. So by_line wins over cdx, both for the schema and for the index extension checked
    // below.
    const bool by_line = !m.options.empty();
    const std::string& schema =
        by_line ? setup.line_dbf_ntx_schema : (cdx ? setup.dbf_cdx_schema : setup.dbf_ntx_schema);
    const std::string table = setup.work + "/" + std::string(kTable) + ".dbf";
    const std::string index =
        setup.work + "/" + std::string(kTable) + (cdx && !by_line ? ".cdx" : ".ntx");
    CTL48501(schema, "/", setup.work);
    if (!file_exists(table) || !file_exists(index)) {
        set_problem(wire, "the table builder made no table or index (see build.log)");
        // wire.ok is still 0 here, so the early return reports a failed row.
        return;
    }
    const bool parsed = parse(setup, wire, "X12,ODBC", m.options, "", schema);
    {
        // The block closes the table before its files are measured and removed. If it cannot be
        // opened, rows stays 0 and the row fails.
        auto opened = dbf::Table::open(table, {.access = dbf::Access::ReadOnly});
        if (opened.ok()) wire.rows = opened->record_count();
    }
    wire.output_bytes = std::max(0LL, file_size(table)) + std::max(0LL, file_size(index));
    wire.ok = parsed && wire.rows > 0;
    if (!setup.keep_outputs) {
        remove_file(table);
        remove_file(index);
    }
}

void sqlite(const Setup& setup, const Measurement& m, Wire& wire) {
    const std::string& schema = m.options.empty() ? setup.sqlite_schema : setup.line_sqlite_schema;
    // An old database would let the file_exists() check below pass without the builder's work, and
    // its rows could end up in the count.
    remove_file(setup.sqlite_database);
    CTL48501(schema, "/", setup.work);
    if (!file_exists(setup.sqlite_database)) {
        set_problem(wire, "the table builder made no database (see build.log)");
        return;
    }
    const bool parsed = parse(setup, wire, "X12,ODBC", m.options, "", schema);
    {
        odbc::Environment environment;
        auto connection =
            environment.connect(odbc::file_connection_string("SQLite3", setup.sqlite_database));
        if (connection.ok()) {
            auto result = connection->query("SELECT COUNT(*) FROM " + std::string(kTable));
            if (result.ok() && !result->rows.empty() && !result->rows[0].empty() &&
                result->rows[0][0])
                wire.rows = std::atoll(result->rows[0][0]->c_str());
        } else if (parsed) {
            // Set after a good parse alone, so that the parse's own problem text is not replaced.
            set_problem(wire, connection.status().message);
        }
    }
    wire.output_bytes = std::max(0LL, file_size(setup.sqlite_database));
    wire.ok = parsed && wire.rows > 0;
    if (!setup.keep_outputs) remove_file(setup.sqlite_database);
}

void postgres(const Setup& setup, const Measurement& m, Wire& wire) {
    if (setup.postgres_connection.empty()) {
        set_problem(wire, "no server: start one with scripts/pg_cluster.sh");
        return;
    }
    CTL48501(setup.postgres_schema, "/", setup.work);
    const bool parsed = parse(setup, wire, "X12,ODBC", m.options, "", setup.postgres_schema);
    odbc::Environment environment;
    auto connection = environment.connect(setup.postgres_connection);
    if (connection.ok()) {
        // PostgreSQL folds unquoted names to lower case, so a plain CLAIMS would look for claims;
        // the quoted form keeps the capitals.
        auto result = connection->query("SELECT COUNT(*) FROM " + connection->quote(kTable));
        if (result.ok() && !result->rows.empty() && !result->rows[0].empty() &&
            result->rows[0][0])
            wire.rows = std::atoll(result->rows[0][0]->c_str());
        // The function reads its text argument as a name under the same folding rules, so the
        // quotes belong inside the parameter value. The size includes indexes and TOAST data.
        auto size = connection->query("SELECT pg_total_relation_size(?)",
                                      {connection->quote(kTable)});
        if (size.ok() && !size->rows.empty() && !size->rows[0].empty() && size->rows[0][0])
            wire.output_bytes = std::atoll(size->rows[0][0]->c_str());
        // The drop comes last because both queries need the table. Without a connection the table
        // stays on the server.
        if (!setup.keep_outputs) connection->execute("DROP TABLE " + connection->quote(kTable));
    } else if (parsed) {
        set_problem(wire, connection.status().message);
    }
    wire.ok = parsed && wire.rows > 0;
}

// 64-bit FNV-1a, fed piece by piece.
struct Digest {
    unsigned long long value = 0xcbf29ce484222325ull;
    void add(std::string_view bytes) {
        // The cast keeps bytes above 127 from being sign-extended where char is signed, which
        // would change the upper bits of the hash. The multiplication wraps modulo 2^64, as FNV
        // expects.
        for (char c : bytes) value = (value ^ static_cast<unsigned char>(c)) * 0x100000001b3ull;
    }
    // The ";" keeps the borders between numbers in the digest: 1 then 23 gives "1;23;", 12 then 3
    // gives "12;3;".
    void add_number(long long n) { add(std::to_string(n) + ";"); }
};

// The DBF table's records in file order (the header, which holds the date,
// left out) and its record numbers in index order.
bool dbf_digest(const std::string& table, Wire& wire) {
    auto opened = dbf::Table::open(table, {.access = dbf::Access::ReadOnly,
                                           .index = dbf::IndexKind::Ntx});
    if (!opened.ok()) {
        set_problem(wire, opened.status().message());
        return false;
    }
    Digest digest;
    const auto header = static_cast<long long>(opened->info().header_length);
    long long offset = 0;
    read_pieces(table, [&](std::string_view piece) {
        // Bytes of this piece that still belong to the header. With a header of 1,000 bytes and a
        // first piece of 1,048,576, 1,000 are skipped; for the next piece header - offset is
        // negative and clamps to 0.
        const long long skip = std::clamp(header - offset, 0LL, static_cast<long long>(piece.size()));
        digest.add(piece.substr(static_cast<std::size_t>(skip)));
        offset += static_cast<long long>(piece.size());
    });
    if (!opened->go_top().ok()) return false;
    while (!opened->eof()) {
        // Walking the index makes its order part of the digest: the same records under a
        // differently ordered index give another value.
        digest.add_number(opened->record_number());
        if (!opened->skip().ok()) return false;
    }
    wire.rows = opened->record_count();
    wire.digest = digest.value;
    return true;
}

// Every row of the SQLite table by rowid, read 10,000 rows at a time.
bool sqlite_digest(const std::string& database, Wire& wire) {
    odbc::Environment environment;
    auto connection = environment.connect(odbc::file_connection_string("SQLite3", database));
    if (!connection.ok()) {
        set_problem(wire, connection.status().message);
        return false;
    }
    Digest digest;
    long long rows = 0;
    constexpr long long kChunk = 10'000;
    // The windows are (0, 10000], (10000, 20000] and so on, which keeps one result set to 10,000
    // rows at most. The first window without rows ends the loop.
    for (long long from = 0;; from += kChunk) {
        auto result = connection->query("SELECT * FROM " + std::string(kTable) +
                                            " WHERE rowid > ? AND rowid <= ? ORDER BY rowid",
                                        {std::to_string(from), std::to_string(from + kChunk)});
        if (!result.ok()) {
            set_problem(wire, result.status().message);
            return false;
        }
        if (result->rows.empty()) break;
        for (const auto& row : result->rows) {
            for (const auto& value : row) {
                digest.add(value ? *value : std::string("\\N"));
                // The NUL marks the end of a value, so "ab", "c" and "a", "bc" differ. The length
                // 1 is given because a view made from the bare literal would stop at the NUL and
                // be empty.
                digest.add(std::string_view("\0", 1));
            }
            ++rows;
        }
    }
    wire.rows = rows;
    wire.digest = digest.value;
    return true;
}

void folder(const Setup& setup, const Measurement& m, Wire& wire) {
    const bool sqlite = m.work == Work::kFolderSqlite;
    const std::string& schema = sqlite ? setup.sqlite_schema : setup.dbf_ntx_schema;
    const std::string table = setup.work + "/" + std::string(kTable) + ".dbf";
    const std::string index = setup.work + "/" + std::string(kTable) + ".ntx";
    remove_file(setup.sqlite_database);
    CTL48501(schema, "/", setup.work);
    FrontEndCall call;
    call.type = "X12,ODBC";
    call.source = setup.source;
    call.schema_path = schema;
    call.current_folder = setup.work;
    call.jobs = m.jobs;
    FrontEndResult result;
    timed(wire, [&] { result = CTLD48503(call); });
    wire.log_bytes = static_cast<long long>(result.log.size());
    wire.problems = static_cast<long long>(result.problems.size());
    bool ok = result.ok();
    if (!ok) set_problem(wire, result.problems.front());
    // The digest stands left of &&, so contents are hashed and rows counted even after a failed
    // parse. A digest problem then replaces the text set above.
    ok = (sqlite ? sqlite_digest(setup.sqlite_database, wire) : dbf_digest(table, wire)) && ok;
    wire.output_bytes = sqlite ? std::max(0LL, file_size(setup.sqlite_database))
                               : std::max(0LL, file_size(table)) + std::max(0LL, file_size(index));
    wire.ok = ok && wire.rows > 0;
    // The log goes even when keep_outputs is set; that flag covers the table, the index and the
    // database.
    remove_file(setup.work + "/parse.log");
    if (!setup.keep_outputs) {
        remove_file(table);
        remove_file(index);
        remove_file(setup.sqlite_database);
    }
}

// The switch has no default, so a new Work value needs a case here; without one the record goes
// back with ok at 0.
void child(const Setup& setup, const Measurement& m, Wire& wire) {
    switch (m.work) {
        case Work::kBaseline:
            baseline(setup, wire);
            break;
        case Work::kSplit:
            split(setup, wire);
            break;
        case Work::kCsv:
        case Work::kXml:
            flat(setup, m, wire);
            break;
        case Work::kDbfNtx:
        case Work::kDbfCdx:
            dbf(setup, m, wire);
            break;
        case Work::kSqlite:
            sqlite(setup, m, wire);
            break;
        case Work::kPostgres:
            postgres(setup, m, wire);
            break;
        case Work::kFolderDbf:
        case Work::kFolderSqlite:
            folder(setup, m, wire);
            break;
    }
}

// A write may take part of the data, so p and size move on by what was accepted until nothing is
// left. On false the child exits with status 3.
bool write_all(int fd, const void* data, std::size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = ::write(fd, p, size);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        size -= static_cast<std::size_t>(put);
    }
    return true;
}

std::string schema_text(const std::string& transaction_key, const std::string& map_base,
                        const std::string& driver, const std::string& connection_lines,
                        const std::string& options, const std::vector<std::string>& columns) {
    // Schema lines end in CR LF: a schema file is cut into lines at carriage returns.
    std::string text = "* Benchmark schema\r\n[transactions]\r\n";
    text += transaction_key + "=" + map_base + "\r\n\r\n[database]\r\n";
    text += "TABLE=" + std::string(kTable) + "\r\n";
    text += "TRANSACTIONTYPE=" + transaction_key + "\r\n";
    text += "DRIVER=" + driver + "\r\n";
    // The CR LF is added here, so connection lines are passed without a final one.
    text += connection_lines + "\r\n";
    text += "KEYFIELD=CLAIMID\r\n";
    text += "OPTIONS=" + options + "\r\n";
    for (const std::string& column : columns) text += "FIELD=" + column + "\r\n";
    return text;
}

}  // namespace

// The folder rows share a key in pairs and differ in `jobs`, so a key alone does not name one row.
// Where jobs is left out it stays 0.
std::vector<Measurement> all_measurements() {
    return {
        {"baseline", "read + memchr (baseline)", Work::kBaseline, ""},
        {"split", "splitting only", Work::kSplit, ""},
        {"csv", "X12->CSV", Work::kCsv, ""},
        {"csv-sl", "X12->CSV SL", Work::kCsv, "SL"},
        {"csv-ml", "X12->CSV ML", Work::kCsv, "ML"},
        {"xml", "X12->XML", Work::kXml, ""},
        {"xml-sl", "X12->XML SL", Work::kXml, "SL"},
        {"xml-ml", "X12->XML ML", Work::kXml, "ML"},
        {"dbf-ntx", "X12->DBF NTX", Work::kDbfNtx, ""},
        {"dbf-cdx", "X12->DBF CDX", Work::kDbfCdx, ""},
        {"dbf-sl", "X12->DBF NTX SL", Work::kDbfNtx, "SL"},
        {"dbf-ml", "X12->DBF NTX ML", Work::kDbfNtx, "ML"},
        {"sqlite", "X12->SQLite ODBC", Work::kSqlite, ""},
        {"sqlite-sl", "X12->SQLite ODBC SL", Work::kSqlite, "SL"},
        {"sqlite-ml", "X12->SQLite ODBC ML", Work::kSqlite, "ML"},
        {"postgres", "X12->PostgreSQL ODBC", Work::kPostgres, ""},
        {"folder-dbf", "folder->DBF NTX --jobs 1", Work::kFolderDbf, "", 1},
        {"folder-dbf", "folder->DBF NTX --jobs 2", Work::kFolderDbf, "", 2},
        {"folder-sqlite", "folder->SQLite --jobs 1", Work::kFolderSqlite, "", 1},
        {"folder-sqlite", "folder->SQLite --jobs 2", Work::kFolderSqlite, "", 2},
    };
}

Figures run_measurement(const Setup& setup, const Measurement& m) {
    Figures figures;
    int pipe_fds[2];
    if (::pipe(pipe_fds) != 0) {
        figures.problem = std::string("pipe: ") + std::strerror(errno);
        return figures;
    }
    // Text still in stdio buffers would be copied by the fork and printed by both processes, as
    // the child flushes too.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        figures.problem = std::string("fork: ") + std::strerror(errno);
        ::close(pipe_fds[0]);
        ::close(pipe_fds[1]);
        return figures;
    }
    if (pid == 0) {
        ::close(pipe_fds[0]);
        Wire wire;
        // An exception must not leave this block: the child would carry on in the caller's code as
        // a second copy of the parent. Figures set before the throw are still sent, with ok at 0.
        try {
            child(setup, m, wire);
        } catch (const std::exception& e) {
            wire.ok = 0;
            set_problem(wire, std::string("exception: ") + e.what());
        }
        const bool sent = write_all(pipe_fds[1], &wire, sizeof wire);
        ::close(pipe_fds[1]);
        // _exit() skips the stdio flush, the atexit handlers and the static destructors inherited
        // from the parent, so output has to be flushed by hand.
        std::fflush(nullptr);
        ::_exit(sent ? 0 : 3);
    }

    ::close(pipe_fds[1]);
    // With the parent's own write end closed, the child's death shows as end of file in the loop
    // below; otherwise the read would wait forever.
    Wire wire;
    std::size_t got = 0;
    while (got < sizeof wire) {
        const ssize_t n =
            ::read(pipe_fds[0], reinterpret_cast<char*>(&wire) + got, sizeof wire - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    ::close(pipe_fds[0]);
    int status = 0;
    rusage usage{};
    // Reaps the child, also after a failed transfer, and gives the resources of this one child.
    while (::wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
    }
    // Linux gives ru_maxrss in kilobytes.
    figures.peak_rss_kb = usage.ru_maxrss;
    if (got != sizeof wire) {
        figures.problem =
            WIFSIGNALED(status)
                ? "the child ended with signal " + std::to_string(WTERMSIG(status))
                : "the child sent no result (exit " + std::to_string(WEXITSTATUS(status)) + ")";
        return figures;
    }
    figures.ok = wire.ok != 0;
    figures.seconds = wire.seconds;
    figures.cpu_seconds = wire.cpu_seconds;
    figures.system_seconds = wire.system_seconds;
    figures.rows = wire.rows;
    figures.output_bytes = wire.output_bytes;
    figures.log_bytes = wire.log_bytes;
    figures.problems = wire.problems;
    figures.digest = wire.digest;
    figures.problem = wire.problem;
    // Covers failures that set no text, such as a run that counted no rows.
    if (!figures.ok && figures.problem.empty()) figures.problem = "no output was produced";
    return figures;
}

std::string write_schemas(const Setup& setup, const std::string& transaction_key,
                          const std::string& map_base, const std::vector<std::string>& columns,
                          const std::vector<std::string>& line_columns, bool lookup) {
    const std::string add = lookup ? "LOOKUP" : "ADD";
    // Paths and column lists are references to the arguments, which outlive this table; the other
    // texts are built here.
    const struct {
        const std::string& path;
        std::string driver, connection_lines, options;
        const std::vector<std::string>& columns;
    } files[] = {
        {setup.dbf_ntx_schema, "DBF", "DIRECTORY=.", add + ",INDEXNTX", columns},
        {setup.dbf_cdx_schema, "DBF", "DIRECTORY=.", add + ",INDEXCDX", columns},
        {setup.line_dbf_ntx_schema, "DBF", "DIRECTORY=.", add + ",INDEXNTX", line_columns},
        {setup.sqlite_schema, "SQLite3", "DSN=" + setup.sqlite_database, add, columns},
        {setup.line_sqlite_schema, "SQLite3", "DSN=" + setup.sqlite_database, add,
         line_columns},
        {setup.postgres_schema, "PostgreSQL Unicode", setup.postgres_lines, add, columns},
    };
    // Stops at the first file that cannot be written; the files before it stay in place.
    for (const auto& f : files) {
        const std::string text =
            schema_text(transaction_key, map_base, f.driver, f.connection_lines, f.options,
                        f.columns);
        if (!CSC_0001E(text, f.path, kCreate)) return "cannot write " + f.path;
    }
    return {};
}

}  // namespace zk::bench
