// zk_bench: throughput and peak memory of the reader and of every output of
// the parser engine on one X12 file, each measured in its own child process,
// printed as one table with each figure also as a ratio to a read + memchr
// baseline taken in the same run.
#include <sys/utsname.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "bench/measure.h"
#include "common/files.h"
#include "platform/files.h"
#include "common/text.h"
#include "mapgen/mapgen.h"
#include "parser/map.h"
#include "x12/reader.h"

#ifndef ZK_BENCH_BUILD
// The build may define this as a string literal; it appears only in the report heading. Without a
// definition the heading reads "unknown build".
#define ZK_BENCH_BUILD "unknown"
#endif

namespace {

using zk::bench::Figures;
using zk::bench::Measurement;
using zk::bench::Work;

// Printed to stdout by --help and to stderr after a usage error. The defaults it states (three
// repeats, one above 200 MB) are set separately in main, so a change there has to be made here
// too.
constexpr const char* kUsage =
    "usage: zk_bench FILE|FOLDER [--repeat N] [--only KEYS] [--work DIR] [--keep] [--lookup]\n"
    "                [--smoke]\n"
    "  FILE      an 837P, 837I or 835 interchange (zk_bench_generate writes them)\n"
    "  FOLDER    interchanges of one transaction for the folder rows (keys folder-dbf,\n"
    "            folder-sqlite: the database parser with --jobs 1 and --jobs 2)\n"
    "  --repeat  runs per measurement, the fastest counts (default 3; 1 above 200 MB)\n"
    "  --only    comma-separated keys: split,csv,csv-sl,csv-ml,xml,xml-sl,xml-ml,dbf-ntx,\n"
    "            dbf-cdx,dbf-sl,dbf-ml,sqlite,sqlite-sl,sqlite-ml,postgres (the baseline always\n"
    "            runs; postgres by default only with ZK_PG_CONNECTION set)\n"
    "  --work    folder for maps, schemas and outputs (default: a new folder in $TMPDIR)\n"
    "  --keep    keep the outputs and the work folder\n"
    "  --lookup  tables look each key up before adding (OPTIONS=LOOKUP) instead of ADD\n"
    "  --smoke   every output once, and the line tables once (DBF with ML), no warm-up\n"
    "            or repeats; exit 1 unless every output was produced\n";

// The smoke run: each output once, and the per-service-line table once ("ML"
// writes line rows as "SL" does, after expanding the map).
constexpr const char* kSmokeKeys = "split,csv,xml,dbf-ntx,dbf-cdx,dbf-ml,sqlite";

// Decimal megabyte, used for rates and sizes in the table. The memory limit below counts in units
// of 1,024 bytes instead, so the two must not be mixed.
constexpr double kMega = 1e6;
// Equals 65,536 KB, the unit of the measured peak RSS.
constexpr long long kMemorySlackKb = 64 * 1024;  // a parse may use source size + 64 MB

// The tables the benchmark loads, per transaction: a whole-record table and a
// per-service-line table (the line-1 columns take line n with "SL" and "ML").
// Column names are the map's field names; their first ten characters differ,
// since DBF keeps only ten.
struct Columns {
    // For the 837s these are the claim columns plus the line columns numbered 01 to 10, so one
    // record carries up to ten service lines side by side.
    std::vector<std::string> record;
    // For the 837s these are the claim columns plus the line columns numbered 01 alone.
    std::vector<std::string> line;
};

// Appends every stem once per line number, line by line: stems PROC and AMT with two lines give
// PROC01, AMT01, PROC02, AMT02. The list is taken by value, so a caller can extend the same claim
// columns twice with different line counts.
std::vector<std::string> with_lines(std::vector<std::string> columns,
                                    const std::vector<std::string>& line_stems, int lines) {
    for (int n = 1; n <= lines; ++n) {
        std::string suffix = n < 10 ? "0" : "";
        suffix += std::to_string(n);
        for (const std::string& stem : line_stems) columns.push_back(stem + suffix);
    }
    return columns;
}

// Returns the column lists for the transaction names set by choose_map; any name other than 837I
// and 835 gets the 837P lists. main passes both lists through column_problem before use, so a name
// added here that breaks a rule stops the program before anything is measured.
Columns columns_of(const std::string& transaction) {
    if (transaction == "837I") {
        // Several of these differ only at the tenth character, such as ADMISSIOND, ADMISSIONT and
        // ADMISSIONS once cut for DBF. Check a new name against that cut, not against its full
        // spelling.
        const std::vector<std::string> claim = {"CLAIMID",
                                                "CLAIMAMT",
                                                "SUBID",
                                                "SUBLNAME",
                                                "SUBFNAME",
                                                "SUBCITY",
                                                "SUBST",
                                                "SUBZIP",
                                                "SUBSEX",
                                                "SUBDOB",
                                                "PAYERID",
                                                "PAYERNAME",
                                                "STATEMENTDATE",
                                                "ADMISSIONDATETIME",
                                                "ADMISSIONTYPE",
                                                "ADMISSIONSOURCE",
                                                "PATIENTSTATUS",
                                                "MEDICALRECORDNUMBER",
                                                "FACILITYCODEVALUE",
                                                "PRINCIPALDX",
                                                "ADMITDX",
                                                "OTHERDX01",
                                                "OTHERDX02",
                                                "OTHERDX03",
                                                "ATTENDINGID",
                                                "ATTENDINGLNAME",
                                                "BILLINGPROVIDERID",
                                                "SUBMITTERID",
                                                "TRANSACTIONDATE"};
        // IREVCODE is the longest stem that can work here: its eight characters and two digits
        // fill the ten that DBF keeps, so IREVCODE01 and IREVCODE10 stay distinct.
        const std::vector<std::string> line = {"IREVCODE", "IPROC", "IAMT", "IQTY", "IDOS"};
        // 29 claim columns and 5 stems give 79 columns in the record table (29 + 5 x 10) and 34 in
        // the line table (29 + 5).
        return {with_lines(claim, line, 10), with_lines(claim, line, 1)};
    }
    if (transaction == "835") {
        // Every 835 line field has the same first ten characters on every
        // line, so both tables take line 1 only.
        const std::vector<std::string> claim = {"CLAIMID",
                                                "PATORDER",
                                                "CLAIMTOTALCHARGE",
                                                "PATIENTRESPONSIBILITY",
                                                "FILINGINDICATO",
                                                "PAYERCLAIMCODE",
                                                "CLAIMFREQ",
                                                "PATID",
                                                "PATLNAME",
                                                "PATFNAME",
                                                "SUBID",
                                                "SPROVID",
                                                "SPROVLNAME",
                                                "CLMDATEREC",
                                                "CLMSTATESTART",
                                                "CLMSTATEEND",
                                                "CLMADJCODE1PR",
                                                "CLMADJAMT1PR",
                                                "GROUPPOLICYNUMBER",
                                                "MOAREMARK1",
                                                "PAYERNAME",
                                                "PAYEEID",
                                                "PAYEENAME",
                                                "TRANSACTIONAMOUNT",
                                                "TRACEREFID",
                                                "PROCEDURE01",
                                                "PROCBILLEDAMT01",
                                                "PROCPAYAMT01",
                                                "DATEOFSERVICE01",
                                                "PROCUNITSPAID01",
                                                "PROCALLOWEDAMT01",
                                                "PROCCTLNUMBER01",
                                                "PROCADJAMT1CO01",
                                                "PROCREMARKCODE01"};
        // A second line would fail column_problem: PROCBILLEDAMT01 and PROCBILLEDAMT02 are both
        // cut to PROCBILLED.
        return {claim, claim};
    }
    const std::vector<std::string> claim = {"CLAIMID",
                                            "CLAIMAMT",
                                            "SUBID",
                                            "SUBLNAME",
                                            "SUBFNAME",
                                            "SUBADDR1",
                                            "SUBCITY",
                                            "SUBST",
                                            "SUBZIP",
                                            "SUBSEX",
                                            "SUBDOB",
                                            "PAYERID",
                                            "PAYERNAME",
                                            "PATLNAME",
                                            "PATFNAME",
                                            "FACILITYCODEVALUE",
                                            "CLAIMNUMBER",
                                            "PRIORAUTH",
                                            "DX1",
                                            "DX2",
                                            "DX3",
                                            "DX4",
                                            "DX5",
                                            "REFERRINGID",
                                            "RENDERINGID",
                                            "RENDERINGLNAME",
                                            "SERVICEFACILITYNAME",
                                            "BILLINGPROVIDERID",
                                            "SUBMITTERID",
                                            "TRANSACTIONDATE"};
    const std::vector<std::string> line = {"PROC", "MODA", "AMT", "QTY", "DOS"};
    // 30 claim columns and 5 stems give 80 columns in the record table and 35 in the line table.
    return {with_lines(claim, line, 10), with_lines(claim, line, 1)};
}

// Every column must be a field of the map, and unique in its first ten
// characters; returns the first column that is not.
std::string column_problem(const zk::Map& map, const std::vector<std::string>& columns) {
    // Holds the shortened names seen so far, not the full ones, because two different fields may
    // still collide in a DBF table.
    std::set<std::string> seen;
    for (const std::string& column : columns) {
        // find_field reports an unknown name with a negative index. This test comes first, so a
        // misspelled column is reported as missing from the map even if it also collides.
        if (map.find_field(column) < 0) return column + " is not a field of " + map.path;
        // insert reports false when the prefix is already in the set. Names shorter than ten
        // characters are compared whole.
        if (!seen.insert(column.substr(0, 10)).second)
            return column + " repeats the first ten characters of another column";
    }
    // An empty text means that the whole list passed; the caller tests for that.
    return {};
}

// The map of a file: by its implementation-guide code, else by its
// transaction set identifier.
struct MapChoice {
    std::string transaction;  // "837P", "837I", "835"
    std::string map_file;     // a default map name of the mapping tool
};

// Fills choice and returns true, or returns false with choice untouched when neither the guide
// code nor the set identifier is recognised. main then refuses the source.
bool choose_map(const std::string& path, MapChoice& choice) {
    const std::string guide = zk::x12::CTL48400K(path, false);
    const std::string set = zk::x12::transaction_probe(path);
    // This has to be tested before the 837P branch: both kinds of claim share the set identifier
    // 837, so an institutional file would otherwise be taken as professional.
    if (guide.find("X223") != std::string::npos) {
        choice = {"837I", "005010X223A2.cfg"};
    } else if (guide.find("X221") != std::string::npos || set == "835") {
        // The set identifier alone is enough for an 835, which has one map here.
        choice = {"835", "005010X221.cfg"};
    } else if (guide.find("X222") != std::string::npos || set == "837") {
        // An 837 whose guide code is none of those tested lands here and is treated as 837P.
        choice = {"837P", "005010X222A2.cfg"};
    } else {
        return false;
    }
    return true;
}

// Takes the text after the colon of the first "model name" line. Where /proc/cpuinfo has no such
// line, as on some processor architectures, the machine type from uname is used, for example
// "aarch64".
std::string cpu_model() {
    // The views made by split_lines point into this string, so it has to live as long as the loop.
    std::string text = zk::CTL48400X("/proc/cpuinfo");
    for (std::string_view line : zk::split_lines(text)) {
        if (zk::istarts_with(line, "model name")) {
            std::size_t colon = line.find(':');
            if (colon != std::string_view::npos)
                return std::string(zk::trim(line.substr(colon + 1)));
        }
    }
    utsname u{};
    return ::uname(&u) == 0 ? u.machine : "unknown";
}

std::string load_average() {
    double load[3] = {0, 0, 0};
    // getloadavg returns how many of the three averages it filled in, or -1 on failure; anything
    // short of three is reported as unknown instead of printing zeros as if they were measured.
    if (::getloadavg(load, 3) != 3) return "unknown";
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %.2f %.2f", load[0], load[1], load[2]);
    return text;
}

// Local time with its zone abbreviation, such as "2030-01-31 09:05 UTC".
std::string now_text() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M %Z", &tm);
    return text;
}

