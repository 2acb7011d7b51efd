// The parse dialog of the main window: output type, source, schema or
// destination, options; "Begin" hands the form back, "Exit" drops it. It also
// serves as the front-ends' dialog step.
#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "shell/parse_form.h"

class QComboBox;
class QLineEdit;
class QWidget;

namespace zk::shell {

class ParseDialog : public QDialog {
    Q_OBJECT
  public:
    // `types` limits the output types offered (empty: all of them); the file
    // choosers open in `data_folder`; `product_id` names the recent list that a
    // chosen source is added to.
    ParseDialog(const ParseForm& preset, std::vector<std::string> types, std::string data_folder,
                std::string product_id, QWidget* owner = nullptr);

    // The form as filled in.
    ParseForm form() const;
    // Fills the fields (for callers and tests).
    void set_form(const ParseForm& form);

  private:
    void choose_source_file();
    void choose_source_folder();
    void choose_schema();
    void choose_destination();
    void begin();
    void show_fields_for_type();
    void source_chosen(const std::string& path);

    std::string data_folder_;
    std::string product_id_;
    QComboBox* type_ = nullptr;
    QLineEdit* source_ = nullptr;
    QLineEdit* schema_ = nullptr;
    QLineEdit* destination_ = nullptr;
    QLineEdit* options_ = nullptr;
    QWidget* schema_row_ = nullptr;
    QWidget* destination_row_ = nullptr;
};

// Shows the dialog; the form when the user chose "Begin".
std::optional<ParseForm> ask_parse_form(const ParseForm& preset, std::vector<std::string> types,
                                        const std::string& data_folder,
                                        const std::string& product_id, QWidget* owner);

// Installs the dialog as the dialog step of both front-ends.
void install_parse_dialogs(const std::string& data_folder, const std::string& product_id,
                           QWidget* owner);

}  // namespace zk::shell
