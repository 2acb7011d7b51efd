// The "X12 File Compare" window: the difference text above, the two files'
// segment trees and the comparison tree side by side below. It stays open
// beside the main window and closes only through "Exit".
#pragma once

#include <QWidget>

class QPlainTextEdit;
class QTreeWidget;

namespace zk {

class FileCompareWindow : public QWidget {
    Q_OBJECT
  public:
    // `caption_window` (the main window) shows the text of a chosen tree item.
    explicit FileCompareWindow(QWidget* caption_window = nullptr);

    // "Select a File": asks for the base file and the file to compare, then
    // shows both trees and the differences.
    void select_files();

  private:
    QPlainTextEdit* differences_ = nullptr;
    QTreeWidget* files_ = nullptr;
    QTreeWidget* comparison_ = nullptr;
};

}  // namespace zk
