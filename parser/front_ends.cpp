/*
 * Runs a parse from start to finish for two front-ends: CTLD48503 sends X12 records to a database,
 * CTLD48403 converts between X12, CSV, XML and HL7 files. Both copy the call into a ParseRequest,
 * let a dialog routine complete it when needed, read the options, classify the source and pass the
 * work to run_engine. Log text and problems gather in a LogText and a FrontEndResult, and the
 * parse log is written last. Folder sources may run on several threads through run_sources, where
 * each has its own log and result, joined in source order on the calling thread.
 */
#include "parser/front_ends.h"

#include <sys/sysinfo.h>
#include <sys/utsname.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "common/clock.h"
#include "common/files.h"
#include "common/product.h"
#include "common/text.h"
#include "parser/schema.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "x12/reader.h"

namespace zk {

namespace {

// The function-local static is built on first use, so dialogs can be installed even while other
// globals are still being initialised.
FrontEndDialogs& installed_dialogs() {
    static FrontEndDialogs dialogs;
    return dialogs;
}

// "MAPLOG" given to the database front-end stays on for the rest of the run.
bool sticky_map_log = false;

const std::string kDashes32(32, '-');

// The front-end options that reach the engine, read from the options text.
struct FrontEndOptions {
    bool map_log = false;
    bool delete_source = false;
    bool errors = false;
    bool debug = false;
    std::string default_map_path;
    std::string map_path;
    std::string map;
    std::string parse_log;
    // From here down the fields are filled for the conversion front-end alone; a database run
    // leaves them at these defaults.
    bool retain_extension = false;
    bool merge = false;
    bool overwrite = false;
    bool rename_with_map = false;
    bool heading = false;
    bool convert_extension = false;
    bool line_breaks = false;
    std::string out_file;
};

// Holds the log in memory until the run ends. A problem goes both into the text and into the
// result's list, so the caller can report it without reading the log.
class LogText {
  public:
    void line(const std::string& text) {
        text_ += text;
        text_ += kCrLf;
    }
    void timed(const std::string& text) { text_ += timed_line(text); }
    void problem(const std::string& text, FrontEndResult& result) {
        timed(text);
        result.problems.push_back(text);
    }
    void append(std::string_view text) { text_ += text; }
    void append(const TextSpool& text) { text_ += text; }
    TextSpool& text() { return text_; }

