// The claim form on Qt devices: the form canvas over a printer or a PDF
// writer, and the drawing of the form's artwork (its boxes and captions,
// placed on the same grid as the form lines).
#pragma once

#include <memory>
#include <string>

#include <QImage>

#include "viewer/claim_form.h"

class QPrinter;

namespace zk::viewer {

// A canvas painting on `printer` (not owned; it must outlive the canvas).
std::unique_ptr<FormCanvas> printer_form_canvas(QPrinter* printer);
// A canvas writing a Letter PDF at 600 dots per inch into `path` (the
// factory installed at start-up). Without a running Qt application (a report
// from the command line) it starts one without a display.
std::unique_ptr<FormCanvas> qt_form_pdf(const std::string& path);

// The artwork "A1585.ZKX": the boxes of the form over 80 columns by 62 lines
// of the grid, at `dots_per_inch`.
QImage draw_form_artwork(int dots_per_inch);

}  // namespace zk::viewer
