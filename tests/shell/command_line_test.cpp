// The built program, run as a user runs it: no display, unattended.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "common/text.h"
#include "platform/dbf/dbf.h"
#include "platform/odbc/odbc.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// What one run left behind. The status stays -1 when the shell could not be started or did not
// exit normally; real exit codes are 0 to 255, so -1 never matches an expected one.
struct Ran {
    int status = -1;
    std::string out;
};

// Runs the program with `arguments` in the current folder, without a display;
// stdout and stderr together.
Ran run(const std::string& arguments) {
    // The text goes through the shell unquoted, so `arguments` may hold several words, or further
    // commands joined by && or ;, and the status is then that of the last command the shell ran.
    // Paths with blanks or shell characters would be split or interpreted.
    std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM " +
                          std::string(ZK_PROGRAM) + " " + arguments + " 2>&1";
    Ran ran;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return ran;
    // Appending by count rather than as a C string keeps zero bytes in the output. The pipe is
    // read to its end before it is closed, because a program still writing to a closed pipe would
    // be stopped by SIGPIPE and its status lost.
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) ran.out.append(buffer, n);
    // pclose waits for the shell and returns a wait status, not an exit code. On Linux an exit
    // with 2 arrives as 512, which WEXITSTATUS turns back into 2.
    int status = ::pclose(pipe);
    ran.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return ran;
}

// Gives a test its own copies, because the program writes its logs, tables and outputs beside
// them. copy_file throws if the target exists, so this is called once per folder. Commands then
// use bare file names, which works only while the current folder is `dir`.
void copy_samples(const TempDir& dir) {
    for (const char* name : {"claims837p.x12", "claims837p.cfg", "sample.dbs"})
        std::filesystem::copy_file(std::string(ZK_SAMPLES) + "/" + name, dir / name);
}

// Builds the tables, parses the sample into both of them, then checks the log, the DBF table and
// the SQLite table in turn. The order matters: the parse fills tables that the build has to create
// first.
TEST(CommandLine, UnattendedParseFillsTheSampleTablesAndWritesTheLog) {
    TempDir dir(true);
    copy_samples(dir);
    // The build is asserted, not just expected, since nothing after it means anything without the
    // tables.
    Ran built = run("--build-tables sample.dbs");
    ASSERT_EQ(built.status, 0) << built.out;
    EXPECT_NE(built.out.find("1  Tables Created."), std::string::npos);

    // Two bare file names without a command word also mean a parse; the next test spells the same
    // thing as --parse.
    Ran parsed = run("claims837p.x12 sample.dbs");
    EXPECT_EQ(parsed.status, 0) << parsed.out;
    std::string log = read_file(dir / "parse.log");
    // A command-line parse shows no window, so the log does not say it starts one.
    EXPECT_EQ(log.find(" - Parameter 1 and 2 are empty."), std::string::npos);
    EXPECT_NE(log.find("Table 2 - CLAIMS\r\n"), std::string::npos);

    // The NTX index is named here for the seek by claim number below. The later open only counts
    // records and leaves the index out.
    auto table = dbf::Table::open(dir / "CLAIMS.dbf",
                                  {.access = dbf::Access::ReadOnly, .index = dbf::IndexKind::Ntx});
    ASSERT_TRUE(table.ok()) << table.status().message();
    EXPECT_EQ(table->record_count(), 5u);
    auto found = table->seek("LPT-23-0101");
    // A seek can fail outright or succeed without a match, so both are checked before a field of
    // the found record is read.
    ASSERT_TRUE(found.ok() && *found);
    // DBF character fields are filled with blanks to their width: five characters of code and
    // three blanks make the eight stored.
    EXPECT_EQ(*table->get("PROC4"), "G0283   ");

    // Declared before `db`, so it is destroyed after it; an ODBC environment has to outlive its
    // connections.
    odbc::Environment env;
    auto db = env.connect("Driver={SQLite3};Database=" + (dir / "claims.sqlite") + ";");
    ASSERT_TRUE(db.ok());
    // Without ORDER BY the row order is undefined, and the check of the first row below would
    // depend on chance.
    auto rows = db->query("SELECT CLAIMID, SUBLNAME FROM CLAIMS ORDER BY CLAIMID");
    ASSERT_TRUE(rows.ok());
    // Asserted because the next line indexes the first row.
    ASSERT_EQ(rows->rows.size(), 5u);
    EXPECT_EQ(*rows->rows[0][0], "LPT-23-0101");

    // LOOKUP: a second run of the same file adds nothing to either table.
    table->close();  // a load waits for a table another program holds
    run("claims837p.x12 sample.dbs");
    auto again = dbf::Table::open(dir / "CLAIMS.dbf", {.access = dbf::Access::ReadOnly});
    EXPECT_EQ(again->record_count(), 5u);
    EXPECT_EQ(db->query("SELECT COUNT(*) FROM CLAIMS")->rows[0][0], "5");
}

