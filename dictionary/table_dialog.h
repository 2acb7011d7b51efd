// The table dialog of the schema editor ("Add Table" / "Edit Table") and the
// two dialogs of its "Add Field" button: "Select a Transaction Type" and
// "Add Field to Table".
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "dictionary/schema_generator.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;

namespace zk {

// CTLD50900E. exec() returns the button that closed it.
class TableDialog : public QDialog {
    Q_OBJECT
  public:
    enum Outcome : int { kExit = 0, kContinue, kUpdate, kDelete };

    explicit TableDialog(TableForm form, QWidget* owner = nullptr);

    // The entries as the dialog left them.
    const TableForm& form() const { return form_; }

  private:
    void take_entries();
    void show_fields();
    void add_field();
    void store(Outcome outcome);

    TableForm form_;
    std::vector<std::pair<int, QCheckBox*>> boxes_;
    QLineEdit* name_ = nullptr;
    QLineEdit* driver_ = nullptr;
    QLineEdit* data_set_ = nullptr;
    QLineEdit* server_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* password_ = nullptr;
    QListWidget* fields_ = nullptr;
    QLabel* total_ = nullptr;
};

// "Select a Transaction Type": the captions of `transactions` (schema
// positions) in the browse "Transaction". The chosen position, or -1.
int select_transaction_type(const std::vector<int>& transactions, QWidget* owner);

// "Add Field to Table": `names` in a multi-selection list. The chosen names
// in list order; none on "Exit".
std::vector<std::string> choose_fields(const std::vector<std::string>& names, QWidget* owner);

}  // namespace zk
