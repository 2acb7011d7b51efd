/*
 * Reads named claim status fields out of X12 277 segments and lays them out as list lines, a
 * detail screen and a report. List and detail take their values through `CTL39410AB`, which looks
 * a name up within the rows of one unit; the report joins both and appends the segments. The list
 * gives one line per unit span, in span order, and its users pair lines with spans by index, so no
 * unit may be skipped. Field layouts in the settings replace the built-in ones.
 */
#include "viewer/claim_status_lines.h"

#include <algorithm>

#include "common/text.h"
#include "viewer/segment_dictionary.h"
#include "viewer/segment_view.h"

namespace zk::viewer {

namespace {

// How `CTL39410AB` finishes a value: as read, through `slashed_date`, or through `money`.
enum class Format { kAsIs, kDate, kMoney };

// One row of the field table: the segment to find and the element to take from it. `element` runs
// one higher than the X12 number, so 4 on a DTP is DTP03 and 2 on an STC is STC01.
struct StatusField {
    std::string_view name;
    Anchor where;
    int element;  // the identifier counted as 1
    Format format = Format::kAsIs;
};

// Anchors shared by several fields. An anchor names a segment and its qualifier, then, where
// needed, a segment that belongs to it and the qualifier of that one, as in NM1, IL, REF, 1K.
constexpr Anchor kSubscriber{"NM1", "IL", {}, {}};
constexpr Anchor kPatient{"NM1", "QC", {}, {}};
constexpr Anchor kStc{"STC", {}, {}, {}};

// Names are compared exactly and the first match wins, so a second row with the same name would
// never be reached. A field that is one element of one segment needs nothing but a row here.
constexpr StatusField kStatusFields[] = {
    {"DATEOFSERVICE", {"DTP", "472", {}, {}}, 4, Format::kDate},
    {"CLAIMPERIODDATESTART", {"DTP", "232", {}, {}}, 4, Format::kDate},
    {"DATERECEIVED", {"DTP", "050", {}, {}}, 4, Format::kDate},
    {"TRACEID", {"TRN", {}, {}, {}}, 3},
    {"SUBLNAME", kSubscriber, 4},
    {"SUBFNAME", kSubscriber, 5},
    {"SUBMI", kSubscriber, 6},
    {"SUBIDCODE", kSubscriber, 10},
    {"SUBADDR1", {"NM1", "IL", "N3", {}}, 2},
    {"SUBADDR2", {"NM1", "IL", "N3", {}}, 3},
    {"SUBCITY", {"NM1", "IL", "N4", {}}, 2},
    {"SUBST", {"NM1", "IL", "N4", {}}, 3},
    {"SUBZIP", {"NM1", "IL", "N4", {}}, 4},
    {"SUBDOB", {"NM1", "IL", "DMG", {}}, 3},
    {"SUBSEX", {"NM1", "IL", "DMG", {}}, 4},
    {"SUBPAYERCLAIMID", {"NM1", "IL", "REF", "1K"}, 3},
    {"SUBBILLTYPEID", {"NM1", "IL", "REF", "BLT"}, 3},
    {"SUBMRNO", {"NM1", "IL", "REF", "EA"}, 3},
    {"PATLNAME", kPatient, 4},
    {"PATFNAME", kPatient, 5},
    {"PATMI", kPatient, 6},
    {"PATADDR1", {"NM1", "QC", "N3", {}}, 2},
    {"PATADDR2", {"NM1", "QC", "N3", {}}, 3},
    {"PATCITY", {"NM1", "QC", "N4", {}}, 2},
    {"PATST", {"NM1", "QC", "N4", {}}, 3},
    {"PATZIP", {"NM1", "QC", "N4", {}}, 4},
    {"PATPAYERCLAIMID", {"NM1", "QC", "REF", "1K"}, 3},
    {"PATBILLTYPEID", {"NM1", "QC", "REF", "BLT"}, 3},
    {"PATMRNO", {"NM1", "QC", "REF", "EA"}, 3},
    {"CLAIMTOTALAMOUNT", kStc, 5, Format::kMoney},
    {"CLAIMPAYMENTAMOUNT", kStc, 6, Format::kMoney},
    {"CLAIMPAYMENTMETHODCODE", kStc, 8},
    {"CLAIMCHECKDATE", kStc, 9},
    {"CLAIMCHECKNUMBER", kStc, 10},
};

// Both views point at string literals, so a pointer to an entry, or its text, stays valid for the
// whole run.
struct Code {
    std::string_view code;
    std::string_view text;
};

// F3 and F3F are separate entries: `find` compares whole codes, so the shorter one never answers
// for the longer.
constexpr Code kCategories[] = {
    {"A1", "Acknowledgement Receipt"},
    {"A2", "Acknowledgement Accepted into adjudication system"},
    {"A3", "Acknowledgement Returned"},
    {"A4", "Acknowledgement Not Found"},
    {"P1", "Pending In Process"},
    {"P3", "Pending Requested Information"},
    {"F0", "Finalized"},
    {"F1", "Finalized Payment"},
    {"F2", "Finalized Denied"},
    {"F3", "Finalized Revised"},
    {"F3F", "Finalized Forward"},
    {"E0", "Error in Submitted Data"},
    {"E1", "Response Not Possible"},
};

// Codes of the published claim status code list, with their texts as the
// program stores them (some keep a blank at each end).
constexpr Code kStatusCodes[] = {
    {"0", "Cannot provide further status electronically."},
    {"1", "For more detail information, see Remittance Advice"},
    {"2", "More detailed information in letter."},
    {"3", "Claim has been adjudicated and is awaiting payment cycle."},
    {"4", "This is a subsequent request for information from the original request."},
    {"5", "This is a final request for information."},
    {"6", "Balance due from the subscriber."},
    {"7", "Claim may be reconsidered at a future date."},
    {"9", "No payment due to contract/plan provisions."},
    {"10", "No payment will be made for this claim."},
    {"11", "All originally submitted procedure codes have been combined."},
    {"12", "One or more originally submitted procedure codes have been combined."},
    {"13", "All originally submitted procedure codes have been modified."},
    {"14", "One or more originally submitted procedure codes have been modified."},
    {"15", "Claim/encounter has been forwarded to entity."},
    {"16", "Claim/encounter has been forwarded by third party entity to entity."},
    {"17", "Entity received claim/encounter, but returned invalid status."},
    {"18", "Entity acknowledges receipt of claim/encounter."},
    {"19", "Accepted for processing."},
    {"20", "Accepted for processing."},
    {"21", "Missing or invalid information."},
    {"23", "Returned to Entity."},
    {"24", "Entity not approved as an electronic submitter."},
    {"25", "Entity not approved."},
    {"26", "Entity not found."},
    {"27", "Policy canceled."},
    {"29", "Subscriber and policy number/contract number mismatched."},
    {"30", "Subscriber and Subscriber ID mismatched."},
    {"31", "Subscriber and policyholder name mismatched."},
    {"32", "Subscriber and policy number/contract number not found."},
    {"33", "Subscriber and Subscriber ID not found."},
    {"34", "Subscriber and policyholder name not found."},
    {"35", "Claim/encounter not found."},
    {"37", "Predetermination is on file, awaiting completion of services."},
    {"38", "Awaiting next periodic adjudication cycle."},
    {"39", "Charges for pregnancy deferred until delivery."},
    {"40", "Waiting for final approval."},
    {"41", "Special handling required at payer site."},
    {"42", "Awaiting related charges."},
    {"44", "Charges pending provider audit."},
    {"45", "Awaiting benefit determination."},
    {"46", "Internal review/audit."},
    {"47", "Internal review/audit - partial payment made."},
    {"49", "Pending provider accreditation review."},
    {"50", "Claim waiting for internal provider verification."},
    {"51", "Investigating occupational illness/accident."},
    {"52", "Investigating existence of other insurance coverage."},
    {"53", "Claim being researched for Insured ID/Group Policy Number error."},
    {"54", "Duplicate of a previously processed claim/line."},
    {"55", "Claim assigned to an approver/analyst."},
    {"56", "Awaiting eligibility determination."},
    {"57", "Pending COBRA information requested."},
    {"59", "Non-electronic request for information."},
    {"60", "Electronic request for information."},
    {"61", "Eligibility for extended benefits."},
    {"64", "Re-pricing information."},
    {"65", "Claim/line has been paid."},
    {"66", "Payment reflects usual and customary charges."},
    {"72", "Claim contains split payment."},
    {"73", "Payment made to entity, assignment of benefits not on file."},
    {"78", "Duplicate of an existing claim/line, awaiting processing."},
    {"81", "Contract/plan does not cover pre-existing conditions."},
    {"83", "No coverage for newborns."},
    {"84", " Service not authorized. "},
    {"85", " Entity not primary. "},
    {"86", " Diagnosis and patient gender mismatch. "},
    {"88", "Entity not eligible for benefits for submitted dates of service."},
    {"97", "Patient eligibility not found with entity."},
    {"98", "Charges applied to deductible."},
    {"101", "Claim was processed as adjustment to previous claim."},
    {"104", "Processed according to plan provisions."},
    {"107", "Processed according to contract provisions."},
};

// Linear search over one of the code lists; null when the code is blank or not listed. Only the
// wanted code is trimmed, so " F1 " finds "F1", but a list entry written with blanks around its
// code would never match.
template <std::size_t N>
const Code* find(const Code (&list)[N], std::string_view code) {
    std::string_view wanted = trim(code);
    if (wanted.empty()) return nullptr;
    for (const Code& c : list)
        if (c.code == wanted) return &c;
    return nullptr;
}

// Component c (1-based) of an element's value.
std::string component(const SegmentTable& table, const std::string& value, int c) {
    // `CTL39400G` is given a 0-based position, hence the step down: component 1 is asked for as 0.
    return CTL39400G(value, c - 1, table.delimiters().component);
}

// Component c of STC01 of the unit's first STC.
std::string status_component(const SegmentTable& table, RowSpan unit, int c) {
    // STC01 is a composite, so the element is fetched whole first and then split at the component
    // separator that the table's own delimiters give.
    return component(table, located_value(table, unit, kStc, 2), c);
}

// Takes a column of the n-th SVC segment of the unit, counted from 1 in row order. The result is
// empty when the unit has fewer SVC segments or the name is not one of the four columns.
std::string service_line_field(const SegmentTable& table, RowSpan unit, std::string_view name,
                               long n) {
    struct Column {
        std::string_view name;
        int element;
    };
    constexpr Column kColumns[] = {{"SERVICELINECODE", 2},
                                   {"SERVICELINEAMT", 3},
                                   {"SERVICELINEPAYAMT", 4},
                                   {"SERVICELINEREVENUECODE", 5}};
    std::vector<std::size_t> lines = rows_with_id(table, unit, "SVC");
    // Testing n < 1 first keeps a zero or negative number from turning into a huge index in the
    // cast.
    if (n < 1 || static_cast<std::size_t>(n) > lines.size()) return {};
    std::size_t row = lines[static_cast<std::size_t>(n - 1)];
    for (const Column& column : kColumns) {
        if (column.name != name) continue;
        std::string value = element_from_one(table, row, column.element);
        // SVC01 is a composite whose first component is the code's qualifier, so the code itself
        // is component 2: with ":" as separator, "HC:99213" gives "99213". The other columns are
        // returned whole.
        if (column.element == 2) return component(table, value, 2);
        return value;
    }
    return {};
}

// "<first> <mi>. <last>" with the initial and its ". " only when present.
std::string first_name_first(const std::string& first, const std::string& mi,
                             const std::string& last) {
    return first + " " + (mi.empty() ? std::string() : mi + ". ") + last;
}

// "<last> <first> <mi>." with the initial and its point only when present.
std::string last_name_first(const std::string& last, const std::string& first,
                            const std::string& mi) {
    return last + " " + first + " " + (mi.empty() ? std::string() : mi + ".");
}

}  // namespace

// The lookup ignores blanks around the code, but the fallback text repeats the code as it was
// passed in.
std::string claim_status_category(std::string_view code) {
    if (trim(code).empty()) return {};
    if (const Code* c = find(kCategories, code)) return std::string(c->text);
    return std::string(code) + " Industry Code Not Found";
}

// The view points into the static list, so callers may keep it. A blank code and an unlisted one
// both give an empty view and cannot be told apart here.
std::string_view claim_status_description(std::string_view code) {
    const Code* c = find(kStatusCodes, code);
    return c ? c->text : std::string_view();
}

// Tries the field table first, then PAYER, then the numbered names. The order matters: SUBADDR1
// and PATADDR2 end in a digit too, and are found in the table before the number would be split
// off.
std::string CTL39410AB(const SegmentTable& table, RowSpan unit, std::string_view field) {
    for (const StatusField& f : kStatusFields) {
        if (f.name != field) continue;
        std::string value = located_value(table, unit, f.where, f.element);
        if (f.format == Format::kDate) return slashed_date(value);
        if (f.format == Format::kMoney) return money(value);
        return value;
    }
    // The search leaves the unit and runs backwards from the row above it, because the payer's
    // level comes earlier in the set. `element` here does not count the identifier, so 1 is the
    // qualifier NM101 and 3 the name NM103.
    if (field == "PAYER") {
        // The payer whose level the unit stands under: the last NM1*PR before it.
        for (std::size_t r = std::min(unit.first, table.size()); r-- > 0;)
            if (table.id(r) == "NM1" && table.element(r, 1) == "PR") return table.element(r, 3);
        return {};
    }
    // A name such as SERVICELINEAMT2 falls apart into its stem and the number 2. For CLAIMSTATUS
    // and CLAIMSTATUSCODE the number picks a component of STC01; for the service line names it
    // picks the SVC segment.
    auto [stem, n] = split_number(field);
    // CLAIMSTATUSCODE1 to 3 give the bare codes, while CLAIMSTATUS1 to 3 below give the texts that
    // belong to them.
    if (stem == "CLAIMSTATUSCODE" && n >= 1 && n <= 3)
        return status_component(table, unit, static_cast<int>(n));
    if (stem == "CLAIMSTATUS" && n == 1)
        return claim_status_category(status_component(table, unit, 1));
    if (stem == "CLAIMSTATUS" && n == 2)
        return std::string(claim_status_description(status_component(table, unit, 2)));
    if (stem == "CLAIMSTATUS" && n == 3)
        return std::string(dictionary_description(7, 14, 1, 3, status_component(table, unit, 3)));
    // Other numbered names end up here as well; CLAIMSTATUS4, for example, matches no column and
    // comes back empty.
    if (n >= 1) return service_line_field(table, unit, stem, n);
    return {};
}

// Per unit the first case that applies decides the line: the configured layout, the subscriber's
// name, the patient's name, or the error text. Every branch adds one line, which keeps line i and
// unit i together.
std::vector<std::string> claim_status_lines(const SegmentTable& table,
                                            const ViewerSettings& settings) {
    std::vector<std::string> lines;
    for (RowSpan unit : unit_spans(table)) {
        auto value = [&](std::string_view name) { return CTL39410AB(table, unit, name); };
        if (has_fields(settings.claim_list)) {
            lines.push_back(configured_line(settings.claim_list, value));
        } else if (!trim(value("SUBLNAME")).empty()) {
            // The third column shows the payer's claim identifier (of the
            // patient when the claim stands at the patient's level).
            std::string claim_id = value("SUBPAYERCLAIMID");
            if (claim_id.empty()) claim_id = value("PATPAYERCLAIMID");
            std::string name =
                last_name_first(value("SUBLNAME"), value("SUBFNAME"), value("SUBMI"));
            // The name is padded to 32 and the text with the amount to 42, which leaves ten places
            // for the amount before the claim identifier starts.
            lines.push_back(padded(padded(name, 32) + value("CLAIMTOTALAMOUNT"), 42) + claim_id);
        } else if (!trim(value("PATLNAME")).empty()) {
            lines.push_back(
                padded(last_name_first(value("PATLNAME"), value("PATFNAME"), value("PATMI")), 32));
        } else {
            // A unit without either name still takes its line; leaving it out would shift the
            // units after it onto the wrong rows.
            lines.push_back(" Health Level Error");
        }
    }
    // Reached only when the table has no units, so callers can count on at least one line.
    if (lines.empty()) lines.push_back("No Response Detected");
    return lines;
}

std::vector<std::string> numbered_lines(const std::vector<std::string>& lines, bool has_units) {
    if (!has_units) return lines;
    std::vector<std::string> shown;
    shown.reserve(lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        shown.push_back(padded(std::to_string(i + 1), 5) + " " + lines[i]);
    return shown;
}

// A layout in the settings replaces the built-in screen completely. Otherwise the blocks follow in
// a fixed order, and the subscriber and patient blocks are left out when their last name is blank.
std::vector<std::string> claim_status_detail(const SegmentTable& table, RowSpan unit,
                                             const ViewerSettings& settings) {
    auto value = [&](std::string_view name) { return CTL39410AB(table, unit, name); };
    if (has_fields(settings.screen)) return configured_screen(settings.screen, value);

    std::vector<std::string> lines;
    auto add = [&](std::string line) { lines.push_back(std::move(line)); };
    // Drops the whole line when the value is empty, whereas `add` keeps the label and so shows
    // that the value is absent.
    auto add_if = [&](const std::string& label, const std::string& v) {
        if (!v.empty()) add(label + v);
    };
    if (!trim(value("SUBLNAME")).empty()) {
        add("Subscriber:");
        add_if("      Subscriber ID Code : ", value("SUBIDCODE"));
        add("      " + first_name_first(value("SUBFNAME"), value("SUBMI"), value("SUBLNAME")));
        // The street decides about the whole address: without SUBADDR1 the second line and the
        // city line are not shown either, which avoids a line holding just a comma. The patient's
        // address works the same way.
        if (std::string street = value("SUBADDR1"); !street.empty()) {
            add("       " + street);
            add_if("       ", value("SUBADDR2"));
            add("       " + value("SUBCITY") + ", " + value("SUBST") + " " + value("SUBZIP"));
        }
        add("      Subscriber Date of Birth : " + value("SUBDOB"));
        // The payer is part of the subscriber block, so a unit without a subscriber name does not
        // show it.
        add_if("         ", value("PAYER"));
    }
    if (!trim(value("PATLNAME")).empty()) {
        add("");
        add("");
        add("  Patient:");
        add("      " + first_name_first(value("PATFNAME"), value("PATMI"), value("PATLNAME")));
        if (std::string street = value("PATADDR1"); !street.empty()) {
            add("      " + street);
            add_if("      ", value("PATADDR2"));
            add("      " + value("PATCITY") + ", " + value("PATST") + " " + value("PATZIP"));
        }
    }
    add("");
    add("");
    add("      Check Number : " + value("CLAIMCHECKNUMBER"));
    add("      Check Date: " + value("CLAIMCHECKDATE"));
    add("      Payment Method : " + value("CLAIMPAYMENTMETHODCODE"));
    add("");
    add("      Total Claim Amount : " + value("CLAIMTOTALAMOUNT"));
    add("      Claim Status Codes: " + value("CLAIMSTATUSCODE1") + " " + value("CLAIMSTATUSCODE2") +
        " " + value("CLAIMSTATUSCODE3") + " ");
    add("      Claim Status : ");
    add("      " + value("CLAIMSTATUS1"));
    add("");
    add("      " + value("CLAIMSTATUS2"));
    add("");
    add("      Claim Status Entity : " + value("CLAIMSTATUS3"));
    add("");
    for (auto [label, name] : {std::pair{"      Claim Trace Reference ID : ", "TRACEID"},
                               std::pair{"      Claim Period Start : ", "CLAIMPERIODDATESTART"},
                               std::pair{"      Date Received : ", "DATERECEIVED"},
                               std::pair{"      Date of Service : ", "DATEOFSERVICE"}}) {
        add(label + value(name));
        add("");
    }
    // Counts the same SVC rows that `service_line_field` indexes, so every n of the loop names an
    // existing service line.
    std::size_t services = rows_with_id(table, unit, "SVC").size();
    for (std::size_t n = 1; n <= services; ++n) {
        std::string k = std::to_string(n);
        // The number is joined to both label and name: for n = 2 the name becomes SERVICELINEAMT2,
        // which `CTL39410AB` splits again.
        for (auto [label, name] :
             {std::pair{"      Service Line Code " + k + ": ", "SERVICELINECODE"},
              std::pair{"      Service Line Amount " + k + " : ", "SERVICELINEAMT"},
              std::pair{"      Service Line Payment Amount " + k + " : ", "SERVICELINEPAYAMT"},
              std::pair{"      Service Line Revenue Code " + k + " : ",
                        "SERVICELINEREVENUECODE"}}) {
            std::string v = value(std::string(name) + k);
            // An empty column is skipped together with the blank line that would follow it, so no
            // gap is left.
            if (v.empty()) continue;
            add(label + v);
            add("");
        }
    }
    return lines;
}

// Spans and lines are computed separately from the same table and matched by index, which works
// because `claim_status_lines` keeps the order of the spans.
std::vector<std::string> claim_status_report(const SegmentTable& table,
                                             const ViewerSettings& settings) {
    std::vector<std::string> report;
    std::vector<RowSpan> units = unit_spans(table);
    std::vector<std::string> lines = claim_status_lines(table, settings);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        report.push_back("<H3>" + lines[i] + "</H3>");
        // Without units there is still one line, the notice, but no span for it: 0 < 0 fails and
        // it gets a heading and a rule without a detail.
        if (i < units.size()) {
            std::vector<std::string> detail = claim_status_detail(table, units[i], settings);
            report.insert(report.end(), detail.begin(), detail.end());
        }
        report.push_back("<HR>");
    }
    // The segments are those of the whole table, so they are added once after the last unit and
    // not per unit.
    std::vector<std::string> segments = data_segment_lines(table);
    report.insert(report.end(), segments.begin(), segments.end());
    return report;
}

}  // namespace zk::viewer
