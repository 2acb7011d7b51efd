// The table builder: creates the tables of a schema, DBF files with their
// index or SQL tables through ODBC, and writes "build.log".
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "common/clock.h"
#include "common/files.h"
#include "common/text.h"
#include "parser/tables.h"
#include "platform/dbf/dbf.h"
#include "platform/files.h"
#include "platform/odbc/odbc.h"

namespace zk {

namespace {

// The widest character field a DBF table takes.
constexpr int kMaxDbfCharacterWidth = 254;

// The schema's transaction lines, found by their first line (key as written).
std::vector<std::pair<std::string, std::string>> transaction_maps(const std::string& schema_text) {
    static const char* kKeys[] = {"837I", "837P", "837D", "835",  "270", "271",
                                  "276",  "277",  "278a", "278b", "834", "820"};
    std::vector<std::pair<std::string, std::string>> maps;
    for (const char* key : kKeys) {
        std::string map = transaction_map_path(schema_text, key);
        // A type whose path comes back empty gets no entry here, so CTL48501D passes over it when
        // a table names it.
        if (!map.empty()) maps.emplace_back(key, std::move(map));
    }
    return maps;
}

// A transaction line names a map by its base name; ".cfg" is added.
std::string map_file_name(const std::string& name) {
    // The last four characters are compared without regard to case, so "claim" becomes "claim.cfg"
    // and "CLAIM.CFG" stays as it is. The size test comes first because size() - 4 would wrap
    // round on a shorter name and substr() would throw.
    return istarts_with(name.size() >= 4 ? name.substr(name.size() - 4) : "", ".cfg")
               ? name
               : name + ".cfg";
}

// An index on the key column of a new SQL table, so that look-ups before an
// insert need no scan of the table; returns the log line.
std::string create_key_index(odbc::Connection& connection, const TableDef& t) {
    // The column as the table was created with it (quoted names keep their case).
    std::string column;
    // The schema may write the key column in another case than the column list. The first match
    // supplies the spelling to quote, and without a match the name stays empty and no statement is
    // sent.
    for (const std::string& c : t.columns)
        if (iequals(c, t.key_column)) {
            column = c;
            break;
        }
    const std::string index = t.name + "_" + t.key_column;
    if (column.empty())
        return "Unable to Create Index : " + index + " : " + t.key_column +
               " is no column of the table";
    auto made =
        connection.execute("CREATE INDEX " + connection.quote(index) + " ON " +
                           connection.quote(t.name) + " (" + connection.quote(column) + ")");
    if (made.ok()) return "Create Index : " + index;
    return "Unable to Create Index : " + index + " : " + std::string(trim(made.status().message));
}

}  // namespace

// Finds a column's width in the maps of the table's transaction types. The types are tried in the
// order the table lists them, and the first whose map has a FIELD= line for the column ends the
// search. Within one map the last matching line wins, as the line loop has no break. The map file
// is read again on each call, so nothing is kept between columns.
int CTL48501D(const std::string& column, const std::string& transaction_types,
              const std::vector<std::pair<std::string, std::string>>& maps) {
    for (std::string_view type : split(transaction_types, ',')) {
        type = trim(type);
        for (const auto& [key, map_name] : maps) {
            if (!iequals(key, type)) continue;
            std::string text = CTL48400X(map_file_name(map_name));
            // -1 means the column was not met. A width of 0 read from the map still counts as
            // found and is returned, and the DBF branch of CTL48501 then refuses it.
            int width = -1;
            for (std::string_view line : split_lines(text)) {
                line = trim_left(line);
                if (!istarts_with(line, "FIELD=")) continue;
                // Six is the length of "FIELD=": the line "FIELD=ID,12" splits into "ID" and "12"
                // and gives column ID the width 12.
                std::vector<std::string_view> parts = split(line.substr(6), ',');
                if (iequals(parts[0], column))
                    width = static_cast<int>(to_number(parts.size() > 1 ? parts[1] : ""));
            }
            if (width >= 0) return width;
        }
    }
    // A column found in none of the maps is made 10 wide, which lies within the DBF limits.
    return 10;
}

// Rebuilds the schema's tables one after the other. A table already there is removed first, so its
// rows are lost. Trouble with one table is logged and the loop goes on to the next, but a failed
// connection ends the run. The log grows in memory and is written once at the end, and the
// returned summary is either the completion text or the reason for stopping.
std::string CTL48501(const std::string& schema_path, const std::string& separator,
                     const std::string& log_folder, std::vector<std::string>* problems) {
    std::string log = "Parse Log Started : " + time_hms() + " " + date_mdy() + "\r\n";
    auto line = [&log](const std::string& text) { log += text + "\r\n"; };
    // The caller may pass no list. This does not write to the log, so a message meant for both
    // places needs a line() call as well.
    auto problem = [&problems](const std::string& text) {
        if (problems) problems->push_back(text);
    };
    const std::string schema_text = CTL48400X(schema_path);
    const auto maps = transaction_maps(schema_text);
    // A missing schema file counts as no tables: the loop does not run and the summary gives 0
    // tables created.
    const int count = file_exists(schema_path) ? CTL48501A(schema_path) : 0;
    int created = 0;
    // Once filled, this ends the loop, takes the place of the summary and keeps the closing lines
    // out of the log.
    std::string stop;
    odbc::Environment environment;

    for (int number = 1; number <= count && stop.empty(); ++number) {
        TableDef t;
        t.name = CTL48501B(schema_path, number, kItemTable);
        t.transaction_type = CTL48501B(schema_path, number, kItemTransactionType);
        t.driver = CTL48501B(schema_path, number, kItemDriver);
        t.source = CTL48501B(schema_path, number, kItemSource);
        t.server = CTL48501B(schema_path, number, kItemServer);
        t.user = CTL48501B(schema_path, number, kItemUser);
        t.password = CTL48501B(schema_path, number, kItemPassword);
        t.options = CTL48501B(schema_path, number, kItemOptions);
        t.key_column = CTL48501B(schema_path, number, kItemKeyColumn);
        t.columns = CTL48501C(schema_path, number);
        if (t.columns.empty()) t.columns.emplace_back();  // one unnamed column is attempted
        const TableOptions options = TableOptions::read(t.options);

        line("Table " + right_aligned(number, 10) + " : " + time_hms() + " " + date_mdy());
        line("Table Name :" + t.name);
        line("Transaction Type :" + t.transaction_type);
        line("Driver :" + t.driver);
        line("DSN :" + t.source);
        line("Server :" + t.server);
        line("User :" + t.user);
        // Eight asterisks stand for a password of any length and nothing for an empty one, so the
        // log shows only whether one is set.
        line("Password :" + std::string(t.password.empty() ? 0 : 8, '*'));

        // Runs parallel to t.columns: widths[c] belongs to t.columns[c] in both the DBF and the
        // SQL branch.
        std::vector<int> widths;
        for (size_t c = 0; c < t.columns.size(); ++c) {
            line("Field " + std::to_string(c + 1) + " : " + t.columns[c]);
            widths.push_back(CTL48501D(t.columns[c], t.transaction_type, maps));
        }
        // Both orders of a pair are visited, so equal columns 2 and 5 are logged twice, as 2 with
        // 5 and as 5 with 2. The comparison trims the names but heeds their case. It only logs;
        // the build of the table goes on.
        for (size_t a = 0; a < t.columns.size(); ++a) {
            for (size_t b = 0; b < t.columns.size(); ++b) {
                if (a == b || trim(t.columns[a]) != trim(t.columns[b])) continue;
                line("**** ERROR (Duplicate Field) ****");
                line("     : TFC = " + std::to_string(a + 1));
                line("     : FA[tfc] = " + t.columns[a]);
                line("     : F = " + std::to_string(b + 1));
                line("     : TFLD = " + t.columns[a]);
                line("     : TFLD Len = " + std::to_string(t.columns[a].size()));
                line("     : FA[f] = " + t.columns[b]);
                line("     : FA[f] Len= = " + std::to_string(t.columns[b].size()));
                line(std::string(34, '*'));
            }
        }

        // Nothing is deleted or created for a table that cannot be built.
        if (!plain_table_name(t.name)) {
            // The table name becomes part of a file path in the DBF branch, which deletes the file
            // at that path, so a name holding a slash, a backslash or ".." has to be turned away
            // before that point.
            const std::string text =
                "Unable to Create Table : " + t.name + " : " + std::string(kTableNameRefused);
            line(text);
            problem(text);
            continue;
        }
        if (is_dbf_driver(t.driver)) {
            const std::string path = dbf_table_path(t, separator);
            // The loop runs through to the last column so that each bad width is reported, not
            // just the first. It has to come before the removal below, so that a refused table
            // leaves the old file in place.
            bool widths_ok = true;
            for (size_t c = 0; c < t.columns.size(); ++c) {
                if (widths[c] >= 1 && widths[c] <= kMaxDbfCharacterWidth) continue;
                const std::string text = "Unable to Create Table : " + path + " : Field " +
                                         t.columns[c] + " width " + std::to_string(widths[c]) +
                                         " is outside 1 to " +
                                         std::to_string(kMaxDbfCharacterWidth);
                line(text);
                problem(text);
                widths_ok = false;
            }
            if (!widths_ok) continue;
            // The result is ignored because a first build has no file to remove.
            std::remove(path.c_str());
            // Names are cut to 10 characters and clashes numbered: DIAGNOSISCODE1 and
            // DIAGNOSISCODE2 become DIAGNOSISC and DIAGNOSIS1. The table writer compares an opened
            // table's fields with the result of this same function, so the names must come from
            // it.
            const std::vector<std::string> names = dbf_column_names(t.columns);
            std::vector<dbf::Field> fields;
            // Used as it stands only when no column matches the key column; otherwise the loop
            // replaces it with the field's final name.
            std::string key_name = t.key_column.substr(0, 10);
            bool key_found = false;
            for (size_t c = 0; c < t.columns.size(); ++c) {
                fields.push_back({names[c], 'C', widths[c], 0});
                if (!iequals(names[c], t.columns[c].substr(0, 10)))
                    line("Field " + std::to_string(c + 1) + " : " + t.columns[c] + " Renamed To " +
                         names[c]);
                // The key column's field, by its schema name.
                if (!key_found && iequals(t.columns[c], t.key_column)) {
                    // The cut name alone could point at another field: with the key DIAGNOSISCODE2
                    // of the example above it would be DIAGNOSISC, which holds DIAGNOSISCODE1.
                    key_name = names[c];
                    key_found = true;
                }
            }
            auto table = dbf::Table::create(path, fields);
            if (!table.ok()) {
                line("Unable to Create Table : " + path + " : " + table.status().message());
                problem("Unable to Create Table : " + path + " : " + table.status().message());
                continue;
            }
            if (!t.key_column.empty()) {
                // The writer picks the kind by the same option when it opens the table, so the two
                // choices must stay alike.
                dbf::IndexKind kind = options.cdx ? dbf::IndexKind::Cdx : dbf::IndexKind::Ntx;
                // Drops the four characters of the extension. The writer takes the same stem and
                // looks for it with ".cdx" or ".ntx" added.
                std::string index_path = path.substr(0, path.size() - 4);
                dbf::Status indexed = table->create_index(key_name, kind, index_path);
                // A failed index does not undo the table, which is still closed below and kept.
                if (!indexed.ok()) {
                    line("Unable to Create Index : " + indexed.message());
                    problem("Unable to Create Index : " + indexed.message());
                }
            }
            // Closed by hand so that a failure at this last step can be reported.
            if (dbf::Status closed = table->close(); !closed.ok()) {
                line("Unable to Create Table : " + path + " : " + closed.message());
                problem("Unable to Create Table : " + path + " : " + closed.message());
            }
            continue;
        }

        auto connection =
            environment.connect(table_connection_string(t, options.connection, separator));
        line("Connection :" +
             right_aligned(connection.ok() ? static_cast<long long>(connection->handle()) : 0, 10));
        if (!connection.ok()) {
            // Later tables are not tried, even if they name another server.
            stop = "Unable connect to server \r\n";
            problem("Unable connect to server : Table " + t.name + " : " +
                    connection.status().message);
            break;
        }
        const std::string table_name = connection->quote(t.name);
        // The drop fails when there is no such table yet, as on a first build, so its outcome is
        // logged but is no problem for the caller.
        bool dropped = connection->execute("DROP TABLE " + table_name).ok();
        line(std::string("Drop Table : ") + (dropped ? "True" : "False"));
        std::string columns;
        long long capacity = 0;
        for (size_t c = 0; c < t.columns.size(); ++c) {
            // Each column is made a character column: ID of width 20 and NAME of width 35 give
            // char(20) and char(35), and a field capacity of 55.
            std::string type = "char(" + std::to_string(widths[c]) + ")";
            line("Adding Field " + std::to_string(c + 1) + " " + t.columns[c] + " " + type);
            if (c) columns += ", ";
            columns += connection->quote(t.columns[c]) + " " + type;
            capacity += widths[c];
        }
        line("----------- Field Capacity " + std::to_string(capacity));
        odbc::Result<std::int64_t> made =
            connection->execute("CREATE TABLE " + table_name + " (" + columns + ")");
        if (made.ok()) {
            line("Create Table : " + t.name);
            ++created;
            // The index needs the table to exist, so it is made only after a successful CREATE
            // TABLE. Its failure reaches the log alone, and the table still counts as created.
            if (!t.key_column.empty()) line(create_key_index(*connection, t));
        } else {
            line("Unable to Create Table : " + t.name);
            problem("Unable to Create Table : " + t.name + " : " + made.status().message);
        }
        line(connection->close().ok ? "Disconnect OK" : "Disconnect Error");
    }

    std::string summary = stop.empty() ? "Build Tables Complete.\r\nSchema Used " + schema_path +
                                             ".\r\n" + std::to_string(created) + "  Tables Created."
                                       : stop;
    if (stop.empty()) {
        log += "\r\n" + summary + "\r\n";
        log += "Parse Log Ended : " + time_hms() + " " + date_mdy() + "\r\n";
    }
    std::string folder = log_folder.empty() ? "." : log_folder;
    const std::string log_path = folder + separator + "build.log";
    // The log cannot record its own failed write, so this message goes only to the caller's list,
    // and the summary stays as it was.
    if (!CSC_0001E(log, log_path, kCreate))
        problem("Build Log could not be written : " + log_path + " : " + std::strerror(errno));
    return summary;
}

}  // namespace zk
