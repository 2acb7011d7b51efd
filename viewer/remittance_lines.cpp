/*
 * Turns the segment rows of an X12 835 into readable text: list lines, two detail views, an
 * explanation of benefits, whole-file reports and a single-item 835. The views ask for values by
 * catalogue name; three entry functions answer for the set, a claim or a service line, mostly by
 * finding the name in a constant table that says which segment and element to read. Rows are
 * handled as half-open spans that narrow from set to item to service line. Lines are gathered in a
 * LineBuilder whose result may end in an empty line, which closed_lines removes before items are
 * joined.
 */
#include "viewer/remittance_lines.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <optional>
#include <span>
#include <tuple>
#include <utility>

#include "common/line_loader.h"
#include "common/text.h"
#include "platform/ui.h"
#include "viewer/code_lists.h"
#include "viewer/interchange_writer.h"
#include "viewer/segment_dictionary.h"
#include "viewer/segment_view.h"
#include "x12/adjudication_names.h"

namespace zk::viewer {

namespace {

// First argument of the dictionary_description calls here. The row and element numbers in the
// tables below have meaning only together with it.
constexpr int kRemittanceSlot = 3;

// Where a catalogue name's value lives: the first anchor segment (with its
// qualifier in the first element, when given), or the first follow segment
// after it; the element in X12 positions (NM103 is 3), the component of a
// composite from 1 (0: the whole element). A description name gives the
// dictionary text of the value's code at the row and element stated.
struct Source {
    // Compared whole and case-sensitively by find_source, so the spelling must match what the
    // views ask for, odd spellings included.
    std::string_view name;
    Anchor where;
    // Counted as in X12, where the identifier is not an element. value_of adds 1 before it calls
    // located_value.
    int element;
    int component = 0;
    // 0 means the raw value is returned. Any row above 0 makes value_of return dictionary text in
    // place of the code.
    int description_row = 0;
    int description_element = 0;
};

// An anchor with no follow segment: the value is read from the segment found by identifier and,
// when given, qualifier.
constexpr Anchor at(std::string_view id, std::string_view qualifier = {}) {
    return {id, qualifier, {}, {}};
}
// An anchor whose value stands in a later segment. For example, after("N1", "PE", "N4") reads the
// N4 that follows the payee's N1. set_name also uses the non-empty follow part to decide how far
// the search may run.
constexpr Anchor after(std::string_view id, std::string_view qualifier, std::string_view follow) {
    return {id, qualifier, follow, {}};
}

// Names that hold for the whole transaction set. Entries with five values give a description:
// TRANSHANDCODE reads BPR01 and returns the dictionary text at row 2, element 1, while
// TRANSTOTALPAYAMT returns BPR02 as it stands.
constexpr Source kSetNames[] = {
    {"SETCONTROLNUMBER", at("ST"), 2},
    {"TRANSHANDCODE", at("BPR"), 1, 0, 2, 1},
    {"TRANSTOTALPAYAMT", at("BPR"), 2},
    {"TRANSDC", at("BPR"), 3, 0, 2, 4},
    {"TRANSPAYMETHOD", at("BPR"), 4, 0, 2, 5},
    {"TRANSDATE", at("BPR"), 16},
    {"TRACEREFID", at("TRN"), 2},
    {"TRACEORGID", at("TRN"), 3},
    {"TRACEREFRENCEID", at("TRN"), 4},
    {"RECEIVERID", at("REF", "EV"), 2},
    {"PRODDATE", at("DTM", "405"), 2},
    {"PAYERNAME", at("N1", "PR"), 2},
    {"PAYERADDRESS1", after("N1", "PR", "N3"), 1},
    {"PAYERADDRESS2", after("N1", "PR", "N3"), 2},
    {"PAYERCITY", after("N1", "PR", "N4"), 1},
    {"PAYERSTATE", after("N1", "PR", "N4"), 2},
    {"PAYERZIPCODE", after("N1", "PR", "N4"), 3},
    {"PAYEENAME", at("N1", "PE"), 2},
    {"PAYEEADDRESS1", after("N1", "PE", "N3"), 1},
    {"PAYEEADDRESS2", after("N1", "PE", "N3"), 2},
    {"PAYEECITY", after("N1", "PE", "N4"), 1},
    {"PAYEESTATE", after("N1", "PE", "N4"), 2},
    {"PAYEEZIPCODE", after("N1", "PE", "N4"), 3},
    {"PAYEEIDQUAL", at("N1", "PE"), 3, 0, 13, 3},
    {"PAYEEID", at("N1", "PE"), 4},
    {"PAYEEADIDQUAL", after("N1", "PE", "REF"), 1, 0, 16, 1},
    {"PAYEEADID", after("N1", "PE", "REF"), 2},
};

// Names read inside one item's rows. Where a qualifier is wanted both ways there are two entries:
// SUBIDQUALCODE gives the code in NM108 of the IL segment and SUBIDQUAL its text. The searches
// cover the whole item, service lines included, so a claim without its own LQ shows the first LQ
// of a service line.
constexpr Source kClaimNames[] = {
    {"CLAIMPATCTL", at("CLP"), 1},
    {"CLAIMSTATUSCODE", at("CLP"), 2},
    {"CLAIMSTATUS", at("CLP"), 2, 0, 20, 2},
    {"CLAIMSTATUSDESC", at("CLP"), 2, 0, 20, 2},
    {"CLAIMTOTALCHARGE", at("CLP"), 3},
    {"CLAIMTOTALPAID", at("CLP"), 4},
    {"PATRESPONSIBLE", at("CLP"), 5},
    {"FILIND", at("CLP"), 6},
    {"FILINDDESC", at("CLP"), 6, 0, 20, 6},
    {"PAYERCLAIMCODE", at("CLP"), 7},
    {"FACILITYTYPECODE", at("CLP"), 8},
    {"CLAIMFREQ", at("CLP"), 9},
    {"PATSTATCODE", at("CLP"), 10},
    {"DRGCODE", at("CLP"), 11},
    {"DRGQTY", at("CLP"), 12},
    {"DISCHGPCT", at("CLP"), 13},
    {"SERVICEPROVIDER", at("NM1", "82"), 3},
    {"SERVICEPROVIDERID", at("NM1", "82"), 9},
    {"SERVICEPROVIDERIDQUAL", at("NM1", "82"), 8, 0, 24, 8},
    {"SUBLNAME", at("NM1", "IL"), 3},
    {"SUBFNAME", at("NM1", "IL"), 4},
    {"SUBMI", at("NM1", "IL"), 5},
    {"SUBIDQUALCODE", at("NM1", "IL"), 8},
    {"SUBID", at("NM1", "IL"), 9},
    {"SUBIDQUAL", at("NM1", "IL"), 8, 0, 22, 8},
    {"PATLNAME", at("NM1", "QC"), 3},
    {"PATFNAME", at("NM1", "QC"), 4},
    {"PATMI", at("NM1", "QC"), 5},
    {"PATIDQUALCODE", at("NM1", "QC"), 8},
    {"PATID", at("NM1", "QC"), 9},
    {"PATIDQUAL", at("NM1", "QC"), 8, 0, 22, 8},
    {"XOVERCARRIER", at("NM1", "TT"), 3},
    {"CLAIMDATEEXP", at("DTM", "036"), 2},
    {"CLAIMDATEREC", at("DTM", "050"), 2},
    {"CLAIMMSTATEMENTPERIODSTART", at("DTM", "232"), 2},
    {"CLAIMMSTATEMENTPERIODEND", at("DTM", "233"), 2},
    {"CLMCODELISTQUALIFIER", at("LQ"), 1},
    {"CLMREMARKCODE", at("LQ"), 2},
    {"MEDICALRECORDIDNUMBER", at("REF", "EA"), 2},
    {"GROUPPOLICYNUMBER", at("REF", "1L"), 2},
    {"MEMBERIDNUMBER", at("REF", "1W"), 2},
    {"REPRICECLAIMREFNUMBER", at("REF", "9A"), 2},
    {"ADJREPRICECLAIMREFNUMBER", at("REF", "9C"), 2},
    {"EMPLOYEEIDNUMBER", at("REF", "A6"), 2},
    {"AUTHORIZATIONNUMBER", at("REF", "BB"), 2},
    {"CLASSCONTRACTCODE", at("REF", "CE"), 2},
    {"ORIGINALREFNUMBER", at("REF", "F8"), 2},
    {"PRIORAUTHORIZATIONMUMBER", at("REF", "G1"), 2},
    {"BENEFITIDNUMBER", at("REF", "G3"), 2},
    {"INSURANCEPOLICYNUMBER", at("REF", "IG"), 2},
    {"SSN", at("REF", "SY"), 2},
    {"RENPROVBLUECROSSID", at("REF", "1A"), 2},
    {"RENPROVBULESHIELDDID", at("REF", "1B"), 2},
    {"RENPROVMEDICAREID", at("REF", "1C"), 2},
    {"RENPROVMEDICAIDID", at("REF", "1D"), 2},
    {"RENPROVUPINID", at("REF", "1G"), 2},
    {"RENPROVCHAMPUSID", at("REF", "1H"), 2},
    {"RENPROVFACILITYID", at("REF", "1J"), 2},
    {"RENPROVNPIID", at("REF", "HPI"), 2},
    {"RENPROVTAXID", at("REF", "TJ"), 2},
};

// Qualifiers accepted after CLAIMSUPPLEMENTALAMT: CLAIMSUPPLEMENTALAMTAU reads AMT02 of the item's
// first AMT*AU. A qualifier not listed gives an empty value even if the file has such a segment.
constexpr std::string_view kSupplementalAmounts[] = {"AU", "D8", "DY", "F5", "I",  "NL", "T2",
                                                     "ZK", "ZL", "ZM", "ZN", "ZO", "ZZ"};
// The same for CLAIMSUPPLEMENTALQTY, which reads QTY02. The two lists differ, so a new qualifier
// must go into the right one.
constexpr std::string_view kSupplementalQuantities[] = {
    "CA", "CD", "LA", "LE", "NA", "NE", "NR", "OU", "PS", "VS", "ZK", "ZL", "ZM", "ZN", "ZO"};

// The plain claim names the PRIMARY, SECONDARY and TERTIARY groups repeat.
constexpr std::string_view kPayerOrderNames[] = {
    "CLAIMPATCTL", "CLAIMTOTALCHARGE", "CLAIMTOTALPAID",   "PATRESPONSIBLE", "FILINDDESC",
    "FILIND",      "PAYERCLAIMCODE",   "FACILITYTYPECODE", "CLAIMFREQ",      "PATSTATCODE",
    "DRGCODE",     "DRGQTY",           "DISCHGPCT",
};
// Ties a name prefix to the claim statuses for which the prefixed names have a value.
struct PayerOrder {
    std::string_view prefix;
    std::string_view status_a, status_b;  // the CLP02 values of this order
};
// With CLP02 of 2 or 20 the SECONDARY names are filled and the PRIMARY and TERTIARY ones stay
// empty. No status appears in two rows, so at most one group has values for a claim.
constexpr PayerOrder kPayerOrders[] = {
    {"PRIMARY", "1", "19"}, {"SECONDARY", "2", "20"}, {"TERTIARY", "3", "21"}};

// Names read inside one service line's rows. SVC01 is a composite: with ":" as component
// separator, "HC:99213:25" gives PROCEDURE "99213" (component 2) and PROCEDUREMODA "25" (component
// 3). service_line_name looks names up here without their trailing line number.
constexpr Source kServiceLineNames[] = {
    {"PROCEDURE", at("SVC"), 1, 2},
    {"PROCEDURECODE", at("SVC"), 1, 2},
    {"PROCEDUREMODA", at("SVC"), 1, 3},
    {"PROCEDUREMODB", at("SVC"), 1, 4},
    {"PROCEDUREMODC", at("SVC"), 1, 5},
    {"PROCEDUREMODD", at("SVC"), 1, 6},
    {"PROCEDUREDESCRIPTION", at("SVC"), 1, 7},
    {"PROCBILLEDAMT", at("SVC"), 2},
    {"PROCPAYAMT", at("SVC"), 3},
    {"PROCREVENUECODE", at("SVC"), 4},
    {"PROCUNITSPAID", at("SVC"), 5},
    {"PROCUNITS", at("SVC"), 7},
    {"PROCALLOWEDAMT", at("AMT", "B6"), 2},
    {"PROCPERDAYLIMITAMT", at("AMT", "DY"), 2},
    {"PROCDEDUCTIONAMT", at("AMT", "KH"), 2},
    {"PROCNETBILLEDAMT", at("AMT", "NE"), 2},
    {"PROCTAXAMT", at("AMT", "T"), 2},
    {"PROCTOTALBEFORETAXESAMT", at("AMT", "T2"), 2},
    {"PROCCOADJAMT", at("CAS", "CO"), 3},
    {"DATEOFSERVICE", at("DTM", "472"), 2},
    {"SERVICEDATEFROM", at("DTM", "150"), 2},
    {"SERVICEDATETO", at("DTM", "151"), 2},
    {"PROCPRIORAUTHNUMBER", at("REF", "G1"), 2},
    {"PROCCTLNUMBER", at("REF", "6R"), 2},
    {"PROCCODELISTQUALIFIER", at("LQ"), 1},
    {"PROCREMARKCODE", at("LQ"), 2},
};

// The reason codes shown as deductible, coinsurance and copay.
constexpr std::string_view kResponsibilityNames[] = {"PROCDEDUCTAMT", "PROCCOINSAMT",
                                                     "PROCCOPAYAMT"};

// Linear search for an exact name. The pointer leads into the constant table and so stays valid;
// null means the table has no such name, and callers go on to their other rules.
template <std::size_t N>
const Source* find_source(const Source (&list)[N], std::string_view name) {
    for (const Source& s : list)
        if (s.name == name) return &s;
    return nullptr;
}

std::string value_of(const SegmentTable& table, RowSpan span, const Source& source) {
    // located_value counts the identifier as position 1, so NM103, entered as 3 in the tables, is
    // asked for as 4.
    std::string value = located_value(table, span, source.where, source.element + 1);
    // The component is cut out before the dictionary lookup below, so a description entry with a
    // component would look up that component and not the whole composite.
    if (source.component > 0) value = component_of(table, value, source.component);
    if (source.description_row > 0)
        return std::string(dictionary_description(kRemittanceSlot, source.description_row,
                                                  source.description_element, 0, value));
    return value;
}

// An amount as a number: blanks (commas in the file) ignored; text that is
// not a number counts as 0.
double amount_of(std::string_view text) {
    // Works on a copy without blanks, so "1 250.00" is read as 1250.
    std::string digits;
    for (char c : text)
        if (c != ' ') digits += c;
    // std::from_chars accepts a leading minus but not a leading plus, so the plus is taken off
    // first.
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    double value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must have been used: "12A" parses as 12 but stops before the A and so counts
    // as 0. Empty text fails with an error and is 0 too.
    if (error != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

// A sum as text with two decimals ("1250.00").
std::string sum_text(double sum) {
    char text[64];
    std::snprintf(text, sizeof text, "%.2f", sum);
    return text;
}

// A sum without leading blanks or trailing zeros ("15.5", "20"); empty for 0.
std::string adjustment_sum(double sum) {
    // Empty rather than "0" lets line_if and similar tests leave the line out. Pairs that cancel
    // each other, such as 10 and -10, also end up here.
    if (sum == 0) return {};
    // The text has a decimal point, which stops the loop below before it reaches the whole part:
    // "20.00" becomes "20." and then "20", while "15.50" becomes "15.5" and has no point to
    // remove.
    std::string text = sum_text(sum);
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
    return text;
}

// The sum of the six adjustment pairs of a CAS row: amounts (CAS03, CAS06
// ... CAS18) or quantities (CAS04 ... CAS19).
std::string cas_sum(const SegmentTable& table, std::size_t row, bool quantities) {
    // The pairs lie three elements apart from CAS02 on. Pair p has its amount in element 3p and
    // its quantity in 3p + 1, so pair 2 is read from CAS06 or CAS07. Empty elements add 0.
    double sum = 0;
    for (int pair = 1; pair <= 6; ++pair)
        sum += amount_of(table.element(row, 3 * pair + (quantities ? 1 : 0)));
    return adjustment_sum(sum);
}

// The n-th row (from 1) of `rows`, or none.
std::optional<std::size_t> nth(const std::vector<std::size_t>& rows, std::size_t n) {
    // The lower bound matters because the count is unsigned: n of 0 would otherwise index far
    // beyond the end at n - 1.
    if (n < 1 || n > rows.size()) return std::nullopt;
    return rows[n - 1];
}

// The rows of `span` with identifier `id` and `qualifier` in their first element.
std::vector<std::size_t> rows_with_qualifier(const SegmentTable& table, RowSpan span,
                                             std::string_view id, std::string_view qualifier) {
    // Filtering keeps the order rows_with_id gave, so callers that take the first match still get
    // the earliest of these rows.
    std::vector<std::size_t> rows = rows_with_id(table, span, id);
    std::erase_if(rows, [&](std::size_t r) { return table.element(r, 1) != qualifier; });
    return rows;
}

// The rows of the set's PLB segments.
std::vector<std::size_t> plb_rows(const SegmentTable& table) {
    // Searches the whole table rather than one item, so the number in a name such as PROVADJREFID2
    // counts the PLB segments of the set.
    return rows_with_id(table, whole_table(table), "PLB");
}

// A provider adjustment name: REFID/PERIOD of PLB n, or pair 1 to 6 of the
// first PLB (digit suffix), or pair A to F of PLB n (letter and number).
std::string provider_adjustment(const SegmentTable& table, std::string_view name) {
    // Describes a name whose value repeats in the six pairs of a PLB. Pair p starts at element 2p
    // + 1 with the reason composite, followed by its amount.
    struct Stem {
        std::string_view stem;
        int offset;     // element of the pair: 2p + 1 + offset
        int component;  // 0: the whole element
    };
    // For pair 1 the reason code and ID are components 1 and 2 of PLB03 and the amount is PLB04;
    // for pair 6 they are in PLB13 and PLB14.
    constexpr Stem kPairs[] = {
        {"PROVADJREASONCODE", 0, 1}, {"PROVADJREASONID", 0, 2}, {"PROVADJAMT", 1, 0}};
    // Finds the n-th PLB afresh on each call. CTL39407AC keeps the results by name, so a name
    // costs this search once per Remittance.
    auto plb = [&](std::size_t n) { return nth(plb_rows(table), n); };
    for (auto [stem, element] : {std::pair{std::string_view("PROVADJREFID"), 1},
                                 std::pair{std::string_view("PROVADJPERIOD"), 2}}) {
        if (!name.starts_with(stem)) continue;
        std::string_view rest = name.substr(stem.size());
        // A suffix that is not a number is no match for this stem. The search goes on and ends in
        // an empty value if nothing else fits.
        if (!rest.empty() && !all_digits(rest)) continue;
        // No suffix means the first PLB, so PROVADJREFID and PROVADJREFID1 read the same segment.
        std::optional<std::size_t> row =
            plb(rest.empty() ? 1 : static_cast<std::size_t>(to_number(rest)));
        return row ? table.element(*row, element) : std::string();
    }
    for (const Stem& pair : kPairs) {
        if (!name.starts_with(pair.stem)) continue;
        std::string_view rest = name.substr(pair.stem.size());
        // The PLB number stays 1 unless the letter form states another. The pair stays 0, which
        // the range check below rejects, unless one of the two suffix forms is recognised.
        std::size_t n = 1;
        int p = 0;
        // PROVADJAMT3 is pair 3 of the first PLB, element 2 * 3 + 1 + 1 = 8. PROVADJAMTB2 is pair
        // 2 of the second PLB, element 6. A plain number therefore selects the pair, but after a
        // letter it selects the segment.
        if (all_digits(rest)) {
            p = static_cast<int>(to_number(rest));
        } else if (rest.size() >= 2 && rest[0] >= 'A' && rest[0] <= 'F' &&
                   all_digits(rest.substr(1))) {
            p = rest[0] - 'A' + 1;
            n = static_cast<std::size_t>(to_number(rest.substr(1)));
        }
        // A PLB has room for six pairs; a larger number would address elements beyond the
        // segment's layout.
        if (p < 1 || p > 6) return {};
        std::optional<std::size_t> row = plb(n);
        if (!row) return {};
        std::string value = table.element(*row, 2 * p + 1 + pair.offset);
        return pair.component > 0 ? component_of(table, value, pair.component) : value;
    }
    return {};
}

// Value of a set-level name. `first_claim` is the row where the first item begins, and the header
// searches stop there. A name that is neither in the table nor a PROVADJ name gives an empty
// value.
std::string set_name(const SegmentTable& table, std::size_t first_claim, std::string_view name) {
    if (const Source* source = find_source(kSetNames, name)) {
        // The payer's and payee's N3, N4 and REF stand in the header: a search
        // that ran on into the claims would take a claim's REF for the payee's.
        RowSpan span = whole_table(table);
        if (!source->where.follow.empty()) span.last = std::min(span.last, first_claim);
        return value_of(table, span, *source);
    }
    if (name.starts_with("PROVADJ")) return provider_adjustment(table, name);
    return {};
}

// The rows of `span` before its first SVC row (the claim's own rows).
RowSpan claim_rows(const SegmentTable& table, RowSpan span) {
    // CAS segments before the first SVC belong to the claim, those after it to a service line.
    // Without any SVC the whole span is the claim's.
    for (std::size_t r = span.first; r < span.last; ++r)
        if (table.id(r) == "SVC") return {span.first, r};
    return span;
}

// The claim adjustment names with a number: the n-th CAS before the first SVC.
std::string numbered_claim_adjustment(const SegmentTable& table, RowSpan span,
                                      std::string_view stem, std::size_t n) {
    // Counting stops at the first SVC, so CLMADJAMT2 is the claim's second CAS and cannot slip
    // into a service line's adjustments when the claim has just one.
    const std::vector<std::size_t> cas = rows_with_id(table, claim_rows(table, span), "CAS");
    std::optional<std::size_t> row = nth(cas, n);
    if (!row) return {};
    // The X names sum all six pairs of the row, while the names in the table below read single
    // elements of its first pair.
    if (stem == "XCLMADJAMT") return cas_sum(table, *row, false);
    if (stem == "XCLMADJQTY") return cas_sum(table, *row, true);
    if (stem == "CLMADJGRPDESC")
        return std::string(
            dictionary_description(kRemittanceSlot, 21, 1, 0, table.element(*row, 1)));
    // With CAS*CO*45*30*1 these give "CO", "45", "30" and "1".
    constexpr std::pair<std::string_view, int> kElements[] = {
        {"CLMADJGRPCODE", 1}, {"CLMADJCODE", 2}, {"CLMADJAMT", 3}, {"CLMADJQTY", 4}};
    for (auto [candidate, element] : kElements)
        if (candidate == stem) return table.element(*row, element);
    return {};
}

// Value of a claim-level name within `span`. The exact names are tried first, then the forms built
// from a stem or prefix; PRIMARY, SECONDARY and TERTIARY names come back here once with the prefix
// removed.
std::string claim_name(const SegmentTable& table, RowSpan span, std::string_view name) {
    if (const Source* source = find_source(kClaimNames, name))
        return value_of(table, span, *source);
    // MOA is tested first, so an item holding both segments is reported as "O". "N" says that
    // neither is there, which makes this name non-empty for any item.
    if (name == "MOAMIATYPE") {
        if (!rows_with_id(table, span, "MOA").empty()) return "O";
        if (!rows_with_id(table, span, "MIA").empty()) return "I";
        return "N";
    }
    // A name's place in the list is its element number: the first name reads position 2 of
    // located_value, that is MOA01 or MIA01. The lists must therefore keep the order of the
    // segment's elements.
    for (auto [names, id] : {std::pair{std::span<const std::string_view>(x12::kMoaNames), "MOA"},
                             std::pair{std::span<const std::string_view>(x12::kMiaNames), "MIA"}}) {
        auto found = std::find(names.begin(), names.end(), name);
        if (found != names.end())
            return located_value(table, span, at(id), static_cast<int>(found - names.begin()) + 2);
    }
    if (name == "CLMADJGRPCODE" || name == "CLMADJCODE" || name == "CLMADJAMT" ||
        name == "CLMADJQTY" || name == "CLMADJGRPDESC") {
        // The plain names read the item's first CAS, wherever it stands.
        const std::vector<std::size_t> cas = rows_with_id(table, span, "CAS");
        if (cas.empty()) return {};
        // A span of just that one row makes the CAS number 1 for the numbered function and holds
        // no SVC to cut it off. If the only CAS lies under a service line, CLMADJAMT has a value
        // and CLMADJAMT1 is empty.
        return numbered_claim_adjustment(table, {cas[0], cas[0] + 1}, name, 1);
    }
    for (auto [stem, list] :
         {std::pair{std::string_view("CLAIMSUPPLEMENTALAMT"),
                    std::span<const std::string_view>(kSupplementalAmounts)},
          std::pair{std::string_view("CLAIMSUPPLEMENTALQTY"),
                    std::span<const std::string_view>(kSupplementalQuantities)}}) {
        if (!name.starts_with(stem)) continue;
        std::string_view qualifier = name.substr(stem.size());
        // Once the stem fits, the answer is final: an unlisted or missing qualifier ends the
        // search instead of falling through to the later rules.
        if (std::find(list.begin(), list.end(), qualifier) == list.end()) return {};
        return located_value(table, span, at(stem.ends_with("AMT") ? "AMT" : "QTY", qualifier), 3);
    }
    for (const PayerOrder& order : kPayerOrders) {
        if (!name.starts_with(order.prefix)) continue;
        std::string_view plain = name.substr(order.prefix.size());
        if (std::find(std::begin(kPayerOrderNames), std::end(kPayerOrderNames), plain) ==
            std::end(kPayerOrderNames))
            return {};
        // Position 3 is CLP02, the claim status compared with the two values of the order.
        std::string status = located_value(table, span, at("CLP"), 3);
        // An empty value, not an error, tells the caller that the claim was processed in a
        // different order. With CLP02 of 1, SECONDARYCLAIMTOTALPAID is empty and
        // PRIMARYCLAIMTOTALPAID gives CLP04.
        if (status != order.status_a && status != order.status_b) return {};
        // The recursion goes one level deep, since the names allowed by the check above are all
        // plain entries of kClaimNames.
        return claim_name(table, span, plain);
    }
    // Reached by names such as XCLMADJAMT2, which become the stem XCLMADJAMT and the number 2. An
    // X name without a number has no first-CAS fallback and stays empty.
    auto [stem, n] = split_number(name);
    if (n >= 1 && (stem.starts_with("CLMADJ") || stem.starts_with("XCLMADJ")))
        return numbered_claim_adjustment(table, span, stem, n);
    return {};
}

// The rows of service line n of an item: its n-th SVC row up to the next
// SVC row or the item's end; an empty span when there is no such line.
RowSpan service_line(const Remittance& remittance, std::size_t k, std::size_t n) {
    const std::vector<std::size_t> svc = remittance.service_rows(k);
    std::optional<std::size_t> row = nth(svc, n);
    if (!row) return {};
    std::size_t last = n < svc.size() ? svc[n] : remittance.item(k).last;
    return {*row, last};
}

// The amount of a patient-responsibility reason code in a line's CAS*PR
// rows: CAS03 of the first whose CAS02 is the code, failing that CAS06 of
// the first whose CAS05 is.
std::string responsibility_amount(const SegmentTable& table, RowSpan line, std::string_view code) {
    // The reason position is the outer loop, so CAS02 is tried in all rows before any CAS05. For
    // code 1, CAS*PR*2*10**1*5 followed by CAS*PR*1*7 gives 7, not 5.
    const std::vector<std::size_t> cas = rows_with_qualifier(table, line, "CAS", "PR");
    for (int reason : {2, 5})
        for (std::size_t r : cas)
            if (table.element(r, reason) == code) return table.element(r, reason + 1);
    return {};
}

// "<line>[.<occurrence>[.<pair>]]" after a service-line name: the numbers,
// or none when the suffix is not of that form.
std::optional<std::vector<std::size_t>> dotted_numbers(std::string_view suffix) {
    // "2.1.3" becomes 2, 1, 3. None is different from an empty list: it tells service_line_name
    // that the text after the stem is not a suffix at all, so the name must be tried in another
    // way.
    std::vector<std::size_t> numbers;
    for (std::string_view part : split(suffix, '.')) {
        if (!all_digits(part)) return std::nullopt;
        numbers.push_back(static_cast<std::size_t>(to_number(part)));
    }
    return numbers;
}

// Value of one adjustment name of a service line. The suffix numbers are line, CAS occurrence and
// pair; those left out default to `n`, 1 and 1.
std::string service_line_adjustment(const Remittance& remittance, std::size_t k, std::size_t n,
                                    std::string_view stem, const std::vector<std::size_t>& suffix) {
    const SegmentTable& table = remittance.table();
    std::size_t line = suffix.empty() ? n : suffix[0];
    std::size_t occurrence = suffix.size() >= 2 ? suffix[1] : 1;
    const std::vector<std::size_t> cas =
        rows_with_id(table, service_line(remittance, k, line), "CAS");
    std::optional<std::size_t> row = nth(cas, occurrence);
    if (!row) return {};
    // These three names concern the whole CAS row and return before the pair is looked at, so a
    // third suffix number has no effect on them.
    if (stem == "XPROCADJAMT") return cas_sum(table, *row, false);
    if (stem == "XPROCADJQTY") return cas_sum(table, *row, true);
    if (stem == "PROCADJGRPCODE") return table.element(*row, 1);
    int pair = suffix.size() >= 3 ? static_cast<int>(suffix[2]) : 1;
    if (pair < 1 || pair > 6) return {};
    constexpr std::pair<std::string_view, int> kElements[] = {
        {"PROCADJCODE", -1}, {"PROCADJAMT", 0}, {"PROCADJQTY", 1}};
    for (auto [candidate, offset] : kElements)
        if (candidate == stem) return table.element(*row, 3 * pair + offset);
    return {};
}

// Value of a name for service line `n` of item k. Adjustment names come first because their dotted
// suffix needs its own parsing; the others may carry a plain line number at the end.
std::string service_line_name(const Remittance& remittance, std::size_t k, std::size_t n,
                              std::string_view name) {
    const SegmentTable& table = remittance.table();
    for (std::string_view stem : {"XPROCADJAMT", "XPROCADJQTY", "PROCADJGRPCODE", "PROCADJCODE",
                                  "PROCADJAMT", "PROCADJQTY"}) {
        if (!name.starts_with(stem)) continue;
        std::optional<std::vector<std::size_t>> suffix =
            name.size() == stem.size() ? std::vector<std::size_t>{}
                                       : dotted_numbers(name.substr(stem.size()));
        // The name merely begins like an adjustment name, so the remaining stems and the general
        // lookup still get their turn.
        if (!suffix) continue;
        return service_line_adjustment(remittance, k, n, stem, *suffix);
    }
    auto [stem, number] = split_number(name);
    if (number >= 1) n = static_cast<std::size_t>(number);
    RowSpan line = service_line(remittance, k, n);
    // An empty span means there is no such line. Stopping here keeps the searches below on the
    // rows of a real SVC.
    if (line.first == line.last) return {};
    if (const Source* source = find_source(kServiceLineNames, stem))
        return value_of(table, line, *source);
    // Matched by index with kResponsibilityNames: reason 1 is the deductible, 2 the coinsurance, 3
    // the copay. Both arrays must keep the same order, and further_responsibility_codes leaves out
    // the same three codes.
    constexpr std::string_view kCodes[] = {"1", "2", "3"};
    for (std::size_t i = 0; i < std::size(kResponsibilityNames); ++i)
        if (stem == kResponsibilityNames[i]) return responsibility_amount(table, line, kCodes[i]);
    if (stem == "PROCPROTHERAMT") {
        for (std::size_t r : rows_with_qualifier(table, line, "CAS", "PR")) {
            // The first CAS*PR row decides, whatever its reason code: CAS03, or CAS06 when CAS03
            // is empty. The loop returns on its first pass, so later rows are not consulted.
            std::string amount = table.element(r, 3);
            return amount.empty() ? table.element(r, 6) : amount;
        }
    }
    return {};
}

// The lines of a view, built through a current line.
class LineBuilder {
  public:
    // Replaces the current line's text.
    void put(std::string text) { current_ = std::move(text); }
    // Adds to the open line, which does not reach the list until end() or finish().
    void append(std::string_view text) { current_ += text; }
    // Closes the current line into the list and starts an empty one.
    void end() {
        // A moved-from string has an unspecified value, so clear() is needed to make the next line
        // start empty. With nothing in the current line this adds a blank line, which the views
        // use for spacing.
        lines_.push_back(std::move(current_));
        current_.clear();
    }
    // Replaces whatever stands in the current line, so text appended before must be closed with
    // end() or it is lost.
    void line(std::string text) {
        put(std::move(text));
        end();
    }
    // A labelled line, only when its value is not empty.
    void line_if(std::string_view label, const std::string& value) {
        if (!value.empty()) line(std::string(label) + value);
    }
    bool current_empty() const { return current_.empty(); }
    // Gives direct access to the closed lines for functions that append their own. Text still open
    // in the current line would end up after what they add, so close it first.
    std::vector<std::string>& lines() { return lines_; }
    // Adds the current line even when it is empty, so a view that closed its last line ends in an
    // empty one. The list is moved out, so the builder is finished after this call.
    std::vector<std::string> finish() {
        lines_.push_back(std::move(current_));
        return std::move(lines_);
    }

  private:
    std::vector<std::string> lines_;
    std::string current_;
};

// The names of one item as the views read them.
struct ItemNames {
    // Binds a remittance and an item number so the views can ask by name alone: v(name) for the
    // claim, v.set(name) for the set, v.line(n, name) for a service line. It holds a reference, so
    // the remittance must outlive it.
    const Remittance& remittance;
    std::size_t k;
    std::string operator()(std::string_view name) const { return CTL39407AB(remittance, k, name); }
    std::string set(std::string_view name) const { return CTL39407AC(remittance, name); }
    std::string line(std::size_t n, std::string_view name) const {
        return CTL39407AE(remittance, k, n, name);
    }
};

// A person's name, first name first: "<first> <mi>. <last>".
std::string first_name_first(const std::string& first, const std::string& mi,
                             const std::string& last) {
    // "A", "B" and "C" give "A B. C"; without an initial the result is "A C". With all parts empty
    // one blank remains, so callers must trim before testing for a name.
    return first + " " + (mi.empty() ? std::string() : mi + ". ") + last;
}
// The EOB's order: "<last> <mi>. <first>".
std::string last_name_first(const std::string& last, const std::string& mi,
                            const std::string& first) {
    return last + " " + (mi.empty() ? std::string() : mi + ". ") + first;
}

// Steps 1 to 4 of view 1 (subscriber, patient, their IDs), shared with the EOB.
void person_lines(LineBuilder& out, const ItemNames& v, bool eob) {
    // Builds the catalogue names from the prefix: "SUB" reads SUBFNAME, SUBMI and SUBLNAME.
    auto name = [&](std::string_view prefix) {
        std::string p(prefix);
        std::string first = v(p + "FNAME"), mi = v(p + "MI"), last = v(p + "LNAME");
        return eob ? last_name_first(last, mi, first) : first_name_first(first, mi, last);
    };
    if (std::string subscriber = name("SUB"); !trim(subscriber).empty()) {
        out.line("Subscriber:");
        out.line("     " + subscriber);
        if (std::string id = v("SUBID"); !id.empty())
            out.line("     Subscriber " + v("SUBIDQUAL") + " :  " + id);
    }
    if (std::string patient = name("PAT"); !trim(patient).empty()) {
        out.line("Patient:");
        out.line("     " + patient);
    }
    // Separate from the name block, so the ID is shown even when the patient has no name, unlike
    // the subscriber's ID, which needs the name.
    if (std::string id = v("PATID"); !id.empty()) {
        // The current line is empty here, so this puts a blank line before the ID. The ID line
        // itself is left open for the shared end() below.
        out.end();
        out.put("     Patient " + v("PATIDQUAL") + " :  " + id);
    }
    // Closes the ID line if there is one, and the next call adds a blank line. Without an ID both
    // calls add blank lines.
    out.end();
    out.end();
}

void filing_indicator_line(LineBuilder& out, const ItemNames& v) {
    if (std::string filing = v("FILIND"); !filing.empty())
        out.line("Claim Filing Indicator = (" + filing + ") " + v("FILINDDESC"));
}

// The payer or payee block (steps 19 and 20 of view 1).
void party_lines(LineBuilder& out, const ItemNames& v, std::string_view who,
                 std::string_view label) {
    // `who` is both the prefix of the set names and the test for the payee's extra lines, so it
    // must be PAYER or PAYEE exactly.
    std::string p(who);
    std::string name = v.set(p + "NAME");
    // The name decides on the whole block: without it neither address nor IDs are shown.
    if (name.empty()) return;
    out.end();
    out.line(std::string(label) + name);
    const std::string indent(9, ' ');
    out.line_if(indent, v.set(p + "ADDRESS1"));
    out.line_if(indent, v.set(p + "ADDRESS2"));
    std::string city = v.set(p + "CITY"), state = v.set(p + "STATE"), zip = v.set(p + "ZIPCODE");
    // One of the three parts is enough for the line; the comma stands even when the city or state
    // is empty.
    if (!city.empty() || !state.empty() || !zip.empty())
        out.line(indent + city + ", " + state + " " + zip);
    if (p != "PAYEE") return;
    if (std::string id = v.set("PAYEEID"); !id.empty())
        out.line(indent + v.set("PAYEEIDQUAL") + "=" + id);
    if (std::string id = v.set("PAYEEADID"); !id.empty())
        out.line(indent + v.set("PAYEEADIDQUAL") + "=" + id);
}

// Writes one service line of view 1. Pieces are appended to an open line and closed later, so the
// order of the end() calls decides what shares a line and where blank lines appear.
void service_line_view1(LineBuilder& out, const ItemNames& v, const Remittance& remittance,
                        std::size_t n) {
    auto s = [&](std::string_view name) { return v.line(n, name); };
    if (std::string procedure = s("PROCEDURE"); !procedure.empty())
        out.append("    Procedure = " + procedure);
    // A second modifier selects the plural label, and then all four slots are written. Empty third
    // and fourth modifiers leave just their separating blanks at the end of the line.
    if (!s("PROCEDUREMODB").empty()) {
        out.append("  Modifiers =");
        for (std::string_view mod :
             {"PROCEDUREMODA", "PROCEDUREMODB", "PROCEDUREMODC", "PROCEDUREMODD"})
            out.append(" " + s(mod));
    } else if (std::string mod = s("PROCEDUREMODA"); !mod.empty()) {
        out.append("  Modifier = " + mod);
    }
    // Closes the procedure line even when it is empty, so the dates start on a line of their own.
    out.end();
    // The dates that are present share one line, which stays open until the next end().
    for (auto [label, name] : {std::pair{"      Service Date = ", "DATEOFSERVICE"},
                               std::pair{"      From Service Date = ", "SERVICEDATEFROM"},
                               std::pair{"      To Service Date = ", "SERVICEDATETO"}})
        if (std::string date = s(name); !date.empty()) out.append(label + remittance_date(date));
    for (auto [label, name] : {std::pair{"      Procedure Description = ", "PROCEDUREDESCRIPTION"},
                               std::pair{"      Revenue Code = ", "PROCREVENUECODE"},
                               std::pair{"      Units Paid = ", "PROCUNITSPAID"},
                               std::pair{"      Units = ", "PROCUNITS"},
                               std::pair{"      Prior Authorization = ", "PROCPRIORAUTHNUMBER"},
                               std::pair{"      Provider Control Number = ", "PROCCTLNUMBER"}}) {
        std::string value = s(name);
        if (value.empty()) continue;
        // Closes the line before, the date line for the first value found, so that each value
        // present gets its own line. The last one is closed after the loop.
        out.end();
        out.append(label + value);
    }
    out.end();
    // The billed amount governs the whole money block: without it, shares, further reason codes
    // and contract obligation are left out too. An allowed or paid amount missing beside it shows
    // as ".00".
    if (std::string billed = s("PROCBILLEDAMT"); !billed.empty()) {
        out.put("      Billed = " + CTL39400AF(billed) + "  Allowed = " +
                CTL39400AF(s("PROCALLOWEDAMT")) + "  Paid = " + CTL39400AF(s("PROCPAYAMT")));
        out.end();
        for (auto [label, name] : {std::pair{"      Deductable = ", "PROCDEDUCTAMT"},
                                   std::pair{"      Coinsurance = ", "PROCCOINSAMT"},
                                   std::pair{"      Copay = ", "PROCCOPAYAMT"}})
            if (std::string amount = s(name); !amount.empty())
                out.append(label + CTL39400AF(amount));
        // Closes the line of shares only if something was written, so a line without any of the
        // three adds no blank line.
        if (!out.current_empty()) out.end();
        for (const ResponsibilityCode& code : further_responsibility_codes(remittance, v.k, n))
            out.line("  Patient Responsibility Code : " + code.code + " = " +
                     CTL39400AF(code.amount));
        if (std::string contract = s("PROCCOADJAMT"); !contract.empty())
            out.append("    Contract Obligation = " + CTL39400AF(contract));
    }
    // Closes the contract obligation line or, when there is none, adds the blank line that
    // separates the service lines.
    out.end();
}

void provider_adjustment_lines(LineBuilder& out, const ItemNames& v) {
    const SegmentTable& table = v.remittance.table();
    // Counts the PLB rows in the item's own span and chooses between the two layouts: the
    // letter-and-number names for several segments, the plain names for none or one.
    std::size_t own = rows_with_id(table, v.remittance.item(v.k), "PLB").size();
    if (own > 1) {
        out.line("Provider Adjustment Segments : " + std::to_string(own));
        for (std::size_t m = 1; m <= own; ++m) {
            std::string segment = "Segment(" + std::to_string(m) + ") : ";
            std::string number = std::to_string(m);
            // Reference ID and period are written even when empty, so each segment has its two
            // opening lines; the pair lines below appear only with a value.
            out.line("Provider Adjustment Reference ID " + segment +
                     v.set("PROVADJREFID" + number));
            out.line("Provider Adjustment Period " + segment + v.set("PROVADJPERIOD" + number));
            for (char letter = 'A'; letter <= 'F'; ++letter) {
                // A char plus a std::string joins them as text: 'B' and "2" give "B2", pair 2 of
                // the second PLB.
                std::string pair = letter + number;
                out.line_if("Provider Adjustment Reason Code " + segment,
                            v.set("PROVADJREASONCODE" + pair));
                out.line_if("Provider Adjustment Reason ID " + segment,
                            v.set("PROVADJREASONID" + pair));
                out.line_if("Provider Adjustment Amount " + segment, v.set("PROVADJAMT" + pair));
            }
        }
        return;
    }
    // Without a PLB number these names read the set's first PLB, and the loop below goes through
    // its pairs 1 to 6.
    out.line_if("Provider Adjustment Reference ID : ", v.set("PROVADJREFID"));
    out.line_if("Provider Adjustment Period  : ", v.set("PROVADJPERIOD"));
    for (int i = 1; i <= 6; ++i) {
        std::string number = std::to_string(i);
        out.line_if("Provider Adjustment Reason Code " + number + " : ",
                    v.set("PROVADJREASONCODE" + number));
        out.line_if("Provider Adjustment Reason Code ID " + number + " : ",
                    v.set("PROVADJREASONID" + number));
        out.line_if("Provider Adjustment Amount " + number + " : ", v.set("PROVADJAMT" + number));
    }
}

// Builds the full detail: people, claim totals, service lines, claim adjustments, then the payment
// data of the set. Most lines depend on a value, so the line count differs between items and
// nothing may rely on a fixed position.
std::vector<std::string> view_1(const Remittance& remittance, std::size_t k) {
    ItemNames v{remittance, k};
    LineBuilder out;
    auto money_if = [&](std::string_view label, const std::string& value) {
        if (!value.empty()) out.line(std::string(label) + CTL39400AF(value));
    };
    auto date_if = [&](std::string_view label, const std::string& value) {
        if (!value.empty()) out.line(std::string(label) + remittance_date(value));
    };
    person_lines(out, v, false);
    out.line_if("Status : ", v("CLAIMSTATUS"));
    out.line_if("Crossover Carrier : ", v("XOVERCARRIER"));
    filing_indicator_line(out, v);
    // The statement period appears twice in this view: here as it stands in the file, further down
    // through remittance_date.
    out.line_if("     Claim Statement Period Start = ", v("CLAIMMSTATEMENTPERIODSTART"));
    out.line_if("     Claim Statement Period End = ", v("CLAIMMSTATEMENTPERIODEND"));
    out.end();
    if (std::string billed = v("CLAIMTOTALCHARGE"); !billed.empty()) {
        out.put("Billed Amount = " + CTL39400AF(billed));
        // The paid amount and the patient's share are looked at only when there is a billed
        // amount.
        if (std::string paid = v("CLAIMTOTALPAID"); !paid.empty())
            out.append("             Paid Amount = " + CTL39400AF(paid));
        out.end();
        money_if("Patient Resposibility = ", v("PATRESPONSIBLE"));
    }
    out.end();
    // Service lines are numbered from 1 to the count of SVC rows, which is what lets
    // service_line_view1 rely on an existing line.
    std::size_t lines = remittance.service_rows(k).size();
    for (std::size_t n = 1; n <= lines; ++n) service_line_view1(out, v, remittance, n);
    out.line_if("Payer Claim Control Number = ", v("PAYERCLAIMCODE"));
    out.line_if("Patient Claim Control Number = ", v("CLAIMPATCTL"));
    if (std::string group = v("CLMADJGRPDESC"); !group.empty())
        out.line("Claim Adjustment Group = (" + v("CLMADJGRPCODE") + ")  " + group);
    if (std::string reason = v("CLMADJCODE"); !reason.empty()) {
        out.line("Claim Adjustment Reason Code = " + reason);
        // Writes straight into the closed lines. This keeps the order because line() has just
        // closed the code's own line and left the current one empty.
        append_reason_description_lines(reason, out.lines());
    }
    if (std::string remark = v("CLMREMARKCODE"); !remark.empty()) {
        out.line("Claim Adjustment Reason Code = " + remark);
        append_remark_description_lines(remark, out.lines());
    }
    money_if("Claim Adjustment Amount = ", v("CLMADJAMT"));
    date_if("Claim Coverage Expiration Date = ", v("CLAIMDATEEXP"));
    date_if("Claim Date Received by Payer = ", v("CLAIMDATEREC"));
    date_if("Claim Statement Period Start = ", v("CLAIMMSTATEMENTPERIODSTART"));
    date_if("Claim Statement Period End = ", v("CLAIMMSTATEMENTPERIODEND"));
    out.line_if("Facility Type Code = ", v("FACILITYTYPECODE"));
    out.line_if("Claim Frequency  Code = ", v("CLAIMFREQ"));
    out.line_if("Service Provider Name = ", v("SERVICEPROVIDER"));
    if (std::string id = v("SERVICEPROVIDERID"); !id.empty())
        out.line(v("SERVICEPROVIDERIDQUAL") + " = " + id);
    for (auto [label, name] :
         {std::pair{"Rendering Provider Blue Cross ID = ", "RENPROVBLUECROSSID"},
          std::pair{"Rendering Provider Blue SHIELD ID = ", "RENPROVBULESHIELDDID"},
          std::pair{"Rendering Provider Medicare ID = ", "RENPROVMEDICAREID"},
          std::pair{"Rendering Provider Medicaid ID = ", "RENPROVMEDICAIDID"},
          std::pair{"Rendering Provider UPIN = ", "RENPROVUPINID"},
          std::pair{"Rendering Provider CHAMPUS ID = ", "RENPROVCHAMPUSID"},
          std::pair{"Rendering Provider Facility ID = ", "RENPROVFACILITYID"},
          std::pair{"Rendering Provider NPI = ", "RENPROVNPIID"},
          std::pair{"Rendering Provider Tax ID = ", "RENPROVTAXID"}})
        out.line_if(label, v(name));
    out.end();
    // From here on the values belong to the set and repeat under every item. CTL39407AC remembers
    // them, so showing many items does not search the table again.
    out.line_if("Transaction Handling : ", v.set("TRANSHANDCODE"));
    money_if("Total Actual Provider Payment Amount : ", v.set("TRANSTOTALPAYAMT"));
    out.line_if("Transaction Type : ", v.set("TRANSDC"));
    out.line_if("Transaction Payment Method : ", v.set("TRANSPAYMETHOD"));
    date_if("Transaction Date : ", v.set("TRANSDATE"));
    out.line_if("Trace Reference ID : ", v.set("TRACEREFID"));
    out.line_if("Trace Originating Company ID : ", v.set("TRACEORGID"));
    out.line_if("Originating Company Supplemental Code : ", v.set("TRACEREFRENCEID"));
    out.line_if("Receiver ID : ", v.set("RECEIVERID"));
    date_if("Production Date : ", v.set("PRODDATE"));
    provider_adjustment_lines(out, v);
    party_lines(out, v, "PAYER", "Payer  : ");
    party_lines(out, v, "PAYEE", "Payee  : ");
    return out.finish();
}

// The short view. Amounts and dates are shown as they stand in the file, without the formatting of
// view 1.
std::vector<std::string> view_2(const Remittance& remittance, std::size_t k) {
    ItemNames v{remittance, k};
    LineBuilder out;
    for (auto [label, name] :
         {std::pair{"Transaction Handle Code : ", "TRANSHANDCODE"},
          std::pair{"Transaction Total Payment Amount : ", "TRANSTOTALPAYAMT"},
          std::pair{"Transaction Debit/Credit : ", "TRANSDC"},
          std::pair{"Transaction Payment Method  : ", "TRANSPAYMETHOD"},
          std::pair{"Transaction Date : ", "TRANSDATE"},
          std::pair{"Tracer Reference ID : ", "TRACEREFID"},
          std::pair{"Tracer Original ID : ", "TRACEORGID"},
          std::pair{" Tracer Reference ID : ", "TRACEREFRENCEID"},
          std::pair{"Receiver ID : ", "RECEIVERID"}, std::pair{"Production Date : ", "PRODDATE"}})
        out.line_if(label, v.set(name));
    for (auto [loop, who, label] : {std::tuple{" Loop - 1000A ", "PAYER", "  Payer "},
                                    std::tuple{" Loop - 1000B ", "PAYEE", "  Payee "}}) {
        // The loop headings are written whether or not the party has any data, unlike party_lines,
        // which drops the whole block.
        out.end();
        out.line(loop);
        std::string p(who), l(label);
        out.line_if(l + "Name : ", v.set(p + "NAME"));
        out.line_if(l + "Address : ", v.set(p + "ADDRESS1"));
        out.line_if(l + "City : ", v.set(p + "CITY"));
        out.line_if(l + "State : ", v.set(p + "STATE"));
        out.line_if(l + "Zip : ", v.set(p + "ZIPCODE"));
    }
    out.end();
    out.line("     Loop - 2100 ");
    out.line_if("      Patient Control Number : ", v("CLAIMPATCTL"));
    out.line_if("      Claim Period Start : ", v("CLAIMMSTATEMENTPERIODSTART"));
    out.line_if("      Claim Period End : ", v("CLAIMMSTATEMENTPERIODEND"));
    return out.finish();
}

// Blanks until the line is `column` characters long.
void pad_to(std::string& line, std::size_t column) {
    // Only lengthens. A line already past the column is left alone, so long values push later
    // columns to the right instead of being cut.
    if (line.size() < column) line.resize(column, ' ');
}
// A value right-aligned in 9 characters (longer values as they are).
void right_align(std::string& line, const std::string& value) {
    // "125.00" gets three blanks in front. The unsigned subtraction is reached only for values
    // shorter than 9.
    if (value.size() < 9) line.append(9 - value.size(), ' ');
    line += value;
}

// Lays out one service line under the heading that eob() writes; the column numbers here and the
// heading text must change together. `n` must be an existing line, because the SVC row is read
// directly from its span.
std::string eob_service_line(const ItemNames& v, std::size_t n,
                             const std::vector<ResponsibilityCode>& further) {
    const SegmentTable& table = v.remittance.table();
    auto s = [&](std::string_view name) { return v.line(n, name); };
    auto money_of = [&](std::string_view name) { return CTL39400AF(s(name)); };
    std::string line;
    if (std::string date = s("DATEOFSERVICE"); !date.empty()) line += remittance_date(date);
    pad_to(line, 12);
    line += s("PROCEDURE");
    pad_to(line, 18);
    RowSpan rows = service_line(v.remittance, v.k, n);
    // Needs a name of its own: `components` holds views into this string, so it must live until
    // the loop below is done.
    std::string composite = table.element(rows.first, 1);
    std::vector<std::string_view> components = split(composite, table.delimiters().component);
    // Index 2 is the third component, so qualifier and procedure code are skipped and all that
    // follows goes in the Mods column, each with a blank after it.
    for (std::size_t c = 2; c < components.size(); ++c) line += std::string(components[c]) + " ";
    pad_to(line, 29);
    if (!s("PROCBILLEDAMT").empty()) {
        right_align(line, money_of("PROCBILLEDAMT"));
        // Billed fills columns 29 to 37 and allowed 39 to 47 when neither is longer than 9. The
        // line is then 48 long, and the padding to 43 below takes effect only when the billed
        // amount is missing.
        pad_to(line, 39);
        right_align(line, money_of("PROCALLOWEDAMT"));
    }
    pad_to(line, 43);
    // These AMT values are written one after another without alignment, ahead of the deductible
    // taken from the CAS rows.
    for (std::string_view name : {"PROCDEDUCTIONAMT", "PROCPERDAYLIMITAMT", "PROCNETBILLEDAMT",
                                  "PROCTAXAMT", "PROCTOTALBEFORETAXESAMT"})
        if (!s(name).empty()) line += money_of(name);
    if (!s("PROCDEDUCTAMT").empty()) right_align(line, money_of("PROCDEDUCTAMT"));
    // A 9-character field from column 62 ends at 71, so copay starts there and not at 70; adjusted
    // and paid begin at 81 and 90 again if the amounts fit.
    for (auto [column, name] : {std::pair{62, "PROCCOINSAMT"}, std::pair{70, "PROCCOPAYAMT"},
                                std::pair{81, "PROCCOADJAMT"}, std::pair{90, "PROCPAYAMT"}}) {
        pad_to(line, static_cast<std::size_t>(column));
        if (!s(name).empty()) right_align(line, money_of(name));
    }
    // Only the first further code fits on the line itself. eob() writes the others below, from the
    // same list.
    if (!further.empty()) {
        pad_to(line, 100);
        right_align(line, CTL39400AF(further[0].amount));
        line += "  Patient Responsibility Code : " + further[0].code;
    }
    return line;
}

// Builds the explanation of benefits of one item, with its own title, names in last-first order
// and the service lines as a table.
std::vector<std::string> eob(const Remittance& remittance, std::size_t k) {
    ItemNames v{remittance, k};
    LineBuilder out;
    out.line("Explanation of Benefits");
    out.end();
    person_lines(out, v, true);
    out.line_if("Status : ", v("CLAIMSTATUS"));
    out.line_if("Crossover Carrier : ", v("XOVERCARRIER"));
    filing_indicator_line(out, v);
    out.line_if("Payer Claim Control Number = ", v("PAYERCLAIMCODE"));
    for (auto [label, name] :
         {std::pair{"     Claim Statement Period Start = ", "CLAIMMSTATEMENTPERIODSTART"},
          std::pair{"     Claim Statement Period End = ", "CLAIMMSTATEMENTPERIODEND"}})
        if (std::string date = v(name); !date.empty()) out.line(label + remittance_date(date));
    out.end();
    for (auto [label, name] : {std::pair{"       Billed Amount = ", "CLAIMTOTALCHARGE"},
                               std::pair{"       Paid Amount = ", "CLAIMTOTALPAID"},
                               std::pair{"       Patient Resposibility = ", "PATRESPONSIBLE"}})
        if (std::string amount = v(name); !amount.empty()) out.line(label + CTL39400AF(amount));
    out.end();
    std::size_t lines = remittance.service_rows(k).size();
    // The heading is left out for a claim without service lines, so no empty table appears.
    if (lines > 0)
        out.line(
            "Serv. Date  Proc  Mods          Billed   Allowed Deductable CoInsurance   CoPay  "
            " Adjusted     Paid     Other");
    for (std::size_t n = 1; n <= lines; ++n) {
        std::vector<ResponsibilityCode> further = further_responsibility_codes(remittance, k, n);
        out.line(eob_service_line(v, n, further));
        // Further codes after the first go below the line, in its Other column.
        for (std::size_t i = 1; i < further.size(); ++i) {
            std::string more;
            pad_to(more, 100);
            right_align(more, CTL39400AF(further[i].amount));
            out.line(more + "  Patient Responsibility Code : " + further[i].code);
        }
    }
    out.end();
    party_lines(out, v, "PAYER", "Payer  : ");
    party_lines(out, v, "PAYEE", "Payee  : ");
    return out.finish();
}

// The list line of one item.
// The billed (CLP03), paid (CLP04) and patient-responsibility (CLP05)
// amounts summed over the items.
struct RemittanceTotals {
    // Starting values of 0 make the totals of a file without items print as 0.00.
    double billed = 0, paid = 0, patient = 0;
};
RemittanceTotals remittance_totals(const Remittance& remittance) {
    const SegmentTable& table = remittance.table();
    RemittanceTotals totals;
    for (std::size_t k = 1; k <= remittance.items(); ++k) {
        // Relies on each item's span beginning at its CLP row. Amounts that are not numbers count
        // as 0 and do not stop the sum.
        std::size_t clp = remittance.item(k).first;
        totals.billed += amount_of(table.element(clp, 3));
        totals.paid += amount_of(table.element(clp, 4));
        totals.patient += amount_of(table.element(clp, 5));
    }
    return totals;
}

std::string list_line(const Remittance& remittance, std::size_t k) {
    const SegmentTable& table = remittance.table();
    RowSpan item = remittance.item(k);
    // Positions 5, 6 and 4 are NM104, NM105 and NM103. The caller sets what follows the initial:
    // with ". " the parts "A", "B", "C" give "A  B. C", with "." they give "A  B.C".
    auto person = [&](std::string_view qualifier, std::string_view after_initial) {
        std::string first = located_value(table, item, at("NM1", qualifier), 5);
        std::string mi = located_value(table, item, at("NM1", qualifier), 6);
        std::string last = located_value(table, item, at("NM1", qualifier), 4);
        return first + " " + (mi.empty() ? std::string() : " " + mi + std::string(after_initial)) +
               last;
    };
    // The patient's name, then the insured's when the item names one.
    std::string name;
    if (!rows_with_qualifier(table, item, "NM1", "QC").empty()) name = person("QC", ". ");
    if (!rows_with_qualifier(table, item, "NM1", "IL").empty()) name += person("IL", ".");
    // Takes the X12 element number, so clp(3) is CLP03. A missing amount shows as ".00".
    auto clp = [&](int e) { return CTL39400AF(located_value(table, item, at("CLP"), e + 1)); };
    // Pads billed to 11 and billed plus paid to 22, so the three amounts line up between list
    // lines.
    std::string amounts = padded(padded(clp(3), 11) + clp(4), 22) + clp(5);
    return padded(name, 31) + amounts;
}

}  // namespace

// The items are cut once here; item() just looks them up afterwards.
Remittance::Remittance(const SegmentTable& table) : table_(table), items_(unit_spans(table)) {}

RowSpan Remittance::item(std::size_t k) const {
    // Items count from 1. A number out of range gives an empty span, which callers recognise by
    // first equal to last.
    return k >= 1 && k <= items_.size() ? items_[k - 1] : RowSpan{};
}

std::vector<std::size_t> Remittance::service_rows(std::size_t k) const {
    return rows_with_id(table_, item(k), "SVC");
}

std::string CTL39400AF(std::string_view value) {
    // Works on the text, without rounding: "125" becomes "125.00", "12.5" becomes "12.50", "12.50"
    // stays, and an empty value becomes ".00". Callers that want nothing for a missing amount must
    // test it first.
    std::string text(value);
    if (text.size() >= 3 && text[text.size() - 3] == '.') return text;
    if (text.size() >= 2 && text[text.size() - 2] == '.') return text + "0";
    return text + ".00";
}

std::string remittance_date(std::string_view value) {
    // Only eight digits are taken for a date. Anything else, such as a range or an empty value, is
    // returned unchanged so nothing from the file is lost.
    if (value.size() != 8 || !all_digits(value)) return std::string(value);
    return slashed_date(value);
}

// Value of a set-level name, remembered in the remittance by name. Empty results are remembered
// too, so the table must not change once names have been read.
std::string CTL39407AC(const Remittance& remittance, std::string_view name) {
    auto known = remittance.set_values_.find(name);
    if (known != remittance.set_values_.end()) return known->second;
    // Without items the limit is the end of the table, so the header search is not cut short.
    std::size_t first_claim =
        remittance.items() > 0 ? remittance.item(1).first : remittance.table().size();
    std::string value = set_name(remittance.table(), first_claim, name);
    remittance.set_values_.emplace(std::string(name), value);
    return value;
}

std::string CTL39407AB(const Remittance& remittance, std::size_t k, std::string_view name) {
    RowSpan item = remittance.item(k);
    // An item number out of range gives an empty value. This must come before claim_name, which
    // would otherwise answer "N" for MOAMIATYPE.
    if (item.first == item.last) return {};
    return claim_name(remittance.table(), item, name);
}

std::string CTL39407AE(const Remittance& remittance, std::size_t k, std::size_t n,
                       std::string_view name) {
    return service_line_name(remittance, k, n, name);
}

// Lists the patient-responsibility reasons that have no named column of their own, for both the
// views and the EOB.
std::vector<ResponsibilityCode> further_responsibility_codes(const Remittance& remittance,
                                                             std::size_t k, std::size_t n) {
    const SegmentTable& table = remittance.table();
    const std::vector<std::size_t> cas =
        rows_with_qualifier(table, service_line(remittance, k, n), "CAS", "PR");
    std::vector<ResponsibilityCode> codes;
    // The same order as responsibility_amount: CAS02 of all rows, then CAS05. CAS*PR*1*20**45*8
    // gives one entry, code 45 with amount 8, because code 1 is already shown as the deductible.
    for (int reason : {2, 5})
        for (std::size_t r : cas) {
            std::string code = table.element(r, reason);
            if (code.empty() || code == "1" || code == "2" || code == "3") continue;
            codes.push_back({code, table.element(r, reason + 1)});
        }
    return codes;
}

std::vector<std::string> remittance_list_lines(const Remittance& remittance) {
    std::vector<std::string> lines;
    for (std::size_t k = 1; k <= remittance.items(); ++k) lines.push_back(list_line(remittance, k));
    // The list then has one line although there are no items, so a line's index must be checked
    // against items() before it is used as an item number.
    if (lines.empty()) lines.push_back("No Claims Detected");
    return lines;
}

std::vector<std::string> remittance_total_lines(const Remittance& remittance) {
    const RemittanceTotals totals = remittance_totals(remittance);
    std::size_t n = remittance.items();
    return {std::to_string(n) + (n == 1 ? " claim" : " claims") + "  Billed = $" +
                sum_text(totals.billed) + "   Paid = $" + sum_text(totals.paid),
            "Patient Responsibility = $" + sum_text(totals.patient)};
}

std::vector<std::string> CTL39407E(const Remittance& remittance, std::size_t k, int view) {
    // Any view number other than 2 gives view 1.
    return view == 2 ? view_2(remittance, k) : view_1(remittance, k);
}

std::vector<std::string> CTL39407Y(const Remittance& remittance, std::size_t k) {
    return eob(remittance, k);
}

// Joins the text of all items while showing progress. None means that progress.step returned false
// and the partial list was dropped, which differs from an empty list for a file without items.
std::optional<std::vector<std::string>> every_item_lines(const Remittance& remittance,
                                                         bool eob_lines) {
    platform::Ui& ui = platform::ui();
    ui.progress_open("Please Wait..", eob_lines ? "Building EOB" : "Building Remittance Data");
    std::vector<std::string> all;
    const std::size_t items = remittance.items();
    platform::ProgressSteps progress(ui, items);
    for (std::size_t k = 1; k <= items; ++k) {
        std::vector<std::string> lines =
            closed_lines(eob_lines ? CTL39407Y(remittance, k) : CTL39407E(remittance, k, 1));
        // The EOB needs no such heading, since eob() begins each item with its own title.
        if (!eob_lines) all.push_back("Remittance # :" + std::to_string(k));
        all.insert(all.end(), lines.begin(), lines.end());
        if (!progress.step(k)) return std::nullopt;
    }
    ui.progress_close();
    return all;
}

std::vector<std::string> closed_lines(std::vector<std::string> lines) {
    // Takes off one empty line at most, the one finish() adds. Blank lines inside the text, and
    // any before the last, are kept.
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

// Writes one claim as an 835 of its own: the rows before the first claim, then the item's rows,
// then whatever the writer adds on closing. An unknown item gives an empty string.
std::string item_as_835(const Remittance& remittance, std::size_t k) {
    const SegmentTable& table = remittance.table();
    RowSpan item = remittance.item(k);
    if (item.first == item.last) return {};
    auto one_of = [](const std::string& id, std::initializer_list<std::string_view> ids) {
        return std::find(ids.begin(), ids.end(), id) != ids.end();
    };
    InterchangeWriter out(table.delimiters());
    // Item 1 exists here because item k does. The rows before it are the envelope and header
    // shared by all claims; LX, TS3 and TS2 are left out because they describe a group of claims.
    for (std::size_t r = 0; r < remittance.item(1).first; ++r)
        if (!one_of(table.id(r), {"LX", "TS3", "TS2"})) out.put(table.raw(r));
    for (std::size_t r = item.first; r < item.last; ++r) {
        // The span of an item can run on into the next group's opening or the set's closing
        // segments. The first of these ends the claim, and ending the interchange is left to
        // close().
        if (one_of(table.id(r), {"LX", "TS3", "TS2", "PLB", "SE", "GE", "IEA"})) break;
        out.put(table.raw(r));
    }
    return out.close();
}

void load_remittance_code_lists(const std::string& folder) {
    // Each problem is shown in a message of its own, and the loop goes on to the next.
    for (const std::string& problem :
         load_code_list_files(find_file_any_case(folder, "zk.ini"), folder))
        platform::ui().message(problem, "Code Lists");
}

// Draws one item from the top of a new page. y falls by one step per line, from 718 under the
// heading on the first page and from 750 on the following ones, which have no heading.
void CTLD39413(PageStream& stream, const Remittance& remittance, std::size_t k) {
    constexpr double kLeft = 20, kTop = 750, kFirstLine = 718;
    stream.new_page();
    stream.text(kLeft, kTop, "Claim # :" + std::to_string(k), true);
    double y = kFirstLine;
    for (const std::string& line : closed_lines(CTL39407E(remittance, k, 1))) {
        // Tested before drawing, so a new page is opened only when there is another line to put on
        // it.
        if (y < kPdfBottom) {
            stream.new_page();
            y = kTop;
        }
        stream.text(kLeft, y, line, true);
        y -= kPdfLineStep;
    }
}

// Builds the report of a whole file. For PDF the result is a function that draws the pages later;
// the other formats fill the lines, with the raw segments at the end.
Report remittance_report(const SegmentTable& table, std::string_view file, ReportFormat format) {
    Remittance remittance(table);
    std::vector<std::string> segments = data_segment_lines(table);
    Report report;
    std::vector<std::string>& out = report.lines;
    auto add_detail = [&](std::size_t k) {
        std::vector<std::string> detail = closed_lines(CTL39407E(remittance, k, 1));
        out.insert(out.end(), detail.begin(), detail.end());
    };
    switch (format) {
        case ReportFormat::kPdf:
            // The function runs after this one has returned, so it holds its own copy of the
            // remittance and takes over the segments. Capturing these locals by reference would
            // leave it with dangling references.
            report.pdf_pages = [remittance, segments = std::move(segments)](PageStream& stream) {
                for (std::size_t k = 1; k <= remittance.items(); ++k)
                    CTLD39413(stream, remittance, k);
                write_pdf_lines(stream, segments);
            };
            // Returns here because the segments have been moved away; the shared insert at the end
            // must not use them after that.
            return report;
        case ReportFormat::kHtml: {
            // A page of links to each item, then the items, each with a link
            // back to the top, then the segments.
            const RemittanceTotals totals = remittance_totals(remittance);
            out = {html_top("835 Remittance Data."),
                   "Remittances in file=" + std::to_string(remittance.items()),
                   "Total charges in file=" + sum_text(totals.billed),
                   "Total paid in file=" + sum_text(totals.paid),
                   html_link(kSegmentDataAnchor, "[Segment Data]")};
            for (std::size_t k = 1; k <= remittance.items(); ++k) {
                auto name = [&](std::string_view n) { return CTL39407AB(remittance, k, n); };
                // The item number is the link's key and must be the same text as in the html_part
                // call below, or the link leads nowhere.
                out.push_back(html_link(
                    std::to_string(k),
                    "Remittance " + std::to_string(k) + " -  " +
                        first_name_first(name("PATFNAME"), name("PATMI"), name("PATLNAME")) +
                        "<BR>- Control Number " + name("CLAIMPATCTL") + "<BR>- Charges - $" +
                        CTL39400AF(name("CLAIMTOTALCHARGE")) + "<BR>- Paid - $" +
                        CTL39400AF(name("CLAIMTOTALPAID"))));
            }
            for (std::size_t k = 1; k <= remittance.items(); ++k) {
                out.push_back(html_part(std::to_string(k), "Remittance # :" + std::to_string(k)));
                add_detail(k);
            }
            out.push_back(html_part(kSegmentDataAnchor, "Segment Data"));
            out.push_back("File=" + std::string(file));
            break;
        }
        case ReportFormat::kRtf:
            for (std::size_t k = 1; k <= remittance.items(); ++k) {
                out.push_back("Remit # :" + std::to_string(k));
                add_detail(k);
            }
            break;
        case ReportFormat::kText: {
            std::vector<std::string> list = remittance_list_lines(remittance);
            for (std::size_t k = 1; k <= remittance.items(); ++k) {
                // list[k - 1] exists because the list has one line per item. Without items the
                // loop does not run, and the "No Claims Detected" line is not put in the report.
                out.insert(out.end(), {"", "", list[k - 1]});
                add_detail(k);
            }
            break;
        }
    }
    // Reached by the HTML, RTF and text formats, where the segments are still in place.
    out.insert(out.end(), segments.begin(), segments.end());
    return report;
}

// The EOBs of all items one after another, without the progress window of every_item_lines.
std::vector<std::string> eob_report(const SegmentTable& table) {
    Remittance remittance(table);
    std::vector<std::string> report;
    for (std::size_t k = 1; k <= remittance.items(); ++k) {
        std::vector<std::string> lines = closed_lines(CTL39407Y(remittance, k));
        report.insert(report.end(), lines.begin(), lines.end());
    }
    return report;
}

}  // namespace zk::viewer
