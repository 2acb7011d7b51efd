/*
 * Turns a log mode into a bare file name for the editor.
 */
#include "utilities/log_viewing.h"

#include "platform/desktop.h"

namespace zk {

std::string CTLD33500(int mode) {
    if (mode == kParseLogMode) return platform::open_in_editor("parse.log");
    if (mode == kBuildLogMode) return platform::open_in_editor("build.log");
    return {};
}

}  // namespace zk
