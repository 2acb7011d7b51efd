// The examples and projects: the lists, the local folders, installing from a
// loopback HTTP server and from the shipped collection's file:// address,
// running what was installed, and refusing file names that leave a sample's
// folder.
#include "dictionary/samples.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "common/files.h"
#include "parser/tables.h"
#include "platform/dbf/dbf.h"
#include "platform/http.h"
#include "platform/ui.h"
#include "support/loopback_http.h"
#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::ScopedEnv;
using test::TempDir;
using test::write_file;
using Texts = std::vector<std::string>;

bool contains(const std::vector<std::string>& texts, std::string_view part) {
    for (const std::string& t : texts)
        if (t.find(part) != std::string::npos) return true;
    return false;
}

std::uint32_t dbf_records(const std::string& path) {
    auto table = dbf::Table::open(path, {.access = dbf::Access::ReadOnly});
    return table.ok() ? table->record_count() : 0;
}

// The database parser dialog as a user works it: "Build Tables", then "Begin".
class BuildThenBegin {
  public:
    BuildThenBegin() {
        FrontEndDialogs dialogs;
        dialogs.database_parser = [](ParseRequest& request, std::string& schema_path) {
            CTL48501(schema_path, "/");
            begin_database_parse(request, schema_path);
            return true;
        };
        set_front_end_dialogs(std::move(dialogs));
    }
    ~BuildThenBegin() { set_front_end_dialogs({}); }
};

TEST(SampleLists, ManifestTreeWithVariantsAndLowerCaseTags) {
    const std::string manifest =
        "<QATEST><NAME>835 Remittance</NAME><MLDBF>y</MLDBF><MLORACLE>y</MLORACLE>"
        "<BASICDBF>y</BASICDBF></QATEST>\r\n"
        "<qatest><name>834 Benefit Enrollment</name><mldbf></mldbf><mloracle></mloracle>"
        "<basicdbf>y</basicdbf><basicoracle>y</basicoracle></qatest>\r\n";
    std::vector<SampleNode> nodes = available_examples(manifest);
    ASSERT_EQ(nodes.size(), 2u);
    EXPECT_EQ(nodes[0].text, "835 Remittance");
    EXPECT_EQ(nodes[0].children,
              (Texts{"835 Remittance DBF using the ML option",
                     "835 Remittance Oracle using the ML option", "835 Remittance Basic DBF"}));
    EXPECT_EQ(nodes[1].children,
              (Texts{"834 Benefit Enrollment Basic DBF", "834 Benefit Enrollment Basic Oracle"}));

    // The catalogue: Basic variants for all eight, ML variants for 835 only.
    auto access = example_entry("835 Remittance Basic Access");
    ASSERT_TRUE(access);
    EXPECT_EQ(access->example, 1);
    EXPECT_EQ(access->map, "qadbt1a.cfg");
    EXPECT_EQ(access->schema, "basicaccess.dbs");
    EXPECT_EQ(access->extra, "accessqadbt.mdb");
    auto ml = example_entry("835 Remittance DBF using the ML option");
    ASSERT_TRUE(ml);
    EXPECT_EQ(ml->map, "qadbt1c.cfg");
    EXPECT_EQ(ml->option, "ml");
    EXPECT_EQ(example_entry("277 Claim Status Response Basic Oracle")->map, "qadbt8a.cfg");
    EXPECT_FALSE(example_entry("835 Remittance Oracle using the ML option"));
    EXPECT_FALSE(example_entry("837P Professional Claims DBF using the ML option"));
    EXPECT_FALSE(example_entry("835 Remittance"));

    // A variant the catalogue lacks is listed but installs nothing, and asks nothing.
    TempDir dir;
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    EXPECT_FALSE(install_example(dir.path(), "file:///nowhere",
                                 "835 Remittance Oracle using the ML option"));
    EXPECT_TRUE(ui.shown.empty());
}

TEST(SampleLists, ProjectsAndDescriptionLines) {
    std::vector<ProjectListing> projects = available_projects(
        "<QAPROJECT><PROJECT>One</PROJECT><DESCRIPTION>first</DESCRIPTION></QAPROJECT>"
        "<qaproject><project>Two</project><description></description></qaproject>");
    ASSERT_EQ(projects.size(), 2u);
    EXPECT_EQ(projects[1].name, "Two");
    EXPECT_EQ(projects[0].description, "first");

    const std::string solid(100, 'x');
    EXPECT_EQ(description_lines(solid), Texts{solid});
    const std::string words =
        "Converts a day of professional claims from two billing providers into one CSV file";
    EXPECT_EQ(description_lines(words), (Texts{"Converts a day of professional claims from",
                                               "two billing providers into one CSV file"}));
    EXPECT_TRUE(description_lines("").empty());
}

