// The 837 claim list "View X12 837 Version ..." (CTLD39406) and the claim
// screen " Claim Data " (CTLD39403).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include <QDialog>

#include "viewer/claim_fields.h"
#include "viewer/claim_lines.h"
#include "viewer/viewer.h"

class QLabel;
class QListView;

namespace zk::viewer {

class ClaimListDialog : public QDialog {
    Q_OBJECT
  public:
    // `context` (and its settings) must outlive the dialog. The dialog keeps
    // its own copy of the set's rows, which "Load 997/999" marks.
    // The lines are built under the progress window; when the user stops
    // it the dialog is `stopped()` and is not to be shown.
    explicit ClaimListDialog(const ViewContext& context, QWidget* parent = nullptr);
    bool stopped() const { return stopped_; }
    QListView* list() const { return list_; }
    QLabel* status() const { return status_; }
    // "Select": the claim screen of the current line.
    void select();
    // "Load 997/999": asks for the acknowledgement file and marks the claims.
    void load_acknowledgement();
    // "Search": the next line holding the text, from the current line on.
    void search();

  private:
    void show_lines(const std::vector<std::string>& lines);

    const ViewContext& context_;
    SegmentTable table_;
    ClaimCatalogue catalogue_;
    std::vector<std::string> lines_;
    std::string search_text_;
    bool stopped_ = false;
    QListView* list_;
    QLabel* status_;
};

class ClaimScreenDialog : public QDialog {
    Q_OBJECT
  public:
    // The claims of unit u of `catalogue`, which must outlive the dialog.
    ClaimScreenDialog(const ClaimCatalogue& catalogue, std::size_t u, const ViewContext& context,
                      QWidget* parent = nullptr);
    QListView* list() const { return list_; }
    ClaimView view() const { return view_; }
    // "Change View": the next of the three views.
    void change_view();

  private:
    const ClaimCatalogue& catalogue_;
    std::size_t unit_;
    const ViewContext& context_;
    ClaimView view_ = ClaimView::kByParty;
    std::vector<std::string> lines_;
    QListView* list_;
};

// The claim list, modal.
void CTLD39406(QWidget* parent, const ViewContext& context);
// The screen of the claims of unit u, modal.
void CTLD39403(QWidget* parent, const ClaimCatalogue& catalogue, std::size_t u,
               const ViewContext& context);

}  // namespace zk::viewer
