/*
 * Runs the database front end, its dialog and the conversion front end on small files in a
 * temporary folder, then checks what they logged, produced and reported. A test writes a map and
 * some interchanges, fills a FrontEndCall, and reads the FrontEndResult: the log text, the number
 * of engine runs and the problems. The full logs are compared with golden files after masked_log
 * has removed what changes from run to run. Where a dialog could appear, a ScriptedUi is installed
 * first and its record is checked afterwards.
 */
#include "parser/front_ends.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "parser/tables.h"
#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::interchange;
using test::mask_times;
using test::read_file;
using test::TempDir;
using test::write_file;

// One record per CLM segment with a single field, ID, taken from the first element. So "CLM*A~"
// gives the row "A".
const std::string kMap = "KEYFIELD=CLM\r\nFIELD=ID,5,CLM,,,1\r\n";

// The parse log with times, dates, the folder and the machine's facts masked.
std::string masked_log(const std::string& log, const std::string& folder) {
    // The first group holds the leading blanks, the label and its colon, and "$1*" puts them back,
    // so only the value is masked. The dot stops at a line end, so the log keeps its lines.
    static const std::regex machine(
        R"(( +(Current Directory|CPU type|Hardware memory|Free System resources|Compiler version|Operating System) : ).*)");
    std::string text = mask_times(log);
    text = std::regex_replace(text, machine, "$1*");
    // Each search starts again at the beginning, so the loop ends only because "DIR" does not
    // contain the folder. The folder must not be empty: an empty text is found every time.
    size_t at;
    while ((at = text.find(folder)) != std::string::npos) text.replace(at, folder.size(), "DIR");
    return text;
}

// The temporary folder is also the current folder of the call, which is where an empty destination
// puts its output.
FrontEndCall conversion(const TempDir& dir, const std::string& type, const std::string& source,
                        const std::string& destination, const std::string& options) {
    FrontEndCall call;
    call.type = type;
    call.source = source;
    call.destination = destination;
    call.options = options;
    call.current_folder = dir.path();
    return call;
}

TEST(DatabaseFrontEnd, GoldenLogOfAnUnattendedRun) {
    TempDir dir(true);
    write_file(dir / "claims.cfg", kMap);
    write_file(dir / "claims.x12", interchange("CLM*A~"));
    write_file(dir / "s.dbs", "TABLE=T\r\nTRANSACTIONTYPE=837P\r\nDRIVER=DBF\r\nDIRECTORY=" +
                                  dir.path() + "\r\nFIELD=ID\r\n837P=claims\r\n");
    CTL48501(dir / "s.dbs", "/", dir.path());
    FrontEndCall call;
    // Type and options stay as FrontEndCall sets them, so the single engine run also pins down
    // what an unattended call does by default.
    call.source = dir / "claims.x12";
    call.schema_path = dir / "s.dbs";
    call.current_folder = dir.path();
    FrontEndResult result = CTLD48503(call);
    // The file and the returned log come from the same run, so they are compared unmasked; masking
    // is needed only for the golden file.
    EXPECT_EQ(read_file(dir / "parse.log"), result.log.text());
    EXPECT_EQ(result.engine_runs, 1);
    EXPECT_TRUE(test::matches_golden(masked_log(result.log.text(), dir.path()),
                                     "parser/front_ends/database_unattended.log"));
}

TEST(DatabaseFrontEnd, OtherParseTypesOnlyWriteTheHeader) {
    TempDir dir(true);
    FrontEndCall call;
    call.type = "X12,CSV";
    // This source is never written, yet the expected log has no line about it: the parse type ends
    // the run before the source matters.
    call.source = dir / "x.x12";
    call.current_folder = dir.path();
    FrontEndResult result = CTLD48503(call);
    EXPECT_EQ(mask_times(result.log.text()),
              "Velt Software Model ZKX12P08 X12 Database Parser Log\r\n"
              "Started mm/dd/yyyy  hh:mm:ss\r\n"
              "Parser Version Number :  1.25C-31\r\n"
              "   Sub Version Number :  1.25C-31\r\n\r\n");
    EXPECT_EQ(result.engine_runs, 0);
}

