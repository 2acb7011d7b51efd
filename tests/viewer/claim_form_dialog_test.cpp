#include "viewer/claim_form_dialog.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/gui_test_support.h"
#include "viewer/claim_form_fixtures.h"
#include "viewer/qt_claim_form.h"

namespace zk::viewer {
namespace {

class TempFolder {
  public:
    TempFolder() {
        path_ = std::filesystem::temp_directory_path() /
                ("zk_claim_form_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string str() const { return path_.string(); }
    std::string operator/(const char* name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

std::string file_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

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
    zk::test::button_of(&dialog, "Form Control")->click();
    EXPECT_EQ(read_form_config(folder.str(), kPrintRevision).vertical, 9);
}

// The form in a PDF: Courier New 12 (letter J) is as wide as a grid column,
// so the text extracted with its layout shows the grid's columns.
TEST(ClaimFormPdf, TextLandsAtTheGridPositions) {
    if (!have_poppler()) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    TempFolder folder;
    set_form_pdf_factory(qt_form_pdf);
    std::string form_switch(kFormSwitchDefault);
    form_switch[28] = 'J';
    FormSettings settings;
    settings.font = form_font(form_switch);
    const std::string pdf = folder / "claims.pdf";
    test::Fields one_line;
    one_line["PAYERNAME"] = "SECOND PAYER";
    one_line["PROC1"] = "99395";
    ASSERT_EQ(
        write_claim_forms_pdf(
            pdf, {test::claim_of(test::seven_line_claim()), test::claim_of(one_line)}, settings),
        "");
    set_form_pdf_factory(nullptr);
    EXPECT_NE(command_output("pdfinfo '" + pdf + "'").find("Pages:          3"), std::string::npos);

    std::string text = command_output("pdftotext -layout -f 1 -l 1 '" + pdf + "' -");
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    auto line_with = [&](const std::string& needle) -> std::string {
        for (const std::string& line : lines)
            if (line.find(needle) != std::string::npos) return line;
        ADD_FAILURE() << needle << " not in\n" << text;
        return {};
    };
    // Columns relative to the first value of each line, as the grid places them.
    auto column = [](const std::string& line, const std::string& value) {
        return static_cast<int>(line.find(value));
    };
    std::string patient = line_with("SMITH, AMY");
    EXPECT_EQ(column(patient, "03 15 10") - column(patient, "SMITH, AMY"), 30) << patient;
    EXPECT_EQ(column(patient, "SMITH, JOHN Q.") - column(patient, "SMITH, AMY"), 50) << patient;
    std::string service = line_with("99211");
    EXPECT_EQ(column(service, "99211") - column(service, "01 01 24"), 25) << service;
    EXPECT_EQ(column(service, "25 59 GT") - column(service, "01 01 24"), 32) << service;
    EXPECT_EQ(column(service, "100") - column(service, "01 01 24"), 49) << service;
    std::string payer = line_with("BLUE RIVER HEALTH PLAN");
    EXPECT_EQ(column(payer, "BLUE") - column(patient, "SMITH, AMY"), 35) << payer;
    // Line 9 comes 8 lines after line 1 (blank lines between are kept).
    EXPECT_NE(text.find("99216"), std::string::npos);
    EXPECT_EQ(text.find("99217"), std::string::npos);

    // Exact places in points (72 per inch): column c at (0.01 + c) * 7.2,
    // line n's cell top at (0.3 + n - 1) * 12.
    std::string boxes = command_output("pdftotext -bbox -f 1 -l 1 '" + pdf + "' -");
    auto word_x = [&](const std::string& word) {
        std::size_t at = boxes.find(">" + word + "</word>");
        if (at == std::string::npos) return -1.0;
        std::size_t x = boxes.rfind("xMin=\"", at);
        return std::stod(boxes.substr(x + 6));
    };
    EXPECT_NEAR(word_x("BLUE"), (0.01 + 35) * 7.2, 0.5);
    EXPECT_NEAR(word_x("PATACCT7"), (0.01 + 24) * 7.2, 0.5);
    std::string second = command_output("pdftotext -layout -f 3 -l 3 '" + pdf + "' -");
    EXPECT_NE(second.find("SECOND PAYER"), std::string::npos) << second;
    EXPECT_NE(second.find("99395"), std::string::npos);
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
    FormSettings settings = read_form_settings(folder.str(), folder.str(), kFormSwitchDefault);
    ASSERT_EQ(settings.artwork_path, folder / "A1585.ZKX");
    const std::string pdf = folder / "page.pdf";
    set_form_pdf_factory(qt_form_pdf);
    ASSERT_EQ(write_claim_forms_pdf(pdf, {test::claim_of(test::seven_line_claim())}, settings), "");
    set_form_pdf_factory(nullptr);
    if (!have_poppler()) GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
    ASSERT_EQ(std::system(("pdftoppm -r 100 -png -f 1 -l 1 -singlefile '" + pdf + "' '" + shots +
                           "/viewer_claim_form_page'")
                              .c_str()),
              0);
}

}  // namespace
}  // namespace zk::viewer
