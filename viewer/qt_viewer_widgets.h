// Small pieces the viewer's windows share: texts, headings, lists, buttons
// and the one-field entry dialogs.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QDialog>
#include <QString>

class QBoxLayout;
class QLabel;
class QListView;
class QPushButton;
class QWidget;

namespace zk::viewer {

// X12 bytes as a QString, one character each.
QString latin1(std::string_view text);
// A heading in the bold dialog face.
QLabel* add_heading(QWidget* parent, QBoxLayout* layout, const char* text);
// A list in the fixed-pitch face; every row the same height, so long lists
// are laid out without measuring each row.
QListView* make_list(QWidget* parent, const char* name);
// A push button named by its caption, added to `row`.
QPushButton* add_button(QWidget* parent, QBoxLayout* row, const char* caption);
// A list named `name` holding `lines`, its first line current.
QListView* make_line_list(QWidget* parent, const char* name, const std::vector<std::string>& lines);
// A dialog titled `title` with one entry field (named `field`, holding
// `text`) and one button; the field's text when the button was pressed.
std::optional<std::string> ask_entry(QWidget* parent, const char* title, const char* field,
                                     const std::string& text, int max_length, const char* button);

// A window of lines under a heading with "Exit" and "Print" (the list
// printer): the detail windows of the views.
struct LinesWindowTexts {
    const char* title;
    const char* heading;       // also the list's name
    const char* print_title;   // the list printer's title
    bool close_after_print;    // "Print" also closes the window
    int rows;                  // the window's height in lines
};
class LinesDialog : public QDialog {
  public:
    LinesDialog(const LinesWindowTexts& texts, const std::vector<std::string>& lines,
                QWidget* parent = nullptr);
    QListView* list() const { return list_; }

  private:
    QListView* list_;
};

}  // namespace zk::viewer