TEST(SampleLists, LocalExamplesAndProjects) {
    TempDir dir;
    std::filesystem::create_directories(dir / "qadbt1");
    std::filesystem::create_directories(dir / "qadbt9");
    write_file(dir / "qadbt1/basicdbf.dbs", "");
    write_file(dir / "qadbt1/mldbf.dbs", "");
    write_file(dir / "qadbt9/basicoracle.dbs", "");
    EXPECT_EQ(local_examples(dir.path()), (Texts{"835 Remittance DBF using the ML option",
                                                 "835 Remittance Basic DBF", " Basic Oracle"}));

    for (const char* folder : {"Project3", "project7", "project5"})
        std::filesystem::create_directories(dir / folder);
    write_file(dir / "Project3/cmd.xml", "<TYPE>X12,CSV</TYPE>");
    write_file(dir / "Project3/desc.txt", "Three");
    write_file(dir / "project7/cmd.xml", "");
    std::vector<LocalProject> local = local_projects(dir.path());
    ASSERT_EQ(local.size(), 2u);
    EXPECT_EQ(local[0].name(), "Project 3");
    EXPECT_EQ(local[0].description, "Three");
    EXPECT_EQ(local[1].name(), "Project 7");
    EXPECT_EQ(local[1].description, "");
}

TEST(SampleFiles, PlainNamesOnly) {
    for (const char* good : {"source.x12", "qadbt1a.cfg", "my claims.x12", "a..b"})
        EXPECT_EQ(plain_file_name(good), std::string_view(good) != "a..b") << good;
    for (const char* bad : {"", " ", "../evil.x12", "..", "/etc/passwd", "sub/file.x12",
                            "..\\evil.x12", "C:evil", "dir\\file"})
        EXPECT_FALSE(plain_file_name(bad)) << bad;
    EXPECT_EQ(local_folder("\\qadb"), current_folder() + "/qadb");
    EXPECT_EQ(local_folder("/srv/samples/"), "/srv/samples");
}

TEST(SampleFiles, DefaultLocationIsTheShippedCollection) {
    ScopedEnv unset("ZK_SAMPLES_URL", "");
    TempDir dir;
    const std::string shipped = shipped_collection_folder();
    ASSERT_FALSE(shipped.empty());
    EXPECT_EQ(sample_location(dir.path()), http::file_url(shipped));
    write_file(dir / "zk.ini", "[X12]\r\nSAMPLESURL=http://127.0.0.1:9/samples/\r\n");
    EXPECT_EQ(sample_location(dir.path()), "http://127.0.0.1:9/samples");
    ScopedEnv set("ZK_SAMPLES_URL", "file:///srv/zk");
    EXPECT_EQ(sample_location(dir.path()), "file:///srv/zk");
}

// Installs and runs the 835 example, Basic and ML, from `location`.
void install_and_run_examples(const std::string& location) {
    SCOPED_TRACE(location);
    TempDir work(true);
    const std::string examples = work / "qadb";
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);

    std::optional<std::string> manifest = download_document(location, "manifest.xml", "Download");
    ASSERT_TRUE(manifest);
    std::vector<SampleNode> nodes = available_examples(*manifest);
    ASSERT_EQ(nodes.size(), 8u);
    EXPECT_EQ(nodes[0].children,
              (Texts{"835 Remittance DBF using the ML option", "835 Remittance Basic DBF"}));

    // "Set up this example?" and "Create folder?" answered yes.
    EXPECT_TRUE(install_example(examples, location, "835 Remittance Basic DBF"));
    EXPECT_TRUE(install_example(examples, location, "835 Remittance DBF using the ML option"));
    for (const char* name :
         {"source.x12", "qadbt1a.cfg", "basicdbf.dbs", "qadbt1c.cfg", "mldbf.dbs"})
        EXPECT_TRUE(file_exists(examples + "/qadbt1/" + name)) << name;
    EXPECT_EQ(local_examples(examples),
              (Texts{"835 Remittance DBF using the ML option", "835 Remittance Basic DBF"}));
    EXPECT_TRUE(ui.messages().empty()) << ui.messages().front();
    EXPECT_FALSE(ui.progress_open_now);

    BuildThenBegin user;
    FrontEndCall call;
    auto basic = run_example(examples, "835 Remittance Basic DBF", call);
    ASSERT_TRUE(basic);
    EXPECT_TRUE(basic->ok()) << basic->log.text();
    EXPECT_EQ(dbf_records(examples + "/qadbt1/QADBT1.dbf"), 2u);
    auto lines = run_example(examples, "835 Remittance DBF using the ML option", call);
    ASSERT_TRUE(lines);
    EXPECT_TRUE(lines->ok()) << lines->log.text();
    EXPECT_EQ(dbf_records(examples + "/qadbt1/QADBT1ML.dbf"), 3u);  // a row per service line
    // The run leaves the current folder as it was and its log where "Parse Log" looks.
    EXPECT_EQ(std::filesystem::current_path().string(), work.path());
    EXPECT_TRUE(file_exists(work / "parse.log"));
}

