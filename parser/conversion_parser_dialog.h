// The conversion front-end's dialog "X12 Tessaline Parser" with its
// "Source Format" and "Parser Output Type" choices.
#pragma once

#include <string>

#include <QDialog>

#include "parser/engine.h"

class QLabel;
class QLineEdit;

namespace zk {

// "X12 Tessaline Parser". "Begin" accepts the dialog, "Exit" rejects it.
class ConversionParserDialog : public QDialog {
    Q_OBJECT
  public:
    ConversionParserDialog(const ParseRequest& request, std::string data_folder,
                           QWidget* owner = nullptr);

    ParseRequest request() const;

  private:
    void choose_type();
    // A chosen folder for `field`; one with a blank in its path is refused.
    void take_folder(QLineEdit* field, const std::string& path);

    ParseRequest request_;
    std::string data_folder_;
    QLabel* type_ = nullptr;
    QLineEdit* source_ = nullptr;
    QLineEdit* destination_ = nullptr;
    QLineEdit* options_ = nullptr;
};

// "Source Format": "X12", "CSV" or "XML"; empty when closed without a choice.
std::string ask_source_format(QWidget* owner);
// "Parser Output Type" for an X12 source: "CSV" or "XML"; empty when closed.
std::string ask_output_type(QWidget* owner);

}  // namespace zk