TEST(DatabaseFrontEnd, FolderSourcesRunOncePerFileAndMissingSourcesAreReported) {
    TempDir dir(true);
    std::filesystem::create_directory(dir / "in");
    // These two files are the only ones in the folder that may reach the engine, hence the two
    // runs expected below.
    for (const char* name : {"a.x12", "b.x12"})
        write_file(dir / ("in/" + std::string(name)), interchange("CLM*A~"));
    // Not interchanges: skipped with a line each, and no failure.
    write_file(dir / "in/README", "Files to load; disable the job before editing.\n");
    write_file(dir / "in/empty.x12", "");
    std::filesystem::create_directory(dir / "in/sub");
    FrontEndCall call;
    call.type = "X12,ODBC";
    call.source = dir / "in";
    call.options = "MAP=" + (dir / "claims.cfg") + ",PARSELOG=run1.log";
    call.current_folder = dir.path();
    write_file(dir / "claims.cfg", kMap);
    FrontEndResult result = CTLD48503(call);
    EXPECT_EQ(result.engine_runs, 2);
    const std::string log = result.log.text();
    EXPECT_NE(log.find(" - The source is a Folder.\r\n"), std::string::npos);
    for (const char* skipped :
         {"Sub-Folder Skipped : %/in/sub\r\n", "Not an Interchange, Skipped : %/in/README\r\n",
          "Not an Interchange, Skipped : %/in/empty.x12\r\n"}) {
        // The log shows full paths and the folder is known only at run time, so a percent sign
        // holds its place. Only the first one is replaced, so a template may have just one.
        std::string line = skipped;
        line.replace(line.find('%'), 1, dir.path());
        EXPECT_NE(log.find(line), std::string::npos) << line;
    }
    for (const std::string& problem : result.problems)
        for (const char* skipped : {"README", "empty.x12", "sub"})
            EXPECT_EQ(problem.find(skipped), std::string::npos) << problem;
    EXPECT_NE(result.log.text().find(" - Parse Log Set to : run1.log\r\n"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir / "run1.log"));
    // PARSELOG replaces the default log name; it does not add a second log.
    EXPECT_FALSE(std::filesystem::exists(dir / "parse.log"));

    // The call is reused with its options, so only the source differs from the run before.
    call.source = dir / "absent.x12";
    result = CTLD48503(call);
    EXPECT_EQ(result.engine_runs, 0);
    // Fatal on failure, because the next check reads the first problem.
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.problems[0], " - Source Not Found : " + (dir / "absent.x12"));
}

TEST(DatabaseDialog, ModeZeroCompletesTheRequestAndValidates) {
    platform::ScriptedUi ui;
    // Declared after the script it points to, so it is destroyed first and the script outlives its
    // use.
    platform::ScopedUi scoped(ui);
    ParseRequest request{"", "", "", "ML", ""};
    std::string schema = "s.dbs";
    CTLD48501(request, schema, 0);
    EXPECT_EQ(request.type, "X12,ODBC");
    // The schema goes in front of the options already there, so "ML" becomes "SCHEMA=s.dbs,ML".
    EXPECT_EQ(request.options, "SCHEMA=s.dbs,ML");
    // The request has no source, so completing the type and options still ends in this one
    // message.
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Source File or Folder Required."});
}

TEST(ConversionFrontEnd, GoldenLogOfAFileConversion) {
    TempDir dir(true);
    write_file(dir / "claims.cfg", kMap);
    write_file(dir / "claims.x12", interchange("CLM*A~CLM*B~"));
    std::filesystem::create_directory(dir / "out");
    FrontEndResult result = CTLD48403(conversion(dir, "X12,CSV", dir / "claims.x12", dir / "out",
                                                 "HO,MAP=" + (dir / "claims.cfg")));
    EXPECT_TRUE(result.ok());
    // HO adds the row of field names, and each of the two CLM segments gives a row. The width of 5
    // in the map does not pad the values.
    EXPECT_EQ(read_file(dir / "out/claims.csv"), "ID\r\nA\r\nB\r\n");
    EXPECT_TRUE(test::matches_golden(masked_log(read_file(dir / "parse.log"), dir.path()),
                                     "parser/front_ends/conversion_file.log"));
}

