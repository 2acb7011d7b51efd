/*
 * Supplies the Qt windows for the opening sequence: one dialog class serves both the interchange
 * list and the set list, and a table maps ST01 to the function that opens the matching view.
 * Control stays with the sequence: it asks for a choice, the dialog runs modally, and a number
 * counted from 1, or nothing, goes back to it. From the list the user can also open the segment
 * view or the field listing, which get the whole table behind the list and not the highlighted
 * row.
 */
#include "viewer/viewer_dialog.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "viewer/acknowledgement_dialog.h"
#include "viewer/claim_dialog.h"
#include "viewer/claim_status_dialog.h"
#include "viewer/eligibility_dialog.h"
#include "viewer/field_listing_dialog.h"
#include "viewer/qt_viewer_widgets.h"
#include "viewer/remittance_dialog.h"
#include "viewer/segment_view_dialog.h"

namespace zk::viewer {

namespace {

// The window each transaction set opens; a set without its own view opens
// the generic segment view. Each transaction view adds its row here.
struct ViewWindow {
    std::string_view st01;
    void (*open)(QWidget* parent, const ViewContext& context);
};
// Searched in order, so the first match wins. A function entered here has to block until its
// window closes, because the sequence may discard the chosen table right after show_view returns.
constexpr ViewWindow kViewWindows[] = {
    {"997", CTLD39408}, {"999", CTLD39408}, {"864", CTLD39409}, {"275", CTLD39409},
    {"277", CTLD39410}, {"270", CTLD39412}, {"271", CTLD39412}, {"835", CTLD39407},
    {"837", CTLD39406},
};

}  // namespace

BatchListDialog::BatchListDialog(Kind kind, const std::vector<std::string>& lines,
                                 const SegmentTable& table, const std::string& file, QWidget* parent)
    : QDialog(parent) {
    const bool sets = kind == Kind::kSets;
    setWindowTitle(sets ? QStringLiteral("Select Transaction Set (ST)")
                        : QStringLiteral("Select Interchange Control Batch (ISA)"));
    auto* layout = new QVBoxLayout(this);
    const char* heading = sets ? "Batch Sets" : "Batches";
    add_heading(this, layout, heading);
    list_ = make_list(this, heading);
    QStringList items;
    for (const std::string& line : lines) items << latin1(line);
    list_->setModel(new QStringListModel(items, this));
    if (!items.isEmpty()) list_->setCurrentIndex(list_->model()->index(0, 0));
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    // Holds the constructor's locals by reference, so it must not be used after the constructor
    // ends; the lambdas passed to connect run later and capture what they need themselves.
    auto add = [&](const char* caption) { return add_button(this, buttons, caption); };
    // Leaves chosen_ unset, which the opening sequence takes as the list being closed.
    connect(add("Exit"), &QPushButton::clicked, this, &QDialog::reject);
    // The single line "Error" from interchange_list_lines stands for a table without interchanges.
    // It is shown like a row, but selecting it does nothing.
    auto select = [this, has_batches = !(lines.size() == 1 && lines[0] == "Error")] {
        int row = list_->currentIndex().row();
        if (row < 0 || !has_batches) return;
        // List rows count from 0, interchanges and sets from 1: the third row gives 3.
        chosen_ = static_cast<std::size_t>(row) + 1;
        accept();
    };
    connect(add(sets ? "Select Set" : "Select Batch"), &QPushButton::clicked, this, select);
    connect(list_, &QListView::doubleClicked, this, select);
    // The table is captured by reference and must outlive the dialog, while the file name is
    // copied. The list stays open underneath.
    connect(add("View Data"), &QPushButton::clicked, this,
            [this, &table, file] { CTLD39420(this, table, file); });
    if (!sets)
        connect(add("Listing"), &QPushButton::clicked, this,
                [this, &table, file] { show_field_listing(this, table, file); });
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 60, cell.height() * 20);
}

std::optional<std::size_t> QtViewerScreens::choose(BatchListDialog::Kind kind,
                                                   const SegmentTable& table,
                                                   const std::vector<std::string>& lines,
                                                   const ViewContext& context) {
    // A new dialog for each request, so after a view closes the list comes back with its first row
    // highlighted.
    BatchListDialog dialog(kind, lines, table, context.file, parent_);
    dialog.exec();
    // The result of exec is not needed: the select action sets the choice just before it accepts,
    // and leaving by Exit gives none.
    return dialog.chosen();
}

std::optional<std::size_t> QtViewerScreens::choose_interchange(const SegmentTable& file,
                                                               const std::vector<std::string>& lines,
                                                               const ViewContext& context) {
    return choose(BatchListDialog::Kind::kInterchanges, file, lines, context);
}

std::optional<std::size_t> QtViewerScreens::choose_set(const SegmentTable& interchange,
                                                       const std::vector<std::string>& lines,
                                                       const ViewContext& context) {
    return choose(BatchListDialog::Kind::kSets, interchange, lines, context);
}

void QtViewerScreens::show_view(const ViewContext& context) {
    for (const ViewWindow& view : kViewWindows)
        if (view.st01 == context.st01) return view.open(parent_, context);
    // An empty or unlisted ST01 ends up here. If the sets were merged, this overload shows an
    // empty table.
    CTLD39420(parent_, context);
}

std::string CTLD39400(QWidget* parent, const ViewerCall& call) {
    // A local object is enough, since the call below returns when the whole sequence is over.
    QtViewerScreens screens(parent);
    return CTLD39400(call, screens);
}

}  // namespace zk::viewer