  private:
    TextSpool text_;
};

// Reads the options and logs one line for each one present. The conversion
// front-end knows more options than the database one.
FrontEndOptions read_options(const std::string& options, bool conversion, LogText& log) {
    FrontEndOptions o;
    auto flag = [&](std::string_view key, const char* line) {
        bool on = has_option(options, key);
        if (on) log.timed(line);
        return on;
    };
    // An absent option gives an empty string and no log line, so later code treats empty as "not
    // given".
    auto value = [&](std::string_view key, const char* line) {
        if (!has_option(options, key)) return std::string();
        std::string v = option_value(options, key);
        log.timed(line + v);
        return v;
    };
    o.map_log = flag("MAPLOG", " - Map Log ON.");
    o.delete_source = flag("DS", " - Delete Source File Set to Yes.");
    o.errors = flag("ERR", " - Error Files Set to Yes.");
    o.debug = flag("DEBUG", " - Debug is on.");
    o.default_map_path = value("DEFAULTMAPPATH=", " - DefaultMapPath = ");
    o.map_path = value("MAPPATH=", " - MapPath = ");
    o.map = value("MAP=", " - Map = ");
    o.parse_log = value("PARSELOG=", " - Parselog = ");
    // A PARSELOG value is logged twice: by the lambda above, and here as the setting that takes
    // effect.
    if (!o.parse_log.empty()) log.timed(" - Parse Log Set to : " + o.parse_log);
    if (!conversion) return o;
    o.retain_extension = flag("RE", " - Retain File Extension.");
    o.merge = flag("MF", " - Merge Files Set to Yes.");
    o.overwrite = flag("OW", " - Overwrite Files Set to Yes.");
    o.rename_with_map = flag("RPMN", " - Rename with Prefix Map Name.");
    o.heading = flag("HO", " - Header On File Set to Yes.");
    o.convert_extension = flag("CE", " - Convert destination File Extesion.");
    o.line_breaks = flag("CR", " - Add CR/LF to end of X12 Segment.");
    o.out_file = value("OUTFILE=", " - OutFile = ");
    return o;
}

std::string current_folder_of(const FrontEndCall& call) {
    if (!call.current_folder.empty()) return call.current_folder;
    return current_folder();
}

// A file name relative to the front-end's current folder.
std::string in_folder(const FrontEndCall& call, const std::string& name) {
    // Absolute names pass unchanged and an empty name stays empty. With current folder "/data" and
    // separator "/", "parse.log" becomes "/data/parse.log".
    if (name.empty() || name.front() == '/') return name;
    return current_folder_of(call) + call.separator + name;
}

// Also works with options that were never read: when the run stops before read_options, the
// default FrontEndOptions leads to parse.log in the current folder.
std::string parse_log_path(const FrontEndCall& call, const FrontEndOptions& options) {
    return in_folder(call, options.parse_log.empty() ? "parse.log" : options.parse_log);
}

// Writes the parse log; a log that cannot be written fails the call.
void write_parse_log(LogText& log, const std::string& path, FrontEndResult& result) {
    // A failure here reaches result.problems but not the log text, as the log is what could not be
    // written. Lines added after this call would be missing from the file.
    if (!CSC_0001E(log.text(), path, kCreate))
        result.problems.push_back(" - Parse Log could not be written : " + path + " : " +
                                  std::strerror(errno));
}

// The numbers are part of the log: CTLD48403 prints them on its " - Destination Control" line, so
// renumbering changes that output.
enum class SourceKind { kNone = 0, kFile = 1, kFolder = 2 };

SourceKind classify_source(const std::string& source, LogText& log, FrontEndResult& result) {
    if (file_exists(source)) {
        log.timed(" - The source is a file.");
        log.timed(" - Source File : " + source);
        return SourceKind::kFile;
    }
    if (folder_exists(source)) {
        log.timed(" - The source is a Folder.");
        log.timed(" - Source Folder : " + source);
        return SourceKind::kFolder;
    }
    log.problem(" - Source Not Found : " + source, result);
    return SourceKind::kNone;
}

// Copies what the engine needs to know. The callers add schema_path or rename_folder afterwards,
// and parallel runs override progress_mode and the stop flag in their own copy. Options about
// output names and overwriting stay behind because CTLD48403 acts on them itself.
EngineSettings engine_settings(const FrontEndOptions& o, const FrontEndCall& call) {
    EngineSettings s;
    s.debug = o.debug;
    s.map_name = o.map;
    s.map_log = o.map_log;
    s.progress_mode = 0;
    s.map_path = o.map_path;
    s.default_map_path = o.default_map_path;
    s.separator = call.separator;
    s.delete_source = o.delete_source;
    s.segment_line_breaks = o.line_breaks;
    s.merge = o.merge;
    s.rename_with_map_prefix = o.rename_with_map;
    s.table_wait_seconds = call.table_wait_seconds;
    return s;
}

// Touches nothing but its arguments in this file, so worker threads can call it without a lock as
// long as each passes its own log and result.
void run_engine(const ParseRequest& request, const EngineSettings& settings, LogText& log,
                FrontEndResult& result) {
    ParseOutcome outcome = CTL48400A(request, settings);
    log.append(outcome.log);
    result.problems.insert(result.problems.end(), outcome.problems.begin(), outcome.problems.end());
    result.warnings.insert(result.warnings.end(), outcome.warnings.begin(), outcome.warnings.end());
    ++result.engine_runs;
}

// One source's share of a front-end run, made apart so that sources can run
// at the same time and still be logged in their order.
struct SourceRun {
    LogText log;
    FrontEndResult result;
};

// How many sources of a folder run at once: the call's number (0: one per
// processor core), never more than there are sources.
int folder_jobs(const FrontEndCall& call, size_t sources) {
    // hardware_concurrency may return 0 when the core count is unknown; the max below turns that
    // into one job. With 8 cores and 3 sources the result is 3. With no sources it is 0, which
    // callers handle in their serial branch, where the loop then has nothing to do.
    int jobs = call.jobs > 0 ? call.jobs : static_cast<int>(std::thread::hardware_concurrency());
    return static_cast<int>(std::min<size_t>(static_cast<size_t>(std::max(jobs, 1)), sources));
}

// Runs `work` for the sources 0 .. count-1 on `jobs` threads, started in
// order; each source's share goes to `take`, on the calling thread, in the
// sources' order, as soon as it and every source before it are done. The
// progress window counts the sources done; its Cancel starts no further
// source and stops the ones in hand through the flag `work` gets.
void run_sources(size_t count, int jobs,
                 const std::function<void(size_t, SourceRun&, const std::atomic<bool>&)>& work,
                 const std::function<void(SourceRun&)>& take) {
    // The mutex guards `started` and the slots of `runs`. `stop` is atomic because the work reads
    // it during a parse, without holding the lock.
    std::mutex mutex;
    std::condition_variable done_one;
    // One slot per source, sized once so that it never moves. An empty slot means that the source
    // is not finished or that its share was already taken.
    std::vector<std::optional<SourceRun>> runs(count);
    size_t started = 0;
    std::atomic<bool> stop = false;
    auto worker = [&] {
        for (;;) {
            size_t i = 0;
            {
                std::lock_guard lock(mutex);
                // Testing `stop` and claiming the index under one lock keeps the started sources a
                // gapless range, 0 to started-1. The waiting loop below depends on this after a
                // cancel.
                if (stop || started == count) return;
                i = started++;
            }
            SourceRun run;
            // Runs without the lock; holding it here would let just one source be parsed at a
            // time.
            work(i, run, stop);
            {
                std::lock_guard lock(mutex);
                runs[i] = std::move(run);
            }
            done_one.notify_all();
        }
    };
    std::vector<std::thread> threads;
    for (int n = 0; n < jobs; ++n) threads.emplace_back(worker);

    platform::ui().progress_open("Please Wait..", "Loading Files");
    size_t taken = 0;
    std::unique_lock lock(mutex);
    // Without a cancel the loop waits for all sources. After one it waits only for those already
    // started, since the others will never fill their slot: if 4 of 10 were started, it ends after
    // taking 4. The condition is evaluated with the lock held, and no worker can claim a source
    // once this thread has set `stop` and locked again.
    while (taken < (stop ? started : count)) {
        if (runs[taken]) {
            // The share is moved out and the slot cleared under the lock, then the lock is
            // released, so that appending to the log and updating the window do not hold up
            // workers storing their results.
            SourceRun run = std::move(*runs[taken]);
            runs[taken].reset();
            lock.unlock();
            take(run);
            ++taken;
            // Integer percentage of the shares taken, so 1 of 3 shows 33. `count` cannot be 0
            // here, because the loop would not have been entered.
            platform::ui().progress_set(static_cast<int>(taken * 100 / count));
            lock.lock();
            continue;
        }
        // The time limit is what makes Cancel work during a long parse: even if no source
        // finishes, the loop wakes about every 100 ms to ask the window. A spurious wake-up does
        // no harm, as the slot is tested again. The window is queried without the lock.
        done_one.wait_for(lock, std::chrono::milliseconds(100));
        lock.unlock();
        if (platform::ui().progress_cancelled()) stop = true;
        lock.lock();
    }
    lock.unlock();
    // The workers use this function's locals by reference, as well as the caller's `work`, so
    // every thread has to end before the function returns.
    for (std::thread& thread : threads) thread.join();
    platform::ui().progress_close();
}

// Called by run_sources on the calling thread, one share at a time, which is why the joint log and
// result need no lock. The strings are moved, leaving the share's lists with nothing of use.
void take_share(SourceRun& run, LogText& log, FrontEndResult& result) {
    log.append(run.log.text());
    auto move_all = [](std::vector<std::string>& from, std::vector<std::string>& to) {
        to.insert(to.end(), std::make_move_iterator(from.begin()),
                  std::make_move_iterator(from.end()));
    };
    move_all(run.result.problems, result.problems);
    move_all(run.result.warnings, result.warnings);
    result.engine_runs += run.result.engine_runs;
}

// The files of a folder source to run, in list_folder's order (by name). Sub-folders, and
// files that hold no interchange when `interchange` says so, are skipped
// with one log line each; a skipped entry is no failure.
std::vector<std::string> folder_sources(const std::string& folder, const std::string& separator,
                                        const std::function<bool(const std::string&)>& interchange,
                                        LogText& log) {
    std::vector<std::string> paths;
    for (const FolderEntry& entry : list_folder(folder, separator)) {
        std::string path = folder + separator + entry.name;
        if (entry.kind == FolderEntry::kFolder) {
            log.timed(" - Sub-Folder Skipped : " + path);
        } else if (entry.kind != FolderEntry::kFile) {
            log.timed(" - Not a File, Skipped : " + path);
        } else if (!interchange(path)) {
            log.timed(" - Not an Interchange, Skipped : " + path);
        } else {
            // The position in this list becomes the source's index in run_sources and, for a
            // database run, its write turn. Changing the order here therefore changes the order of
            // log and rows.
            paths.push_back(std::move(path));
        }
    }
    return paths;
}

// A named schema that is missing, or defines no table, stops the run before
// any source is read: no record could be written.
bool schema_usable(const std::string& schema, LogText& log, FrontEndResult& result) {
    // No schema named is not an error at this point; only a named one is checked.
    if (schema.empty()) return true;
    std::string why;
    // The second test looks at the first table only and treats an empty name there as "no table".
    // It expects the schema reader to return at least one entry, even for a schema that defines
    // nothing.
    if (!file_exists(schema))
        why = "the file does not exist";
    else if (CTLD48400AD(schema).front().name.empty())
        why = "it defines no table (no TABLE= line with a name)";
    else
        return true;
    log.problem(" - Schema Missing or Unreadable : " + schema + " : " + why, result);
    return false;
}

// An empty type and source in a call that may show a dialog: the one case
// the parse log's " - Parameter 1 and 2 are empty" line describes.
bool starts_user_interface(const FrontEndCall& call) {
    // Values of blanks count as empty. Mode 3 with a type and source given still opens the dialog,
    // but is not this case and gets no such log line.
    return call.mode != 0 && trim(call.type).empty() && trim(call.source).empty();
}

std::string file_name_of(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// `name` with its extension (if any) replaced by "." + `extension`.
std::string with_extension(const std::string& name, const std::string& extension) {
    // A dot before the last slash belongs to a folder name and is ignored: "/in.d/file" with "csv"
    // becomes "/in.d/file.csv". Otherwise only the part after the last dot goes, so "a.b.x12"
    // becomes "a.b.csv".
    size_t slash = name.find_last_of('/');
    size_t dot = name.find_last_of('.');
    std::string stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                           ? name
                           : name.substr(0, dot);
    return stem + "." + extension;
}

bool has_extension(const std::string& path) {
    std::string name = file_name_of(path);
    size_t dot = name.find_last_of('.');
    // A leading dot alone does not count, so ".profile" has no extension while "out.csv" has one.
    // CTLD48403 uses this to tell a file it may create from a folder that does not exist.
    return dot != std::string::npos && dot > 0;
}

std::string lower(std::string s) {
    // The cast to unsigned char is required: std::tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Header lines of the conversion front-end describing the machine.
void conversion_header(const FrontEndCall& call, LogText& log) {
    // Either system call may fail without stopping the run: the header then shows blanks for the
    // machine and system, or zeros for the memory.
    utsname u{};
    bool have_uname = ::uname(&u) == 0;
    struct sysinfo info {};
    bool have_info = ::sysinfo(&info) == 0;
    // sysinfo counts memory in units of mem_unit bytes. The cast comes before the multiplication
    // so that the product is computed in the wide type.
    unsigned long long total =
        have_info ? static_cast<unsigned long long>(info.totalram) * info.mem_unit : 0;
    unsigned long long free =
        have_info ? static_cast<unsigned long long>(info.freeram) * info.mem_unit : 0;
    log.line("Velt Software Model " + call.product_id + " X12 Parser Log");
    log.line("Tessaline Parser ");
    log.line("Started " + date_mdy() + "  " + time_hms());
    log.line(kDashes32);
    log.line("   Parser Version Number : " + std::string(kVersionText));
    log.line("      Sub Version Number : " + std::string(kVersionText));
    log.line("       Current Directory : " + current_folder_of(call));
    log.line("           Current Drive : /");
    log.line("                CPU type : " + std::string(have_uname ? u.machine : ""));
    log.line("         Hardware memory : " + std::to_string(total / (1024 * 1024)) + " megs");
    // The test of `total` avoids a division by zero after a failed sysinfo call. With 4 of 16 GB
    // free the line shows 25 %.
    log.line("   Free System resources : " + std::to_string(total ? free * 100 / total : 0) + " %");
    log.line("        GDI    resources : ");
    log.line("        User   resources : ");
#if defined(__VERSION__)
    log.line("        Compiler version : " + std::string(__VERSION__));
#else
    log.line("        Compiler version : ");
#endif
    log.line("        Operating System : " +
             (have_uname ? std::string(u.sysname) + " " + u.release : std::string()));
    log.line(kDashes32);
}

struct Conversion {
    const char* log_line;
    const char* not_created;
};

// Log lines of a parse type; nullptr for a type the front-end does not know.
const Conversion* conversion_of(const std::string& type) {
    // Static, because the function returns a pointer into this table that must outlive the call.
    // For the same reason the loop binds its elements by reference. Letter case is ignored in the
    // comparison. "X12,ODBC" has no entry, so the conversion front-end reports it as unknown.
    static const std::pair<const char*, Conversion> kTypes[] = {
        {"X12,CSV", {" - Parse X12 to CSV.", " - CSV Not Created "}},
        {"X12,XML", {" - Parse X12 to XML.", " - XML Not Created "}},
        {"CSV,X12", {" - Parse CSV to X12.", " - X12 file Not Created "}},
        {"XML,X12", {" - Parse XML to X12.", " - X12 file Not Created "}},
        {"XML,HL7", {" - Parse XML to HL7.", " - HL7 file Not Created "}},
        {"CSV,HL7", {" - Parse CSV to HL7.", " - HL7 file Not Created "}},
        {"HL7,CSV", {" - Parse HL7 to CSV.", " - HL7 file Not Created "}},
        {"HL7,XML", {" - Parse HL7 to XML.", " - HL7 file Not Created "}},
    };
    for (const auto& [name, conversion] : kTypes)
        if (iequals(type, name)) return &conversion;
    return nullptr;
}

}  // namespace

std::string outcome_message(const FrontEndResult& result) {
    if (result.ok()) return "Parse Complete. The log is in parse.log.";
    std::string text = "The parse reported problems (see parse.log):\n";
    // Limits the text to eight problems to keep the message short; 11 problems give eight lines
    // and "... and 3 more".
    const size_t shown = std::min<size_t>(result.problems.size(), 8);
    for (size_t i = 0; i < shown; ++i) text += result.problems[i] + "\n";
    if (result.problems.size() > shown)
        text += "... and " + std::to_string(result.problems.size() - shown) + " more\n";
    return text;
}

// Replaces the whole set. A dialog left empty in it makes its routine go on without one, just as
// in mode 0.
void set_front_end_dialogs(FrontEndDialogs dialogs) {
    installed_dialogs() = std::move(dialogs);
}

// A dialog that returns false clears the type, and that is how CTLD48503 learns not to run: it
// starts the engine for "X12,ODBC" alone. Without a dialog the request is completed by
// begin_database_parse, which sets the type, so then only the source can still be missing.
void CTLD48501(ParseRequest& request, std::string& schema_path, int mode) {
    if (mode != 0 && installed_dialogs().database_parser) {
        if (!installed_dialogs().database_parser(request, schema_path)) request.type.clear();
    } else {
        begin_database_parse(request, schema_path);
    }
    if (trim(request.type).empty()) platform::ui().message("Parser Output Type Required.");
    if (trim(request.source).empty()) platform::ui().message("Source File or Folder Required.");
}

// Puts the schema in front of the existing options: schema "/s/a.sch" with options "DEBUG" gives
// "SCHEMA=/s/a.sch,DEBUG". CTLD48503 reads the schema back from this text.
void begin_database_parse(ParseRequest& request, const std::string& schema_path) {
    request.type = "X12,ODBC";
    std::string options = "SCHEMA=" + schema_path;
    if (!trim(request.options).empty()) options += "," + request.options;
    request.options = options;
}

// Unlike the database routine, this one fills in nothing when no dialog is available. A type still
// empty on return, also after a refused dialog, makes CTLD48403 log the missing parameter and skip
// the conversion.
void CTLD48401(ParseRequest& request, int mode) {
    if (mode != 0 && installed_dialogs().conversion_parser) {
        if (!installed_dialogs().conversion_parser(request)) request.type.clear();
    }
    if (trim(request.type).empty()) platform::ui().message("Parser Output Type Required.");
    if (trim(request.source).empty()) platform::ui().message("Source File or Folder Required.");
}

// First of two steps: this sets the source format as the whole type, and CTLD48402 then appends
// the target. Calling it again starts the choice over.
void CTLD48404(ParseRequest& request, const std::string& chosen_format) {
    request.type = chosen_format;
}

// Needs the bare format set by CTLD48404. "X12" with "CSV" becomes "X12,CSV"; any other format
// gets X12 as its target whatever was chosen, so "CSV" becomes "CSV,X12". A second call without a
// new format would append a third part, which conversion_of does not know.
void CTLD48402(ParseRequest& request, const std::string& chosen_output) {
    if (request.type == "X12")
        request.type += "," + chosen_output;
    else
        request.type += ",X12";
}

// Database front-end: completes the request, checks source and schema, then runs one file directly
// or a folder's interchanges in turn or in parallel. The log is written on every path through the
// function, also when nothing was parsed.
FrontEndResult CTLD48503(const FrontEndCall& call) {
    FrontEndResult result;
    LogText log;
    log.line("Velt Software Model " + call.product_id + " X12 Database Parser Log");
    log.line("Started " + date_mdy() + "  " + time_hms());
    log.line("Parser Version Number : " + std::string(kVersionText));
    log.line("   Sub Version Number : " + std::string(kVersionText));
    log.line("");

    // A working copy, since the dialog routine may change type, source and options while the call
    // itself is const.
    ParseRequest request{call.type, call.source, call.destination, call.options, ""};
    std::string schema = call.schema_path;
    // The dialog routine runs in mode 3, and whenever the type or source is
    // missing (in mode 0 it then shows nothing and only completes the request).
    bool missing = trim(call.type).empty() || trim(call.source).empty();
    if (call.mode == 3 || missing) {
        if (starts_user_interface(call))
            log.timed(" - Parameter 1 and 2 are empty. Start User Interface ");
        CTLD48501(request, schema, call.mode);
    }

    FrontEndOptions options;
    // The comparison is exact, including letter case. With any other type, such as one cleared by
    // a refused dialog, control goes straight to writing the log.
    if (request.type == "X12,ODBC") {
        SourceKind kind = classify_source(request.source, log, result);
        options = read_options(request.options, false, log);
        // Once a call has asked for the map log, later calls keep it as well. That also makes
        // their folder runs serial, because of the job choice below.
        if (options.map_log) sticky_map_log = true;
        options.map_log = options.map_log || sticky_map_log;
        // A SCHEMA= option wins over the schema path from the call or the dialog.
        std::string option_schema = option_value(request.options, "SCHEMA=");
        if (!option_schema.empty()) schema = option_schema;

        EngineSettings settings = engine_settings(options, call);
        settings.schema_path = schema;
        // Nothing runs without a source, or without tables to receive its records.
        const bool runs = kind != SourceKind::kNone && schema_usable(schema, log, result);
        // The source is tested before the schema, so a missing source is reported without a second
        // problem about the schema. A single file goes to the engine as it is; the interchange
        // test applies to folders only.
        if (runs && kind == SourceKind::kFile) {
            run_engine(request, settings, log, result);
        } else if (runs && kind == SourceKind::kFolder) {
            auto interchange = [](const std::string& path) {
                return x12::read_interchange_head(path).meant_as_interchange();
            };
            const std::vector<std::string> paths =
                folder_sources(request.source, call.separator, interchange, log);
            // The debug and map logs are files of fixed names: one source at a time.
            const int jobs =
                options.debug || options.map_log ? 1 : folder_jobs(call, paths.size());
            if (jobs <= 1) {
                for (const std::string& path : paths) {
                    // Cancel is looked at between sources here, so those not yet begun are left
                    // out while the shares already logged remain.
                    if (platform::ui().progress_cancelled()) break;
                    ParseRequest one = request;
                    one.source = path;
                    run_engine(one, settings, log, result);
                }
            } else {
                // Parsed at the same time, each source with its own connections
                // and transactions; the rows land in the sources' order.
                WriteTurns turns;
                // run_sources joins its threads before returning, so `turns`, `paths` and
                // `settings` can be captured by reference.
                run_sources(
                    paths.size(), jobs,
                    [&](size_t i, SourceRun& run, const std::atomic<bool>& stop) {
                        ParseRequest one = request;
                        one.source = paths[i];
                        // Each source needs its own settings, because the turn number differs. The
                        // turn equals the index in `paths`, which ties the write order to the log
                        // order.
                        EngineSettings own = settings;
                        own.progress_mode = 1;
                        own.write_turns = &turns;
                        own.turn = static_cast<int>(i);
                        own.stop = &stop;
                        run_engine(one, own, run.log, run.result);
                        // Passed whatever the engine reported, so that a source with problems or
                        // without rows still hands the turn on to the next one.
                        turns.pass(static_cast<int>(i));
                    },
                    [&](SourceRun& run) { take_share(run, log, result); });
            }
        }
    }
    // The file has to be written before the text is moved into the result, as the move gives up
    // the log's contents.
    write_parse_log(log, parse_log_path(call, options), result);
    result.log = std::move(log.text());
    return result;
}

// Conversion front-end: completes the request, works out where the output goes, then converts one
// file or each interchange of a folder. Unlike the database run it may ask before replacing files,
// and it adds the debug log to the end of the parse log.
FrontEndResult CTLD48403(const FrontEndCall& call) {
    FrontEndResult result;
    LogText log;
    std::string debug_log = in_folder(call, "debug.log");
    // Removes the debug log of an earlier run, so that whatever is appended at the end comes from
    // this one.
    std::remove(debug_log.c_str());
    conversion_header(call, log);

    ParseRequest request{call.type, call.source, call.destination, call.options, ""};
    bool missing = trim(call.type).empty() || trim(call.source).empty();
    if (call.mode == 3 || missing) {
        if (starts_user_interface(call)) {
            log.timed(" - Parameter 1 and 2 are empty. Start User Interface ");
            // The options are not read yet, so the question concerns the default parse.log, not a
            // file named by PARSELOG=. Its text is taken into memory now, before this run's log is
            // written.
            std::string old_log = in_folder(call, "parse.log");
            if (file_exists(old_log) &&
                platform::ui().ask_yes_no("There is already a Parse.log. Add to it?",
                                          "Merge Parse Log?", false))
                log.append(CTL48400X(old_log));
        }
        CTLD48401(request, call.mode);
    }

    FrontEndOptions options;
    if (trim(request.type).empty()) {
        log.timed(" - Parameter 1 empty. ");
    } else if (trim(request.source).empty()) {
        log.timed(" - Parameter 2 empty.");
    } else {
        // Read from the request and not from the call, because the dialog may have changed the
        // options.
        options = read_options(request.options, true, log);
        SourceKind kind = classify_source(request.source, log, result);

        // The destination: an existing file or folder, a file to create, or a
        // folder that does not exist. An empty one means the current folder.
        std::string destination = request.destination_parameter;
        if (trim(destination).empty()) destination = current_folder_of(call);
        bool destination_is_file = false;
        bool destination_usable = true;
        // What exists is tested first, and the extension decides only for a path that does not. So
        // a new "/out/all.csv" is a file to create, while a missing "/out/new" is a problem and
        // stops the conversion.
        if (file_exists(destination)) {
            log.timed(" - The destination file exists.");
            log.timed(" - File : " + destination);
            destination_is_file = true;
        } else if (folder_exists(destination)) {
            log.timed(" - Destination Folder exists.");
            log.timed(" - Destination : " + destination);
        } else if (has_extension(destination)) {
            log.timed(" - The Destination File to Create.");
            destination_is_file = true;
        } else {
            log.problem(" - The Destination Folder does Not exist.", result);
            destination_usable = false;
        }
        log.timed(" - Type Paramter : " + request.type);
        log.timed(" - Source Parameter : " + request.source);
        log.timed(" - Destination Parameter : " + request.destination_parameter);
        log.timed(" - Options Paramter : " + request.options);
        log.timed(" - Destination Control : " + std::to_string(static_cast<int>(kind)));

        const Conversion* conversion = conversion_of(request.type);
        // Lower-cased because output_name uses it as the file extension.
        std::string output_type = lower(request.output_format());
        std::string destination_folder = destination;
        // Strips trailing separators, so "/out//" becomes "/out" and output_name does not double
        // them. The size test keeps a lone "/" intact.
        while (destination_folder.size() > 1 && destination_folder.ends_with(call.separator))
            destination_folder.pop_back();
        if (destination_is_file) {
            size_t slash = destination.find_last_of('/');
            destination_folder =
                slash == std::string::npos ? current_folder_of(call) : destination.substr(0, slash);
        }
        // OUTFILE comes first, then a destination file, provided the source is a single file too;
        // otherwise the name is built from the source's. With target "csv", "a.x12" becomes
        // "a.csv"; RE alone keeps "a.x12", and CE together with RE gives "a.csv" again. A folder
        // source with a file as destination writes into that file's folder.
        auto output_name = [&](const std::string& source) {
            if (!options.out_file.empty()) return in_folder(call, options.out_file);
            if (destination_is_file && kind == SourceKind::kFile) return destination;
            std::string name = file_name_of(source);
            if (!options.retain_extension) name = with_extension(name, output_type);
            if (options.convert_extension) name = with_extension(name, output_type);
            return destination_folder + call.separator + name;
        };
        EngineSettings settings = engine_settings(options, call);
        settings.rename_folder = destination_folder;

        auto convert = [&](const std::string& source, const std::string& output,
                           const EngineSettings& file_settings, LogText& file_log,
                           FrontEndResult& file_result) {
            if (conversion) file_log.timed(conversion->log_line);
            std::error_code ec;
            // Compares the files themselves, so a link or another spelling of the same path is
            // recognised. The error_code form returns false when the output does not exist yet,
            // instead of throwing.
            if (std::filesystem::equivalent(source, output, ec)) {
                // Writing the output would destroy the source while it is read.
                file_log.problem(" - Output would replace the Source : " + output, file_result);
                file_log.line("");
                return;
            }
            // Reached with an existing output mainly for single files and for OUTFILE; in other
            // folder runs convert_one has already returned unless MF is set. A "no" is logged but
            // is not a problem in the result.
            if (file_exists(output) && !options.overwrite && !options.merge &&
                !platform::ui().ask_yes_no(output + " already exists. Overwrite it?",
                                           "Overwite File?", false)) {
                if (conversion) file_log.timed(conversion->not_created);
                file_log.line("");
                return;
            }
            ParseRequest one = request;
            one.source = source;
            one.destination_file = output;
            run_engine(one, file_settings, file_log, file_result);
            file_log.line("");
        };

        // An unusable destination was reported when it was classified, so only the unknown type is
        // added here. Both may be reported in one run.
        if (!destination_usable || !conversion) {
            if (!conversion) log.problem(" - Parse type not known : " + request.type, result);
        } else if (kind == SourceKind::kFile) {
            std::string output = output_name(request.source);
            // Concerns a destination given as an existing file: without OW it is left alone, even
            // with MF. If the destination is a folder, an existing output is dealt with in convert
            // instead.
            if (file_exists(request.destination_parameter) && !options.overwrite) {
                log.timed(" - File Exists : " + request.destination_parameter);
            } else {
                log.timed(" - Reading File : " + request.source);
                log.timed(" - Writing File : " + output);
                convert(request.source, output, settings, log, result);
            }
        } else if (kind == SourceKind::kFolder) {
            // All sources share the OUTFILE, so it is erased once, before the first of them.
            // Erasing it for each source would remove what the earlier ones wrote, which is why
            // convert_one leaves it alone.
            if (!options.out_file.empty() && options.overwrite) {
                std::string out = in_folder(call, options.out_file);
                if (file_exists(out) && std::remove(out.c_str()) == 0)
                    log.timed(" -  Erased : " + out);
            }
            // Only files that begin with "ISA" are converted.
            const std::vector<std::string> sources =
                folder_sources(request.source, call.separator, x12::CTL39400AK, log);
            auto convert_one = [&](const std::string& source, const EngineSettings& file_settings,
                                   LogText& file_log, FrontEndResult& file_result) {
                std::string output = output_name(source);
                if (options.out_file.empty() && options.overwrite && file_exists(output) &&
                    std::remove(output.c_str()) == 0)
                    file_log.timed(" -  Erased : " + output);
                // Tested after the erasing above, so an output that could not be removed counts as
                // existing, and its source is skipped unless MF is set.
                if (options.out_file.empty() && file_exists(output) && !options.merge) {
                    file_log.timed(" - File Exists : " + output);
                    return;
                }
                file_log.timed(" - Reading File : " + source);
                file_log.timed(" - Writing File : " + output);
                convert(source, output, file_settings, file_log, file_result);
            };
            // Sources run at the same time only when no output is another
            // source's output or a source itself, and no fixed-name log is kept.
            std::set<std::string> paths(sources.begin(), sources.end());
            bool apart = options.out_file.empty() && !options.debug && !options.map_log;
            // Starting from the source paths, each output is inserted, and the first one already
            // present ends the loop with `apart` false. "a.x12" and "a.edi" both lead to "a.csv",
            // so such a folder is converted one file at a time.
            for (size_t i = 0; apart && i < sources.size(); ++i)
                apart = paths.insert(output_name(sources[i])).second;
            const int jobs = apart ? folder_jobs(call, sources.size()) : 1;
            if (jobs <= 1) {
                for (const std::string& source : sources) {
                    if (platform::ui().progress_cancelled()) break;
                    convert_one(source, settings, log, result);
                }
            } else {
                run_sources(
                    sources.size(), jobs,
                    [&](size_t i, SourceRun& run, const std::atomic<bool>& stop) {
                        // No write turns are needed as in the database run, because each source
                        // here has an output path of its own.
                        EngineSettings own = settings;
                        own.progress_mode = 1;
                        own.stop = &stop;
                        convert_one(sources[i], own, run.log, run.result);
                    },
                    [&](SourceRun& run) { take_share(run, log, result); });
            }
        }
    }

    log.line(kDashes32);
    log.line("");
    log.line("Parse Ended   " + date_mdy() + "  " + time_hms());
    // Read after all conversions have ended, and placed after the "Parse Ended" line. A run that
    // left no debug log adds nothing.
    if (file_exists(debug_log)) log.append(CTL48400X(debug_log));
    write_parse_log(log, parse_log_path(call, options), result);
    result.log = std::move(log.text());
    return result;
}

}  // namespace zk