// Two kinds of failed work, a parse into tables that do not exist and a conversion of a source
// that does not exist. Both must end with status 1 and say why in the captured output.
TEST(CommandLine, FailuresGiveANonZeroStatusAndTheirLinesOnStderr) {
    TempDir dir(true);
    copy_samples(dir);
    // Tables never built: the DBF file is missing and SQLite has no table.
    Ran parsed = run("--parse claims837p.x12 sample.dbs");
    EXPECT_EQ(parsed.status, 1);
    // Table 1 is the DBF one and table 2 the SQL one, numbered in the order of the schema. Each
    // reports its own failure, so a missing first table does not keep the second from being tried.
    EXPECT_NE(parsed.out.find("Table 1 - CLAIMS Table File Not Found"), std::string::npos);
    // The SQLite table is missing: its file fails once, with every record counted.
    EXPECT_NE(parsed.out.find("Table 2 - CLAIMS Rolled Back : "), std::string::npos);
    EXPECT_NE(parsed.out.find(" : 5 records not written"), std::string::npos);

    Ran missing = run("--convert X12,CSV absent.x12 . MAP=claims837p.cfg");
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find(" - Source Not Found : absent.x12"), std::string::npos);
}

// Every case writes a small schema and map, builds, and expects status 1 with the reason. The last
// part does the same with a table that can be made but a log that cannot.
TEST(CommandLine, BuildTablesFailsWhenATableCannotBeMade) {
    struct Case {
        const char* name;
        std::string table_lines;  // after TABLE=T
        std::string map;          // FIELD= lines of the 837P map
        const char* reason;       // on stderr
    };
    // A DBF header states its own length in 16 bits and spends 32 bytes on each field. 2100 fields
    // need 67,200 bytes, past the 65,535 that fit.
    std::string many_columns;
    for (int i = 0; i < 2100; ++i) many_columns += "FIELD=C" + std::to_string(i) + "\r\n";
    // The width of 300 comes from the map, not the schema, so that case also shows the build
    // looking widths up in the map. The SQL case names ID twice, and SQLite refuses a table with a
    // duplicate column.
    const std::vector<Case> cases = {
        {"missing folder", "DRIVER=DBF\r\nDIRECTORY=no/such/folder\r\nFIELD=ID\r\n", "",
         "Unable to Create Table : no/such/folder/T.dbf : "},
        {"width the DBF refuses", "DRIVER=DBF\r\nDIRECTORY=.\r\nFIELD=ID\r\n",
         "FIELD=ID,300,CLM\r\n", "Field ID width 300 is outside 1 to 254"},
        {"more columns than a DBF holds", "DRIVER=DBF\r\nDIRECTORY=.\r\n" + many_columns, "", "too many fields"},
        {"refused SQL table", "DRIVER=SQLite3\r\nDSN=db.sqlite\r\nFIELD=ID\r\nFIELD=ID\r\n", "",
         "Unable to Create Table : T : "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, so no table or log of an earlier case can satisfy or disturb
        // the next.
        TempDir dir(true);
        test::write_file(dir / "m.cfg", c.map);
        // The shared head ties table T to the map: 837P=m names m.cfg, and TRANSACTIONTYPE=837P
        // makes the table use it.
        test::write_file(dir / "s.dbs",
                         "837P=m\r\nTABLE=T\r\nTRANSACTIONTYPE=837P\r\n" + c.table_lines);
        Ran built = run("--build-tables s.dbs");
        EXPECT_EQ(built.status, 1) << built.out;
        EXPECT_NE(built.out.find(c.reason), std::string::npos) << built.out;
    }

    // A build log that cannot be written.
    TempDir dir(true);
    test::SmallDisk disk(16);
    // GTEST_SKIP returns from the test, so a machine that cannot mount the small disk still runs
    // the cases above and omits only the log check.
    if (!disk.mounted()) GTEST_SKIP() << disk.refusal();
    // Takes up the disk's space beforehand, leaving no room for the log.
    test::write_file(disk / "filler", std::string(16 * 1024, 'x'));
    // The schema and the table lie in `dir`, which has room. The log goes to the current folder,
    // so the full disk affects the log alone.
    test::write_file(dir / "s.dbs",
                     "TABLE=T\r\nDRIVER=DBF\r\nDIRECTORY=" + dir.path() + "\r\nFIELD=ID\r\n");
    // Makes the full disk the place where the log is written. The schema is therefore named
    // through `dir` in the command below, as a bare name would be looked for on the disk.
    std::filesystem::current_path(disk.path());
    Ran built = run("--build-tables " + (dir / "s.dbs"));
    // Leaves the disk before `disk` is destroyed, which happens ahead of `dir`; a file system that
    // is still some process's current folder cannot normally be unmounted.
    std::filesystem::current_path(dir.path());
    EXPECT_EQ(built.status, 1) << built.out;
    EXPECT_NE(built.out.find("Build Log could not be written : "), std::string::npos) << built.out;
}

// Checks one conversion by its output file, one generated map, and then the exit statuses of the
// remaining ways to call the program. Status 2 marks a command line that cannot be carried out as
// given.
TEST(CommandLine, ConvertWritesCsvAndArgumentsAreChecked) {
    TempDir dir(true);
    copy_samples(dir);
    Ran converted = run("--convert X12,CSV claims837p.x12 . HO,MAP=claims837p.cfg");
    EXPECT_EQ(converted.status, 0) << converted.out;
    std::string csv = read_file(dir / "claims837p.csv");
    // Cuts the heading row at its CR and compares the first 27 characters: two full column names
    // of 12 with their commas make 26, and the P begins the third.
    EXPECT_EQ(csv.substr(0, csv.find('\r')).substr(0, 27), "Claim Number,Total Charge,P");
    // One line feed ends each row: a heading and the five claims make six.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 6);

    // The map is chosen from the file name alone: 005010X221 is the implementation guide of the
    // 835, so the generated file must name that transaction.
    Ran generated = run("--generate-map 005010X221.cfg");
    EXPECT_EQ(generated.status, 0) << generated.out;
    EXPECT_NE(read_file(dir / "005010X221.cfg").find("X12TRANSACTIONTYPE=835\r\n"),
              std::string::npos);
    // A version shared by the eligibility request and response names neither.
    Ran shared = run("--generate-map 005010X279A1.cfg");
    EXPECT_EQ(shared.status, 1);
    EXPECT_NE(shared.out.find("names no single transaction's default map"), std::string::npos)
        << shared.out;
    EXPECT_FALSE(std::filesystem::exists(dir / "005010X279A.cfg"));

    // Compared whole, and run() merges stderr into it, so a stray warning from the start-up would
    // fail this too.
    EXPECT_EQ(run("--version").out, "zkx12p08 1.25C-31\n");
    EXPECT_EQ(run("--help").status, 0);
    EXPECT_EQ(run("--bogus").status, 2);
    // No arguments asks for the window. With the display variables removed the program must say so
    // and stop, not wait or crash.
    Ran window = run("");
    EXPECT_EQ(window.status, 2);
    EXPECT_NE(window.out.find("no display"), std::string::npos) << window.out;
}

// "--jobs N" ahead of a command parses a folder's files N at a time, with the
// outputs and the log of one at a time; zk.ini's JOBS= is the default.
TEST(CommandLine, JobsSetsHowManyFilesOfAFolderAreParsedAtOnce) {
    // One folder is converted three times, with 1, 3 and 2 files at a time, and every run must
    // give the same log and the same CSV files as the first.
    TempDir dir(true);
    copy_samples(dir);
    std::filesystem::create_directory(dir / "in");
    // Created out of alphabetical order, so that the order found in the log at the end comes from
    // the program's sorting and not from the order of creation.
    for (const char* name : {"c.x12", "a.x12", "b.x12", "d.x12"})
        std::filesystem::copy_file(dir / "claims837p.x12", dir / ("in/" + std::string(name)));
    // Converts the folder `in` into a new folder `out` and returns the log in a form that can be
    // compared between runs. Each run must start the log afresh, or the later logs would still
    // hold the earlier ones.
    auto converted = [&](const std::string& jobs, const std::string& out) {
        std::filesystem::create_directory(dir / out);
        Ran ran = run(jobs + "--convert X12,CSV in " + out + " MAP=claims837p.cfg");
        EXPECT_EQ(ran.status, 0) << ran.out;
        // Times and the output folder are what legitimately differs between runs, so both are
        // replaced by fixed text.
        std::string log = test::mask_times(read_file(dir / "parse.log"));
        // For the folder "one" this turns " one/" into " OUT/"; the 2 counts the blank and the
        // slash around the name. The loop ends because the replacement no longer contains the
        // lower-case name.
        for (size_t at; (at = log.find(" " + out + "/")) != std::string::npos;)
            log.replace(at, out.size() + 2, " OUT/");
        // Compares from the first file onwards, leaving out whatever the log says before it. If no
        // file was read, find returns npos and substr throws, which fails the test.
        return log.substr(log.find(" - Reading File"));
    };
    const std::string one = converted("--jobs 1 ", "one");
    EXPECT_EQ(converted("--jobs 3 ", "three"), one);
    // Written only now, so the two runs above get their number from the command line and the next
    // one, without --jobs, from this file.
    write_file(dir / "zk.ini", "[X12]\nJOBS=2\n");
    EXPECT_EQ(converted("", "two"), one);
    // The four sources are copies of one file, so a single CSV of the one-at-a-time run serves as
    // the expected content for all of them.
    for (const char* name : {"a.csv", "b.csv", "c.csv", "d.csv"}) {
        EXPECT_EQ(read_file(dir / ("three/" + std::string(name))), read_file(dir / "one/a.csv"));
        EXPECT_EQ(read_file(dir / ("two/" + std::string(name))), read_file(dir / "one/a.csv"));
    }
    EXPECT_LT(one.find("in/a.x12"), one.find("in/b.x12"));
    // Zero and a word are no valid numbers, and the third has a valid number but no command after
    // it.
    for (const char* bad : {"--jobs 0 --version", "--jobs two --version", "--jobs 2"})
        EXPECT_EQ(run(bad).status, 2) << bad;
}

// ---------------------------------------------------------------------------
// Bad input: each row is refused with a clear line and leaves files alone.

// A parse of five claims into the DBF table T, one record per CLM.
const std::string kBadInputMap = "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n";
// The default schema of the cases below. It binds table T to the map m.cfg and puts T.dbf into the
// current folder.
const std::string kBadInputSchema =
    "837P=m\r\nTABLE=T\r\nTRANSACTIONTYPE=837P\r\nDRIVER=DBF\r\nDIRECTORY=.\r\nFIELD=ID\r\n";
// The five claims inside a complete envelope. With ST and SE they make a set of 7 segments, the
// count that the mismatch case replaces. An ISA segment is 106 bytes long by the X12 standard, so
// offset 104 is ISA16 and offset 105 the segment terminator, the two bytes the delimiter cases
// overwrite.
const std::string kFiveClaims = test::interchange("CLM*A~CLM*B~CLM*C~CLM*D~CLM*E~");

// `text` with the byte at `offset` set to `byte`.
std::string with_byte(std::string text, size_t offset, char byte) {
    // `text` is a copy, so the shared constant stays as it is for the other cases. `offset` must
    // lie inside the text.
    text[offset] = byte;
    return text;
}

// `text` with its first `from` replaced by `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    // `from` must occur in the text: otherwise find returns npos and replace throws. A case can
    // therefore not pass silently on input that was never altered.
    text.replace(text.find(from), from.size(), to);
    return text;
}

