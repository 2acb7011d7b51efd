// The PDF page stream of the report frame, written with Qt's PDF writer.
#pragma once

#include <memory>

#include "viewer/report_frame.h"

namespace zk::viewer {

// A page stream on Letter portrait pages in Courier. Without a running Qt
// application (a report from the command line) it starts one without a
// display.
std::unique_ptr<PageStream> qt_page_stream();

}  // namespace zk::viewer
