// "X12 File De-Identifier" offscreen: the strict check box reaches the copy.
#include "utilities/deidentify_dialog.h"

#include <QCheckBox>

#include <filesystem>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/gui_test_support.h"
#include "support/test_support.h"

namespace zk {
namespace {

TEST(DeidentifyDialog, SelectAFileWritesTheCopyInTheCheckedMode) {
    test::TempDir dir;
    const std::string input = dir / "claims.x12";
    // The name is masked in both modes, while the birth date in DMG is masked in strict mode
    // alone, so the date tells the modes apart.
    test::write_file(input, test::interchange("NM1*IL*1*DOE~DMG*D8*19800101*F~"));
    platform::ScriptedUi ui;
    platform::ScopedUi installed(ui);
    for (bool strict : {false, true}) {
        // The second pass finds the first pass's copy in place and has to replace it, or the
        // strict check would read the old text.
        ui.chosen_paths = {input};
        DeidentifyDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), "X12 File De-Identifier");
        auto* box = dialog.findChild<QCheckBox*>("strict");
        ASSERT_NE(box, nullptr);
        EXPECT_FALSE(box->isChecked());
        box->setChecked(strict);
        test::button_of(&dialog, "Select a File")->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        const std::string copy = test::read_file(dir / "DI_claims.x12");
        EXPECT_NE(copy.find("NM1*IL*1*XXX~"), std::string::npos);
        // Comparing with `strict` checks both ways: the zeros must be there when the box is
        // checked and absent when it is not.
        EXPECT_EQ(copy.find("DMG*D8*00000000*F~") != std::string::npos, strict);
    }
    std::filesystem::remove(dir / "DI_claims.x12");
    // The file stays queued as an answer; that it is still there afterwards shows that "Exit"
    // never asked for one.
    ui.chosen_paths = {input};
    DeidentifyDialog dialog;
    test::button_of(&dialog, "Exit")->click();
    EXPECT_FALSE(std::filesystem::exists(dir / "DI_claims.x12"));
    EXPECT_EQ(ui.chosen_paths.size(), 1u);
}

}  // namespace
}  // namespace zk
