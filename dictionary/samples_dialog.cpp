/*
 * Shows two modal windows that pair a tree of downloadable samples with a tree of those installed
 * in a local folder, plus a chooser that opens a picked file in a viewer. The base constructor
 * builds the controls and connects them to virtual actions that each window supplies. A click on
 * the left tree installs a sample and refreshes the right tree; a click on the right tree runs one
 * and reports the outcome. The right tree is read afresh from the folder in the edit field, while
 * the left one stays empty until a list is downloaded.
 */
#include "dictionary/samples_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "common/files.h"
#include "platform/desktop.h"
#include "platform/qt_ui.h"
#include "platform/ui.h"
#include "utilities/dbf_viewer_dialog.h"
#include "utilities/log_viewing.h"
#include "utilities/odbc_viewer_dialog.h"
#include "viewer/viewer_dialog.h"

namespace zk {

namespace {

using platform::caption_button;
using platform::q;

constexpr const char* kDefaultFolder = "\\qadb";
// Nodes that stand for no project, such as description lines, hold 0 here, which is how clicks on
// them are told apart.
constexpr int kNumberRole = Qt::UserRole + 1;  // the project number of a tree node

// The one top-level item added here is the fixed root that root_of() relies on, so it must exist
// before a tree is filled.
QTreeWidget* tree(const char* name, const char* root, QWidget* parent) {
    auto* t = new QTreeWidget(parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHeaderHidden(true);
    t->setMinimumSize(470, 380);
    t->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromLatin1(root)}));
    t->topLevelItem(0)->setExpanded(true);
    return t;
}

// Empties the tree but keeps its root. takeChildren() hands the detached items to the caller, so
// they have to be deleted here or they would leak. Pointers to the old items are invalid
// afterwards.
QTreeWidgetItem* root_of(QTreeWidget* t) {
    QTreeWidgetItem* root = t->topLevelItem(0);
    qDeleteAll(root->takeChildren());
    return root;
}

// Giving the parent to the constructor appends the item and makes the parent its owner.
QTreeWidgetItem* child(QTreeWidgetItem* parent, const std::string& text, int number = 0) {
    auto* item = new QTreeWidgetItem(parent, QStringList{q(text)});
    item->setData(0, kNumberRole, number);
    return item;
}

void open_log(int mode) {
    std::string problem = CTLD33500(mode);
    if (!problem.empty())
        platform::ui().message("Could not start the text editor : " + problem, "WARNING");
}

// An empty answer from the file chooser ends the action without opening the viewer choice.
void browse_files(const std::string& folder, const std::string& product_id, QWidget* owner) {
    std::string file = platform::ui().choose_file("Select File", "*.*", folder);
    if (file.empty()) return;
    ViewFileDialog dialog(file, product_id, owner);
    dialog.exec();
}

}  // namespace

// The local tree is left empty here: rebuild_local() is pure virtual and the derived part does not
// exist yet, so each derived constructor makes that call itself.
SampleWindow::SampleWindow(const char* title, const char* download_caption,
                           const char* available_root, const char* local_root,
                           const char* folder_label, bool build_log, FrontEndCall context,
                           QWidget* owner)
    : QDialog(owner), context_(std::move(context)) {
    setWindowTitle(QString::fromLatin1(title));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    // Reads the member because the parameter has already been moved from. The location is settled
    // once per window; a later change of the folder field does not affect it.
    location_ = sample_location(context_.current_folder.empty() ? current_folder()
                                                                : context_.current_folder);

    available_ = tree("available", available_root, this);
    local_ = tree("local", local_root, this);
    auto* download = caption_button(download_caption, this);

    folder_ = new QLineEdit(QString::fromLatin1(kDefaultFolder), this);
    folder_->setObjectName(QStringLiteral("folder"));
    auto* choose = caption_button("Folder", this);
    auto* folder_row = new QHBoxLayout;
    folder_row->addWidget(new QLabel(QString::fromLatin1(folder_label), this));
    folder_row->addWidget(folder_, 1);
    folder_row->addWidget(choose);

    auto* location = new QLabel(q("Download location: " + location_), this);
    location->setObjectName(QStringLiteral("location"));
    location->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* left = new QVBoxLayout;
    left->addWidget(download);
    left->addWidget(available_, 1);
    auto* right = new QVBoxLayout;
    right->addLayout(folder_row);
    right->addWidget(local_, 1);
    auto* trees = new QHBoxLayout;
    trees->addLayout(left, 1);
    trees->addLayout(right, 1);

    auto* buttons = new QHBoxLayout;
    auto* browse = caption_button("Browse Files", this);
    buttons->addWidget(browse);
    if (build_log) {
        auto* build = caption_button("Build Log", this);
        buttons->addWidget(build);
        connect(build, &QPushButton::clicked, this, [] { open_log(kBuildLogMode); });
    }
    auto* parse = caption_button("Parse Log", this);
    auto* exit = caption_button("Exit", this);
    buttons->addWidget(parse);
    buttons->addStretch(1);
    buttons->addWidget(exit);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(trees, 1);
    layout->addWidget(location);
    layout->addLayout(buttons);

    connect(download, &QPushButton::clicked, this, [this] { download_list(); });
    // itemClicked also arrives for the root and for description lines, so the install and run
    // overrides have to filter those out.
    connect(available_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { install(item); });
    connect(local_, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item) { run(item); });
    // Covers a folder typed by hand: the signal comes with Enter or when the field loses focus.
    connect(folder_, &QLineEdit::editingFinished, this, [this] { rebuild_local(); });
    connect(choose, &QPushButton::clicked, this, [this] {
        std::string chosen = platform::ui().choose_folder("Select Folder", folder());
        if (chosen.empty()) return;
        // setText() does not raise editingFinished, hence the explicit rebuild after it.
        folder_->setText(q(chosen));
        rebuild_local();
    });
    connect(browse, &QPushButton::clicked, this, [this] { this->browse(); });
    connect(parse, &QPushButton::clicked, this, [] { open_log(kParseLogMode); });
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
}

