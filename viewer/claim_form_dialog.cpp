/*
 * Leads the user from a set of claims to a printed form: choose the variant, adjust the alignment,
 * preview, print. CTL394PRTP runs the chooser and hands over to CTL394PRTI, which reads the
 * settings once and draws the claims whenever the preview asks for pages. The dialogs pass nothing
 * to the print job directly; their choices travel through form.cfg in the working folder, so the
 * file must be written before CTL394PRTI reads it.
 */
#include "viewer/claim_form_dialog.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "shell/zk_ini.h"
#include "viewer/qt_claim_form.h"
#include "viewer/qt_viewer_widgets.h"

namespace zk::viewer {

namespace {

QLineEdit* offset_field(QWidget* parent, const char* name, int value) {
    auto* field = new QLineEdit(QString::number(value), parent);
    field->setObjectName(QString::fromLatin1(name));
    field->setFont(platform::dialog_font(platform::DialogFont::Medium));
    // Three characters hold both ends of the validator's range, 999 and -99. The buttons read the
    // text without asking the validator, so a lone minus sign can still reach form_offset, which
    // gives 0 for it.
    field->setMaxLength(3);
    field->setValidator(new QIntValidator(-99, 999, field));
    field->setFixedWidth(QFontMetrics(field->font()).horizontalAdvance(QStringLiteral("0000")) * 2);
    return field;
}

QLabel* dialog_text(QWidget* parent, const std::string& text) {
    auto* label = new QLabel(latin1(text), parent);
    label->setFont(platform::dialog_font(platform::DialogFont::Medium));
    return label;
}

}  // namespace

FormControlDialog::FormControlDialog(std::string folder, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {
    setWindowTitle(QStringLiteral("Form Alignment Offset"));
    // With no form.cfg the revision becomes 0805 here, and the write that follows stores it. Later
    // saves reuse config_, so they keep that revision.
    config_ = read_form_config(folder_, kControlRevision);
    CTL394PRTL(folder_, config_);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QGridLayout;
    layout->addLayout(fields);
    height_ = offset_field(this, "height", config_.vertical);
    width_ = offset_field(this, "width", config_.horizontal);
    fields->addWidget(dialog_text(this, "Height offset in pixels:"), 0, 0);
    fields->addWidget(height_, 0, 1, Qt::AlignLeft);
    fields->addWidget(dialog_text(this, " Width offset in pixels:"), 1, 0);
    fields->addWidget(width_, 1, 1, Qt::AlignLeft);
    auto* go_on = new QHBoxLayout;
    layout->addLayout(go_on);
    connect(add_button(this, go_on, "Continue"), &QPushButton::clicked, this,
            [this] { save(nullptr); });
    go_on->addStretch(1);
    QLabel* status = dialog_text(this, form_switch_status(config_));
    status->setObjectName(QStringLiteral("status"));
    layout->addWidget(status);
    auto* switches = new QHBoxLayout;
    layout->addLayout(switches);
    connect(add_button(this, switches, "Print Form"), &QPushButton::clicked, this,
            [this] { save("ON"); });
    connect(add_button(this, switches, "Use Preprinted Forms"), &QPushButton::clicked, this,
            [this] { save("OFF"); });
}

// Both fields are read back whichever button was clicked, so changing the artwork switch also
// stores edited offsets. A null art_switch, as Continue passes, keeps the switch as it was read.
void FormControlDialog::save(const char* art_switch) {
    config_.vertical = form_offset(height_->text().toStdString());
    config_.horizontal = form_offset(width_->text().toStdString());
    if (art_switch) config_.art_switch = art_switch;
    CTL394PRTL(folder_, config_);
    accept();
}

FormatDialog::FormatDialog(std::string folder, QWidget* parent)
    : QDialog(parent), folder_(std::move(folder)) {
    setWindowTitle(QStringLiteral("Select Format"));
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Select Format");
    variants_ = new QListWidget(this);
    variants_->setObjectName(QStringLiteral("variants"));
    variants_->setFont(platform::dialog_font(platform::DialogFont::Medium));
    const std::string revision = read_form_config(folder_, kPrintRevision).form_revision;
    for (const FormVariant& v : kFormVariants) {
        variants_->addItem(latin1(v.caption));
        if (v.revision == revision) variants_->setCurrentRow(variants_->count() - 1);
    }
    // A stored revision that matches no variant leaves the list without a current row; the first
    // variant is then preselected.
    if (variants_->currentRow() < 0) variants_->setCurrentRow(0);
    layout->addWidget(variants_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    QPushButton* print = add_button(this, buttons, "Print");
    print->setDefault(true);
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "Form Control"), &QPushButton::clicked, this,
            [this] { CTL394PRTK(this, folder_); });
    connect(add_button(this, buttons, "Cancel"), &QPushButton::clicked, this, &QDialog::reject);
    connect(variants_, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    QFontMetrics cell(variants_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 40, cell.height() * 12);
}

std::string FormatDialog::revision() const {
    // Rows were added in the order of kFormVariants, so the row number is also the array index.
    const int row = variants_->currentRow();
    return std::string(kFormVariants[row < 0 ? 0 : row].revision);
}

void CTL394PRTK(QWidget* parent, const std::string& folder) {
    FormControlDialog dialog(folder, parent);
    dialog.exec();
}

std::string CTL394PRTI(QWidget* parent, const ClaimFormJob& job) {
    if (job.claims.empty()) {
        platform::ui().message(no_form_claims_message(job.file_name));
        return {};
    }
    const FormSettings settings =
        read_form_settings(job.folder, job.program_folder, shell::claim_form_switch(job.folder));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageSize(QPageSize(QPageSize::Letter));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setDocName(latin1(job.file_name));
    if (printer.pageRect(QPrinter::DevicePixel).height() <= 0) {
        platform::ui().message(kPrinterErrorMessage);
        return std::string(kPrintNoPage);
    }
    std::string result;
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral(" CMS-1500 Printing/Preview "));
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&](QPrinter* target) {
                         // The signal can come several times, for the preview and again for the
                         // print itself, so each run gets a new canvas and result keeps the
                         // outcome of the last one. The captured references stay valid because
                         // exec returns only once the preview is closed.
                         std::unique_ptr<FormCanvas> canvas = printer_form_canvas(target);
                         result = print_claim_forms(*canvas, job.claims, settings);
                     });
    preview.exec();
    return result;
}

std::string CTL394PRTP(QWidget* parent, const ClaimFormJob& job) {
    // Tested before the chooser opens, so an empty job shows only the message that CTL394PRTI
    // gives.
    if (job.claims.empty()) return CTL394PRTI(parent, job);
    FormatDialog chooser(job.folder, parent);
    if (chooser.exec() != QDialog::Accepted) return {};
    // Read after the chooser has closed, because Form Control may have rewritten the offsets and
    // the switch meanwhile, and an earlier copy would put the old ones back.
    FormConfig config = read_form_config(job.folder, kPrintRevision);
    if (config.form_revision != chooser.revision()) {
        config.form_revision = chooser.revision();
        CTL394PRTL(job.folder, config);
    }
    return CTL394PRTI(parent, job);
}

}  // namespace zk::viewer
