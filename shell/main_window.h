// The main window: the toolbar of six buttons with their recent-list
// drop-downs, the "Functions" and "Exit" menus with their menu lists, and the
// message bar. Each command hands over to the routine that owns its function.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>
#include <QPointer>

#include "parser/front_ends.h"
#include "shell/command_line.h"
#include "shell/main_menu.h"
#include "common/recent_files.h"

class QAction;
class QMenu;
class QToolButton;

namespace zk::shell {

class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    explicit MainWindow(const InteractiveStart& start, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Runs a command as its button or menu item does.
    void run(Command command);
    // Opens entry `key` of a toolbar drop-down.
    void CTLD48500G(std::string_view section, int key);
    // The toolbar drop-down of a section, rebuilt from the file.
    QMenu* CTLD48500D(std::string_view section);

    const std::string& last_x12_file() const { return last_x12_file_; }
    bool busy() const { return busy_; }
    // The modeless X12 file windows while they are open, else null.
    QWidget* information_window() const { return information_window_; }
    QWidget* compare_window() const { return compare_window_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    // The recent list of one section in the "Functions" menu.
    struct MenuListActions {
        std::unique_ptr<MenuList> list;
        QMenu* menu = nullptr;
        QAction* after = nullptr;      // the command the list follows
        QAction* separator = nullptr;  // before the first item; null while empty
        std::vector<QAction*> items;
        std::string message;
    };

    void build_menus();
    void build_toolbar();
    QAction* make_action(std::string_view caption, std::string_view message, QMenu* menu);
    void show_menu_list(MenuListActions& actions);
    void menu_list_chosen(std::string_view section, const std::string& value);
    void clear_list(std::string_view section);
    // The X12 viewer on `file` (empty: it asks); the file opened joins the recent lists.
    void view_x12_file(const std::string& file);
    // The database parser front-end in its dialog form, `source` preset.
    void database_parser_dialog(const std::string& source);
    // The database parser front-end with the command-line parameters and
    // `source` in place of parameter 2; the dialog opens unless parameters 1
    // and 2 are both given.
    void database_parser_with_parameters(const std::string& source);
    // The ODBC viewer with `table` preset (none when empty).
    void odbc_viewer(const std::string& table);
    FrontEndCall front_end_call(int mode) const;
    void run_front_end(FrontEndResult (*front_end)(const FrontEndCall&), const FrontEndCall& call);
    void view_log(int mode);
    void open_documentation();
    void set_busy(bool busy);
    // Shows a modeless window, making it first when it is not open.
    template <typename Window>
    void show_window(QPointer<QWidget>& window);

    InteractiveStart start_;
    std::string last_x12_file_;
    std::map<std::string, MenuListActions, std::less<>> menu_lists_;
    std::map<std::string, QMenu*, std::less<>> drop_downs_;
    bool busy_ = false;
    QPointer<QWidget> information_window_;
    QPointer<QWidget> compare_window_;
};

// Opens the main window for an interactive start and runs the program until
// it closes; returns the exit status. Without a display it says so and
// returns 2.
int run_window(const InteractiveStart& start);

}  // namespace zk::shell
