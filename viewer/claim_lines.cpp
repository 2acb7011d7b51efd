/*
 * Turns the claims of an X12 table into lines of text: the claim list, three views of a claim, the
 * results of an acknowledgement and the claims report. Values come from the accessor that
 * catalogue.fields(u, k) returns, with u the unit index from 0 and k the claim number from 1, and
 * are asked for by field name, often with a line number appended. The unit screen and the report
 * both get a claim's lines from claim_screen_lines. Acknowledgement errors travel through the
 * table itself: mark_acknowledgement_errors writes notes on its rows and acknowledged_claim_lines
 * reads notes from a catalogue's table, so marking has to come first.
 */
#include "viewer/claim_lines.h"

#include <optional>
#include <span>

#include "common/text.h"
#include "platform/ui.h"
#include "viewer/code_lists.h"
#include "viewer/segment_view.h"

namespace zk::viewer {

namespace {

// The name part of a list line is padded to 32 before the amount is added, and the result to 42
// before the claim ID, which leaves ten columns for the amount.
constexpr std::size_t kAmountColumn = 32, kClaimIdColumn = 42;

// "<order> <last> <first> <mi>." with the initial and its point only when present.
std::string subscriber_column(const FieldValue& value) {
    // Unlike full_name, this keeps the separating blank of a missing part, so the text ends in a
    // blank when there is no initial.
    std::string mi = value("SUBMI");
    return value("SUBORDERCODE") + " " + value("SUBLNAME") + " " + value("SUBFNAME") + " " +
           (mi.empty() ? std::string() : mi + ".");
}

// "<first> <mi> <last>" without blanks for missing parts.
std::string full_name(const std::string& first, const std::string& mi, const std::string& last) {
    std::string name;
    // The blank goes in only when something already stands in name, so a first name and last name
    // without an initial give "JOHN DOE" with one blank, and three empty parts give an empty
    // string. Callers use that empty result to leave out a whole block.
    for (const std::string* part : {&first, &mi, &last}) {
        if (part->empty()) continue;
        if (!name.empty()) name += ' ';
        name += *part;
    }
    return name;
}

// A code other than M or F passes through unchanged, the empty one included, so callers can still
// test the result for emptiness.
std::string sex_text(const std::string& code) {
    if (code == "M") return "Male";
    if (code == "F") return "Female";
    return code;
}

// The values of `names` (separated by blanks) joined by blanks, empty ones left out.
std::string joined(const FieldValue& value, std::string_view names) {
    std::string line;
    for (std::string_view name : split(names, ' ')) {
        if (name.empty()) continue;
        // Trimming comes before the test, so a value of blanks alone counts as missing and adds no
        // stray separator. Form boxes depend on this: an empty result is what makes them try their
        // next alternative.
        std::string v = std::string(trim(value(name)));
        if (v.empty()) continue;
        if (!line.empty()) line += ' ';
        line += v;
    }
    return line;
}

// Each mark becomes the whole of `by`, so numbers of several digits work: "MODA# MODB#" with "12"
// gives "MODA12 MODB12". Text without the mark comes back unchanged.
std::string replaced(std::string_view text, char mark, const std::string& by) {
    std::string out;
    for (char c : text) {
        if (c == mark)
            out += by;
        else
            out += c;
    }
    return out;
}

// ---- View 0: by party -----------------------------------------------------

class Lines {
  public:
    // Only a reference to the accessor is kept, so the accessor must outlive this object. The
    // views ensure it by declaring their FieldValue before their Lines.
    explicit Lines(const FieldValue& value) : value_(value) {}
    void add(std::string line) { lines_.push_back(std::move(line)); }
    // "<label><value>" when the value is not empty.
    void add_if(const std::string& label, const std::string& v) {
        // Trimming serves the test alone; the value is added with its own blanks. The test sees
        // only v, so a caller that glues fixed text onto a value must check the value for
        // emptiness itself.
        if (!trim(v).empty()) add(label + v);
    }
    void add_field(const std::string& label, std::string_view name) { add_if(label, value_(name)); }
    // Street, second street, "<city>, <state> <zip>" of a party, indented.
    void add_address(const std::string& indent, std::string_view prefix, std::string_view state) {
        // Field names are built from the prefix, and the state's suffix is passed separately
        // because it differs between parties: "SUB" with "ST" reads SUBADDR1, SUBADDR2, SUBCITY,
        // SUBST and SUBZIP, while "PRIMARYSUB" with "STATE" reads PRIMARYSUBSTATE.
        std::string p(prefix);
        add_if(indent, value_(p + "ADDR1"));
        add_if(indent, value_(p + "ADDR2"));
        std::string city = value_(p + "CITY");
        // The city decides about the whole last line; without it neither state nor zip is shown.
        if (!city.empty())
            add(indent + city + ", " + value_(p + std::string(state)) + " " + value_(p + "ZIP"));
    }
    // Moves the lines out, so it belongs at the very end of a view; the collected lines must not
    // be relied on afterwards.
    std::vector<std::string> take() { return std::move(lines_); }

