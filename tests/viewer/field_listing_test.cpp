/*
 * Checks the field listing, which turns a segment table into one entry per value, with segment
 * number, ID, element reference, name and value. The same fields are reached in several ways:
 * row_fields for one segment, walk_fields for the whole table, and FieldListing for a walk taken
 * in steps. The output forms, text lines, CSV and the "listing" report, are compared with the
 * table's own fields or lines, so they cannot drift apart unnoticed. File tests share a fixture
 * with a temporary folder and a ScriptedUi that answers questions and can cancel the progress.
 */
#include "viewer/field_listing.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>

#include "common/csv_records.h"
#include "common/files.h"
#include "platform/ui.h"
#include "viewer/report_frame.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using test::claims_837;
using test::interchange;
using test::set;

// The fields of row r as "<reference>=<value>", with " (<name>)" when named.
std::vector<std::string> fields_of(const SegmentTable& table, std::size_t r, int slot) {
    std::vector<std::string> out;
    // The slot picks the dictionary that names come from; the tests pass 2 for rows of an 837 and
    // 0 for the ISA row.
    for (const ListingField& f : row_fields(table, r, slot)) {
        EXPECT_EQ(f.row, r);
        out.push_back(f.reference + "=" + f.value + (f.name.empty() ? "" : " (" + f.name + ")"));
    }
    return out;
}

// Collects the complete walk in order, as the yardstick for the stepwise listing and the file
// forms.
std::vector<ListingField> all_fields(const SegmentTable& table) {
    std::vector<ListingField> fields;
    EXPECT_TRUE(walk_fields(
        table, [&](const ListingField& f) { fields.push_back(f); }, "", true));
    return fields;
}

class FieldListingFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process ID and test name together keep the folder apart from other tests and from runs
        // at the same time.
        folder_ = std::filesystem::temp_directory_path() /
                  ("zk_listing_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string path(const std::string& name) const { return (folder_ / name).string(); }
    static std::string read(const std::string& path) {
        // The error is not passed on; a failed read shows up in the comparison of the text.
        FileError error;
        return read_whole_file(path, error);
    }
    std::filesystem::path folder_;
    platform::ScriptedUi ui_;
    // Holds a reference to ui_ and must stay declared after it: members are built in order and
    // destroyed in reverse.
    platform::ScopedUi scope_{ui_};
};

TEST(FieldListing, OneFieldPerValueAndPerComponent) {
    SegmentTable t = load_segments(interchange({set("837", "1", claims_837(1, 1))})).table;
    // The cases below name segments by row, counted from 0 at the ISA. If claims_837 changes its
    // order, this stops the test before the comparisons mislead.
    ASSERT_EQ(t.id(15), "CLM");
    struct Case {
        std::size_t row;
        std::vector<std::string> fields;
    };
    // A skipped element does not shift the numbers: with HL02 empty, HL03 keeps its reference. The
    // composite CLM05 gives one field per component, CLM05-1 to CLM05-3, and none for itself.
    const Case cases[] = {
        // Empty elements are left out.
        {7, {"HL01=1", "HL03=20", "HL04=1"}},
        {9, {"NM101=85", "NM102=2", "NM103=CLINIC", "NM108=XX", "NM109=1234567893"}},
        {12,
         {"SBR01=P (Payer Resposibility Sequence Number Code)",
          "SBR02=18 (Individual Relationship Code)", "SBR09=CI (Claim Filing Indicator Code)"}},
        {15,
         {"CLM01=C2", "CLM02=100", "CLM05-1=11 (Claim Submitter Idenifier)", "CLM05-2=B",
          "CLM05-3=1", "CLM06=Y", "CLM07=A", "CLM08=Y", "CLM09=Y"}},
    };
    for (const Case& c : cases) EXPECT_EQ(fields_of(t, c.row, 2), c.fields) << c.row;
    // ISA: elements of blanks alone hold no value; ISA16 is the separator, not a composite.
    std::vector<std::string> isa = fields_of(t, 0, 0);
    // ISA has 16 elements; ISA02 and ISA04 are all blanks and drop out, which leaves 14.
    EXPECT_EQ(isa.size(), 14u);
    EXPECT_EQ(isa.front(), "ISA01=00");
    EXPECT_EQ(isa.back(), "ISA16=:");
    // ISA01, ISA03 and ISA05 come before it, so ISA06 is at index 3. Its padding to 15 characters
    // is kept as part of the value.
    EXPECT_EQ(isa[3], "ISA06=SENDER         ");
}

