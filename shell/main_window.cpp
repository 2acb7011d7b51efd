/*
 * Builds the main window from the command tables, carries out what the user picks and runs the Qt
 * event loop around it. run_window checks for a display, sets up the application and shows a
 * MainWindow, whose constructor makes the menus and the toolbar. Commands go through run(), except
 * the Database Parser menu item, which starts the front-end with the command-line parameters.
 * While busy_ is set, run() drops commands and the window refuses to close. Recent files appear
 * twice: as menu items redrawn after a change, and as toolbar drop-downs refilled at each opening.
 */
#include "shell/main_window.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

#include <cstdlib>
#include <iostream>

#include "common/files.h"
#include "common/product.h"
#include "dictionary/data_dictionary_dialog.h"
#include "dictionary/samples_dialog.h"
#include "parser/database_parser_dialog.h"
#include "platform/desktop.h"
#include "platform/qt_ui.h"
#include "shell/information.h"
#include "shell/information_dialog.h"
#include "utilities/dbf_viewer_dialog.h"
#include "utilities/deidentify_dialog.h"
#include "utilities/file_compare_window.h"
#include "utilities/file_information_window.h"
#include "utilities/log_viewing.h"
#include "utilities/odbc_viewer_dialog.h"
#include "viewer/viewer_dialog.h"

// The icons of the program's resources, linked from a static library.
static void load_icons() {
    // The macro declares a function at global scope, so this must stay outside the namespaces.
    // Without the call the linker may leave the resources out of the program, and the :/icons/
    // paths would find nothing.
    Q_INIT_RESOURCE(zkx12p08);
}

namespace zk::shell {

namespace {

using platform::q;

// A caption on two text rows, broken at the blank nearest its middle.
QString two_rows(std::string_view caption) {
    std::string text(caption);
    size_t best = std::string::npos;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != ' ') continue;
        auto distance = [&](size_t at) {
            return at > text.size() / 2 ? at - text.size() / 2 : text.size() / 2 - at;
        };
        // The strict comparison keeps the earlier of two equally near blanks. "View X12 File" has
        // 13 characters and its middle at 6; the blanks at 4 and 8 are both 2 away, so the break
        // falls at 4 and gives "View" over "X12 File".
        if (best == std::string::npos || distance(i) < distance(best)) best = i;
    }
    if (best != std::string::npos) text[best] = '\n';
    return QString::fromStdString(text);
}

}  // namespace

MainWindow::MainWindow(const InteractiveStart& start, QWidget* parent)
    : QMainWindow(parent), start_(start) {
    load_icons();
    setObjectName(QStringLiteral("main window"));
    setWindowTitle(q(ZKTITLE(kProductId)));
    setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));
    build_menus();
    build_toolbar();

    auto* notice = new QLabel(q(resting_notice(QDate::currentDate().year())), this);
    notice->setObjectName(QStringLiteral("resting notice"));
    // Added as an ordinary widget, the notice gives way to a status tip while one is shown and
    // returns when the tip clears.
    statusBar()->addWidget(notice, 1);

    // 30 rows by 100 columns of the dialog typeface.
    QFontMetrics cell(platform::dialog_font(platform::DialogFont::Large));
    resize(cell.horizontalAdvance(QLatin1Char('M')) * 100, cell.height() * 30);
}

MainWindow::~MainWindow() = default;

QAction* MainWindow::make_action(std::string_view caption, std::string_view message,
                                 QMenu* menu) {
    QAction* action = menu->addAction(q(caption));
    action->setStatusTip(q(message));
    return action;
}

