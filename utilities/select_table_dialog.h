// The "Select Table" dialog: the tables of a connection in a list headed
// "ODBC File", with "Cancel" and "Select".
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "platform/odbc/odbc.h"

class QTreeWidget;

namespace zk {

class SelectTableDialog : public QDialog {
    Q_OBJECT
  public:
    explicit SelectTableDialog(const std::vector<std::string>& lines, QWidget* owner = nullptr);

    // The table "Select" took; empty after "Cancel", closing, or the
    // "Table Error" line.
    const std::string& chosen() const { return chosen_; }

  private:
    QTreeWidget* list_ = nullptr;
    std::string chosen_;
};

// Shows the dialog over the tables of `connection` (see table_chooser_lines)
// and returns the chosen table name, or empty.
std::string CTLD33501A(int table_count, odbc::Connection& connection, QWidget* owner = nullptr);

}  // namespace zk
