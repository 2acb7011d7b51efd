// Choosing an ODBC source: the data source names the driver manager knows,
// the check that a connection opened and holds tables, and the lines of the
// "Select Table" dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/odbc/odbc.h"

namespace zk {

// The single entry of the data source list when there is none.
inline constexpr std::string_view kNoDataSets = "No Data Sets Available";
// The single line of the table chooser when the check found no tables.
inline constexpr std::string_view kTableError = "Table Error";

// The names of all data sources, in the driver manager's order, or the one
// entry "No Data Sets Available".
std::vector<std::string> CTL33500F();

// The number of tables of `connection`. A connection that did not open gives
// the alert "session not successfully initialized" ("ODBC Error"), one
// without tables "There are not tables on that database." ("ODBC Table
// Selection Error"); either closes the connection and gives 0.
int CTL33500H(odbc::Connection& connection);

// The lines of the table chooser: the table names of `connection`, fetched
// again, when `table_count` is above 0; otherwise "Table Error".
std::vector<std::string> table_chooser_lines(int table_count, odbc::Connection& connection);

// What "Select" returns for a highlighted line: the table name, or empty for
// the "Table Error" line.
std::string selected_table(const std::string& line);

}  // namespace zk
