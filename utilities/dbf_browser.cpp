/*
 * Presents a DBF table as a grid of text cells and turns edits and reports into calls on the table
 * engine. Callers count rows from 0 while the engine counts records from 1, so the methods taking
 * a row add one before they position the table. An edit runs as a chain of engine steps in which
 * the first failure stops the later ones and supplies the returned message; an empty message means
 * success. The report is built through cell(), so it moves the table's current record too.
 */
#include "utilities/dbf_browser.h"

#include <algorithm>
#include <filesystem>

#include "common/files.h"
#include "common/text.h"
#include "platform/ui.h"

namespace zk {

namespace {

// An index file beside the table under its name, in either letter case.
bool index_beside(const std::string& path, const char* lower, const char* upper) {
    // The extension is swapped in the full path: "data/CLAIM.DBF" is tried as "data/CLAIM.ntx" and
    // "data/CLAIM.NTX". A mixed-case extension such as ".Ntx" is not tried.
    std::filesystem::path stem(path);
    return file_exists(std::filesystem::path(stem).replace_extension(lower).string()) ||
           file_exists(std::filesystem::path(stem).replace_extension(upper).string());
}

// Cuts or fills to exactly `width` characters, which keeps the columns in line: at width 5
// "ADDRESS" becomes "ADDRE" and "CODE" gains one blank.
std::string padded(std::string_view text, std::size_t width) {
    std::string out(text.substr(0, width));
    out.resize(width, ' ');
    return out;
}

// The report's column widths: a field's length or its name's, whichever is
// longer; memo text gets 30 characters.
std::vector<std::size_t> report_widths(const std::vector<dbf::Field>& fields) {
    std::vector<std::size_t> widths;
    for (const dbf::Field& field : fields) {
        std::size_t width = static_cast<std::size_t>(field.type == 'M' ? 30 : field.length);
        widths.push_back(std::max(field.name.size(), width));
    }
    return widths;
}

}  // namespace

std::string dbf_viewer_path(const std::string& argument) {
    if (file_exists(argument)) return argument;
    std::string chosen = platform::ui().choose_file("Select a DBF file", "*.dbf", argument);
    return file_exists(chosen) ? chosen : std::string();
}

dbf::Result<DbfBrowser> DbfBrowser::open(const std::string& path) {
    dbf::OpenOptions options;
    // An NTX index wins when both kinds lie beside the table; with neither, the option keeps its
    // default.
    if (index_beside(path, ".ntx", ".NTX"))
        options.index = dbf::IndexKind::Ntx;
    else if (index_beside(path, ".cdx", ".CDX"))
        options.index = dbf::IndexKind::Cdx;
    auto table = dbf::Table::open(path, options);
    if (!table.ok()) return table.status();
    return DbfBrowser(std::move(*table));
}

std::string DbfBrowser::alias() const {
    return to_upper(std::filesystem::path(path()).stem().string());
}

std::string DbfBrowser::cell(int row, int column) {
    if (row < 0 || row >= row_count() || column < 0 || column >= static_cast<int>(fields().size()))
        return {};
    auto record = static_cast<std::uint32_t>(row + 1);
    // The table is moved only when another record is current, so reading a row cell by cell
    // positions it once.
    if (table_.record_number() != record && !table_.go_to(record).ok()) return {};
    auto value = table_.get(column);
    if (!value.ok()) return {};
    char type = fields()[static_cast<std::size_t>(column)].type;
    return std::string(type == 'C' || type == 'M' ? trim_right_blanks(*value) : trim(*value));
}

std::string DbfBrowser::append() {
    dbf::Status status = table_.append_blank();
    // The flush runs only after a successful append, so a refused append keeps its own message.
    if (status.ok()) status = table_.flush();
    return status.message();
}

std::string DbfBrowser::set_cell(int row, int column, const std::string& value) {
    if (row < 0 || row >= row_count()) return path() + ": no record " + std::to_string(row + 1);
    auto record = static_cast<std::uint32_t>(row + 1);
    // Positioning and writing both happen while the lock is held, so each way out after this line
    // has to pass the unlock.
    if (!table_.lock_record(record).ok()) return kDatabaseNotAvailable;
    dbf::Status status = table_.go_to(record);
    if (status.ok()) status = table_.set(column, value);
    // Run even when the move or the write failed, or the record would stay locked. Its own status
    // counts only if nothing failed before it.
    dbf::Status unlocked = table_.unlock_record(record);
    if (status.ok()) status = unlocked;
    if (status.ok()) status = table_.flush();
    return status.message();
}

std::string DbfBrowser::remove(int row) {
    if (row < 0 || row >= row_count()) return path() + ": no record " + std::to_string(row + 1);
    dbf::Status status = table_.go_to(static_cast<std::uint32_t>(row + 1));
    if (status.ok()) status = table_.delete_record();
    // Packing closes the gap, so row numbers held by a caller go stale: once row 3 is removed, the
    // former row 4 is row 3.
    if (status.ok()) status = table_.pack();
    if (status.ok()) status = table_.flush();
    return status.message();
}

std::string DbfBrowser::close() {
    return table_.close().message();
}

std::size_t dbf_report_width(const DbfBrowser& browser) {
    std::size_t width = std::string_view("Date: 00/00/0000, Time: 00:00:00").size();
    std::size_t line = 0;
    // One blank separates neighbouring columns: widths 30, 6 and 10 give 30+1+6+1+10 = 48. Widths
    // 10 and 8 give only 19, so the 32 characters of the date line decide.
    for (std::size_t w : report_widths(browser.fields())) line += (line ? 1 : 0) + w;
    return std::max(width, line);
}

std::vector<std::vector<std::string>> dbf_report_pages(DbfBrowser& browser, int lines_per_page,
                                                       const std::string& date,
                                                       const std::string& time) {
    lines_per_page = std::max(lines_per_page, 5);
    const auto& fields = browser.fields();
    const std::vector<std::size_t> widths = report_widths(fields);
    std::string heads, rule;
    for (std::size_t c = 0; c < fields.size(); ++c) {
        if (c) heads += ' ', rule += ' ';
        heads += padded(fields[c].name, widths[c]);
        rule += std::string(widths[c], '-');
    }
    // Builds one record's line. Line breaks inside a value become blanks, since a memo of several
    // lines would otherwise break the one-line-per-record layout that the page count relies on.
    // Numbers are set to the right of their column, other values to the left.
    auto line_of = [&](int row) {
        std::string line;
        for (std::size_t c = 0; c < fields.size(); ++c) {
            if (c) line += ' ';
            std::string value = browser.cell(row, static_cast<int>(c));
            std::replace(value.begin(), value.end(), '\n', ' ');
            std::replace(value.begin(), value.end(), '\r', ' ');
            bool number = fields[c].type == 'N' || fields[c].type == 'F';
            line += number ? right_aligned(value, static_cast<int>(widths[c]))
                           : padded(value, widths[c]);
        }
        return std::string(trim_right_blanks(line));
    };

    std::vector<std::vector<std::string>> pages;
    int row = 0;
    const int rows = browser.row_count();
    // The body runs before the test, so a table without records still gives one page with its
    // headings. The six heading lines count towards the page: at 60 lines a page holds 54 records,
    // and 120 records take three pages.
    do {
        std::vector<std::string> page = {
            "Report: " + browser.alias(),
            "Date: " + date + ", Time: " + time,
            "Page: " + right_aligned(static_cast<long long>(pages.size() + 1), 3),
            "",
            heads,
            rule};
        while (row < rows && static_cast<int>(page.size()) < lines_per_page)
            page.push_back(line_of(row++));
        pages.push_back(std::move(page));
    } while (row < rows);
    return pages;
}

}  // namespace zk
