/*
 * Runs the viewer from a file on disk to the view it opens, with scripts in place of the user and
 * the screens, and also checks the loader and the settings parser directly. A test writes its file
 * to a folder of its own, queues the answers, calls run() and compares the recorded trail of
 * lists, views and messages. Answers are used up in the order the questions come, so changing that
 * order in the viewer changes what a script means. Both recordings keep growing during a test and
 * are cleared by hand between runs where only the later part matters.
 */
#include "viewer/viewer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "common/files.h"
#include "platform/ui.h"
#include "viewer/viewer_fixtures.h"

namespace zk::viewer {
namespace {

using test::claims_837;
using test::interchange;
using test::set;

// Screens that answer from scripts and record what they were shown.
class ScriptedScreens : public ViewerScreens {
  public:
    // Picks to hand out in order, numbered from 1 as in the lists. An empty optional means that
    // the user closes the list.
    std::deque<std::optional<std::size_t>> interchanges, sets;
    std::vector<std::string> shown;

    std::optional<std::size_t> choose_interchange(const SegmentTable&,
                                                  const std::vector<std::string>& lines,
                                                  const ViewContext&) override {
        shown.push_back("ISA list " + std::to_string(lines.size()));
        return next(interchanges);
    }
    std::optional<std::size_t> choose_set(const SegmentTable&, const std::vector<std::string>& lines,
                                          const ViewContext&) override {
        shown.push_back("ST list " + std::to_string(lines.size()));
        return next(sets);
    }
    // Writes one line with the set code, the unit number of each claim row and the version. Two
    // CLP rows in units 1 and 2 give "view 835 12 5010". A set without CLM or CLP leaves the
    // middle part empty, hence the two blanks in "view 850  5010".
    void show_view(const ViewContext& c) override {
        std::string units;
        for (std::size_t r = 0; r < c.table->size(); ++r)
            if (c.table->id(r) == "CLM" || c.table->id(r) == "CLP")
                units += std::to_string(c.table->unit(r, UnitField::kSet));
        shown.push_back("view " + c.st01 + (c.merged ? " merged " : " ") + units + " " + c.version);
    }

