// The PDF page stream of the report frame, written with Qt's PDF writer.
#pragma once

#include <memory>

#include "viewer/report_frame.h"

namespace zk::viewer {

// Starts a Qt application without a display when none is running (a PDF
// written from the command line).
void ensure_application();

// A page stream on Letter portrait pages in Courier; it starts the
// application when needed.
std::unique_ptr<PageStream> qt_page_stream();

}  // namespace zk::viewer
