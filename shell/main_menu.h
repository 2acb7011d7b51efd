// The main window's commands as data: the toolbar buttons and the two menus
// with their captions, tooltips, message-bar texts and recent lists. The Qt
// window builds its widgets from these tables; tests read them directly.
#pragma once

#include <span>
#include <string_view>

namespace zk::shell {

enum class Command {
    DatabaseParser,
    ViewX12File,
    OdbcViewer,
    Documentation,
    Information,
    Exit,
    ClearDatabaseFiles,
    ClearViewerFiles,
    ClearOdbcFiles,
    DbfViewer,
    X12DeIdentifier,
    X12FileInformation,
    X12FileCompare,
    ParserExamples,
    ParserProjects,
    X12FileConversion,
    DataDictionary,
    ViewParseLog,
    ViewBuildLog,
    QuitApplication,
    Separator,
};

struct ToolbarButton {
    std::string_view caption;
    std::string_view tooltip;
    std::string_view message;  // empty: the button shows no message
    std::string_view icon;     // resource name of its image
    Command command;
    std::string_view recent_section;  // its drop-down's section; empty: none
};

struct MenuItem {
    std::string_view caption;  // empty: a separator
    std::string_view message;
    Command command;
    // The recent list inserted right after this item, with its message.
    std::string_view recent_section;
    std::string_view recent_message;
};

struct Menu {
    std::string_view caption;
    std::span<const MenuItem> items;
};

std::span<const ToolbarButton> toolbar_buttons();
std::span<const Menu> main_menus();

}  // namespace zk::shell