TEST(FieldListing, NamesComeFromTheDictionaryOfTheSet) {
    struct Case {
        int slot;
        const char* id;
        const char* label;
        int element, component;
        std::string_view name;
    };
    const Case cases[] = {
        {2, "SBR", "2000B", 1, 0, "Payer Resposibility Sequence Number Code"},
        {2, "CLM", "2300", 5, 1, "Claim Submitter Idenifier"},
        {2, "CLM", "2300", 5, 0, ""},  // the composite itself has no name
        {7, "STC", "", 1, 3, "Entity Identifier Code"},
        {3, "NM1", "", 8, 0, "Code"},  // both 835 NM1 rows name NM108 alike
        // The 837 describes NM1 twice (submitter, billing provider): a billing
        // provider's NM108 is not told from a subscriber's, so neither is named.
        {2, "NM1", "2010AA", 8, 0, ""},
        {2, "NM1", "2010BA", 8, 0, ""},
        {3, "SBR", "", 1, 0, ""},  // not in the 835's rows
        {0, "SBR", "", 1, 0, ""},  // a set without a dictionary
    };
    for (const Case& c : cases)
        EXPECT_EQ(listing_name(c.slot, c.id, c.label, c.element, c.component), c.name)
            << c.slot << " " << c.id << c.element;
    EXPECT_EQ(listing_slot("837"), 2);
    EXPECT_EQ(listing_slot("835"), 3);
    // A set without a dictionary gets slot 0, where lookups find no name.
    EXPECT_EQ(listing_slot("997"), 0);

    // Each set names its segments from its own slot.
    SegmentTable t = load_segments(interchange({set("835", "1", {"CLP*A*1", "SBR*P"}),
                                                set("837", "2", {"SBR*P"})}))
                         .table;
    std::vector<std::string> named;
    // SBR*P stands in both sets, yet is named in the 837 alone. A name taken from the wrong set
    // would add an entry or lose one here.
    for (const ListingField& f : all_fields(t))
        if (!f.name.empty()) named.push_back(f.reference + " " + f.name);
    EXPECT_EQ(named, (std::vector<std::string>{"CLP02 Claim Status Code",
                                               "SBR01 Payer Resposibility Sequence Number Code"}));
}

TEST(FieldListing, WalkedAsFarAsAskedGivesTheWholeWalk) {
    // Sets of two dictionaries, and a run of segments without values that
    // spans several of the listing's checkpoints.
    std::vector<std::string> body = claims_837(1, 20);
    // An N3 without elements gives no fields, so these 150 rows take up segment numbers but add
    // nothing to the listing.
    body.insert(body.begin() + 40, 150, "N3");
    SegmentTable t =
        load_segments(interchange({set("837", "1", body),
                                   set("835", "2", {"CLP*A*1*5", "NM1*QC*1*X****MI*9"})}))
            .table;
    const std::vector<ListingField> expected = all_fields(t);
    // More than 500 fields are needed so that a first fetch, even with the largest step below,
    // leaves some unread.
    ASSERT_GT(expected.size(), 500u);
    for (std::size_t step : {1u, 7u, 500u}) {
        FieldListing listing(t);
        EXPECT_FALSE(listing.complete());
        // fetch may take on more fields than asked for, but not fewer while enough remain; the
        // step must not change the final result.
        EXPECT_GE(listing.fetch(step), step);
        EXPECT_LT(listing.known(), expected.size());
        while (!listing.complete()) listing.fetch(step);
        // Has to hold before the loop below, which asks the listing for fields up to the length of
        // the full walk.
        ASSERT_EQ(listing.known(), expected.size()) << step;
        // Backwards, so that no field comes from the row looked at before.
        for (std::size_t i = expected.size(); i-- > 0;)
            ASSERT_EQ(listing_line(listing.field(i)), listing_line(expected[i]))
                << step << " " << i;
    }
    // The segment number is set to the right in 7 columns, so four blanks fit a table of
    // three-digit length. IEA02 has no name, and its name column is left as 42 blanks.
    EXPECT_EQ(listing_line(expected.back()), "    " + std::to_string(t.size()) +
                                                 "  IEA  IEA02    " + std::string(42, ' ') +
                                                 "000000001");
}

TEST(FieldListing, LinesHaveAHeadingAndOneLinePerField) {
    SegmentTable t = load_segments(interchange({set("835", "1", {"CLP*A*1"})})).table;
    std::vector<std::string> lines = *field_listing_lines(t);
    // One line more than there are fields, for the heading.
    EXPECT_EQ(lines.size(), all_fields(t).size() + 1);
    EXPECT_EQ(lines[0], "Segment  ID   Element  Name" + std::string(38, ' ') + "Value");
    // The name column is 42 wide: "Claim Status Code" has 17 characters, so 25 blanks follow
    // before the value.
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "      4  CLP  CLP02    Claim Status Code" + std::string(25, ' ') + "1"),
              lines.end());
}