// A table of bad or unusual inputs and one loop that runs them. The loop sets up the files, runs
// the command, and checks in turn the status, the log, the output and what became of the files.
TEST(CommandLine, BadInputIsRefusedWithAClearLineAndHarmsNothing) {
    // Differs from the -1 that run() itself can return, so a run that ended abnormally is not
    // mistaken for one whose status does not matter.
    constexpr int kNotChecked = -2;
    // A path is relative to the case's folder and may contain sub-folders, which the loop creates.
    // An entry named m.cfg or s.dbs replaces the default of that name.
    struct File {
        std::string path, content;
    };
    struct Case {
        const char* what;
        std::vector<File> files;
        std::string command;
        std::string log;                        // log file to look in ("" none)
        std::vector<std::string> log_lines;     // parts of lines of that log
        std::vector<std::string> output_lines;  // parts of lines on stdout or stderr
        int status;
        std::vector<std::string> untouched;  // files of `files` left as written
        std::vector<std::string> absent;     // paths that must not exist afterwards
    };
    // run() puts the program in front of the first command; the loop below does so for the second.
    // The && keeps the parse from running after a failed build. With DS at the end, a source that
    // was parsed completely is gone afterwards, so the refused cases list src.x12 as untouched.
    const std::string parse = "--build-tables s.dbs && zk --parse src.x12 s.dbs DS";
    const std::string not_readable = " - Not a Readable Interchange : src.x12 : ";
    // Sender and receiver are one character each instead of the fixed 15, so the segment ends well
    // before offset 105. The case appends the normal file from offset 106, which keeps everything
    // behind the ISA intact.
    const std::string short_isa =
        "ISA*00*          *00*          *ZZ*S*ZZ*R*230101*1253*^*00501*000000001*0*T*:~";
    // Strings with zero bytes carry an explicit length, as a plain literal would end at the first
    // zero. The cut file keeps two characters of the fourth claim, so A, B and C are complete and
    // must be recorded although the status is 1. Mismatched counts are only a warning: status 0,
    // and the source is removed. In the SQL case 2147483647 + 10 gives 2147483657, more than a
    // signed 32-bit integer holds.
    const Case cases[] = {
        {"an empty file",
         {{"src.x12", ""}},
         parse,
         "parse.log",
         {not_readable + "the file is empty"},
         {},
         1,
         {"src.x12"},
         {}},
        {"random bytes",
         {{"src.x12", std::string("\x01\x9f\xff\x00q\x7f\x80", 7)}},
         parse,
         "parse.log",
         {not_readable + "no ISA segment"},
         {},
         1,
         {"src.x12"},
         {}},
        {"a text without ISA",
         {{"src.x12", "Claims follow.\r\nCLM*A~\r\n"}},
         parse,
         "parse.log",
         {not_readable + "no ISA segment"},
         {},
         1,
         {"src.x12"},
         {}},
        {"a 71-byte ISA",
         {{"src.x12", short_isa + kFiveClaims.substr(106)}},
         parse,
         "parse.log",
         {not_readable + "short ISA segment"},
         {},
         1,
         {"src.x12"},
         {}},
        {"an element separator equal to the terminator",
         {{"src.x12", with_byte(kFiveClaims, 105, '*')}},
         parse,
         "parse.log",
         {not_readable +
          "clashing delimiters (element separator and segment terminator are both *)"},
         {},
         1,
         {"src.x12"},
         {}},
        {"ISA16 equal to the element separator",
         {{"src.x12", with_byte(kFiveClaims, 104, '*')}},
         parse,
         "parse.log",
         {not_readable + "clashing delimiters (ISA16 and the element separator are both *)"},
         {},
         1,
         {"src.x12"},
         {}},
        {"a file cut in mid-segment keeps its records and its source",
         {{"src.x12", kFiveClaims.substr(0, kFiveClaims.find("CLM*D") + 2)}},
         parse,
         "parse.log",
         {"Added Record Key=C ",
          " - Interchange Warning : src.x12 : IEA missing for ISA13 000000001; GE missing for "
          "GS06 1; SE missing for ST02 0001; the file ends in mid-segment",
          " - Source File Kept, not a complete interchange : src.x12"},
         {},
         1,
         {"src.x12"},
         {}},
        {"counts and control numbers that disagree are a warning",
         {{"src.x12",
           replaced(replaced(replaced(kFiveClaims, "SE*7*0001", "SE*9*0002"), "GE*1*1", "GE*2*7"),
                    "IEA*1*000000001", "IEA*3*000000002")}},
         parse,
         "parse.log",
         {" - Interchange Warning : src.x12 : SE01 9 but the set ST02 0001 has 7 segments; "
          "SE02 0002 differs from ST02 0001; GE01 2 but the group GS06 1 has 1 sets; GE02 7 "
          "differs from GS06 1; IEA01 3 but the interchange ISA13 000000001 has 1 groups; IEA02 "
          "000000002 differs from ISA13 000000001"},
         {"zkx12p08: warning: - Interchange Warning : src.x12 : SE01 9"},
         0,
         {},
         {"src.x12"}},
        {"a complete interchange without a record keeps its source",
         {{"src.x12", test::interchange("BHT*1~")}},
         parse,
         "parse.log",
         {" - Source File Kept, no record was written : src.x12"},
         {},
         0,
         {"src.x12"},
         {}},
        {"a missing schema",
         {{"src.x12", kFiveClaims}},
         "--parse src.x12 missing.dbs DS",
         "parse.log",
         {" - Schema Missing or Unreadable : missing.dbs : the file does not exist"},
         {},
         1,
         {"src.x12"},
         {}},
        {"a schema of binary bytes",
         {{"src.x12", kFiveClaims}, {"bin.dbs", std::string("\x00\xfe\x01TABLE\x02", 9)}},
         "--parse src.x12 bin.dbs DS",
         "parse.log",
         {" - Schema Missing or Unreadable : bin.dbs : it defines no table"},
         {},
         1,
         {"src.x12", "bin.dbs"},
         {}},
        {"a command-line parse starts no user interface",
         {{"src.x12", kFiveClaims}},
         parse,
         "parse.log",
         {"Added Record Key=E "},
         {},
         0,
         {},
         {}},
        {"a table named outside its folder",
         {{"src.x12", kFiveClaims},
          {"s.dbs", "837P=m\r\nTABLE=../escape\r\nDRIVER=DBF\r\nDIRECTORY=data\r\nFIELD=ID\r\n"},
          {"data/keep", ""}},
         "--build-tables s.dbs ; zk --parse src.x12 s.dbs MAP=m.cfg",
         "parse.log",
         {"Table 1 - ../escape Table Refused : the table name must be a plain name"},
         {},
         1,
         {},
         {"escape.dbf", "data/../escape.dbf"}},
        {"a build of a table named outside its folder deletes nothing",
         {{"s.dbs", "TABLE=../victimdir/VICTIM\r\nDRIVER=DBF\r\nDIRECTORY=data\r\nFIELD=ID\r\n"},
          {"victimdir/VICTIM.dbf", "precious"},
          {"data/keep", ""}},
         "--build-tables s.dbs",
         "build.log",
         {"Unable to Create Table : ../victimdir/VICTIM : the table name must be a plain name"},
         {},
         kNotChecked,
         {"victimdir/VICTIM.dbf"},
         {}},
        {"a DBF width beyond 254 names its field and keeps the old table",
         {{"m.cfg", "FIELD=ID,2147483647,CLM,,,1\r\n"}, {"T.dbf", "old table"}},
         "--build-tables s.dbs",
         "build.log",
         {"Unable to Create Table : ./T.dbf : Field ID width 2147483647 is outside 1 to 254"},
         {},
         kNotChecked,
         {"T.dbf"},
         {}},
        {"SQL widths are summed without overflow",
         {{"m.cfg", "FIELD=ID,2147483647,CLM,,,1\r\nFIELD=NAME,10\r\n"},
          {"s.dbs",
           "837P=m\r\nTABLE=T\r\nTRANSACTIONTYPE=837P\r\nDRIVER=SQLite3\r\nDSN=db.sqlite\r\n"
           "FIELD=ID\r\nFIELD=NAME\r\n"}},
         "--build-tables s.dbs",
         "build.log",
         {"----------- Field Capacity 2147483657"},
         {},
         kNotChecked,
         {},
         {}},
        {"a repeated key line is reported and the last one counts",
         {{"src.x12", kFiveClaims}, {"m.cfg", "KEYFIELD=HL\r\n" + kBadInputMap}},
         parse,
         "parse.log",
         {" - Map Warning : m.cfg : KEYFIELD= on line 2 replaces the one on line 1",
          "Added Record Key=E "},
         {"zkx12p08: warning: - Map Warning : m.cfg : KEYFIELD= on line 2"},
         0,
         {},
         {}},
        {"a folder skips what is no interchange",
         {{"in/a.x12", kFiveClaims},
          {"in/README", "disable the job first\n"},
          {"in/empty", ""},
          {"in/sub/b.x12", kFiveClaims}},
         "--build-tables s.dbs && zk --parse in s.dbs",
         "parse.log",
         {" - Not an Interchange, Skipped : in/README", " - Not an Interchange, Skipped : in/empty",
          " - Sub-Folder Skipped : in/sub", "Added Record Key=E "},
         {},
         0,
         {"in/README", "in/empty"},
         {}},
        {"a probe of an empty file",
         {{"src.x12", ""}},
         "--probe src.x12",
         "",
         {},
         {"Interchange       : not readable: the file is empty"},
         1,
         {},
         {}},
        {"a probe of clashing delimiters",
         {{"src.x12", with_byte(kFiveClaims, 104, '~')}},
         "--probe src.x12",
         "",
         {},
         {"not readable: clashing delimiters (ISA16 and the segment terminator are both ~)"},
         1,
         {},
         {}},
        {"a probe of a cut file",
         {{"src.x12", kFiveClaims.substr(0, kFiveClaims.size() - 10)}},
         "--probe src.x12",
         "",
         {},
         {"Envelope          : IEA missing for ISA13 000000001"},
         1,
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir(true);
        // The defaults are written first so that a case's own files can overwrite them; the
        // reverse order would undo the case.
        write_file(dir / "m.cfg", kBadInputMap);
        write_file(dir / "s.dbs", kBadInputSchema);
        for (const File& f : c.files) {
            // For a file without a sub-folder the parent is the case's folder itself, which exists
            // already; create_directories accepts that.
            std::filesystem::create_directories(std::filesystem::path(dir / f.path).parent_path());
            write_file(dir / f.path, f.content);
        }
        // "zk" in a command stands for the program, for a second run.
        std::string command = c.command;
        // Replaces just the two letters and leaves " --" in place. Each replacement must remove
        // its own match for the loop to end, so the program's path must not end in "zk".
        for (size_t at; (at = command.find("zk --")) != std::string::npos;)
            command.replace(at, 2, ZK_PROGRAM);
        Ran ran = run(command);
        // Cases about the build log leave the status open and are judged by the log and the files
        // alone.
        if (c.status != kNotChecked) {
            EXPECT_EQ(ran.status, c.status) << ran.out;
        }
        // The probe cases name no log and are checked by their output. Their empty text contains
        // none of the phrases that must be missing further down.
        const std::string log = c.log.empty() ? "" : read_file(dir / c.log);
        for (const std::string& line : c.log_lines)
            EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;
        for (const std::string& line : c.output_lines)
            EXPECT_NE(ran.out.find(line), std::string::npos) << line << "\n" << ran.out;
        // A refused source gets no map probes and no invented delimiters.
        if (log.find(" - Not a Readable Interchange") != std::string::npos) {
            EXPECT_EQ(log.find(" - X12 Version/Transaction Detected"), std::string::npos);
        }
        EXPECT_EQ(log.find(" - Parameter 1 and 2 are empty."), std::string::npos);
        for (const std::string& name : c.untouched) {
            // The expected content is taken from the case's own file list, so `untouched` may name
            // only files listed there. The assertion catches a mistyped name before the iterator
            // is used.
            auto written = std::find_if(c.files.begin(), c.files.end(),
                                        [&](const File& f) { return f.path == name; });
            ASSERT_NE(written, c.files.end()) << name;
            EXPECT_EQ(read_file(dir / name), written->content) << name;
        }
        // Covers both directions: a source that should have been removed, and a table that must
        // not appear outside its folder.
        for (const std::string& name : c.absent)
            EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
    }
}

// Masks the sample twice in the same folder, first without and then with --strict. The second copy
// differs from the first, so the checks also show that the old copy was replaced.
TEST(CommandLine, DeidentifyWritesTheMaskedCopyAndReplacesItOnTheSecondRun) {
    TempDir dir(true);
    copy_samples(dir);
    for (const char* strict : {"", " --strict"}) {
        Ran masked = run(std::string("--deidentify claims837p.x12") + strict);
        EXPECT_EQ(masked.status, 0) << masked.out;
        EXPECT_NE(masked.out.find("Written: DI_claims837p.x12"), std::string::npos);
        std::string copy = read_file(dir / "DI_claims837p.x12");
        std::string source = read_file(dir / "claims837p.x12");
        // The source ends with CR LF after IEA, which is not copied.
        EXPECT_EQ(copy.size() + 2, source.size());
        EXPECT_NE(copy.find("NM1*IL*1*XXXXXXXX*XXX*X***MI*XXX000000~"), std::string::npos);
        // Both sides are truth values: the birth date must be found in the plain run, where
        // `strict` is empty, and must not be found in the strict one.
        EXPECT_EQ(copy.find("DMG*D8*19840412*F~") != std::string::npos, *strict == '\0');
    }
    // A missing source is failed work and gives 1; an unknown option is a wrong command line and
    // gives 2.
    EXPECT_EQ(run("--deidentify absent.x12").status, 1);
    EXPECT_EQ(run("--deidentify claims837p.x12 --loose").status, 2);
}

// Checks the report of --info, then --compare on equal files, on a file and its masked copy, and
// on a missing file.
TEST(CommandLine, InfoPrintsTheReportAndCompareItsDifferencesWithTheStatus) {
    TempDir dir(true);
    copy_samples(dir);
    Ran info = run("--info claims837p.x12");
    EXPECT_EQ(info.status, 0) << info.out;
    EXPECT_TRUE(info.out.starts_with("claims837p.x12\n  INTERCHANGE CONTROL HEADER          1\n"))
        << info.out;
    EXPECT_NE(info.out.find("Claims: 5\nClaims Total: 877.50\n"), std::string::npos);
    // Positions count from zero: the ISA segment fills 0 to 105, so the CR and LF behind it stand
    // at 106 and 107.
    EXPECT_NE(info.out.find("Character(13):Position(106)\r\nCharacter(10):Position(107)\r\n"),
              std::string::npos);

    // The statuses follow the convention of diff: 0 for equal, 1 for different, 2 for trouble.
    // Equal files print nothing at all.
    Ran same = run("--compare claims837p.x12 claims837p.x12");
    EXPECT_EQ(same.status, 0) << same.out;
    EXPECT_EQ(same.out, "");
    // Asserted because the next comparison needs the masked copy this run writes.
    ASSERT_EQ(run("--deidentify claims837p.x12").status, 0);
    Ran differ = run("--compare claims837p.x12 DI_claims837p.x12");
    EXPECT_EQ(differ.status, 1);
    EXPECT_TRUE(differ.out.starts_with("NM14 Source CLEARHOUSE ONE Comparison XXXXXXXXXX XXX\r\n"))
        << differ.out;
    // A missing file gives 2 here and 1 for --info, because --compare already uses 1 to report a
    // difference.
    EXPECT_EQ(run("--compare claims837p.x12 absent.x12").status, 2);
    EXPECT_EQ(run("--info absent.x12").status, 1);
}

// Blank runs as one blank, ends trimmed: how a PDF reader's text compares.
std::string squeezed(std::string_view line) {
    // For example "  1>  ST*837 " becomes "1> ST*837". An empty `out` counts like a preceding
    // blank, which drops the leading ones.
    std::string out;
    for (char c : line) {
        // The report's lines end in CR LF, and pdftotext puts a form feed between pages; neither
        // belongs to the text being compared.
        if (c == '\r' || c == '\f') continue;
        if (c == ' ' && (out.empty() || out.back() == ' ')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

// The format follows from the extension of the output file. The text version is checked directly
// and then serves as the expected content of the PDF.
TEST(CommandLine, ReportWritesTheSegmentsInEveryFormat) {
    TempDir dir(true);
    copy_samples(dir);
    for (const char* dest : {"r.txt", "r.html", "r.rtf", "r.pdf"}) {
        Ran ran = run(std::string("--report claims837p.x12 ") + dest + " segments");
        EXPECT_EQ(ran.status, 0) << dest << ran.out;
    }
    std::string text = read_file(dir / "r.txt");
    EXPECT_TRUE(text.starts_with("X12 Report\r\n" + std::string(60, '-') + "\r\n\r\n"));
    EXPECT_NE(text.find("\r\n     1> - ST*837*"), std::string::npos) << text;
    EXPECT_NE(read_file(dir / "r.html").find("<TITLE>X12 Report</TITLE>"), std::string::npos);
    EXPECT_TRUE(read_file(dir / "r.rtf").starts_with("{\\rtf1"));
    // An 837 reports its claims unless a view is named.
    EXPECT_EQ(run("--report claims837p.x12 r2.txt").status, 0);
    EXPECT_TRUE(read_file(dir / "r2.txt").starts_with("X12 Report\r\n" + std::string(60, '-') +
                                                      "\r\n\r\nX12 837 Claims Report.\r\n"
                                                      "Claim # :1\r\n"));

    // The PDF read back holds the same segment lines, in order.
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // The option -layout keeps what stands on one line of the page on one line of the text, which
    // the comparison line by line needs.
    ASSERT_EQ(std::system(("pdftotext -layout " + (dir / "r.pdf") + " " +
                           (dir / "r.pdf.txt"))
                              .c_str()),
              0);
    std::vector<std::string> expected, read_back;
    std::vector<std::string_view> lines = split_lines(text);  // head 3, foot 3, and a last ""
    // Starts after the 3 head lines and stops before the last 4, the foot and the empty string
    // behind the final line end. Of 10 lines, numbers 3, 4 and 5 remain.
    for (std::size_t i = 3; i + 4 < lines.size(); ++i) expected.push_back(squeezed(lines[i]));
    // Kept in a named string because split_lines returns views into it; they would dangle if the
    // text were a temporary.
    const std::string pdf_text = read_file(dir / "r.pdf.txt");
    // Blank lines come from the page layout and are dropped, so page breaks do not matter while
    // the order of the segments still does.
    for (std::string_view line : split_lines(pdf_text))
        if (!squeezed(line).empty()) read_back.push_back(squeezed(line));
    EXPECT_EQ(read_back, expected);

    // An unsupported extension, an unknown view and a missing source each give status 1.
    EXPECT_EQ(run("--report claims837p.x12 r.doc").status, 1);
    EXPECT_EQ(run("--report claims837p.x12 r.txt nosuchview").status, 1);
    EXPECT_EQ(run("--report absent.x12 r.txt").status, 1);
}

TEST(CommandLine, ReportListingListsEveryElementWithAValue) {
    TempDir dir(true);
    copy_samples(dir);
    Ran ran = run("--report claims837p.x12 l.txt listing");
    ASSERT_EQ(ran.status, 0) << ran.out;
    std::string text = read_file(dir / "l.txt");
    // These texts must match the program's output to the letter, column blanks and spelling
    // included.
    EXPECT_NE(text.find("\r\nSegment  ID   Element  Name"), std::string::npos) << text;
    EXPECT_NE(text.find("  ISA  ISA16    "), std::string::npos) << text;
    EXPECT_NE(text.find("  SBR  SBR01    Payer Resposibility Sequence Number Code  "),
              std::string::npos)
        << text;
}

// One line typical of each view is enough to show that the right one was written. Where `view` is
// empty, the program has to pick the view from the transaction in the file.
TEST(CommandLine, ReportWritesTheAcknowledgementStatusAndEligibilityViews) {
    TempDir dir(true);
    struct Case {
        const char* file;
        const char* view;
        const char* expected;
    };
    const Case cases[] = {
        {"ack997.x12", "ack", "\r\n1) In Segment 22, Loop 2300, the CLM\r\n"},
        {"ack999.x12", "", "Transaction Set Error Code :  One or more segments in error\r\n"},
        {"status277.x12", "status", "      Claim Status Codes: F1 65 PR \r\n"},
        {"response271.x12", "eligibility", "          Member Number : W123456789\r\n"},
        {"request270.x12", "", "<B>No Requests Detected</B><BR>\r\n"},
        {"claim837p.x12", "claims", "\r\nClaim # :4\r\nSubscriber:\r\n      ROSE BROWN\r\n"},
    };
    for (const Case& c : cases) {
        // The sources are read where they are, by full path, while v.txt is written to the
        // temporary folder.
        std::string file = std::string(ZK_TEST_DATA) + "/viewer/" + c.file;
        Ran ran = run("--report " + file + " v.txt " + c.view);
        // Every case writes the same v.txt, so a failed run must end the test here; otherwise the
        // text of the previous case would be read.
        ASSERT_EQ(ran.status, 0) << c.file << ran.out;
        EXPECT_NE(read_file(dir / "v.txt").find(c.expected), std::string::npos) << c.file;
    }
}

TEST(CommandLine, ReportWritesTheRemittanceAndEobViews) {
    TempDir dir(true);
    const std::string file = std::string(ZK_TEST_DATA) + "/viewer/remit835.x12";
    // Covers the default view of an 835, which is the remittance, the views named outright, and a
    // view name in capitals.
    for (const char* args : {" rem.txt", " rem.pdf remittance", " eob.txt eob", " eob.pdf EOB"}) {
        Ran ran = run("--report " + file + args);
        ASSERT_EQ(ran.status, 0) << args << ran.out;
    }
    // The list line and view 1 of each claim, then the segments.
    std::string remittance = read_file(dir / "rem.txt");
    EXPECT_NE(remittance.find("\r\n\r\n\r\nJOHN  Q. DOEJANE  R.DOE        350.00     250.50     "
                              "40.00\r\nSubscriber:\r\n"),
              std::string::npos)
        << remittance;
    EXPECT_NE(remittance.find("\r\nProvider Adjustment Segments : 2\r\n"), std::string::npos);
    EXPECT_NE(remittance.find("\r\n     1> - ST*835*0001\r\n"), std::string::npos);
    std::string eob = read_file(dir / "eob.txt");
    EXPECT_NE(eob.find("\r\nExplanation of Benefits\r\n\r\nPatient:\r\n     BROWN K. LEE\r\n"),
              std::string::npos)
        << eob;

    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    for (const char* pdf : {"rem.pdf", "eob.pdf"})
        ASSERT_EQ(std::system(("pdftotext -layout " + (dir / pdf) + " " + (dir / pdf) + ".txt")
                                  .c_str()),
                  0);
    // Named for the same reason as in the segment report: the views from split_lines point into
    // it.
    const std::string eob_pdf = read_file(dir / "eob.pdf.txt");
    std::vector<std::string> read_back;
    for (std::string_view line : split_lines(eob_pdf))
        if (!squeezed(line).empty()) read_back.push_back(squeezed(line));
    // The EOB's widest line, whole on its landscape page.
    EXPECT_NE(std::find(read_back.begin(), read_back.end(),
                        "12/01/2025 97110 GP 59 200.00 169.50 30.00 30.50 130.50 9.50 Patient "
                        "Responsibility Code : 23"),
              read_back.end())
        << eob_pdf;
    const std::string remittance_pdf = read_file(dir / "rem.pdf.txt");
    std::vector<std::string> report;
    // Blank lines may stay in this list, since it is only searched for one line and not compared
    // as a whole.
    for (std::string_view line : split_lines(remittance_pdf))
        report.push_back(squeezed(line));
    EXPECT_NE(std::find(report.begin(), report.end(),
                        "Claim Adjustment Group = (OA) Other adjustments"),
              report.end());
    // Returns instead of skipping, so the test still counts as passed on what was checked up to
    // here.
    if (std::system("command -v pdfinfo >/dev/null 2>&1") != 0) return;
    ASSERT_EQ(std::system(("pdfinfo " + (dir / "eob.pdf") + " > " + (dir / "eob.info")).c_str()), 0);
    // PDF sizes are in points, 72 to the inch: 792 x 612 is 11 x 8.5 inches, a Letter page turned
    // to landscape.
    EXPECT_NE(read_file(dir / "eob.info").find("792 x 612 pts"), std::string::npos)
        << read_file(dir / "eob.info");
}

// Every professional claim on its own CMS-1500 page; other files and formats refused.
TEST(CommandLine, ReportWritesTheClaimFormsOfProfessionalClaims) {
    TempDir dir(true);
    const std::string claims = std::string(ZK_TEST_DATA) + "/viewer/claim837p.x12";
    const std::string remittance = std::string(ZK_TEST_DATA) + "/viewer/remit835.x12";
    struct Refused {
        std::string args;
        const char* says;
    };
    // Each pair breaks one condition only: professional claims but a text file, and a PDF file but
    // a remittance as the source.
    for (const Refused& c : {Refused{claims + " forms.txt cms1500", "written to a .pdf file"},
                             Refused{remittance + " forms.pdf cms1500", "holds no professional claim"}}) {
        Ran ran = run("--report " + c.args);
        EXPECT_EQ(ran.status, 1) << c.args;
        EXPECT_NE(ran.out.find(c.says), std::string::npos) << ran.out;
    }
    // The view name is given in capitals here and in lower case above; both must be understood.
    Ran ran = run("--report " + claims + " forms.pdf CMS1500");
    ASSERT_EQ(ran.status, 0) << ran.out;
    if (std::system("command -v pdftotext >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    // Uses pdfinfo without a test of its own, as it comes in the same poppler-utils package as
    // pdftotext.
    ASSERT_EQ(std::system(("pdfinfo " + (dir / "forms.pdf") + " > " + (dir / "forms.info")).c_str()), 0);
    // One page for each claim, so the page count shows that no claim was left out or run together
    // with another.
    EXPECT_NE(read_file(dir / "forms.info").find("Pages:           4"), std::string::npos)
        << read_file(dir / "forms.info");
    ASSERT_EQ(std::system(("pdftotext " + (dir / "forms.pdf") + " " + (dir / "forms.txt")).c_str()), 0);
    // Each character is drawn on its own grid column, so the text comes back spaced out.
    std::string text = read_file(dir / "forms.txt");
    // Blanks and line ends are removed from the whole text, so the text searched for below has to
    // be written without them as well.
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n'; });
    EXPECT_NE(text.find("WASHINGTONIAN,ANAL."), std::string::npos) << text;
}

}  // namespace
}  // namespace zk
