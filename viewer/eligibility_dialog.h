// The eligibility list "View X12 270"/"View X12 271" (CTLD39412) and the
// detail of one unit " Eligibility Data " (CTLD39423).
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "viewer/unit_lookup.h"
#include "viewer/viewer.h"

class QListView;

namespace zk::viewer {

class EligibilityListDialog : public QDialog {
    Q_OBJECT
  public:
    // `context` (and its table) must outlive the dialog.
    explicit EligibilityListDialog(const ViewContext& context, QWidget* parent = nullptr);
    QListView* list() const { return list_; }
    // "Select": the detail of the current line's unit.
    void select();

  private:
    const ViewContext& context_;
    std::vector<RowSpan> units_;
    QListView* list_;
};

// The list, modal.
void CTLD39412(QWidget* parent, const ViewContext& context);
// The detail of one unit, modal.
void CTLD39423(QWidget* parent, const ViewContext& context, RowSpan unit);

}  // namespace zk::viewer
