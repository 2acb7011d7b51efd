// What the parser dialogs show and check, apart from their widgets: the
// schema's status text and "Tables" tree of the database parser dialog, and
// the folder check of the conversion dialog.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The schema path + " Ready" when the schema exists, otherwise
// "You will need to Generate a Schema.".
std::string schema_status(const std::string& schema_path);

// The entries of the "Tables" tree: each table of the schema upper-cased, or
// the single entry "No tables defined in schema." (a schema without tables)
// or "No schema loaded." (no schema file).
std::vector<std::string> schema_table_entries(const std::string& schema_path);

// Shown when a chosen source or destination folder has a blank in its path;
// such a folder is not taken.
inline constexpr std::string_view kFolderSpaceWarning =
    "WARNING : Folder contains a SPACE in it's name. Your selection cannot be used";
bool folder_usable(const std::string& path);

}  // namespace zk
