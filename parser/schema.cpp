/*
 * Turns schema text into table definitions and answers single questions about a schema file. Lines
 * pass through classify, which pairs a known key with the rest of the line. parse_schema collects
 * the pairs into TableDef entries, while CTL48501A, CTL48501B and CTL48501C read the file again on
 * each call and work on the "TABLE=" lines directly. transaction_map_path searches the raw lines
 * itself, since classify does not know the transaction keys.
 */
#include "parser/schema.h"

#include "common/files.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/secrets.h"

namespace zk {

namespace {

enum class Key {
    kNone,
    kTable,
    kTransactionType,
    kDriver,
    kSource,
    kServer,
    kUser,
    kPassword,
    kField,
    kKeyField,
    kOptions,
};

// `value` is a view into the schema text, so that text must outlive the line.
struct SchemaLine {
    Key key = Key::kNone;
    std::string_view value;
};

struct KeyName {
    std::string_view text;
    Key key;
};

// DSN=/DIRECTORY= and SERVER=/DRIVE= fill the same slot.
constexpr KeyName kKeys[] = {
    {"TABLE=", Key::kTable},       {"TRANSACTIONTYPE=", Key::kTransactionType},
    {"DRIVER=", Key::kDriver},     {"DSN=", Key::kSource},
    {"DIRECTORY=", Key::kSource},  {"SERVER=", Key::kServer},
    {"DRIVE=", Key::kServer},      {"USER=", Key::kUser},
    {"PASSWORD=", Key::kPassword}, {"FIELD=", Key::kField},
    {"KEYFIELD=", Key::kKeyField}, {"OPTIONS=", Key::kOptions},
};

SchemaLine classify(std::string_view raw) {
    std::string_view line = trim_right_blanks(trim_left(raw));
    // The "=" belongs to each key text, so "DRIVE=" cannot match a "DRIVER=" line and the order of
    // kKeys does not matter. Blanks at the line's ends are gone by now, but a blank right after
    // "=" stays in the value.
    for (const KeyName& k : kKeys) {
        if (istarts_with(line, k.text)) return {k.key, line.substr(k.text.size())};
    }
    return {};
}

std::vector<SchemaLine> classify_all(std::string_view text) {
    std::vector<SchemaLine> lines;
    for (std::string_view raw : split_lines(text)) {
        SchemaLine line = classify(raw);
        if (line.key != Key::kNone) lines.push_back(line);
    }
    return lines;
}

// A file that does not exist reads as empty text, so callers see a schema without tables and not
// an error.
std::string read_schema(const std::string& path) {
    return file_exists(path) ? CTL48400X(path) : std::string();
}

// A stored password in clear text: a protected value is decrypted; one that
// cannot be decrypted gives an empty password and the reason in `error`.
std::string clear_password(std::string_view stored, std::string* error) {
    secrets::Unprotected clear = secrets::unprotect(stored);
    // Written on success as well, so a later "PASSWORD=" line that can be read clears the error of
    // an earlier one. Null is allowed when the reason is not wanted.
    if (error) *error = clear.ok ? std::string() : clear.error;
    return clear.ok ? clear.value : std::string();
}

// The lines of the `table_number`-th "TABLE=" block (1-based), the "TABLE="
// line included; empty when there is no such block. Every "TABLE=" line opens
// a block, named or not.
std::vector<SchemaLine> table_block(const std::vector<SchemaLine>& lines, int table_number) {
    std::vector<SchemaLine> block;
    int seen = 0;
    for (const SchemaLine& line : lines) {
        if (line.key == Key::kTable) {
            // For table 2, the second "TABLE=" raises `seen` to 2 and starts the block; the third
            // finds it already at 2 and ends the walk.
            if (seen == table_number) break;
            ++seen;
        }
        // Lines before the first "TABLE=" have `seen` at 0, so without the second test table
        // number 0 would return them.
        if (seen == table_number && table_number > 0) block.push_back(line);
    }
    return block;
}

// A repeated key overwrites the earlier value, so the last line wins, except that each "FIELD="
// line adds a column. CTL48501B differs: it returns the first matching line.
void assign(TableDef& table, const SchemaLine& line) {
    switch (line.key) {
        case Key::kTransactionType:
            table.transaction_type = line.value;
            break;
        case Key::kDriver:
            table.driver = line.value;
            break;
        case Key::kSource:
            table.source = line.value;
            break;
        case Key::kServer:
            table.server = line.value;
            break;
        case Key::kUser:
            table.user = line.value;
            break;
        case Key::kPassword:
            table.stored_password = line.value;
            table.password = clear_password(line.value, &table.password_error);
            break;
        case Key::kField:
            table.columns.emplace_back(line.value);
            break;
        case Key::kKeyField:
            table.key_column = line.value;
            break;
        case Key::kOptions:
            table.options = line.value;
            break;
        case Key::kTable:
        case Key::kNone:
            break;
    }
}

}  // namespace

std::string TableDef::column_list() const {
    std::string list;
    for (const std::string& column : columns) {
        list += column;
        list += kCrLf;
    }
    return list;
}

bool is_dbf_driver(std::string_view driver) {
    return istarts_with(driver, "DBF");
}

std::string transaction_map_path(std::string_view schema_text, std::string_view key) {
    for (std::string_view raw : split_lines(schema_text)) {
        std::string_view line = trim_right_blanks(trim_left(raw));
        // The size test comes first so that line[key.size()] exists. Unlike the keys in kKeys,
        // this one is case-sensitive: "278a" finds "278a=x" but not "278A=x".
        if (line.size() > key.size() && line.starts_with(key) && line[key.size()] == '=')
            return std::string(line.substr(key.size() + 1));
    }
    return {};
}

std::vector<TableDef> parse_schema(std::string_view text) {
    std::vector<TableDef> tables;
    // Keys before the first table, and after a "TABLE=" without a name, belong
    // to no table.
    bool in_table = false;
    for (const SchemaLine& line : classify_all(text)) {
        if (line.key == Key::kTable) {
            // An unnamed "TABLE=" switches collection off, so the lines after it do not spill into
            // the table before. It also makes positions differ from table_block's numbers: with
            // tables A, unnamed and B, B is the second entry here but table 3 there.
            in_table = !line.value.empty();
            if (in_table) tables.emplace_back().name = line.value;
        } else if (in_table) {
            assign(tables.back(), line);
        }
    }
    // The result is never empty, so a caller can read the first entry without a check.
    if (tables.empty()) tables.emplace_back();
    return tables;
}

std::vector<TableDef> CTLD48400AD(const std::string& schema_path) {
    return parse_schema(read_schema(schema_path));
}

int CTL48501A(const std::string& schema_path) {
    int count = 0;
    // Only the keys may be used in this loop: the schema text is a temporary that is not kept in a
    // local, and the values point into it.
    for (const SchemaLine& line : classify_all(read_schema(schema_path))) {
        if (line.key == Key::kTable) ++count;
    }
    return count;
}

std::string CTL48501B(const std::string& schema_path, int table_number, int item) {
    Key wanted = Key::kNone;
    switch (item) {
        case kItemTable:
            wanted = Key::kTable;
            break;
        case kItemTransactionType:
            wanted = Key::kTransactionType;
            break;
        case kItemDriver:
            wanted = Key::kDriver;
            break;
        case kItemSource:
            wanted = Key::kSource;
            break;
        case kItemServer:
            wanted = Key::kServer;
            break;
        case kItemUser:
            wanted = Key::kUser;
            break;
        case kItemPassword:
            wanted = Key::kPassword;
            break;
        case kItemOptions:
            wanted = Key::kOptions;
            break;
        case kItemKeyColumn:
            wanted = Key::kKeyField;
            break;
        default:
            // An unknown item is answered before the file is read.
            return {};
    }
    std::string text = read_schema(schema_path);
    for (const SchemaLine& line : table_block(classify_all(text), table_number)) {
        if (line.key != wanted) continue;
        // The reason for a failed decryption is dropped here, so the caller gets the same empty
        // string as for an absent password; parse_schema keeps it in password_error.
        if (wanted == Key::kPassword) return clear_password(line.value, nullptr);
        return std::string(line.value);
    }
    return {};
}

std::vector<std::string> CTL48501C(const std::string& schema_path, int table_number) {
    // Kept in a local because the column values copied below are views into it. A table number
    // with no block gives an empty list.
    std::string text = read_schema(schema_path);
    std::vector<std::string> columns;
    for (const SchemaLine& line : table_block(classify_all(text), table_number)) {
        if (line.key == Key::kField) columns.emplace_back(line.value);
    }
    return columns;
}

}  // namespace zk
