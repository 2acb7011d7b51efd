// The database parser front-end's dialog "X12 Tessaline Database Parser",
// and the installation of the parser dialogs as the front-ends' dialog step.
#pragma once

#include <string>

#include <QDialog>

#include "parser/engine.h"

class QLabel;
class QLineEdit;
class QTreeWidget;

namespace zk {

// "X12 Tessaline Database Parser". "Begin" accepts the dialog, "Exit" rejects
// it. File choosers open in `data_folder`; a chosen source is added to the
// recent list "Database-Files" of `product_id`.
class DatabaseParserDialog : public QDialog {
    Q_OBJECT
  public:
    DatabaseParserDialog(const ParseRequest& request, std::string schema_path,
                         std::string data_folder, std::string product_id, QWidget* owner = nullptr);

    // The request as "Begin" completes it (type "X12,ODBC", "SCHEMA=" options).
    ParseRequest request() const;
    const std::string& schema_path() const { return schema_path_; }

  private:
    void choose_source(const std::string& path);
    void select_schema();
    void build_tables();
    void generate_schema();
    void show_schema();
    // The mapping tool's folder: the current folder, or the folder of the
    // schema once one was selected.
    std::string mapping_folder() const;

    ParseRequest request_;
    std::string schema_path_;
    std::string data_folder_;
    std::string product_id_;
    bool schema_selected_ = false;
    QLineEdit* source_ = nullptr;
    QLineEdit* options_ = nullptr;
    QLabel* status_ = nullptr;
    QTreeWidget* tables_ = nullptr;
};

// Installs this dialog and "X12 Tessaline Parser" as the front-ends' dialog
// step.
void install_parser_dialogs(const std::string& data_folder, const std::string& product_id,
                            QWidget* owner);

}  // namespace zk
