/*
 * Turns the program's arguments into one action and an exit status. A leading "--jobs N" is taken
 * off first, then a flag selects its action, and without a flag either an unattended parse runs or
 * the window is started. Parse and convert runs fill a FrontEndCall through base_call and report
 * through finish, while the other actions call their tool directly. Results go to stdout and
 * complaints to stderr, so output can be redirected on its own. Status 2 marks wrong usage, and
 * also a missing file in a comparison.
 */
#include "shell/command_line.h"

#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/files.h"
#include "common/product.h"
#include "common/text.h"
#include "mapgen/mapgen.h"
#include "parser/front_ends.h"
#include "parser/tables.h"
#include "shell/zk_ini.h"
#include "utilities/deidentify.h"
#include "utilities/file_compare.h"
#include "utilities/file_information.h"
#include "viewer/report_frame.h"
#include "x12/envelope.h"
#include "x12/reader.h"

namespace zk::shell {

namespace {

// The stream is a parameter because requested help belongs on stdout, while the same text after a
// usage error goes to stderr.
void print_usage(std::ostream& out) {
    out << "Usage:\n"
           "  zkx12p08 SOURCE SCHEMA\n"
           "      parse an interchange file (or every file of a folder) into the tables of\n"
           "      an existing schema file, unattended; the log goes to parse.log\n"
           "  zkx12p08 --parse SOURCE SCHEMA [OPTIONS]\n"
           "      the same, with parser options (for example ML,DEBUG)\n"
           "  zkx12p08 --convert TYPE SOURCE DESTINATION [OPTIONS]\n"
           "      convert files: TYPE is X12,CSV  X12,XML  CSV,X12  or XML,X12;\n"
           "      options such as HO,OW,MAP=claims837p.cfg\n"
           "  zkx12p08 --build-tables SCHEMA\n"
           "      create (or replace) every table of a schema file; the log goes to build.log\n"
           "  zkx12p08 --generate-map NAME\n"
           "      write the default map whose name matches NAME into the current folder\n"
           "  zkx12p08 --probe FILE\n"
           "      the ISA position, delimiters, version, transaction and segment count\n"
           "  zkx12p08 --deidentify FILE [--strict]\n"
           "      write a masked copy DI_FILE beside FILE; --strict also masks dates of\n"
           "      birth, subscriber and patient dates and the sender and receiver ids\n"
           "  zkx12p08 --info FILE\n"
           "      the envelope tree, counts and totals, and every control character\n"
           "  zkx12p08 --compare FILE1 FILE2\n"
           "      the segment-by-segment differences; exit status 0 when the files match,\n"
           "      1 when they differ\n"
           "  zkx12p08 --jobs N ...\n"
           "      any of the above, with the files of a folder source parsed N at a time\n"
           "      (default: one per processor core, or JOBS= in the [X12] section of\n"
           "      zk.ini); logs and tables come out as with one at a time\n"
           "  zkx12p08 --report FILE DEST [VIEW]\n"
           "      write the report of a view of FILE (default: the view its transaction\n"
           "      opens; \"segments\" lists the segments, \"listing\" every element with\n"
           "      a value; \"ack\", \"status\" and \"eligibility\" the 997/999, 277 and\n"
           "      270/271 views; \"claims\" the 837 claims; \"remittance\" and \"eob\" the\n"
           "      835 claims and their explanations of benefits) as text, HTML, RTF or PDF\n"
           "      by the extension of DEST (.txt, .html, .rtf, .pdf); \"cms1500\" writes\n"
           "      every professional claim on the CMS-1500 form to the PDF file DEST\n"
           "  zkx12p08 --help | --version\n"
           "\n"
           "Examples:\n"
           "  zkx12p08 --build-tables sample.dbs\n"
           "  zkx12p08 claims837p.x12 sample.dbs\n"
           "  zkx12p08 --parse inbox/ sample.dbs ML,DEBUG\n"
           "  zkx12p08 --convert X12,CSV samples/claims837p.x12 out/ "
           "HO,MAP=samples/claims837p.cfg\n"
           "  zkx12p08 --probe samples/claims837p.x12\n"
           "  zkx12p08 --deidentify samples/claims837p.x12 --strict\n"
           "\n"
           "A question takes its default answer; OW decides overwriting. The exit status\n"
           "is 0 when everything ran and 1 when the log reports a failure.\n";
}

// Works in two stages: the head of the file yields the delimiters, then the whole file is read
// with them to count segments and check the envelope. The status is 0 only for a complete
// envelope; a missing file, an unreadable head or an envelope fault gives 1.
int probe(const std::string& path) {
    if (!file_exists(path)) {
        std::cerr << "No such file: " << path << '\n';
        return 1;
    }
    const x12::InterchangeHead head = x12::read_interchange_head(path);
    std::cout << "File              : " << path << '\n'
              << "Starts with ISA   : " << (x12::CTL39400AK(path) ? "yes" : "no") << '\n';
    // Everything below depends on the delimiters from the head, so an unreadable one ends the
    // probe after the reason is printed.
    if (!head.ok()) {
        std::cout << "Interchange       : not readable: " << head.reason() << '\n';
        return 1;
    }
    const x12::Delimiters& d = head.delimiters;
    std::cout << "ISA position      : " << head.isa_position << '\n'
              << "Segment terminator: " << x12::printable_byte(d.terminator) << '\n'
              << "Element separator : " << x12::printable_byte(d.element) << '\n'
              << "Sub-element sep.  : " << x12::printable_byte(d.component) << '\n'
              << "Version (GS08)    : " << x12::CTL48400K(path, false) << '\n'
              << "Transaction (ST01): " << x12::transaction_probe(path) << '\n';
    x12::SegmentReader reader;
    reader.open(path);
    // The reader has to split at the delimiters found in this file before the first next() call.
    reader.set_delimiters(d);
    std::string_view segment;
    long long count = 0;
    x12::EnvelopeCheck envelope;
    while (reader.next(segment)) {
        ++count;
        envelope.segment(split(segment, d.element));
    }
    // Must follow the loop: the check needs to know that no more segments come and whether the
    // file broke off inside one. faults() and complete() are read only after this.
    envelope.finish(reader.ends_in_mid_segment());
    const std::string faults = envelope.faults();
    std::cout << "Segments          : " << count << '\n'
              << "Envelope          : " << (faults.empty() ? "complete" : faults) << '\n';
    return envelope.complete() ? 0 : 1;
}

// Writes a text that may be too large for memory to stdout.
void print(const TextSpool& text) {
    text.for_each_piece([](std::string_view piece) {
        std::cout.write(piece.data(), static_cast<std::streamsize>(piece.size()));
        return true;
    });
}

// Prints in three parts: whatever text the callback receives, then the values, then the report
// from its spool. Apart from a missing file, the status is 0 whatever the report says about the
// contents.
int information(const std::string& path) {
    if (!file_exists(path)) {
        std::cerr << "zkx12p08: no such file: " << path << '\n';
        return 1;
    }
    FileInformation info = CTLD47300A(path, [](std::string_view text) { std::cout << text; });
    std::cout << information_values_text(info);
    print(info.report);
    return 0;
}

// 0 when the files match, 1 when they differ, 2 when one is missing.
int compare(const std::string& base, const std::string& other) {
    // Both paths are checked before any comparing starts, and the first missing one ends the run,
    // so only that one is named.
    for (const std::string& path : {base, other})
        if (!file_exists(path)) {
            std::cerr << "zkx12p08: no such file: " << path << '\n';
            return 2;
        }
    FileComparison result = CTLD51200A(base, other, {.trees = false});
    print(result.differences);
    if (result.base_segments != result.compare_segments)
        std::cerr << "zkx12p08: the files hold " << result.base_segments << " and "
                  << result.compare_segments << " segments\n";
    // Two conditions must hold for a match. With no listed differences but 120 segments against
    // 121, the status is still 1, and the line above on stderr tells why.
    return result.differences.empty() && result.base_segments == result.compare_segments ? 0 : 1;
}

// The option strings start-up keeps from "zk.ini" (selectors 1 to 8 and 20).
// Nothing reads them after start-up; they are read so that a broken file is
// reported at the start, as the interactive program does.
void read_start_up_options() {
    IniOptionStrings strings;
    IniFolder here{};
    // One IniOptionStrings object is handed to every call, so the selectors share it and it lives
    // only until this function returns.
    for (int selector : {1, 2, 3, 4, 5, 6, 7, 8, 20})
        ZKINI(here, selector, kStartupProductCode, strings);
}

// Prints the warning and failure lines of a front-end run and gives the exit status.
int finish(const FrontEndResult& result) {
    // Warnings are printed but do not enter the status here; result.ok() alone decides it. No
    // space is added after the colon, so any gap has to come from the text itself.
    for (const std::string& warning : result.warnings)
        std::cerr << "zkx12p08: warning:" << warning << '\n';
    for (const std::string& problem : result.problems) std::cerr << "zkx12p08:" << problem << '\n';
    return result.ok() ? 0 : 1;
}

// `jobs` from "--jobs N"; 0 leaves it to "JOBS=" of zk.ini (or one per core).
FrontEndCall base_call(const std::string& location, int jobs) {
    // Fills in what parse and convert calls have in common. Source, schema, destination, type and
    // options stay at their defaults for the caller to set.
    FrontEndCall call;
    const std::string wait = ZKINI(IniFolder{}, 22, kStartupProductCode);
    // Without a setting the default wait of FrontEndCall is kept, instead of being overwritten by
    // a number made from empty text.
    if (!wait.empty()) call.table_wait_seconds = static_cast<int>(to_number(wait));
    // A count from the command line wins, and selector 23 of the settings is read only when none
    // was given.
    call.jobs = jobs > 0 ? jobs
                         : static_cast<int>(to_number(ZKINI(IniFolder{}, 23, kStartupProductCode)));
    call.product_id = std::string(kProductId);
    call.program_location = location;
    call.current_folder = current_folder();
    call.separator = "/";
    call.mode = 0;
    return call;
}

}  // namespace

int run_command_line(int argc, char** argv, const WindowStarter& start_window) {
    // Drops the program name, so args[0] is the first real argument. This relies on argc being at
    // least 1.
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string here = current_folder();
    // "--jobs N" before everything else: how many files of a folder source
    // are parsed at the same time.
    int jobs = 0;
    if (!args.empty() && args[0] == "--jobs") {
        jobs = args.size() >= 2 ? static_cast<int>(to_number(args[1])) : 0;
        // The number is turned back into text and compared, so "4" passes but "04" and "4x" do
        // not. At least one more argument must follow, so "--jobs 4" alone is a usage error and
        // does not open the window.
        if (jobs < 1 || args.size() < 3 || std::to_string(jobs) != args[1]) {
            print_usage(std::cerr);
            return 2;
        }
        // Removes the flag and its number so that the tests below find their usual positions. The
        // count is then used only by the parse and convert calls.
        args.erase(args.begin(), args.begin() + 2);
    }

    // Once the first argument starts with "--", every path through this block returns. A known
    // flag with the wrong number of arguments falls through to the usage text and status 2, so it
    // can never be taken for a source file or open the window.
    if (!args.empty() && args[0].starts_with("--")) {
        const std::string& flag = args[0];
        if (flag == "--version") {
            std::cout << "zkx12p08" << kVersionText << '\n';
            return 0;
        }
        if (flag == "--help") {
            print_usage(std::cout);
            return 0;
        }
        if (flag == "--probe" && args.size() == 2) return probe(args[1]);
        if (flag == "--deidentify" &&
            (args.size() == 2 || (args.size() == 3 && args[2] == "--strict"))) {
            if (!file_exists(args[1])) {
                std::cerr << "zkx12p08: no such file: " << args[1] << '\n';
                return 1;
            }
            // The condition above admits a third argument only when it is "--strict", so the count
            // alone tells whether strict masking is wanted.
            if (!CTLD49200A(args[1], args.size() == 3)) return 1;
            std::cout << "Written: " << deidentified_path(args[1]) << '\n';
            return 0;
        }
        if (flag == "--info" && args.size() == 2) return information(args[1]);
        if (flag == "--compare" && args.size() == 3) return compare(args[1], args[2]);
        if (flag == "--report" && (args.size() == 3 || args.size() == 4)) {
            const std::string view = args.size() == 4 ? args[3] : "";
            // Both writers return an empty string on success and otherwise the text of the
            // problem. An absent view is passed on as empty, which leaves the choice of view to
            // write_file_report.
            std::string problem =
                iequals(view, "cms1500")
                    ? viewer::write_claim_form_report(args[1], args[2], shell::claim_form_switch(current_folder()))
                    : viewer::write_file_report(args[1], args[2], view);
            if (problem.empty()) return 0;
            std::cerr << "zkx12p08: " << problem << '\n';
            return 1;
        }
        if (flag == "--generate-map" && args.size() == 2) {
            // The returned name doubles as the success signal: empty means no map was written.
            std::string written = CTLD48600Q(args[1], 2);
            if (written.empty()) {
                std::cerr << "zkx12p08: " << args[1]
                          << " names no single transaction's default map (names such as "
                             "005010X222A2.cfg, 005010X279B.cfg or 004010X091A1.cfg)\n";
                return 1;
            }
            std::cout << "Map written: " << written << '\n';
            return 0;
        }
        if (flag == "--build-tables" && args.size() == 2) {
            if (!file_exists(args[1])) {
                std::cerr << "zkx12p08: no such schema file: " << args[1] << '\n';
                return 1;
            }
            std::vector<std::string> problems;
            std::string summary = CTL48501(args[1], "/", here, &problems);
            std::cout << summary << '\n';
            for (const std::string& problem : problems)
                std::cerr << "zkx12p08: " << problem << '\n';
            // Success needs both an empty problem list and the expected opening of the summary. A
            // summary starting "Build Tables Complete." with one problem listed still gives 1.
            return problems.empty() && summary.starts_with("Build Tables Complete.") ? 0 : 1;
        }
        if (flag == "--parse" && (args.size() == 3 || args.size() == 4)) {
            // Settings are read before the call is built, so complaints about them come ahead of
            // any parsing.
            read_start_up_options();
            FrontEndCall call = base_call(here, jobs);
            call.type = "X12,ODBC";
            call.source = args[1];
            call.schema_path = args[2];
            call.options = args.size() == 4 ? args[3] : "";
            return finish(CTLD48503(call));
        }
        if (flag == "--convert" && (args.size() == 4 || args.size() == 5)) {
            read_start_up_options();
            FrontEndCall call = base_call(here, jobs);
            // TYPE is passed on unchecked; judging it is left to the front end, whose problems
            // come back through finish.
            call.type = args[1];
            call.source = args[2];
            call.destination = args[3];
            call.options = args.size() == 5 ? args[4] : "";
            return finish(CTLD48403(call));
        }
        print_usage(std::cerr);
        return 2;
    }

    // The system's own contract: a source and an existing schema file run one
    // unattended parse; anything else starts the window.
    read_start_up_options();
    // Only the schema, the second argument, is tested here. If it does not exist the run turns
    // interactive, while a missing source is left to the front end. The type is not set, so the
    // default of FrontEndCall applies, and any third argument plays no part in this run.
    if (args.size() >= 2 && file_exists(args[1])) {
        FrontEndCall call = base_call(here, jobs);
        call.source = args[0];
        call.schema_path = args[1];
        return finish(CTLD48503(call));
    }
    InteractiveStart start;
    start.start_folder = here;
    // Only a folder that stands alone becomes the program location. It is also kept as the first
    // parameter below.
    start.program_location = args.size() == 1 && folder_exists(args[0]) ? args[0] : here;
    // Bounded on both sides: with two arguments the last two parameters stay empty, and a fifth
    // argument is dropped.
    for (size_t i = 0; i < start.parameters.size() && i < args.size(); ++i)
        start.parameters[i] = args[i];
    return start_window(start);
}

}  // namespace zk::shell
