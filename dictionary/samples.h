// The examples and sample projects: the lists fetched from the download
// location ("manifest.xml", "projects.xml"), the built-in example catalogue,
// the local example and project folders, installing a sample into them and
// running one through a parser front-end. The windows (examples_dialog.*,
// projects_dialog.*) lay these out.
//
// Sample files are fetched from the download location plus the sample's
// folder name, a slash and the file name. A file name read from a fetched
// document ("FILE" elements of "cmd.xml", its source and destination) is used
// only when it is a plain name: no folder separator, no "..", not absolute.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/front_ends.h"

namespace zk {

// A folder as the windows show it: "\name" is `name` under the current
// folder; back slashes read as slashes.
std::string local_folder(std::string_view text);

// Whether `name` may name a file inside a sample's folder.
bool plain_file_name(std::string_view name);

// --- Download location.

// The sample collection this program ships, or empty when it is not found.
std::string shipped_collection_folder();
// The download location: ZK_SAMPLES_URL when set, else "SAMPLESURL=" in the
// [X12] section of "zk.ini" in `folder`, else the file:// address of the
// shipped collection. No trailing slash.
std::string sample_location(const std::string& folder);

// GET of `location` + "/" + `relative` under the progress window titled
// `title`; the body, or nothing when it failed or was cancelled. A failure
// shows "Error: oHttp:open(): " and the client's error.
std::optional<std::string> download_document(const std::string& location, std::string_view relative,
                                             std::string_view title);

// --- Examples.

// The caption of example `k` (1..8); empty for any other number.
std::string_view example_caption(int k);

// One sample as the catalogue knows it.
struct ExampleEntry {
    int example = 0;     // k: folder "qadbt" + k
    std::string schema;  // "basicdbf.dbs"
    std::string map;     // "qadbt1a.cfg"
    std::string option;  // "ml" or empty
    std::string extra;   // "accessqadbt.mdb" or empty
};
// The catalogue entry whose tree text (caption + variant suffix) is `text`.
std::optional<ExampleEntry> example_entry(std::string_view text);

// A node of a two-level tree.
struct SampleNode {
    std::string text;
    std::vector<std::string> children;
};

// The left tree of the examples window under its root: one node per
// "QATEST" element of the manifest, named by its "NAME", with one child per
// variant whose element in it is not empty.
std::vector<SampleNode> available_examples(std::string_view manifest);
// The right tree: the schema files present in "qadbt" + k (k = 1..9).
std::vector<std::string> local_examples(const std::string& examples_folder);

// Installs the sample of tree text `text` (a catalogue entry) into
// "qadbt" + k of `examples_folder`, after the questions. True when every
// file was fetched and written.
bool install_example(const std::string& examples_folder, const std::string& location,
                     std::string_view text);
// Runs the sample of right-tree text `text` through the database parser
// front-end in its interactive form, from inside the example's folder (its
// schema names the map and tables there). `call` gives the context; nothing
// runs for a text the catalogue does not know.
std::optional<FrontEndResult> run_example(const std::string& examples_folder, std::string_view text,
                                          FrontEndCall call);

// --- Projects.

// Description lines: a line is closed at the first blank after it has
// reached 40 characters (that blank is dropped); the rest is the last line.
std::vector<std::string> description_lines(std::string_view description);

struct ProjectListing {
    std::string name;
    std::string description;
};
// The projects of "projects.xml": per "QAPROJECT" element its "PROJECT"
// and "DESCRIPTION".
std::vector<ProjectListing> available_projects(std::string_view projects_list);

struct LocalProject {
    int number = 0;           // n of folder "project" + n
    std::string folder;       // its path
    std::string description;  // "desc.txt", empty when missing
    std::string name() const { return "Project " + std::to_string(number); }
};
// The folders "project" + n (any letter case, n = 1..10) holding "cmd.xml".
std::vector<LocalProject> local_projects(const std::string& projects_folder);

// Installs project `n` (1-based position in the list) into "project" + n:
// "desc.txt", "cmd.xml" and every "FILE" of it. Nothing is written when
// "cmd.xml" cannot be fetched or names a file that is not a plain name.
bool install_project(const std::string& projects_folder, const std::string& location, int n,
                     const ProjectListing& project);

// What a project's "cmd.xml" asks for.
struct ProjectCommand {
    std::string type, source, destination, options;
    std::vector<std::string> files;
};
ProjectCommand read_project_command(std::string_view cmd_xml);

// Runs local project `n` from inside its folder: "X12,ODBC" through the
// database parser front-end, other types through the conversion front-end,
// both in their interactive form. Nothing runs (a message says why) when the
// folder has no "cmd.xml" or it names a source, destination or option file
// that is not a plain name.
std::optional<FrontEndResult> run_project(const std::string& projects_folder, int n,
                                          FrontEndCall call);

}  // namespace zk