TEST_F(FieldListingFiles, CsvHoldsEveryFieldUnderItsHeader) {
    SegmentTable t =
        load_segments(interchange({set("835", "1", {"NM1*QC*1*O\"BRIEN, PAT"})})).table;
    ASSERT_TRUE(write_field_listing_csv(t, path("l.csv"), true));
    std::string csv = read(path("l.csv"));
    EXPECT_TRUE(csv.starts_with("Segment,ID,Element,Name,Value\r\n1,ISA,ISA01,,00\r\n")) << csv;
    // The quote is doubled as CSV requires. The comma has become a blank, which gives two blanks
    // before PAT; the comparison of values below shows that the field itself already holds it that
    // way.
    EXPECT_NE(csv.find("\r\n4,NM1,NM103,,\"O\"\"BRIEN  PAT\"\r\n"), std::string::npos) << csv;
    CsvRecords records(csv);
    std::vector<std::string> values;
    std::size_t count = 0;
    // Takes the header record, so that the loop starts at the first field.
    ASSERT_TRUE(records.next(values, count));
    for (const ListingField& f : all_fields(t)) {
        ASSERT_TRUE(records.next(values, count));
        // Five values are expected even where the name is empty, as an empty name still takes its
        // place between commas.
        ASSERT_EQ(count, 5u);
        EXPECT_EQ(values[0], std::to_string(f.row + 1));
        EXPECT_EQ(values[2], f.reference);
        EXPECT_EQ(values[3], f.name);
        EXPECT_EQ(values[4], f.value);
    }
    // Nothing may follow the last field, not even an empty record.
    EXPECT_FALSE(records.next(values, count));
}

TEST_F(FieldListingFiles, ExportAsksForTheFileAndLeavesNothingWhenStopped) {
    SegmentTable t = load_segments(interchange({set("837", "1", claims_837(1, 50))})).table;
    // Answers for the two exports in turn: a path first, then an empty one, which stands for a
    // closed file window.
    ui_.chosen_paths = {path("out.csv"), ""};
    EXPECT_EQ(export_field_listing(t, folder_.string()), path("out.csv"));
    EXPECT_EQ(ui_.shown.front().kind, "file");
    EXPECT_EQ(ui_.shown.front().title, "Export Field Listing");
    EXPECT_TRUE(read(path("out.csv")).starts_with("Segment,ID,"));
    EXPECT_EQ(export_field_listing(t, folder_.string()), "");  // no file chosen

    // From here the scripted user cancels at 50 percent. A stopped export returns false, removes
    // the part already written and closes the progress; the text lines come back as nullopt and
    // not as a shortened list.
    ui_.cancel_at_percent = 50;
    EXPECT_FALSE(write_field_listing_csv(t, path("stopped.csv"), false));
    EXPECT_FALSE(std::filesystem::exists(path("stopped.csv")));
    EXPECT_FALSE(ui_.progress_open_now);
    EXPECT_EQ(field_listing_lines(t, false), std::nullopt);
    // Neither the finished export nor the stops put up a message; a user who cancels needs none.
    EXPECT_TRUE(ui_.messages().empty());

    // Switches cancelling off again, so that the next failure comes from the missing folder and
    // not from a stop.
    ui_.cancel_at_percent = -1;
    EXPECT_FALSE(write_field_listing_csv(t, path("no/such/folder.csv"), true));
    ASSERT_EQ(ui_.messages().size(), 1u);
    EXPECT_TRUE(ui_.messages()[0].starts_with("Cfile <ERROR> FC-Open #")) << ui_.messages()[0];
}

TEST_F(FieldListingFiles, ReportListingWritesTheSameLines) {
    SegmentTable t = load_segments(interchange({set("835", "1", {"CLP*A*1"})})).table;
    FileError error;
    write_text_file(interchange({set("835", "1", {"CLP*A*1"})}), path("r.x12"), kCreate, error);
    // The empty string means success; otherwise the failure would be shown in the assertion's
    // output.
    ASSERT_EQ(write_file_report(path("r.x12"), path("r.txt"), "listing"), "");
    std::string report = read(path("r.txt"));
    std::vector<std::string> listed = *field_listing_lines(t);
    std::string lines;
    for (const std::string& line : listed) lines += line + "\r\n";
    // The listing must stand as one block, with an empty line before it and the rule of 60 dashes
    // right after its last line. The report holds more text around it, so the block is searched
    // for.
    EXPECT_NE(report.find("\r\n\r\n" + lines + std::string(60, '-')), std::string::npos) << report;
}

}  // namespace
}  // namespace zk::viewer
