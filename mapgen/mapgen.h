// Map generation: the built-in map templates of the twelve X12 insurance
// transactions, the builder that turns a template and a set of options into
// the text of a map file, the overwrite-confirmed write, and the automatic
// generation the parser asks for when a map file is missing.
#pragma once

#include <string>
#include <string_view>

namespace zk {

// Transaction index: the value the transaction dialog returns.
enum MapTransaction : int {
    kMapNone = 0,
    kMap837I = 1,
    kMap835 = 2,
    kMap276 = 3,
    kMap277 = 4,
    kMap270 = 5,
    kMap271 = 6,
    kMap278Request = 7,
    kMap278Response = 8,
    kMap834 = 9,
    kMap837P = 10,
    kMap837D = 11,
    kMap820 = 12,
};
inline constexpr int kMapTransactionCount = 12;

// Version option of a generated map.
enum MapVersion : int {
    kVersionNotChosen = 0,
    kVersion4010 = 1,
    kVersion5010 = 2,
    kVersionTransactionBased = 3,
};

// One row of the transaction table.
struct MapTransactionInfo {
    int index;
    std::string_view button;                  // "837 Institutional Claim"
    std::string_view type_line;               // "X12TRANSACTIONTYPE=837I"
    std::string_view file_4010;               // "004010X096A1.cfg"
    std::string_view file_5010;               // "005010X223A2.cfg"
    std::string_view file_transaction_based;  // "837I.cfg"
    std::string_view comment;                 // transaction comment line; empty for none
};

// The row of `index` (1..12), or nullptr.
const MapTransactionInfo* map_transaction(int index);
// The default map file name of a transaction and version option; empty when
// either is out of range or no version was chosen.
std::string default_map_file(int transaction, int version);

// What the mapping-tool dialogs collect for one generation. The defaults are
// those of interactive generation before any question is answered.
struct MapOptions {
    int transaction = kMapNone;
    int version = kVersionNotChosen;
    int service_lines = 10;
    std::string include_text;  // service line include file text (271 only)

    bool billing_provider = false;        // 837I
    bool billing_provider_batch = false;  // 837I, after a yes above
    bool subscriber = false;
    bool patient = false;
    bool coverage = false;
    bool service_provider = false;      // changes 835 maps only
    bool provider_adjustments = false;  // 835

    // Repeat counts of the 837I diagnosis and code groups (0 or less: none).
    int other_diagnosis = 1;
    int other_procedure = 1;
    int occurrence_span = 1;
    int occurrence_code = 1;
    int value_code = 1;
    int condition_code = 1;
    int treatment_code = 1;
    int admitting_diagnosis = 1;  // asked with version 5010 only
    int visit_reason = 1;         // asked with version 5010 only

    int provider_adjustment_count = 0;  // 835, when provider adjustments are included
    int message_count = 1;              // 271
};

// The fixed options of automatic generation: every include yes, batch-level
// billing provider, counts 1, no provider adjustments, 10 service lines.
MapOptions automatic_map_options(int transaction, int version);

// The lines interactive generation writes above the body: the header block
// (with `generated`, the date and time text, after "Generated :"), the
// transaction's comment line and a rule. Every line ends with CR LF.
std::string map_header_block(const MapOptions& options, std::string_view generated);

// The body of a map: an empty line, the type, version and key lines, the
// field lines of the transaction's template, and its out-mapping and screen
// sections. Every line ends with CR LF. Empty when no transaction is chosen.
std::string build_map_body(const MapOptions& options);

// Overwrite-confirmed write: when the trimmed `name` exists, asks "Replace
// <name> ?" titled "OVERWRITE?" (default yes) and writes only on yes; a new
// file is written without asking. True when the text was written.
bool CTLD48600I(const std::string& name, std::string_view text);

// The default map file name `requested` stands for: a default map's own name
// ("005010X279B.cfg"), or a name that shares the first ten characters of
// default map names, such as a version code ("005010X222A1.cfg" stands for
// "005010X222A2.cfg"). Where those ten characters are shared by a request and
// its response, the transaction set `st01` (and for the 278 BHT02, "11" for
// the response) chooses. Empty when no single transaction matches.
std::string default_map_for(std::string_view requested, std::string_view st01 = {},
                            std::string_view bht02 = {});

// Automatic generation of the default map `requested` stands for (as
// default_map_for). Mode 1 returns that name when the file exists, mode 2
// writes the default map under it and returns it. Empty otherwise.
std::string CTLD48600Q(const std::string& requested, int mode, std::string_view st01 = {},
                       std::string_view bht02 = {});

}  // namespace zk
