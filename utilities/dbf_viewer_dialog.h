// The DBF viewer: the table browser window over one DBF table, a grid with
// one column per field and one row per record, and its six buttons.
#pragma once

#include <string>

#include <QDialog>

#include "utilities/dbf_browser.h"

class QPagedPaintDevice;
class QTableView;

namespace zk {

class DbfGridModel;

class DbfViewerDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DbfViewerDialog(DbfBrowser& browser, QWidget* owner = nullptr);

    QTableView* grid() const { return grid_; }
    // Whether "&Modify" is stepping through the current record's fields.
    bool modifying() const { return modifying_; }

  private:
    void new_record();
    void start_modify();
    void delete_record();
    void print();
    // Edits a cell in place; a memo field opens a text editor instead.
    void edit_cell(int row, int column);
    // After a field was edited during "&Modify": the next field, or the end.
    void modify_next(int row, int column, bool written);

    DbfBrowser& browser_;
    DbfGridModel* model_ = nullptr;
    QTableView* grid_ = nullptr;
    bool modifying_ = false;
};

// Paints the report of every record on `device` (a printer or a PDF writer),
// in a monospaced face small enough for the widest line to fit the page.
void print_dbf_report(DbfBrowser& browser, QPagedPaintDevice& device);

// Opens the file `argument` names, or one chosen in the folder it names, and
// runs the browser on it modally; a table the engine cannot open is reported
// with the engine's message.
void CTLD46900(const std::string& argument, QWidget* owner = nullptr);

}  // namespace zk
