// The "Parser Mapping Tool" window: the map files of the working folder, the
// lines of the reviewed map with the reading of the highlighted field line,
// and the buttons "Review", "Notepad", "Generate" and "Exit".
#pragma once

#include <string>
#include <string_view>

#include <QDialog>

#include "mapgen/mapping_tool.h"

class QLabel;
class QListWidget;

namespace zk {

class MappingToolDialog : public QDialog {
    Q_OBJECT
  public:
    MappingToolDialog(std::string_view folder, std::string industry, QWidget* owner = nullptr);

    const MappingTool& tool() const { return tool_; }

  private:
    void show_files();
    void show_rows();
    void show_captions();
    void notepad();
    void generate();

    MappingTool tool_;
    QListWidget* files_ = nullptr;
    QListWidget* rows_ = nullptr;
    QLabel* description_ = nullptr;
    QLabel* folder_caption_ = nullptr;
    QLabel* file_caption_ = nullptr;
};

// Opens the tool (CTLD48600) on `folder` for `industry` ("X12N"), modal over
// `owner`, and returns when it closes.
void CTLD48600(std::string_view industry, std::string_view folder, QWidget* owner);

}  // namespace zk
