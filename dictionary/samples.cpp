/*
 * Lists, downloads and runs sample X12 examples and numbered projects. An example is identified by
 * its display text: example_entry turns caption plus suffix into a folder number and file names,
 * which install_example fetches and run_example hands to the front-end. A project is identified by
 * its number, and its cmd.xml says which files to fetch and how to run them. Names read from
 * cmd.xml go through accept_name before they become paths. Both run functions make their paths
 * absolute first and then change the process's working folder for the length of the call.
 */
#include "dictionary/samples.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "common/files.h"
#include "common/ini_file.h"
#include "common/line_loader.h"
#include "common/tag_text.h"
#include "common/text.h"
#include "platform/files.h"
#include "platform/http.h"
#include "platform/ui.h"

#ifndef ZK_INSTALLED_SAMPLES
// The guard lets the build supply its own folder; shipped_collection_folder tries it before
// ZK_SOURCE_SAMPLES.
#define ZK_INSTALLED_SAMPLES ""
#endif
#ifndef ZK_SOURCE_SAMPLES
#define ZK_SOURCE_SAMPLES ""
#endif

namespace zk {

namespace {

// Position is meaning: the caption at index k - 1 belongs to example k and folder "qadbt" + k.
// Reordering would attach captions to the wrong files.
constexpr std::array<std::string_view, 8> kCaptions = {
    "835 Remittance",           "837I Institutional Claims", "837P Professional Claims",
    "271 Eligibility Response", "837D Dental Claims",        "270 Eligibility Inquiry",
    "834 Benefit Enrollment",   "277 Claim Status Response",
};

// The variant tags of the manifest and the text each adds to the name.
struct ManifestVariant {
    std::string_view tag;
    // Begins with a space because it is appended directly to the name.
    std::string_view suffix;
};
// The order here, not that of the manifest, sets the order of the variants under an example. For a
// variant to be installable, its suffix must equal one in kCatalogue character for character.
constexpr std::array<ManifestVariant, 11> kManifestVariants = {{
    {"MLDBF", " DBF using the ML option"},
    {"MLACCESS", " Access using the ML option"},
    {"MLMSSQL", " Microsoft SQL using the ML option"},
    {"MLMYSQL", " MySQL using the ML option"},
    {"MLORACLE", " Oracle using the ML option"},
    {"BASICDBF", " Basic DBF"},
    {"BASICACCESS", " Basic Access"},
    {"BASICMSSQL", " Basic Microsoft SQL"},
    {"BASICMYSQLWEB", " Basic MySQLWeb"},
    {"BASICMYSQL", " Basic MySQL"},
    {"BASICORACLE", " Basic Oracle"},
}};

// The variants the catalogue knows; `ml_only` variants exist for 835 alone.
struct CatalogueVariant {
    std::string_view suffix;
    std::string_view schema;
    // Also selects the "ml" option and the map file qadbt1c.cfg.
    bool ml;
    // One further file to download with the example, or empty for none.
    std::string_view extra;
};
// Suffixes are compared whole, so " Basic MySQL" cannot be mistaken for " Basic MySQLWeb" and the
// order of the rows does not matter.
constexpr std::array<CatalogueVariant, 9> kCatalogue = {{
    {" Basic DBF", "basicdbf.dbs", false, ""},
    {" Basic Access", "basicaccess.dbs", false, "accessqadbt.mdb"},
    {" Basic Microsoft SQL", "basicmssql.dbs", false, ""},
    {" Basic MySQLWeb", "basicmysqlweb.dbs", false, ""},
    {" Basic MySQL", "basicmysql.dbs", false, ""},
    {" Basic Oracle", "basicoracle.dbs", false, ""},
    {" DBF using the ML option", "mldbf.dbs", true, ""},
    {" Microsoft SQL using the ML option", "mlmssql.dbs", true, ""},
    {" MySQL using the ML option", "mlmysql.dbs", true, ""},
}};

// The schema files the local example tree looks for, in order, with the
// text each adds to the caption.
struct LocalVariant {
    std::string_view schema;
    std::string_view suffix;
};
constexpr std::array<LocalVariant, 12> kLocalVariants = {{
    {"mldbf.dbs", " DBF using the ML option"},
    {"basicdbf.dbs", " Basic DBF"},
    {"mlaccess.dbs", " Access with teh ML option"},
    {"basicaccess.dbs", " Basic Access"},
    {"mlmssql.dbs", " Microsoft SQL using the ML option"},
    {"basicmssql.dbs", " Basic Microsoft SQL"},
    {"mlmysqlweb.dbs", " MySQLWeb with ML option"},
    {"basicmysqlweb.dbs", " Basic MySQLWeb"},
    {"mlmysql.dbs", " MySQL using the ML option"},
    {"basicmysql.dbs", " Basic MySQL"},
    {"mloracle.dbs", " Oracle with the ML option"},
    {"basicoracle.dbs", " Basic Oracle"},
}};

// Highest project number local_projects looks for; a folder with a larger number is not listed.
constexpr int kLocalProjects = 10;

// Runs in `folder` for its lifetime and returns to the folder it left: the
// sample files name one another relative to the sample's folder.
class InFolder {
  public:
    // The error_code overloads report failure without throwing. The caller must test entered()
    // before relying on relative names.
    explicit InFolder(const std::string& folder) {
        std::error_code ec;
        previous_ = std::filesystem::current_path(ec);
        std::filesystem::current_path(folder, ec);
        entered_ = !ec;
    }
    ~InFolder() {
        std::error_code ec;
        // Goes back only if the constructor got in; otherwise the working folder was not changed.
        if (entered_) std::filesystem::current_path(previous_, ec);
    }
    // A copy would change the working folder a second time when destroyed.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    bool entered() const { return entered_; }

