// The "Parser Mapping Tool": the map files of a working folder, the plain-words
// reading of a field line, interactive map generation and the Save Map dialog's
// logic. The Qt window (mapping_tool_dialog.h) only lays these out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zk {

// The dialogs of interactive generation that are more than a yes/no question
// or a file chooser (those go through platform::ui()). The Qt window gives
// its own; tests script the answers.
class GenerationDialogs {
  public:
    virtual ~GenerationDialogs() = default;
    // CTL48600C, titled `title` ("Generate X12N Configuration"): the index of
    // the transaction whose button was pressed; 0 for "Exit" or closing.
    virtual int choose_transaction(std::string_view title) = 0;
    // CTL48600E "Select x12 Version Mapping Option": a MapVersion; 0 for closing.
    virtual int choose_version() = 0;
    // CTL48600D: a number under `prompt`, starting at `shown`; closing
    // returns the number shown.
    virtual int ask_number(std::string_view prompt, int shown) = 0;
    // CTLD48600H "Save Map" over `proposed` and `text` (see SaveMap): the
    // trimmed name in the dialog when it closes, saved or not.
    virtual std::string save_map(const std::string& proposed, const std::string& text) = 0;
};

// The Save Map dialog's logic (CTLD48600H). The status is fixed when the
// dialog opens; "Continue" writes by the overwrite-confirmed write.
class SaveMap {
  public:
    static constexpr int kNameWidth = 255;

    SaveMap(std::string proposed, std::string text);
    const std::string& proposed() const { return proposed_; }
    // "File Present " or "File Not Present " for the proposed name.
    const std::string& status() const { return status_; }
    // "Continue": writes the text under the trimmed `name` (asking "OVERWRITE?"
    // when it exists) and returns that trimmed name.
    std::string save(std::string_view name) const;

  private:
    std::string proposed_;
    std::string text_;
    std::string status_;
};

// Interactive generation (CTL48600B) for the working `folder` (ending with the
// separator) and `industry` ("X12N"): the confirmation, transaction, version,
// count and include questions in their order, the header block and the
// template body, then the Save Map dialog. Returns the name the Save Map
// dialog returns; empty, without the Save Map dialog, when the user declines
// "Generate New Map?" or closes the transaction or the version dialog.
std::string CTL48600B(const std::string& folder, std::string_view industry,
                      GenerationDialogs& dialogs);

// The plain-words reading of one map line (CTLD48600O): one entry per line of
// the description panel; empty for lines that are not field lines.
std::vector<std::string> CTLD48600O(std::string_view row);

// What the "Parser Mapping Tool" window shows and what its buttons do.
// Positions of the two browses are 1-based, as the window shows them.
class MappingTool {
  public:
    // `folder`: the caller's folder; relative folders are taken under the
    // current folder, and a separator is always appended.
    MappingTool(std::string_view folder, std::string industry = "X12N");

    const std::string& folder() const { return folder_; }
    const std::string& industry() const { return industry_; }
    // The "*.cfg" files of the folder (names without folder), directory order.
    const std::vector<std::string>& files() const { return files_; }
    const std::vector<std::string>& rows() const { return rows_; }
    int list_index() const { return list_index_; }
    int row_index() const { return row_index_; }
    const std::string& current_path() const { return current_path_; }
    // "Working Folder : " and the folder.
    std::string folder_caption() const;
    // "Selected File : " and the current path; empty while no file is chosen.
    std::string file_caption() const;
    // The description of the highlighted row, one entry per line.
    const std::vector<std::string>& description() const { return description_; }

    void set_list_index(int index);
    void set_row_index(int index);
    // "Review": the highlighted file becomes the current one and its lines
    // the rows (a missing or unreadable file leaves the rows as they are).
    void review();
    // "Notepad": the highlighted file becomes the current one and is opened
    // in the text editor. Empty when the editor started, else why not.
    std::string notepad();
    // "Generate": interactive generation; the name saved becomes the current
    // file, its lines the rows, and the file list is read again.
    void generate(GenerationDialogs& dialogs);

  private:
    void choose_current_file();
    void load_rows();
    void list_files();

    std::string folder_;
    std::string industry_;
    std::vector<std::string> files_;
    std::vector<std::string> rows_{std::string()};
    int list_index_ = 1;
    int row_index_ = 1;
    std::string current_path_;
    std::vector<std::string> description_;
};

}  // namespace zk
