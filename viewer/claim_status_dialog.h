// The claim status list "View X12 277" (CTLD39410) and the detail of one
// unit " Response Data " (CTLD39425).
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "viewer/unit_lookup.h"
#include "viewer/viewer.h"

class QListView;

namespace zk::viewer {

class ClaimStatusListDialog : public QDialog {
    Q_OBJECT
  public:
    // `context` (and its table and settings) must outlive the dialog.
    explicit ClaimStatusListDialog(const ViewContext& context, QWidget* parent = nullptr);
    QListView* list() const { return list_; }
    // "Select": the detail of the current line's unit.
    void select();

  private:
    const ViewContext& context_;
    std::vector<RowSpan> units_;
    QListView* list_;
};

// The list, modal.
void CTLD39410(QWidget* parent, const ViewContext& context);
// The detail of one unit, modal.
void CTLD39425(QWidget* parent, const ViewContext& context, RowSpan unit);

}  // namespace zk::viewer
