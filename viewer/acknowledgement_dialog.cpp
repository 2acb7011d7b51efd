/*
 * Shows two modal views of a loaded table: the acknowledgement lines with their error list, and
 * the title of a message. Each constructor builds its labels once from the table and wires the
 * buttons to the print dialog and the segment view. The button handlers keep references to the
 * caller's table or context and read them when clicked.
 */
#include "viewer/acknowledgement_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt_ui.h"
#include "viewer/acknowledgement_lines.h"
#include "viewer/print_dialog.h"
#include "viewer/qt_viewer_widgets.h"
#include "viewer/segment_view.h"
#include "viewer/segment_view_dialog.h"

namespace zk::viewer {

namespace {

// Returns the label so that the caller can give it an object name.
QLabel* add_text(QWidget* parent, QBoxLayout* layout, const std::string& text) {
    auto* label = new QLabel(latin1(text), parent);
    label->setFont(platform::dialog_font(platform::DialogFont::Medium));
    layout->addWidget(label);
    return label;
}

}  // namespace

AcknowledgementDialog::AcknowledgementDialog(const ViewContext& context, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("997/999 Acknowledgement"));
    // Refers to the caller's table, not to a copy, so the Print handler may use it long after the
    // constructor has returned.
    const SegmentTable& table = *context.table;
    Acknowledgement ack = acknowledgement_of(table);
    auto* layout = new QVBoxLayout(this);
    add_text(this, layout, ack.count_line)->setObjectName(QStringLiteral("count"));
    for (const std::string& line : ack.interchange_lines) add_text(this, layout, line);
    for (const std::string& line : ack.set_lines) add_text(this, layout, line);
    add_heading(this, layout, "Error Information");
    list_ = make_line_list(this, "Error Information", ack.entries);
    // Stretch 1 gives the list the spare height when the window grows; the text lines keep theirs.
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this, [this, &table] {
        // The report is made afresh from the table at each click. Once the print dialog returns,
        // accept() closes this view too.
        CTL394PRTC(this, "997/999 Acknowledgement", acknowledgement_report(table), false);
        accept();
    });
    connect(add_button(this, buttons, "View Data"), &QPushButton::clicked, this,
            [this, &context] { CTLD39420(this, context); });
    // Room for about 80 columns and 32 lines, measured in the list's own font.
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 80, cell.height() * 32);
}

MessageDialog::MessageDialog(const ViewContext& context, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("View X12 "));
    const SegmentTable& table = *context.table;
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Message Title :  ");
    add_text(this, layout, message_title(table))->setObjectName(QStringLiteral("title"));
    layout->addStretch(1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "View Data"), &QPushButton::clicked, this,
            [this, &context] { CTLD39420(this, context); });
    // Prints the segments of the table, not the title shown. With an ST01 of "864" the job is
    // called "X12 864 Message". This view stays open after printing.
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this, [this, &context] {
        CTL394PRTC(this, "X12 " + context.st01 + " Message", data_segment_lines(*context.table),
                   false);
    });
    QFontMetrics cell(font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 60, cell.height() * 10);
}

void CTLD39408(QWidget* parent, const ViewContext& context) {
    // The dialog lives on the stack and exec() returns only when it is closed, so `context`
    // outlives the handlers that refer to it.
    AcknowledgementDialog dialog(context, parent);
    dialog.exec();
}

void CTLD39409(QWidget* parent, const ViewContext& context) {
    MessageDialog dialog(context, parent);
    dialog.exec();
}

}  // namespace zk::viewer
