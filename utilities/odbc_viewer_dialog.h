// The "SQL ODBC Viewer" window: the seven connection fields, the buttons that
// load a table, list its columns and step through its rows, the main list,
// the "MRU Tables" list of remembered loads and the two status texts.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <QDialog>

#include "utilities/odbc_viewer.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QTreeWidget;

namespace zk {

class OdbcViewerDialog : public QDialog {
    Q_OBJECT
  public:
    // Opens with the fields and the load odbc_viewer_start() gives for `given`.
    OdbcViewerDialog(std::string_view product_id, const OdbcLoad& given, QWidget* owner = nullptr);

    // The fields as typed.
    OdbcLoad fields() const;
    QListWidget* list() const { return list_; }
    QTreeWidget* recent() const { return recent_; }
    QString field_status() const;
    QString record_status() const;
    const OdbcViewerTable& table() const { return table_; }
    std::int64_t record() const { return record_; }

    // The buttons' actions.
    void load_table();
    void show_fields();
    void step(int direction);
    void clear_mru();
    // A double-click on line `line` (from 1) of "MRU Tables".
    void choose_recent(int line);

  private:
    // Connects with the fields trimmed and shows the column listing.
    void load();
    void set_fields(const OdbcLoad& load);
    void show_lines(const std::vector<std::string>& lines);
    void set_record_status();

    std::string product_id_;
    OdbcViewerTable table_;
    std::int64_t record_ = 0;
    std::int64_t count_ = 0;
    QLineEdit* driver_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* dsn_ = nullptr;
    QLineEdit* table_name_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QLineEdit* options_ = nullptr;
    QListWidget* list_ = nullptr;
    QTreeWidget* recent_ = nullptr;
    QLabel* field_status_ = nullptr;
    QLabel* record_status_ = nullptr;
};

// Runs the viewer modally. `given` presets a table (with a DSN: that load; a
// table alone: its remembered load) or nothing.
void CTLD50300(std::string_view product_id, const OdbcLoad& given = {}, QWidget* owner = nullptr);

}  // namespace zk