// Worked out on each call from the current text, so the default "\qadb" means "qadb" under the
// current folder.
std::string SampleWindow::folder() const {
    return local_folder(folder_->text().toStdString());
}

// An absent result is silent, and so is a good one with no engine runs. A failed result is shown
// even when engine_runs is 0.
void SampleWindow::report(const std::optional<FrontEndResult>& result) {
    // Leaving the parser's dialog with "Exit" runs nothing and needs no word.
    if (!result || (result->engine_runs == 0 && result->ok())) return;
    platform::ui().message(outcome_message(*result), result->ok() ? "Parse" : "WARNING");
}

ExamplesWindow::ExamplesWindow(FrontEndCall context, QWidget* owner)
    : SampleWindow("X12 Database Parser Examples", "Download List of Available Examples",
                   "Available Examples", "Your local X12 Examples", "X12 Examples Folder", true,
                   std::move(context), owner) {
    // Once the base part is complete, this call reaches the override of this class.
    rebuild_local();
}

// The old tree is cleared only after the document has arrived, so a failed or cancelled download
// leaves the earlier list in place.
void ExamplesWindow::download_list() {
    std::optional<std::string> manifest = download_document(location_, "manifest.xml", "Download");
    if (!manifest) return;
    QTreeWidgetItem* root = root_of(available_);
    for (const SampleNode& node : available_examples(*manifest)) {
        QTreeWidgetItem* item = child(root, node.text);
        for (const std::string& variant : node.children) child(item, variant);
        item->setExpanded(true);
    }
    root->setExpanded(true);
}

// Only the root lacks a parent, so headings and variants both pass the test. The rebuild happens
// whatever the outcome, to show what is now on disk. It clears the other tree, so the clicked item
// outlives its own handler.
void ExamplesWindow::install(QTreeWidgetItem* item) {
    if (!item || !item->parent()) return;
    install_example(folder(), location_, item->text(0).toStdString());
    rebuild_local();
}

// The context is passed by value, so one run cannot alter what the next one receives.
void ExamplesWindow::run(QTreeWidgetItem* item) {
    if (!item || !item->parent()) return;
    report(run_example(folder(), item->text(0).toStdString(), context_));
}

void ExamplesWindow::rebuild_local() {
    QTreeWidgetItem* root = root_of(local_);
    for (const std::string& entry : local_examples(folder())) child(root, entry);
    root->setExpanded(true);
}

ProjectsWindow::ProjectsWindow(FrontEndCall context, QWidget* owner)
    : SampleWindow("X12 Database Parser Project Samples", "Download List of Available Projects",
                   "Available Sample Projects", "Your local Sample Projects", "X12 Projects Folder",
                   false, std::move(context), owner) {
    rebuild_local();
}

void ProjectsWindow::download_list() {
    std::optional<std::string> list = download_document(location_, "projects.xml", "Download");
    if (!list) return;
    // The stored list and the tree must be replaced together, because the node numbers index into
    // this list.
    projects_ = available_projects(*list);
    QTreeWidgetItem* root = root_of(available_);
    for (std::size_t n = 0; n < projects_.size(); ++n) {
        // Numbers are 1-based: the third project gets 3 and is found again at projects_[2]. That
        // leaves 0 free to mean "no project".
        QTreeWidgetItem* item = child(root, projects_[n].name, static_cast<int>(n + 1));
        for (const std::string& line : description_lines(projects_[n].description))
            child(item, line);
        item->setExpanded(true);
    }
    root->setExpanded(true);
}