TEST(ConversionFrontEnd, EveryOptionHasItsLogLine) {
    TempDir dir(true);
    // Each option runs alone. The blank after the equals sign of DEFAULTMAPPATH is dropped in the
    // log.
    const std::pair<const char*, const char*> cases[] = {
        {"MAPLOG", " - Map Log ON."},
        {"DS", " - Delete Source File Set to Yes."},
        {"ERR", " - Error Files Set to Yes."},
        {"DEBUG", " - Debug is on."},
        {"DEFAULTMAPPATH= maps", " - DefaultMapPath = maps"},
        {"MAPPATH=detected", " - MapPath = detected"},
        {"MAP=m.cfg", " - Map = m.cfg"},
        {"PARSELOG=p.log", " - Parselog = p.log"},
        {"RE", " - Retain File Extension."},
        {"MF", " - Merge Files Set to Yes."},
        {"OW", " - Overwrite Files Set to Yes."},
        {"RPMN", " - Rename with Prefix Map Name."},
        {"HO", " - Header On File Set to Yes."},
        {"CE", " - Convert destination File Extesion."},
        {"CR", " - Add CR/LF to end of X12 Segment."},
        {"OUTFILE=all.csv", " - OutFile = all.csv"},
    };
    for (const auto& [option, line] : cases) {
        // The source does not exist, so the option lines must be logged whether or not anything is
        // converted.
        FrontEndResult result =
            CTLD48403(conversion(dir, "X12,CSV", dir / "absent.x12", dir.path(), option));
        // The line end is part of the search, so a logged value with extra text after it does not
        // match.
        EXPECT_NE(result.log.text().find(std::string(line) + "\r\n"), std::string::npos) << option;
    }
}

TEST(ConversionFrontEnd, OutputNamesAndExistingOutputs) {
    TempDir dir(true);
    write_file(dir / "claims.cfg", kMap);
    write_file(dir / "claims.x12", interchange("CLM*A~"));
    // Starts with a comma because it is appended to the options of a case. When those are empty
    // the list begins with an empty option, which must do no harm.
    const std::string map = ",MAP=" + (dir / "claims.cfg");
    std::filesystem::create_directory(dir / "out");
    struct Case {
        const char* what;
        std::string destination, options, output;
    };
    // RE alone writes CSV text under the source's name, claims.x12; adding CE puts the output
    // type's extension back, giving claims.csv.
    const Case cases[] = {
        {"folder: source name with the output type", dir / "", "", dir / "claims.csv"},
        {"RE keeps the source extension", dir / "out", "RE", dir / "out/claims.x12"},
        {"CE replaces the kept extension", dir / "out", "RE,CE", dir / "out/claims.csv"},
        {"OUTFILE names the output", dir.path(), "OUTFILE=" + (dir / "all.csv"), dir / "all.csv"},
        {"a file name to create", dir / "new.csv", "", dir / "new.csv"},
        {"an empty destination is the current folder", "", "", dir / "claims.csv"},
    };
    for (const Case& c : cases) {
        // The first and the last case share an output. Without this the last one would meet an
        // existing file, and a stale file could pass the check.
        std::filesystem::remove(c.output);
        CTLD48403(conversion(dir, "X12,CSV", dir / "claims.x12", c.destination, c.options + map));
        EXPECT_EQ(read_file(c.output), "A\r\n") << c.what;
    }
}

