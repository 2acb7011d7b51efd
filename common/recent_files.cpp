/*
 * Keeps numbered lists of recent values in the sections of an ini-style file. Sections are loaded
 * through read_entries into a vector indexed by key number, where an empty text stands for a key
 * without a value. Additions and menu saves change single sections through ini_write, while
 * keep_recent_sections replaces the whole list file. A MenuList works on the copy it took when
 * constructed: it does not notice later changes by other calls, and its next save writes that copy
 * over the keys from "1" on.
 */
#include "common/recent_files.h"

#include <algorithm>
#include <charconv>

#include "common/files.h"
#include "common/ini_file.h"
#include "common/text.h"

namespace zk {

namespace {

// Keys the add operation and the list read visit.
constexpr int kAddKeys = 21;
// Keys a toolbar drop-down offers.
constexpr int kDropDownKeys = 20;

// The entries of a section by key number, read from the file once; the first
// line of a key counts, as for a single read.
std::vector<std::string> read_entries(std::string_view product_id, std::string_view section,
                                      int keys) {
    // One slot more than there are keys, so that key n sits at index n; slot 0 stays unused.
    std::vector<std::string> values(static_cast<size_t>(keys) + 1);
    // Needed besides the values: a first line with an empty value must still shut out a later line
    // of the same key, and an empty text alone could not show that.
    std::vector<bool> seen(values.size());
    for (auto& [name, value] : ini_read_section(recent_list_path(product_id), section)) {
        int key = 0;
        const char* last = name.data() + name.size();
        // The whole name has to be a number: "12a" stops before its end, and an empty name or one
        // too large for an int sets the failure. Because the failure is tested first, name[0] is
        // looked at only in a name that has at least one character.
        auto [stop, failure] = std::from_chars(name.data(), last, key);
        // Keys are written without leading zeros: "01" is another key than "1".
        if (failure != std::errc() || stop != last || name[0] == '0' || key < 1 || key > keys)
            continue;
        if (!seen[static_cast<size_t>(key)]) values[static_cast<size_t>(key)] = value;
        seen[static_cast<size_t>(key)] = true;
    }
    return values;
}

}  // namespace

std::string recent_list_path(std::string_view product_id) {
    return std::string(product_id) + ".mru";
}

int CTLD48500E(std::string_view product_id, std::string_view value, std::string_view section) {
    // Values are stored and read back trimmed, so the trimmed text is the one to test for empty
    // and to compare.
    const std::string_view wanted = trim(value);
    if (wanted.empty()) return 0;
    const std::vector<std::string> entries = read_entries(product_id, section, kAddKeys);
    for (int key = 1; key <= kAddKeys; ++key) {
        const std::string& held = entries[static_cast<size_t>(key)];
        if (held == wanted) return 0;
        if (held.empty()) {
            // Writes are not checked: a failed one leaves the list as it was.
            ini_write(recent_list_path(product_id), section, std::to_string(key), wanted);
            return key;
        }
    }
    return 0;
}

std::vector<std::string> CTLD48500H(std::string_view product_id, std::string_view section) {
    std::vector<std::string> entries = read_entries(product_id, section, kAddKeys);
    std::vector<std::string> values;
    for (int key = 1; key <= kAddKeys; ++key) {
        std::string& value = entries[static_cast<size_t>(key)];
        if (value.empty()) continue;
        // Keys come in rising order, so this only grows the vector and fills skipped keys with
        // empty texts: values under "1" and "3" give three elements, the second one empty.
        values.resize(static_cast<size_t>(key));
        values.back() = std::move(value);
    }
    if (values.empty()) values.emplace_back();
    return values;
}

std::string CTLD48500I(std::string_view product_id, std::string_view section, int entry) {
    // The key is looked up by its text, so the upper limits used with read_entries do not apply
    // here.
    return ini_read(recent_list_path(product_id), section, std::to_string(entry));
}

std::string recent_scratch_path(std::string_view product_id) {
    return std::string(product_id) + ".xru";
}

bool keep_recent_sections(std::string_view product_id,
                          std::initializer_list<std::string_view> sections) {
    const std::string scratch = recent_scratch_path(product_id);
    FileError error;
    // The scratch file must start empty, because ini_write keeps sections it is not asked about
    // and those of an earlier run would otherwise be carried over.
    if (!write_text_file("", scratch, kCreate, error)) return false;
    for (std::string_view section : sections) {
        std::vector<std::string> values = read_entries(product_id, section, MenuList::kMaxItems);
        std::vector<std::pair<std::string, std::string>> entries;
        for (int key = 1; key <= MenuList::kMaxItems; ++key)
            if (!values[static_cast<size_t>(key)].empty())
                entries.emplace_back(std::to_string(key), values[static_cast<size_t>(key)]);
        // A section without values gets no header in the new file. If that holds for all of them,
        // the list file ends up empty.
        if (!entries.empty() && !ini_write(scratch, section, entries)) return false;
    }
    std::string content = read_whole_file(scratch, error);
    // The list file is replaced only now, since the loop above still reads its sections from it. A
    // failed read of the scratch file stops the write.
    return !error && write_text_file(content, recent_list_path(product_id), kCreate, error);
}

std::vector<DropDownEntry> CTLD48500F(std::string_view product_id, std::string_view section) {
    std::vector<std::string> values = read_entries(product_id, section, kDropDownKeys);
    std::vector<DropDownEntry> entries;
    for (int key = 1; key <= kDropDownKeys; ++key) {
        std::string& value = values[static_cast<size_t>(key)];
        // The key travels with its value because gaps are left out: with keys "1" and "4" the
        // second item still carries 4, which CTLD48500I needs to find it.
        if (!value.empty()) entries.push_back({key, std::move(value)});
    }
    return entries;
}

MenuList::MenuList(std::string product_id, std::string_view section)
    : product_id_(std::move(product_id)), section_(section) {
    // Uses the members, as the parameter product_id has been moved from by now.
    std::vector<std::string> entries = read_entries(product_id_, section_, kMaxItems);
    for (int key = 1; key <= kMaxItems; ++key) {
        std::string& value = entries[static_cast<size_t>(key)];
        // Gaps close up here: values under keys "1" and "4" become the first and second item, and
        // the next save writes them under "1" and "2".
        if (!value.empty()) values_.push_back(std::move(value));
    }
}

std::vector<std::string> MenuList::captions() const {
    std::vector<std::string> captions;
    for (size_t i = 0; i < values_.size(); ++i)
        captions.push_back("&" + std::to_string(i + 1) + " " + values_[i]);
    return captions;
}

std::string MenuList::value_of_caption(std::string_view caption) {
    size_t blank = caption.find(' ');
    // Only the first blank divides, so blanks inside the value survive: "&3 my file.txt" gives "my
    // file.txt".
    return blank == std::string_view::npos ? std::string() : std::string(caption.substr(blank + 1));
}

void MenuList::save(std::string_view value) {
    if (value.empty()) return;
    auto listed = std::find(values_.begin(), values_.end(), value);
    if (listed != values_.end()) {
        // Brings the listed value to the front and moves those before it down by one: saving C in
        // A, B, C, D gives C, A, B, D.
        std::rotate(values_.begin(), listed, listed + 1);
    } else {
        values_.insert(values_.begin(), std::string(value));
        if (values_.size() > static_cast<size_t>(kMaxItems)) values_.pop_back();
    }
    // Keys "1" to "n" in one rewrite of the file; writes are not checked.
    std::vector<std::pair<std::string, std::string>> entries;
    for (size_t i = 0; i < values_.size(); ++i)
        entries.emplace_back(std::to_string(i + 1), values_[i]);
    ini_write(recent_list_path(product_id_), section_, entries);
}

void MenuList::clear() {
    values_.clear();
    ini_delete_section(recent_list_path(product_id_), section_);
}

void CTLD48500B(MenuList& list, std::string_view path) {
    list.save(path);
}

}  // namespace zk
