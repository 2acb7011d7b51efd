#include "utilities/log_viewing.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "support/test_support.h"

namespace zk {
namespace {

using test::read_file;
using test::TempDir;
using test::write_file;

// The editor is a script that records its folder and arguments.
TEST(LogViewing, EditorGetsTheBareNameOfTheLogInTheCurrentFolder) {
    TempDir dir(true);
    const std::string editor = dir / "editor.sh";
    write_file(editor, "#!/bin/sh\necho \"$(pwd) $*\" >> " + (dir / "seen.txt") + "\n");
    ::chmod(editor.c_str(), 0755);
    {
        test::ScopedEnv visual("VISUAL", editor);
        // No parse has run: the editor is still started on the name.
        EXPECT_EQ(CTLD33500(kParseLogMode), "");
        EXPECT_EQ(CTLD33500(kBuildLogMode), "");
        EXPECT_EQ(CTLD33500(3), "");
    }

    for (int i = 0; i < 100 && read_file(dir / "seen.txt").size() < 2 * (dir.path().size() + 10);
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::string seen = read_file(dir / "seen.txt");
    // The two editors run side by side: either may write first.
    EXPECT_NE(seen.find(dir.path() + " parse.log\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find(dir.path() + " build.log\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.size(), 2 * dir.path().size() + 22) << seen;
}

}  // namespace
}  // namespace zk
