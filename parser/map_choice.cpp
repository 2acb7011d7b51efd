/*
 * Picks the map file name for one parse and logs the steps of the choice. A name from the settings
 * is taken as it stands. Otherwise the base name comes from the interchange's version code through
 * kVersions, or from a schema line found by CTLD48400AE when a schema path is set or the version
 * gave no name. The extension and folder are added after that, and when the resulting file is
 * absent CTLD48600Q is asked for a replacement. An empty `name` means that no map has been chosen
 * so far.
 */
#include "parser/map_choice.h"

#include <unistd.h>

#include <array>
#include <cstdio>

#include "common/clock.h"
#include "common/files.h"
#include "platform/files.h"
#include "common/text.h"
#include "mapgen/mapgen.h"
#include "x12/reader.h"

namespace zk {

namespace {

struct VersionRow {
    std::string_view map;
    std::string_view v4010;
    std::string_view v5010;
};

// Implementation-guide versions per generic map.
constexpr std::array<VersionRow, 12> kVersions = {{
    {"837I", "004010X096A1", "005010X223A2"},
    {"835", "004010X091A1", "005010X221"},
    {"276", "004010X093A1A", "005010X212A"},
    {"277", "004010X093A1B", "005010X212B"},
    {"270", "004010X092A1A", "005010X279A"},
    {"271", "004010X092A1B", "005010X279B"},
    {"278a", "004010X094A1A", "005010X217A"},
    {"278b", "004010X094A1B", "005010X217B"},
    {"834", "004010X095A1", "005010X220"},
    {"837p", "004010X098A1", "005010X222A2"},
    {"837d", "004010X097A1", "005010X224A2"},
    {"820", "004010X061A1", "005010X218"},
}};

std::string current_directory() {
    char buffer[4096];
    return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

}  // namespace

// Codes must match exactly, suffix included: "005010X222A2" gives "837p", but "005010X222A1"
// matches no row and gives an empty string. No code stands in both columns, so the search order
// does not affect the result.
std::string CTL48400Y(const std::string& version_code) {
    for (const VersionRow& row : kVersions)
        if (row.v4010 == version_code) return std::string(row.map);
    for (const VersionRow& row : kVersions)
        if (row.v5010 == version_code) return std::string(row.map);
    return {};
}

std::string CTLD48400AE(const std::string& source, const std::string& current_map,
                        const std::vector<TableDef>& tables, const std::string& schema_path) {
    if (!file_exists(schema_path)) return current_map;
    std::string transaction = x12::transaction_probe(source);
    for (const TableDef& table : tables) {
        // The probed text need only begin a table's type: "837" against "837P" becomes "837P",
        // which then selects the schema line below. The first such table wins.
        if (istarts_with(table.transaction_type, transaction)) {
            transaction = to_upper(table.transaction_type);
            break;
        }
    }
    std::string text = CTL48400X(schema_path);
    for (std::string_view line : split_lines(text)) {
        // For "837P", the line "837P=claims" gives "claims": the + 1 skips the character after the
        // key, and the length test keeps that start inside the line.
        if (istarts_with(line, transaction) && line.size() > transaction.size())
            return std::string(line.substr(transaction.size() + 1));
    }
    return current_map;
}

std::string choose_map_file(const ParseRequest& request, const EngineSettings& settings,
                            const std::vector<TableDef>& tables, std::string& log,
                            std::string& probe_trace) {
    std::string name;
    // A configured name gets no ".cfg" and no map_path, and its file is not looked for; only
    // default_map_path can still change it.
    if (!settings.map_name.empty()) {
        name = settings.map_name;
        log += timed_line(" - Map File Set A to " + name);
        log += timed_line(" - X12 Version/Transaction NOT Detected  ");
    } else {
        log += timed_line(" - Source file =" + request.source);
        // Requests and responses share their guides: the transaction set (and
        // the 278's BHT02) tells which default map serves the interchange.
        const x12::TransactionIds ids = x12::transaction_ids(request.source);
        // The default map of the interchange's guide, asked for when the map
        // the version table names is not present.
        std::string guide_map;
        if (settings.schema_path.empty()) {
            const std::string version = x12::CTL48400K(request.source, settings.debug);
            if (!version.empty())
                guide_map = default_map_for(version + ".cfg", ids.st01, ids.bht02);
            name = CTL48400Y(version);
            // A version the table does not name is looked for under the guide's
            // default map name.
            if (name.empty() && !guide_map.empty())
                name = guide_map.substr(0, guide_map.size() - std::string_view(".cfg").size());
            if (!name.empty()) log += timed_line(" - Map File Set C to " + name);
        }
        // `name` is empty on both ways into this block, so an unchanged result from CTLD48400AE
        // means the schema named no map.
        if (!settings.schema_path.empty() || name.empty()) {
            name = CTLD48400AE(request.source, name, tables, settings.schema_path);
            if (!name.empty()) log += timed_line(" - Map File Set B to " + name);
            if (settings.debug && settings.schema_path.empty() && file_exists("tdebug.log")) {
                // The trace is read before the file is removed; a file left behind could be taken
                // for the trace of a later parse.
                probe_trace = CTL48400X("tdebug.log");
                std::remove("tdebug.log");
            }
        }
        if (!name.empty()) {
            name += ".cfg";
            if (!settings.map_path.empty()) name = settings.map_path + settings.separator + name;
            log += timed_line(" - Map File Set E to " + name);
            log += timed_line(" - X12 Version/Transaction Detected  ");
            log += "   Current Directory : " + current_directory() + "\r\n";
            log += "   Current Drive : /\r\n";
            log += "   Map File : " + name + "\r\n";
            if (file_exists(name)) {
                log += timed_line(" - Map File Set G to " + name);
            } else {
                // The mapping tool finds a default map of that name, or writes one.
                log += timed_line(" - X12 Detected Map File NOT Present ");
                // With a schema path guide_map is empty, so the file part is requested:
                // "/maps/837p.cfg" gives "837p.cfg". Without a slash, npos + 1 wraps to 0 and the
                // whole name is kept.
                std::string requested =
                    guide_map.empty() ? name.substr(name.find_last_of('/') + 1) : guide_map;
                // Mode 1 is tried first so that an existing map is preferred to a newly made one.
                // If both modes return nothing, the absent file's name stays.
                if (std::string found = CTLD48600Q(requested, 1, ids.st01, ids.bht02);
                    !found.empty()) {
                    name = found;
                    log += timed_line(" - Used Map file " + name);
                } else if (std::string made = CTLD48600Q(requested, 2, ids.st01, ids.bht02);
                           !made.empty()) {
                    name = made;
                    log += timed_line(" - Created and Used Map file " + name);
                }
            }
        }
    }
    if (!settings.default_map_path.empty() && !name.empty()) {
        name = settings.default_map_path + settings.separator + name;
        log += timed_line(" - Map File Set D to " + name);
    }
    return name;
}

}  // namespace zk
