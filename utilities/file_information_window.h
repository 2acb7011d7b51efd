// The "X12 File Information" window: the envelope tree of a file, its counts
// and totals, and its control-character report. It stays open beside the
// main window and closes only through "Exit".
#pragma once

#include <map>
#include <string>

#include <QWidget>

class QLabel;
class QPlainTextEdit;
class QTreeWidget;

namespace zk {

struct FileInformation;

class FileInformationWindow : public QWidget {
    Q_OBJECT
  public:
    // `caption_window` (the main window) shows the text of a chosen tree item.
    explicit FileInformationWindow(QWidget* caption_window = nullptr);

    // "Select a File": asks for a file and shows its scan; a cancelled
    // selection shows zeros, an empty report and one empty item.
    void select_file();

  private:
    void show_information(const FileInformation& info, bool with_tree);

    QTreeWidget* tree_ = nullptr;
    QPlainTextEdit* report_ = nullptr;
    std::map<std::string, QLabel*> values_;
};

}  // namespace zk