void MainWindow::build_menus() {
    for (const Menu& m : main_menus()) {
        QMenu* menu = menuBar()->addMenu(q(m.caption));
        menu->setToolTipsVisible(true);
        for (const MenuItem& item : m.items) {
            if (item.caption.empty()) {
                menu->addSeparator();
                continue;
            }
            QAction* action = make_action(item.caption, item.message, menu);
            // Here the command-line parameters go along, with parameters[1] as the source; the
            // toolbar button for the same command presets only a source. This handler skips run()
            // and its busy_ test, and depends on set_busy disabling the menu bar.
            if (item.command == Command::DatabaseParser) {
                connect(action, &QAction::triggered, this,
                        [this] { database_parser_with_parameters(start_.parameters[1]); });
            } else {
                Command command = item.command;
                connect(action, &QAction::triggered, this, [this, command] { run(command); });
            }
            if (item.recent_section.empty()) continue;
            MenuListActions& list = menu_lists_[std::string(item.recent_section)];
            list.list = std::make_unique<MenuList>(std::string(kProductId), item.recent_section);
            list.menu = menu;
            list.after = action;
            list.message = std::string(item.recent_message);
            show_menu_list(list);
        }
    }
}

void MainWindow::show_menu_list(MenuListActions& actions) {
    for (QAction* a : actions.items) {
        actions.menu->removeAction(a);
        // Deletion waits for the event loop because this can run inside the triggered handler of
        // one of these very actions: choosing a recent viewer file calls view_x12_file, which
        // redraws the list. removeAction has already taken the item off the menu.
        a->deleteLater();
    }
    actions.items.clear();
    if (actions.separator) {
        actions.menu->removeAction(actions.separator);
        actions.separator->deleteLater();
        actions.separator = nullptr;
    }
    std::vector<std::string> captions = actions.list->captions();
    if (captions.empty()) return;

    // The list goes right after its command, in front of the action that follows it.
    QList<QAction*> all = actions.menu->actions();
    qsizetype at = all.indexOf(actions.after);
    // With Database Parser at 0 and its Clear item at 1, two recent files give command, separator,
    // file 1, file 2, Clear. Inserting each in front of the same action keeps their order. If the
    // command is last, the null pointer makes insertAction append.
    QAction* before = at + 1 < all.size() ? all[at + 1] : nullptr;
    actions.separator = new QAction(actions.menu);
    actions.separator->setSeparator(true);
    actions.menu->insertAction(before, actions.separator);
    const std::string section = actions.list->section();
    for (const std::string& caption : captions) {
        auto* item = new QAction(q(caption), actions.menu);
        item->setStatusTip(q(actions.message));
        // Worked out now and kept by the handler, so the item opens what it shows even if the list
        // has changed since.
        std::string value = MenuList::value_of_caption(caption);
        connect(item, &QAction::triggered, this,
                [this, section, value] { menu_list_chosen(section, value); });
        actions.menu->insertAction(before, item);
        actions.items.push_back(item);
    }
}

void MainWindow::build_toolbar() {
    QToolBar* bar = addToolBar(QStringLiteral("Toolbar"));
    bar->setObjectName(QStringLiteral("toolbar"));
    bar->setMovable(false);
    bar->setIconSize(QSize(32, 32));
    for (const ToolbarButton& b : toolbar_buttons()) {
        auto* button = new QToolButton(bar);
        button->setObjectName(q(b.caption));
        button->setText(two_rows(b.caption));
        button->setIcon(QIcon(QStringLiteral(":/icons/%1.svg").arg(q(b.icon))));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setMinimumSize(80, 50);
        button->setToolTip(q(b.tooltip));
        button->setStatusTip(q(b.message));
        Command command = b.command;
        connect(button, &QToolButton::clicked, this, [this, command] { run(command); });
        if (!b.recent_section.empty()) {
            // Only the arrow part opens the menu; a click on the button itself still runs its
            // command.
            button->setPopupMode(QToolButton::MenuButtonPopup);
            button->setMenu(CTLD48500D(b.recent_section));
        }
        bar->addWidget(button);
    }
}

// Makes one menu per section and returns the same one on later calls. The window owns it, since a
// tool button does not take ownership of its menu.
QMenu* MainWindow::CTLD48500D(std::string_view section) {
    auto found = drop_downs_.find(section);
    if (found != drop_downs_.end()) return found->second;
    auto* menu = new QMenu(this);
    menu->setObjectName(q(section));
    std::string name(section);
    // Rebuilt from the file each time it opens.
    connect(menu, &QMenu::aboutToShow, this, [this, menu, name] {
        menu->clear();
        for (const DropDownEntry& entry : CTLD48500F(kProductId, name)) {
            int key = entry.key;
            menu->addAction(q(entry.value), this, [this, name, key] { CTLD48500G(name, key); });
        }
    });
    drop_downs_.emplace(name, menu);
    return menu;
}