TEST(SampleFiles, ExamplesInstallAndRunFromLoopbackHttp) {
    test::LoopbackHttp server(shipped_collection_folder());
    install_and_run_examples(server.base());
    EXPECT_GT(server.requests(), 5);
}

TEST(SampleFiles, ExamplesInstallAndRunFromTheFileDefault) {
    ScopedEnv unset("ZK_SAMPLES_URL", "");
    TempDir dir;
    install_and_run_examples(sample_location(dir.path()));
}

TEST(SampleFiles, FailedDownloadsAndDeclinedFoldersWriteNothing) {
    TempDir served;
    test::LoopbackHttp server(served.path());
    TempDir work;
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);

    ui.answers = {true, false};  // set up: yes; create folder: no
    EXPECT_FALSE(
        install_example(work / "qadb", server.base(), "837P Professional Claims Basic DBF"));
    EXPECT_FALSE(std::filesystem::exists(work / "qadb"));

    // The server has none of the files: the folders are made, no file is written.
    EXPECT_FALSE(
        install_example(work / "qadb", server.base(), "837P Professional Claims Basic DBF"));
    ASSERT_FALSE(ui.messages().empty());
    EXPECT_TRUE(ui.messages().back().starts_with("Error: oHttp:open(): HTTP 404"))
        << ui.messages().back();
    EXPECT_TRUE(std::filesystem::is_empty(work / "qadb/qadbt3"));

    EXPECT_FALSE(download_document("http://127.0.0.1:1", "manifest.xml", "Download"));
    EXPECT_TRUE(ui.messages().back().starts_with("Error: oHttp:open(): ")) << ui.messages().back();
}

TEST(SampleFiles, AnAccessVariantFetchesItsDatabaseFileToo) {
    TempDir served;
    std::filesystem::create_directories(served / "qadbt1");
    for (const char* name : {"source.x12", "qadbt1a.cfg", "basicaccess.dbs", "accessqadbt.mdb",
                             "basicdbf.dbs", "qadbt1c.cfg"})
        write_file(served / ("qadbt1/" + std::string(name)), name);
    test::LoopbackHttp server(served.path());
    TempDir work;
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    EXPECT_TRUE(install_example(work.path(), server.base(), "835 Remittance Basic Access"));
    Texts stored;
    for (const auto& e : std::filesystem::directory_iterator(work / "qadbt1"))
        stored.push_back(e.path().filename().string());
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, (Texts{"accessqadbt.mdb", "basicaccess.dbs", "qadbt1a.cfg", "source.x12"}));
    EXPECT_EQ(read_file(work / "qadbt1/accessqadbt.mdb"), "accessqadbt.mdb");
    EXPECT_EQ(ui.shown.front().text,
              "Download and install the 835 Remittance Basic Access example?");
    EXPECT_EQ(ui.shown.front().title, "Set up this example?");
    EXPECT_EQ(ui.shown[1].text, "Create folder " + (work / "qadbt1") + " ?");
}

TEST(SampleFiles, CancellingTheProgressWindowStopsTheInstall) {
    TempDir work;
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    ui.cancel_at_percent = 0;
    ScopedEnv unset("ZK_SAMPLES_URL", "");
    EXPECT_FALSE(
        install_example(work.path(), sample_location(work.path()), "835 Remittance Basic DBF"));
    EXPECT_TRUE(std::filesystem::is_empty(work / "qadbt1"));
    EXPECT_FALSE(ui.progress_open_now);
}

