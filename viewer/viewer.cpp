/*
 * Leads from a file path to an open view: the file is checked, loaded into one table, narrowed to
 * the interchange and set the user picks, and handed to the screens as a ViewContext. A base
 * context is built once for the file and copied for a view, with the fields that depend on the
 * chosen part replaced. Contexts point at tables and settings owned by the functions here, so
 * show_view must not return before its window has finished with them.
 */
#include "viewer/viewer.h"

#include <cstdio>

#include "common/files.h"
#include "platform/desktop.h"
#include "platform/ui.h"
#include "x12/reader.h"

namespace zk::viewer {

namespace {

// The first four characters of a file (fewer when it is shorter); a UTF-16
// file's as one byte each, after its byte-order mark.
std::string head_of(const std::string& path) {
    // Ten bytes hold a two-byte mark and four UTF-16 characters, just enough for the four wanted.
    std::string head(10, '\0');
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return {};
    // Cut to what was read, so a short file gives a short head and not one filled up with zero
    // bytes.
    head.resize(std::fread(head.data(), 1, head.size(), file));
    std::fclose(file);
    x12::TextEncoding encoding = x12::encoding_of_mark(head);
    if (encoding == x12::TextEncoding::kBytes) return head.substr(0, 4);
    // Leaves out the mark and takes two bytes per character: a full head gives (10 - 2) / 2 = 4.
    std::string text((head.size() - 2) / 2, '\0');
    x12::narrow_utf16(head.data() + 2, text.size(), encoding, text.data());
    return text;
}

// The standard check and its questions. False when the viewer is to close.
bool accept_file(const std::string& path) {
    platform::Ui& ui = platform::ui();
    // "No" to the first question closes the viewer. After "Yes" it closes only if the user also
    // wants Notepad and open_in_editor returns an empty text, which is taken as success; otherwise
    // the file is read after all.
    if (!x12::CTL39400AK(path)) {
        if (!ui.ask_yes_no(path +
                               " ISA segment is unreadable. This may not be a standard X12 "
                               "file.\nDo you wish to Continue to try and read this file?",
                           " WARNING : This may not be a standard X12 file.", false))
            return false;
        if (ui.ask_yes_no("Do you wish to use Notepad?", " Load Non Standard file into Notepad.",
                          false) &&
            platform::open_in_editor(path).empty())
            return false;
    }
    // In X12 the character after "ISA" is the element separator, so a blank there points to lost
    // delimiters. The user is told, and loading goes on.
    if (head_of(path) == "ISA ") ui.message("MEDCO file warning error. File is missing delimiters.");
    return true;
}

// Describes the whole file, with the version of its first interchange. The context keeps the
// addresses of table and settings, so both must outlive it and its copies.
ViewContext context_for(const SegmentTable& table, const ViewerCall& call,
                        const std::string& path, const ViewerSettings& settings) {
    ViewContext context;
    context.table = &table;
    context.file = path;
    context.folder = call.working_folder;
    context.st01 = table.first_st01();
    context.settings = &settings;
    context.units = CTL39400C(table, UnitField::kFile);
    context.version = CTL39400AB(table, 1, 4, "ISA");
    context.output_mode = call.output_mode;
    return context;
}

// Offers the sets of `interchange` until the list is closed (at most once per
// set), or views its only set, stepping its units by `field`.
void view_sets(const SegmentTable& interchange, const ViewContext& base, UnitField field,
               ViewerScreens& screens) {
    std::size_t sets = CTL39400AA("ST", interchange);
    // A table without any ST comes this way too and is shown as it is, with no list.
    if (sets <= 1) {
        ViewContext context = base;
        context.table = &interchange;
        context.st01 = interchange.first_st01();
        context.units = CTL39400C(interchange, field);
        screens.show_view(context);
        return;
    }
    std::vector<std::string> lines = set_list_lines(interchange);
    ViewContext listed = base;
    listed.table = &interchange;
    // Counts views and not different sets: opening the same set twice uses two turns, and with
    // three sets the list appears three times at most.
    for (std::size_t views = 0; views < sets; ++views) {
        std::optional<std::size_t> k = screens.choose_set(interchange, lines, listed);
        if (!k) return;
        // Lives for one pass of the loop while the context points at it, which works because
        // show_view returns after the view has closed.
        SegmentTable chosen = set_table(interchange, *k);
        ViewContext context = base;
        context.table = &chosen;
        context.st01 = chosen.first_st01();
        context.units = set_unit_index(chosen, context.st01);
        screens.show_view(context);
    }
}

}  // namespace

std::vector<std::string> interchange_list_lines(const SegmentTable& table) {
    std::size_t count = CTL39400AA("ISA", table);
    // BatchListDialog compares with this exact text to refuse a selection, so the two must be
    // changed together.
    if (count == 0) return {"Error"};
    std::vector<std::string> lines;
    for (std::size_t k = 1; k <= count; ++k) {
        int n = static_cast<int>(k);
        lines.push_back(CTL39400AB(table, n, 1, "ISA") + "  " + CTL39400AB(table, n, 2, "ISA") +
                        "  " + CTL39400AB(table, n, 3, "ISA"));
    }
    return lines;
}

std::vector<std::string> set_list_lines(const SegmentTable& table) {
    std::vector<std::string> lines;
    std::size_t count = CTL39400AA("ST", table);
    for (std::size_t k = 1; k <= count; ++k) {
        int n = static_cast<int>(k);
        lines.push_back(CTL39400AB(table, n, 1, "ST") + "  " + CTL39400AB(table, n, 3, "ST") +
                        "  " + CTL39400AB(table, n, 11, "ST"));
    }
    return lines;
}

UnitIndex set_unit_index(const SegmentTable& table, std::string_view st01) {
    if (st01 == "835") return CTL39400C(table, UnitField::kSet);
    if (st01 == "837") return CTL39400C(table, UnitField::kInterchange);
    return CTL39400C(table, UnitField::kFile);
}

std::string CTLD39400(const ViewerCall& call, ViewerScreens& screens) {
    platform::Ui& ui = platform::ui();
    ViewerSettings settings = read_viewer_settings(call.working_folder);
    std::string path = call.file;
    // A given path that does not exist leads to the file dialog, just as an empty one does. The
    // answer is tested again below, and an empty answer ends the run without a message.
    if (path.empty() || !file_exists(path))
        path = ui.choose_file("Select X12 File", settings.set_extension, call.start_folder);
    if (path.empty()) return {};
    if (!file_exists(path)) {
        ui.message(path + " File Not Found (1)");
        return {};
    }
    if (!accept_file(path)) return {};

    LoadResult loaded = CTL39400B(path);
    if (loaded.cancelled || loaded.table.empty()) return {};
    // Refers into `loaded`, which must therefore stay in scope until the last view has closed.
    const SegmentTable& file = loaded.table;
    ViewContext base = context_for(file, call, path, settings);

    std::size_t interchanges = CTL39400AA("ISA", file);
    if (interchanges <= 1) {
        // "MERGEST=OFF" keeps the sets apart without asking.
        if (CTL39400AA("ST", file) > 1 && settings.merge_sets &&
            !ui.ask_yes_no("Would you like to see the individual batchs?",
                           " Multiple Set Batch File.", true)) {
            // Reached when the user declines the individual batches. ST01 is still that of the
            // file's first set, so that set decides which view opens for all of them.
            SegmentTable merged = CTL39400AH(file);
            ViewContext context = base;
            context.table = &merged;
            context.merged = true;
            context.units = CTL39400C(merged, UnitField::kFile);
            screens.show_view(context);
        } else {
            view_sets(file, base, UnitField::kFile, screens);
        }
        // The file counts as opened even when the user closed the set list without choosing
        // anything.
        return path;
    }

    std::vector<std::string> lines = interchange_list_lines(file);
    for (std::size_t views = 0; views < interchanges; ++views) {
        std::optional<std::size_t> k = screens.choose_interchange(file, lines, base);
        if (!k) break;
        SegmentTable chosen = interchange_table(file, *k);
        ViewContext context = base;
        // view_sets replaces the table, ST01 and units for the view it opens, but not the version,
        // which would otherwise stay that of the file's first interchange.
        context.version = CTL39400AB(chosen, 1, 4, "ISA");
        view_sets(chosen, context, UnitField::kInterchange, screens);
    }
    return path;
}

}  // namespace zk::viewer