// The key is turned back into a value only now, at the click. A parser file opens the dialog with
// just the source preset, and an unknown section does nothing.
void MainWindow::CTLD48500G(std::string_view section, int key) {
    std::string value = CTLD48500I(kProductId, section, key);
    if (section == kDatabaseFiles) database_parser_dialog(value);
    if (section == kOdbcTable) odbc_viewer(value);
    if (section == kViewerFiles) view_x12_file(value);
}

void MainWindow::run(Command command) {
    // Dialogs run their own event loops, so a command can arrive while another is still at work;
    // it is dropped, not queued.
    if (busy_) return;
    switch (command) {
        case Command::DatabaseParser:
            database_parser_dialog(last_x12_file_);
            break;
        case Command::ViewX12File:
            view_x12_file("");
            break;
        case Command::X12FileConversion:
            run_front_end(CTLD48403, front_end_call(3));
            break;
        case Command::ViewParseLog:
            view_log(kParseLogMode);
            break;
        case Command::ViewBuildLog:
            view_log(kBuildLogMode);
            break;
        case Command::Documentation:
            open_documentation();
            break;
        case Command::X12DeIdentifier: {
            DeidentifyDialog dialog(this);
            dialog.exec();
            break;
        }
        case Command::X12FileInformation:
            show_window<FileInformationWindow>(information_window_);
            break;
        case Command::X12FileCompare:
            show_window<FileCompareWindow>(compare_window_);
            break;
        case Command::DbfViewer:
            CTLD46900(current_folder(), this);
            break;
        case Command::OdbcViewer:
            odbc_viewer("");
            break;
        case Command::ParserExamples:
            set_busy(true);
            CTLD51100(front_end_call(3), this);
            set_busy(false);
            break;
        case Command::ParserProjects:
            set_busy(true);
            CTLD51400(front_end_call(3), this);
            set_busy(false);
            break;
        case Command::DataDictionary:
            CTLD51300(current_folder(), this);
            break;
        case Command::Information:
            ZKINFO(this, kProductId, start_.start_folder, current_folder(), "");
            break;
        case Command::Exit:
            close();
            break;
        case Command::QuitApplication:
            ZKSPLASH(this, 0, kProductId);
            break;
        case Command::ClearDatabaseFiles:
            clear_list(kDatabaseFiles);
            break;
        case Command::ClearViewerFiles:
            clear_list(kViewerFiles);
            break;
        case Command::ClearOdbcFiles:
            clear_list(kOdbcTable);
            break;
        // Only Separator gets here. A new Command without a case of its own would still compile
        // and silently do nothing.
        default:
            break;
    }
}

// The QPointer turns null when its widget is destroyed, so a window that still exists is brought
// forward, and a new one is made only after the old is gone.
template <typename Window>
void MainWindow::show_window(QPointer<QWidget>& window) {
    if (!window) window = new Window(this);
    window->show();
    window->raise();
    window->activateWindow();
}

void MainWindow::menu_list_chosen(std::string_view section, const std::string& value) {
    if (section == kDatabaseFiles) database_parser_with_parameters(value);
    if (section == kOdbcTable) odbc_viewer(value);
    if (section == kViewerFiles) view_x12_file(value);
}

void MainWindow::odbc_viewer(const std::string& table) {
    // A table alone: the viewer takes its other values from its own list.
    OdbcLoad given;
    given.table = table;
    CTLD50300(kProductId, given, this);
}

void MainWindow::view_x12_file(const std::string& file) {
    viewer::ViewerCall call;
    call.file = file;
    call.start_folder = current_folder();
    call.working_folder = current_folder();
    set_busy(true);
    std::string opened = viewer::CTLD39400(this, call);
    set_busy(false);
    auto found = menu_lists_.find(kViewerFiles);
    // An empty result leaves the list and the menu as they were. The toolbar drop-downs need no
    // redraw, as they refill on opening.
    if (opened.empty() || found == menu_lists_.end()) return;
    CTLD48500B(*found->second.list, opened);
    show_menu_list(found->second);
}

