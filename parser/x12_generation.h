// X12 generation from CSV and XML sources: the envelope values, the ISA, GS
// and ST header, the records built from the map's segment templates by level,
// and the SE, GE and IEA trailer.
//
// ISA as written (fixed widths, 106 bytes with its terminator; offsets 0-based):
//   offset size  content
//      0     3   "ISA"
//      4     2   ISA01 "00"              7  10  ISA02 blanks
//     18     2   ISA03 security qualifier 21  10  ISA04 security information
//     32     2   ISA05 sender qualifier   35  15  ISA06 sender identifier
//     51     2   ISA07 receiver qualifier 54  15  ISA08 receiver identifier
//     70     6   ISA09 date YYMMDD        77   4  ISA10 time HHMM
//     82     1   ISA11 standards id       84   5  ISA12 "00" + 3 chars of the map's version
//     90     9   ISA13 control number    100   1  ISA14 acknowledgment requested
//    102     1   ISA15 usage indicator   104   1  ISA16 sub-element separator
//   the element separator stands at 3, 6, 17 ... 103; the terminator at 105.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "parser/logs.h"
#include "parser/map.h"
#include "x12/reader.h"

namespace zk {

// The envelope values by selector: index s - 1 holds selector s (1 to 19, in
// the order of envelope_item()).
using EnvelopeValues = std::array<std::string, kEnvelopeItemCount>;

// The value of one XML header tag: for selector 0, "X" when the file holds a
// "BATCH" tag (else empty); for 1 to 19, the text after the first opening tag
// of either of the selector's two names (letter case ignored) up to the next
// "<", with line breaks removed and entities decoded. Empty when absent.
std::string CTL48400AK(const std::string& xml_path, int selector);

// The envelope of a run: from the XML header tags when `xml_source` holds a
// "BATCH" tag, then the fields of the first `record` named by the element
// ("ISA06", "GS02", "ST02" ..., letter case ignored), then the map's envelope
// keys (`map_path`), then the defaults; every value with a width is cut or
// padded with blanks to it.
EnvelopeValues envelope_values(std::string_view source, bool xml_source,
                               const std::string& map_path, const Map* record = nullptr);

// The counters of one run.
struct GenerationCounters {
    long long hl = 0;             // "&HL": counted through the whole run
    int lx = 0;                   // "&LX": restarts in every record
    std::string hl_parent;        // "&HLP": the parent's HL number (empty at the top)
    bool hl_children = false;     // "&HLC": "1" when child levels follow, else "0"
    long long body_segments = 0;  // segments written between ST and SE
    long long record_count = 0;   // records found by the first pass
    long long record_number = 0;  // the record being generated (from 1)
};

// The ISA, GS and ST segments. ST01 is the transaction set identifier: the
// first three characters of the transaction type ("837" for 837I).
std::string CTL48400E(const std::string& transaction_type, const std::string& version,
                      bool line_breaks, const x12::Delimiters& d, const EnvelopeValues& envelope);

// One evaluated segment template.
struct TemplateSegment {
    bool produced = false;              // false: skipped, dropped or all elements empty
    std::string id;                     // segment identifier
    std::vector<std::string> elements;  // trimmed; trailing empty elements dropped
};

// Evaluates one segment template for `line` (level 3 appends it to every field
// name the template refers to). The counters advance only when the segment is
// produced.
TemplateSegment CTL48400I(const TemplateRow& row, const Map& map, int line,
                          GenerationCounters& counters, const x12::Delimiters& d);

// Appends the segments of the current record (the map's values) to `out` and
// returns its number of service lines. Templates of level 1 come with record 1,
// level 2 with every record, level 3 once per service line, level 4 with the
// record whose number equals the record count. `trace` may be null.
//
// Hierarchical levels: when level-2 HL templates name their parent ("&HLP"),
// each of them opens a level that runs to the next HL template, the last one
// to the first CLM template. A level is written only when its segments differ
// from those the previous record wrote for it, or a level above it was
// written; a level whose segments are all empty is not written at all. So
// claims of one subscriber share one subscriber level, subscribers of one
// billing provider share one provider level, and "&HLP" and "&HLC" name the
// parent actually written and whether a lower level follows in the record.
int CTL48400G(const Map& map, GenerationCounters& counters, const x12::Delimiters& d,
              bool line_breaks, std::string& out, DebugTrace* trace);

// The SE, GE and IEA segments.
std::string CTL48400F(bool line_breaks, const x12::Delimiters& d, long long body_segments,
                      const EnvelopeValues& envelope);

// The largest number of child tags in any "LINELEVEL" block whose names start
// like the block's first child tag without its last character.
int xml_line_level_count(std::string_view xml);

// What a generation did.
struct GenerationStats {
    long long records = 0;
    int highest_line_count = 0;
    bool write_failed = false;
    bool cancelled = false;  // stopped from the progress window; the trailer is not written
};

// Inputs of one generation besides the map and the source.
struct GenerationOptions {
    bool xml_source = false;
    bool csv_heading = false;  // "HO": the first CSV record is the heading
    bool line_breaks = false;  // "CR"
    bool progress = false;     // show the "Please Stand By.." meter
};

// Generates one interchange from `source` (CSV or XML bytes) with the map's
// segment templates. `envelope_of` gives the envelope once the first record's
// values are in the map's fields (or, without records, at the end). The text
// goes to `write` in large pieces; after a failed write nothing more is
// written. `trace` may be null.
GenerationStats generate_interchange(
    Map& map, std::string_view source,
    const std::function<EnvelopeValues(const Map& first_record)>& envelope_of,
    const GenerationOptions& options, const std::function<bool(std::string_view)>& write,
    DebugTrace* trace);

}  // namespace zk