TEST(SampleFiles, ProjectsInstallAndRunFromLoopbackHttp) {
    const std::string shipped = shipped_collection_folder();
    test::LoopbackHttp server(shipped);
    TempDir work(true);
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    std::optional<std::string> list = download_document(server.base(), "projects.xml", "Download");
    ASSERT_TRUE(list);
    std::vector<ProjectListing> projects = available_projects(*list);
    ASSERT_EQ(projects.size(), 3u);

    const std::string folder = work / "qadb";
    for (int n = 1; n <= 3; ++n)
        EXPECT_TRUE(
            install_project(folder, server.base(), n, projects[static_cast<size_t>(n - 1)]));
    EXPECT_TRUE(ui.messages().empty()) << ui.messages().front();
    EXPECT_EQ(read_file(folder + "/project1/desc.txt"), projects[0].description);
    EXPECT_EQ(read_file(folder + "/project1/cmd.xml"), read_file(shipped + "/project1/cmd.xml"));
    ASSERT_EQ(local_projects(folder).size(), 3u);

    BuildThenBegin user;
    FrontEndCall call;
    auto csv = run_project(folder, 1, call);
    ASSERT_TRUE(csv);
    EXPECT_TRUE(csv->ok()) << csv->log.text();
    EXPECT_TRUE(read_file(folder + "/project1/claims837p.csv").starts_with("Claim Number,"));
    auto xml = run_project(folder, 2, call);
    ASSERT_TRUE(xml && xml->ok());
    EXPECT_NE(read_file(folder + "/project2/remit835.xml").find("<CLAIMID>666123</CLAIMID>"),
              std::string::npos);
    auto tables = run_project(folder, 3, call);
    ASSERT_TRUE(tables);
    EXPECT_TRUE(tables->ok()) << tables->log.text();
    EXPECT_EQ(dbf_records(folder + "/project3/CLAIMS837I.dbf"), 3u);
    EXPECT_EQ(std::filesystem::current_path().string(), work.path());
}

TEST(SampleFiles, UnsafeFileNamesAreRefusedAndNothingIsWritten) {
    TempDir served;
    std::filesystem::create_directories(served / "project1");
    std::filesystem::create_directories(served / "project2");
    write_file(served / "project1/cmd.xml",
               "<TYPE>X12,CSV</TYPE><FILE>claims.x12</FILE><FILE>../escape.txt</FILE>");
    write_file(served / "project1/claims.x12", "ISA~");
    write_file(served / "escape.txt", "outside");
    write_file(served / "project2/cmd.xml", "<FILE>/tmp/zk-absolute.txt</FILE>");
    test::LoopbackHttp server(served.path());
    TempDir work;
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);

    EXPECT_FALSE(install_project(work.path(), server.base(), 1, {"One", "d"}));
    EXPECT_TRUE(contains(ui.messages(), "\"../escape.txt\""));
    EXPECT_TRUE(std::filesystem::is_empty(work / "project1"));
    EXPECT_FALSE(std::filesystem::exists(work / "escape.txt"));
    EXPECT_FALSE(install_project(work.path(), server.base(), 2, {"Two", "d"}));
    EXPECT_TRUE(contains(ui.messages(), "\"/tmp/zk-absolute.txt\""));
    EXPECT_TRUE(std::filesystem::is_empty(work / "project2"));

    // A local cmd.xml whose source, destination or file option leaves the folder runs nothing.
    const char* commands[] = {
        "<TYPE>X12,CSV</TYPE><SOURCE>../claims.x12</SOURCE><DESTINATION>out.csv</DESTINATION>",
        "<TYPE>X12,CSV</TYPE><SOURCE>claims.x12</SOURCE><DESTINATION>/tmp/out.csv</DESTINATION>",
        "<TYPE>X12,CSV</TYPE><SOURCE>claims.x12</SOURCE><OPTIONS>HO,OUTFILE=../o.csv</OPTIONS>",
        "<TYPE>X12,ODBC</TYPE><SOURCE>claims.x12</SOURCE><OPTIONS>SCHEMA=/etc/x.dbs</OPTIONS>",
    };
    for (const char* command : commands) {
        std::filesystem::create_directories(work / "project4");
        write_file(work / "project4/cmd.xml", command);
        ui.shown.clear();
        EXPECT_FALSE(run_project(work.path(), 4, {})) << command;
        EXPECT_TRUE(contains(ui.messages(), "Refused the file name")) << command;
    }
}

}  // namespace
}  // namespace zk
