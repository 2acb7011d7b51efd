// The information screen and the exit screen.
#pragma once

#include <string_view>

class QDialog;
class QWidget;

namespace zk::shell {

// The modal information screen "Information"; returns when it is closed.
void ZKINFO(QWidget* owner, std::string_view product_id, std::string_view start_folder,
            std::string_view current_folder, std::string_view x12_folder);

// The modeless exit screen. It closes itself after one second; when
// `end_program` is 0 it closes `main_window` too (and so ends the program).
// Returns the screen, which deletes itself when closed.
QDialog* ZKSPLASH(QWidget* main_window, int end_program, std::string_view product_id);

}  // namespace zk::shell
