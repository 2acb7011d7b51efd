/*
 * Runs two modal claim windows: the list of the claims in a table, and the screen of one claim
 * opened from it. The list window builds a catalogue from `table_`, and its buttons print, search,
 * export or convert what the catalogue holds. Selecting a row passes the catalogue and the row
 * number on to the claim screen. In both windows `lines_` mirrors the visible list, and Print
 * reads it, so the two must change together.
 */
#include "viewer/claim_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

#include "common/clock.h"
#include "common/text.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "viewer/claim_form_dialog.h"
#include "viewer/claim_transactions.h"
#include "viewer/field_listing_dialog.h"
#include "viewer/interchange_writer.h"
#include "viewer/print_dialog.h"
#include "viewer/qt_viewer_widgets.h"
#include "viewer/segment_view.h"
#include "viewer/segment_view_dialog.h"

namespace zk::viewer {

namespace {

// Needs a list whose model is a QStringListModel, as the cast does not check it.
void replace_lines(QListView* list, const std::vector<std::string>& lines) {
    QStringList items;
    for (const std::string& line : lines) items << latin1(line);
    static_cast<QStringListModel*>(list->model())->setStringList(items);
    // Setting the strings resets the model and the current row with it, so the first row is made
    // current again.
    if (!items.isEmpty()) list->setCurrentIndex(list->model()->index(0, 0));
}

// A print job on the CMS-1500 form: the viewer's file, and form.cfg, zk.ini
// and the artwork looked for in the working folder.
ClaimFormJob form_job(std::vector<FieldValue> claims, const ViewContext& context) {
    return {std::move(claims), context.file, context.folder, context.folder};
}

}  // namespace

// `catalogue_` is built from `table_`, so `table_` must be declared before it in the class:
// members are initialised in the order of declaration.
ClaimListDialog::ClaimListDialog(const ViewContext& context, QWidget* parent)
    : QDialog(parent), context_(context), table_(*context.table), catalogue_(table_) {
    setWindowTitle(latin1(claim_list_title(catalogue_, context.st01, context.version)));
    std::optional<ClaimList> listed = claim_list(catalogue_, *context.settings, true);
    // A constructor cannot return a result, so an empty claim list result is kept in `stopped_`.
    // The window is still built, with no lines and an empty status, and CTLD39406() then does not
    // run it.
    stopped_ = !listed;
    if (listed) lines_ = std::move(listed->lines);
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Claim");
    list_ = make_line_list(this, "Claim", lines_);
    layout->addWidget(list_, 1);
    status_ = new QLabel(listed ? latin1(listed->status) : QString(), this);
    status_->setObjectName(QStringLiteral("status"));
    status_->setFont(platform::dialog_font(platform::DialogFont::Medium));
    layout->addWidget(status_);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "Select"), &QPushButton::clicked, this,
            &ClaimListDialog::select);
    // A double-click does the same as the Select button.
    connect(list_, &QListView::doubleClicked, this, &ClaimListDialog::select);
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this,
            [this] { CTL394PRTC(this, "X12 837 Claim Data", lines_, false); });
    connect(add_button(this, buttons, "Load 997/999"), &QPushButton::clicked, this,
            &ClaimListDialog::load_acknowledgement);
    connect(add_button(this, buttons, "View Data"), &QPushButton::clicked, this, [this] {
        ViewContext shown = context_;
        // Points the copy of the context at `table_`, the table load_acknowledgement() marks, so
        // the view shows the same rows the list is made from.
        shown.table = &table_;
        CTLD39420(this, shown);
    });
    connect(add_button(this, buttons, "Search"), &QPushButton::clicked, this,
            &ClaimListDialog::search);
    connect(add_button(this, buttons, "Export"), &QPushButton::clicked, this,
            [this] { show_field_listing(this, table_, context_.file); });
    // Decided once, when the window opens, and by the first claim alone. The comparison is exact,
    // whereas the claim screen converts its type to upper case first.
    if (first_claim_type(catalogue_) == "PROFESSIONAL")
        connect(add_button(this, buttons, "CMS-1500"), &QPushButton::clicked, this,
                [this] { CTL394PRTP(this, form_job(professional_claims(catalogue_), context_)); });
    connect(add_button(this, buttons, "Format"), &QPushButton::clicked, this,
            [this] {
                CTL394RPTA(this, [this](ReportFormat format) -> std::optional<Report> {
                    auto lines = claims_report_lines(table_, *context_.settings, format, false);
                    // An empty result is passed on as no report instead of a report without lines.
                    if (!lines) return std::nullopt;
                    return Report{std::move(*lines)};
                });
            });
    connect(add_button(this, buttons, "Create 276"), &QPushButton::clicked, this, [this] {
        // Checked first, so that no file is asked for when there is nothing to write.
        if (catalogue_.claims().empty()) {
            platform::ui().message("No Claims Detected");
            return;
        }
        write_to_chosen_file("Create 276", [this] {
            // No unit is named here; the claim screen passes its own unit instead.
            return claims_as_276(catalogue_, std::nullopt, date_ccyymmdd(), time_hhmm(), true);
        });
    });
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 84, cell.height() * 24);
}

void ClaimListDialog::show_lines(const std::vector<std::string>& lines) {
    // Kept in step with the widget, because Print and search() read `lines_` and not the list.
    lines_ = lines;
    replace_lines(list_, lines_);
}

void ClaimListDialog::select() {
    int row = list_->currentIndex().row();
    // The row number doubles as the unit number, so the list must hold one line per unit in
    // catalogue order. With 3 units, row 2 opens the last one and row 3 is ignored. With no
    // current row the index is -1, which is ruled out before the cast to an unsigned type.
    if (row < 0 || static_cast<std::size_t>(row) >= catalogue_.units().size()) return;
    CTLD39403(this, catalogue_, static_cast<std::size_t>(row), context_);
}

