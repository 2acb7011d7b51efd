/*
 * Lists ODBC data sources and the tables of an open connection for the choosing dialogs.
 * CTL33500H() checks the connection first, and its count then tells table_chooser_lines() whether
 * to fetch the names. When there is nothing to list, a fixed text takes the place of the entries.
 */
#include "utilities/odbc_sources.h"

#include "platform/ui.h"

namespace zk {

namespace {

std::vector<std::string> table_names(odbc::Connection& connection) {
    std::vector<std::string> names;
    auto tables = connection.tables();
    // A failed listing looks like a database without tables, so CTL33500H() then gives its
    // no-tables alert and 0.
    if (!tables) return names;
    for (const odbc::TableInfo& table : *tables) names.push_back(table.name);
    return names;
}

}  // namespace

std::vector<std::string> CTL33500F() {
    std::vector<std::string> names;
    odbc::Environment environment;
    if (auto sources = environment.data_sources())
        for (const odbc::DataSource& source : *sources) names.push_back(source.name);
    if (names.empty()) names.emplace_back(kNoDataSets);
    return names;
}

int CTL33500H(odbc::Connection& connection) {
    if (!connection.is_open()) {
        platform::ui().message("session not successfully initialized", "ODBC Error");
        connection.close();
        return 0;
    }
    int count = static_cast<int>(table_names(connection).size());
    if (count == 0) {
        platform::ui().message("There are not tables on that database.",
                               "ODBC Table Selection Error");
        connection.close();
    }
    return count;
}

std::vector<std::string> table_chooser_lines(int table_count, odbc::Connection& connection) {
    std::vector<std::string> lines;
    if (table_count > 0) lines = table_names(connection);
    // Also covers a second fetch that finds nothing although the count was above 0.
    if (lines.empty()) lines.emplace_back(kTableError);
    return lines;
}

std::string selected_table(const std::string& line) {
    return line == kTableError ? std::string() : line;
}

}  // namespace zk
