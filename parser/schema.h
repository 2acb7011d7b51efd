// The in-memory form of a schema file (".dbs"): the table list.
//
// Schema file lines (keys compared without regard to case; keys before the
// first "TABLE=" are ignored; a "TABLE=" without a name defines no table):
//   TABLE=            starts a table definition
//   TRANSACTIONTYPE=  transaction type(s), comma-separated
//   DRIVER=           "DBF" or an ODBC driver name
//   DSN= / DIRECTORY= data source, database or folder (same slot; later wins)
//   SERVER= / DRIVE=  server, or drive and leading path (same slot; later wins)
//   USER=  PASSWORD=  a protected password ("ENC1:") is decrypted when read
//   FIELD=            one column per line, in column order
//   KEYFIELD=         the key column
//   OPTIONS=          ADD, LOOKUP, INDEX0, INDEX1, INDEXNTX, INDEXCDX, CONN0..2
//   837I= 837P= ... 278a= 278b= ...   map file per transaction type
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk {

struct TableDef {
    std::string name;
    std::string transaction_type;
    std::string driver;
    std::string source;  // data source, database or folder
    std::string server;  // server, or drive and leading path
    std::string user;
    std::string password;         // clear text (a protected value is decrypted)
    std::string stored_password;  // the PASSWORD= value as the file holds it
    std::vector<std::string> columns;
    std::string key_column;
    std::string options;
    // Set when the stored password was protected but could not be decrypted;
    // `password` is then empty and must not be used.
    std::string password_error;

    // The column names joined, each followed by CR LF.
    std::string column_list() const;
};

// A table whose driver is "DBF" (any case, as its first letters) is a DBF
// table; any other driver names an ODBC driver.
bool is_dbf_driver(std::string_view driver);

// The map named by a transaction line of schema text: the rest of the first
// line that begins with `key` and "=" (the key as written, "278a"), trimmed;
// empty when there is none.
std::string transaction_map_path(std::string_view schema_text, std::string_view key);

// Parses the text of a schema file into the table list (same rules as CTLD48400AD).
std::vector<TableDef> parse_schema(std::string_view text);

// Loads a schema file into the table list: one empty entry when the file does
// not exist or holds no table.
std::vector<TableDef> CTLD48400AD(const std::string& schema_path);

// Number of "TABLE=" lines.
int CTL48501A(const std::string& schema_path);

// Items of CTL48501B.
enum SchemaItem : int {
    kItemTable = 1,
    kItemTransactionType = 2,
    kItemDriver = 3,
    kItemSource = 4,
    kItemServer = 5,
    kItemUser = 6,
    kItemPassword = 7,
    kItemOptions = 8,
    kItemKeyColumn = 9,
};

// One value of table `table_number` (1-based); for items 4 and 5 the first
// line of either key counts. Empty when absent.
std::string CTL48501B(const std::string& schema_path, int table_number, int item);

// The column names of table `table_number`, in order.
std::vector<std::string> CTL48501C(const std::string& schema_path, int table_number);

}  // namespace zk
