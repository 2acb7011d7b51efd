// Which map file a parse uses.
#pragma once

#include <string>
#include <vector>

#include "parser/engine.h"
#include "parser/schema.h"

namespace zk {

// The generic map base name of an implementation-guide version code (GS08),
// such as "837p" for "004010X098A1"; empty when the code is not in the table.
std::string CTL48400Y(const std::string& version_code);

// The map base name the schema names for the transaction of `source`, or
// `current_map` unchanged when none is found.
std::string CTLD48400AE(const std::string& source, const std::string& current_map,
                        const std::vector<TableDef>& tables, const std::string& schema_path);

// Chooses the map file of a parse and adds the choice's lines to `log`. May
// return a name whose file does not exist; the engine then reports it missing.
// When the version probe's trace ("tdebug.log") was written and the map then
// had to be looked for through the schema, the trace moves into `probe_trace`.
std::string choose_map_file(const ParseRequest& request, const EngineSettings& settings,
                            const std::vector<TableDef>& tables, std::string& log,
                            std::string& probe_trace);

}  // namespace zk