TEST(ConversionFrontEnd, OverwriteRules) {
    TempDir dir(true);
    write_file(dir / "claims.cfg", kMap);
    write_file(dir / "claims.x12", interchange("CLM*A~"));
    const std::string map = "MAP=" + (dir / "claims.cfg");
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);

    // An existing output in a destination folder: asked once, No keeps it.
    write_file(dir / "claims.csv", "old");
    // The script is given no answer, and the run takes that as No: the old text must survive.
    FrontEndResult result =
        CTLD48403(conversion(dir, "X12,CSV", dir / "claims.x12", dir.path(), map));
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "question");
    EXPECT_EQ(ui.shown[0].text, (dir / "claims.csv") + " already exists. Overwrite it?");
    EXPECT_EQ(ui.shown[0].title, "Overwite File?");
    EXPECT_EQ(read_file(dir / "claims.csv"), "old");
    EXPECT_NE(result.log.text().find(" - CSV Not Created \r\n"), std::string::npos);

    // OW converts without asking.
    ui.shown.clear();
    // The record was cleared just before, otherwise the question from the first run would fail the
    // loop below.
    CTLD48403(conversion(dir, "X12,CSV", dir / "claims.x12", dir.path(), map + ",OW"));
    for (const auto& shown : ui.shown) EXPECT_NE(shown.kind, "question") << shown.text;
    EXPECT_EQ(read_file(dir / "claims.csv"), "A\r\n");

    // A destination that names an existing file: nothing without OW, that file with OW.
    write_file(dir / "mine.csv", "keep me");
    result = CTLD48403(conversion(dir, "X12,CSV", dir / "claims.x12", dir / "mine.csv", map));
    EXPECT_EQ(read_file(dir / "mine.csv"), "keep me");
    EXPECT_NE(result.log.text().find(" - File Exists : " + (dir / "mine.csv")), std::string::npos);
    CTLD48403(conversion(dir, "X12,CSV", dir / "claims.x12", dir / "mine.csv", map + ",OW"));
    EXPECT_EQ(read_file(dir / "mine.csv"), "A\r\n");
}

TEST(ConversionFrontEnd, FolderSourcesConvertOnlyInterchanges) {
    TempDir dir(true);
    write_file(dir / "claims.cfg", kMap);
    std::filesystem::create_directory(dir / "in");
    std::filesystem::create_directory(dir / "out");
    write_file(dir / "in/one.x12", interchange("CLM*A~"));
    write_file(dir / "in/two.x12", interchange("CLM*B~"));
    write_file(dir / "in/data.csv", "A,B\r\n");
    write_file(dir / "out/two.csv", "old");
    FrontEndResult result = CTLD48403(
        conversion(dir, "X12,CSV", dir / "in", dir / "out", "MAP=" + (dir / "claims.cfg")));
    // Of three files one reaches the engine. data.csv is not an interchange, and two.x12 stops at
    // the existing out/two.csv because OW is not given.
    EXPECT_EQ(result.engine_runs, 1);
    EXPECT_EQ(read_file(dir / "out/one.csv"), "A\r\n");
    EXPECT_EQ(read_file(dir / "out/two.csv"), "old");
    EXPECT_NE(result.log.text().find(" - File Exists : " + (dir / "out/two.csv")), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir / "out/data.csv"));
}

TEST(ConversionFrontEnd, MissingPartsStopTheRun) {
    TempDir dir(true);
    FrontEndResult result = CTLD48403(conversion(dir, "", dir / "x", "", ""));
    EXPECT_NE(result.log.text().find(" - Parameter 1 empty. \r\n"), std::string::npos);
    // Type and source are valid here, so the missing destination folder is what stops the run.
    result = CTLD48403(conversion(dir, "X12,CSV", dir.path(), dir / "no_such_folder", ""));
    EXPECT_NE(result.log.text().find(" - The Destination Folder does Not exist.\r\n"), std::string::npos);
    // Covers the second run only, since its result replaced the first.
    EXPECT_EQ(result.engine_runs, 0);
}

}  // namespace
}  // namespace zk