// Loads a second file and marks this window's table with what it reports. Each way out before the
// marking leaves the list and the status as they were.
void ClaimListDialog::load_acknowledgement() {
    platform::Ui& ui = platform::ui();
    std::string path = ui.choose_file("Select 997 File", "*.*", context_.folder);
    if (path.empty()) return;
    LoadResult loaded = CTL39400B(path);
    // Ends without a message from here when the load had a problem or was cancelled.
    if (!loaded.problem.empty() || loaded.cancelled) return;
    AcknowledgementMarks marks = mark_acknowledgement_errors(table_, loaded.table);
    if (!marks.found) {
        ui.message(marks.message);
        return;
    }
    status_->setText(latin1(marks.status));
    // The lines are made after the marking and replace the whole list, so the current row goes
    // back to the first.
    show_lines(acknowledged_claim_lines(catalogue_));
}

void ClaimListDialog::search() {
    std::optional<std::string> text = ask_entry(this, "Search", "text", search_text_, 40, "Find");
    if (!text) return;
    // Kept as typed, blanks included, and handed to the next search entry. Only the trimmed copy
    // is searched for, and a blank text ends the search without a message.
    search_text_ = *text;
    std::string wanted(trim(search_text_));
    if (wanted.empty()) return;
    // Without a current row the index is -1; max() turns it into 0, since a cast of -1 to size_t
    // would give a huge row number.
    std::size_t current = static_cast<std::size_t>(std::max(0, list_->currentIndex().row()));
    if (auto row = search_lines(lines_, current, wanted))
        list_->setCurrentIndex(list_->model()->index(static_cast<int>(*row), 0));
    else
        platform::ui().message(wanted + " Not Found");
}

// `u` must be a valid index into the catalogue's units. ClaimListDialog::select() checks it before
// opening this window, and it is not checked again here.
ClaimScreenDialog::ClaimScreenDialog(const ClaimCatalogue& catalogue, std::size_t u,
                                     const ViewContext& context, QWidget* parent)
    : QDialog(parent), catalogue_(catalogue), unit_(u), context_(context) {
    setWindowTitle(QStringLiteral(" Claim Data "));
    lines_ = unit_screen_lines(catalogue_, unit_, view_, *context_.settings);
    auto* layout = new QVBoxLayout(this);
    add_heading(this, layout, "Claim Data");
    list_ = make_line_list(this, "Claim Data", lines_);
    layout->addWidget(list_, 1);
    auto* buttons = new QHBoxLayout;
    layout->addLayout(buttons);
    connect(add_button(this, buttons, "Exit"), &QPushButton::clicked, this, &QDialog::accept);
    connect(add_button(this, buttons, "Print"), &QPushButton::clicked, this,
            [this] { CTL394PRTC(this, "X12 837 Claim Data", lines_, false); });
    if (to_upper(catalogue_.fields(unit_, 1)("CLAIMTYPE")) == "PROFESSIONAL")
        connect(add_button(this, buttons, "CMS-1500"), &QPushButton::clicked, this, [this] {
            // Passing `unit_` limits the form to this claim, where the list window hands over its
            // whole catalogue.
            CTL394PRTI(this, form_job(professional_claims(catalogue_, unit_), context_));
        });
    // The claim as a transaction of its own, and its own rows; none of these
    // is offered while sets are merged.
    if (!context_.merged) {
        connect(add_button(this, buttons, "Create 837"), &QPushButton::clicked, this, [this] {
            write_to_chosen_file("Create 837", [this]() -> std::optional<std::string> {
                return unit_as_837(catalogue_, unit_);
            });
        });
        connect(add_button(this, buttons, "Create 276"), &QPushButton::clicked, this, [this] {
            write_to_chosen_file("Create 276", [this] {
                return claims_as_276(catalogue_, unit_, date_ccyymmdd(), time_hhmm());
            });
        });
        connect(add_button(this, buttons, "View Data"), &QPushButton::clicked, this, [this] {
            RowSpan unit = catalogue_.units()[unit_];
            // Cuts out the rows of this unit as a table of their own. It lives until the handler
            // ends, so the view must be finished with it when the call returns.
            SegmentTable rows = catalogue_.table().slice(unit.first, unit.last);
            CTLD39420(this, rows, context_.file);
        });
    }
    connect(add_button(this, buttons, "Change View"), &QPushButton::clicked, this,
            &ClaimScreenDialog::change_view);
    QFontMetrics cell(list_->font());
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 80, cell.height() * 34);
}

void ClaimScreenDialog::change_view() {
    // The view has to move on before the lines are made, as they depend on it. Storing them in
    // `lines_` makes Print follow the view on screen.
    view_ = next_claim_view(view_);
    lines_ = unit_screen_lines(catalogue_, unit_, view_, *context_.settings);
    replace_lines(list_, lines_);
}

void CTLD39406(QWidget* parent, const ViewContext& context) {
    ClaimListDialog dialog(context, parent);
    // When the claim list was stopped the dialog is dropped without ever being shown.
    if (!dialog.stopped()) dialog.exec();
}

void CTLD39403(QWidget* parent, const ClaimCatalogue& catalogue, std::size_t u,
               const ViewContext& context) {
    // exec() returns only after the window closes, so the catalogue of the list window that called
    // this stays alive throughout.
    ClaimScreenDialog dialog(catalogue, u, context, parent);
    dialog.exec();
}

}  // namespace zk::viewer