// Formats with the given number of decimals, rounded by printf: fixed(2.346, 2) gives "2.35".
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// 1234567 as "1,234,567".
std::string grouped(long long n) {
    std::string digits = std::to_string(n < 0 ? -n : n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For 1234567 that
        // is before index 1 (six left) and index 4 (three left). The i > 0 test keeps 123456 from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return (n < 0 ? "-" : "") + text;
}

// One chosen measurement with the figures kept from its repeats: those of the fastest run, but
// with the highest peak memory seen in any of them. After a failed run the figures are those of
// the failure.
struct Row {
    Measurement m;
    Figures f;
};

// A parse of one file, held to the memory target.
bool is_parse(Work work) {
    // The baseline and splitting are left out because they produce no parser output, and folder
    // rows because their source is several files.
    return work != Work::kBaseline && work != Work::kSplit && !zk::bench::is_folder(work);
}

// Folder rows with more than one job are held to 1.7 times the speed of the
// same work with one job, and to the same table contents.
constexpr double kFolderSpeedUp = 1.7;

// The targets a measurement is held to, as "ok" or "MISS: ...".
std::string verdict(const Row& row, const std::vector<Row>& rows, double baseline_rate,
                    double rate, long long source_bytes, const std::string& transaction) {
    // A failed run has no meaningful figures, so no target is checked. Other results are "no
    // --jobs 1 row", "-" when no target applies, "ok", or MISS followed by each missed target.
    if (!row.f.ok) return "FAILED";
    std::vector<std::string> misses;
    // Names the targets that applied. Only its being empty matters in the end: that separates "-"
    // from "ok". A new check must therefore add to this list as well as to misses.
    std::vector<std::string> held;
    const Work work = row.m.work;
    if (zk::bench::is_folder(work) && row.m.jobs > 1) {
        // The comparison needs a successful one-job row of the same work in this run. The pointer
        // refers into rows, which must not change while it is in use.
        const Row* single = nullptr;
        for (const Row& other : rows)
            if (other.m.work == work && other.m.jobs == 1 && other.f.ok) single = &other;
        if (!single) return "no --jobs 1 row";
        held.push_back("same contents");
        // Digest and row count must both agree, so a faster folder run that loses or alters
        // records is still a miss.
        if (single->f.digest != row.f.digest || single->f.rows != row.f.rows)
            misses.push_back("contents differ from --jobs 1");
        held.push_back(">=1.7x --jobs 1");
        // Multiplying avoids dividing by a zero time. With 10 s for one job, 6 s is a miss (6 x
        // 1.7 = 10.2) and 5.8 s passes (9.86). The printed ratio does divide, so its divisor has a
        // tiny lower bound.
        if (row.f.seconds * kFolderSpeedUp > single->f.seconds)
            misses.push_back("<1.7x --jobs 1 (" +
                             fixed(single->f.seconds / std::max(row.f.seconds, 1e-9), 2) + "x)");
    }
    // The CSV, XML and DBF speed targets hold for rows without extra options; those with options
    // are exempt from them.
    const bool plain = row.m.options.empty();
    if (work == Work::kSplit) {
        held.push_back(">=50% of baseline");
        if (rate < 0.5 * baseline_rate) misses.push_back("<50% of baseline");
    }
    // The CSV and XML rates are a target for 837P alone; for other transactions these rows are
    // held to the memory limit.
    if ((work == Work::kCsv || work == Work::kXml) && plain && transaction == "837P") {
        held.push_back(">=150 MB/s");
        if (rate < 150) misses.push_back("<150 MB/s");
    }
    if ((work == Work::kDbfNtx || work == Work::kDbfCdx) && plain) {
        held.push_back(">=100 MB/s");
        if (rate < 100) misses.push_back("<100 MB/s");
    }
    // Unlike the CSV and DBF checks, this applies whatever options the row has. It counts table
    // rows, not source bytes: 120,000 rows in 2 s is 60,000 rows/s and passes. A time of zero
    // counts as zero rows/s.
    if (work == Work::kSqlite) {
        held.push_back(">=50,000 rows/s");
        const double rows_per_second = row.f.seconds > 0 ? row.f.rows / row.f.seconds : 0;
        if (rows_per_second < 50'000) misses.push_back("<50,000 rows/s");
    }
    if (work == Work::kPostgres) {
        held.push_back(">=30,000 rows/s");
        const double rows_per_second = row.f.seconds > 0 ? row.f.rows / row.f.seconds : 0;
        if (rows_per_second < 30'000) misses.push_back("<30,000 rows/s");
    }
    if (is_parse(work)) {
        held.push_back("RSS<=src+64MB");
        // Both sides are in units of 1,024 bytes. A source of 100,000,000 bytes allows 97,656 +
        // 65,536 = 163,192 KB.
        if (row.f.peak_rss_kb > source_bytes / 1024 + kMemorySlackKb)
            misses.push_back("RSS>src+64MB");
    }
    if (held.empty()) return "-";
    if (misses.empty()) return "ok";
    std::string text = "MISS";
    for (const std::string& miss : misses) text += " " + miss;
    return text;
}

// Builds all cells as text first, since the column widths depend on the longest entry, then prints
// a Markdown table that also lines up in a terminal.
void print_table(const std::vector<Row>& rows, long long source_bytes,
                 const std::string& transaction) {
    // The headings and the cells pushed for each row must keep the same number and order: the
    // widths are computed by index over the headings and applied to both.
    const std::vector<std::string> heads = {"measurement", "MB/s",     "x baseline", "rows",
                                            "rows/s",      "CPU/wall", "sys/CPU",    "peak RSS MB",
                                            "output MB",   "target"};
    std::vector<std::vector<std::string>> cells;
    const double megabytes = static_cast<double>(source_bytes) / kMega;
    // Stays zero when the baseline failed or took no measurable time; the ratio column then shows
    // "-". It needs its own pass because every row is compared with it.
    double baseline_rate = 0;
    for (const Row& row : rows)
        if (row.m.work == Work::kBaseline && row.f.ok && row.f.seconds > 0)
            baseline_rate = megabytes / row.f.seconds;
    for (const Row& row : rows) {
        // Guards every division by the elapsed time below. A run that failed or took zero time
        // shows "-" instead of an infinite rate.
        const bool timed = row.f.ok && row.f.seconds > 0;
        const double rate = timed ? megabytes / row.f.seconds : 0;
        // CPU/wall can exceed 100% when more than one core works at once. Peak RSS is converted
        // from units of 1,024 bytes to decimal megabytes, so 97,656 KB prints as 100.0.
        cells.push_back({
            row.m.label,
            timed ? fixed(rate, 1) : "-",
            timed && baseline_rate > 0 ? fixed(rate / baseline_rate, 3) : "-",
            row.f.ok ? grouped(row.f.rows) : "-",
            timed ? grouped(static_cast<long long>(row.f.rows / row.f.seconds)) : "-",
            timed ? fixed(100 * row.f.cpu_seconds / row.f.seconds, 0) + "%" : "-",
            timed && row.f.cpu_seconds > 0
                ? fixed(100 * row.f.system_seconds / row.f.cpu_seconds, 0) + "%"
                : "-",
            fixed(static_cast<double>(row.f.peak_rss_kb) * 1024 / kMega, 1),
            row.f.output_bytes > 0 ? fixed(static_cast<double>(row.f.output_bytes) / kMega, 1)
                                   : "-",
            verdict(row, rows, baseline_rate, rate, source_bytes, transaction),
        });
    }
    std::vector<std::size_t> widths(heads.size());
    for (std::size_t c = 0; c < heads.size(); ++c) {
        widths[c] = heads[c].size();
        for (const auto& line : cells) widths[c] = std::max(widths[c], line[c].size());
    }
    // The first and last columns hold text and are padded on the right, the figures on the left.
    // No cell is longer than its width, so the unsigned subtraction for the padding cannot wrap.
    auto print_line = [&](const std::vector<std::string>& line) {
        std::string text = "|";
        for (std::size_t c = 0; c < line.size(); ++c) {
            const std::string pad(widths[c] - line[c].size(), ' ');
            const bool left = c == 0 || c + 1 == line.size();
            text += ' ';
            text += left ? line[c] : pad;
            text += left ? pad : line[c];
            text += " |";
        }
        std::printf("%s\n", text.c_str());
    };
    print_line(heads);
    std::string rule = "|";
    for (std::size_t c = 0; c < heads.size(); ++c) {
        const bool left = c == 0 || c + 1 == heads.size();
        // Markdown alignment: text columns left, figures right.
        rule += left ? "" : " ";
        // Each piece of the rule is as wide as the cell above it, the column width plus three: a
        // text column has width + 1 dashes and " |", a figure column a space, width dashes and
        // ":|".
        rule += std::string(left ? widths[c] + 1 : widths[c], '-');
        rule += left ? " |" : ":|";
    }
    std::printf("%s\n", rule.c_str());
    for (const auto& line : cells) print_line(line);
}

// Returns 2 so that main can pass it on as the exit status; failures after the arguments are
// accepted end with 1.
int usage_error(const std::string& text) {
    std::fprintf(stderr, "zk_bench: %s\n%s", text.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file;
    std::string work_folder;
    std::string only;
    // Zero means that --repeat was not given. The option itself accepts nothing below 1, so zero
    // is free for this.
    int repeat = 0;
    bool keep = false;
    bool lookup = false;
    bool smoke = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        // Takes the next argument and moves i past it, or yields an empty text at the end of the
        // list. For --repeat that text reads as 0 and is refused by the range check.
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (arg == "--repeat") {
            repeat = std::atoi(value().c_str());
            if (repeat < 1 || repeat > 100) return usage_error("--repeat takes 1 .. 100");
        } else if (arg == "--only") {
            only = value();
        } else if (arg == "--work") {
            work_folder = value();
            if (work_folder.empty()) return usage_error("--work needs a folder");
        } else if (arg == "--keep") {
            keep = true;
        } else if (arg == "--lookup") {
            lookup = true;
        } else if (arg == "--smoke") {
            smoke = true;
        } else if (arg.starts_with("-")) {
            return usage_error("unknown option " + std::string(arg));
        } else if (file.empty()) {
            file = arg;
        } else {
            return usage_error("one file only");
        }
    }
    if (file.empty()) return usage_error("no file given");

    std::error_code ec;
    // Made absolute now because main later changes into the work folder, where a relative path
    // would point elsewhere. A failure is left in ec and tested after the sizes are added.
    const std::string source = std::filesystem::absolute(file, ec).lexically_normal().string();
    // A folder source: its files by name, as the database parser takes them.
    const bool folder = zk::folder_exists(source);
    std::vector<std::string> sources;
    if (folder) {
        for (const std::string& name : zk::CTLD48403A(source)) sources.push_back(source + "/" + name);
    } else {
        sources.push_back(source);
    }
    long long source_bytes = 0;
    // A negative size is counted as zero, so one unreadable file cannot cancel the bytes of
    // another.
    for (const std::string& path : sources) source_bytes += std::max(0LL, zk::file_size(path));
    // This also catches a folder without files, whose total is zero. It must stay ahead of the
    // first use of sources.front(), which is undefined on an empty list.
    if (ec || source_bytes <= 0)
        return usage_error("not a readable, non-empty file or folder: " + file);
    MapChoice choice;
    // For a folder the first file decides the map for all, which is why the folder should hold a
    // single transaction.
    if (!choose_map(sources.front(), choice))
        return usage_error("not an 837P, 837I or 835: " + sources.front());
    // An explicit --repeat wins over the smoke run and the size limit. The same holds below for
    // --only, which replaces the smoke keys.
    if (repeat == 0) repeat = smoke || source_bytes > 200'000'000 ? 1 : 3;
    if (smoke && only.empty()) only = kSmokeKeys;

    // Which measurements run: the baseline always, the rest as --only says.
    std::vector<Measurement> chosen;
    std::set<std::string> wanted;
    for (std::string_view key : zk::split(only, ',')) {
        // Blank entries are dropped, so "csv, ,xml," selects csv and xml. If nothing is left, the
        // selection counts as not given.
        if (!zk::trim(key).empty()) wanted.insert(std::string(zk::trim(key)));
    }
    const bool every = wanted.empty();
    std::set<std::string> known;
    for (const Measurement& m : zk::bench::all_measurements()) {
        // Collected over the whole list, whether or not a measurement runs, so that misspelled
        // keys can be told apart afterwards.
        known.insert(m.key);
        const bool named = wanted.count(m.key) > 0;
        // The PostgreSQL row needs a server (scripts/pg_cluster.sh starts one).
        // A folder source takes the folder rows only, a file every other row.
        const bool fits = zk::bench::is_folder(m.work) == folder;
        // The connection variable only affects the default selection. Naming postgres in --only
        // selects it even when the variable is unset.
        const bool possible = fits && (m.work != Work::kPostgres || std::getenv("ZK_PG_CONNECTION"));
        if (named && !fits)
            return usage_error("the key " + m.key + " needs a " + (folder ? "file" : "folder"));
        // One key can select several measurements, as the folder keys do with one and two jobs.
        // They run in the order of all_measurements, not in the order given to --only.
        if (m.work == Work::kBaseline || (every && possible) || named) chosen.push_back(m);
    }
    for (const std::string& key : wanted)
        if (!known.count(key)) return usage_error("unknown key " + key);

    // The work folder holds the map, the schemas and the outputs.
    bool made_folder = false;
    if (work_folder.empty()) {
        // An empty TMPDIR counts as unset; otherwise the folder would be made in the root
        // directory.
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/zk_bench.XXXXXX";
        // mkdtemp replaces the X characters in place, so pattern holds the real name afterwards.
        if (!::mkdtemp(pattern.data())) return usage_error("cannot make a folder in " + pattern);
        work_folder = pattern;
        // Marks the folder as this run's own, which allows its removal at the end. A folder given
        // with --work is never removed.
        made_folder = true;
    } else {
        // An error here is not tested on its own: the chdir below fails if the folder does not
        // exist.
        std::filesystem::create_directories(work_folder, ec);
    }
    work_folder = std::filesystem::absolute(work_folder, ec).lexically_normal().string();
    // From here on relative names, such as that of the map, refer to the work folder.
    if (::chdir(work_folder.c_str()) != 0) return usage_error("cannot enter " + work_folder);

    // The default map of the transaction, as the mapping tool writes it.
    std::remove(choice.map_file.c_str());
    const std::string map_file = zk::CTLD48600Q(choice.map_file, 2);
    // An empty name means that the map was not written, so loading is skipped and both failures
    // end in the same message.
    std::optional<zk::Map> map = map_file.empty() ? std::nullopt : zk::load_map(map_file);
    if (!map) {
        std::fprintf(stderr, "zk_bench: the map %s could not be written\n",
                     choice.map_file.c_str());
        return 1;
    }
    const Columns columns = columns_of(choice.transaction);
    // Both lists are checked before any schema is written or measurement started, so a column
    // mistake costs no benchmark time.
    for (const auto* list : {&columns.record, &columns.line}) {
        if (std::string problem = column_problem(*map, *list); !problem.empty()) {
            std::fprintf(stderr, "zk_bench: %s\n", problem.c_str());
            return 1;
        }
    }

    zk::bench::Setup setup;
    setup.source = source;
    setup.sources = sources;
    setup.map_path = work_folder + "/" + map_file;
    setup.work = work_folder;
    setup.dbf_ntx_schema = work_folder + "/bench_ntx.dbs";
    setup.dbf_cdx_schema = work_folder + "/bench_cdx.dbs";
    setup.sqlite_schema = work_folder + "/bench_sqlite.dbs";
    setup.line_dbf_ntx_schema = work_folder + "/bench_lines_ntx.dbs";
    setup.line_sqlite_schema = work_folder + "/bench_lines_sqlite.dbs";
    setup.sqlite_database = work_folder + "/bench.sqlite";
    setup.postgres_schema = work_folder + "/bench_postgres.dbs";
    // getenv returns null for an unset variable, and a std::string must not be built from null.
    auto environment = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string(value ? value : "");
    };
    setup.postgres_connection = environment("ZK_PG_CONNECTION");
    // Connection settings as KEY=value lines separated by CR LF. Unset variables leave an empty
    // value after the equals sign.
    setup.postgres_lines = "SERVER=" + environment("ZK_PG_SERVER") + ":" +
                           environment("ZK_PG_PORT") + "\r\nDSN=" +
                           environment("ZK_PG_DATABASE") + "\r\nUSER=" + environment("ZK_PG_USER") +
                           "\r\nPASSWORD=" + environment("ZK_PG_PASSWORD");
    setup.keep_outputs = keep;
    // Read from the first file; for a folder that one terminator stands for all its files.
    setup.terminator = zk::x12::read_delimiters(sources.front()).terminator;
    // Cuts the four characters of the extension: 005010X221.cfg becomes 005010X221.
    const std::string map_base = map_file.substr(0, map_file.size() - 4);
    // Must follow the assignments above, since the schemas are written from the paths and
    // connection settings in setup. An empty return means success.
    if (std::string problem = zk::bench::write_schemas(setup, choice.transaction, map_base,
                                                       columns.record, columns.line, lookup);
        !problem.empty()) {
        std::fprintf(stderr, "zk_bench: %s\n", problem.c_str());
        return 1;
    }

    // Taken before the warm-up, so it shows how busy the machine was without the benchmark's own
    // work.
    const std::string load_before = load_average();
    // The result is discarded. Without this run, whichever row comes first would also pay for
    // reading the disk. A smoke run checks outputs rather than speed and can do without.
    if (!smoke) {
        // Brings the file into the page cache; the parent's memory stays small.
        zk::bench::Measurement warm{"baseline", "", Work::kBaseline, ""};
        zk::bench::run_measurement(setup, warm);
    }

    std::vector<Row> rows;
    bool all_ok = true;
    for (const Measurement& m : chosen) {
        // Progress goes to stderr, so stdout can be redirected to keep the report alone.
        std::fprintf(stderr, "zk_bench: %s ...\n", m.label.c_str());
        Row row{m, {}};
        for (int r = 0; r < repeat; ++r) {
            Figures f = zk::bench::run_measurement(setup, m);
            const long long peak = std::max(row.f.peak_rss_kb, f.peak_rss_kb);
            // Keeps the faster run but the higher memory: runs of 2.0 s with 90 MB and 1.8 s with
            // 85 MB are reported as 1.8 s with 90 MB. A failed run replaces earlier successes and
            // ends the repeats, so an unreliable output is not hidden by one good run.
            if (r == 0 || !f.ok || (row.f.ok && f.seconds < row.f.seconds)) row.f = f;
            row.f.peak_rss_kb = peak;
            if (!f.ok) break;
        }
        if (!row.f.ok) all_ok = false;
        rows.push_back(row);
    }

    std::printf("zk_bench (%s build), %s\n", ZK_BENCH_BUILD, now_text().c_str());
    std::printf("machine: %s, %ld cores online; load average %s before, %s after\n",
                cpu_model().c_str(), ::sysconf(_SC_NPROCESSORS_ONLN), load_before.c_str(),
                load_average().c_str());
    std::printf("file: %s, %s MB, %s (map %s), best of %d run%s\n\n", source.c_str(),
                fixed(static_cast<double>(source_bytes) / kMega, 1).c_str(),
                choice.transaction.c_str(), map_file.c_str(), repeat, repeat == 1 ? "" : "s");
    print_table(rows, source_bytes, choice.transaction);
    std::printf(
        "\nMB = 1,000,000 bytes of source; rows: segments (baseline, splitting), lines "
        "(CSV), <CLAIM> blocks (XML), table rows (DBF, SQLite, PostgreSQL, folders).\n");
    // Details that do not fit in the table. Parse logs are mentioned from 1 MB upwards, or at any
    // size if there are problem lines.
    for (const Row& row : rows) {
        if (!row.f.problem.empty())
            std::printf("%s: %s\n", row.m.label.c_str(), row.f.problem.c_str());
        if (row.f.log_bytes >= 1'000'000 || row.f.problems > 0)
            std::printf("%s: the engine returned a parse log of %s MB and %s problem lines\n",
                        row.m.label.c_str(),
                        fixed(static_cast<double>(row.f.log_bytes) / kMega, 1).c_str(),
                        grouped(row.f.problems).c_str());
    }

    // Comes after the figures are printed. The outputs of a --work folder are not touched here.
    if (made_folder && !keep) std::filesystem::remove_all(work_folder, ec);
    if (smoke) {
        std::printf("\nsmoke: %s\n", all_ok ? "every output was produced" : "an output is missing");
    }
    // The status reflects whether each run succeeded. A missed target shows in the table but does
    // not change it.
    return all_ok ? 0 : 1;
}
