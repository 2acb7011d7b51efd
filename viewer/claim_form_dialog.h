// Printing claims on the CMS-1500 form: the print job with preview
// (CTL394PRTI), the format chooser "Select Format" (CTL394PRTP) and the Form
// Control dialog "Form Alignment Offset" (CTL394PRTK).
#pragma once

#include <string>
#include <vector>

#include <QDialog>

#include "viewer/claim_form.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace zk::viewer {

// The claims of one print job and where its settings are read.
struct ClaimFormJob {
    std::vector<FieldValue> claims;  // in print order
    std::string file_name;           // the X12 file, the print job's document name
    std::string folder;              // the working folder: form.cfg and zk.ini
    std::string program_folder;      // the folder searched first for the artwork
};

// "Form Alignment Offset": reads form.cfg of `folder` (and writes it back at
// once, so the file exists afterwards); every button saves and closes.
class FormControlDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FormControlDialog(std::string folder, QWidget* parent = nullptr);
    const FormConfig& config() const { return config_; }

  private:
    void save(const char* art_switch);

    std::string folder_;
    FormConfig config_;
    QLineEdit* height_;
    QLineEdit* width_;
};

// "Select Format": the form variants, with "Print", "Form Control" and "Cancel".
class FormatDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FormatDialog(std::string folder, QWidget* parent = nullptr);
    // The revision of the chosen variant.
    std::string revision() const;

  private:
    std::string folder_;
    QListWidget* variants_;
};

// CTL394PRTK: the Form Control dialog, modal.
void CTL394PRTK(QWidget* parent, const std::string& folder);
// CTL394PRTI: prints the claims on the default printer after a preview; the
// settings (form.cfg, the claim-form section and box 25 keys of zk.ini, the
// artwork) are read at the start. Returns the job's result (kPrintDone,
// kPrintNoPage, kPrintCancelled), or empty when the preview was closed
// before anything was drawn.
std::string CTL394PRTI(QWidget* parent, const ClaimFormJob& job);
// CTL394PRTP: "Select Format", then the print job on "Print" (keeping the
// chosen variant in form.cfg). Empty when cancelled.
std::string CTL394PRTP(QWidget* parent, const ClaimFormJob& job);

}  // namespace zk::viewer
