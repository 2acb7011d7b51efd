// The recent-file list file "ZKX12P08.mru" in the current folder: the parser's
// sources, the viewer's files and the ODBC viewer's tables, each in its own
// section under the keys "1", "2" ... It feeds the main window's menu lists
// and toolbar drop-downs.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace zk {

inline constexpr std::string_view kDatabaseFiles = "Database-Files";
inline constexpr std::string_view kViewerFiles = "Viewer-Files";
inline constexpr std::string_view kOdbcTable = "ODBC-Table";
// The other connection values of an ODBC viewer load, under its table's key.
inline constexpr std::string_view kOdbcDsn = "ODBC-DSN";
inline constexpr std::string_view kOdbcUser = "ODBC-User";
inline constexpr std::string_view kOdbcServer = "ODBC-Server";
inline constexpr std::string_view kOdbcOptions = "ODBC-Options";
inline constexpr std::string_view kOdbcDriver = "ODBC-Driver";
// Passwords in clear, as older files may hold them; read, never written.
inline constexpr std::string_view kOdbcPassword = "ODBC-Password";

// The list file of a program: its identifier + ".mru", in the current folder.
std::string recent_list_path(std::string_view product_id);

// The add operation: `value` (trimmed) goes under the first empty key among
// "1" to "21", unless one of them already holds it (exact comparison); when
// all 21 hold other values nothing is written. An empty value writes nothing.
// Returns the key written, 0 when nothing was written.
int CTLD48500E(std::string_view product_id, std::string_view value, std::string_view section);

// The values of keys "1" to "21": element i-1 is key i, up to the highest key
// present (missing keys in between are empty); one empty text when the
// section has no entries.
std::vector<std::string> CTLD48500H(std::string_view product_id, std::string_view section);

// The value under key `entry`, empty when missing.
std::string CTLD48500I(std::string_view product_id, std::string_view section, int entry);

// The scratch file a rewrite of the list file is built in: its identifier +
// ".xru", in the current folder.
std::string recent_scratch_path(std::string_view product_id);

// Rewrites the list file to hold only `sections`, in that order, each with its
// non-empty values under their own keys among "1" to "25"; every other section
// is gone. The new content is built in the scratch file, started empty, and
// then copied over the list file; the scratch file stays behind. False when a
// file could not be written (the list file is then as it was, or wholly new).
bool keep_recent_sections(std::string_view product_id,
                          std::initializer_list<std::string_view> sections);

// One item of a toolbar drop-down: the key it opens and its caption.
struct DropDownEntry {
    int key = 0;
    std::string value;
};
// The items of a toolbar drop-down, read from the file each time: every
// non-empty key among "1" to "20", in key order.
std::vector<DropDownEntry> CTLD48500F(std::string_view product_id, std::string_view section);

// A menu list: the recent entries of one section as the "Functions" menu
// shows them, loaded once (keys "1" to "25") and kept in step with the file
// by its save and clear.
class MenuList {
  public:
    static constexpr int kMaxItems = 25;

    MenuList(std::string product_id, std::string_view section);

    const std::string& section() const { return section_; }
    const std::vector<std::string>& values() const { return values_; }
    // The captions: "&" + number + " " + value (the number is the mnemonic).
    std::vector<std::string> captions() const;
    // The value an item passes on: its caption after the first blank.
    static std::string value_of_caption(std::string_view caption);

    // Puts `value` first (moving it up when listed, dropping the 26th item
    // when new) and rewrites keys "1" to "n" of the section; keys above n
    // stay as they are in the file. An empty value changes nothing.
    void save(std::string_view value);
    // Empties the list and deletes the whole section from the file.
    void clear();

  private:
    std::string product_id_;
    std::string section_;
    std::vector<std::string> values_;
};

// The menu-list save of a path.
void CTLD48500B(MenuList& list, std::string_view path);

}  // namespace zk
