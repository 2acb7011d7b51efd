// The schema generator's logic: the twelve transactions a schema takes and
// their maps, the table records of a schema file, writing the file, and the
// state of the "Schema Generator" window and of the table dialog. The Qt
// windows (schema_generator_dialog.*, table_dialog.*) only lay these out.
//
// Schema file as written (every line ends with CR LF):
//   ************************** Transaction List
//   [transactions]
//   837I=<map path>                 one line per selected transaction, in
//   ...                             the order of schema_transactions()
//   ************************** Database <n>     n: position in the array
//   [database]
//   TABLE=<name>
//   TRANSACTIONTYPE=<codes, comma-separated>
//   DRIVER=<driver>
//   DIRECTORY= DRIVE=               for DBF tables, else
//   DSN= SERVER= USER= PASSWORD=    the password in protected form ("ENC1:")
//   KEYFIELD= OPTIONS=              hand-written lines of the table, kept
//   FIELD=<name>                    one per field, in list order
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr int kSchemaTransactionCount = 12;

// One transaction a schema can take.
struct SchemaTransaction {
    std::string_view key;      // key of its "[transactions]" line ("278a")
    std::string_view code;     // code in TRANSACTIONTYPE= ("278A")
    std::string_view caption;  // "278 Review Request"
};

// The twelve transactions in schema order (the order of the file and of a
// table's transaction list).
const std::array<SchemaTransaction, kSchemaTransactionCount>& schema_transactions();
// The order the windows show them in, as positions in schema_transactions():
// 837I, 837P, 837D, 835, 276, 277, 270, 271, 278 request, 278 response, 834, 820.
const std::array<int, kSchemaTransactionCount>& schema_screen_order();

// The transactions chosen in the "Schema Generator" window: per transaction
// (schema order) whether it is selected and the full path of its map. A map
// path stays when its transaction is not selected.
struct SchemaSelection {
    std::array<bool, kSchemaTransactionCount> selected{};
    std::array<std::string, kSchemaTransactionCount> maps;
};

// One output table of the schema.
struct TableRecord {
    std::string name;
    std::string transactions;  // codes, comma-separated, in schema order
    std::string driver;        // "DBF", or the database driver's name
    std::string data_set;      // DSN= or, for DBF, DIRECTORY=
    std::string server;        // SERVER= or, for DBF, DRIVE=
    std::string user;
    std::string password;  // clear text, in memory only
    std::string fields;    // field names, each followed by CR LF
    // A protected password as it stood in the file when it could not be
    // decrypted here (another user's key); written back unchanged while
    // `password` stays empty, so saving never loses it.
    std::string unreadable_password;
    // The table's hand-written "KEYFIELD=" and "OPTIONS=" values: the editor
    // has no controls for them and writes them back.
    std::string key_field;
    std::string options;

    bool operator==(const TableRecord&) const = default;
};

// The record of a schema without tables: all slots empty.
bool is_empty_record(const TableRecord& record);

// The field names of a record's field list, in order.
std::vector<std::string> field_names(const TableRecord& record);

// The map path of transaction `key` ("837I", "278a") in a schema file: the
// rest of the first line that begins with the key and "=" (compared exactly);
// empty when none or the file does not exist.
std::string CTLD50900H(const std::string& schema_path, std::string_view key);

// CTLD50900K, reading: the table records of a schema file, one per named
// "TABLE=" line; one empty record when the file is missing or has no table.
std::vector<TableRecord> CTLD50900K(const std::string& schema_path);
// CTLD50900K, appending: the new record replaces the lone empty record;
// otherwise the named records stay in order and the new one goes last.
void CTLD50900K(std::vector<TableRecord>& records, TableRecord added);
// CTLD50900K, deleting the record at `position` (0-based); the others keep
// their order, and deleting the only record leaves the empty record.
void CTLD50900K(std::vector<TableRecord>& records, int position);

// The text of the schema file (see the top of this header). Values are
// written without trailing blanks; a password is written protected. Empty,
// with `error` set, when a password could not be protected: a password is
// never written in clear.
std::string schema_file_text(const SchemaSelection& selection,
                             const std::vector<TableRecord>& records, std::string* error);

// CTLD50900G: writes the schema file. An existing `schema_path` is
// overwritten; otherwise "Enter File Name" (over "*.dbs", in `data_folder`)
// asks for the name, and no answer writes nothing. Shows "Schema Saved:" and
// the path. Returns the path written, or empty when nothing was written.
std::string CTLD50900G(const std::string& schema_path, const std::string& data_folder,
                       const SchemaSelection& selection, const std::vector<TableRecord>& records);

