// The "Data Dictionary" window (CTLD51300) with its table dialog (CTLD51302)
// and field dialog (CTLD51303).
#pragma once

#include <map>
#include <string>

#include <QDialog>

#include "dictionary/data_dictionary.h"

class QComboBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace zk {

// The window over the dictionary in `folder` (its "test1.ini" and tables).
class DataDictionaryWindow : public QDialog {
    Q_OBJECT
  public:
    explicit DataDictionaryWindow(std::string folder, QWidget* owner = nullptr);

    QTreeWidget* left() const { return left_; }
    QTreeWidget* right() const { return right_; }
    // What selecting a node of each tree does.
    void select_left(const std::string& text);
    void select_right(QTreeWidgetItem* item);
    void rebuild_left();

  private:
    void show_field(const std::string& entry_text);

    std::string folder_;
    QTreeWidget* left_ = nullptr;
    QTreeWidget* right_ = nullptr;
};

// CTLD51302: create mode when `table_name` is empty, else update mode.
class DictionaryTableDialog : public QDialog {
    Q_OBJECT
  public:
    DictionaryTableDialog(std::string folder, const std::string& title,
                          const std::string& table_name, QWidget* owner = nullptr);
    // The entries as a table of the definition file.
    DictionaryTable table() const;
    // "Import Map" of "Additional Functions".
    void import_map_chosen();

  private:
    std::string folder_;
    bool create_ = true;
    QLineEdit* name_ = nullptr;
    QComboBox* type_ = nullptr;
    std::map<std::string, QLineEdit*> entries_;
    std::string unreadable_password_;
};

// CTLD51303: add mode (record 0) or edit mode for record `record`.
class FieldDialog : public QDialog {
    Q_OBJECT
  public:
    FieldDialog(std::string dbf_path, const std::string& title, const FieldRecord& values,
                int record, QWidget* owner = nullptr);
    FieldRecord values() const;

  private:
    std::string dbf_path_;
    int record_ = 0;
    std::map<int, QLineEdit*> entries_;  // by column
};

void CTLD51300(const std::string& folder, QWidget* owner = nullptr);

}  // namespace zk
