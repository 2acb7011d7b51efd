/*
 * Pins the text of the information and exit screens for one product code, then the source of the
 * documentation address. The address steps share the process environment, so the variable is
 * cleared first, a ZK.INI is read from a temporary folder next, and the variable is set last to
 * show that it wins over the file.
 */
#include "shell/information.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zk::shell {
namespace {

using test::TempDir;
using test::write_file;

TEST(Information, ScreensShowTheirLinesWithExactBlanks) {
    EXPECT_EQ(ZKTITLE("ZKX12P08"), "Quorvane");
    InformationText info = information_text("ZKX12P08", "/start", "/now", "");
    EXPECT_EQ(info.model_lines,
              (std::vector<std::string>{"     Model: ZKX12P08", "   Version: 1.25C-31",
                                        "Subversion: 1.25C-31"}));
    EXPECT_EQ(info.folder_lines,
              (std::vector<std::string>{"Base Directory : /start", "Data Directory : /now",
                                        " X12 Directory : "}));
    ExitScreenText exit = exit_screen_text("ZKX12P08");
    EXPECT_EQ(exit.caption, "Model 2P08 Quorvane");
    EXPECT_EQ(exit.model_lines,
              (std::vector<std::string>{"Model : ZKX12P08", "Version: 1.25C-31"}));
    EXPECT_NE(resting_notice(2031).find("-2031 "), std::string::npos);
}

TEST(Information, DocumentationPageComesFromTheEnvironmentThenZkIni) {
    TempDir dir;
    ::unsetenv("ZK_DOCUMENTATION_URL");
    EXPECT_EQ(documentation_page("ZKX12P08", dir.path()), "");
    write_file(
        dir / "ZK.INI",
        "[SYSTEM]\nDATACOMMUNICATIONS=X\n[X12]\nDocumentationURL=https://docs.example/Manual\n");
    // The product code is lower-cased and given ".htm". A slash joins it to the base, but a base
    // that ends in one, as below, gets no second.
    EXPECT_EQ(documentation_page("ZKX12P08", dir.path()),
              "https://docs.example/Manual/zkx12p08.htm");
    ::setenv("ZK_DOCUMENTATION_URL", "file:///usr/share/doc/zk/", 1);
    EXPECT_EQ(documentation_page("ZKX12P08", dir.path()), "file:///usr/share/doc/zk/zkx12p08.htm");
    ::unsetenv("ZK_DOCUMENTATION_URL");
}

}  // namespace
}  // namespace zk::shell
