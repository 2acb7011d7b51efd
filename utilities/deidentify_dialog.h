// The "X12 File De-Identifier" dialog: the strict-mode check box and the
// "Select a File" button that asks for the file and writes its masked copy.
#pragma once

#include <QDialog>

class QCheckBox;

namespace zk {

class DeidentifyDialog : public QDialog {
    Q_OBJECT
  public:
    explicit DeidentifyDialog(QWidget* owner = nullptr);

  private:
    QCheckBox* strict_ = nullptr;
};

}  // namespace zk