void MainWindow::clear_list(std::string_view section) {
    auto found = menu_lists_.find(section);
    if (found == menu_lists_.end()) return;
    found->second.list->clear();
    show_menu_list(found->second);
}

FrontEndCall MainWindow::front_end_call(int mode) const {
    FrontEndCall call;
    call.product_id = std::string(kProductId);
    call.program_location = start_.program_location;
    call.current_folder = current_folder();
    call.mode = mode;
    return call;
}

void MainWindow::database_parser_dialog(const std::string& source) {
    FrontEndCall call = front_end_call(3);
    call.source = source;
    run_front_end(CTLD48503, call);
}

void MainWindow::database_parser_with_parameters(const std::string& source) {
    // The indexes count from 0, so p[1], the command line's own source, is the one replaced. At
    // least four parameters must be present.
    const auto& p = start_.parameters;
    FrontEndCall call = front_end_call(1);
    call.type = p[0];
    call.source = source;
    call.destination = p[2];
    call.options = p[3];
    run_front_end(CTLD48503, call);
}

void MainWindow::run_front_end(FrontEndResult (*front_end)(const FrontEndCall&),
                               const FrontEndCall& call) {
    set_busy(true);
    FrontEndResult result = front_end(call);
    set_busy(false);
    // Leaving the dialog with "Exit" runs nothing and needs no word.
    if (result.engine_runs == 0 && result.ok()) return;
    // A failure before any engine run also gets here, because only a successful result with a
    // count of 0 returns early.
    platform::ui().message(outcome_message(result), result.ok() ? "Parse" : "WARNING");
}

void MainWindow::view_log(int mode) {
    std::string problem = CTLD33500(mode);
    if (!problem.empty())
        platform::ui().message("Could not start the text editor : " + problem, "WARNING");
}

void MainWindow::open_documentation() {
    std::string page = documentation_page(kProductId, current_folder());
    if (page.empty()) {
        platform::ui().message(
            "No documentation address is set. Give it as DOCUMENTATIONURL= in the [X12] "
            "section of zk.ini, or in the environment variable ZK_DOCUMENTATION_URL.",
            "Documentation");
        return;
    }
    std::string problem = platform::open_url(page);
    if (!problem.empty())
        platform::ui().message("Could not open " + page + " : " + problem, "Documentation");
}

// busy_ is a plain flag and not a count, so calls must not be nested: an inner set_busy(false)
// would unblock the window while the outer call still runs.
void MainWindow::set_busy(bool busy) {
    busy_ = busy;
    menuBar()->setEnabled(!busy);
    for (QToolBar* bar : findChildren<QToolBar*>()) bar->setEnabled(!busy);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A parse in progress is stopped through its progress window first.
    if (busy_) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

int run_window(const InteractiveStart& start) {
    // Checked before QApplication exists, because Qt ends the process itself when it cannot reach
    // a display. A non-empty QT_QPA_PLATFORM, such as offscreen, lets the start go on without one;
    // an empty value counts as unset.
    const char* platform_name = std::getenv("QT_QPA_PLATFORM");
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
        (!platform_name || !*platform_name)) {
        std::cerr << "zkx12p08: no display to open the window on (DISPLAY is not set); "
                     "unattended parses and conversions run from the command line "
                     "(see zkx12p08 --help).\n";
        return 2;
    }
    // QApplication keeps references to argc and argv, so both must outlive it. The program's real
    // arguments do not reach Qt.
    int argc = 1;
    char name[] = "zkx12p08";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("zkx12p08"));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/logo.svg")));

    // The order of these objects matters: widgets need app to exist, and locals are destroyed in
    // reverse, so the window goes first, then the ScopedUi, then ui, and app last.
    platform::QtUi ui;
    platform::ScopedUi installed(ui);
    MainWindow window(start);
    ui.set_owner(&window);
    install_parser_dialogs(start.program_location, std::string(kProductId), &window);
    window.show();
    int status = QApplication::exec();
    // The dialogs were installed with a pointer to window, which is destroyed on return, so the
    // front-ends are given an empty set first.
    set_front_end_dialogs({});
    return status;
}

}  // namespace zk::shell
