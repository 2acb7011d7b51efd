// The remittance list "View X12 835 Version <v>" (CTLD39407) and the
// remittance detail " Remittance Data " of one item (CTLD39413).
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "viewer/remittance_lines.h"
#include "viewer/viewer.h"

class QListView;
class QStringListModel;

namespace zk::viewer {

class RemittanceListDialog : public QDialog {
    Q_OBJECT
  public:
    // `context` (and its table and settings) must outlive the dialog.
    explicit RemittanceListDialog(const ViewContext& context, QWidget* parent = nullptr);
    QListView* list() const { return list_; }
    // "Select": the detail of the current line's item.
    void select();
    // "Search": the next list line holding the text asked for.
    void search();
    // "Print All" (view 1 of every item) and "EOB All".
    void print_all(bool eob_lines);

  private:
    const ViewContext& context_;
    Remittance remittance_;
    std::vector<std::string> lines_;
    std::string search_text_;
    QListView* list_;
};

class RemittanceDetailDialog : public QDialog {
    Q_OBJECT
  public:
    // `remittance` must outlive the dialog; `k` is the item shown.
    RemittanceDetailDialog(const Remittance& remittance, std::size_t k, QWidget* parent = nullptr);
    QListView* list() const { return list_; }
    int view() const { return view_; }
    // "Change View": view 1 to 2, 2 back to 1.
    void change_view();
    // "Create 835": writes the item as an 835 of its own to a file chosen.
    void create_835();

  private:
    const Remittance& remittance_;
    std::size_t k_;
    int view_ = 1;
    std::vector<std::string> lines_;
    QListView* list_;
    QStringListModel* model_;
};

// The list, modal.
void CTLD39407(QWidget* parent, const ViewContext& context);
// The detail of item k, modal.
void CTLD39413(QWidget* parent, const Remittance& remittance, std::size_t k);

}  // namespace zk::viewer
