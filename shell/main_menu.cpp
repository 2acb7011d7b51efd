/*
 * Holds the main window's toolbar and menus as constant tables and hands them out as spans. The
 * window walks each table from top to bottom, so the row order is the order on screen, and a row's
 * Command value picks what a click on it does. The tables are compile-time constants, so the spans
 * stay valid for the whole run.
 */
#include "shell/main_menu.h"

#include "common/recent_files.h"

namespace zk::shell {

namespace {

// The window completes the icon name to a resource path, so "parser" loads :/icons/parser.svg. A
// row with a recent section gets a drop-down beside its button.
constexpr ToolbarButton kToolbar[] = {
    {"Database Parser", "Database Parser", "Database Parser", "parser", Command::DatabaseParser,
     kDatabaseFiles},
    {"View X12 File", "View X12 File", "View X12 File", "viewer", Command::ViewX12File,
     kViewerFiles},
    {"ODBC Viewer", "ODBC Viewer", "ODBC Viewer", "viewer", Command::OdbcViewer, kOdbcTable},
    {"Documentation", "Documentation", "", "documentation", Command::Documentation, ""},
    {"Information", "Information", "", "information", Command::Information, ""},
    {"Exit", "End Application", "", "exit", Command::Exit, ""},
};

// A section may stand on only one item: the window keys its menu lists by section, and a second
// row would take over the first one's entry. The Clear rows leave the section empty because
// MainWindow::run names the list to clear itself.
constexpr MenuItem kFunctions[] = {
    {"Database Parser", "X12 Database Parser", Command::DatabaseParser, kDatabaseFiles,
     "Database Parser Most Recently Used Files.."},
    {"Clear Database Parser File List", "", Command::ClearDatabaseFiles, "", ""},
    {"", "", Command::Separator, "", ""},
    {"ANSI X12 EDI Viewer", "ANSI X12 EDI Viewer", Command::ViewX12File, kViewerFiles,
     "X12 Viewer Most Recently Used Files.."},
    {"Clear Viewer File List", "", Command::ClearViewerFiles, "", ""},
    {"", "", Command::Separator, "", ""},
    {"ODBC Viewer", "ODBC Viewer", Command::OdbcViewer, kOdbcTable,
     "ODBC Viewer Most Recently Used Files.."},
    {"Clear ODBC File List", "", Command::ClearOdbcFiles, "", ""},
    {"", "", Command::Separator, "", ""},
    {"DBF Viewer", "View DBF File", Command::DbfViewer, "", ""},
    {"X12 File De-Identifier", "X12 File De-Identifier", Command::X12DeIdentifier, "", ""},
    {"X12 File Information", "X12 File Information", Command::X12FileInformation, "", ""},
    {"X12 File Compare", "X12 File Compare", Command::X12FileCompare, "", ""},
    {"Database Parser Examples", "Database Parser Examples", Command::ParserExamples, "", ""},
    {"Database Parser Projects", "Database Parser Projects", Command::ParserProjects, "", ""},
    // Until the examples and projects windows offer them, the conversions are
    // reached from here.
    {"X12 File Conversion", "Convert X12 to CSV or XML, or CSV or XML to X12",
     Command::X12FileConversion, "", ""},
    {"Data Dictionary", "Data Dictionary", Command::DataDictionary, "", ""},
    {"View Parse Log", "View Parse Log", Command::ViewParseLog, "", ""},
    {"View Build Log", "View Build Log", Command::ViewBuildLog, "", ""},
    {"Documentation", "Complete System Reference Manual ", Command::Documentation, "", ""},
    {"Information", "Information about this system", Command::Information, "", ""},
};

// This command goes to ZKSPLASH, whereas the toolbar's Exit closes the window directly.
constexpr MenuItem kExit[] = {
    {"Quit Application", "Terminate This Application", Command::QuitApplication, "", ""},
};

constexpr Menu kMenus[] = {
    {"Functions", kFunctions},
    {"Exit", kExit},
};

}  // namespace

std::span<const ToolbarButton> toolbar_buttons() {
    return kToolbar;
}
std::span<const Menu> main_menus() {
    return kMenus;
}

}  // namespace zk::shell