  private:
    const FieldValue& value_;
    std::vector<std::string> lines_;
};

// Adds the block of one insurance, whose field names all start with `order`. The subscriber's name
// decides whether the block appears: when all three name parts are empty, the heading, ID, group
// and payer are left out as well. `out` must read from the same claim as `value`, since add_field
// and add_address use the accessor inside `out`.
void add_insurance(Lines& out, const FieldValue& value, std::string_view order,
                   const std::string& heading) {
    std::string o(order);
    std::string name = full_name(value(o + "SUBFNAME"), value(o + "SUBMI"), value(o + "SUBLNAME"));
    if (name.empty()) return;
    out.add(heading);
    out.add("      " + name);
    out.add_field("      ID : ", o + "SUBID");
    out.add_address("      ", o + "SUB", "STATE");
    // Group and payer hang on the order alone, without "SUB": for "SECONDARY" the names are
    // SECONDARYGROUPID and SECONDARYPAYERNAME, but SECONDARYSUBID for the ID above.
    out.add_field("      Group : ", o + "GROUPID");
    out.add_field("      Payer : ", o + "PAYERNAME");
    out.add("");
}

// Builds the built-in view by party from top to bottom: subscriber, patient, up to three
// insurances, the claim's own values, then its service lines. Headings added with add always
// appear, while rows added with add_if or add_field vanish with their value, so the length of the
// result varies from claim to claim.
std::vector<std::string> party_view(const ClaimCatalogue& catalogue, std::size_t u, std::size_t k) {
    FieldValue value = catalogue.fields(u, k);
    Lines out(value);
    out.add("Subscriber:");
    out.add("      " + full_name(value("SUBFNAME"), value("SUBMI"), value("SUBLNAME")));
    std::string sex = sex_text(value("SUBSEX"));
    // Either value is enough for this row, so a known sex is shown even when the birth date is
    // missing, and the other way round.
    if (!sex.empty() || !value("SUBDOB").empty())
        out.add("      " + sex + "   Birthdate : " + slashed_date(value("SUBDOB")));
    out.add_field("      ID : ", "SUBID");
    out.add_address("      ", "SUB", "ST");
    // The emptiness check sits here because add_if would see " Coverage" as a value and print it
    // alone when no order is known.
    out.add_if("      ", value("SUBORDER").empty() ? "" : value("SUBORDER") + " Coverage");
    out.add_field("      ", "SUBCLMTYPE");
    out.add_field("      Group : ", "SUBGROUPID");
    out.add_field("      Group Name : ", "SUBGROUPNAME");
    out.add_field("      Payer : ", "PAYERNAME");
    out.add("");
    std::string patient = full_name(value("PATFNAME"), value("PATMI"), value("PATLNAME"));
    // Without a patient name the whole patient block is skipped, including any sex, address or
    // relationship the claim may hold.
    if (!patient.empty()) {
        out.add("Patient:");
        out.add("      " + patient);
        std::string patient_sex = sex_text(value("PATSEX"));
        if (!patient_sex.empty() || !value("PATDOB").empty())
            out.add("      " + patient_sex + "   Birthdate : " + slashed_date(value("PATDOB")));
        out.add_address("      ", "PAT", "ST");
        out.add_field("      Relationship : ", "PATREL");
        out.add("");
    }
    add_insurance(out, value, "PRIMARY", "Primary Insurance Subscriber:");
    add_insurance(out, value, "SECONDARY", "SECONDARY Insurance Subscriber:");
    add_insurance(out, value, "TERTIARY", "TERTIARY Insurance Subscriber:");

    out.add("   Claim : ");
    out.add("Claim ID : " + value("CLAIMID"));
    out.add_if("          Claim Amount : ", money(value("CLAIMAMT")));
    out.add_field("            Claim Type : ", "CLAIMTYPE");
    out.add_field("       Place of Service : ", "POSDESC");
    out.add_field(" Provider Signature On File : ", "PROVSIGNATUREONFILE");
    out.add_field("             Accept Assignment : ", "PROVACCEPTASSIGNMENTCODE");
    out.add_field("       Benefits Assignment : ", "BENEFITINDICATOR");
    out.add_field("    Release of Information : ", "RELEASEOFINFORMATION");
    out.add_field("  Patient Signature Source : ", "PATSIGNATURESOURCE");
    out.add_field("         Related Causes : ", "RELATEDCAUSECODE");
    out.add_field("        Date of Accident : ", "ACCIDENTDATE");
    out.add_field("   Onset of Illness Date : ", "ONSETOFILLNESDATE");
    out.add_field("         Admission Date : ", "ADMISSIONDATETIME");
    out.add_field("         Discharge Date : ", "DISCHARGEDATE");
    out.add_field("         Statement Dates : ", "STATEMENTDATE");
    out.add_field("           Type of Bill : ", "TYPEOFBILL");
    out.add_field("  Medical Record Number : ", "MEDICALRECORDNUMBER");
    out.add_field("    Prior Authorization : ", "PRIORAUTHORIZATIONNUMBER");
    out.add_field("      Amount Paid : ", "PATIENTAMOUNTPAID");
    out.add_field("            Claim Note : ", "CLAIMNOTEADD");
    out.add_field("   Referring Provider : ", "REFLNAME");
    out.add_field("   Rendering Provider : ", "RENLNAME");
    out.add_field("   Rendering Provider ID : ", "RENID");
    out.add_field("   Service Facility : ", "SERVICELOCATIONNAME");
    std::string principal = value("PRINCIPALDX");
    out.add_if("  Principal Diagnosis : ", principal);
    // Each number is tested separately, so a gap does not end the list: with OTHERDX1 and OTHERDX3
    // filled, rows 1 and 3 appear and keep their own numbers.
    for (int n = 1; n <= 13; ++n) {
        std::string code = value("OTHERDX" + std::to_string(n));
        out.add_if("     Other Diagnosis " + std::to_string(n) + " : ", code);
    }
    out.add_field("  Admitting Diagnosis : ", "ADMITDX");
    out.add_field("  Principal Procedure : ", "PRINCIPLEPROC");
    // One pass per numbered field family, each probed from 1 to 12. The stem "VALUECODE" with 3
    // reads VALUECODE3 and labels the row "Value Code 3". A further family needs only another pair
    // here, as long as its names end in a plain number.
    for (auto [label, stem] : {std::pair{"     Other Procedure ", "OTHERPROC"},
                               std::pair{"     Occurrence Code ", "OCCURRENCECODE"},
                               std::pair{"     Value Code ", "VALUECODE"},
                               std::pair{"     Condition Code ", "CONDITIONCODE"},
                               std::pair{"     Treatment Code ", "TREATMENTCODE"}}) {
        for (int n = 1; n <= 12; ++n) {
            std::string k_text = std::to_string(n);
            out.add_if(label + k_text + " : ", value(stem + k_text));
        }
    }
    // The numbers come from the catalogue instead of being counted here, and they serve twice: in
    // the heading and as the suffix of each field name of the line. Renumbering the lines for
    // display would therefore read the wrong fields.
    for (long n : catalogue.line_numbers(u, k)) {
        std::string line = std::to_string(n);
        out.add("");
        out.add("          Service Line " + line + " : ");
        out.add_field("               Revenue Code : ", "IREVCODE" + line);
        out.add_field("               Service Code : ", "PROC" + line);
        std::string modifiers = joined(value, replaced("MODA# MODB# MODC# IMODA# IMODB# IMODC# "
                                                       "IMODD# DMODA# DMODB# DMODC#",
                                                       '#', line));
        out.add_if("                  Modifiers : ", modifiers);
        // An empty amount is passed on as empty instead of through money, so that add_if can leave
        // the row out.
        out.add_if("                     Amount : ",
                   value("AMT" + line).empty() ? "" : money(value("AMT" + line)));
        // Units may stand under either of two names; if both were filled, both would be shown,
        // separated by a blank.
        out.add_if("                      Units : ",
                   joined(value, replaced("UNITS# IUNITS#", '#', line)));
        out.add_field("                      Tooth : ", "TOOTH" + line);
        out.add_field("              Date of Service : ", "DOS" + line);
    }
    return out.take();
}

// ---- View 1: by loop ------------------------------------------------------

std::vector<std::string> loop_view(const ClaimCatalogue& catalogue, std::size_t u, std::size_t k) {
    // Shows the claim in the order of the X12 loops, with the nesting drawn by indentation in the
    // fixed texts. The billing provider, pay-to provider, subscriber and claim headings appear
    // even when their values are empty; patient, referring and rendering provider, facility and
    // other subscriber need a name first.
    FieldValue value = catalogue.fields(u, k);
    Lines out(value);
    out.add("Loop 2000A : - Billing Pay-Provider Name");
    out.add("  -Loop 2010AA : -  Billing Provider : " + value("BILLINGPROVIDERNAME"));
    out.add_address("        ", "BILLINGPROVIDER", "ST");
    out.add_field("        ID : ", "BILLINGPROVIDERID");
    out.add_field("        ", "BILLINGPROVIDERIDTYPE");
    out.add("  -Loop 2010AB : -  Pay To Provider : " + value("PAYTOPROVIDERNAME"));
    out.add_address("        ", "PAYTOPROVIDER", "ST");
    out.add("  - Loop 2000BA : Subscriber");
    out.add("        " + full_name(value("SUBFNAME"), value("SUBMI"), value("SUBLNAME")));
    out.add_field("        ID : ", "SUBID");
    out.add_address("        ", "SUB", "ST");
    out.add_field("        Payer : ", "PAYERNAME");
    std::string patient = full_name(value("PATFNAME"), value("PATMI"), value("PATLNAME"));
    if (!patient.empty()) {
        out.add("- Loop 2000CA : Patient:");
        out.add("        " + patient);
        out.add_address("        ", "PAT", "ST");
    }
    out.add("    - Loop 2300 : Claim : " + value("CLAIMID"));
    out.add_if("        Amount : ", money(value("CLAIMAMT")));
    out.add_field("        Place of Service : ", "POSDESC");
    out.add_field("        Diagnosis : ", "PRINCIPALDX");
    // Both providers have the same three fields, so one body serves them: "REF" reads REFFNAME,
    // REFLNAME and REFID, and "REN" the matching names. The middle initial is passed as empty, so
    // it never shows here.
    for (auto [heading, prefix] : {std::pair{"      - Loop 2310A : Referring Provider : ", "REF"},
                                   std::pair{"      - Loop 2310B : Rendering Provider : ", "REN"}}) {
        std::string name = full_name(value(std::string(prefix) + "FNAME"), "",
                                     value(std::string(prefix) + "LNAME"));
        if (name.empty()) continue;
        out.add(heading + name);
        out.add_field("          ID : ", std::string(prefix) + "ID");
    }
    // The initializer keeps the name local to the test, and an empty one drops the heading
    // together with the address below it.
    if (std::string facility = value("SERVICELOCATIONNAME"); !facility.empty()) {
        out.add("      - Loop 2310C : Service Facility : " + facility);
        out.add_address("          ", "SERVICELOCATION", "ST");
    }
    if (std::string other = full_name(value("OISUBFNAME"), value("OISUBMI"), value("OISUBLNAME"));
        !other.empty()) {
        out.add("      - Loop 2320 : Other Subscriber : " + other);
        out.add_field("          Payer : ", "OIPAYERNAME");
    }
    // This view lists just procedure, amount and date per line; modifiers and units are found in
    // the view by party.
    for (long n : catalogue.line_numbers(u, k)) {
        std::string line = std::to_string(n);
        out.add("      - Loop 2400 : Service Line " + line);
        out.add_field("          Procedure : ", "PROC" + line);
        out.add_if("          Amount : ",
                   value("AMT" + line).empty() ? "" : money(value("AMT" + line)));
        out.add_field("          Date : ", "DOS" + line);
    }
    return out.take();
}

// ---- View 2: by paper form ------------------------------------------------

// One box of a paper form: its heading and its value lines, separated by
// '/'. A line holds names separated by blanks; where it offers alternatives
// separated by '|', the first that gives a value stands (the patient's, else
// the subscriber's). A line with '#' stands once per service line, with '#'
// the line number; a line starting "*<n> " stands n times, '#' numbered 1
// to n, and one starting "*<m>-<n> " stands for the numbers m to n. A box
// without names (a box the claim's segments do not fill) shows its heading
// alone.
struct FormBox {
    // Both members are views of string literals, which live as long as the program, so the tables
    // can be handed around as spans without copying any text.
    std::string_view heading;
    std::string_view lines;
};

// The CMS-1500 claim form.
constexpr FormBox kProfessionalBoxes[] = {
    {"Box 1 : Type of Coverage ", "SUBCLMTYPE"},
    {"Box 1A : Insured's ID Number", "SUBID"},
    {"Box 2 : Patient's Name", "PATLNAME PATFNAME PATMI|SUBLNAME SUBFNAME SUBMI"},
    {"Box 3 : Patient's Birth Date and Sex", "PATDOB PATSEX|SUBDOB SUBSEX"},
    {"Box 4 : Insured's Name", "SUBLNAME SUBFNAME SUBMI"},
    {"Box 5 : Patient's Address",
     "PATADDR1|SUBADDR1/PATADDR2|SUBADDR2/PATCITY PATST PATZIP|SUBCITY SUBST SUBZIP"},
    {"Box 6 : Patient Relationship to Insured", "PATREL|SUBREL"},
    {"Box 7 : Insured's Address", "SUBADDR1/SUBADDR2/SUBCITY SUBST SUBZIP"},
    {"Box 8 : Reserved for NUCC Use", ""},
    {"Box 9 : Other Insured's Name",
     "OISUBLNAME OISUBFNAME OISUBMI|SECONDARYSUBLNAME SECONDARYSUBFNAME SECONDARYSUBMI"},
    {"Box 9A : Other Insured's Policy or Group Number", "SECONDARYGROUPID|OISUBID"},
    {"Box 9B : Reserved for NUCC Use", ""},
    {"Box 9C : Reserved for NUCC Use", ""},
    {"Box 9D : Insurance Plan Name or Program Name",
     "SECONDARYGROUPNAME|OIPAYERNAME|SECONDARYPAYERNAME"},
    {"Box 10 : Is Patient's Condition Related To", "RELATEDCAUSECODE"},
    {"Box 10A : Employment (Current or Previous)", ""},
    {"Box 10B : Auto Accident", "ACCIDENTDATE"},
    {"Box 10C : Other Accident", ""},
    {"Box 10D : Claim Codes", "K3DATA1"},
    {"Box 11 : Insured's Policy Group or FECA Number", "SUBGROUPID"},
    {"Box 11A : Insured's Date of Birth and Sex", "SUBDOB SUBSEX"},
    {"Box 11B : Other Claim ID", "PROPERYCASUALTYCLAIMNUMBER"},
    {"Box 11C : Insurance Plan Name or Program Name", "SUBGROUPNAME|PAYERNAME"},
    {"Box 11D : Is There Another Health Benefit Plan", "OIPAYERNAME|SECONDARYPAYERNAME"},
    {"Box 12 : Patient's or Authorized Person's Signature", "RELEASEOFINFORMATION"},
    {"Box 13 : Insured's or Authorized Person's Signature", "BENEFITINDICATOR"},
    {"Box 14 : Date of Current Illness, Injury, or Pregnancy", "ONSETOFILLNESDATE|LMPDATE"},
    {"Box 15 : Other Date",
     "INITIALTREATMENTDATE|DATELASTSEEN|ACUTEMANIFESTATIONDATE|LASTXRAYDATE|"
     "HEARINGVISIONPRESCRIPTIONDATE"},
    {"Box 16 : Dates Patient Unable to Work", "DISABILITYBEGINDATE DISABILITYENDDATE"},
    {"Box 17 : Name of Referring Provider", "REFLNAME REFFNAME"},
    {"Box 17A : Referring Provider Other ID", "REFSECONDARYIDCODE1 REFSECONDARYID1"},
    {"Box 17B : Referring Provider NPI", "REFID"},
    {"Box 18 : Hospitalization Dates", "ADMISSIONDATETIME DISCHARGEDATE"},
    {"Box 19 : Additional Claim Information", "CLAIMNOTEADD"},
    {"Box 20 : Outside Lab Charges", "TOTALPURCHASEDSERVICEAMOUNT"},
    {"Box 21 : Diagnosis or Nature of Illness or Injury",
     "DX1 DX2 DX3 DX4/DX5 DX6 DX7 DX8/DX9 DX10 DX11 DX12"},
    {"Box 22 : Resubmission Code and Original Ref. No.", "FREQUENCYCODE ICNDCN"},
    {"Box 23 : Prior Authorization Number", "PRIORAUTHORIZATIONNUMBER"},
    {"Box 24A : Dates of Service", "MM_DD_YY_DOSF# MM_DD_YY_DOST#"},
    {"Box 24B : Place of Service", "POSLINECODE#|POSCODE"},
    {"Box 24C : EMG", ""},
    {"Box 24D : Procedures, Services, or Supplies", "PROC# MODA# MODB# MODC#"},
    {"Box 24E : Diagnosis Pointer", "DXLINK#"},
    {"Box 24F : Charges", "AMT#"},
    {"Box 24G : Days or Units", "UNITS#"},
    {"Box 24H : EPSDT Family Plan", ""},
    {"Box 24I : ID Qualifier", ""},
    {"Box 24J : Rendering Provider ID", "RENID"},
    {"Box 25 : Federal Tax ID Number", "EMPLOYERIDNUM|BILLINGPROVIDERSECONDARYID1"},
    {"Box 26 : Patient's Account Number", "CLAIMID"},
    {"Box 27 : Accept Assignment", "PROVACCEPTASSIGNMENTCODE"},
    {"Box 28 : Total Charge", "CLAIMAMT"},
    {"Box 29 : Amount Paid", "PATIENTAMOUNTPAID"},
    {"Box 30 : Reserved for NUCC Use", ""},
    {"Box 31 : Signature of Physician or Supplier", "PROVSIGNATUREONFILE/RENLNAME RENFNAME"},
    {"Box 32 : Service Facility Location",
     "SERVICELOCATIONNAME/SERVICELOCATIONADDR1/SERVICELOCATIONADDR2/SERVICELOCATIONCITY "
     "SERVICELOCATIONST SERVICELOCATIONZIP"},
    {"Box 32A : Service Facility NPI", "SERVICELOCATIONID"},
    {"Box 32B : Service Facility Other ID",
     "SERVICELOCATIONSECONDARYIDCODE1 SERVICELOCATIONSECONDARYID1"},
    {"Box 33 : Billing Provider", "BILLINGPROVIDERNAME/BILLINGPROVIDERADDR1/BILLINGPROVIDERADDR2/"
                                  "BILLINGPROVIDERCITY BILLINGPROVIDERST BILLINGPROVIDERZIP/"
                                  "BILLINGPROVIDERCOMMNUMBERA"},
    {"Box 33A : Billing Provider Other ID",
     "BILLINGPROVIDERSECONDARYIDCODE1 BILLINGPROVIDERSECONDARYID1"},
    {"Box 33B : Billing Provider NPI", "BILLINGPROVIDERID"},
};

// The institutional claim form, by form locator.
constexpr FormBox kInstitutionalBoxes[] = {
    {"Form Locator : 1 - Provider Name",
     "BILLINGPROVIDERNAME/BILLINGPROVIDERADDR1/BILLINGPROVIDERADDR2/BILLINGPROVIDERCITY "
     "BILLINGPROVIDERST BILLINGPROVIDERZIP/BILLINGPROVIDERCOMMNUMBERA"},
    {"Form Locator : 2 - Unlabeled Field", ""},
    {"Form Locator : 3 - Patient Control Number", "CLAIMID"},
    {"Form Locator : 4 - Type of Bill", "TYPEOFBILL"},
    {"Form Locator : 5 - Federal Tax Number", "EMPLOYERIDNUM|BILLINGPROVIDERSECONDARYID1"},
    {"Form Locator : 6 - Statement Covers Period", "STATEMENTDATE"},
    {"Form Locator : 7 - Covered Days", ""},
    {"Form Locator : 8 - Noncovered Days", ""},
    {"Form Locator : 9 - Coinsurance Days", ""},
    {"Form Locator : 10 - Lifetime Reserve Days", ""},
    {"Form Locator : 11 - Unlabeled Field", ""},
    {"Form Locator : 12 - Patient Name", "PATLNAME PATFNAME PATMI|SUBLNAME SUBFNAME SUBMI"},
    {"Form Locator : 13 - Patient Address",
     "PATADDR1|SUBADDR1/PATADDR2|SUBADDR2/PATCITY PATST PATZIP|SUBCITY SUBST SUBZIP"},
    {"Form Locator : 14 - Patient Birthdate", "PATDOB|SUBDOB"},
    {"Form Locator : 15 - Patient Sex", "PATSEX|SUBSEX"},
    {"Form Locator : 16 - Patient Marital Status", "SUBMSTATUS"},
    {"Form Locator : 17 - Admission Date", "ADMISSIONDATETIME"},
    {"Form Locator : 18 - Admission Hour", ""},
    {"Form Locator : 19 - Type of Admission", "ADMISSIONTYPECODE"},
    {"Form Locator : 20 - Source of Admission", "ADMISSIONSOURCECODE"},
    {"Form Locator : 21 - Discharge Hour", "DISCHARGEHOUR"},
    {"Form Locator : 22 - Patient Status", "PATIENTSTATUSCODE"},
    {"Form Locator : 23 - Medical Record Number", "MEDICALRECORDNUMBER"},
    {"Form Locator : 24 - Condition Code", "CONDITIONCODE1"},
    {"Form Locator : 25 - Condition Code", "CONDITIONCODE2"},
    {"Form Locator : 26 - Condition Code", "CONDITIONCODE3"},
    {"Form Locator : 27 - Condition Code", "CONDITIONCODE4"},
    {"Form Locator : 28 - Condition Code", "CONDITIONCODE5"},
    {"Form Locator : 29 - Condition Code", "CONDITIONCODE6"},
    {"Form Locator : 30 - Condition Code", "CONDITIONCODE7"},
    {"Form Locator : 31 - Unlabeled Field", ""},
    {"Form Locator : 32 - Occurrence Code and Date",
     "OCCURRENCECODE1 OCCURRENCEDATE1/OCCURRENCECODE5 OCCURRENCEDATE5"},
    {"Form Locator : 33 - Occurrence Code and Date",
     "OCCURRENCECODE2 OCCURRENCEDATE2/OCCURRENCECODE6 OCCURRENCEDATE6"},
    {"Form Locator : 34 - Occurrence Code and Date",
     "OCCURRENCECODE3 OCCURRENCEDATE3/OCCURRENCECODE7 OCCURRENCEDATE7"},
    {"Form Locator : 35 - Occurrence Code and Date",
     "OCCURRENCECODE4 OCCURRENCEDATE4/OCCURRENCECODE8 OCCURRENCEDATE8"},
    {"Form Locator : 36 - Occurrence Span Code and Dates", "*2 OCCURRENCESPAN#"},
    {"Form Locator : 37 - Internal Control Number", "ICNDCN"},
    {"Form Locator : 38 - Responsible Party Name and Address",
     "SUBLNAME SUBFNAME SUBMI/SUBADDR1/SUBADDR2/SUBCITY SUBST SUBZIP"},
    {"Form Locator : 39 - Value Codes and Amounts", "*1-4 VALUECODE# VALUEAMOUNT#"},
    {"Form Locator : 40 - Value Codes and Amounts", "*5-8 VALUECODE# VALUEAMOUNT#"},
    {"Form Locator : 41 - Value Codes and Amounts", "*9-12 VALUECODE# VALUEAMOUNT#"},
    {"Form Locator : 42 - Revenue Code", "IREVCODE#"},
    {"Form Locator : 43 - Revenue Description", ""},
    {"Form Locator : 44 - HCPCS/Rates", "IPROC# IMODA# IMODB# IMODC# IMODD# IUNITSRATE#"},
    {"Form Locator : 45 - Service Date", "IDOS#"},
    {"Form Locator : 46 - Units of Service", "IUNITS#"},
    {"Form Locator : 47 - Total Charges", "IAMT#"},
    {"Form Locator : 48 - Non-Covered Charges", ""},
    {"Form Locator : 49 - Unlabeled Field", ""},
    {"Form Locator : 50 - Payer Identification",
     "PAYERNAME/SECONDARYPAYERNAME/TERTIARYPAYERNAME"},
    {"Form Locator : 51 - Provider Number", "BILLINGPROVIDERID"},
    {"Form Locator : 52 - Release of Information", "RELEASEOFINFORMATION"},
    {"Form Locator : 53 - Assignment of Benefits", "BENEFITINDICATOR"},
    {"Form Locator : 54 - Prior Payments", "*3 PAYERPRIORPAYMENT#"},
    {"Form Locator : 55 - Estimated Amount Due", ""},
    {"Form Locator : 56 - Unlabeled Field", ""},
    {"Form Locator : 57 - Unlabeled Field", ""},
    {"Form Locator : 58 - Insured's Name", "SUBLNAME SUBFNAME SUBMI"},
    {"Form Locator : 59 - Patient's Relationship to Insured", "PATREL|SUBREL"},
    {"Form Locator : 60 - Certificate/SSN/HIC/ID Number", "SUBID"},
    {"Form Locator : 61 - Insured Group Name", "SUBGROUPNAME"},
    {"Form Locator : 62 - Insurance Group Number", "SUBGROUPID"},
    {"Form Locator : 63 - Treatment Authorization Code", "PRIORAUTHORIZATIONNUMBER"},
    {"Form Locator : 64 - Employment Status Code", ""},
    {"Form Locator : 65 - Employer Name", ""},
    {"Form Locator : 66 - Employer Location", ""},
    {"Form Locator : 67 - Principal Diagnosis Code", "PRINCIPALDX"},
    {"Form Locator : 68 - Other Diagnosis Code", "OTHERDX1"},
    {"Form Locator : 69 - Other Diagnosis Code", "OTHERDX2"},
    {"Form Locator : 70 - Other Diagnosis Code", "OTHERDX3"},
    {"Form Locator : 71 - Other Diagnosis Code", "OTHERDX4"},
    {"Form Locator : 72 - Other Diagnosis Code", "OTHERDX5"},
    {"Form Locator : 73 - Other Diagnosis Code", "OTHERDX6"},
    {"Form Locator : 74 - Other Diagnosis Code", "OTHERDX7"},
    {"Form Locator : 75 - Other Diagnosis Code", "OTHERDX8"},
    {"Form Locator : 76 - Admitting Diagnosis", "ADMITDX"},
    {"Form Locator : 77 - E-Code", "ECODE"},
    {"Form Locator : 78 - Unlabeled Field", ""},
    {"Form Locator : 79 - Procedure Coding Method Used", ""},
    {"Form Locator : 80 - Principal Procedure Code and Date", "PRINCIPLEPROC PRINCIPLEPROCDATE"},
    {"Form Locator : 81 - Other Procedure Codes and Dates", "*5 OTHERPROC# OTHERPROCDATE#"},
    {"Form Locator : 82 - Attending Physician ID", "ATTENDID ATTENDLNAME ATTENDFNAME"},
    {"Form Locator : 83 - Other Physician ID",
     "OPERATEID OPERATELNAME OPERATEFNAME/RENID RENLNAME RENFNAME/REFID REFLNAME REFFNAME"},
};

// The dental claim form.
constexpr FormBox kDentalBoxes[] = {
    {"Box 1 : Type of Transaction ", "FREQUENCYCODE"},
    {"Box 2 : Predetermination/Preauthorization Number", "PRIORAUTHORIZATIONNUMBER"},
    {"Box 3 : Company/Plan Name, Address, City, State, Zip Code",
     "PAYERNAME/PAYERADDR1/PAYERADDR2/PAYERCITY PAYERSTATE PAYERZIP"},
    {"Box 4 : Other Dental or Medical Coverage", "OIPAYERNAME|SECONDARYPAYERNAME"},
    {"Box 5 : Name of Policyholder/Subscriber in #4",
     "OISUBLNAME OISUBFNAME OISUBMI|SECONDARYSUBLNAME SECONDARYSUBFNAME SECONDARYSUBMI"},
    {"Box 6 : Date of Birth", ""},
    {"Box 7 : Gender", ""},
    {"Box 8 : Policyholder/Subscriber ID", "OISUBID|SECONDARYSUBID"},
    {"Box 9 : Plan/Group Number", "SECONDARYGROUPID"},
    {"Box 10 : Patient's Relationship to Person Named in #5", ""},
    {"Box 11 : Other Insurance Company/Dental Benefit Plan Name, Address",
     "OIPAYERNAME/OIPAYERADDR1/OIPAYERADDR2/OIPAYERCITY OIPAYERSTATE OIPAYERZIP"},
    {"Box 12 : Policyholder/Subscriber Name, Address, City, State, Zip Code",
     "SUBLNAME SUBFNAME SUBMI/SUBADDR1/SUBADDR2/SUBCITY SUBST SUBZIP"},
    {"Box 13 : Date of Birth", "SUBDOB"},
    {"Box 14 : Gender", "SUBSEX"},
    {"Box 15 : Policyholder/Subscriber ID", "SUBID"},
    {"Box 16 : Plan/Group Number", "SUBGROUPID"},
    {"Box 17 : Employer Name", "SUBGROUPNAME"},
    {"Box 18 : Relationship to Policyholder/Subscriber in #12", "PATREL|SUBREL"},
    {"Box 19 : Reserved for Future Use", ""},
    {"Box 20 : Patient Name, Address, City, State, Zip Code",
     "PATLNAME PATFNAME PATMI|SUBLNAME SUBFNAME SUBMI/PATADDR1|SUBADDR1/PATADDR2|SUBADDR2/"
     "PATCITY PATST PATZIP|SUBCITY SUBST SUBZIP"},
    {"Box 21 : Date of Birth", "PATDOB|SUBDOB"},
    {"Box 22 : Gender", "PATSEX|SUBSEX"},
    {"Box 23 : Patient ID/Account Number", "CLAIMID"},
    {"Box 24 : Procedure Date", "DOS#"},
    {"Box 25 : Area of Oral Cavity", ""},
    {"Box 26 : Tooth System", ""},
    {"Box 27 : Tooth Number(s) or Letter(s)", "TOOTH#"},
    {"Box 28 : Tooth Surface", "TOOTHSURFACE#"},
    {"Box 29 : Procedure Code", "DPROC# DMODA# DMODB# DMODC#"},
    {"Box 29A : Diagnosis Pointer", ""},
    {"Box 29B : Quantity", ""},
    {"Box 30 : Description", ""},
    {"Box 31 : Fee", "DAMT#"},
    {"Box 31A : Other Fee(s)", ""},
    {"Box 32 : Total Fee", "CLAIMAMT"},
    {"Box 33 : Missing Teeth Information", ""},
    {"Box 34 : Diagnosis Code List Qualifier", ""},
    {"Box 34A : Diagnosis Code(s)", "DX1 DX2 DX3 DX4"},
    {"Box 35 : Remarks", "CLAIMNOTEADD"},
    {"Box 36 : Patient/Guardian Signature", "RELEASEOFINFORMATION"},
    {"Box 37 : Subscriber Signature", "BENEFITINDICATOR"},
    {"Box 38 : Place of Treatment", "POSCODE"},
    {"Box 39 : Enclosures", ""},
    {"Box 40 : Is Treatment for Orthodontics", ""},
    {"Box 41 : Date Appliance Placed", ""},
    {"Box 42 : Months of Treatment", ""},
    {"Box 43 : Replacement of Prosthesis", ""},
    {"Box 44 : Date of Prior Placement", ""},
    {"Box 45 : Treatment Resulting From", "RELATEDCAUSECODE"},
    {"Box 46 : Date of Accident", "ACCIDENTDATE"},
    {"Box 47 : Auto Accident State", ""},
    {"Box 48 : Billing Dentist Name, Address, City, State, Zip Code",
     "BILLINGPROVIDERNAME/BILLINGPROVIDERADDR1/BILLINGPROVIDERADDR2/BILLINGPROVIDERCITY "
     "BILLINGPROVIDERST BILLINGPROVIDERZIP"},
    {"Box 49 : Billing Dentist NPI", "BILLINGPROVIDERID"},
    {"Box 50 : License Number", ""},
    {"Box 51 : SSN or TIN", "EMPLOYERIDNUM|BILLINGPROVIDERSECONDARYID1"},
    {"Box 52 : Phone Number", "BILLINGPROVIDERCOMMNUMBERA"},
    {"Box 52A : Additional Provider ID", ""},
    {"Box 53 : Treating Dentist", "RENLNAME RENFNAME"},
    {"Box 54 : Treating Dentist NPI", "RENID"},
    {"Box 55 : License Number", ""},
    {"Box 56 : Address Where Performed",
     "SERVICELOCATIONADDR1/SERVICELOCATIONADDR2/SERVICELOCATIONCITY SERVICELOCATIONST "
     "SERVICELOCATIONZIP"},
    {"Box 56A : Provider Specialty Code", "TAXONOMYCODE"},
    {"Box 57 : Phone Number", ""},
    {"Box 58 : Additional Provider ID", "RENSECONDARYIDCODE1 RENSECONDARYID1"},
};

// Lists every box of the paper form that fits the claim type, filled or not, by interpreting the
// small notation of the FormBox tables. Each box line goes through three steps: work out the
// numbers it stands for, put each number in place of '#', then take the first alternative that
// gives a value. Changing what a box shows normally means editing its table entry and not this
// code.
std::vector<std::string> form_view(const ClaimCatalogue& catalogue, std::size_t u, std::size_t k) {
    FieldValue value = catalogue.fields(u, k);
    std::string type = to_upper(value("CLAIMTYPE"));
    // The three tables differ in length, and a span can refer to any of them. A claim type that
    // matches none leaves it empty, and the view then has no lines at all, not even headings.
    std::span<const FormBox> boxes;
    if (type == "PROFESSIONAL") boxes = kProfessionalBoxes;
    if (type == "INSTITUTIONAL") boxes = kInstitutionalBoxes;
    if (type == "DENTAL") boxes = kDentalBoxes;
    std::vector<std::string> lines;
    const std::string indent(9, ' ');
    std::vector<long> service_lines = catalogue.line_numbers(u, k);
    for (const FormBox& box : boxes) {
        // Added before any value is looked up, so a box without names or without values still
        // shows its heading. An empty `lines` text adds nothing more, because joining no names
        // gives an empty string.
        lines.emplace_back(box.heading);
        for (std::string_view line : split(box.lines, '/')) {
            std::vector<std::string> numbers;
            // Taking a one-character substring also works on an empty line, where looking at the
            // first character directly would not be allowed.
            if (line.substr(0, 1) == "*") {
                // For "*5-8 VALUECODE# VALUEAMOUNT#" the blank is at 4, so range is "5-8", the
                // dash is at 1, and the numbers run from 5 to 8. For "*5 OTHERPROC#
                // OTHERPROCDATE#" range is "5" without a dash, giving 1 to 5. A starred table
                // entry must have a blank after its range, since both cuts are measured from it.
                std::size_t blank = line.find(' ');
                std::string_view range = line.substr(1, blank - 1);
                std::size_t dash = range.find('-');
                const bool one_to_n = dash == std::string_view::npos;
                long from = one_to_n ? 1 : to_number(range.substr(0, dash));
                long to = to_number(one_to_n ? range : range.substr(dash + 1));
                for (long n = from; n <= to; ++n) numbers.push_back(std::to_string(n));
                // Drops the star and range, so that only field names are left for the lookup
                // below.
                line = line.substr(blank + 1);
            } else if (line.find('#') != std::string_view::npos) {
                // A claim without service lines leaves numbers empty, and the box then shows its
                // heading alone.
                for (long n : service_lines) numbers.push_back(std::to_string(n));
            } else {
                // One empty entry makes the loop below run exactly once for a line without '#',
                // where there is no mark to replace.
                numbers.emplace_back();
            }
            for (const std::string& n : numbers) {
                for (std::string_view choice : split(line, '|')) {
                    std::string text = joined(value, replaced(choice, '#', n));
                    if (text.empty()) continue;
                    lines.push_back(indent + text);
                    // Leaves only the loop over the alternatives; the next number still gets its
                    // turn.
                    break;
                }
            }
        }
    }
    return lines;
}

}  // namespace

// Gives one line per unit, although the status line counts and totals every claim of every unit.
// Returns nullopt when the user cancels, which callers must tell apart from a finished list; that
// always has at least one line.
std::optional<ClaimList> claim_list(const ClaimCatalogue& catalogue, const ViewerSettings& settings,
                                    bool show_progress) {
    platform::Ui& ui = platform::ui();
    const std::size_t units = catalogue.units().size();
    if (show_progress) ui.progress_open("Please Wait..", "Listing Claims");
    platform::ProgressSteps progress(ui, units);
    ClaimList list;
    std::size_t claims = 0;
    // Summed in whole cents, so that adding many amounts brings no rounding error.
    long long cents = 0;
    for (std::size_t u = 0; u < units; ++u) {
        if (show_progress && !progress.step(u)) return std::nullopt;
        // The first claim speaks for its unit: its subscriber, and for a configured list all of
        // the line's fields, come from here.
        FieldValue value = catalogue.fields(u, 1);
        const std::size_t count = catalogue.claim_count(u);
        claims += count;
        // The accessor of claim 1 already exists and is reused; only the further claims of the
        // unit need a new one.
        for (std::size_t k = 1; k <= count; ++k)
            cents += amount_cents((k == 1 ? value : catalogue.fields(u, k))("CLAIMAMT"));
        // Tested after the totals were updated, so a configured list changes the lines but never
        // the count or the sum in the status.
        if (has_fields(settings.claim_list)) {
            list.lines.push_back(configured_line(settings.claim_list, value));
            continue;
        }
        std::string line = padded(subscriber_column(value), kAmountColumn);
        // With several claims there is no single claim ID to show, so the unit's count and its
        // MULTICLAIMTOTAL take the place of amount and ID.
        if (count > 1)
            line += "Total " + std::to_string(count) + " Claims $" + value("MULTICLAIMTOTAL");
        else
            line = padded(line + money(value("CLAIMAMT")), kClaimIdColumn) + value("CLAIMID");
        list.lines.push_back(line);
    }
    if (show_progress) ui.progress_close();
    // The placeholder stands in the list only; the claim count was taken separately, so the status
    // still says "0 claims".
    if (list.lines.empty()) list.lines.emplace_back("No Claims Detected");
    list.status = std::to_string(claims) + (claims == 1 ? " claim" : " claims") +
                  " with a total of $" + cents_text(cents);
    return list;
}

std::string first_claim_type(const ClaimCatalogue& catalogue) {
    // Tested first because claim 0 can only be asked for when there is one. claim_list_title then
    // ends after the version and a blank.
    if (catalogue.claims().empty()) return {};
    return to_upper(catalogue.claim_fields(0)("CLAIMTYPE"));
}

std::string claim_list_title(const ClaimCatalogue& catalogue, std::string_view st01,
                             std::string_view version) {
    return "View X12 " + std::string(st01) + " Version " + std::string(version) + " " +
           first_claim_type(catalogue);
}

// Walks once through the acknowledgement and carries its state from segment to segment: AK1
// decides whether the group concerns these claims, AK2 or IK2 selects the transaction set, AK3 or
// IK3 selects and marks a row in it, and AK4, IK4 and CTX add to that row. The order of the
// segments is therefore essential. Notes go straight into `claims`, while the returned marks hold
// whether the group was found, the status text and the message.
AcknowledgementMarks mark_acknowledgement_errors(SegmentTable& claims, const SegmentTable& ack) {
    AcknowledgementMarks marks;
    std::string group;
    // Only the first GS counts; its sixth element, the group control number, is what AK102 is
    // compared with.
    for (std::size_t r = 0; r < claims.size(); ++r)
        if (claims.id(r) == "GS") {
            group = claims.element(r, 6);
            break;
        }
    std::vector<std::size_t> st_rows = rows_with_id(claims, whole_table(claims), "ST");
    // Stands in until an AK2 or IK2 names a set: the first ST, or the top of the table when there
    // is no ST.
    std::size_t st_row = st_rows.empty() ? 0 : st_rows.front();
    std::optional<std::size_t> marked;  // the row the last AK3/IK3 marked
    bool in_group = false;
    for (std::size_t r = 0; r < ack.size(); ++r) {
        std::string id = ack.id(r);
        if (id == "AK1") {
            // Decided anew at every AK1, so a file that acknowledges several groups is read only
            // where the number matches. Found, by contrast, stays true once it has been set.
            in_group = trim(ack.element(r, 2)) == trim(group);
            marks.found = marks.found || in_group;
            continue;
        }
        if (!in_group) continue;
        if (id == "AK2" || id == "IK2") {
            // The acknowledged set: the ST whose ST02 is AK202.
            st_row = st_rows.empty() ? 0 : st_rows.front();
            for (std::size_t s : st_rows)
                if (trim(claims.element(s, 2)) == trim(ack.element(r, 2))) st_row = s;
        } else if (id == "AK3" || id == "IK3") {
            // Cleared before anything can fail. If the position below is unusable, the AK4 or CTX
            // segments that follow find no marked row and are ignored, instead of landing on the
            // row of the previous error.
            marked.reset();
            long position = to_number(ack.element(r, 2));
            if (position < 1) continue;
            // Positions count from 1 with the ST itself as 1. With the ST in row 2, position 5
            // gives row 2 + 4 = 6. Values below 1 were turned away above, since the unsigned
            // result would otherwise wrap around.
            std::size_t row = st_row + static_cast<std::size_t>(position - 1);
            if (row >= claims.size()) continue;
            // Works on a copy of the row's notes and writes it back with set_notes. Starting from
            // the existing notes keeps an element error already recorded there, while the segment
            // text is replaced.
            RowNotes notes = claims.notes(row) ? *claims.notes(row) : RowNotes{};
            notes.segment = std::string(segment_syntax_error_text(ack.element(r, 4)));
            claims.set_notes(row, notes);
            marked = row;
        } else if ((id == "AK4" || id == "IK4") && marked) {
            // Can be dereferenced without a test because marked is set only after set_notes was
            // called for that row. When several AK4 or IK4 follow one segment error, the text of
            // the last one remains.
            RowNotes notes = *claims.notes(*marked);
            notes.element = std::string(element_syntax_error_text(ack.element(r, 3)));
            claims.set_notes(*marked, notes);
        } else if (id == "CTX" && marked) {
            RowNotes notes = *claims.notes(*marked);
            // Context is appended to the segment text, not stored in its place, so several CTX
            // segments line up after the error they explain.
            notes.segment += " " + ack.element(r, 1);
            claims.set_notes(*marked, notes);
        } else if (id == "AK5" || id == "IK5") {
            std::string text(acknowledgement_code_text(ack.element(r, 1)));
            std::string_view error = set_syntax_error_text(ack.element(r, 2));
            // Each set's closing segment overwrites the status, so the last set of the matching
            // group determines what is shown. The error text is added after a dash only when there
            // is one.
            marks.status = error.empty() ? text : text + " - " + std::string(error);
        }
    }
    if (!marks.found)
        marks.message = "The 997/999 for batch " + group + " was not found in this file.";
    return marks;
}

std::vector<std::string> acknowledged_claim_lines(const ClaimCatalogue& catalogue) {
    std::vector<std::string> lines;
    const SegmentTable& table = catalogue.table();
    // Gives one line per unit, named after its first claim, with the name part padded as in the
    // claim list.
    for (std::size_t u = 0; u < catalogue.units().size(); ++u) {
        FieldValue value = catalogue.fields(u, 1);
        std::string line = padded(subscriber_column(value), kAmountColumn);
        const RowNotes* notes = nullptr;
        RowSpan unit = catalogue.units()[u];
        // The loop ends at the first row of the unit that carries notes, and `last` is exclusive.
        // Errors on later rows of the same unit therefore do not influence the line.
        for (std::size_t r = unit.first; r < unit.last && !notes; ++r) notes = table.notes(r);
        // The order of the tests matters: both texts present gives a general wording without
        // details, and only then is a single segment or element text shown.
        if (!notes)
            line += "No Errors Noted ";
        else if (!notes->segment.empty() && !notes->element.empty())
            line += "Segment/Element Error ";
        else if (!notes->segment.empty())
            line += "Segment Error " + notes->segment;
        else
            line += "Element Error " + notes->element;
        lines.push_back(line);
    }
    if (lines.empty()) lines.emplace_back("No Claims Detected");
    return lines;
}

ClaimView next_claim_view(ClaimView view) {
    // Steps through the numeric values 0, 1 and 2 and returns from 2 to 0. The 3 has to grow with
    // any view added to ClaimView.
    return static_cast<ClaimView>((static_cast<int>(view) + 1) % 3);
}

std::vector<std::string> claim_screen_lines(const ClaimCatalogue& catalogue, std::size_t u,
                                            std::size_t k, ClaimView view,
                                            const ViewerSettings& settings) {
    switch (view) {
        case ClaimView::kByParty:
            // A configured screen replaces the view by party only; the views by loop and by form
            // keep their built-in layout.
            if (has_fields(settings.screen))
                return configured_screen(settings.screen, catalogue.fields(u, k));
            return party_view(catalogue, u, k);
        case ClaimView::kByLoop:
            return loop_view(catalogue, u, k);
        case ClaimView::kByForm:
            return form_view(catalogue, u, k);
    }
    // Reached only for a value outside the three cases, which then shows nothing.
    return {};
}

std::vector<std::string> unit_screen_lines(const ClaimCatalogue& catalogue, std::size_t u,
                                           ClaimView view, const ViewerSettings& settings) {
    std::size_t count = catalogue.claim_count(u);
    // A unit with a single claim shows it without the "Claim # :" line. Claim 1 is also asked for
    // when the count is 0.
    if (count <= 1) return claim_screen_lines(catalogue, u, 1, view, settings);
    std::vector<std::string> lines;
    // Numbering starts again at 1 in each unit, unlike in the report, where it runs through the
    // whole file. The blank line after each claim separates it from the next heading.
    for (std::size_t k = 1; k <= count; ++k) {
        lines.push_back("Claim # :" + std::to_string(k));
        std::vector<std::string> claim = claim_screen_lines(catalogue, u, k, view, settings);
        lines.insert(lines.end(), claim.begin(), claim.end());
        lines.emplace_back();
    }
    return lines;
}

// Builds the whole report in memory: title, for HTML the totals and links, then the claims and
// finally the raw segments. With `quiet` set, no progress window is opened and the run cannot be
// cancelled; otherwise a cancelled run gives nullopt and no partial report.
std::optional<std::vector<std::string>> claims_report_lines(const SegmentTable& table,
                                                            const ViewerSettings& settings,
                                                            ReportFormat format, bool quiet) {
    platform::Ui& ui = platform::ui();
    if (!quiet) ui.progress_open("Please Wait..", "Formatting Claims");
    ClaimCatalogue catalogue(table);
    const bool html = format == ReportFormat::kHtml;
    // Kept apart because the links stand before all claims in the finished report, while both are
    // produced in the same pass.
    std::vector<std::string> links, claims;
    long long cents = 0;
    const std::size_t units = catalogue.units().size();
    std::size_t number = 0;
    platform::ProgressSteps progress(ui, units);
    for (std::size_t u = 0; u < units; ++u) {
        for (std::size_t k = 1; k <= catalogue.claim_count(u); ++k) {
            // Counts across all units, so with two claims in the first unit the second unit begins
            // at 3. In HTML this number is also the anchor, which must be unique for the links to
            // reach the right claim.
            const std::string n = std::to_string(++number);
            if (html) {
                FieldValue value = catalogue.fields(u, k);
                // Added up for HTML only, since the plain report shows no total.
                cents += amount_cents(value("CLAIMAMT"));
                links.push_back(html_link(
                    n, "Claim " + n + " -  " +
                           full_name(value("SUBFNAME"), value("SUBMI"), value("SUBLNAME")) +
                           " - Claim ID " + value("CLAIMID") + " - Amount $" +
                           money(value("CLAIMAMT"))));
                // Must use the same n as the link above, because this is the place the link jumps
                // to.
                claims.push_back(html_part(n, "Claim # :" + n));
            } else {
                claims.push_back("Claim # :" + n);
            }
            // The report uses the view by party, and with it the configured screen when the
            // settings have one.
            std::vector<std::string> lines =
                claim_screen_lines(catalogue, u, k, ClaimView::kByParty, settings);
            claims.insert(claims.end(), lines.begin(), lines.end());
            claims.emplace_back();
        }
        // One step per finished unit, not per claim. The test of `quiet` comes first, so step is
        // not called at all in a quiet run.
        if (!quiet && !progress.step(u + 1)) return std::nullopt;
    }
    if (!quiet) ui.progress_close();
    std::vector<std::string> report;
    if (html) {
        // Count and sum can be written only now, after the loop has seen every claim, which is why
        // the head of the report is put together last.
        report = {html_top("X12 837 Claims Report."), "Claims in file=" + std::to_string(number),
                  "Total claims amount=$" + cents_text(cents),
                  html_link(kSegmentDataAnchor, "[Segment Data]")};
        report.insert(report.end(), links.begin(), links.end());
    } else {
        report = {"X12 837 Claims Report."};
    }
    report.insert(report.end(), claims.begin(), claims.end());
    // Plain text gets the segments without a heading; in HTML this part is the target of the
    // "[Segment Data]" link at the top, so both must name the same anchor.
    if (html) report.push_back(html_part(kSegmentDataAnchor, "Segment Data"));
    std::vector<std::string> segments = data_segment_lines(table);
    report.insert(report.end(), segments.begin(), segments.end());
    return report;
}

}  // namespace zk::viewer