  private:
    // An exhausted queue answers like a closed list. A viewer that keeps offering the list
    // therefore comes to an end even if the script has no closing entry.
    static std::optional<std::size_t> next(std::deque<std::optional<std::size_t>>& q) {
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

class Viewer : public ::testing::Test {
  protected:
    // The process number and the test name together keep tests that run at the same time out of
    // each other's folders.
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zk_viewer_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string write(const std::string& name, const std::string& text) {
        std::string path = (folder_ / name).string();
        FileError error;
        write_text_file(text, path, kCreate, error);
        return path;
    }
    // Returns what the viewer returns: the path of the file it opened, or an empty string if
    // nothing was opened. An empty path makes the viewer ask for a file.
    std::string run(const std::string& path) {
        ViewerCall call;
        call.file = path;
        call.working_folder = folder_.string();
        return CTLD39400(call, screens_);
    }
    std::filesystem::path folder_;
    platform::ScriptedUi ui_;
    // Declared after ui_ because it refers to it. Members are destroyed in reverse order, so the
    // scope ends while ui_ still exists.
    platform::ScopedUi scope_{ui_};
    ScriptedScreens screens_;
};

// Each set has one claim, so each would be unit 1 if seen alone. The merged view numbers the units
// through all three sets, which gives "123".
TEST_F(Viewer, ThreeSetsMergedWhenTheUserDeclinesTheBatches) {
    std::string path = write("three.x12", interchange({set("837", "1", claims_837(1, 1)),
                                                       set("837", "2", claims_837(1, 1)),
                                                       set("837", "3", claims_837(1, 1))}));
    // One answer for one question: no, the batches are not wanted one by one, and so the set list
    // is not shown.
    ui_.answers = {false};
    EXPECT_EQ(run(path), path);
    EXPECT_EQ(screens_.shown, (std::vector<std::string>{"view 837 merged 123 5010"}));
    ASSERT_EQ(ui_.shown.size(), 2u);  // the load's progress window, then the question
    EXPECT_EQ(ui_.shown[0].text, "Loading File three.x12");
    EXPECT_EQ(ui_.shown[1].text, "Would you like to see the individual batchs?");
    EXPECT_EQ(ui_.shown[1].title, " Multiple Set Batch File.");
    EXPECT_EQ(ui_.progress_values.back(), 100);
}

TEST_F(Viewer, SetListComesBackAfterEachViewUntilClosed) {
    std::string path = write("sets.x12", interchange({set("835", "1", {"CLP*A", "CLP*B"}),
                                                      set("835", "2", {"CLP*C"})}));
    ui_.answers = {true};
    screens_.sets = {2, 1};
    run(path);
    EXPECT_EQ(screens_.shown, (std::vector<std::string>{"ST list 2", "view 835 1 5010", "ST list 2",
                                                        "view 835 12 5010"}));
}

// Picking interchange 2 goes straight to its view, with no list of sets, because it holds only
// one. The list of interchanges then returns, and the empty pick closes it.
TEST_F(Viewer, TwoInterchangesShowTheListAndClosingItEndsTheViewer) {
    std::string path = write("two.x12", interchange({set("997", "1", {"AK3*NM1"})}, "000000001") +
                                            interchange({set("835", "2", {"CLP*A"})}, "000000002"));
    screens_.interchanges = {2, std::nullopt};
    run(path);
    EXPECT_EQ(screens_.shown,
              (std::vector<std::string>{"ISA list 2", "view 835 1 5010", "ISA list 2"}));
    EXPECT_EQ(interchange_list_lines(load_segments(interchange({set("997", "1", {})}, "000000009")).table),
              (std::vector<std::string>{"997  000000009  005010X222A1"}));
    // Without an ISA there is no control number to list, and a single "Error" line takes the place
    // of the entries.
    EXPECT_EQ(interchange_list_lines(load_segments("ST*850*1~SE*2*1~").table),
              (std::vector<std::string>{"Error"}));
}

// The three bytes of a UTF-8 byte-order mark stand before the ISA, so the file does not begin as
// expected. Declining the warning ends the run with an empty result and no view.
TEST_F(Viewer, NonStandardFileAsksBeforeReading) {
    std::string text = "\xEF\xBB\xBF" + interchange({set("850", "1", {"BEG*00"})});
    std::string path = write("bom.x12", text);
    ui_.answers = {false};
    EXPECT_EQ(run(path), "");
    ASSERT_FALSE(ui_.shown.empty());
    EXPECT_EQ(ui_.shown[0].title, " WARNING : This may not be a standard X12 file.");
    EXPECT_TRUE(screens_.shown.empty());

    // Clears the first run's questions so that index 1 below is the second question of this run.
    // The answers are yes to going on and no to Notepad, after which the file opens in the viewer.
    ui_.shown.clear();
    ui_.answers = {true, false};
    run(path);
    EXPECT_EQ(ui_.shown[1].text, "Do you wish to use Notepad?");
    EXPECT_EQ(screens_.shown, (std::vector<std::string>{"view 850  5010"}));
}

TEST_F(Viewer, MissingDelimitersAndEmptyFiles) {
    std::string path = write("medco.x12", "ISA 00 no delimiters~SE~");
    run(path);
    EXPECT_EQ(ui_.messages(),
              (std::vector<std::string>{"MEDCO file warning error. File is missing delimiters."}));
    screens_.shown.clear();
    // With no "~" anywhere the text cannot be cut into segments.
    run(write("none.x12", "ISA*00*NO-TERMINATOR"));  // no terminator: nothing opens
    EXPECT_TRUE(screens_.shown.empty());
    // An empty path stands for a file dialog closed without a choice.
    ui_.chosen_paths = {""};
    EXPECT_EQ(run(""), "");  // no file chosen
}

// The file has 50 sets of three claims each, so that the load reports progress in small steps and
// can be stopped about halfway.
TEST_F(Viewer, TheLoadStopsWhenTheProgressWindowIsCancelled) {
    std::vector<std::string> sets;
    for (int i = 0; i < 50; ++i) sets.push_back(set("837", std::to_string(i), claims_837(1, 3)));
    std::string path = write("big.x12", interchange(sets));
    ui_.cancel_at_percent = 50;
    LoadResult loaded = CTL39400B(path);
    EXPECT_TRUE(loaded.cancelled);
    // Rows read before the cancel are dropped, so a caller does not get part of a file as if it
    // were whole.
    EXPECT_TRUE(loaded.table.empty());
    EXPECT_FALSE(ui_.progress_open_now);
    // The cancel comes at 50 percent; a last value below 60 shows that the load stopped soon after
    // and did not run on to the end.
    EXPECT_LT(ui_.progress_values.back(), 60);
    EXPECT_EQ(run(path), "");  // a cancelled load opens no view
    EXPECT_TRUE(screens_.shown.empty());
}

// `text` in UTF-16 with its byte-order mark; `wide` holds code units to put
// in place of each "@" of the text.
std::string utf16(std::string_view text, bool big_endian, std::vector<char16_t> wide = {}) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    std::size_t next_wide = 0;
    for (char c : text) {
        // The cast to unsigned char matters for bytes above 0x7F: 0xD6 has to become 0x00D6, where
        // a signed char would be widened to 0xFFD6.
        char16_t unit =
            c == '@' && next_wide < wide.size() ? wide[next_wide++] : static_cast<unsigned char>(c);
        char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        // The byte order must agree with the mark written at the start: high byte first after FE
        // FF, low byte first after FF FE.
        out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// Both byte orders must give the same rows as the one-byte text, including the 0xD6 in a name,
// which fits one byte and so needs no message.
TEST_F(Viewer, Utf16FilesOpenAsTheirText) {
    const std::string text =
        interchange({set("835", "1", {"CLP*A", "NM1*QC*1*M\xD6LLER"}), set("835", "2", {"CLP*C"})});
    const LoadResult bytes = load_segments(text);
    for (bool big_endian : {false, true}) {
        std::string path = write(big_endian ? "be.x12" : "le.x12", utf16(text, big_endian));
        LoadResult loaded = CTL39400B(path, true);
        ASSERT_EQ(loaded.table.size(), bytes.table.size()) << big_endian;
        for (std::size_t r = 0; r < bytes.table.size(); ++r) {
            EXPECT_EQ(loaded.table.text(r), bytes.table.text(r));
            EXPECT_EQ(loaded.table.unit(r, UnitField::kSet), bytes.table.unit(r, UnitField::kSet));
            // A UTF-16 file has two bytes for each of these characters. Equal positions show that
            // they are counted in the converted text and not in the file's bytes.
            EXPECT_EQ(loaded.table.position(r), bytes.table.position(r));  // counted in characters
        }
        EXPECT_TRUE(loaded.standard);
        // The script is used up by each run, so it is set again for the second byte order. Set 2
        // has a single claim, hence unit 1, and the empty queue then closes the list.
        ui_.answers = {true};
        screens_.sets = {2};
        screens_.shown.clear();
        EXPECT_EQ(run(path), path);
        EXPECT_EQ(screens_.shown,
                  (std::vector<std::string>{"ST list 2", "view 835 1 5010", "ST list 2"}));
    }
    EXPECT_TRUE(ui_.messages().empty());  // every character fits one byte
}

TEST_F(Viewer, Utf16TextThatCannotBeShownAsItStandsIsTold) {
    // A euro sign and a character written as a surrogate pair.
    std::string wide = write("wide.x12", utf16(interchange({set("835", "1", {"NM1*QC*1*@*@@"})}),
                                               false, {0x20AC, 0xD83D, 0xDE00}));
    LoadResult loaded = CTL39400B(wide);
    ASSERT_EQ(loaded.table.size(), 7u);
    // Each code unit beyond one byte becomes a "?". The euro sign gives one and the surrogate pair
    // two, yet the message counts the pair as one character and reports 2.
    EXPECT_EQ(loaded.table.text(3), "NM1*QC*1*?*??");
    // The extra byte leaves an odd number of bytes behind the mark. The six segments before it
    // still load, and only that byte is left out.
    std::string half = write("half.x12", utf16(interchange({set("835", "1", {})}), true) + "\x01");
    EXPECT_EQ(CTL39400B(half).table.size(), 6u);
    EXPECT_EQ(
        ui_.messages(),
        (std::vector<std::string>{
            wide + " is UTF-16 text with 2 characters beyond one byte; they are shown as \"?\".",
            half + " ends in half a UTF-16 character; its last byte is not shown."}));
    ui_.shown.clear();
    // The check for delimiters has to work on the converted text, so the UTF-16 form gives the
    // same message as the one-byte file.
    run(write("medco16.x12", utf16("ISA 00 no delimiters~SE~", false)));
    EXPECT_EQ(ui_.messages(),
              (std::vector<std::string>{"MEDCO file warning error. File is missing delimiters."}));
}

// COMMAND=0 ends the field list, so the FIELD line after it is not taken. The set extension is
// turned into upper case.
TEST(ViewerSettings, SectionsAndKeys) {
    ViewerSettings s = parse_viewer_settings(
        "[x12viewer]\r\nSetExtension=*.x12\r\n[X12837VIEWER]\r\nFIELD=CLAIMID,10\r\nFIELD=,5\r\n"
        "FIELD=NAME,20\r\nCOMMAND=0\r\nFIELD=IGNORED,1\r\n[PARSER]\r\nMERGEST=OFF\r\n"
        "[CMS-1500]\r\nBOX25EIN=Y\r\n[X12CHECKTABLE]\r\nNM1=REQUIRED\r\nbad line\r\n");
    EXPECT_EQ(s.set_extension, "*.X12");
    // An empty part is left out of its own list only: "FIELD=,5" adds nothing to the names but
    // still adds 5 to the second list. The two lists therefore differ in length here.
    EXPECT_EQ(s.claim_list.parts[0], (std::vector<std::string>{"CLAIMID", "NAME"}));
    EXPECT_EQ(s.claim_list.parts[1], (std::vector<std::string>{"10", "5", "20"}));
    // A list that received no value holds one empty string, not zero entries. The same goes for a
    // section that does not appear, as the next check shows.
    EXPECT_EQ(s.claim_list.parts[2], (std::vector<std::string>{""}));
    EXPECT_EQ(s.listing.parts[0], (std::vector<std::string>{""}));
    EXPECT_FALSE(s.merge_sets);
    EXPECT_EQ(s.box25_ein, "Y");
    // The line without "=" is skipped, and NM1 remains the only entry.
    ASSERT_EQ(s.check_table.size(), 1u);
    EXPECT_EQ(s.check_table[0].first, "NM1");
    EXPECT_EQ(parse_viewer_settings("").set_extension, "*.*");
}

}  // namespace
}  // namespace zk::viewer
