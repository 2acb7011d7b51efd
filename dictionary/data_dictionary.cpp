/*
 * Keeps field descriptions in DBF tables and the list of those tables in an ini definition file.
 * Column order, widths and map components come from one array, and a FieldRecord uses the same
 * order, so index 0 is the field name throughout. Importing a map and editing a record both write
 * through set_record, while the tree and the details read through current_record. Tree entries
 * carry a record number and table name as text, which is parsed and checked against the table
 * again before its record is shown. Failures are mostly reported to the user where they occur, and
 * the caller gets only a false, -1 or empty result.
 */
#include "dictionary/data_dictionary.h"

#include <optional>

#include "common/files.h"
#include "common/ini_file.h"
#include "common/text.h"
#include "platform/dbf/dbf.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "platform/ui.h"

namespace zk {

namespace {

// The third number counts map components from 1. TRANS has 0, so an import leaves it empty, and
// component 14 is stored in no column.
constexpr std::array<DictionaryColumn, kDictionaryColumnCount> kColumns = {{
    {"FIELDNAME", 120, 1}, {"DESC", 255, 12},     {"TRANS", 255, 0},     {"WIDTH", 255, 2},
    {"SEGMENT", 255, 3},   {"SEGQUAL", 255, 4},   {"SEGQUALPOS", 16, 5}, {"ELEMENTPOS", 16, 6},
    {"SUBELPOS", 16, 7},   {"CONDFIELD", 120, 8}, {"OCCURRENCE", 16, 9}, {"LEVEL", 5, 10},
    {"LINENO", 16, 11},    {"DATASPOS", 16, 13},  {"FUNCTION", 255, 15}, {"PREVSEG", 16, 16},
    {"PREVSEGQ", 16, 17},  {"PREVSEGQP", 16, 18}, {"TFIELD", 120, 19},
}};

// The right tree's labels in their order (after "Field Name").
struct Attribute {
    // Must match a name in kColumns exactly: field_attributes uses the position found as an array
    // index without testing for -1.
    std::string_view column;
    std::string_view label;
};
constexpr std::array<Attribute, 18> kAttributes = {{
    {"DESC", "Field Description"},
    {"TRANS", "X12 Transaction"},
    {"WIDTH", "Field Width"},
    {"SEGMENT", "Segment"},
    {"SEGQUAL", "Segment Qualifier"},
    {"SEGQUALPOS", "Segment Qulaifier Position"},
    {"PREVSEG", "Previous Segment"},
    {"PREVSEGQ", "Previous Segment Qualifier"},
    {"PREVSEGQP", "Previous Segment Qulaifier Position"},
    {"ELEMENTPOS", "Element Position"},
    {"SUBELPOS", "Sub-Element Position"},
    {"CONDFIELD", "Conditional Field"},
    {"TFIELD", "Toggle Field"},
    {"OCCURRENCE", "Occurrence"},
    {"LEVEL", "Level"},
    {"LINENO", "Line Number"},
    {"DATASPOS", "Data Starting Position"},
    {"FUNCTION", "Function"},
}};

constexpr std::string_view kTablesSection = "Tables";

std::string file_name_of(const std::string& path) {
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes the section of `table`, its password protected. False, with a
// message, when the password could not be protected or the file written.
bool write_table_section(const std::string& definition, const DictionaryTable& table) {
    // Starting from the unreadable value writes a password that could not be decrypted back as it
    // stood, unless a new clear one replaces it.
    std::string password = table.unreadable_password;
    if (!table.password.empty()) {
        std::string why;
        password = secrets::protect(table.password, &why);
        // An empty result means protection failed. Returning here, before ini_write, leaves the
        // stored section untouched.
        if (password.empty()) {
            platform::ui().message("Table Not Saved: the password could not be protected.\n" + why,
                                   "WARNING");
            return false;
        }
    }
    const std::vector<std::pair<std::string, std::string>> entries = {
        {"File Name", table.file_name}, {"Driver", table.driver},
        {"Server", table.server},       {"DSN", table.dsn},
        {"User", table.user},           {"Password", password},
        {"Options", table.options},     {"Directory", table.directory},
    };
    if (!ini_write(definition, table.name, entries)) {
        platform::ui().message("Cannot write " + definition, "WARNING");
        return false;
    }
    return true;
}

// A table name names a file beside the definition file: it must be a plain name.
bool plain_table(std::string_view name) {
    // A slash would lead out of the folder, and brackets or an equals sign would clash with the
    // ini syntax. Two dots in a row are refused anywhere, so "a..b" fails too.
    return !trim(name).empty() && name.find_first_of("/\\[]=") == std::string_view::npos &&
           name.find("..") == std::string_view::npos;
}

FieldRecord current_record(const dbf::Table& table) {
    FieldRecord record;
    for (int c = 0; c < kDictionaryColumnCount; ++c) {
        // Columns are found by name, not position, so a table with another column order still
        // reads correctly. A missing column or unreadable value leaves its item empty.
        int at = table.field_index(kColumns[static_cast<std::size_t>(c)].name);
        if (at < 0) continue;
        auto value = table.get(at);
        if (value.ok()) record[static_cast<std::size_t>(c)] = trim(*value);
    }
    return record;
}

// Writes `values` into the current record by column name.
dbf::Status set_record(dbf::Table& table, const FieldRecord& values) {
    for (int c = 0; c < kDictionaryColumnCount; ++c) {
        dbf::Status status = table.set(kColumns[static_cast<std::size_t>(c)].name,
                                       values[static_cast<std::size_t>(c)]);
        // Stops at the first value the table refuses; the columns before it have already been set.
        if (!status.ok()) return status;
    }
    return {};
}

}  // namespace

const std::array<DictionaryColumn, kDictionaryColumnCount>& dictionary_columns() {
    return kColumns;
}

// The comparison is case-sensitive, and an unknown name gives -1.
int dictionary_column(std::string_view name) {
    for (int c = 0; c < kDictionaryColumnCount; ++c)
        if (kColumns[static_cast<std::size_t>(c)].name == name) return c;
    return -1;
}

std::vector<std::string> dictionary_tables(const std::string& definition) {
    std::vector<std::string> names;
    auto section = ini_read_section(definition, kTablesSection);
    // Walking the key numbers rather than the section gives numeric order whatever the order in
    // the file. Gaps are skipped, and keys must be written plainly: "01" does not match 1.
    for (int key = 1; key <= kDictionaryTableLimit; ++key)
        for (const auto& [k, v] : section)
            if (k == std::to_string(key) && !v.empty()) {
                names.push_back(v);
                break;
            }
    return names;
}

DictionaryTable read_dictionary_table(const std::string& definition, const std::string& name) {
    DictionaryTable table;
    table.name = name;
    for (const auto& [key, value] : ini_read_section(definition, name)) {
        if (iequals(key, "File Name")) table.file_name = value;
        if (iequals(key, "Driver")) table.driver = value;
        if (iequals(key, "Server")) table.server = value;
        if (iequals(key, "DSN")) table.dsn = value;
        if (iequals(key, "User")) table.user = value;
        if (iequals(key, "Options")) table.options = value;
        if (iequals(key, "Directory")) table.directory = value;
        if (iequals(key, "Password")) {
            // A value that cannot be decrypted goes into unreadable_password instead, so that
            // write_table_section can put it back unchanged.
            secrets::Unprotected clear = secrets::unprotect(value);
            if (clear.ok)
                table.password = clear.value;
            else
                table.unreadable_password = value;
        }
    }
    return table;
}

bool add_dictionary_table(const std::string& definition, const DictionaryTable& table) {
    if (!plain_table(table.name)) {
        platform::ui().message("A table name is a plain file name: " + table.name, "WARNING");
        return false;
    }
    auto section = ini_read_section(definition, kTablesSection);
    bool present = false;
    int free_key = 0;
    // Looks for the name and the lowest empty key in one pass. With keys 1 and 3 filled, free_key
    // becomes 2 and stays so, while the loop goes on to see whether the name stands under a later
    // key.
    for (int key = 1; key <= kDictionaryTableLimit; ++key) {
        std::string value;
        for (const auto& [k, v] : section)
            if (k == std::to_string(key)) value = v;
        if (iequals(value, table.name)) present = true;
        if (value.empty() && free_key == 0) free_key = key;
    }
    // A name already listed, in any letter case, takes no second key; only its own section is
    // rewritten.
    if (!present) {
        if (free_key == 0) {
            platform::ui().message(
                "The definition file holds 21 tables; " + table.name + " was not added.",
                "WARNING");
            return false;
        }
        if (!ini_write(definition, kTablesSection, std::to_string(free_key), table.name)) {
            platform::ui().message("Cannot write " + definition, "WARNING");
            return false;
        }
    }
    return write_table_section(definition, table);
}

// Leaves the "Tables" section alone, so a name not declared there will not show up in
// dictionary_tables.
bool update_dictionary_table(const std::string& definition, const DictionaryTable& table) {
    return write_table_section(definition, table);
}

bool CTL51300C(const std::string& dbf_path) {
    std::vector<dbf::Field> fields;
    for (const DictionaryColumn& c : kColumns)
        fields.push_back({std::string(c.name), 'C', c.width, 0});
    auto table = dbf::Table::create(dbf_path, fields);
    // Closing can fail as well, so its status decides the result once creation has succeeded.
    dbf::Status status = table.ok() ? table->close() : table.status();
    if (!status.ok()) {
        platform::ui().message(status.message(), "WARNING");
        return false;
    }
    return true;
}

int CTL51300A(const std::string& map_path, const std::string& dbf_path) {
    if (!file_exists(map_path)) {
        platform::ui().message("Missing Map " + map_path);
        return -1;
    }
    if (!file_exists(dbf_path)) {
        platform::ui().message("Missing Table " + dbf_path);
        return -1;
    }
    // The lines and components below are views into this string, so it must live until the loop
    // ends.
    const std::string text = CTL48400X(map_path);
    auto table = dbf::Table::open(dbf_path);
    if (!table.ok()) {
        platform::ui().message(table.status().message(), "WARNING");
        return -1;
    }
    int appended = 0;
    for (std::string_view line : split_lines(text)) {
        std::size_t equals = line.find('=');
        // Lines without an equals sign or with another key are passed over; FIELD matches in any
        // letter case.
        if (equals == std::string_view::npos || !iequals(trim(line.substr(0, equals)), "FIELD"))
            continue;
        std::vector<std::string_view> components = split(line.substr(equals + 1), ',');
        FieldRecord record;
        for (int c = 0; c < kDictionaryColumnCount; ++c) {
            // For "FIELD=NAME,10,ISA" there are three components: NAME goes to FIELDNAME (1), 10
            // to WIDTH (2) and ISA to SEGMENT (3). DESC wants component 12, which is more than 3,
            // so it stays empty.
            int component = kColumns[static_cast<std::size_t>(c)].component;
            if (component == 0 || component > static_cast<int>(components.size())) continue;
            std::string value;
            // Equals signs inside a component are dropped, not treated as separators.
            for (char ch : components[static_cast<std::size_t>(component - 1)])
                if (ch != '=') value += ch;
            record[static_cast<std::size_t>(c)] = trim(value);
        }
        dbf::Status status = table->append_blank();
        if (status.ok()) status = set_record(*table, record);
        if (!status.ok()) {
            platform::ui().message(status.message(), "WARNING");
            break;
        }
        // Counted only after both the append and the values succeeded. A failure ends the loop,
        // and the count so far is still returned if the table closes well.
        ++appended;
    }
    dbf::Status closed = table->close();
    if (!closed.ok()) {
        platform::ui().message(closed.message(), "WARNING");
        return -1;
    }
    return appended;
}

int import_map(const std::string& folder, const std::string& table_name,
               const std::string& map_folder) {
    platform::Ui& ui = platform::ui();
    if (!ui.ask_yes_no("Import Map?", "Import Map?", true)) return -1;
    std::string map = ui.choose_file("Select a Map File", "*.cfg", map_folder);
    // An empty choice means no file was picked, and the import ends without a message.
    if (map.empty()) return -1;
    const std::string file = table_name + ".dbf";
    // The name is checked before it becomes part of a path, so a name that is not plain gets the
    // same message as a missing table.
    if (!plain_table(table_name) || !file_exists(folder + "/" + file)) {
        ui.message("dtable not there " + file);
        return -1;
    }
    return CTL51300A(map, folder + "/" + file);
}

std::vector<FieldRecord> read_field_records(const std::string& dbf_path) {
    std::vector<FieldRecord> records;
    auto table = dbf::Table::open(dbf_path, {.access = dbf::Access::ReadOnly});
    if (!table.ok()) return records;
    for (std::uint32_t r = 1; r <= table->record_count(); ++r) {
        // Stops rather than skips at a record that cannot be reached. Item r - 1 must hold record
        // r, because dictionary_tree derives record numbers from the positions.
        if (!table->go_to(r).ok()) break;
        records.push_back(current_record(*table));
    }
    return records;
}

bool CTLD51303A(const std::string& dbf_path, const FieldRecord& values, int record) {
    if (!file_exists(dbf_path)) {
        platform::ui().message("Cant find " + file_name_of(dbf_path));
        return false;
    }
    // Item 0 is FIELDNAME. Testing it before the table is opened keeps a blank name from leaving
    // an appended record behind.
    if (trim(values[0]).empty()) {
        platform::ui().message("Can't add Blank Field Name");
        return false;
    }
    auto table = dbf::Table::open(dbf_path);
    dbf::Status status = table.status();
    if (status.ok()) {
        status =
            record == 0 ? table->append_blank() : table->go_to(static_cast<std::uint32_t>(record));
        if (status.ok()) status = set_record(*table, values);
        // The table is closed even when writing failed, and the earlier error is the one reported.
        dbf::Status closed = table->close();
        if (status.ok()) status = closed;
    }
    if (!status.ok()) {
        platform::ui().message(status.message(), "WARNING");
        return false;
    }
    return true;
}

// Record 3 of table ORDERS with field PO-NUM gives "(3-ORDERS) PO-NUM". parse_field_entry depends
// on this exact layout, so the two must change together.
std::string field_entry_text(int record, std::string_view table, std::string_view field) {
    return "(" + std::to_string(record) + "-" + std::string(table) + ") " + std::string(field);
}

std::optional<FieldEntry> parse_field_entry(std::string_view text) {
    if (!text.starts_with('(')) return std::nullopt;
    // The first dash ends the number, so later dashes may belong to the table or field name. In
    // "(3-ORDERS) PO-NUM" the dash is at 2 and the parenthesis at 9, giving record 3, the six
    // characters ORDERS, and PO-NUM.
    std::size_t dash = text.find('-');
    std::size_t close = text.find(')');
    if (dash == std::string_view::npos || close == std::string_view::npos || close < dash)
        return std::nullopt;
    std::string_view number = text.substr(1, dash - 1);
    // to_number would read "3x" as 3 and empty text as 0, so anything but digits is refused first.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    FieldEntry entry;
    entry.record = static_cast<int>(to_number(number));
    entry.table = std::string(text.substr(dash + 1, close - dash - 1));
    entry.field = std::string(trim(text.substr(close + 1)));
    return entry;
}

std::optional<FieldRecord> field_for_entry(const std::string& folder, const FieldEntry& entry) {
    const std::string path = folder + "/" + entry.table + ".dbf";
    if (!plain_table(entry.table) || !file_exists(path)) {
        platform::ui().message("Error Can't find " + entry.table + ".dbf");
        return std::nullopt;
    }
    auto table = dbf::Table::open(path, {.access = dbf::Access::ReadOnly});
    // The test for at least 1 comes before the cast, since a negative number would turn into a
    // large unsigned one. Record numbers start at 1.
    if (table.ok() && entry.record >= 1 &&
        static_cast<std::uint32_t>(entry.record) <= table->record_count() &&
        table->go_to(static_cast<std::uint32_t>(entry.record)).ok()) {
        FieldRecord record = current_record(*table);
        // The record may have been rewritten since the entry text was made; a different field name
        // rejects the entry instead of showing another field's details.
        if (record[0] == entry.field) return record;
    }
    platform::ui().message("Error db#xfld");
    return std::nullopt;
}

std::vector<std::pair<std::string, std::string>> field_attributes(const FieldRecord& record) {
    std::vector<std::pair<std::string, std::string>> lines = {{"Field Name", record[0]}};
    for (const Attribute& a : kAttributes) {
        const std::string& value = record[static_cast<std::size_t>(dictionary_column(a.column))];
        // Empty values get no line, so the number of lines varies from record to record.
        if (!value.empty()) lines.emplace_back(a.label, value);
    }
    return lines;
}

DictionaryNode dictionary_tree(const std::string& folder) {
    DictionaryNode root{"Primary Table", {}};
    const std::vector<std::string> tables =
        dictionary_tables(folder + "/" + std::string(kDictionaryDefinition));
    for (const std::string& name : tables) {
        DictionaryNode node{name, {}};
        const std::string path = folder + "/" + name + ".dbf";
        if (plain_table(name) && file_exists(path)) {
            // A file that exists but cannot be opened gives no records, so its node reads
            // "Available Fields (0)" and still offers "Add Field to".
            std::vector<FieldRecord> records = read_field_records(path);
            DictionaryNode fields{"Available Fields (" + std::to_string(records.size()) + ")", {}};
            // Positions start at 0 and record numbers at 1, so records[0] is labelled as record 1,
            // the number field_for_entry later goes to.
            for (std::size_t r = 0; r < records.size(); ++r)
                fields.children.push_back(
                    {field_entry_text(static_cast<int>(r + 1), name, records[r][0]), {}});
            node.children.push_back(std::move(fields));
            node.children.push_back({"Add Field to " + name, {}});
        } else {
            // Also reached when the declared name is not a plain one, in which case no path is
            // probed.
            node.children.push_back({"Build Table for " + name, {}});
        }
        root.children.push_back(std::move(node));
    }
    if (tables.empty()) root.children.push_back({"Create a Primary Table", {}});
    root.children.push_back({"Options", {}});
    return root;
}

}  // namespace zk
