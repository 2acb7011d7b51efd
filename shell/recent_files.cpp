/*
 * Keeps lists of recently used values as numbered keys in the sections of an ini file, one file
 * per product id. The free functions go to the file on every call, and an empty key counts as a
 * free slot. MenuList instead loads its section once, works on that copy in memory and writes it
 * back on save. Both write the same keys, so a save can replace what CTLD48500E added after the
 * list was loaded.
 */
#include "shell/recent_files.h"

#include <algorithm>

#include "common/ini_file.h"
#include "common/text.h"

namespace zk::shell {

namespace {

// Keys the add operation and the list read visit.
constexpr int kAddKeys = 21;
// Keys a toolbar drop-down offers.
constexpr int kDropDownKeys = 20;

std::string read_key(std::string_view product_id, std::string_view section, int key) {
    return ini_read(recent_list_path(product_id), section, std::to_string(key));
}

}  // namespace

// The name has no folder, so the file is looked up in the process's current folder: "ABC" gives
// "ABC.mru" there.
std::string recent_list_path(std::string_view product_id) {
    return std::string(product_id) + ".mru";
}

// Keys are tried upwards from 1, and the scan ends at the first equal value or the first empty
// key. With all 21 keys holding other values nothing is written, and no older entry is pushed out.
void CTLD48500E(std::string_view product_id, std::string_view value, std::string_view section) {
    const std::string_view wanted = trim(value);
    if (wanted.empty()) return;
    for (int key = 1; key <= kAddKeys; ++key) {
        std::string held = read_key(product_id, section, key);
        if (held == wanted) return;
        if (held.empty()) {
            // Writes are not checked: a failed one leaves the list as it was.
            ini_write(recent_list_path(product_id), section, std::to_string(key), wanted);
            return;
        }
    }
}

std::vector<std::string> CTLD48500H(std::string_view product_id, std::string_view section) {
    std::vector<std::string> values;
    for (int key = 1; key <= kAddKeys; ++key) {
        std::string value = read_key(product_id, section, key);
        if (value.empty()) continue;
        // Growing to the key number keeps key n at index n - 1 and fills gaps with empty strings.
        // Keys 1=a and 3=c give {"a", "", "c"}; empty keys after the last filled one add nothing.
        values.resize(static_cast<size_t>(key));
        values.back() = std::move(value);
    }
    // The result has at least one element, even for an absent list.
    if (values.empty()) values.emplace_back();
    return values;
}

// The entry number is not limited to the 21 keys above, so the higher keys a MenuList writes can
// be read too.
std::string CTLD48500I(std::string_view product_id, std::string_view section, int entry) {
    return read_key(product_id, section, entry);
}

// Gaps are skipped, but each entry keeps its own key number, which CTLD48500I accepts to fetch the
// value again.
std::vector<DropDownEntry> CTLD48500F(std::string_view product_id, std::string_view section) {
    std::vector<DropDownEntry> entries;
    for (int key = 1; key <= kDropDownKeys; ++key) {
        std::string value = read_key(product_id, section, key);
        if (!value.empty()) entries.push_back({key, std::move(value)});
    }
    return entries;
}

// Gaps close up while loading, so a position in values_ can differ from the key it came from until
// save renumbers the entries.
MenuList::MenuList(std::string product_id, std::string_view section)
    : product_id_(std::move(product_id)), section_(section) {
    for (int key = 1; key <= kMaxItems; ++key) {
        std::string value = read_key(product_id_, section_, key);
        if (!value.empty()) values_.push_back(std::move(value));
    }
}

std::vector<std::string> MenuList::captions() const {
    std::vector<std::string> captions;
    for (size_t i = 0; i < values_.size(); ++i)
        captions.push_back("&" + std::to_string(i + 1) + " " + values_[i]);
    return captions;
}

// Splitting at the first blank undoes captions(), since the number before it holds none. "&2 my
// file.x12" gives "my file.x12", with the later blank kept.
std::string MenuList::value_of_caption(std::string_view caption) {
    size_t blank = caption.find(' ');
    return blank == std::string_view::npos ? std::string() : std::string(caption.substr(blank + 1));
}

void MenuList::save(std::string_view value) {
    if (value.empty()) return;
    auto listed = std::find(values_.begin(), values_.end(), value);
    if (listed != values_.end()) {
        // Moves the listed value to the front and shifts those before it down one: saving c in {a,
        // b, c} gives {c, a, b}.
        std::rotate(values_.begin(), listed, listed + 1);
    } else {
        values_.insert(values_.begin(), std::string(value));
        if (values_.size() > static_cast<size_t>(kMaxItems)) values_.pop_back();
    }
    // The whole list is rewritten from key 1, because a move to the front can change every
    // position before it. Keys above the list's size stay as they are in the file.
    const std::string path = recent_list_path(product_id_);
    for (size_t i = 0; i < values_.size(); ++i)
        ini_write(path, section_, std::to_string(i + 1), values_[i]);
}

// Deletes the section itself, so entries that CTLD48500E put there go as well.
void MenuList::clear() {
    values_.clear();
    ini_delete_section(recent_list_path(product_id_), section_);
}

void CTLD48500B(MenuList& list, std::string_view path) {
    list.save(path);
}

}  // namespace zk::shell
