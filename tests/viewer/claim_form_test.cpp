/*
 * Checks the claim form from field values through text pages to drawn characters, together with
 * the settings that steer it. The layout tests start from a fixture claim or a small field map,
 * change a few fields, build the pages with pages_of and read single boxes back with at. The
 * configuration tests write real files into a folder of their own and read them again. The print
 * tests send claims to a canvas that records its calls, with a scripted user interface in place
 * for progress, messages and cancelling.
 */
#include "viewer/claim_form.h"

#include <unistd.h>
#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "common/files.h"
#include "platform/ui.h"
#include "viewer/claim_form_fixtures.h"

namespace zk::viewer {
namespace {

using test::claim_of;
using test::Fields;
using test::seven_line_claim;

// `width` characters of `page` at line (1-based) and column (0-based),
// trailing blanks dropped.
std::string at(const FormPage& page, int line, int column, int width = 85) {
    std::string text = page.at(static_cast<std::size_t>(line - 1)).substr(column, width);
    // For text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so the result
    // is an empty string. Leading blanks stay, which lets a test check columns by them.
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// With the default settings no tax ID override and no configured placement is in play, so the page
// shows the claim's own values.
std::vector<FormPage> pages_of(const Fields& fields, const FormSettings& settings = {}) {
    return claim_form_pages(claim_of(fields), settings);
}

// Six service lines fit on a page, so the seventh opens a second one.
TEST(ClaimForm, SevenServiceLinesPrintOnTwoPagesWithTheHeaderRepeated) {
    std::vector<FormPage> pages = pages_of(seven_line_claim());
    ASSERT_EQ(pages.size(), 2u);
    for (const FormPage& page : pages) {
        ASSERT_EQ(page.size(), 61u);
        // Lines are filled with blanks to the full 85 columns; reading a box far to the right of
        // an otherwise empty line depends on that.
        for (const std::string& line : page) EXPECT_EQ(line.size(), 85u);
        EXPECT_EQ(at(page, 1, 35), "BLUE RIVER HEALTH PLAN");
        EXPECT_EQ(at(page, 2, 35), "PO BOX 1200");
        EXPECT_EQ(at(page, 3, 35), "SPRINGFIELD, IL 62701");
        EXPECT_EQ(at(page, 4, 0), "");
        EXPECT_EQ(at(page, 55, 24, 10), "PATACCT7");
        // Both pages carry the claim's total of 700, not a sum of the lines on that page.
        EXPECT_EQ(at(page, 55, 53), "700");
        EXPECT_EQ(at(page, 37, 0), "   J069        R509          Z23          E119");
    }
    // Page 1: lines 1 to 6 in the six rows.
    EXPECT_EQ(at(pages[0], 43, 0), "01 01 24  01 09 24 11    99211  25 59 GT     A   100       1");
    // Diagnosis pointer 10 comes out as the letter J. Reading from column 25 skips the date and
    // place of service.
    EXPECT_EQ(at(pages[0], 45, 25), "99212               J   100       1");
    EXPECT_EQ(at(pages[0], 47, 25), "99213                   100       1");  // pointer 13: nothing
    EXPECT_EQ(at(pages[0], 53, 25, 10), "99216");
    for (int line : {42, 44, 54}) EXPECT_EQ(at(pages[0], line, 0), "") << line;
    // Page 2: line 7 in the first row, the other rows empty.
    EXPECT_EQ(at(pages[1], 43, 0), "01 07 24           11    99217               G   100       1");
    for (int line = 45; line <= 53; line += 2) EXPECT_EQ(at(pages[1], line, 0), "") << line;
}

TEST(ClaimForm, PageCountFollowsTheProcedureCodes) {
    struct Case {
        std::vector<int> lines;  // LX numbers with a procedure code
        std::size_t pages;
    };
    // Six lines still fit on one page and the seventh needs another. A claim without any procedure
    // code still gets one page.
    const Case cases[] = {{{}, 1},
                          {{1}, 1},
                          {{1, 2, 3, 4, 5, 6}, 1},
                          {{1, 2, 3, 4, 5, 6, 7}, 2},
                          {std::vector<int>(12), 2},  // filled below: 1 to 12
                          {{1, 2, 4}, 1}};            // counting stops at the gap
    // Each case is taken by value, because the twelve-line case is changed below while the table
    // itself is const.
    for (Case c : cases) {
        if (c.lines.size() == 12)
            for (int n = 0; n < 12; ++n) c.lines[static_cast<std::size_t>(n)] = n + 1;
        Fields f;
        for (int n : c.lines) f["PROC" + std::to_string(n)] = "99213";
        EXPECT_EQ(pages_of(f).size(), c.pages) << c.lines.size();
        EXPECT_EQ(service_line_count(claim_of(f)),
                  c.lines.size() == 3 ? 2 : static_cast<int>(c.lines.size()));
    }
    // The count is capped at 50. Those lines fill eight pages of six with two left over, which
    // makes nine pages; all 60 would have needed ten.
    Fields many;
    for (int n = 1; n <= 60; ++n) many["PROC" + std::to_string(n)] = "99213";
    EXPECT_EQ(service_line_count(claim_of(many)), 50);
    EXPECT_EQ(pages_of(many).size(), 9u);
}

TEST(ClaimForm, DiagnosisPointerLetters) {
    // Only a plain number from 1 to 12 yields a letter. A leading zero or blank, a letter or an
    // empty pointer yields nothing, so the box stays blank instead of showing a wrong letter.
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"1", "A"}, {"2", "B"}, {"9", "I"}, {"10", "J"}, {"12", "L"}, {"13", ""},
        {"0", ""},  {"01", ""}, {"", ""},   {"A", ""},   {" 1", ""},
    };
    for (auto [pointer, letter] : cases) EXPECT_EQ(CTL394PRTU(pointer), letter) << pointer;
}

// The input must be year, month and day in eight digits. The six-digit 650704 gives an empty
// string, not a guess at the century.
TEST(ClaimForm, DatesOfBirthPrintAsMonthDayAndTwoDigitYear) {
    EXPECT_EQ(form_birth_date("19650704"), "07 04 65");
    EXPECT_EQ(form_birth_date("20100315"), "03 15 10");
    EXPECT_EQ(form_birth_date("650704"), "");
    EXPECT_EQ(form_birth_date(""), "");
    FormPage page = pages_of(seven_line_claim())[0];
    // The box shows the patient's birth date of 2010, not the subscriber's of 1965.
    EXPECT_EQ(at(page, 9, 30, 8), "03 15 10");
}

TEST(ClaimForm, PatientAndInsuredBlockByRelationship) {
    struct Case {
        const char* name;
        Fields changes;
        std::string line9;   // columns 0 to 84
        std::string line11;  // columns 0 to 49
        std::string line13;
    };
    const Case cases[] = {
        {"child: patient fields, patient sex",
         {},
         "SMITH, AMY                    03 15 10        X   SMITH, JOHN Q.",
         "14 OAK LANE                           X",
         "PEKIN                    IL                       PEORIA                   IL"},
        {"spouse",
         {{"PATREL", "SPOUSE"}},
         "SMITH, AMY                    03 15 10        X   SMITH, JOHN Q.",
         "14 OAK LANE                        X",
         "PEKIN                    IL                       PEORIA                   IL"},
        {"other relationship",
         {{"PATREL", "Grandson or Granddaughter"}},
         "SMITH, AMY                    03 15 10        X   SMITH, JOHN Q.",
         "14 OAK LANE                              X",
         "PEKIN                    IL                       PEORIA                   IL"},
        {"self with a patient name: patient fields, the subscriber's sex",
         {{"PATREL", "self"}},
         "SMITH, AMY                    03 15 10   X        SMITH, JOHN Q.",
         "14 OAK LANE                     X",
         "PEKIN                    IL                       PEORIA                   IL"},
        {"self from the subscriber without a patient name",
         {{"PATREL", ""}, {"SUBREL", "Self"}, {"PATLNAME", ""}},
         "SMITH, JOHN Q.                07 04 65   X        SMITH, JOHN Q.",
         "12 ELM STREET                   X",
         "PEORIA                   IL                       PEORIA                   IL"},
        {"Medicare Part B: the subscriber, SAME, X at 30",
         {{"SUBCLMTYPECODE", "MB"}},
         "SMITH, JOHN Q.                07 04 65   X        SAME",
         "12 ELM STREET                 X",
         "PEORIA                   IL                       PEORIA                   IL"},
    };
    for (const Case& c : cases) {
        Fields f = seven_line_claim();
        // An empty value in the changes blanks a field without removing it, which reads the same
        // as a missing field through claim_of.
        for (const auto& [name, value] : c.changes) f[name] = value;
        FormPage page = pages_of(f)[0];
        EXPECT_EQ(at(page, 9, 0), c.line9) << c.name;
        // The comparison stops before column 50, where the insured's street begins; that is the
        // same in every case and is checked on its own.
        EXPECT_EQ(at(page, 11, 0, 50), c.line11) << c.name;
        EXPECT_EQ(at(page, 11, 50), "12 ELM STREET") << c.name;
        EXPECT_EQ(at(page, 13, 0), c.line13) << c.name;
        EXPECT_EQ(at(page, 15, 0), c.line13.starts_with("PEKIN")
                                       ? "61554                                             61602"
                                       : "61602                                             61602")
            << c.name;
    }
}

TEST(ClaimForm, CoverageAndRelatedCauseCheckBoxes) {
    // An empty claim type ticks the same column as CI, 30.
    const std::pair<const char*, int> coverage[] = {{"MB", 0},  {"MC", 7},  {"CH", 14},
                                                    {"VA", 23}, {"CI", 30}, {"", 30}};
    for (auto [code, column] : coverage) {
        Fields f = seven_line_claim();
        f["SUBCLMTYPECODE"] = code;
        FormPage page = pages_of(f)[0];
        // The blanks after the X bring the insured's ID to column 50 whatever box is ticked: for
        // MC that is 7 blanks, the X and 42 more blanks.
        EXPECT_EQ(at(page, 7, 0), std::string(static_cast<std::size_t>(column), ' ') + "X" +
                                      std::string(static_cast<std::size_t>(49 - column), ' ') +
                                      "XYZ123456789")
            << code;
    }
    // Box 10a employment, 10b auto accident, 10c other accident.
    const std::pair<const char*, int> causes[] = {{"EM", 19}, {"AA", 21}, {"OA", 23}};
    for (auto [code, line] : causes) {
        Fields f = seven_line_claim();
        f["RELATEDCAUSECODE"] = code;
        FormPage page = pages_of(f)[0];
        // The two other boxes are read as well, so a cause that ticked more than one would fail.
        for (int l : {19, 21, 23}) EXPECT_EQ(at(page, l, 35, 1), l == line ? "X" : "") << code << l;
    }
}

TEST(ClaimForm, ProviderBoxesAreCutToTheirWidths) {
    Fields f = seven_line_claim();
    f["HIERARCHIALCLAIMBILLINGPROVIDERNAME"] = "NORTHWESTERN REGIONAL MEDICAL GROUP";  // 35
    f["HIERARCHIALCLAIMBILLINGPROVIDERCITY"] = "NORTH SPRINGFIELD HEIGHTS";
    f["FACILITYNAME"] = "SAINT ELIZABETH OUTPATIENT SURGERY";
    f["RENLNAME"] = "VANDERHOEVEN-MACALLISTER";
    FormPage page = pages_of(f)[0];
    // Makes sure the sample name really is longer than its box; a shorter one would pass without
    // testing the cut.
    ASSERT_EQ(f["HIERARCHIALCLAIMBILLINGPROVIDERNAME"].size(), 35u);
    EXPECT_EQ(at(page, 57, 50), "NORTHWESTERN REGIONAL MEDICAL");
    // Read from column 23, the facility name must end within 27 columns, because the billing
    // provider starts at column 50.
    EXPECT_EQ(at(page, 57, 23), "SAINT ELIZABETH OUTPATIENT NORTHWESTERN REGIONAL MEDICAL");
    EXPECT_EQ(at(page, 58, 0), "                       200 RIVER RD               1 MAIN ST");
    // The rendering provider (cut to 26) runs under the facility's box,
    // which is placed after it.
    EXPECT_EQ(
        at(page, 59, 0),
        " PAUL VANDERHOEVEN-MACAPEORIA, IL 61603           NORTH SPRINGFIELD HEI IL 616021234");
    EXPECT_EQ(at(page, 60, 0),
              "                                                  1999999984   EI370000001");
    // A service location stands in for a missing facility; an NPI prints only
    // as the ID of that type.
    f.erase("FACILITYNAME");
    f["RENLNAME"] = "DOCTOR";
    f["SERVICELOCATIONNAME"] = "MOBILE UNIT 4";
    f["SERVICELOCATIONADDR1"] = "9 PARK AVE";
    f["HIERARCHIALCLAIMBILLINGPROVIDERIDTYPE"] = "Employers ID";
    page = pages_of(f)[0];
    EXPECT_EQ(at(page, 57, 23, 27), "MOBILE UNIT 4");
    EXPECT_EQ(at(page, 58, 23, 27), "9 PARK AVE");
    EXPECT_EQ(at(page, 59, 23, 27), "");
    // Only the 13 columns of the provider ID are read, because the secondary ID starts at column
    // 63 of the same line.
    EXPECT_EQ(at(page, 60, 50, 13), "");
}

TEST(ClaimForm, FederalTaxIdAndItsOverrides) {
    struct Case {
        const char* name;
        std::string employer_id;
        std::string ein, ssn;  // BOX25EIN=, BOX25SSN=
        std::string line55;    // columns 0 to 22
    };
    // The number is chosen in this order: EIN override, SSN override, the claim's employer ID,
    // then the billing provider's EI reference. The X follows the kind of number, at column 18 for
    // an EIN and 16 for an SSN.
    const Case cases[] = {
        {"billing provider's EI reference", "", "", "", " 370000001        X"},
        {"claim's employer ID first", "361111111", "", "", " 361111111        X"},
        {"EIN override", "361111111", "990000009", "", " 990000009        X"},
        {"SSN override: the SSN box", "361111111", "", "123456789", " 123456789      X"},
        {"EIN override wins over SSN", "", "990000009", "123456789", " 990000009        X"},
    };
    for (const Case& c : cases) {
        Fields f = seven_line_claim();
        f["EMPLOYERIDNUM"] = c.employer_id;
        FormSettings settings;
        settings.box25_ein = c.ein;
        settings.box25_ssn = c.ssn;
        FormPage page = pages_of(f, settings)[0];
        EXPECT_EQ(at(page, 55, 0, 23), c.line55) << c.name;
        EXPECT_EQ(at(page, 55, 38, 8), "X") << c.name;  // accept assignment: yes
    }
    Fields none = seven_line_claim();
    // Without its code the ID 370000001 is still in the claim but is no longer known as an EI
    // reference, so neither the number nor an X is printed in the tax ID box.
    none.erase("HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE1");
    none["PROVACCEPTASSIGNMENTCODE"] = "Not Assigned";
    FormPage page = pages_of(none)[0];
    EXPECT_EQ(at(page, 55, 0, 23), "");
    // The X for no assignment is seven columns to the right of the one for yes, at 45 instead of
    // 38.
    EXPECT_EQ(at(page, 55, 38, 8), "       X");
    // With the first code gone, the second pair takes the place where EI370000001 is printed
    // otherwise.
    EXPECT_EQ(at(page, 60, 63), "G2PROV77");
}

TEST(ClaimForm, PayerAddressWithASecondLine) {
    Fields f = seven_line_claim();
    f["PAYERADDR2"] = "SUITE 400";
    FormPage page = pages_of(f)[0];
    EXPECT_EQ(at(page, 3, 35), "SUITE 400");
    EXPECT_EQ(at(page, 4, 35), "SPRINGFIELD, IL 62701");
}

// Gives each test an empty folder under the system's temporary directory. The process number and
// the test name are part of its name, so tests running at the same time do not share files.
class FormConfigFile : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() /
                  ("zk_form_cfg_" + std::to_string(::getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left under the same process number; a stale form.cfg
        // would spoil the test of the missing file.
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    std::string folder() const { return folder_.string(); }
    std::string file_text() const {
        // Binary mode keeps the bytes as written, so an unexpected line break would show in the
        // comparison.
        std::ifstream in(folder_ / "form.cfg", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::filesystem::path folder_;
};

TEST_F(FormConfigFile, MissingFileGivesTheDefaultsOfItsReader) {
    // The caller passes the revision that stands in for a missing one, so the same absent file
    // reads as 0212 for printing and 0805 for the control.
    FormConfig printing = read_form_config(folder(), kPrintRevision);
    EXPECT_EQ(printing.art_switch, "ON");
    EXPECT_EQ(printing.form_revision, "0212");
    EXPECT_EQ(printing.vertical, 0);
    EXPECT_EQ(printing.horizontal, 0);
    EXPECT_EQ(read_form_config(folder(), kControlRevision).form_revision, "0805");
    // Reading must not create the file with the defaults, or the first reader would fix the
    // revision for the other.
    EXPECT_FALSE(file_exists(folder() + "/form.cfg"));
}

TEST_F(FormConfigFile, WrittenAsFourTaggedValuesAndReadBack) {
    FormConfig config{"OFF", "0805", 12, -5};
    ASSERT_TRUE(CTL394PRTL(folder(), config));
    EXPECT_EQ(file_text(),
              "<ARTSWITCH>OFF</ARTSWITCH><FORMREVISION>0805</FORMREVISION>"
              "<VERTICAL>12</VERTICAL><HORIZONTAL>-5</HORIZONTAL>");
    // The default passed here would give 0212, so the 0805 can only have come from the file.
    FormConfig back = read_form_config(folder(), kPrintRevision);
    EXPECT_EQ(back.art_switch, "OFF");
    EXPECT_EQ(back.form_revision, "0805");
    EXPECT_EQ(back.vertical, 12);
    EXPECT_EQ(back.horizontal, -5);
}

TEST_F(FormConfigFile, PrintJobSettingsFromTheFolders) {
    // Neither the folder nor the test program's own folder holds an artwork.
    EXPECT_EQ(artwork_path(folder()), "");
    // The unnamed stream is destroyed at the end of the statement, which closes the file before
    // the next line looks for it.
    std::ofstream(folder_ / "A1585.ZKX") << "image";
    EXPECT_EQ(artwork_path(folder()), (folder_ / "A1585.ZKX").string());
    std::ofstream(folder_ / "zk.ini") << "[CMS-1500]\r\nbox25ssn=123456789\r\n";
    // The same folder is passed twice, so this does not tell which argument supplies the artwork
    // and which the settings file.
    FormSettings settings = read_form_settings(folder(), folder(), kFormSwitchDefault);
    EXPECT_EQ(settings.artwork_path, (folder_ / "A1585.ZKX").string());
    EXPECT_EQ(settings.config.form_revision, "0212");
    EXPECT_EQ(settings.font.family, "Times New Roman");
    EXPECT_EQ(settings.box25_ssn, "123456789");
    EXPECT_EQ(settings.box25_ein, "");
}

// "[X12837FORM]" FIELD=<name>,<line>,<column>,<width> places a catalogue
// value on every page; lines that cannot be placed print nothing.
TEST_F(FormConfigFile, ConfiguredPlacementsPrintOnEveryPage) {
    std::ofstream(folder_ / "zk.ini") << "[X12837FORM]\r\n"
                                         "FIELD=SUBID,5,60,6\r\n"
                                         "FIELD=NOSUCHNAME,6,0,10\r\n"
                                         "FIELD=PAYERNAME,62,0,10\r\n"
                                         "FIELD=PAYERNAME,0,0,10\r\n"
                                         "FIELD=PAYERNAME,6,85,10\r\n"
                                         "FIELD=PAYERNAME,6,X,10\r\n"
                                         "FIELD=claimid,61,0\r\n";
    FormSettings settings = read_form_settings(folder(), folder(), kFormSwitchDefault);
    Fields fields = seven_line_claim();
    fields["NOSUCHNAME"] = "UNKNOWN";  // answered by this claim, but no catalogue name
    // Both page sets come from the same fields, so any difference between them is due to the
    // placements alone.
    std::vector<FormPage> plain = pages_of(fields);
    std::vector<FormPage> placed = pages_of(fields, settings);
    ASSERT_EQ(placed.size(), 2u);
    for (std::size_t p = 0; p < placed.size(); ++p) {
        EXPECT_EQ(at(placed[p], 5, 60), "XYZ123");
        EXPECT_EQ(at(placed[p], 61, 0), "PATACCT7");
        for (int line = 1; line <= kFormLines; ++line) {
            if (line == 5 || line == 61) continue;
            const auto i = static_cast<std::size_t>(line - 1);
            EXPECT_EQ(placed[p][i], plain[p][i]) << "page " << p << " line " << line;
        }
    }
}

TEST(FormConfigText, TagsInAnyCaseAndForgivingValues) {
    // Opening and closing tags differ in case on purpose, and blanks around a number are ignored.
    FormConfig c = parse_form_config(
        "<artSwitch>off</ArtSwitch>\r\n<Vertical> 7 </VERTICAL><horizontal>1234</horizontal>",
        kPrintRevision);
    EXPECT_EQ(c.art_switch, "OFF");
    EXPECT_EQ(c.form_revision, "0212");  // missing: the default
    EXPECT_EQ(c.vertical, 7);
    EXPECT_EQ(c.horizontal, 123);  // three digits at most
    // A value that is no number reads as 0, so a damaged entry leaves the print unshifted.
    EXPECT_EQ(parse_form_config("<VERTICAL>abc</VERTICAL>", kPrintRevision).vertical, 0);
    EXPECT_EQ(form_switch_status(c), "Currently set to print on perprinted forms");
    EXPECT_EQ(form_switch_status(FormConfig{}), "Currently set to print with form");
}

TEST(FormFont, Letter29ChoosesTheFace) {
    struct Case {
        char letter;
        const char* family;
        int points;
    };
    const Case cases[] = {
        {'A', "Arial", 8},
        {'B', "Courier New", 8},
        {'C', "Times New Roman", 8},
        {'D', "Sans Serif", 8},
        {'F', "Courier New", 10},
        {'G', "Times New Roman", 10},
        {'H', "Sans Serif", 10},
        {'I', "Arial", 12},
        {'L', "Sans Serif", 12},
        {'M', "Times New Roman", 10},
        {'a', "Times New Roman", 10},
    };
    for (const Case& c : cases) {
        std::string form_switch(kFormSwitchDefault);
        // Letter 29 has index 28, so the default switch must be at least 29 characters long for
        // this write to replace a letter.
        form_switch[28] = c.letter;
        FormFont font = form_font(form_switch);
        EXPECT_EQ(font.family, c.family) << c.letter;
        EXPECT_EQ(font.points, c.points) << c.letter;
    }
    EXPECT_EQ(form_font(kFormSwitchDefault).family, "Times New Roman");
    EXPECT_EQ(form_font("AB").family, "Times New Roman");  // too short
}

// A canvas that records what is drawn.
class RecordingCanvas : public FormCanvas {
  public:
    struct Char {
        double x, y;
        char c;
    };
    // At 600 dots per inch this is an 11 inch page. A test sets it to 0 to act as a printer that
    // reports no height.
    double height = 6600;
    std::vector<Char> chars;
    std::vector<std::array<double, 4>> images;
    // Starts at 1 because the first page is there without a call of new_page; only the following
    // pages are counted up.
    int pages = 1;
    bool finished = false;

    double dots_per_inch_x() const override { return 600; }
    double dots_per_inch_y() const override { return 600; }
    double page_height() const override { return height; }
    void set_font(const FormFont&) override {}
    void new_page() override { ++pages; }
    // Reports success without opening a file, so a test can name an artwork that does not exist.
    bool image(const std::string&, double x, double y, double w, double h) override {
        images.push_back({x, y, w, h});
        return true;
    }
    void character(double x, double y, char c) override { chars.push_back({x, y, c}); }
    bool finish() override { return finished = true; }
};

TEST(FormPrint, EachCharacterAtItsGridCellAndTheOffsetsMoveTextNotArtwork) {
    // Declared before the scope that refers to it, so it is destroyed after that scope.
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    Fields f;
    f["PAYERNAME"] = "AB C";
    FormSettings settings;
    settings.artwork_path = "A1585.ZKX";
    settings.config.vertical = 12;
    settings.config.horizontal = 3;
    RecordingCanvas canvas;
    EXPECT_EQ(print_claim_forms(canvas, {claim_of(f)}, settings), kPrintDone);
    EXPECT_TRUE(canvas.finished);
    // 600 dots per inch: lines of 100 dots, columns of 60; line 1 starts 30
    // dots down, column 0 at 0.6 dots.
    ASSERT_GE(canvas.chars.size(), 3u);
    // The payer's name starts at column 35, so the x position is 0.6 + 3 + 2100 = 2103.6 dots.
    EXPECT_DOUBLE_EQ(canvas.chars[0].x, 0.6 + 3 + 35 * 60);
    EXPECT_DOUBLE_EQ(canvas.chars[0].y, 30 + 12);
    EXPECT_EQ(canvas.chars[0].c, 'A');
    EXPECT_DOUBLE_EQ(canvas.chars[1].x, 0.6 + 3 + 36 * 60);
    EXPECT_EQ(canvas.chars[2].c, 'C');  // the blank is not drawn
    EXPECT_DOUBLE_EQ(canvas.chars[2].x, 0.6 + 3 + 38 * 60);
    // The "X" of box 1 (other coverage) on line 7.
    EXPECT_DOUBLE_EQ(canvas.chars[3].y, 30 + 12 + 6 * 100);
    ASSERT_EQ(canvas.images.size(), 1u);
    // The artwork stays at 0, 0 although the text is moved by 3 and 12 dots. Its size is 80
    // columns by 62 lines, or 4800 by 6200 dots.
    EXPECT_EQ(canvas.images[0], (std::array<double, 4>{0, 0, 80 * 60, 62 * 100}));
    EXPECT_EQ(ui.shown.front().kind, "progress");
}

TEST(FormPrint, PagesOfAllClaimsInOneJobAndTheArtworkSwitch) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    FormSettings settings;
    settings.artwork_path = "A1585.ZKX";
    settings.config.art_switch = "OFF";
    RecordingCanvas canvas;
    Fields one;
    one["PROC1"] = "99213";
    // The first claim takes two pages and the second starts on a new one, which makes three.
    print_claim_forms(canvas, {claim_of(seven_line_claim()), claim_of(one)}, settings);
    EXPECT_EQ(canvas.pages, 3);
    EXPECT_TRUE(canvas.images.empty());
    // Switch on, but no artwork file: the data alone.
    settings.config.art_switch = "ON";
    settings.artwork_path.clear();
    RecordingCanvas bare;
    print_claim_forms(bare, {claim_of(one)}, settings);
    EXPECT_TRUE(bare.images.empty());
    EXPECT_FALSE(bare.chars.empty());
}

TEST(FormPrint, PrinterWithoutPageHeightEndsTheJob) {
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    RecordingCanvas canvas;
    canvas.height = 0;
    // The height is checked before anything is drawn: the caller gets the error text, the user
    // sees one message and the canvas stays empty.
    EXPECT_EQ(print_claim_forms(canvas, {claim_of(seven_line_claim())}, {}), "ERROR PLEN=0");
    EXPECT_EQ(ui.messages(), std::vector<std::string>{"Windows Printer Device OS Error"});
    EXPECT_TRUE(canvas.chars.empty());
}

TEST(FormPrint, CancelStopsBetweenClaims) {
    platform::ScriptedUi ui;
    // With four claims of one page each, cancelling at 50 percent leaves two pages printed. The
    // canvas is finished all the same, so the job does not stay open.
    ui.cancel_at_percent = 50;
    platform::ScopedUi scope(ui);
    RecordingCanvas canvas;
    Fields one;
    one["PROC1"] = "99213";
    std::vector<FieldValue> claims(4, claim_of(one));
    EXPECT_EQ(print_claim_forms(canvas, claims, {}), kPrintCancelled);
    EXPECT_EQ(canvas.pages, 2);
    EXPECT_TRUE(canvas.finished);
}

}  // namespace
}  // namespace zk::viewer
