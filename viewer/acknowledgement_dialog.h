// The acknowledgement view "997/999 Acknowledgement" (CTLD39408) and the
// message view "View X12 " (CTLD39409).
#pragma once

#include <QDialog>

#include "viewer/viewer.h"

class QListView;

namespace zk::viewer {

class AcknowledgementDialog : public QDialog {
    Q_OBJECT
  public:
    // `context` (and its table) must outlive the dialog.
    explicit AcknowledgementDialog(const ViewContext& context, QWidget* parent = nullptr);
    QListView* list() const { return list_; }

  private:
    QListView* list_;
};

class MessageDialog : public QDialog {
    Q_OBJECT
  public:
    explicit MessageDialog(const ViewContext& context, QWidget* parent = nullptr);
};

// The views, modal.
void CTLD39408(QWidget* parent, const ViewContext& context);
void CTLD39409(QWidget* parent, const ViewContext& context);

}  // namespace zk::viewer
