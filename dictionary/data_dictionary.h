// The data dictionary: DBF tables that describe the fields maps produce, the
// definition file "test1.ini" that declares them, the trees of the "Data
// Dictionary" window, the field records it adds and edits, and the import of
// a map file's field lines. The windows (data_dictionary_dialog.*) lay these
// out.
//
// Definition file (in the dictionary's folder):
//   [Tables]            keys "1" to "21", one table name each
//   1=Data_Dictionary
//   [Data_Dictionary]   one section per table
//   File Name=  Driver=  Server=  DSN=  User=  Password=  Options=  Directory=
// The password is written protected ("ENC1:"); a clear value still reads.
//
// A dictionary table is "<table name>.dbf" in the same folder, 19 character
// columns (dictionary_columns()), one record per field description.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr std::string_view kDictionaryDefinition = "test1.ini";
inline constexpr int kDictionaryTableLimit = 21;

struct DictionaryColumn {
    std::string_view name;
    int width;
    int component;  // the map field line component stored in it; 0: none
};
inline constexpr int kDictionaryColumnCount = 19;
// The columns in table order.
const std::array<DictionaryColumn, kDictionaryColumnCount>& dictionary_columns();
// The position of column `name` in dictionary_columns().
int dictionary_column(std::string_view name);

// One field record: the values of the 19 columns in table order, trimmed.
using FieldRecord = std::array<std::string, kDictionaryColumnCount>;

// A table declared in the definition file.
struct DictionaryTable {
    std::string name;
    std::string file_name, driver, server, dsn, user, password, options, directory;
    // A protected password that does not decrypt here, kept as it stood.
    std::string unreadable_password;
};

// The table names of section "Tables", in key order ("1" .. "21").
std::vector<std::string> dictionary_tables(const std::string& definition);
// The section of table `name`.
DictionaryTable read_dictionary_table(const std::string& definition, const std::string& name);
// "Create Table": adds the name to "Tables" under the first empty key (not
// when present, nor beyond 21 tables) and writes its section, the password
// protected. False, with a message shown, when nothing could be written.
bool add_dictionary_table(const std::string& definition, const DictionaryTable& table);
// "Update Table": rewrites the section of a declared table.
bool update_dictionary_table(const std::string& definition, const DictionaryTable& table);

// CTL51300C: creates the dictionary table at `dbf_path` with its 19 columns,
// replacing a file of that name. False, with the engine's message shown,
// when it could not be made.
bool CTL51300C(const std::string& dbf_path);

// CTL51300A: appends one record per field line of the map at `map_path`
// to the dictionary table at `dbf_path`. "Missing Map " or "Missing Table "
// and the path when a file is not there. Returns the records appended, or -1.
int CTL51300A(const std::string& map_path, const std::string& dbf_path);

// The records of a dictionary table in record order; empty when it cannot
// be opened.
std::vector<FieldRecord> read_field_records(const std::string& dbf_path);

// CTLD51303A: appends `values` (record 0) or rewrites record `record`.
// "Cant find " + file name when the table is missing, "Can't add Blank Field
// Name" when the field name is blank; nothing is written then.
bool CTLD51303A(const std::string& dbf_path, const FieldRecord& values, int record);

// The text of a field entry: "(" + record + "-" + table + ") " + field name.
std::string field_entry_text(int record, std::string_view table, std::string_view field);
struct FieldEntry {
    int record = 0;
    std::string table;
    std::string field;
};
// Reads an entry text back; nullopt when it is not one.
std::optional<FieldEntry> parse_field_entry(std::string_view text);

// The record an entry names in `folder`, for the details and the edit
// dialog: "Error Can't find " + file name when the table is missing, "Error
// db#xfld" when the record does not carry the entry's field name.
std::optional<FieldRecord> field_for_entry(const std::string& folder, const FieldEntry& entry);

// The right tree under the entry: "Field Name" always, then the label of
// every other non-empty value in the window's order, each with its value.
std::vector<std::pair<std::string, std::string>> field_attributes(const FieldRecord& record);

// "Import Map" of the table dialog: after "Import Map?" and "Select a Map
// File" (over "*.cfg" in `map_folder`), imports into "<table name>.dbf" of
// `folder`; "dtable not there " and the file name when that table is
// missing. Returns the records appended, or -1 when nothing was imported.
int import_map(const std::string& folder, const std::string& table_name,
               const std::string& map_folder);

// A node of the left tree.
struct DictionaryNode {
    std::string text;
    std::vector<DictionaryNode> children;
};
// The left tree of the dictionary in `folder`: root "Primary Table", a node
// per declared table (its fields and "Add Field to", or "Build Table for"),
// "Create a Primary Table" when none is declared, and "Options".
DictionaryNode dictionary_tree(const std::string& folder);

}  // namespace zk
