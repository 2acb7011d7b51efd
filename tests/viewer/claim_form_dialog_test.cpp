/*
 * Drives the claim form's dialogs, its preview and its PDF output as a user would, and checks what
 * comes out. Settings travel through form.cfg in a temporary folder: a test writes or removes the
 * file, opens a dialog on the folder, presses a button and reads the file back. Calls that open a
 * modal window block until it closes, so the action that closes it is set up beforehand. The PDF
 * tests install the process-wide PDF writer, create a file, take the writer out again and measure
 * the pages with the poppler tools.
 */
#include "viewer/claim_form_dialog.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>
#include <unistd.h>

#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "viewer/claim_form_fixtures.h"
#include "viewer/qt_claim_form.h"

namespace zk::viewer {
namespace {

// A folder for one test, named after the process and the test so that parallel runs do not meet,
// and deleted with the object. It must be created inside a running test, because gtest has no
// current test info outside one.
class TempFolder {
  public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("zk_claim_form_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process number may have left; a stale form.cfg
        // would be read in place of the defaults.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string str() const { return path_.string(); }
    std::string operator/(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

// A missing file reads as empty text, the same as an empty one, so a comparison with expected
// contents fails instead of throwing.
std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects the command's standard output and ignores its exit status; a pipe that cannot be opened
// gives empty text. Callers notice a failed command by the words they then miss.
std::string command_output(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        text.append(buffer, n);
    ::pclose(pipe);
    return text;
}

bool have_poppler() {
    return std::system(
               "command -v pdftotext >/dev/null 2>&1 && command -v pdftoppm >/dev/null 2>&1") == 0;
}

TEST(FormControlDialog, WritesTheFileAtOnceAndEachButtonSavesTheOffsets) {
    TempFolder folder;
    struct Case {
        const char* button;
        const char* file;
    };
    // The buttons differ only in the switch they store: OFF for preprinted forms, ON for the other
    // two. Height goes to VERTICAL and width to HORIZONTAL, and the unequal 12 and 7 would show a
    // swap.
    const Case cases[] = {
        {"Continue",
         "<ARTSWITCH>ON</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>12</VERTICAL>"
         "<HORIZONTAL>7</HORIZONTAL>"},
        {"Use Preprinted Forms",
         "<ARTSWITCH>OFF</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>12</VERTICAL>"
         "<HORIZONTAL>7</HORIZONTAL>"},
        {"Print Form",
         "<ARTSWITCH>ON</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>12</VERTICAL>"
         "<HORIZONTAL>7</HORIZONTAL>"},
    };
    for (const Case& c : cases) {
        // Each round needs a missing file; otherwise the dialog would load the 12 and 7 the
        // previous button saved and not its defaults.
        std::filesystem::remove(folder / "form.cfg");
        FormControlDialog dialog(folder.str());
        // Missing: the dialog's defaults, written back before anything is pressed.
        EXPECT_EQ(file_text(folder / "form.cfg"),
                  "<ARTSWITCH>ON</ARTSWITCH><FORMREVISION>0805</FORMREVISION><VERTICAL>0</VERTICAL>"
                  "<HORIZONTAL>0</HORIZONTAL>");
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("status"))->text(),
                  QStringLiteral("Currently set to print with form"));
        auto* height = dialog.findChild<QLineEdit*>(QStringLiteral("height"));
        auto* width = dialog.findChild<QLineEdit*>(QStringLiteral("width"));
        ASSERT_TRUE(height && width);
        EXPECT_EQ(height->text(), QStringLiteral("0"));
        EXPECT_EQ(height->maxLength(), 3);
        height->setText(QStringLiteral("12"));
        width->setText(QStringLiteral("7"));
        // The click runs its handler before it returns, so result and file can be checked at once,
        // without showing the dialog.
        zk::test::button_of(&dialog, c.button)->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.button;
        EXPECT_EQ(file_text(folder / "form.cfg"), c.file) << c.button;
    }
    // The switch and offsets read back from the file.
    CTL394PRTL(folder.str(), FormConfig{"OFF", "0212", 3, 4});
    FormControlDialog off(folder.str());
    EXPECT_EQ(off.findChild<QLabel*>(QStringLiteral("status"))->text(),
              QStringLiteral("Currently set to print on perprinted forms"));
    EXPECT_EQ(off.findChild<QLineEdit*>(QStringLiteral("width"))->text(), QStringLiteral("4"));
}

TEST(FormatDialog, OffersTheVariantsAndKeepsTheChosenOne) {
    TempFolder folder;
    CTL394PRTL(folder.str(), FormConfig{"ON", "0805", 0, 0});
    FormatDialog dialog(folder.str());
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select Format"));
    auto* variants = dialog.findChild<QListWidget*>(QStringLiteral("variants"));
    ASSERT_EQ(variants->count(), 2);
    EXPECT_EQ(variants->currentItem()->text(), QStringLiteral("CMS-1500 (08/05)"));
    EXPECT_EQ(dialog.revision(), "0805");
    for (const char* caption : {"Print", "Form Control", "Cancel"})
        EXPECT_NE(zk::test::button_of(&dialog, caption), nullptr);
    // "Cancel" prints nothing and leaves the file.
    ClaimFormJob job{
        {test::claim_of(test::seven_line_claim())}, "claims.x12", folder.str(), folder.str()};
    // This must come before CTL394PRTP, which opens a chooser of its own and waits for it to
    // close. The action selects a row and then cancels, so the unchanged 0805 shows that moving
    // the selection alone stores nothing.
    zk::test::on_dialog_titled(QStringLiteral("Select Format"), [](QDialog* chooser) {
        auto* list = chooser->findChild<QListWidget*>(QStringLiteral("variants"));
        list->setCurrentRow(0);
        zk::test::button_of(chooser, "Cancel")->click();
    });
    EXPECT_EQ(CTL394PRTP(nullptr, job), "");
    EXPECT_EQ(read_form_config(folder.str(), kPrintRevision).form_revision, "0805");
    // "Form Control" opens the alignment dialog over the chooser.
    zk::test::on_dialog_titled(QStringLiteral("Form Alignment Offset"), [](QDialog* control) {
        control->findChild<QLineEdit*>(QStringLiteral("height"))->setText(QStringLiteral("9"));
        zk::test::button_of(control, "Continue")->click();
    });
    // The click returns only after the action above has closed the nested alignment dialog; the 9
    // is then already in the file, although the chooser itself was not accepted.
    zk::test::button_of(&dialog, "Form Control")->click();
    EXPECT_EQ(read_form_config(folder.str(), kPrintRevision).vertical, 9);
}

TEST(ClaimFormPrint, PreviewDrawsTheJobUnderTheWaitWindow) {
    TempFolder folder;
    CTL394PRTL(folder.str(), FormConfig{"OFF", "0212", 0, 0});
    ClaimFormJob job{
        {test::claim_of(test::seven_line_claim())}, "claims.x12", folder.str(), folder.str()};
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    bool shown = false;
    zk::test::on_dialog_titled(QStringLiteral(" CMS-1500 Printing/Preview "),
                               [&](QDialog* preview) {
                                   shown = true;
                                   preview->reject();
                               });
    // Closing the preview with reject still reports the job as done.
    EXPECT_EQ(CTL394PRTI(nullptr, job), kPrintDone);
    EXPECT_TRUE(shown);
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.front().kind, "progress");
    EXPECT_EQ(ui.shown.front().text, "CMS-1500 Printing/Preview");
    EXPECT_EQ(ui.shown.front().title, " Printing/Preview...");
}

// A job without professional claims says so and opens neither the chooser
// nor the preview.
TEST(ClaimFormPrint, JobWithoutClaimsSaysSo) {
    TempFolder folder;
    ClaimFormJob job{{}, "claims.x12", folder.str(), folder.str()};
    platform::ScriptedUi ui;
    platform::ScopedUi scope(ui);
    bool opened = false;
    // Without it a window opened by mistake would block the test for good. The callback runs only
    // inside an event loop, such as the one a modal dialog starts, so it stays idle when, as
    // expected, nothing opens.
    QTimer closer;  // closes any window that opens, for as long as the test runs
    QObject::connect(&closer, &QTimer::timeout, [&opened] {
        if (auto* window = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            opened = true;
            window->reject();
        }
    });
    closer.start(10);
    EXPECT_EQ(CTL394PRTP(nullptr, job), "");
    EXPECT_EQ(CTL394PRTI(nullptr, job), "");
    EXPECT_FALSE(opened);
    // One message for each of the two calls. CTL394PRTP also returns an empty text when the
    // chooser is cancelled, so the message is what tells the cases apart.
    EXPECT_EQ(ui.messages(), std::vector<std::string>(2, "claims.x12 holds no professional claim"));
}

// The words of a PDF page as pdftotext places them: text, left edge and top
// in points.
struct PdfWord {
    std::string text;
    double x = 0;
    double y = 0;
};
std::vector<PdfWord> pdf_words(const std::string& pdf, int page) {
    const std::string n = std::to_string(page);
    std::string boxes = command_output("pdftotext -bbox -f " + n + " -l " + n + " '" + pdf + "' -");
    std::vector<PdfWord> words;
    // Each round reads one word tag. The offsets 12 and 6 are the lengths of the search texts for
    // xMin and yMin, so stod starts at the number and stops at the closing quote. The search goes
    // on from behind the tag, or it would find the same word again.
    for (std::size_t at = 0; (at = boxes.find("<word xMin=\"", at)) != std::string::npos;) {
        PdfWord word;
        word.x = std::stod(boxes.substr(at + 12));
        word.y = std::stod(boxes.substr(boxes.find("yMin=\"", at) + 6));
        std::size_t open = boxes.find('>', at) + 1;
        word.text = boxes.substr(open, boxes.find("</word>", open) - open);
        words.push_back(word);
        at = open;
    }
    return words;
}

// Grid places in points (72 per inch): column c starts at (0.01 + c) * 7.2,
// line n at (0.3 + n - 1) * 12.
int grid_column(double x) {
    // Column 35 starts at 35.01 * 7.2 = 252.072 points, and 252.072 / 7.2 - 0.01 gives 35 again.
    // Rounding hides a shift of less than half a column, so the tests compare the points as well.
    return static_cast<int>(std::lround(x / 7.2 - 0.01));
}
int grid_line(double y) {
    return static_cast<int>(std::lround(y / 12 - 0.3)) + 1;
}

std::vector<PdfWord> write_forms(const std::string& pdf, char font_letter,
                                 const std::vector<FieldValue>& claims) {
    std::string form_switch(kFormSwitchDefault);
    // form_font takes the font letter from this position, so replacing it in a copy of the default
    // switch changes the face and keeps the other characters.
    form_switch[28] = font_letter;
    FormSettings settings;
    settings.font = form_font(form_switch);
    set_form_pdf_factory(qt_form_pdf);
    EXPECT_EQ(write_claim_forms_pdf(pdf, claims, settings), "");
    set_form_pdf_factory(nullptr);
    return pdf_words(pdf, 1);
}

TEST(ClaimFormPdf, TextLandsAtTheGridPositions) {
    if (!have_poppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder folder;
    const std::string pdf = folder / "claims.pdf";
    test::Fields one_line;
    one_line["PAYERNAME"] = "SECOND PAYER";
    one_line["PROC1"] = "99395";
    // Courier New 12 (letter J) is as wide as a column: whole words come out.
    std::vector<PdfWord> words =
        write_forms(pdf, 'J', {test::claim_of(test::seven_line_claim()), test::claim_of(one_line)});
    // A page takes six service lines, on every second grid line from 43 (99211) to 53 (99216). The
    // claim with seven lines therefore fills two pages, and the short claim starts a third.
    EXPECT_NE(command_output("pdfinfo '" + pdf + "'").find("Pages:           3"),
              std::string::npos);
    struct Place {
        const char* word;
        int line;
        int column;
    };
    const Place places[] = {
        {"BLUE", 1, 35},         {"SPRINGFIELD,", 3, 35}, {"XYZ123456789", 7, 50},
        {"AMY", 9, 7},           {"03", 9, 30},           {"JOHN", 9, 57},
        {"OAK", 11, 3},          {"J069", 37, 3},         {"E119", 37, 42},
        {"99211", 43, 25},       {"GT", 43, 38},          {"99216", 53, 25},
        {"PATACCT7", 55, 24},    {"700", 55, 53},         {"1999999984", 60, 50},
        {"EI370000001", 60, 63},
    };
    for (const Place& p : places) {
        auto found = std::find_if(words.begin(), words.end(),
                                  [&](const PdfWord& w) { return w.text == p.word; });
        // Fatal, because the iterator is dereferenced next and must not be the end of the list.
        ASSERT_NE(found, words.end()) << p.word;
        EXPECT_NEAR(found->x, (0.01 + p.column) * 7.2, 0.05) << p.word;
        EXPECT_EQ(grid_line(found->y), p.line) << p.word;
    }
    EXPECT_EQ(std::count_if(words.begin(), words.end(),
                            [](const PdfWord& w) { return w.text == "99217"; }),
              0);
    // The layout text keeps the form's lines and their order.
    std::string text = command_output("pdftotext -layout -f 1 -l 1 '" + pdf + "' -");
    std::size_t payer = text.find("BLUE RIVER HEALTH PLAN");
    std::size_t patient = text.find("SMITH, AMY");
    std::size_t birth = text.find("03 15 10");
    std::size_t insured = text.find("SMITH, JOHN Q.");
    EXPECT_LT(payer, patient) << text;
    EXPECT_LT(patient, birth);
    EXPECT_LT(birth, insured);
    EXPECT_EQ(text.substr(patient, insured - patient).find('\n'), std::string::npos);
    std::string second = command_output("pdftotext -layout -f 2 -l 2 '" + pdf + "' -");
    EXPECT_NE(second.find("99217"), std::string::npos) << second;
    EXPECT_NE(second.find("BLUE RIVER HEALTH PLAN"), std::string::npos);
    std::string third = command_output("pdftotext -layout -f 3 -l 3 '" + pdf + "' -");
    EXPECT_NE(third.find("SECOND PAYER"), std::string::npos) << third;
    EXPECT_NE(third.find("99395"), std::string::npos);
}

// The default face (Times New Roman 10) is proportional: each character still
// starts at its own column.
TEST(ClaimFormPdf, ProportionalFaceKeepsTheGrid) {
    if (!have_poppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder folder;
    std::vector<PdfWord> words =
        write_forms(folder / "times.pdf", 'G', {test::claim_of(test::seven_line_claim())});
    // Guards the loop below, which would pass without checking anything if no words were read.
    ASSERT_GT(words.size(), 50u);
    // Takes the column nearest to each left edge and asks for that column's exact place. An edge
    // can be up to 3.6 points away from it, so the 0.05 allowed exposes text that runs on at its
    // natural widths.
    for (const PdfWord& w : words)
        EXPECT_NEAR(w.x, (0.01 + grid_column(w.x)) * 7.2, 0.05) << w.text;
}

TEST(ClaimFormPdf, WithoutAPdfWriterTheReportSaysSo) {
    set_form_pdf_factory(nullptr);
    EXPECT_EQ(write_claim_forms_pdf("/nonexistent/x.pdf", {}, {}),
              "PDF output is not available in this program.");
}

TEST(ClaimFormDialog, Screenshot) {
    const std::string shots = zk::test::screenshot_folder();
    if (shots.empty()) GTEST_SKIP() << "ZK_ARTEFACTS names the folder for the screenshots";
    TempFolder folder;
    FormControlDialog control(folder.str());
    control.show();
    zk::test::save_screenshot(&control, shots, "viewer_form_control.png");
    FormatDialog chooser(folder.str());
    chooser.show();
    zk::test::save_screenshot(&chooser, shots, "viewer_form_select_format.png");
    // A page on blank paper: the artwork under the default font.
    ASSERT_TRUE(draw_form_artwork(150).save(QString::fromStdString(folder / "A1585.ZKX"), "PNG"));
    // Read after the artwork is saved, because the settings are to name the artwork file found in
    // the folder.
    FormSettings settings = read_form_settings(folder.str(), folder.str(), kFormSwitchDefault);
    ASSERT_EQ(settings.artwork_path, folder / "A1585.ZKX");
    const std::string pdf = folder / "page.pdf";
    set_form_pdf_factory(qt_form_pdf);
    ASSERT_EQ(write_claim_forms_pdf(pdf, {test::claim_of(test::seven_line_claim())}, settings), "");
    set_form_pdf_factory(nullptr);
    // By now both dialog pictures are saved; only the picture of the page needs pdftoppm.
    if (!have_poppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    // With -singlefile the tool adds no page number, so the picture is named
    // viewer_claim_form_page.png.
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png -f 1 -l 1 -singlefile '" + pdf + "' '" + shots +
                           "/viewer_claim_form_page'")
                              .c_str()),
              0);
}

}  // namespace
}  // namespace zk::viewer
