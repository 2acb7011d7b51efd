// The Qt dialogs of interactive map generation: the transaction and version
// choices, the number prompt and "Save Map".
#pragma once

#include <string>

#include <QDialog>
#include <QPointer>

#include "mapgen/mapping_tool.h"

class QLineEdit;

namespace zk {

// "Save Map" (CTLD48600H): the status of the proposed name, the name to edit,
// "Continue" (saves, asking "OVERWRITE?" for an existing file) and "Cancel".
class SaveMapDialog : public QDialog {
    Q_OBJECT
  public:
    SaveMapDialog(const std::string& proposed, const std::string& text, QWidget* owner = nullptr);
    // The trimmed name in the field, whether saved or not.
    std::string name() const;

  private:
    SaveMap save_map_;
    QLineEdit* name_ = nullptr;
};

// The generation dialogs as modal Qt dialogs over `owner`.
class QtGenerationDialogs : public GenerationDialogs {
  public:
    explicit QtGenerationDialogs(QWidget* owner) : owner_(owner) {}
    int choose_transaction(std::string_view title) override;
    int choose_version() override;
    int ask_number(std::string_view prompt, int shown) override;
    std::string save_map(const std::string& proposed, const std::string& text) override;

  private:
    QPointer<QWidget> owner_;
};

}  // namespace zk
