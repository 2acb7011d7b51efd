// The "Schema Generator" window (CTLD50900) and the "Schema Editor" window
// (CTLD50900A) it opens.
#pragma once

#include <array>
#include <string>

#include <QDialog>

#include "dictionary/schema_generator.h"

class QCheckBox;
class QLabel;
class QListWidget;

namespace zk {

class SchemaGeneratorDialog : public QDialog {
    Q_OBJECT
  public:
    SchemaGeneratorDialog(const std::string& schema_path, const std::string& data_folder,
                          QWidget* owner = nullptr);

    const SchemaGenerator& generator() const { return generator_; }

  private:
    void refresh();

    SchemaGenerator generator_;
    std::array<QCheckBox*, kSchemaTransactionCount> boxes_{};
    QLabel* information_ = nullptr;
};

class SchemaEditorDialog : public QDialog {
    Q_OBJECT
  public:
    SchemaEditorDialog(const std::string& schema_path, const std::string& data_folder,
                       const SchemaSelection& selection, QWidget* owner = nullptr);

    const SchemaEditor& editor() const { return editor_; }

  private:
    void show_tables();
    void add_table();
    void edit_table();

    SchemaEditor editor_;
    QListWidget* tables_ = nullptr;
};

// Opens the "Schema Generator" window on `schema_path` (empty or missing for a
// new schema); file dialogs start in `data_folder`. Returns the schema path
// when it is left (a new schema's name once saved).
std::string CTLD50900(const std::string& schema_path, const std::string& data_folder,
                      QWidget* owner = nullptr);

// Opens the "Schema Editor" for the schema and the generator's transactions.
// Returns the schema path (a first save may name it).
std::string CTLD50900A(const std::string& schema_path, const std::string& data_folder,
                       const SchemaSelection& selection, QWidget* owner = nullptr);

}  // namespace zk
