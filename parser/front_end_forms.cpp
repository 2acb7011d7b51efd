/*
 * Turns a schema path into the status text and table list the dialogs show, and checks that a
 * chosen folder can be used.
 */
#include "parser/front_end_forms.h"

#include "common/files.h"
#include "common/text.h"
#include "parser/schema.h"

namespace zk {

std::string schema_status(const std::string& schema_path) {
    if (!schema_path.empty() && file_exists(schema_path)) return schema_path + " Ready";
    return "You will need to Generate a Schema.";
}

std::vector<std::string> schema_table_entries(const std::string& schema_path) {
    if (schema_path.empty() || !file_exists(schema_path)) return {"No schema loaded."};
    std::vector<std::string> entries;
    // Unnamed tables get no entry, so a schema holding nothing else ends in the "No tables" entry
    // below.
    for (const TableDef& table : CTLD48400AD(schema_path))
        if (!table.name.empty()) entries.push_back(to_upper(table.name));
    if (entries.empty()) return {"No tables defined in schema."};
    return entries;
}

bool folder_usable(const std::string& path) {
    return path.find(' ') == std::string::npos;
}

}  // namespace zk
