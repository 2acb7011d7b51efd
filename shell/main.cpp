// zkx12p08: the command line of the system, and its window.
#include "shell/command_line.h"
#include "shell/main_window.h"
#include "viewer/qt_claim_form.h"
#include "viewer/qt_pdf_stream.h"

int main(int argc, char** argv) {
    zk::viewer::set_page_stream_factory(zk::viewer::qt_page_stream);
    zk::viewer::set_form_pdf_factory(zk::viewer::qt_form_pdf);
    return zk::shell::run_command_line(argc, argv, zk::shell::run_window);
}
