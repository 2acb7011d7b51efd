/*
 * Finds the value of a claim field by its name in the segment rows of an 837 file, without
 * building a record of the claim. ClaimCatalogue divides the table once into header, billing
 * level, unit and claim spans, and its fields() returns a function that holds these spans and
 * resolves a name when it is called. Lookups end in find_value, which tries the constant tables of
 * exact names, party prefixes and numbered stems and follows the matching path through the spans.
 * There, no value means an unknown name, and an empty string means a known name with nothing to
 * show; is_claim_field rests on that difference. CTL39406AB and CTL39406AA reach the same lookup
 * from a bare table.
 */
#include "viewer/claim_fields.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

#include "common/text.h"
#include "viewer/segment_dictionary.h"

namespace zk::viewer {

namespace {

// Where a name's group is searched.
enum class Scope {
    kHeader,   // the rows before the first HL: transaction, submitter, receiver
    kBilling,  // the billing provider level the claim stands under, up to the next HL
    kUnit,     // the claim unit's own rows
    kParty,    // the unit's rows before its first CLM, then the claim's rows
    kClaim,    // the claim's rows: from its CLM up to the next CLM
};

// The row spans one claim's names are looked up in.
struct ClaimRows {
    // The spans are half-open: `first` is the first row and `last` is one past the end, so equal
    // ends mean an empty span in which every search fails.
    RowSpan header;
    RowSpan billing;
    RowSpan unit;
    // The unit's rows before its first CLM, shared by all claims of the unit. They are searched
    // before the claim's own rows for the kParty names.
    RowSpan prefix;
    RowSpan claim;
    // Set by CTL39406AA. Empty spans alone would not be enough, because CLAIMTYPE and
    // MULTICLAIMTOTAL give a text even when no rows are found.
    bool file_level = false;  // no claim: the claim names are empty
};

// One segment of a search path: its identifier and, when given, the
// qualifier its first element (or that element's first component) holds;
// alternatives are separated by '|'.
struct Step {
    // An empty identifier marks an unused step and so the end of a path shorter than three steps.
    std::string_view id;
    std::string_view qualifier;
};
using Path = std::array<Step, 3>;

// Descriptions from the dictionary of set 2: the code list of a row, element
// and component.
struct CodeList {
    // Row 0 stands for "no list": party_value tests it to choose between the raw code and its
    // description.
    int row = 0;
    int element = 0;
    int component = 0;
};
constexpr CodeList kNoList{};
constexpr CodeList kNm108{13, 8, 0};
constexpr CodeList kSbr01{25, 1, 0};
constexpr CodeList kSbr02{25, 2, 0};
constexpr CodeList kSbr09{25, 9, 0};
constexpr CodeList kPat01{47, 1, 0};
constexpr CodeList kPlaceOfService{55, 5, 1};
constexpr CodeList kRef01{111, 2, 0};

// Copies the dictionary's text into a string of its own, so callers can return it by value.
std::string describe(const CodeList& list, const std::string& code) {
    return std::string(dictionary_description(2, list.row, list.element, list.component, code));
}

// The first element is compared both whole and by its first component, so one rule serves plain
// qualifiers and composites: DTP01 "472" matches as a whole, while an HI01 of "ABK:E1165" matches
// "ABK|BK" through its component "ABK". An empty qualifier accepts any row with the right
// identifier.
bool qualifier_matches(const SegmentTable& table, std::size_t r, std::string_view alternatives) {
    if (alternatives.empty()) return true;
    std::string first = table.element(r, 1);
    std::string code = component_of(table, first, 1);
    for (std::string_view q : split(alternatives, '|'))
        if (first == q || code == q) return true;
    return false;
}

bool matches(const SegmentTable& table, std::size_t r, const Step& step) {
    return table.id(r) == step.id && qualifier_matches(table, r, step.qualifier);
}

// The row a path leads to in `span`: the first row of the first step, then
// from there each later step's first row, a step's search ending at the next
// row with the previous step's identifier or at the next HL.
std::optional<std::size_t> follow_path(const SegmentTable& table, RowSpan span, const Path& path) {
    // Only the first row that fits the first step is followed. When a later step fails from there,
    // the span gives no result; a second row that fits the first step is not tried.
    std::size_t r = span.first;
    while (r < span.last && !matches(table, r, path[0])) ++r;
    if (r >= span.last) return std::nullopt;
    // Each step is bounded by the identifier of the step before it. For SBR, NM1 "IL", DMG, the
    // NM1 must come before the next SBR, and the DMG before the next NM1, which keeps the values
    // of one party from being taken from the party after it.
    for (std::size_t s = 1; s < path.size() && !path[s].id.empty(); ++s) {
        std::string_view previous = path[s - 1].id;
        std::size_t f = r + 1;
        for (; f < span.last; ++f) {
            // The match is tested before the stop condition, so a step may have the same
            // identifier as the one before it and still be found.
            if (matches(table, f, path[s])) break;
            std::string id = table.id(f);
            if (id == previous || id == "HL") return std::nullopt;
        }
        // Running off the end of the span is a failure too. Without this test, `r` would point at
        // a row outside the span.
        if (f >= span.last) return std::nullopt;
        r = f;
    }
    return r;
}

// The spans a scope searches, in order.
std::vector<RowSpan> spans_of(const ClaimRows& rows, Scope scope) {
    switch (scope) {
        case Scope::kHeader: return {rows.header};
        case Scope::kBilling: return {rows.billing};
        case Scope::kUnit: return {rows.unit};
        // The order matters: a subscriber or payer in the rows before the first CLM wins over one
        // inside the claim.
        case Scope::kParty: return {rows.prefix, rows.claim};
        case Scope::kClaim: return {rows.claim};
    }
    return {};
}

std::optional<std::size_t> find_row(const SegmentTable& table, const ClaimRows& rows, Scope scope,
                                    const Path& path) {
    // A span counts only when the whole path is found in it. With SBR "P" before the first CLM and
    // SBR "S" inside the claim, the path of SECONDARYSUB fails in the prefix and is then found in
    // the claim.
    for (RowSpan span : spans_of(rows, scope))
        if (auto r = follow_path(table, span, path)) return r;
    return std::nullopt;
}

// The value of element e (identifier counted as 1) and component c (0: the
// whole element).
std::string value_at(const SegmentTable& table, std::size_t r, int e, int c) {
    // With the identifier counted as 1, e = 3 on a CLM row is CLM02. Elsewhere `table.element(r,
    // 2)` reads that same element, so the two ways of counting must not be mixed.
    std::string value = element_from_one(table, r, e);
    return c > 0 ? component_of(table, value, c) : value;
}

// The n-th row (1-based) after `anchor` with identifier `id`, before the
// next row with the anchor's identifier, the next HL or the span's end.
std::optional<std::size_t> nth_after(const SegmentTable& table, RowSpan span, std::size_t anchor,
                                     std::string_view id, long n) {
    // `n` is this function's own copy and is counted down at each row that fits; the row that
    // brings it to 0 is the answer. An `n` below 1 never gets there, so the result is then empty.
    std::string anchor_id = table.id(anchor);
    for (std::size_t r = anchor + 1; r < span.last; ++r) {
        std::string row_id = table.id(r);
        // The next row with the anchor's identifier begins another party, whose REF rows must not
        // be counted for this one.
        if (row_id == anchor_id || row_id == "HL") break;
        if (row_id == id && --n == 0) return r;
    }
    return std::nullopt;
}

// The span a row lies in, among a scope's spans.
RowSpan span_holding(const ClaimRows& rows, Scope scope, std::size_t r) {
    // nth_after needs the end of the span in which the anchor was found. For a party found in the
    // prefix, this ends the count at the first CLM instead of letting it run on into the claim.
    for (RowSpan span : spans_of(rows, scope))
        if (r >= span.first && r < span.last) return span;
    // A row outside all the spans gets an empty span, in which nth_after finds nothing.
    return {r, r};
}

// ---- Names of one segment each -------------------------------------------

enum class Format { kAsIs, kDescription, kDddddCc };

// One name that maps to one element. `element` counts the identifier, so 4 on a DTP row is DTP03,
// the date itself. A `component` of 0 takes the whole element, and `list` is read only when
// `format` is kDescription.
struct SimpleField {
    std::string_view name;
    Scope scope;
    Path path;
    int element;  // the identifier counted as 1
    int component = 0;
    Format format = Format::kAsIs;
    CodeList list = kNoList;
};

constexpr Step kClm{"CLM", {}};
constexpr Step kSubscriber{"NM1", "IL"};
constexpr Step kPatient{"NM1", "QC"};
constexpr Step kOi{"OI", {}};

// With no qualifier given, the step accepts the first row with that identifier. The two empty
// steps end the path.
constexpr Path one(std::string_view id, std::string_view qualifier = {}) {
    return {Step{id, qualifier}, Step{}, Step{}};
}
constexpr Path two(Step a, Step b) {
    return {a, b, Step{}};
}

// Compared by the whole name and before all other tables, so a name listed here wins even if it
// could also be read as a party prefix or a numbered stem. For example, POSCODE with element 6 and
// component 1 gives "11" from a CLM05 of "11:B:1".
constexpr SimpleField kSimpleFields[] = {
    // Transaction and submitter.
    {"TSCONTROLNUMBER", Scope::kHeader, one("ST", "837"), 3},
    {"BHTREFID", Scope::kHeader, one("BHT"), 4},
    // Claim.
    {"PATSIGNATURESOURCE", Scope::kClaim, one("CLM"), 11},
    {"RELATEDCAUSECODE", Scope::kClaim, one("CLM"), 12, 1},
    {"CLAIMID", Scope::kClaim, one("CLM"), 2},
    {"CLAIMAMT", Scope::kClaim, one("CLM"), 3},
    {"CLAIMAMTDDDDDD_CC", Scope::kClaim, one("CLM"), 3, 0, Format::kDddddCc},
    {"CLEARINGIDNUMBER", Scope::kClaim, two(kClm, {"REF", "D9"}), 3},
    // Claim dates and codes.
    {"ASSUMEDCAREDATE", Scope::kClaim, one("DTP", "090"), 4},
    {"RELINQUISHEDCAREDATE", Scope::kClaim, one("DTP", "091"), 4},
    {"DISCHARGEHOUR", Scope::kClaim, one("DTP", "096"), 4},
    {"DISCHARGEDATE", Scope::kClaim, one("DTP", "096"), 4},
    {"RETURNTOWORK", Scope::kClaim, one("DTP", "296"), 4},
    {"DATELASTWORKED", Scope::kClaim, one("DTP", "297"), 4},
    {"DATELASTSEEN", Scope::kClaim, one("DTP", "304"), 4},
    {"REFERRALDATE", Scope::kClaim, one("DTP", "330"), 4},
    {"DISABILITYBEGINDATE", Scope::kClaim, one("DTP", "360"), 4},
    {"DISABILITYENDDATE", Scope::kClaim, one("DTP", "361"), 4},
    {"ONSETOFILLNESDATE", Scope::kClaim, one("DTP", "431"), 4},
    {"STATEMENTDATE", Scope::kClaim, one("DTP", "434"), 4},
    {"ADMISSIONDATETIME", Scope::kClaim, one("DTP", "435"), 4},
    {"SIMILARILLNESSONSETDATE", Scope::kClaim, one("DTP", "438"), 4},
    {"ACCIDENTDATE", Scope::kClaim, one("DTP", "439"), 4},
    {"ACUTEMANIFESTATIONDATE", Scope::kClaim, one("DTP", "453"), 4},
    {"INITIALTREATMENTDATE", Scope::kClaim, one("DTP", "454"), 4},
    {"LASTXRAYDATE", Scope::kClaim, one("DTP", "455"), 4},
    {"HEARINGVISIONPRESCRIPTIONDATE", Scope::kClaim, one("DTP", "471"), 4},
    {"LMPDATE", Scope::kClaim, one("DTP", "484"), 4},
    {"ADJUDDATE", Scope::kClaim, one("DTP", "573"), 4},
    {"ORDERDATE", Scope::kClaim, one("DTP", "938"), 4},
    {"ESTIMATEDDATEOFBIRTH", Scope::kClaim, one("DTP", "ABC"), 4},
    {"PROVSIGNATUREONFILE", Scope::kClaim, one("CLM"), 7},
    {"PROVACCEPTASSIGNMENTCODE", Scope::kClaim, one("CLM"), 8},
    {"BENEFITINDICATOR", Scope::kClaim, one("CLM"), 9},
    {"RELEASEOFINFORMATION", Scope::kClaim, one("CLM"), 10},
    {"RELATEDCAUSE", Scope::kClaim, one("CLM"), 12},
    {"ADMISSIONTYPECODE", Scope::kClaim, one("CL1"), 2},
    {"ADMISSIONSOURCECODE", Scope::kClaim, one("CL1"), 3},
    {"PATIENTSTATUSCODE", Scope::kClaim, one("CL1"), 4},
    {"ADMISSIONTYPE", Scope::kClaim, one("CL1"), 2},
    {"ADMISSIONSOURCE", Scope::kClaim, one("CL1"), 3},
    {"PATIENTSTATUS", Scope::kClaim, one("CL1"), 4},
    {"MEDICALRECORDNUMBER", Scope::kClaim, one("REF", "EA"), 3},
    {"PRIORAUTHORIZATIONNUMBER", Scope::kClaim, one("REF", "G1"), 3},
    {"ICNDCN", Scope::kClaim, one("REF", "F8"), 3},
    {"TAXONOMYCODE", Scope::kClaim, one("PRV", "PE"), 4},
    {"EMPLOYERIDNUM", Scope::kClaim, one("REF", "EI"), 3},
    {"PATIENTAMOUNTPAID", Scope::kClaim, one("AMT", "F5"), 3},
    {"TOTALPURCHASEDSERVICEAMOUNT", Scope::kClaim, one("AMT", "NE"), 3},
    {"CLAIMNOTEADD", Scope::kClaim, one("NTE", "ADD"), 3},
    {"CLAIMNOTECER", Scope::kClaim, one("NTE", "CER"), 3},
    {"CLAIMNOTEDCP", Scope::kClaim, one("NTE", "DCP"), 3},
    {"CLAIMNOTEDGN", Scope::kClaim, one("NTE", "DGN"), 3},
    {"CLAIMNOTEPMT", Scope::kClaim, one("NTE", "PMT"), 3},
    {"CLAIMNOTETPO", Scope::kClaim, one("NTE", "TPO"), 3},
    // Other insurance.
    {"COBPAYERPAIDAMT", Scope::kClaim, one("AMT", "D"), 3},
    {"COBAPPROVEDAMT", Scope::kClaim, one("AMT", "AAE"), 3},
    {"COBPAYERALLOWEDAMT", Scope::kClaim, one("AMT", "B6"), 3},
    {"COBPATRESPONSE", Scope::kClaim, one("AMT", "F2"), 3},
    {"COBCOVEREDAMT", Scope::kClaim, one("AMT", "AU"), 3},
    {"COBDISCOUNTAMT", Scope::kClaim, one("AMT", "D8"), 3},
    {"COBPERDAYLIMIT", Scope::kClaim, one("AMT", "DY"), 3},
    {"COBPATPAIDAMT", Scope::kClaim, one("AMT", "F5"), 3},
    {"COBTAX", Scope::kClaim, one("AMT", "T"), 3},
    {"COBCLMTOTTAX", Scope::kClaim, one("AMT", "T2"), 3},
    {"OIPAYERMEMNUM", Scope::kClaim, two(kOi, {"REF", "1W"}), 3},
    {"OIPAYERCLINUM", Scope::kClaim, two(kOi, {"REF", "23"}), 3},
    {"OIPAYERPOLNUM", Scope::kClaim, two(kOi, {"REF", "IG"}), 3},
    {"OIPAYERSSN", Scope::kClaim, two(kOi, {"REF", "SY"}), 3},
    // Claim information.
    {"POSDESC", Scope::kClaim, one("CLM"), 6, 1, Format::kDescription, kPlaceOfService},
    {"POSCODE", Scope::kClaim, one("CLM"), 6, 1},
    {"FACILITYCODEVALUE", Scope::kClaim, one("CLM"), 6, 1},
    {"FACILITYCODEQUALIFIER", Scope::kClaim, one("CLM"), 6, 2},
    {"FREQUENCYTYPECODE", Scope::kClaim, one("CLM"), 6, 3},
    {"FREQUENCYCODE", Scope::kClaim, one("CLM"), 6, 3},
    {"PRINCIPALDX", Scope::kClaim, one("HI", "ABK|BK"), 2, 2},
    {"ADMITDX", Scope::kClaim, one("HI", "ABJ|BJ"), 2, 2},
    {"ECODE", Scope::kClaim, one("HI", "ABN|BN"), 2, 2},
    {"DRG", Scope::kClaim, one("HI", "DR"), 2, 2},
    // Diagnoses and procedures.
    {"PRINCIPLEPROC", Scope::kClaim, one("HI", "BBR|BR|BP"), 2, 2},
    {"PRINCIPLEPROCDATE", Scope::kClaim, one("HI", "BBR|BR|BP"), 2, 4},
    // Subscriber (the other subscriber names are the party names below).
    {"SUBCLMTYPECODE", Scope::kParty, one("SBR"), 10},
    {"SUBCLMTYPE", Scope::kParty, one("SBR"), 10, 0, Format::kDescription, kSbr09},
    {"SUBORDERCODE", Scope::kParty, one("SBR"), 2},
    {"SUBORDER", Scope::kParty, one("SBR"), 2, 0, Format::kDescription, kSbr01},
    {"SUBREL", Scope::kParty, one("SBR"), 3, 0, Format::kDescription, kSbr02},
    {"SUBGROUPID", Scope::kParty, one("SBR"), 4},
    {"SUBGROUPNAME", Scope::kParty, one("SBR"), 5},
    {"SUBNAMEPREFIX", Scope::kParty, one("NM1", "IL"), 7},
    {"SUBNAMESUFIX", Scope::kParty, one("NM1", "IL"), 8},
    {"SUBMSTATUS", Scope::kParty, two(kSubscriber, {"DMG", {}}), 5},
    {"SUBSSN", Scope::kParty, two(kSubscriber, {"REF", "SY"}), 3},
    {"SUBACCOUNTID", Scope::kParty, two(kSubscriber, {"REF", "FY"}), 3},
    // Patient.
    {"PATREL", Scope::kParty, one("PAT"), 2, 0, Format::kDescription, kPat01},
    {"PROPERYCASUALTYCLAIMNUMBER", Scope::kParty, two(kPatient, {"REF", {}}), 3},
    // Other insurance: the subscriber's order in the loop that holds OI.
    {"OISUBORDER", Scope::kClaim, one("SBR"), 2, 0, Format::kDescription, kSbr01},
};

// ---- Names of a party: a prefix and a suffix ------------------------------

struct Party {
    // Compared with the start of the name; what is left must be one of the suffixes, or a
    // SECONDARYID form with a number.
    std::string_view prefix;
    Scope scope;
    Path path;  // to the party's NM1 (or to the SBR of an insurance order)
};

// Prefixes may overlap, because party_value goes on to the next party when the rest of the name is
// not a known suffix. SUBMITTERNAME fits SUBMITTER with NAME left over, while SUB would leave
// "MITTERNAME", which fits nothing. The paths here have at most two steps, which leaves the third
// free for the segment a suffix follows.
constexpr Party kParties[] = {
    {"HIERARCHIALCLAIMBILLINGPROVIDER", Scope::kBilling, one("NM1", "85")},
    {"HIERARCHIALCLAIMPAYTOPROVIDER", Scope::kBilling, one("NM1", "87")},
    {"CLAIMBILLINGPROVIDER", Scope::kUnit, two({"HL", {}}, {"NM1", "85"})},
    {"CLAIMPAYTOPROVIDER", Scope::kUnit, two({"HL", {}}, {"NM1", "87"})},
    {"BILLINGPROVIDER", Scope::kBilling, one("NM1", "85")},
    {"PAYTOPROVIDER", Scope::kBilling, one("NM1", "87")},
    {"SUBMITTER", Scope::kHeader, one("NM1", "41")},
    {"RECEIVER", Scope::kHeader, one("NM1", "40")},
    {"SERVICELOCATION", Scope::kClaim, one("NM1", "77")},
    {"FACILITY", Scope::kClaim, one("NM1", "FA")},
    {"ILAB", Scope::kClaim, one("NM1", "LI")},
    {"TLAB", Scope::kClaim, one("NM1", "TL")},
    {"ATTEND", Scope::kClaim, one("NM1", "71")},
    {"OPERATE", Scope::kClaim, one("NM1", "72")},
    {"REN", Scope::kClaim, one("NM1", "82")},
    {"REF", Scope::kClaim, one("NM1", "DN")},
    {"OIPAYER", Scope::kClaim, two(kOi, {"NM1", "PR"})},
    {"OISUB", Scope::kClaim, two(kOi, {"NM1", "IL"})},
    {"PRIMARYSUB", Scope::kParty, two({"SBR", "P"}, kSubscriber)},
    {"SECONDARYSUB", Scope::kParty, two({"SBR", "S"}, kSubscriber)},
    {"TERTIARYSUB", Scope::kParty, two({"SBR", "T"}, kSubscriber)},
    {"PRIMARYPAYER", Scope::kParty, two({"SBR", "P"}, {"NM1", "PR"})},
    {"SECONDARYPAYER", Scope::kParty, two({"SBR", "S"}, {"NM1", "PR"})},
    {"TERTIARYPAYER", Scope::kParty, two({"SBR", "T"}, {"NM1", "PR"})},
    {"PAYER", Scope::kParty, one("NM1", "PR")},
    {"SUB", Scope::kParty, one("NM1", "IL")},
    {"PAT", Scope::kParty, one("NM1", "QC")},
};

// The insurance order's own values, from its SBR.
struct OrderField {
    std::string_view suffix;
    int element;
};
// The start of the name and the SBR01 code it asks for, so PRIMARYGROUPID reads SBR03 of the first
// SBR that holds "P".
constexpr std::string_view kOrders[][2] = {{"PRIMARY", "P"}, {"SECONDARY", "S"}, {"TERTIARY", "T"}};
constexpr OrderField kOrderFields[] = {{"GROUPID", 4}, {"GROUPNAME", 5}, {"INSURANCETYPECODE", 6}};

// What a suffix takes: element e of the party's segment or of the first
// `follow` segment after it.
struct Suffix {
    std::string_view suffix;
    std::string_view follow;  // empty: the party's own segment
    int element;
    CodeList list = kNoList;
};
// The whole rest of the name must be equal to the suffix, so the digit in ADDR1 and ADDR2 belongs
// to the suffix and is not a repeat number. With a followed segment, the element is taken from
// that segment: SUBCITY goes from NM1 "IL" to the next N4 and reads N401.
constexpr Suffix kSuffixes[] = {
    {"NAME", {}, 4},          {"LASTNAME", {}, 4},    {"LNAME", {}, 4},
    {"FIRSTNAME", {}, 5},     {"FNAME", {}, 5},       {"MI", {}, 6},
    {"TYPE", {}, 3},          {"IDTYPE", {}, 9, kNm108},
    {"IDTYPECODE", {}, 9},    {"IDCODE", {}, 9},      {"ID", {}, 10},
    {"ADDITIONALNAME", "N2", 2},
    {"ADDR1", "N3", 2},       {"ADDR2", "N3", 3},     {"CITY", "N4", 2},
    {"ST", "N4", 3},          {"STATE", "N4", 3},     {"ZIP", "N4", 4},
    {"DOB", "DMG", 3},        {"SEX", "DMG", 4},
    {"CONTACT", "PER", 3},    {"COMMQUALA", "PER", 4}, {"COMMNUMBERA", "PER", 5},
    {"COMMQUALB", "PER", 6},  {"COMMNUMBERB", "PER", 7}, {"COMMQUALC", "PER", 8},
    {"COMMNUMBERC", "PER", 9},
};

// ---- Service lines --------------------------------------------------------

enum class LineFormat { kAsIs, kDescription, kFrom, kTo };

struct LineField {
    std::string_view stem;
    std::string_view segments;  // '|'-separated identifiers; the first found is used
    std::string_view qualifier;
    int element;
    int component = 0;
    LineFormat format = LineFormat::kAsIs;
};

// The stems AMT, PROC and DDDDDD_CC are not listed, because their segment depends on the kind of
// line; line_value handles them itself. The number is cut off before this table is searched, so a
// stem here cannot end in a digit.
constexpr LineField kLineFields[] = {
    // Professional (and, where the name is not the form's own, any line).
    {"POSLINECODE", "SV1", {}, 6},
    {"POSLINEDESC", "SV1", {}, 6, 0, LineFormat::kDescription},
    {"PPROC", "SV1", {}, 2, 2},
    {"MODA", "SV1", {}, 2, 3},
    {"MODB", "SV1", {}, 2, 4},
    {"MODC", "SV1", {}, 2, 5},
    {"DOS", "DTP", "472", 4},
    {"DDOS", "DTP", "472", 4},
    {"MM_DD_YY_DOSF", "DTP", "472", 4, 0, LineFormat::kFrom},
    {"MM_DD_YY_DOST", "DTP", "472", 4, 0, LineFormat::kTo},
    {"UNITS", "SV1", {}, 5},
    {"DXLINK", "SV1", {}, 8},
    {"SUPDXLINKA", "SV1", {}, 8, 1},
    {"SUPDXLINKB", "SV1", {}, 8, 2},
    {"SUPDXLINKC", "SV1", {}, 8, 3},
    {"SUPDXLINKD", "SV1", {}, 8, 4},
    {"LINEITEMCONTROLNUMBER", "REF", "6R", 3},
    {"PRICEAMT", "HCP", {}, 3},
    {"PRICEREF", "REF", "9B", 3},
    // Dental.
    {"DPROC", "SV3", {}, 2, 2},
    {"DMODA", "SV3", {}, 2, 3},
    {"DMODB", "SV3", {}, 2, 4},
    {"DMODC", "SV3", {}, 2, 5},
    {"DAMT", "SV3", {}, 3},
    {"DLINEITEMCONTROLNUMBER", "REF", "6R", 3},
    {"TOOTH", "TOO", {}, 3},
    {"TOOTHSURFACE", "TOO", {}, 4},
    // Institutional.
    {"ILINE", "LX", {}, 2},
    {"IREVCODE", "SV2", {}, 2},
    {"IPROCTYPE", "SV2", {}, 3, 1},
    {"IPROC", "SV2", {}, 3, 2},
    {"IMODA", "SV2", {}, 3, 3},
    {"IMODB", "SV2", {}, 3, 4},
    {"IMODC", "SV2", {}, 3, 5},
    {"IMODD", "SV2", {}, 3, 6},
    {"IAMT", "SV2", {}, 4},
    {"IUNITSTYPE", "SV2", {}, 5},
    {"IUNITSQTY", "SV2", {}, 6},
    {"IUNITS", "SV2", {}, 6},
    {"IUNITSRATE", "SV2", {}, 7},
    {"NDCCODE", "LIN", {}, 4},
    {"NDCUNITPRICE", "CTP", {}, 4},
    {"NDCUNITS", "CTP", {}, 5},
    {"IADJUDDATE", "DTP", "573", 4},
    {"IADJUDID", "SVD", {}, 2},
    {"IADJUDAMT", "SVD", {}, 3},
    {"IDOS", "DTP", "472", 4},
};

// The rows of service line n of a claim: from the LX whose LX01 is n up to
// the next LX; an empty span when there is none.
RowSpan service_line(const SegmentTable& table, RowSpan claim, long n) {
    for (std::size_t r = claim.first; r < claim.last; ++r) {
        if (table.id(r) != "LX" || to_number(table.element(r, 1)) != n) continue;
        std::size_t end = r + 1;
        while (end < claim.last && table.id(end) != "LX") ++end;
        return {r, end};
    }
    return {};
}

// Element e of a line's SV1 or SV3, e + 1 of its SV2 (which has the revenue
// code first), whichever segment the line has.
std::string service_value(const SegmentTable& table, RowSpan line, int e, int c = 0) {
    // The first service segment decides. For the procedure code (element 2, component 2) this
    // reads SV101-2 or SV301-2, but SV202-2 on an institutional line.
    for (std::size_t r = line.first; r < line.last; ++r) {
        std::string id = table.id(r);
        if (id == "SV1" || id == "SV3") return value_at(table, r, e, c);
        if (id == "SV2") return value_at(table, r, e + 1, c);
    }
    return {};
}

// The line's amount: SV102, SV203 or SV302.
std::string line_amount(const SegmentTable& table, RowSpan line) {
    return service_value(table, line, 3);
}

// A service line name's value; none for a stem that names no line value.
std::optional<std::string> line_value(const SegmentTable& table, RowSpan claim,
                                      std::string_view stem, long n) {
    // Whether the stem is known is settled before any row is read. An unknown stem thus gives no
    // value and a missing line gives an empty string, so is_claim_field gets the same answer from
    // an empty table as from a full one.
    bool known = stem == "AMT" || stem == "PROC" || stem == "DDDDDD_CC";
    for (const LineField& f : kLineFields) known = known || f.stem == stem;
    if (!known) return std::nullopt;
    RowSpan line = service_line(table, claim, n);
    if (line.first == line.last) return std::string();
    if (stem == "AMT") return line_amount(table, line);
    if (stem == "PROC") return service_value(table, line, 2, 2);
    if (stem == "DDDDDD_CC") {
        std::string amount = line_amount(table, line);
        // An empty amount stays empty; dollars_blank_cents would turn it into " 00".
        return amount.empty() ? amount : dollars_blank_cents(amount);
    }
    for (const LineField& f : kLineFields) {
        if (f.stem != stem) continue;
        for (std::size_t r = line.first; r < line.last; ++r) {
            bool wanted = false;
            for (std::string_view id : split(f.segments, '|'))
                if (table.id(r) == id) wanted = true;
            // The first row of the line that has both the identifier and the qualifier is used.
            // For DOS, a DTP with another qualifier is passed over until DTP "472" is found.
            if (!wanted || !qualifier_matches(table, r, f.qualifier)) continue;
            std::string value = value_at(table, r, f.element, f.component);
            switch (f.format) {
                case LineFormat::kDescription:
                    return describe(kPlaceOfService, value);
                case LineFormat::kFrom:
                    return service_date_from(value);
                case LineFormat::kTo:
                    return service_date_to(value);
                case LineFormat::kAsIs:
                    return value;
            }
        }
        // The stem is known but the line has no such segment, so the name is still a valid one
        // with an empty value.
        return std::string();
    }
    return std::string();
}

// ---- Repeated composites of HI segments -----------------------------------

// The n-th composite (1-based), over the claim's HI segments, whose
// qualifier is one of `qualifiers`; component c of it.
std::string nth_hi(const SegmentTable& table, RowSpan claim, std::string_view qualifiers, long n,
                   int c) {
    // The count runs on from one HI segment to the next. With BF composites A and B in the first
    // HI and C in a second, n = 3 gives C. Composites with other qualifiers are not counted.
    for (std::size_t r = claim.first; r < claim.last; ++r) {
        if (table.id(r) != "HI") continue;
        for (int e = 1; e <= 12; ++e) {
            std::string composite = table.element(r, e);
            // An empty position does not end the segment; composites after it are still counted.
            if (composite.empty()) continue;
            std::string qualifier = component_of(table, composite, 1);
            bool wanted = false;
            for (std::string_view q : split(qualifiers, '|'))
                if (qualifier == q) wanted = true;
            if (wanted && --n == 0) return component_of(table, composite, c);
        }
    }
    return {};
}

// `component` picks a part of the composite, whose component 1 is the qualifier. For
// "BH:11:D8:20240315", OCCURRENCECODE takes component 2, "11", and OCCURRENCEDATE takes component
// 4, "20240315".
struct HiField {
    std::string_view stem;
    std::string_view qualifiers;
    int component;
};
constexpr HiField kHiFields[] = {
    {"OTHERDX", "ABF|BF", 2},          {"OTHERPROC", "BBQ|BQ|BO", 2},
    {"OTHERPROCDATE", "BBQ|BQ|BO", 4}, {"OCCURRENCESPAN", "BI", 2},
    {"OCCURRENCECODE", "BH", 2},       {"OCCURRENCEDATE", "BH", 4},
    {"VALUECODE", "BE", 2},            {"VALUEAMOUNT", "BE", 5},
    {"VALUEQTY", "BE", 6},             {"CONDITIONCODE", "BG", 2},
    {"CONDITIONDATE", "BG", 4},        {"TREATMENTCODE", "TC", 2},
};

// The n-th row (1-based) of the claim with this identifier and qualifier.
std::string nth_row_value(const SegmentTable& table, RowSpan span, const Step& step, long n,
                          int e) {
    // `&&` counts `n` down only at rows that fit the step, so other rows do not use up the number.
    // As in nth_after, an `n` below 1 finds nothing.
    for (std::size_t r = span.first; r < span.last; ++r)
        if (matches(table, r, step) && --n == 0) return element_from_one(table, r, e);
    return {};
}

// DX1 to DX12 (component 2 of the first HI's composites); DX1_XX to DX4_XX
// with a decimal point after the third character.
std::optional<std::string> diagnosis(const SegmentTable& table, const ClaimRows& rows,
                                     std::string_view name) {
    bool dotted = name.ends_with("_XX");
    std::string_view stem = dotted ? name.substr(0, name.size() - 3) : name;
    // Fewer than three characters leaves no room for a number after "DX". Returning no value here
    // lets find_value go on to its other kinds of name.
    if (stem.size() < 3 || stem.substr(0, 2) != "DX") return std::nullopt;
    long n = to_number(stem.substr(2));
    // Writing the number back and comparing it refuses forms such as DX01 and DX1A, which would
    // otherwise count as DX1. DX5_XX is refused as well, because the dotted names end at 4.
    if (n < 1 || n > (dotted ? 4 : 12) || std::to_string(n) != stem.substr(2)) return std::nullopt;
    auto hi = follow_path(table, rows.claim, one("HI"));
    if (!hi) return std::string();
    // Element n + 1, since the identifier counts as 1: DX2 reads HI02. The composite's own
    // qualifier is not looked at here, only its position.
    std::string code = value_at(table, *hi, static_cast<int>(n) + 1, 2);
    // "E1165" becomes "E11.65". A code of three characters or fewer, such as "I10", gets no point,
    // as nothing would follow it.
    if (dotted && code.size() > 3) code.insert(3, ".");
    return code;
}

// ---- Claim type and totals -------------------------------------------------

std::string claim_type(const SegmentTable& table, RowSpan claim) {
    RowSpan line = service_line(table, claim, 1);
    if (line.first != line.last && line.first + 1 < claim.last) {
        std::string next = table.id(line.first + 1);
        if (next == "SV1") return "Professional";
        if (next == "SV2") return "Institutional";
        if (next == "SV3") return "Dental";
    }
    return "Claim Type Error";
}

std::vector<std::size_t> clm_rows(const SegmentTable& table, RowSpan unit) {
    return rows_with_id(table, unit, "CLM");
}

// The rows before the first HL.
RowSpan header_span(const SegmentTable& table) {
    std::size_t first_hl = 0;
    while (first_hl < table.size() && table.id(first_hl) != "HL") ++first_hl;
    // If the table has no HL, all its rows are header rows.
    return {0, first_hl};
}

// Reads the flag the row carries instead of comparing its elements, so it depends on the table's
// rows having been flagged beforehand.
bool is_billing_level(const SegmentTable& table, std::size_t r) {
    return (table.row(r).flags & SegmentRow::kHl20) != 0;
}

// The file's first billing provider HL, if any.
std::optional<std::size_t> first_billing_level(const SegmentTable& table) {
    for (std::size_t r = 0; r < table.size(); ++r)
        if (is_billing_level(table, r)) return r;
    return std::nullopt;
}

// The billing provider level in force at row `at`: the last billing provider
// HL at or before it, else the file's first.
std::optional<std::size_t> billing_level_at(const SegmentTable& table, std::size_t at) {
    // Walks backwards, beginning with `at` itself: for at = 5, the rows tested are 5, 4 and so on
    // down to 0. The `std::min` keeps the start within the table when `at` lies past its end.
    for (std::size_t r = std::min(at + 1, table.size()); r-- > 0;)
        if (is_billing_level(table, r)) return r;
    return first_billing_level(table);
}

// A billing provider level: its HL up to the next HL.
RowSpan billing_span(const SegmentTable& table, std::optional<std::size_t> level) {
    // Without a billing level the span is empty, and the billing names give empty strings.
    if (!level) return {};
    std::size_t end = *level + 1;
    while (end < table.size() && table.id(end) != "HL") ++end;
    return {*level, end};
}

// `k` counts the unit's claims from 1. Any other value, 0 included, leaves the claim span empty,
// while the header, billing and prefix names still give their values.
ClaimRows rows_of(const SegmentTable& table, RowSpan header, RowSpan billing, RowSpan unit,
                  std::size_t k) {
    ClaimRows rows{header, billing, unit, {}, {}};
    std::vector<std::size_t> claims = clm_rows(table, unit);
    // In a unit without a CLM, the prefix is the whole unit.
    rows.prefix = {unit.first, claims.empty() ? unit.last : claims.front()};
    if (k >= 1 && k <= claims.size())
        rows.claim = {claims[k - 1], k < claims.size() ? claims[k] : unit.last};
    else
        rows.claim = {unit.last, unit.last};
    return rows;
}

std::string multi_claim_total(const SegmentTable& table, RowSpan unit) {
    // The CLM02 amounts are added as whole cents, so many claims can be summed without the
    // rounding of floating-point amounts.
    long long cents = 0;
    for (std::size_t r : clm_rows(table, unit)) cents += amount_cents(table.element(r, 2));
    return cents_text(cents);
}

// The segment note of the first row of the claim that carries one.
std::string segment_note(const SegmentTable& table, RowSpan span) {
    for (std::size_t r = span.first; r < span.last; ++r)
        if (const RowNotes* notes = table.notes(r); notes && !notes->segment.empty())
            return notes->segment;
    return {};
}

std::string format_value(const SegmentTable& table, std::size_t r, int e, int c, Format format,
                         const CodeList& list) {
    std::string value = value_at(table, r, e, c);
    if (format == Format::kDescription) return describe(list, value);
    if (format == Format::kDddddCc) return dollars_blank_cents(value);
    return value;
}

// A name of a party: prefix + suffix, or prefix + SECONDARYID... + n.
std::optional<std::string> party_value(const SegmentTable& table, const ClaimRows& rows,
                                       std::string_view name) {
    for (const Party& party : kParties) {
        // The prefix must be shorter than the name, since a prefix alone names no value.
        if (name.size() <= party.prefix.size() || name.substr(0, party.prefix.size()) != party.prefix)
            continue;
        std::string_view suffix = name.substr(party.prefix.size());
        // For SUBSECONDARYIDCODE2, the stem is SECONDARYIDCODE and n is 2: the qualifier of the
        // second REF after the subscriber's NM1. The type form gives that qualifier's description,
        // and the bare SECONDARYID form gives REF02.
        auto [stem, n] = split_number(suffix);
        if (n >= 1 && (stem == "SECONDARYIDTYPE" || stem == "SECONDARYIDCODE" || stem == "SECONDARYID")) {
            auto anchor = find_row(table, rows, party.scope, party.path);
            if (!anchor) return std::string();
            auto ref = nth_after(table, span_holding(rows, party.scope, *anchor), *anchor, "REF", n);
            if (!ref) return std::string();
            std::string code = table.element(*ref, 1);
            if (stem == "SECONDARYIDTYPE") return describe(kRef01, code);
            return stem == "SECONDARYIDCODE" ? code : table.element(*ref, 2);
        }
        for (const Suffix& s : kSuffixes) {
            if (s.suffix != suffix) continue;
            // A copy, because the followed segment is added to it and the table of parties is
            // constant.
            Path path = party.path;
            if (!s.follow.empty()) {
                std::size_t free = 0;
                while (free < path.size() && !path[free].id.empty()) ++free;
                if (free == path.size()) return std::string();
                // The new step has no qualifier, so the first such segment after the party's NM1
                // is taken, and follow_path ends the search at the next NM1.
                path[free] = {s.follow, {}};
            }
            auto r = find_row(table, rows, party.scope, path);
            if (!r) return std::string();
            std::string value = element_from_one(table, *r, s.element);
            return s.list.row ? describe(s.list, value) : value;
        }
    }
    return std::nullopt;
}

// The submitter's telephone: the PER number qualified "TE".
std::optional<std::string> phone(const SegmentTable& table, const ClaimRows& rows,
                                 std::string_view name) {
    if (name != "SUBMITTERPHONE") return std::nullopt;
    auto r = find_row(table, rows, Scope::kHeader, two({"NM1", "41"}, {"PER", {}}));
    if (!r) return std::string();
    // The qualifiers stand in PER03, PER05 and PER07, each with its number right after it, so the
    // loop steps by two and returns the element that follows "TE".
    for (int e = 4; e <= 8; e += 2)
        if (element_from_one(table, *r, e) == "TE") return element_from_one(table, *r, e + 1);
    return std::string();
}

// The value of a name; none for a name the catalogue does not know.
std::optional<std::string> find_value(const SegmentTable& table, const ClaimRows& rows,
                                      std::string_view name) {
    // The order of the tests below decides what a name means: exact names first, then the party
    // prefixes, and only last the names read as a stem and a number. In each of them a known name
    // must return a string even when its row is missing; returning no value would make
    // is_claim_field call the name unknown.
    for (const SimpleField& f : kSimpleFields) {
        if (f.name != name) continue;
        auto r = find_row(table, rows, f.scope, f.path);
        return r ? format_value(table, *r, f.element, f.component, f.format, f.list) : std::string();
    }
    if (name == "CLAIMTYPE") return rows.file_level ? std::string() : claim_type(table, rows.claim);
    if (name == "MULTICLAIMTOTAL")
        return rows.file_level ? std::string() : multi_claim_total(table, rows.unit);
    if (name == "SEGMENTNOTE") return segment_note(table, rows.unit);
    if (name == "TYPEOFBILL") {
        auto r = find_row(table, rows, Scope::kClaim, one("CLM"));
        // Joins the facility code and the frequency code of CLM05 and leaves out the qualifier
        // between them: "11:A:1" gives "111".
        return r ? value_at(table, *r, 6, 1) + value_at(table, *r, 6, 3) : std::string();
    }
    if (auto dx = diagnosis(table, rows, name)) return *dx;
    if (auto number = phone(table, rows, name)) return *number;
    for (const auto& order : kOrders) {
        // Once this test is passed, the name is at least as long as the prefix, so the `substr` on
        // the next line cannot throw.
        if (name.substr(0, std::min(name.size(), order[0].size())) != order[0]) continue;
        std::string_view suffix = name.substr(order[0].size());
        for (const OrderField& f : kOrderFields) {
            if (f.suffix != suffix) continue;
            auto r = find_row(table, rows, Scope::kParty, one("SBR", order[1]));
            return r ? element_from_one(table, *r, f.element) : std::string();
        }
    }
    // Names such as PRIMARYSUBNAME also begin with an order word; they find no order field above
    // and get their value here.
    if (auto value = party_value(table, rows, name)) return *value;

    auto [stem, n] = split_number(name);
    // The names left all carry a repeat or line number counted from 1, so a name without one is
    // unknown.
    if (n < 1) return std::nullopt;
    for (const HiField& f : kHiFields)
        if (f.stem == stem) return nth_hi(table, rows.claim, f.qualifiers, n, f.component);
    if (stem == "K3DATA") return nth_row_value(table, rows.claim, {"K3", {}}, n, 2);
    if (stem == "PAYERPRIORPAYMENT") return nth_row_value(table, rows.claim, {"AMT", "C4"}, n, 3);
    if (stem == "CLAIMPAIDDATE") return nth_row_value(table, rows.claim, {"DTP", "573"}, n, 4);
    return line_value(table, rows.claim, stem, n);
}

// Unknown names and empty values look the same to callers from here on; is_claim_field is the way
// to tell them apart.
std::string lookup(const SegmentTable& table, const ClaimRows& rows, std::string_view name) {
    return find_value(table, rows, name).value_or(std::string());
}

}  // namespace

std::size_t claim_count(const SegmentTable& table, RowSpan unit) {
    return clm_rows(table, unit).size();
}

bool is_claim_field(std::string_view name) {
    static const SegmentTable kNoRows;
    // Runs the real lookup on an empty table, so this test and the lookup share one list of names.
    // It works because find_value gives a string for a known name even when it finds no row.
    return find_value(kNoRows, ClaimRows{}, name).has_value();
}

ClaimCatalogue::ClaimCatalogue(const SegmentTable& table)
    : table_(table), units_(unit_spans(table)), header_(header_span(table)) {
    std::optional<std::size_t> first = first_billing_level(table), level;
    std::size_t scanned = 0;
    for (std::size_t u = 0; u < units_.size(); ++u) {
        // One pass over the table serves all units: `scanned` never goes back, and `level` keeps
        // the last billing provider HL seen. The units must therefore come in ascending row order.
        // The unit's first row is included, so a unit that begins with such an HL belongs to it.
        for (; scanned <= units_[u].first && scanned < table.size(); ++scanned)
            if (is_billing_level(table, scanned)) level = scanned;
        // A unit that stands before any billing provider HL uses the file's first one, the same
        // rule as in billing_level_at.
        billing_.push_back(billing_span(table, level ? level : first));
        std::size_t count = viewer::claim_count(table, units_[u]);
        counts_.push_back(count);
        for (std::size_t k = 1; k <= count; ++k) {
            // claims_ and claim_units_ grow together: entry i of the one is the claim, entry i of
            // the other its unit. claim_fields depends on the two staying in step.
            claims_.push_back({units_[u], k});
            claim_units_.push_back(u);
        }
    }
}

FieldValue ClaimCatalogue::fields(std::size_t u, std::size_t k) const {
    // A unit out of range gives a function that returns an empty string for any name, so callers
    // can use the result without a test.
    if (u >= units_.size()) return [](std::string_view) { return std::string(); };
    ClaimRows rows = rows_of(table_, header_, billing_[u], units_[u], k);
    // The function has its own copy of the spans but only a reference to the table. It must not be
    // used after that table is gone, and rows added or removed in the meantime would make its
    // spans wrong.
    return [&table = table_, rows](std::string_view name) { return lookup(table, rows, name); };
}

FieldValue ClaimCatalogue::claim_fields(std::size_t claim_index) const {
    if (claim_index >= claims_.size()) return [](std::string_view) { return std::string(); };
    return fields(claim_units_[claim_index], claims_[claim_index].k);
}

// Returns the LX01 numbers in row order. These are the numbers the service line names expect, so a
// caller builds its names from them instead of counting 1, 2, 3. A unit or claim out of range
// gives an empty list.
std::vector<long> ClaimCatalogue::line_numbers(std::size_t u, std::size_t k) const {
    std::vector<long> numbers;
    if (u >= units_.size()) return numbers;
    RowSpan claim = rows_of(table_, header_, billing_[u], units_[u], k).claim;
    for (std::size_t r : rows_with_id(table_, claim, "LX"))
        numbers.push_back(to_number(table_.element(r, 1)));
    return numbers;
}

namespace {

void add_if_professional(std::vector<FieldValue>& claims, FieldValue claim) {
    // The claim's type is looked up through the very function that is then stored, so the test
    // must come before the move.
    if (iequals(claim("CLAIMTYPE"), "PROFESSIONAL")) claims.push_back(std::move(claim));
}

}  // namespace

std::vector<FieldValue> professional_claims(const ClaimCatalogue& catalogue) {
    std::vector<FieldValue> claims;
    for (std::size_t i = 0; i < catalogue.claims().size(); ++i)
        add_if_professional(claims, catalogue.claim_fields(i));
    return claims;
}

std::vector<FieldValue> professional_claims(const ClaimCatalogue& catalogue, std::size_t u) {
    std::vector<FieldValue> claims;
    if (u >= catalogue.units().size()) return claims;
    // Claims are counted from 1, in line with rows_of.
    for (std::size_t k = 1; k <= catalogue.claim_count(u); ++k)
        add_if_professional(claims, catalogue.fields(u, k));
    return claims;
}

// Finds the header, the billing level and the unit's claims again on each call, by scanning the
// table. For many names of one claim, ClaimCatalogue does this work once for all of them.
std::string CTL39406AB(const SegmentTable& table, RowSpan unit, std::size_t k,
                       std::string_view field) {
    RowSpan billing = billing_span(table, billing_level_at(table, unit.first));
    return lookup(table, rows_of(table, header_span(table), billing, unit, k), field);
}

std::string CTL39406AA(const SegmentTable& table, std::string_view field, std::size_t at_row) {
    // The unit, prefix and claim spans are all empty, so only the header and billing names find
    // rows. `at_row` still matters, as it decides which billing provider level is in force.
    RowSpan none{at_row, at_row};
    ClaimRows rows{header_span(table), billing_span(table, billing_level_at(table, at_row)), none,
                   none, none};
    // Without this, CLAIMTYPE would give "Claim Type Error" and MULTICLAIMTOTAL "0.00" instead of
    // empty strings.
    rows.file_level = true;
    return lookup(table, rows, field);
}

// Accepts a range CCYYMMDD-CCYYMMDD (17 characters), a date CCYYMMDD (8) or a date YYMMDD (6),
// told apart by length alone, and gives "MM DD YY": "20240315" becomes "03 15 24". Of a range, the
// first date is used. Any other length gives an empty string, and the characters are not checked
// to be digits.
std::string service_date_from(std::string_view date) {
    auto mm_dd_yy = [](std::string_view ccyymmdd) {
        return std::string(ccyymmdd.substr(4, 2)) + " " + std::string(ccyymmdd.substr(6, 2)) + " " +
               std::string(ccyymmdd.substr(2, 2));
    };
    if (date.size() == 17 || date.size() == 8) return mm_dd_yy(date.substr(0, 8));
    if (date.size() == 6)
        return std::string(date.substr(2, 2)) + " " + std::string(date.substr(4, 2)) + " " +
               std::string(date.substr(0, 2));
    return {};
}

std::string service_date_to(std::string_view date) {
    if (date.size() != 17) return {};
    // Position 9 skips the first date and the hyphen, so "20240315-20240318" gives "03 18 24". A
    // single date has no end date and gives an empty string above.
    return service_date_from(date.substr(9, 8));
}

// Puts a blank in place of the decimal point, and adds " 00" when there is none: "125.50" becomes
// "125 50" and "125" becomes "125 00".
std::string dollars_blank_cents(std::string_view amount) {
    std::string text(amount);
    std::size_t point = text.find('.');
    if (point == std::string::npos) return text + " 00";
    text[point] = ' ';
    return text;
}

long long amount_cents(std::string_view amount) {
    std::string text(trim(amount));
    bool negative = !text.empty() && text[0] == '-';
    // The sign is taken off first and put back at the end. In "-0.50" the whole part "-0" would
    // read as 0 and the minus would be lost.
    if (negative) text.erase(0, 1);
    std::size_t point = text.find('.');
    std::string whole = text.substr(0, point);
    std::string fraction = point == std::string::npos ? "" : text.substr(point + 1);
    // Brings the fraction to exactly two digits: "5" becomes "50", so "12.5" is 1250 cents, and
    // further digits are cut off, not rounded, so "1.999" is 199. An empty amount comes to 0.
    fraction = (fraction + "00").substr(0, 2);
    long long cents = std::atoll(whole.c_str()) * 100 + std::atoll(fraction.c_str());
    return negative ? -cents : cents;
}

std::string cents_text(long long cents) {
    bool negative = cents < 0;
    // Made positive before the division, since the remainder of a negative number is negative in
    // C++ and would put a second minus into the text. -1250 gives "-12.50".
    if (negative) cents = -cents;
    std::string fraction = std::to_string(cents % 100);
    // Keeps the leading zero of the cents: 1205 gives "12.05", not "12.5".
    if (fraction.size() < 2) fraction.insert(0, "0");
    return (negative ? "-" : "") + std::to_string(cents / 100) + "." + fraction;
}

}  // namespace zk::viewer
