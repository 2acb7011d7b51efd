// Internals of map generation: field lines as constant rows, the writer that
// collects the lines of a map, entity blocks generated from their pattern,
// and the per-transaction template bodies.
//
// Field line components, in the order written (trailing empty ones dropped):
//   1 name  2 width  3 segment  4 qualifier  5 qualifier position
//   6 element  7 sub-element  8 condition field  9 occurrence  10 level
//   11 service line  12..15 empty  16 previous segment  17 its qualifier
//   18 its qualifier position  19 toggle-off field
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "mapgen/mapgen.h"

namespace zk::mapgen_internal {

// One field line as constant data. Zero numbers are written as empty components.
struct FieldRow {
    std::string_view name = {};
    int width = 0;
    std::string_view segment = {};
    std::string_view qualifier = {};
    int qualifier_position = 0;
    int element = 0;
    int subelement = 0;
    std::string_view condition = {};
    int occurrence = 0;
    int level = 0;
    std::string_view previous_segment = {};
    std::string_view previous_qualifier = {};
    int previous_position = 0;
    std::string_view toggle_off = {};
};

// One field line being written.
struct FieldLine {
    std::string name;
    int width = 0;
    std::string segment;
    std::string qualifier;
    int qualifier_position = 0;
    int element = 0;
    int subelement = 0;
    std::string condition;
    int occurrence = 0;
    int level = 0;
    int service_line = 0;
    std::string previous_segment;
    std::string previous_qualifier;
    int previous_position = 0;
    std::string toggle_off;

    static FieldLine from(const FieldRow& row);
};

// "FIELD=" and the components, without a line end.
std::string format_field_line(const FieldLine& field);

// How a service line number is appended to a name.
enum class LineSuffix {
    kTwoDigits,  // 01, 02 ... 99, then the number in full
    kPlain,      // 1, 2 ...
    kNone,       // nothing (names repeated on every line)
};
std::string line_suffix(int n, LineSuffix style);

// A person or organisation mapped by the entity pattern: NM1 (or N1) members
// qualified by the entity code, then address, demographic, contact and
// taxonomy members from the segments that follow.
struct Entity {
    std::string prefix;
    std::string qualifier;
    // Member tokens separated by blanks, in output order: ID NAME LNAME FNAME
    // MI MNAME PREFIX SUFFIX IDCODE TYPE TAXONOMY ADDR1 ADDR2 CITY ST ZIP DOB
    // SEX MSTATUS MSTAT CONTACT CONTACTNUMBER. "TOKEN=NAME" gives a member a
    // name of its own instead of prefix + token.
    std::string_view members;
    std::string segment = "NM1";
    int level = 0;
    std::string id_condition;        // condition of the ID member
    std::string name_condition;      // condition of the other NM1/N1 members
    std::string detail_condition;    // condition of the other members; empty = the ID member
    std::string previous_segment;    // previous segment rule and toggle-off field of the
    std::string previous_qualifier;  // detail members
    int previous_position = 0;
    std::string toggle_off;
    bool rule_on_all = false;        // the previous segment rule and toggle on every member
    std::string taxonomy_qualifier;  // PRV qualifier of the TAXONOMY member
    int width = 0;                   // every member this wide when set
    std::string suffix;              // appended to every name (service line blocks)
    int service_line = 0;
};

// The name the entity gives one of its member tokens.
std::string entity_member_name(const Entity& entity, std::string_view token);

// Collects the lines of a map; every line ends with CR LF.
class MapWriter {
  public:
    void line(std::string_view text);
    void blank(int count = 1);
    void field(const FieldLine& field);
    // The rows; a `level` other than 0 replaces each row's level.
    void rows(std::span<const FieldRow> rows, int level = 0);
    // The rows of service line `n`: names get the line suffix, the service line
    // component holds n and a row without its own condition takes `anchor`.
    void line_rows(std::span<const FieldRow> rows, int n, LineSuffix style,
                   std::string_view anchor);
    void entity(const Entity& entity);
    // SOURCEFILE and DESTINATIONFILE.
    void file_fields();
    // The envelope values that X12 generation takes back from a record: ISA05
    // .. ISA15, GS01 .. GS08, ST02 and ST03, named by their elements (level 1).
    void envelope_fields();

    const std::string& text() const { return text_; }
    std::string take() { return std::move(text_); }

  private:
    std::string text_;
};

// Loop levels of the subscriber and of the patient (or dependent) loops, as
// the KEYLEVELFIELD= lines of the claim, claim status and eligibility maps
// name them: their values stay for every record of the loop.
inline constexpr int kSubscriberLoop = 7;
inline constexpr int kPatientLoop = 8;

// Template bodies: the field lines and sections after the key lines.
void write_837i(MapWriter& out, const MapOptions& options);
void write_837p(MapWriter& out, const MapOptions& options);
void write_837d(MapWriter& out, const MapOptions& options);
void write_820(MapWriter& out, const MapOptions& options);
void write_835(MapWriter& out, const MapOptions& options);
void write_835_out_mapping(MapWriter& out);
void write_276(MapWriter& out, const MapOptions& options);
void write_277(MapWriter& out, const MapOptions& options);
void write_270(MapWriter& out, const MapOptions& options);
void write_271(MapWriter& out, const MapOptions& options);
void write_278(MapWriter& out, const MapOptions& options);
void write_834(MapWriter& out, const MapOptions& options);

// Blocks shared by several templates.
// The subscriber of the non-claim templates: ID, names, address, demographics,
// and with `relation` also SUBREL and SUBORDER, all of `level`.
void write_plain_subscriber(MapWriter& out, bool relation, int level = 0);
// RECEIVER or SUBMITTER header entity (ID, NAME, address; level 1).
void write_header_entity(MapWriter& out, std::string_view prefix, std::string_view qualifier);

}  // namespace zk::mapgen_internal
