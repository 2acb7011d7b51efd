/*
 * Reads a database schema file into editable records and writes it back as text with one
 * [transactions] section and a [database] section per named table. SchemaGenerator gathers the
 * chosen transactions and their maps, SchemaEditor holds that selection with the table records,
 * and TableForm turns one record into form values and back. Saving rebuilds the whole text from
 * selection and records. Only adding a table saves by itself; after an update or a delete the
 * caller must call save(). An empty table list is held as one blank record.
 */
#include "dictionary/schema_generator.h"

#include <algorithm>

#include "common/files.h"
#include "common/text.h"
#include "parser/map.h"
#include "parser/schema.h"
#include "platform/files.h"
#include "platform/secrets.h"
#include "platform/ui.h"

namespace zk {

namespace {

// A row's position is the index t shared by the selection flags, the maps and the ticks. It also
// sets the order of the lines in the file and of the codes in a table's transaction list.
constexpr std::array<SchemaTransaction, kSchemaTransactionCount> kTransactions = {{
    {"837I", "837I", "837I Institutional Claims"},
    {"837P", "837P", "837P Professional Claims"},
    {"837D", "837D", "837D Dental Claims"},
    {"835", "835", "835 Remittance"},
    {"270", "270", "270 Eligibility Inquiry"},
    {"271", "271", "271 Eligibility Response"},
    {"276", "276", "276 Claim Status Inquiry"},
    {"277", "277", "277 Claim Status Response"},
    {"278a", "278A", "278 Review Request"},
    {"278b", "278B", "278 Review Response"},
    {"834", "834", "834 Enrolment"},
    {"820", "820", "820 Payment Order"},
}};

// Row positions in display order: 276 and 277 (6, 7) come before 270 and 271 (4, 5). Every row
// must appear exactly once, or its transaction would be missing from the table form.
constexpr std::array<int, kSchemaTransactionCount> kScreenOrder = {0, 1, 2, 3, 6,  7,
                                                                   4, 5, 8, 9, 10, 11};

// A negative number would turn into a huge index, so range tests check the sign before calling
// this.
std::size_t at(int t) {
    return static_cast<std::size_t>(t);
}

std::string trimmed(std::string_view value) {
    return std::string(trim_right_blanks(value));
}

// Positions (schema order) of the codes in a TRANSACTIONTYPE= list.
std::array<bool, kSchemaTransactionCount> transactions_in(std::string_view list) {
    // Unknown codes are skipped and repeated ones set the same flag again. "837P, 835" sets
    // positions 1 and 3.
    std::array<bool, kSchemaTransactionCount> in{};
    for (std::string_view code : split(list, ',')) {
        code = trim(code);
        for (int t = 0; t < kSchemaTransactionCount; ++t)
            if (iequals(code, kTransactions[at(t)].code)) in[at(t)] = true;
    }
    return in;
}

TableRecord record_of(const TableDef& table) {
    TableRecord record;
    record.name = table.name;
    record.transactions = table.transaction_type;
    record.driver = table.driver;
    record.data_set = table.source;
    record.server = table.server;
    record.user = table.user;
    record.password = table.password;
    record.fields = table.column_list();
    // When the password could not be read, its stored form is kept so that a later save can write
    // it back unchanged.
    if (!table.password_error.empty()) record.unreadable_password = table.stored_password;
    record.key_field = table.key_column;
    record.options = table.options;
    return record;
}

}  // namespace

const std::array<SchemaTransaction, kSchemaTransactionCount>& schema_transactions() {
    return kTransactions;
}

const std::array<int, kSchemaTransactionCount>& schema_screen_order() {
    return kScreenOrder;
}

bool is_empty_record(const TableRecord& record) {
    return record == TableRecord{};
}

// The names are copied because the split lines are only views into the record's own text.
std::vector<std::string> field_names(const TableRecord& record) {
    std::vector<std::string> names;
    std::vector<std::string_view> lines = split_lines(record.fields);
    // The list ends with a line break: the text after it is no field.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    for (std::string_view line : lines) names.emplace_back(line);
    return names;
}

std::string CTLD50900H(const std::string& schema_path, std::string_view key) {
    if (schema_path.empty() || !file_exists(schema_path)) return {};
    return transaction_map_path(CTL48400X(schema_path), key);
}

// The result is never empty: a missing file, or one without a named table, gives a single blank
// record. table_names() hides that record.
std::vector<TableRecord> CTLD50900K(const std::string& schema_path) {
    std::vector<TableRecord> records;
    if (schema_path.empty() || !file_exists(schema_path)) return {TableRecord{}};
    for (const TableDef& table : parse_schema(CTL48400X(schema_path)))
        if (!table.name.empty()) records.push_back(record_of(table));
    if (records.empty()) records.emplace_back();
    return records;
}

// Nameless records, the blank placeholder among them, are dropped before the new one goes in, so
// the first real table does not end up behind an empty one.
void CTLD50900K(std::vector<TableRecord>& records, TableRecord added) {
    std::erase_if(records, [](const TableRecord& r) { return r.name.empty(); });
    records.push_back(std::move(added));
}

// A position out of range removes nothing. Deleting the last table puts the blank record back.
void CTLD50900K(std::vector<TableRecord>& records, int position) {
    if (position >= 0 && at(position) < records.size()) records.erase(records.begin() + position);
    if (records.empty()) records.emplace_back();
}

// An empty result means that a password could not be protected; success always yields at least the
// transaction header lines.
std::string schema_file_text(const SchemaSelection& selection,
                             const std::vector<TableRecord>& records, std::string* error) {
    std::string text;
    // Trailing blanks are cut from the value only; the key is written as given.
    auto line = [&text](std::string_view key, std::string_view value) {
        text += key;
        text += trim_right_blanks(value);
        text += kCrLf;
    };
    line("************************** Transaction List", "");
    line("[transactions]", "");
    for (int t = 0; t < kSchemaTransactionCount; ++t) {
        // A transaction that is not selected gets no line, so its map path is not kept in the
        // file.
        if (!selection.selected[at(t)]) continue;
        line(std::string(kTransactions[at(t)].key) + "=", selection.maps[at(t)]);
    }
    for (std::size_t n = 0; n < records.size(); ++n) {
        const TableRecord& r = records[n];
        if (trim_right_blanks(r.name).empty()) continue;
        // The number is the position in the list, not a count of tables written: if the second of
        // three records is nameless, the headings read 1 and 3.
        line("************************** Database ", std::to_string(n + 1));
        line("[database]", "");
        line("TABLE=", r.name);
        line("TRANSACTIONTYPE=", r.transactions);
        line("DRIVER=", r.driver);
        // The same two record fields go under different keys depending on the driver. The DBF form
        // has no user or password line, so those values are not written for such a table.
        if (is_dbf_driver(trim_right_blanks(r.driver))) {
            line("DIRECTORY=", r.data_set);
            line("DRIVE=", r.server);
        } else {
            line("DSN=", r.data_set);
            line("SERVER=", r.server);
            line("USER=", r.user);
            std::string password = trimmed(r.password);
            // A password in the record takes precedence; without one, the stored text that could
            // not be read is written back as it was. If both are empty, the line is still written
            // with no value.
            std::string stored = r.unreadable_password;
            if (!password.empty()) {
                std::string why;
                stored = secrets::protect(password, &why);
                // One failure gives up the whole text, so no schema is produced with a password
                // silently left out.
                if (stored.empty()) {
                    if (error) *error = why;
                    return {};
                }
            }
            line("PASSWORD=", stored);
        }
        if (!trim_right_blanks(r.key_field).empty()) line("KEYFIELD=", r.key_field);
        if (!trim_right_blanks(r.options).empty()) line("OPTIONS=", r.options);
        for (const std::string& field : field_names(r)) line("FIELD=", field);
    }
    // Clears what an earlier call may have left in the caller's string.
    if (error) error->clear();
    return text;
}

// An existing file is written to without asking; otherwise the user names a new one, and
// cancelling returns an empty path. The text is complete before the file is touched, so a password
// failure leaves the old schema as it was.
std::string CTLD50900G(const std::string& schema_path, const std::string& data_folder,
                       const SchemaSelection& selection, const std::vector<TableRecord>& records) {
    std::string path = schema_path;
    if (path.empty() || !file_exists(path))
        path = platform::ui().choose_new_file("Enter File Name", "*.dbs", data_folder);
    if (path.empty()) return {};
    std::string error;
    std::string text = schema_file_text(selection, records, &error);
    if (text.empty()) {
        platform::ui().message("Schema Not Saved: a password could not be protected.\n" + error,
                               "WARNING");
        return {};
    }
    if (!CSC_0001E(text, path, kCreate)) return {};
    platform::ui().message("Schema Saved:\n" + path);
    return path;
}

// A map that is missing or does not load gives an empty list, not an error.
std::vector<std::string> map_field_names(const std::string& map_path) {
    std::vector<std::string> names;
    if (map_path.empty() || !file_exists(map_path)) return names;
    std::optional<Map> map = load_map(map_path);
    if (!map) return names;
    for (const MapField& field : map->fields) names.push_back(field.name);
    return names;
}

// ---------------------------------------------------------------------------

SchemaGenerator::SchemaGenerator(std::string schema_path, std::string data_folder)
    : schema_path_(std::move(schema_path)), data_folder_(std::move(data_folder)) {
    // A path to a missing file is dropped, so the schema counts as new from here on.
    if (!schema_path_.empty() && !file_exists(schema_path_)) schema_path_.clear();
    for (int t = 0; t < kSchemaTransactionCount; ++t) {
        std::string map = CTLD50900H(schema_path_, kTransactions[at(t)].key);
        // A transaction starts selected only if its map file exists. This test has to precede the
        // move on the next line, which takes the path away.
        selection_.selected[at(t)] = !map.empty() && file_exists(map);
        selection_.maps[at(t)] = std::move(map);
    }
}

// The file is looked up again at each call, so the map suffix disappears if the map was deleted in
// the meantime.
std::string SchemaGenerator::check_box_text(int t) const {
    std::string text(kTransactions[at(t)].caption);
    const std::string& map = selection_.maps[at(t)];
    if (selection_.selected[at(t)] && !map.empty() && file_exists(map)) text += " : Map=" + map;
    return text;
}

// Returns the state that resulted, which can differ from the one asked for: ticking fails when no
// map is known and the chooser is cancelled. Unticking keeps the map path, so the chooser can
// start from it next time.
bool SchemaGenerator::set_selected(int t, bool selected) {
    if (!selected) {
        selection_.selected[at(t)] = false;
        return false;
    }
    std::string& map = selection_.maps[at(t)];
    const bool has_map = !map.empty() && file_exists(map);
    std::string chosen =
        platform::ui().choose_file("Select Map File", "*.cfg", has_map ? map : data_folder_);
    // A cancelled chooser leaves the previous map in force.
    if (!chosen.empty()) map = chosen;
    selection_.selected[at(t)] = !map.empty();
    return selection_.selected[at(t)];
}

std::string SchemaGenerator::information_text() const {
    std::string text = file_exists(schema_path_) ? "Schema Loaded.\n"
                                                 : "Select the X12 transactions that\n"
                                                   "you would like to have included\n"
                                                   "in your database schema.\n";
    text += "\n\nSchema File Name : \n" + schema_path_ + "\n";
    text += "\n\n\nData Directory : \n" + data_folder_;
    return text;
}

// ---------------------------------------------------------------------------

SchemaEditor::SchemaEditor(std::string schema_path, std::string data_folder,
                           SchemaSelection selection)
    : schema_path_(std::move(schema_path)),
      data_folder_(std::move(data_folder)),
      selection_(std::move(selection)),
      records_(CTLD50900K(schema_path_)) {}

// Names keep the order of the records, so a position in this list is also the position to give to
// update_table() and delete_table().
std::vector<std::string> SchemaEditor::table_names() const {
    std::vector<std::string> names;
    if (records_.size() == 1 && is_empty_record(records_.front())) return names;
    for (const TableRecord& record : records_) names.push_back(record.name);
    return names;
}

bool SchemaEditor::save() {
    std::string written = CTLD50900G(schema_path_, data_folder_, selection_, records_);
    if (written.empty()) return false;
    // The path is taken over only after a successful write; the next save then goes to the same
    // file without asking for a name.
    schema_path_ = written;
    return true;
}

// The record stays in the list even if the save is cancelled.
void SchemaEditor::add_table(TableRecord record) {
    CTLD50900K(records_, std::move(record));
    save();
}

void SchemaEditor::update_table(int position, TableRecord record) {
    if (position < 0 || at(position) >= records_.size()) return;
    records_[at(position)] = std::move(record);
}

void SchemaEditor::delete_table(int position) {
    if (position < 0 || at(position) >= records_.size()) return;
    // Copied before the deletion, because the message needs the name after the record is gone.
    std::string name = records_[at(position)].name;
    CTLD50900K(records_, position);
    platform::ui().message(name + " Table Deleted");
}

// ---------------------------------------------------------------------------

TableForm::TableForm(const SchemaSelection& selection) : selection_(selection) {
    // A new table starts with every selected transaction both offered and ticked.
    for (int t : kScreenOrder) {
        if (!selection_.selected[at(t)]) continue;
        offered_.push_back(t);
        ticked_[at(t)] = true;
    }
}

TableForm::TableForm(const SchemaSelection& selection, const TableRecord& record)
    : selection_(selection), edit_(true) {
    // Must be filled before the loop, which also offers types the record names but the selection
    // lacks. Without that, editing a table would drop those types from it.
    ticked_ = transactions_in(record.transactions);
    for (int t : kScreenOrder)
        if (selection_.selected[at(t)] || ticked_[at(t)]) offered_.push_back(t);
    name = record.name;
    driver = record.driver;
    data_set = record.data_set;
    server = record.server;
    user = record.user;
    password = record.password;
    fields_ = field_names(record);
}

// Follows the table order, not the screen order: ticking 276 and 270 gives "270,276". A tick on a
// transaction that is not offered is left out.
std::string TableForm::transaction_list() const {
    std::string list;
    for (int t = 0; t < kSchemaTransactionCount; ++t) {
        if (!ticked_[at(t)] || std::ranges::find(offered_, t) == offered_.end()) continue;
        if (!list.empty()) list += ",";
        list += kTransactions[at(t)].code;
    }
    return list;
}

std::string TableForm::field_total_text() const {
    return "Total Number of Fields in Table : " + std::to_string(fields_.size());
}

std::vector<int> TableForm::field_sources() const {
    std::vector<int> sources;
    for (int t : kScreenOrder)
        if (selection_.selected[at(t)]) sources.push_back(t);
    return sources;
}

// The range test comes first because the selection arrays are indexed with t.
std::vector<std::string> TableForm::fields_of(int t) const {
    if (t < 0 || t >= kSchemaTransactionCount || !selection_.selected[at(t)]) return {};
    return map_field_names(selection_.maps[at(t)]);
}

// New names go to the end, and a name already in the list is added again.
void TableForm::add_fields(const std::vector<std::string>& names) {
    for (const std::string& chosen : names)
        if (!chosen.empty()) fields_.push_back(chosen);
}

// Removes every field equal to the name, so one call takes out all its duplicates. Letter case
// must match.
void TableForm::delete_field(std::string_view field) {
    std::erase_if(fields_, [field](const std::string& f) { return f == field; });
}

// A name made up of blanks counts as missing; an empty result means the form can be accepted.
std::string TableForm::problem() const {
    return trim(name).empty() ? "Table Name Required." : "";
}

TableRecord TableForm::record(const TableRecord& base) const {
    TableRecord r;
    r.name = name;
    r.transactions = transaction_list();
    r.driver = driver;
    r.data_set = data_set;
    r.server = server;
    r.user = user;
    r.password = password;
    // The reverse of field_names(): each name, the last included, ends with a line break, so "A"
    // and "B" come back as two fields.
    for (const std::string& field : fields_) {
        r.fields += field;
        r.fields += kCrLf;
    }
    // The unreadable stored password survives only while none is entered in the form; a typed one
    // replaces it.
    if (password.empty()) r.unreadable_password = base.unreadable_password;
    // The form does not edit these two values, so they are carried over from the base record;
    // otherwise an edit would lose them at the next save.
    r.key_field = base.key_field;
    r.options = base.options;
    return r;
}

}  // namespace zk