// The field names of a map file (the text between "FIELD=" and the first
// comma of each field line), in file order; empty when it cannot be read.
std::vector<std::string> map_field_names(const std::string& map_path);

// The "Schema Generator" window's state.
class SchemaGenerator {
  public:
    // Reads each transaction's map from the schema and selects those whose
    // map exists. A missing schema file makes the schema path empty.
    SchemaGenerator(std::string schema_path, std::string data_folder);

    const std::string& schema_path() const { return schema_path_; }
    const std::string& data_folder() const { return data_folder_; }
    const SchemaSelection& selection() const { return selection_; }
    // After the editor saved the schema under a new name.
    void set_schema_path(std::string path) { schema_path_ = std::move(path); }

    // Text of transaction `t`'s check box (schema order): the caption, then
    // " : Map=" and the map path when it is selected and the map exists.
    std::string check_box_text(int t) const;
    // Ticking asks for the map ("Select Map File", "*.cfg", starting in the
    // data folder or at the current map when it exists); no answer keeps the
    // earlier map, and without any map the transaction stays unselected.
    // Unticking keeps the map path. Returns whether `t` is selected now.
    bool set_selected(int t, bool selected);

    // "Schema Loaded." or the three lines of advice, the schema path and the
    // data folder.
    std::string information_text() const;

  private:
    std::string schema_path_;
    std::string data_folder_;
    SchemaSelection selection_;
};

// The "Schema Editor" window's state: the table records of the schema, held
// in memory until "Save Schema" (or "Add Table") writes the file.
class SchemaEditor {
  public:
    SchemaEditor(std::string schema_path, std::string data_folder, SchemaSelection selection);

    // The schema file; a first save may name it.
    const std::string& schema_path() const { return schema_path_; }
    const SchemaSelection& selection() const { return selection_; }
    const std::vector<TableRecord>& records() const { return records_; }
    // The "Tables" browse: the names of the tables, in record order (a
    // name's row is its record's position).
    std::vector<std::string> table_names() const;

    // "Save Schema": writes the file; false when nothing was written.
    bool save();
    // "Add Table", "Continue": appends the record and writes the file.
    void add_table(TableRecord record);
    // "Edit Table", "Update": replaces the record at `position` (in memory).
    void update_table(int position, TableRecord record);
    // "Edit Table", "Delete": drops the record at `position` (in memory) and
    // shows the table's name followed by " Table Deleted".
    void delete_table(int position);

  private:
    std::string schema_path_;
    std::string data_folder_;
    SchemaSelection selection_;
    std::vector<TableRecord> records_;
};

// The table dialog's state ("Add Table" or "Edit Table").
class TableForm {
  public:
    // Add mode: every transaction selected in `selection` offered and ticked.
    explicit TableForm(const SchemaSelection& selection);
    // Edit mode for `record`: the selected transactions and those of the
    // record's list are offered; the record's own are ticked.
    TableForm(const SchemaSelection& selection, const TableRecord& record);

    bool edit_mode() const { return edit_; }
    std::string title() const { return edit_ ? "Edit Table" : "Add Table"; }

    // Offered transactions, in screen order (positions in schema order).
    const std::vector<int>& offered() const { return offered_; }
    bool ticked(int t) const { return ticked_[static_cast<std::size_t>(t)]; }
    void set_ticked(int t, bool on) { ticked_[static_cast<std::size_t>(t)] = on; }
    // The ticked transactions' codes, comma-separated, in schema order.
    std::string transaction_list() const;

    // The entry fields.
    std::string name, driver, data_set, server, user, password;

    const std::vector<std::string>& fields() const { return fields_; }
    std::string field_total_text() const;
    // The transactions "Add Field" offers: those selected in the generator,
    // in screen order.
    std::vector<int> field_sources() const;
    // The field names of transaction `t`'s map; empty without a map.
    std::vector<std::string> fields_of(int t) const;
    // Appends each non-empty name.
    void add_fields(const std::vector<std::string>& names);
    // Removes every entry equal to `field`.
    void delete_field(std::string_view field);

    // What keeps "Continue" or "Update" from storing the entries ("Table Name
    // Required."); empty when they can be stored.
    std::string problem() const;

    // The record the entries describe; kept settings of `base` (KEYFIELD=,
    // OPTIONS=, an unreadable password) go with it.
    TableRecord record(const TableRecord& base = {}) const;

  private:
    SchemaSelection selection_;
    bool edit_ = false;
    std::vector<int> offered_;
    std::array<bool, kSchemaTransactionCount> ticked_{};
    std::vector<std::string> fields_;
};

}  // namespace zk
