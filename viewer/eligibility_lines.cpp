/*
 * Turns the segments of a 270 or 271 into display text: list lines, the detail of one unit, and a
 * report that joins both with the segment lines. Values are fetched by field name, through one
 * table for the subscriber, dependent, request and trace fields and another for the EB benefits,
 * while payer and receiver come from a search of the whole table. A name that is not known or a
 * segment that is not there gives an empty text, which the detail uses to leave out the line. Code
 * descriptions come from the lists of the dictionary's EB row, even for codes held in other
 * segments.
 */
#include "viewer/eligibility_lines.h"

#include <cstdlib>
#include <optional>

#include "common/text.h"
#include "viewer/segment_dictionary.h"
#include "viewer/segment_view.h"

namespace zk::viewer {

namespace {

// Slot and row of the EB segment in the dictionary: its code lists serve the
// eligibility descriptions.
constexpr int kSlot = 5, kEbRow = 24;

// Says where a named value stands and how it is shown. The two numbers count differently: element
// includes the identifier, so 4 on an NM1 is NM103, while description is a plain EB element
// number, so 3 is EB03.
struct EligibilityField {
    std::string_view name;
    Anchor where;
    int element;          // the identifier counted as 1
    int description = 0;  // the EB element whose list describes the value; 0: the value itself
};

constexpr Anchor kSubscriber{"NM1", "IL", {}, {}};
constexpr Anchor kDependent{"NM1", "03", {}, {}};
constexpr Anchor kAaa{"AAA", {}, {}, {}};
constexpr Anchor kTrn{"TRN", {}, {}, {}};

// Looked up by exact name, the first match winning. A code and its description are two entries
// with the same place: INQUIRYCODE and INQUIRYDESC both read EQ01, and the second sends it through
// the list of EB03, the one SERVICETYPE uses too.
constexpr EligibilityField kFields[] = {
    {"XOVERCARRIER", {"NM1", "TT", {}, {}}, 4},
    {"SERVICEDATE", {"DTP", "472", {}, {}}, 4},
    {"ISSUEDATE", {"DTP", "102", {}, {}}, 4},
    {"ELIGIBILITYDATE", {"DTP", "307", {}, {}}, 4},
    {"ADMISSIONSERVICEDATE", {"DTP", "435", {}, {}}, 4},
    {"SERVICEPROVIDER", {"NM1", "82", {}, {}}, 4},
    {"SERVICEPROVIDERID", {"NM1", "82", {}, {}}, 10},
    {"SUBIDQUAL", kSubscriber, 9},
    {"SUBID", kSubscriber, 10},
    {"SUBLNAME", kSubscriber, 4},
    {"SUBFNAME", kSubscriber, 5},
    {"SUBMI", kSubscriber, 6},
    {"SUBADDR1", {"NM1", "IL", "N3", {}}, 2},
    {"SUBADDR2", {"NM1", "IL", "N3", {}}, 3},
    {"SUBCITY", {"NM1", "IL", "N4", {}}, 2},
    {"SUBST", {"NM1", "IL", "N4", {}}, 3},
    {"SUBZIP", {"NM1", "IL", "N4", {}}, 4},
    {"SUBADDIDCODE", {"NM1", "IL", "REF", {}}, 2},
    {"SUBADDID", {"NM1", "IL", "REF", {}}, 3},
    {"SUBADDIDCODEDESC", {"NM1", "IL", "REF", {}}, 2, 11},
    {"SUBDOB", {"NM1", "IL", "DMG", {}}, 3},
    {"SUBGENDER", {"NM1", "IL", "DMG", {}}, 4},
    {"INQUIRYCODE", {"EQ", {}, {}, {}}, 2},
    {"INQUIRYDESC", {"EQ", {}, {}, {}}, 2, 3},
    {"DEPIDQUAL", kDependent, 9},
    {"DEPID", kDependent, 10},
    {"DEPLNAME", kDependent, 4},
    {"DEPFNAME", kDependent, 5},
    {"DEPMI", kDependent, 6},
    // The dependent's address, shown under the dependent's name.
    {"DEPADDR1", {"NM1", "03", "N3", {}}, 2},
    {"DEPADDR2", {"NM1", "03", "N3", {}}, 3},
    {"DEPCITY", {"NM1", "03", "N4", {}}, 2},
    {"DEPST", {"NM1", "03", "N4", {}}, 3},
    {"DEPZIP", {"NM1", "03", "N4", {}}, 4},
    {"REQVALRESPONSECODE", kAaa, 2},
    {"REQVALREJECTREASONCODE", kAaa, 4},
    {"REQVALFOLLOWUPCODE", kAaa, 5},
    {"REQVALREJECTREASONDESC", kAaa, 4, 12},
    {"TRACEREFID", kTrn, 3},
    {"TRACEORGID", kTrn, 4},
    {"TRACEREFRENCEID", kTrn, 5},
};

// Benefit fields: the EB element (identifier counted as 1) and whether the
// value is the description of the code from the EB row's list.
struct BenefitField {
    std::string_view name;
    int element;
    bool described;
};
// The first four elements appear twice, once as the raw code and once described: BENEFITCODE and
// BENEFIT both read EB01. The others are shown as they stand in the segment.
constexpr BenefitField kBenefitFields[] = {
    {"BENEFITCODE", 2, false},   {"COVERAGECODE", 3, false}, {"SERVICECODE", 4, false},
    {"INSURANCECODE", 5, false}, {"BENEFIT", 2, true},       {"COVERAGELEVEL", 3, true},
    {"SERVICETYPE", 4, true},    {"INSURANCETYPE", 5, true}, {"DESCRIPTION", 6, false},
    {"TIMEPERIOD", 7, false},    {"AMOUNT", 8, false},
};

std::string eb_description(int element, std::string_view code) {
    return std::string(dictionary_description(kSlot, kEbRow, element, 0, code));
}

// The information receiver: the first NM1 with one of its qualifiers.
std::optional<std::size_t> receiver_row(const SegmentTable& table) {
    // The order of this list does not matter: rows are walked first, so the earliest NM1 in the
    // table with any of these qualifiers is taken.
    constexpr std::string_view kReceivers[] = {"1P", "2B", "36", "80", "FA", "GP", "P5"};
    for (std::size_t r = 0; r < table.size(); ++r) {
        if (table.id(r) != "NM1") continue;
        std::string qualifier = table.element(r, 1);
        for (std::string_view q : kReceivers)
            if (qualifier == q) return r;
    }
    return std::nullopt;
}

// A code outside the list is shown in the text itself, so "ZZ" gives "Code Error = ZZ". An empty
// code also ends there, which is why the caller asks only when a receiver row exists.
std::string id_type_description(const std::string& code) {
    struct Type {
        std::string_view code, text;
    };
    constexpr Type kTypes[] = {{"24", "Employer Identification Number"},
                               {"34", "Social Security Number"},
                               {"FI", "Federal Taxpayer Identification Number"},
                               {"PI", "Payor Identification"},
                               {"PP", "Pharmacy Processor Number"},
                               {"SV", "Service Provider Number"},
                               {"XX", "National Provider Identifier"}};
    for (const Type& t : kTypes)
        if (t.code == code) return std::string(t.text);
    return "Code Error = " + code;
}

// "<last> <mi>. <first>", the initial and its ". " only when present.
std::string listed_name(const std::string& last, const std::string& mi, const std::string& first) {
    return last + " " + (mi.empty() ? std::string() : mi + ". ") + first;
}

// Any other set identifier is treated as a request, in the list as well as in the detail.
bool is_response(std::string_view st01) {
    return st01 == "271";
}

}  // namespace

std::string CTL39412AB(const SegmentTable& table, RowSpan unit, std::string_view field) {
    for (const EligibilityField& f : kFields) {
        if (f.name != field) continue;
        // The search is bound to the unit's rows, so a value of another subscriber is not picked
        // up unless the caller passes a wider span, as eligibility_lines does for the reject
        // reason.
        std::string value = located_value(table, unit, f.where, f.element);
        return f.description ? eb_description(f.description, value) : value;
    }
    return {};
}

std::string benefit_field(const SegmentTable& table, RowSpan unit, std::size_t n,
                          std::string_view field) {
    std::vector<std::size_t> benefits = rows_with_id(table, unit, "EB");
    // Checked before the subtraction below, since n is unsigned and n - 1 would wrap for 0. A
    // number past the last EB gives an empty text, so callers may ask for the first benefit of a
    // unit that has none.
    if (n < 1 || n > benefits.size()) return {};
    for (const BenefitField& f : kBenefitFields) {
        if (f.name != field) continue;
        std::string value = element_from_one(table, benefits[n - 1], f.element);
        // The table counts the identifier as 1 but the dictionary does not, hence the step down:
        // COVERAGELEVEL reads element 3, which is EB02, and is described by list 2.
        return f.described ? eb_description(f.element - 1, value) : value;
    }
    return {};
}

std::string CTL39412AC(const SegmentTable& table, std::string_view field) {
    if (field == "PAYERNAME") {
        // The first NM1*PR decides, even if its name is empty. table.element counts without the
        // identifier, so 3 is NM103 here, where the field tables would say 4.
        for (std::size_t r = 0; r < table.size(); ++r)
            if (table.id(r) == "NM1" && table.element(r, 1) == "PR") return table.element(r, 3);
        return {};
    }
    std::optional<std::size_t> row = receiver_row(table);
    // Gives an empty text when there is no receiver row, so the branches below need no check of
    // their own for plain elements.
    auto el = [&](int n) { return row ? table.element(*row, n) : std::string(); };
    if (field == "INFORMATIONRECEIVERNAME") {
        // Only a 1P receiver gets its first and middle names added, each when present: "SMITH",
        // "ANN" and "B" become "SMITH ANN B". For the other qualifiers NM103 alone is the name.
        if (!row || el(1) != "1P") return el(3);
        std::string name = el(3);
        for (int n : {4, 5})
            if (std::string part = el(n); !part.empty()) name += " " + part;
        return name;
    }
    if (field == "INFORMATIONRECEIVERIDCODE") return el(9);
    if (field == "INFORMATIONRECEIVERIDTYPECODE") return el(8);
    // Without a receiver the result stays empty instead of becoming "Code Error = ".
    if (field == "INFORMATIONRECEIVERIDTYPEDESC") return row ? id_type_description(el(8)) : "";
    return {};
}

std::vector<std::string> eligibility_lines(const SegmentTable& table, std::string_view st01) {
    std::vector<std::string> lines;
    // One line is made per unit, in unit order and without skipping any, even if the name is
    // empty. The dialog and the report pair lines with units by index and would show the wrong
    // detail if a line were left out or added.
    for (RowSpan unit : unit_spans(table)) {
        auto value = [&](std::string_view name) { return CTL39412AB(table, unit, name); };
        std::string line = listed_name(value("SUBLNAME"), value("SUBMI"), value("SUBFNAME"));
        // A response shows, at column 32, what its first benefit says
        // ("Active Coverage", "Inactive" ...).
        if (is_response(st01)) line = padded(line, 32) + benefit_field(table, unit, 1, "BENEFIT");
        lines.push_back(line);
    }
    if (!lines.empty()) return lines;
    if (!is_response(st01)) return {"No Requests Detected"};
    // There is no unit to search, so the reject reason is looked for across the whole table.
    RowSpan all = whole_table(table);
    std::string code = CTL39412AB(table, all, "REQVALREJECTREASONCODE");
    // A response without units gives two lines either way, the second one empty when there is no
    // code to describe.
    if (trim(code).empty()) return {"Reject Reason Code Blank ", ""};
    return {"Reject Reason = " + code, "  " + CTL39412AB(table, all, "REQVALREJECTREASONDESC")};
}

std::vector<std::string> CTL39412E(const SegmentTable& table, RowSpan unit, std::string_view st01) {
    auto value = [&](std::string_view name) { return CTL39412AB(table, unit, name); };
    std::vector<std::string> lines;
    auto add = [&](std::string line) { lines.push_back(std::move(line)); };
    // Drops the label together with an empty value. A value of blanks alone is not empty and is
    // still shown.
    auto add_if = [&](const std::string& label, const std::string& v) {
        if (!v.empty()) add(label + v);
    };
    // Builds the field names from the prefix, so "SUB" reads SUBADDR1 to SUBZIP and "DEP" the
    // matching dependent fields; a new prefix needs all five names in kFields.
    auto add_address = [&](const char* prefix) {
        std::string p(prefix);
        add_if("     ", value(p + "ADDR1"));
        add_if("     ", value(p + "ADDR2"));
        std::string city = value(p + "CITY"), state = value(p + "ST"), zip = value(p + "ZIP");
        // One part is enough for the line, and the separators stay in place: a city, state and zip
        // give "SPRINGFIELD, IL 62701", a zip alone gives ",  62701".
        if (!city.empty() || !state.empty() || !zip.empty())
            add("     " + city + ", " + state + " " + zip);
    };

    add(is_response(st01) ? "Response" : "Request");
    add("");
    // The last name decides on the whole block. Without it the address, identifiers, birth date
    // and gender are left out too, even if the unit has them.
    if (!trim(value("SUBLNAME")).empty()) {
        add("Subscriber:");
        add("     " + listed_name(value("SUBLNAME"), value("SUBMI"), value("SUBFNAME")));
        add_address("SUB");
        add("");
        if (std::string id = value("SUBID"); !id.empty()) {
            // Only MI and ZZ have a label of their own; any other qualifier, or none, falls back
            // to "ID : ".
            std::string qualifier = value("SUBIDQUAL");
            add("          " +
                std::string(qualifier == "MI"   ? "Member Number : "
                            : qualifier == "ZZ" ? "Mutually Defined : "
                                                : "ID : ") +
                id);
        }
        if (std::string other = value("SUBADDID"); !other.empty())
            add("          " + value("SUBADDIDCODEDESC") + " : " + other);
        add_if("          Date of Birth : ", value("SUBDOB"));
        // Codes other than M and F add no line.
        std::string gender = value("SUBGENDER");
        if (gender == "M") add("          Gender : Male");
        if (gender == "F") add("          Gender : Female");
        add("");
    }
    if (!trim(value("DEPLNAME")).empty()) {
        add("Dependent:");
        add("     " + listed_name(value("DEPLNAME"), value("DEPMI"), value("DEPFNAME")));
        add_address("DEP");
        // The qualifier is shown as its raw code here, unlike the subscriber's, which is turned
        // into a label.
        if (std::string id = value("DEPID"); !id.empty()) {
            add("");
            add("     Dependent " + value("DEPIDQUAL") + " :  " + id);
            add("");
            add("");
        }
    }
    // The payer is the set's information source (its NM1*PR).
    if (std::string payer = CTL39412AC(table, "PAYERNAME"); !payer.empty()) {
        add("");
        add("Payer  : " + payer);
        add("");
    }
    if (std::string receiver = CTL39412AC(table, "INFORMATIONRECEIVERNAME"); !receiver.empty()) {
        add("Information Receiver  : " + receiver);
        if (!CTL39412AC(table, "INFORMATIONRECEIVERIDCODE").empty())
            add("       " + CTL39412AC(table, "INFORMATIONRECEIVERIDTYPEDESC") + " : " +
                CTL39412AC(table, "INFORMATIONRECEIVERIDCODE"));
    }
    // Each labelled value stands between empty lines.
    add("");
    // The text for below is built before the call even when there is no value, but it is added
    // only under a value that is shown. A missing reject code therefore leaves no stray
    // description line.
    auto labelled = [&](const char* label, const std::string& v,
                        std::optional<std::string> below = std::nullopt) {
        if (v.empty()) return;
        add(label + v);
        if (below) add(*below);
        add("");
    };
    labelled("Requested Valid Response Code  : ", value("REQVALRESPONSECODE"));
    labelled("Requested Valid Reject Reason Code  : ", value("REQVALREJECTREASONCODE"),
             "  " + value("REQVALREJECTREASONDESC"));
    labelled("Requested Valid Follow Up Action Code  : ", value("REQVALFOLLOWUPCODE"));
    labelled("Trace Reference ID  : ", value("TRACEREFID"));
    labelled("Trace Original ID  : ", value("TRACEORGID"));
    labelled("Trace Reference ID  : ", value("TRACEREFRENCEID"));
    labelled(" Eligibility Benefit Inqury Code  : ", value("INQUIRYCODE"),
             " Eligibility Benefit Inqury Description  : " + value("INQUIRYDESC"));
    labelled(" Service Date : ", value("SERVICEDATE"));
    labelled(" Issue Date : ", value("ISSUEDATE"));
    labelled(" Eligibility Date : ", value("ELIGIBILITYDATE"));
    labelled(" Admission Date : ", value("ADMISSIONSERVICEDATE"));

    std::size_t benefits = rows_with_id(table, unit, "EB").size();
    // Counts from 1 because benefit_field does. An EB without any value to show still adds its
    // closing empty line.
    for (std::size_t n = 1; n <= benefits; ++n) {
        auto benefit = [&](std::string_view name) { return benefit_field(table, unit, n, name); };
        add_if("Benefit Eligability Information :", benefit("BENEFIT"));
        add_if("Coverage Level  : ", benefit("COVERAGELEVEL"));
        add_if("Service Type  : ", benefit("SERVICETYPE"));
        add_if("Service Type Code : ", benefit("SERVICECODE"));
        add_if("Insurance Type  : ", benefit("INSURANCETYPE"));
        add_if("Plan Description : ", benefit("DESCRIPTION"));
        add_if("Time Period : ", benefit("TIMEPERIOD"));
        // The amount is shown as written, but only when it reads as a number above zero: "25.5" is
        // shown, while "0.00", an empty text and text that does not start with a number are not.
        if (std::string amount = benefit("AMOUNT"); std::strtod(amount.c_str(), nullptr) > 0)
            add("Monetary Amount : " + amount);
        add("");
    }
    return lines;
}

std::vector<std::string> eligibility_report(const SegmentTable& table) {
    std::string st01 = table.first_st01();
    std::vector<std::string> report;
    std::vector<RowSpan> units = unit_spans(table);
    std::vector<std::string> lines = eligibility_lines(table, st01);
    // Line i belongs to unit i. When there are no units the lines are messages, and the size check
    // keeps them without a detail.
    for (std::size_t i = 0; i < lines.size(); ++i) {
        report.push_back("<B>" + lines[i] + "</B><BR>");
        if (i < units.size()) {
            std::vector<std::string> detail = CTL39412E(table, units[i], st01);
            report.insert(report.end(), detail.begin(), detail.end());
        }
    }
    std::vector<std::string> segments = data_segment_lines(table);
    report.insert(report.end(), segments.begin(), segments.end());
    return report;
}

}  // namespace zk::viewer