  private:
    std::filesystem::path previous_;
    bool entered_ = false;
};

// Resolves against the working folder of the moment, so it has to be called before InFolder
// changes it. "." and ".." are folded by text alone: "/a/b/../c" becomes "/a/c". On failure the
// path comes back unchanged.
std::string absolute(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// Makes `folder` (and its parent, the samples folder) after "Create folder?".
// True when the folder exists afterwards.
bool make_sample_folder(const std::string& samples_folder, const std::string& folder) {
    if (folder_exists(folder)) return true;
    if (!platform::ui().ask_yes_no("Create folder " + folder + " ?", "Create folder?", true))
        return false;
    // Parent first, because mkdir makes one level at a time. Folders above samples_folder must
    // already exist.
    for (const std::string& path : {samples_folder, folder}) {
        if (folder_exists(path)) continue;
        if (::mkdir(path.c_str(), 0777) != 0) {
            platform::ui().message("DOS error " + std::to_string(errno), "Create folder?");
            return false;
        }
    }
    return true;
}

// Refuses a name from a fetched document that is not a plain name.
bool accept_name(std::string_view name, std::string_view where) {
    // These names are joined to both the download location and the local folder, so a separator or
    // ".." would point outside the sample's folder.
    if (plain_file_name(name)) return true;
    platform::ui().message("Refused the file name \"" + std::string(name) + "\" in " +
                               std::string(where) +
                               ": a sample file must be a plain name in the sample's folder. "
                               "Nothing was written.",
                           "WARNING");
    return false;
}

// Fetches each of `names` from `location`/`folder_name`/ into `folder`
// under the open progress window, file after file. False when one failed
// (reported) or the user cancelled; the files fetched before it stay.
bool fetch_files(const std::string& location, const std::string& folder_name,
                 const std::vector<std::string>& names, const std::string& folder) {
    platform::Ui& ui = platform::ui();
    const int count = static_cast<int>(names.size());
    for (int i = 0; i < count; ++i) {
        // Every file has an equal share of the bar whatever its size. An empty list skips the
        // loop, and with it the division by count.
        ui.progress_set(i * 100 / count);
        if (ui.progress_cancelled()) return false;
        auto progress = [&ui, i, count](std::int64_t received, std::int64_t expected) {
            // An unknown size counts as 0, so the bar waits at the start of the file's share. With
            // three files and the second half received, the next line gives (100 + 50) / 3 = 50.
            int share = expected > 0 ? static_cast<int>(received * 100 / expected) : 0;
            ui.progress_set((i * 100 + share) / count);
            // Returning false asks the download to stop, so cancelling also works in the middle of
            // a file.
            return !ui.progress_cancelled();
        };
        const std::string& name = names[static_cast<std::size_t>(i)];
        std::string error = http::download(location + "/" + folder_name + "/" + name,
                                           folder + "/" + name, progress);
        // Tested before the general error case, so a cancel by the user brings up no warning.
        if (error == "cancelled") return false;
        if (!error.empty()) {
            ui.message("Error: oHttp:open(): " + error, "WARNING");
            return false;
        }
    }
    ui.progress_set(100);
    return true;
}

// The progress window for the life of a download.
class ProgressWindow {
  public:
    ProgressWindow(std::string_view title, std::string_view text) {
        platform::ui().progress_open(title, text);
    }
    // Closing in the destructor covers the early returns after errors and cancels as well.
    ~ProgressWindow() { platform::ui().progress_close(); }
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;
};

// The folder of local project `n`: "project" + n in any letter case, or the
// name to create.
std::string project_folder(const std::string& projects_folder, int n) {
    // Looks for an existing folder first, so "Project3" is reused on a case-sensitive file system
    // instead of a second "project3" being made. The first match in listing order wins, and the
    // result keeps the spelling found on disk.
    const std::string name = "project" + std::to_string(n);
    for (const FolderEntry& e : list_folder(projects_folder))
        if (e.kind == FolderEntry::kFolder && iequals(e.name, name))
            return projects_folder + "/" + e.name;
    return projects_folder + "/" + name;
}

}  // namespace

// Turns a folder typed in DOS style into a local path. With the current folder /work, "\dd\"
// becomes "/dd/", then "/work/dd/", and finally "/work/dd".
std::string local_folder(std::string_view text) {
    std::string_view typed = trim(text);
    std::string folder(typed);
    for (char& c : folder)
        if (c == '\\') c = '/';
    // Tests the typed text, not the converted one, so a path typed as "/dd" stays absolute. A
    // double backslash at the start is left without the current folder too. The loop below keeps a
    // lone "/".
    if (typed.starts_with('\\') && !typed.starts_with("\\\\")) folder = current_folder() + folder;
    while (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    return folder;
}

// Stricter than a path check: ".." is refused anywhere, so "a..b" fails too, and so does a colon.
// A blank name is not a name.
bool plain_file_name(std::string_view name) {
    return !trim(name).empty() && name.find_first_of("/\\") == std::string_view::npos &&
           name.find("..") == std::string_view::npos && name.find(':') == std::string_view::npos;
}

std::string shipped_collection_folder() {
    // A folder counts if it holds manifest.xml; the installed samples win over those of the source
    // tree.
    for (const char* folder : {ZK_INSTALLED_SAMPLES, ZK_SOURCE_SAMPLES})
        if (*folder && file_exists(std::string(folder) + "/manifest.xml")) return folder;
    return {};
}

// Tries the environment, then zk.ini, then the shipped collection, and takes the first that is not
// empty. A variable set to blanks counts as unset because of the trim. The result can still be
// empty, which download_document reports.
std::string sample_location(const std::string& folder) {
    std::string location;
    if (const char* from_environment = std::getenv("ZK_SAMPLES_URL"))
        location = trim(from_environment);
    if (location.empty()) {
        std::string ini = find_file_any_case(folder, "zk.ini");
        if (!ini.empty()) location = ini_read(ini, "X12", "SAMPLESURL");
    }
    // A file URL lets shipped samples go through the same download code as remote ones.
    if (location.empty()) {
        std::string shipped = shipped_collection_folder();
        if (!shipped.empty()) location = http::file_url(shipped);
    }
    while (location.ends_with('/')) location.pop_back();
    return location;
}

std::optional<std::string> download_document(const std::string& location, std::string_view relative,
                                             std::string_view title) {
    platform::Ui& ui = platform::ui();
    // Checked before the progress window opens, so a missing location gives just the message.
    if (location.empty()) {
        ui.message("Error: oHttp:open(): no download location is set", "WARNING");
        return std::nullopt;
    }
    ProgressWindow window(title, "Downloading " + std::string(relative));
    auto progress = [&ui](std::int64_t received, std::int64_t expected) {
        ui.progress_set(expected > 0 ? static_cast<int>(received * 100 / expected) : 0);
        return !ui.progress_cancelled();
    };
    http::Fetched fetched = http::get(location + "/" + std::string(relative), progress);
    // Comes before the ok test so that a cancel returns quietly, without the warning below.
    if (fetched.cancelled) return std::nullopt;
    if (!fetched.ok) {
        ui.message("Error: oHttp:open(): " + fetched.error, "WARNING");
        return std::nullopt;
    }
    // The explicit move is needed: body is a member of a local, so returning it would otherwise
    // copy the whole document.
    return std::move(fetched.body);
}

std::string_view example_caption(int k) {
    // Numbers count from 1. Outside the table the result is an empty view, so callers can ask for
    // a number without a caption.
    if (k < 1 || k > static_cast<int>(kCaptions.size())) return {};
    return kCaptions[static_cast<std::size_t>(k - 1)];
}

// "837P Professional Claims Basic MySQL" matches caption 3, leaving " Basic MySQL": schema
// basicmysql.dbs, map qadbt3a.cfg, no option. "835 Remittance DBF using the ML option" gives
// example 1 with mldbf.dbs, qadbt1c.cfg and option "ml". Text that does not match exactly gives
// nothing.
std::optional<ExampleEntry> example_entry(std::string_view text) {
    for (int k = 1; k <= static_cast<int>(kCaptions.size()); ++k) {
        std::string_view caption = example_caption(k);
        if (!text.starts_with(caption)) continue;
        for (const CatalogueVariant& v : kCatalogue) {
            // The ML variants are accepted for example 1 alone, so the same suffix after another
            // caption is passed over.
            if (text.substr(caption.size()) != v.suffix || (v.ml && k != 1)) continue;
            ExampleEntry entry;
            entry.example = k;
            entry.schema = v.schema;
            entry.map = v.ml ? "qadbt1c.cfg" : "qadbt" + std::to_string(k) + "a.cfg";
            entry.option = v.ml ? "ml" : "";
            entry.extra = v.extra;
            return entry;
        }
    }
    return std::nullopt;
}

std::vector<SampleNode> available_examples(std::string_view manifest) {
    // Each example's fields are read inside its own "QATEST" element, so an
    // entry that leaves out an empty variant tag does not shift the others.
    std::vector<SampleNode> nodes;
    // Elements are counted from 1, as tag_element expects.
    const int count = tag_count(manifest, "QATEST");
    for (int k = 1; k <= count; ++k) {
        const std::string entry = tag_element(manifest, "QATEST", k);
        SampleNode node;
        node.text = tag_element(entry, "NAME");
        for (const ManifestVariant& v : kManifestVariants)
            if (!tag_element(entry, v.tag).empty())
                node.children.push_back(node.text + std::string(v.suffix));
        nodes.push_back(std::move(node));
    }
    return nodes;
}

// Detects variants by their schema files, so one folder yields several entries if several variants
// were installed into it. Entries are ordered by example number and then by kLocalVariants.
std::vector<std::string> local_examples(const std::string& examples_folder) {
    std::vector<std::string> entries;
    for (int k = 1; k <= 9; ++k) {
        const std::string folder = examples_folder + "/qadbt" + std::to_string(k);
        for (const LocalVariant& v : kLocalVariants)
            if (file_exists(folder + "/" + std::string(v.schema)))
                entries.push_back(std::string(example_caption(k)) + std::string(v.suffix));
    }
    return entries;
}

// False covers unknown text, a refused question, a folder that could not be made and a failed or
// cancelled download. Files fetched before a failure stay in the folder.
bool install_example(const std::string& examples_folder, const std::string& location,
                     std::string_view text) {
    std::optional<ExampleEntry> entry = example_entry(text);
    if (!entry) return false;
    platform::Ui& ui = platform::ui();
    if (!ui.ask_yes_no("Download and install the " + std::string(text) + " example?",
                       "Set up this example?", true))
        return false;
    const std::string folder_name = "qadbt" + std::to_string(entry->example);
    const std::string folder = examples_folder + "/" + folder_name;
    if (!make_sample_folder(examples_folder, folder)) return false;
    // The names are the same remotely and locally, under "qadbt" plus the number on both sides.
    // They come from the tables above and not from a download, so accept_name is not needed.
    std::vector<std::string> names = {"source.x12", entry->map, entry->schema};
    if (!entry->extra.empty()) names.push_back(entry->extra);
    // Opened after the questions are settled, and must stay in scope while fetch_files moves its
    // bar.
    ProgressWindow window("Download", "Installing the " + std::string(text) + " example");
    return fetch_files(location, folder_name, names, folder);
}

std::optional<FrontEndResult> run_example(const std::string& examples_folder, std::string_view text,
                                          FrontEndCall call) {
    std::optional<ExampleEntry> entry = example_entry(text);
    if (!entry) return std::nullopt;
    const std::string folder =
        absolute(examples_folder + "/qadbt" + std::to_string(entry->example));
    // Has to be settled before InFolder below, or it would name the example's folder instead of
    // the user's. The call was passed by value, so the caller's copy is untouched.
    if (call.current_folder.empty()) call.current_folder = current_folder();
    call.current_folder = absolute(call.current_folder);
    call.mode = 3;
    call.source = folder + "/source.x12";
    call.options = entry->option;
    call.schema_path = folder + "/" + entry->schema;
    // Lives until the function returns, so the front-end runs inside the sample folder and the old
    // folder is restored afterwards, even if an exception passes through.
    InFolder inside(folder);
    if (!inside.entered()) {
        platform::ui().message("Cannot open the example folder " + folder, "WARNING");
        return std::nullopt;
    }
    return CTLD48503(call);
}

// Breaks at the first space once a line has 40 bytes, so words stay whole and lines can run
// longer. After 38 characters, a space is kept and a five-letter word brings the line to 44; the
// next space ends it and is dropped.
std::vector<std::string> description_lines(std::string_view description) {
    std::vector<std::string> lines;
    std::string line;
    for (char c : description) {
        if (c == ' ' && line.size() >= 40) {
            lines.push_back(std::move(line));
            // A moved-from string has an unspecified value, so it is cleared before it is filled
            // again.
            line.clear();
            continue;
        }
        line += c;
    }
    // Adds the remainder, which has no space after it to end it. An empty description gives no
    // lines.
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

std::vector<ProjectListing> available_projects(std::string_view projects_list) {
    std::vector<ProjectListing> projects;
    const int count = tag_count(projects_list, "QAPROJECT");
    for (int n = 1; n <= count; ++n) {
        const std::string entry = tag_element(projects_list, "QAPROJECT", n);
        // Both fields are looked up inside the project's own element, so a missing DESCRIPTION
        // does not pick up that of the next project.
        projects.push_back({tag_element(entry, "PROJECT"), tag_element(entry, "DESCRIPTION")});
    }
    return projects;
}

// A folder counts as a project if it holds cmd.xml. Gaps are skipped but numbers are kept: with
// projects 1 and 4 present, the list has two entries numbered 1 and 4.
std::vector<LocalProject> local_projects(const std::string& projects_folder) {
    std::vector<LocalProject> projects;
    for (int n = 1; n <= kLocalProjects; ++n) {
        const std::string folder = project_folder(projects_folder, n);
        if (!file_exists(folder + "/cmd.xml")) continue;
        LocalProject project;
        project.number = n;
        project.folder = folder;
        FileError error;
        // The error is not examined, so the description does not decide whether the project is
        // listed.
        project.description = read_whole_file(folder + "/desc.txt", error);
        projects.push_back(std::move(project));
    }
    return projects;
}

// Trims the values but does not judge them; callers must pass the names through accept_name before
// using them in a path.
ProjectCommand read_project_command(std::string_view cmd_xml) {
    ProjectCommand command;
    command.type = trim(tag_element(cmd_xml, "TYPE"));
    command.source = trim(tag_element(cmd_xml, "SOURCE"));
    command.destination = trim(tag_element(cmd_xml, "DESTINATION"));
    command.options = trim(tag_element(cmd_xml, "OPTIONS"));
    const int files = tag_count(cmd_xml, "FILE");
    for (int i = 1; i <= files; ++i)
        command.files.emplace_back(trim(tag_element(cmd_xml, "FILE", i)));
    return command;
}

bool install_project(const std::string& projects_folder, const std::string& location, int n,
                     const ProjectListing& project) {
    platform::Ui& ui = platform::ui();
    if (!ui.ask_yes_no("Would you like to download " + project.name + "?", "Download Project?",
                       true))
        return false;
    // The remote name is in lower case, while the local folder may be spelled differently, so the
    // two are kept apart.
    const std::string folder_name = "project" + std::to_string(n);
    const std::string folder = project_folder(projects_folder, n);
    if (!make_sample_folder(projects_folder, folder)) return false;

    // Fetched into memory, so its file names can be checked before it reaches the disk.
    std::optional<std::string> cmd =
        download_document(location, folder_name + "/cmd.xml", "Download");
    if (!cmd) return false;
    ProjectCommand command = read_project_command(*cmd);
    // The whole list is checked before the first write, so one refused name means that no file of
    // the project is saved.
    for (const std::string& name : command.files)
        if (!accept_name(name, folder_name + "/cmd.xml")) return false;

    // The || stops at the first failed write. desc.txt goes first because cmd.xml is what makes
    // local_projects list the folder.
    if (!CSC_0001E(project.description, folder + "/desc.txt", kCreate) ||
        !CSC_0001E(*cmd, folder + "/cmd.xml", kCreate))
        return false;
    // The window of download_document closed when it returned, so the two do not overlap.
    ProgressWindow window("Download", "Installing " + project.name);
    return fetch_files(location, folder_name, command.files, folder);
}

std::optional<FrontEndResult> run_project(const std::string& projects_folder, int n,
                                          FrontEndCall call) {
    const std::string folder = absolute(project_folder(projects_folder, n));
    if (!file_exists(folder + "/cmd.xml")) {
        platform::ui().message("No cmd.xml in " + folder, "WARNING");
        return std::nullopt;
    }
    // Read from disk, where it may have been edited since the installation, so its names are
    // checked again below.
    ProjectCommand command = read_project_command(CTL48400X(folder + "/cmd.xml"));
    const std::string where = folder + "/cmd.xml";
    if (!command.source.empty() && !accept_name(command.source, where)) return std::nullopt;
    if (!command.destination.empty() && !accept_name(command.destination, where))
        return std::nullopt;
    // File-valued options (MAP=, SCHEMA=, OUTFILE= ...) stay in the folder too.
    for (std::string_view item : split(command.options, ',')) {
        // Applies to every option with an equals sign, whatever its key: "OUTFILE=../x" is
        // refused. Options without a value, and empty values, pass.
        std::size_t equals = item.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view value = trim(item.substr(equals + 1));
        if (!value.empty() && !accept_name(value, where)) return std::nullopt;
    }
    // As in run_example, this must come before the change of folder.
    if (call.current_folder.empty()) call.current_folder = current_folder();
    call.current_folder = absolute(call.current_folder);
    call.mode = 3;
    call.type = command.type;
    // An empty source stays empty instead of becoming the bare folder path, whereas an empty
    // destination means the project folder itself.
    call.source = command.source.empty() ? "" : folder + "/" + command.source;
    call.destination = command.destination.empty() ? folder : folder + "/" + command.destination;
    InFolder inside(folder);
    if (!inside.entered()) {
        platform::ui().message("Cannot open the project folder " + folder, "WARNING");
        return std::nullopt;
    }
    if (iequals(command.type, "X12,ODBC")) {
        // The schema goes to the front-end as its schema, the other options as they are.
        std::string others;
        // Splits the schema off from the rest: "MAP=a.cfg,SCHEMA=b.dbs,ml" gives schema_path
        // folder/b.dbs and leaves "MAP=a.cfg,ml". The comma is added only once something has been
        // collected.
        for (std::string_view item : split(command.options, ',')) {
            if (istarts_with(trim(item), "SCHEMA=")) {
                call.schema_path =
                    folder + "/" + std::string(trim(item.substr(item.find('=') + 1)));
                continue;
            }
            others += (others.empty() ? "" : ",") + std::string(item);
        }
        call.options = others;
        // This route passes no destination, so the value set above is dropped.
        call.destination.clear();
        return CTLD48503(call);
    }
    // Other types receive their options unchanged, with SCHEMA= still among them if it was given.
    call.options = command.options;
    return CTLD48403(call);
}

}  // namespace zk