// The root and description lines read as 0 and are ignored. The upper bound protects the index
// into the downloaded list.
void ProjectsWindow::install(QTreeWidgetItem* item) {
    const int n = item ? item->data(0, kNumberRole).toInt() : 0;
    if (n < 1 || n > static_cast<int>(projects_.size())) return;
    install_project(folder(), location_, n, projects_[static_cast<std::size_t>(n - 1)]);
    rebuild_local();
}

// There is no upper bound here because the number comes from a local folder name and not from
// projects_; a local project can be run before any list was downloaded.
void ProjectsWindow::run(QTreeWidgetItem* item) {
    const int n = item ? item->data(0, kNumberRole).toInt() : 0;
    if (n < 1) return;
    report(run_project(folder(), n, context_));
}

void ExamplesWindow::browse() {
    CTLD51101(folder(), context_.product_id, this);
}

void ProjectsWindow::browse() {
    CTLD51401(folder(), context_.product_id, this);
}

void ProjectsWindow::rebuild_local() {
    QTreeWidgetItem* root = root_of(local_);
    for (const LocalProject& project : local_projects(folder())) {
        // The number is the one in the folder name, not the row: with only "project2" and
        // "project5" present, the nodes carry 2 and 5.
        QTreeWidgetItem* item = child(root, project.name(), project.number);
        for (const std::string& line : description_lines(project.description)) child(item, line);
        item->setExpanded(true);
    }
    root->setExpanded(true);
}

ViewFileDialog::ViewFileDialog(std::string file, std::string product_id, QWidget* owner)
    : QDialog(owner), file_(std::move(file)) {
    setWindowTitle(QStringLiteral("View File Using"));
    setFont(platform::dialog_font(platform::DialogFont::Medium));
    auto* name = new QLabel(q(file_), this);
    auto* buttons = new QHBoxLayout;
    const char* captions[] = {"X12 Viewer",  "CSV Viewer", "DBF Viewer",
                              "ODBC Viewer", "Notepad",    "Cancel"};
    for (const char* caption : captions) buttons->addWidget(caption_button(caption, this));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name);
    layout->addLayout(buttons);

    // findChild() matches object names, so this works only while caption_button names each button
    // after its caption. A caption changed in the array must be changed in the connections too.
    auto button = [this](const char* caption) {
        return findChild<QPushButton*>(QString::fromLatin1(caption));
    };
    // The X12 viewer leaves this choice open; every other button closes it.
    connect(button("X12 Viewer"), &QPushButton::clicked, this, [this] {
        viewer::ViewerCall call;
        call.file = file_;
        call.start_folder = current_folder();
        call.working_folder = current_folder();
        viewer::CTLD39400(this, call);
    });
    connect(button("CSV Viewer"), &QPushButton::clicked, this, &QDialog::reject);
    // reject() only hides the dialog and asks its event loop to end; the object lives until this
    // handler returns, so file_ can still be used. The viewer gets the parent as owner since this
    // dialog is already hidden.
    connect(button("DBF Viewer"), &QPushButton::clicked, this, [this] {
        reject();
        CTLD46900(file_, parentWidget());
    });
    // product_id is captured by value because the constructor's parameter is gone by the time of
    // the click.
    connect(button("ODBC Viewer"), &QPushButton::clicked, this, [this, product_id] {
        reject();
        CTLD50300(product_id, {}, parentWidget());
    });
    connect(button("Notepad"), &QPushButton::clicked, this, [this] {
        reject();
        std::string problem = platform::open_in_editor(file_);
        if (!problem.empty())
            platform::ui().message("Could not start the text editor : " + problem, "WARNING");
    });
    connect(button("Cancel"), &QPushButton::clicked, this, &QDialog::reject);
}

// exec() blocks until the window closes, so the window can live on the stack.
void CTLD51100(const FrontEndCall& context, QWidget* owner) {
    ExamplesWindow window(context, owner);
    window.exec();
}

void CTLD51400(const FrontEndCall& context, QWidget* owner) {
    ProjectsWindow window(context, owner);
    window.exec();
}

void CTLD51101(const std::string& folder, const std::string& product_id, QWidget* owner) {
    browse_files(folder, product_id, owner);
}

void CTLD51401(const std::string& folder, const std::string& product_id, QWidget* owner) {
    browse_files(folder, product_id, owner);
}

}  // namespace zk
