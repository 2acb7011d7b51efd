// The remittance, claim status, eligibility, review and enrolment templates.
#include <iterator>
#include <string>

#include "mapgen/template_writer.h"
#include "x12/adjudication_names.h"

namespace zk::mapgen_internal {

namespace {

void write_service_lines(MapWriter& out, std::span<const FieldRow> rows, int count,
                         std::string_view anchor) {
    for (int n = 1; n <= count; ++n) out.line_rows(rows, n, LineSuffix::kTwoDigits, anchor);
}

// ---- 835 ----------------------------------------------------------------------

constexpr FieldRow k835ClaimPayment[] = {
    {"CLAIMTOTALCHARGE", 16, "CLP", "", 0, 3, 0, "CLAIMID"},
    {"CLAIMTOTALPAID", 16, "CLP", "", 0, 4, 0, "CLAIMID"},
    {"PATIENTRESPONSIBILITY", 16, "CLP", "", 0, 5, 0, "CLAIMID"},
    {"FILINGINDICATO", 16, "CLP", "", 0, 6, 0, "CLAIMID"},
    {"PAYERCLAIMCODE", 16, "CLP", "", 0, 7, 0, "CLAIMID"},
    {"CLAIMFREQ", 16, "CLP", "", 0, 8, 0, "CLAIMID"},
    {"CLAIMFREQCODE", 16, "CLP", "", 0, 9, 0, "CLAIMID"},
};

// Columns are name, width, segment, qualifier, qualifier position, element, subelement and
// condition. The qualifier position counts the segment name as 1, while the element counts from
// the first value after it: REF, EA, 2, 2 looks for EA in REF01 and reads REF02. N3 and N4 have no
// qualifier, so the payer's address rows are tied to PAYERNAME instead. write_835_out_mapping
// filters this table by segment, so a REF or AMT row added here also gets an outgoing line.
constexpr FieldRow k835ClaimMiddle[] = {
    {"INTERSTAMT", 16, "AMT", "I", 2, 2, 0, "CLAIMID"},
    {"CLMDATEREC", 16, "DTM", "050", 2, 2, 0, "CLAIMID"},
    {"CLMEXPDATE", 16, "DTM", "036", 2, 2, 0, "CLAIMID"},
    {"CLMSTATESTART", 16, "DTM", "232", 2, 2, 0, "CLAIMID"},
    {"CLMSTATEEND", 16, "DTM", "233", 2, 2, 0, "CLAIMID"},
    {"XOVERCARRIER", 16, "NM1", "TT", 2, 3, 0, "CLAIMID"},
    {"PAYERNAME", 16, "N1", "PR", 2, 2, 0, "", 0, 1},
    {"PAYERADDRESS1", 16, "N3", "", 0, 1, 0, "PAYERNAME", 0, 1},
    {"PAYERADDRESS2", 16, "N3", "", 0, 2, 0, "PAYERNAME", 0, 1},
    {"PAYERCITY", 16, "N4", "", 0, 1, 0, "PAYERNAME", 0, 1},
    {"PAYERSTATE", 16, "N4", "", 0, 2, 0, "PAYERNAME", 0, 1},
    {"PAYERZIP", 16, "N4", "", 0, 3, 0, "PAYERNAME", 0, 1},
    {"PAYEEID", 16, "N1", "PE", 2, 4, 0, "", 0, 1},
    {"PAYEEADIDQUAL", 16, "N1", "PE", 2, 3, 0, "", 0, 1},
    {"PAYEENAME", 16, "N1", "PE", 2, 2, 0, "", 0, 1},
    {"SERVICEPROVIDERNAME", 16, "NM1", "82", 2, 3, 0, "CLAIMID"},
    {"SERVICEPROVIDERID", 16, "NM1", "82", 2, 9, 0, "CLAIMID"},
    {"MEDICALRECORDIDNUMBER", 16, "REF", "EA", 2, 2, 0, "CLAIMID"},
    {"GROUPPOLICYNUMBER", 16, "REF", "IL", 2, 2, 0, "CLAIMID"},
    {"MEMBERIDNUMBER", 16, "REF", "1W", 2, 2, 0, "CLAIMID"},
    {"REPRICECLAIMREFNUMBER", 16, "REF", "9A", 2, 2, 0, "CLAIMID"},
    {"ADJREPRICECLAIMREFNUMBER", 16, "REF", "9C", 2, 2, 0, "CLAIMID"},
    {"EMPLOYEEIDNUMBER", 16, "REF", "A6", 2, 2, 0, "CLAIMID"},
    {"AUTHORIZATIONNUMBER", 16, "REF", "BB", 2, 2, 0, "CLAIMID"},
    {"CLASSCONTRACTCODE", 16, "REF", "CE", 2, 2, 0, "CLAIMID"},
    {"ORIGINALREFNUMBER", 16, "REF", "FB", 2, 2, 0, "CLAIMID"},
    {"PRIORAUTHORIZATIONMUMBER", 16, "REF", "G1", 2, 2, 0, "CLAIMID"},
    {"BENEFITIDNUMBER", 16, "REF", "G3", 2, 2, 0, "CLAIMID"},
    {"INSURANCEPOLICYNUMBER", 16, "REF", "IG", 2, 2, 0, "CLAIMID"},
    {"SSN", 16, "REF", "SY", 2, 2, 0, "CLAIMID"},
};

// Used twice: write_835 turns the rows into field lines and write_835_out_mapping turns them into
// outgoing REF lines. The second use keeps only rows whose segment is REF and expects the value in
// element 2.
constexpr FieldRow k835RenderingIds[] = {
    {"RENPROVBLUECROSSID", 16, "REF", "1A", 2, 2, 0, "CLAIMID"},
    {"RENPROVBLUESHIELDID", 16, "REF", "1B", 2, 2, 0, "CLAIMID"},
    {"RENPROVMEDICAREID", 16, "REF", "1C", 2, 2, 0, "CLAIMID"},
    {"RENPROVMEDICAIDID", 16, "REF", "1D", 2, 2, 0, "CLAIMID"},
    {"RENPROVUPINID", 16, "REF", "1G", 2, 2, 0, "CLAIMID"},
    {"RENPROVCHAMUSID", 16, "REF", "1H", 2, 2, 0, "CLAIMID"},
    {"RENPROVFACILITYID", 16, "REF", "1J", 2, 2, 0, "CLAIMID"},
    {"RENPROVNPIID", 16, "REF", "HPI", 2, 2, 0, "CLAIMID"},
    {"RENPROVTAXID", 16, "REF", "TJ", 2, 2, 0, "CLAIMID"},
};

// Each code serves as both the REF qualifier and the tail of the field name: CA gives
// CLAIMSUPPLEMENTALCA, read from a REF whose first element is CA. Field lines and outgoing lines
// both loop over this list, so the two sides stay matched.
constexpr std::string_view kSupplementalCodes[] = {"CA", "CD", "LA", "LE", "NA", "NE", "NR", "OU",
                                                   "PS", "VS", "ZK", "ZL", "ZM", "ZN", "ZO"};

// One service line's fields, without line number or condition; line_rows receives both from
// write_835. The procedure code and its modifiers are subelements 2 to 5 of SVC01, because
// subelement 1 holds the code's qualifier, which the outgoing SVC line writes as the fixed HC. The
// REF and AMT rows are also reused for the outgoing level 3 lines.
constexpr FieldRow k835Line[] = {
    {"PROCEDURE", 16, "SVC", "", 0, 1, 2},
    {"PROCEDUREMODA", 16, "SVC", "", 0, 1, 3},
    {"PROCEDUREMODB", 16, "SVC", "", 0, 1, 4},
    {"PROCEDUREMODC", 16, "SVC", "", 0, 1, 5},
    {"PROCBILLEDAMT", 16, "SVC", "", 0, 2},
    {"PROCPAYAMT", 16, "SVC", "", 0, 3},
    {"PROCREVENUECODE", 16, "SVC", "", 0, 4},
    {"DATEOFSERVICE", 16, "DTM", "472", 2, 2},
    {"PROCUNITSPAID", 16, "SVC", "", 0, 5},
    {"PROCUNITS", 16, "SVC", "", 0, 7},
    {"PROCALLOWEDAMT", 16, "AMT", "B6", 2, 2},
    {"PROCPERDAYLIMITAMT", 16, "AMT", "DY", 2, 2},
    {"PROCDEDUCTIONAMT", 16, "AMT", "KH", 2, 2},
    {"PROCNETBILLEDAMT", 16, "AMT", "NE", 2, 2},
    {"PROCTAXAMT", 16, "AMT", "T", 2, 2},
    {"PROCTOTALBEFORETAXESAMT", 16, "AMT", "T2", 2, 2},
    {"SERVICEDATEFROM", 16, "DTM", "150", 2, 2},
    {"SERVICEDATETO", 16, "DTM", "151", 2, 2},
    {"PROCPRIORAUTHNUMBER", 16, "REF", "G1", 2, 2},
    {"PROCCTLNUMBER", 16, "REF", "6R", 2, 2},
    {"PROCREMARKCODE", 16, "LQ", "", 0, 1},
    {"PROCREMARK", 16, "LQ", "", 0, 2},
};

// No row names a condition, so these payment values do not depend on CLAIMID although write_835
// writes them after the claim fields. The BPR rows run through elements 1 to 16 without a gap, and
// the outgoing BPR line lists the same names in the same order; a change on one side has to be
// made on the other.
constexpr FieldRow k835Header[] = {
    {"TRANSACTIONHANDLINGCODE", 16, "BPR", "", 0, 1, 0, "", 0, 1},
    {"TRANSACTIONAMOUNT", 16, "BPR", "", 0, 2, 0, "", 0, 1},
    {"TRANSACTIONDC", 16, "BPR", "", 0, 3, 0, "", 0, 1},
    {"TRANSACTIONPAYMENTMETHOD", 16, "BPR", "", 0, 4, 0, "", 0, 1},
    {"TRANSACTIONPAYMENTFORMAT", 16, "BPR", "", 0, 5, 0, "", 0, 1},
    {"TRANSACTIONIDNQ", 16, "BPR", "", 0, 6, 0, "", 0, 1},
    {"TRANSACTIONIDN", 16, "BPR", "", 0, 7, 0, "", 0, 1},
    {"TRANSACTIONACCOUNTNQ", 16, "BPR", "", 0, 8, 0, "", 0, 1},
    {"TRANSACTIONACCOUNTNUM", 16, "BPR", "", 0, 9, 0, "", 0, 1},
    {"TRANSACTIONORIGINATINGCID", 16, "BPR", "", 0, 10, 0, "", 0, 1},
    {"TRANSACTIONORIGINATINGSCID", 16, "BPR", "", 0, 11, 0, "", 0, 1},
    {"TRANSACTIONDFIQ", 16, "BPR", "", 0, 12, 0, "", 0, 1},
    {"TRANSACTIONDFINUM", 16, "BPR", "", 0, 13, 0, "", 0, 1},
    {"TRANSACTIONDEPOSITACCOUNTQ", 16, "BPR", "", 0, 14, 0, "", 0, 1},
    {"TRANSACTIONDEPOSITACCOUNTNUM", 16, "BPR", "", 0, 15, 0, "", 0, 1},
    {"TRANSACTIONDATE", 16, "BPR", "", 0, 16, 0, "", 0, 1},
    {"TRACETYPE", 16, "TRN", "", 0, 1, 0, "", 0, 1},
    {"TRACEREFID", 16, "TRN", "", 0, 2, 0, "", 0, 1},
    {"TRACEOCID", 16, "TRN", "", 0, 3, 0, "", 0, 1},
    {"TRACESUPOCID", 16, "TRN", "", 0, 4, 0, "", 0, 1},
    {"PRODDATE", 16, "DTM", "405", 2, 2, 0, "", 0, 1},
    {"PAYERTECHCONTACT", 32, "PER", "BL", 2, 2, 0, "", 0, 1},
    {"PAYERTECHCONTACTQUAL", 2, "PER", "BL", 2, 3, 0, "", 0, 1},
    {"PAYERTECHCONTACTNUMBER", 32, "PER", "BL", 2, 4, 0, "", 0, 1},
    {"RECEIVERID", 16, "REF", "EV", 2, 2, 0, "", 0, 1},
};

// A 835 entity: every member 16 wide and anchored on the claim.
void write_835_entity(MapWriter& out, std::string_view prefix, std::string_view qualifier) {
    Entity e;
    e.prefix = prefix;
    e.qualifier = qualifier;
    // Member names are parted by spaces and joined to the prefix. SUB gives SUBID, SUBLNAME,
    // SUBFNAME and SUBMI, which are the names the outgoing NM1 lines refer to.
    e.members = "ID LNAME FNAME MI";
    e.id_condition = "CLAIMID";
    e.name_condition = "CLAIMID";
    e.width = 16;
    out.entity(e);
}

// CAS adjustments: code, amount and quantity of the six triples of a group.
void write_adjustments(MapWriter& out, std::string_view group, const std::string& name_tail,
                       std::string_view prefix, int service_line) {
    constexpr std::string_view kParts[] = {"CODE", "AMT", "QTY"};
    // A CAS segment holds its group code in element 1 and then up to six triples of reason, amount
    // and quantity, so each call writes 18 fields.
    for (int k = 1; k <= 6; ++k) {
        for (int part = 0; part < 3; ++part) {
            FieldLine f;
            f.name = std::string(prefix) + std::string(kParts[part]) + std::to_string(k) +
                     std::string(group) + name_tail;
            f.width = 16;
            f.segment = "CAS";
            f.qualifier = group;
            // Position 2 is CAS01, the group code, so a CAS of another group does not fill these
            // fields.
            f.qualifier_position = 2;
            // Triple k starts at element 2 + 3(k - 1): the first covers 2, 3 and 4, and the sixth
            // covers 17, 18 and 19. For the second amount, k = 2 and part = 1 give element 6.
            f.element = 2 + 3 * (k - 1) + part;
            f.condition = "CLAIMID";
            // Zero stands for the claim level here, since service lines are numbered from 1; the
            // toggle below depends on that.
            f.service_line = service_line;
            // Claim adjustments come before the first service line.
            if (service_line == 0) f.toggle_off = "PROCEDURE01";
            out.field(f);
        }
    }
}

void write_provider_adjustments(MapWriter& out, int count) {
    // Each round describes one PLB segment, picked by its occurrence, and its number ends the
    // field names: PROVADJPERIOD2 is element 2 of the second PLB. One FieldLine is reused within
    // the round, so a value set for one field stays in force until it is changed.
    for (int m = 1; m <= count; ++m) {
        const std::string n = std::to_string(m);
        FieldLine f;
        f.width = 16;
        f.segment = "PLB";
        f.occurrence = m;
        f.name = "PROVADJREFID" + n;
        f.element = 1;
        out.field(f);
        f.name = "PROVADJPERIOD" + n;
        f.element = 2;
        out.field(f);
        // Six pairs follow the two leading elements. Letter A uses elements 3 and 4, B uses 5 and
        // 6, and F uses 13 and 14. The first element of a pair is a composite of reason code and
        // identifier, and the second is the amount.
        for (int letter = 0; letter < 6; ++letter) {
            const std::string l(1, static_cast<char>('A' + letter));
            const int element = 3 + 2 * letter;
            f.name = "PROVADJREASONCODE" + l + n;
            f.element = element;
            f.subelement = 1;
            out.field(f);
            f.name = "PROVADJREASONID" + l + n;
            f.subelement = 2;
            out.field(f);
            f.name = "PROVADJAMT" + l + n;
            f.element = element + 1;
            // The amount is a plain element, so the subelement left over from the reason
            // identifier must be cleared first.
            f.subelement = 0;
            out.field(f);
        }
    }
}

// ---- 277 ----------------------------------------------------------------------

constexpr FieldRow k277Status[] = {
    {"DATEOFSERVICE", 17, "DTP", "472", 2, 3, 0, "HLCTL"},
    {"CLAIMPERIODDATESTART", 17, "DTP", "232", 2, 3, 0, "HLCTL"},
    {"DATERECEIVED", 17, "DTP", "050", 2, 3, 0, "HLCTL"},
    {"CLAIMCATCODE", 3, "STC", "", 0, 1, 1, "HLCTL"},
    {"CLAIMSTATUSCODE", 3, "STC", "", 0, 1, 2, "HLCTL"},
    {"CLAIMENTITYIDCODE", 3, "STC", "", 0, 1, 3, "HLCTL"},
    {"CLAIMSTAUSDATE", 8, "STC", "", 0, 2, 0, "HLCTL"},
    {"CLAIMSTAUSACTCODE", 2, "STC", "", 0, 3, 0, "HLCTL"},
    {"CLAIMTOTALAMOUNT", 20, "STC", "", 0, 4, 0, "HLCTL"},
    {"CLAIMPAYMENTAMOUNT", 20, "STC", "", 0, 5, 0, "HLCTL"},
    {"CLAIMAJUDDATE", 8, "STC", "", 0, 6, 0, "HLCTL"},
    {"CLAIMPAYMENTMETHODCODE", 3, "STC", "", 0, 7, 0, "HLCTL"},
    {"CLAIMCHECKDATE", 8, "STC", "", 0, 8, 0, "HLCTL"},
    {"CLAIMCHECKNUMBER", 16, "STC", "", 0, 9, 0, "HLCTL"},
};

// The service code is subelement 2 of SVC01; the other rows read whole elements. Conditions are
// absent because write_service_lines supplies the anchor.
constexpr FieldRow k277Line[] = {
    {"SERVICELINEREVENUECODE", 10, "SVC", "", 0, 4},
    {"SERVICELINEPAYAMT", 20, "SVC", "", 0, 3},
    {"SERVICELINEAMT", 20, "SVC", "", 0, 2},
    {"SERVICELINECODE", 10, "SVC", "", 0, 1, 2},
};

// Trace and references of the subscriber or patient of a 277.
void write_277_references(MapWriter& out, const std::string& prefix, const std::string& anchor) {
    // A compact row for fields whose names are completed by the caller's prefix. With SUB the
    // first one becomes SUBTRACETYPE and with PAT it becomes PATTRACETYPE, so the two blocks do
    // not clash.
    struct Item {
        std::string_view suffix;
        std::string_view segment;
        std::string_view qualifier;
        int element;
    };
    constexpr Item kItems[] = {
        {"TRACETYPE", "TRN", "", 1},      {"TRACENUMBER", "TRN", "", 2},
        {"PAYERCLAIMID", "REF", "1K", 2}, {"BILLTYPEID", "REF", "BLT", 2},
        {"MRNO", "REF", "EA", 2},         {"ACCTNO", "REF", "EJ", 2},
    };
    for (const Item& item : kItems) {
        FieldLine f;
        f.name = prefix + std::string(item.suffix);
        // Only the trace type, TRN element 1, is a short code and gets width 2. The trace number
        // and the REF values get 30.
        f.width = item.segment == "TRN" && item.element == 1 ? 2 : 30;
        f.segment = item.segment;
        f.qualifier = item.qualifier;
        // TRN is taken without a qualifier, so its position must be 0 as well; the REF items are
        // told apart by their first element, position 2.
        f.qualifier_position = item.qualifier.empty() ? 0 : 2;
        f.element = item.element;
        f.condition = anchor;
        out.field(f);
    }
}

// The payer of the claim status and review templates: the information source
// at the head of its group, kept for the group.
void write_group_payer(MapWriter& out) {
    Entity payer;
    payer.prefix = "PAYER";
    payer.qualifier = "PR";
    payer.members = "ID NAME ADDR1 ADDR2 CITY ST ZIP";
    payer.level = 2;
    out.entity(payer);
}

// The patient of the claim status and review templates.
void write_patient(MapWriter& out, std::string_view members, int level = 0) {
    Entity pat;
    pat.prefix = "PAT";
    pat.qualifier = "QC";
    pat.members = members;
    // Identifier and name wait for SUBID, while address and demographic members wait for PATLNAME.
    // Details are therefore tied to a patient who was actually found, not just to the subscriber.
    // This is why callers write the subscriber block before this one.
    pat.id_condition = "SUBID";
    pat.name_condition = "SUBID";
    pat.detail_condition = "PATLNAME";
    pat.level = level;
    out.entity(pat);
}

// A member written as NAME=FIELD gives the full field name itself instead of having it formed from
// prefix and member. Here the two address lines use that form, and the rest become PATID, PATLNAME
// and so on.
constexpr std::string_view kPatientMembers =
    "ID LNAME FNAME MI ADDR1=PATADDR1SUBADDR1 ADDR2=PATADDR2SUBADDR2 CITY ST ZIP SEX MSTAT DOB";

// The level code of the subscriber's HL, which the 271 and 277 anchor on.
constexpr FieldRow kSubscriberLevelCode[] = {{"HLCTL", 2, "HL", "22", 4, 3}};

// ---- 270 and 271 -----------------------------------------------------------------

constexpr FieldRow k270Line[] = {
    {"BENEFIT", 2, "EB", "", 0, 1},     {"COVERAGELEVEL", 3, "EB", "", 0, 2},
    {"SERVICETYPE", 2, "EB", "", 0, 3}, {"DESCRIPTION", 50, "EB", "", 0, 5},
    {"TIMEPERIOD", 2, "EB", "", 0, 6},  {"AMOUNT", 20, "EB", "", 0, 7},
};

// Covers EB elements 1 to 10 without a gap. It differs from the 270 table by reading element 4 as
// well, and it calls element 5 PLANDESC rather than DESCRIPTION, so the two tables cannot be
// exchanged without renaming map fields.
constexpr FieldRow k271Line[] = {
    {"BENEFIT", 2, "EB", "", 0, 1},     {"COVERAGELEVEL", 3, "EB", "", 0, 2},
    {"SERVICETYPE", 2, "EB", "", 0, 3}, {"INSURANCETYPE", 3, "EB", "", 0, 4},
    {"PLANDESC", 50, "EB", "", 0, 5},   {"TIMEPERIOD", 2, "EB", "", 0, 6},
    {"AMOUNT", 20, "EB", "", 0, 7},     {"PERCENT", 10, "EB", "", 0, 8},
    {"QTYQUAL", 2, "EB", "", 0, 9},     {"QUANTITY", 15, "EB", "", 0, 10},
};

// Kept apart from k271Line because write_271 writes these with the plain line suffix, while the EB
// fields take the two-digit one.
constexpr FieldRow k271LineReferences[] = {
    {"PLANNUMBER", 30, "REF", "18", 2, 2},
    {"GROUPNUMBER", 30, "REF", "6P", 2, 2},
};

// The dependent of the eligibility templates.
void write_dependent(MapWriter& out, std::string_view qualifier) {
    // The relation comes from INS02, outside the entity's own segments, so it needs a row of its
    // own. Its condition is DEPLNAME, which is why it is written after the entity that defines
    // that field.
    constexpr FieldRow kRelation[] = {{"DEPREL", 2, "INS", "", 0, 2, 0, "DEPLNAME"}};
    Entity dep;
    dep.prefix = "DEP";
    dep.qualifier = qualifier;
    dep.members =
        "ID FNAME LNAME MI ADDR1=DEPADDR1SUBADDR1 ADDR2=DEPADDR2SUBADDR2 CITY ST ZIP SEX MSTAT "
        "DOB";
    // The dependent follows the patient's pattern: identifier and name hang on SUBID, the details
    // on DEPLNAME. The qualifier comes from the caller, QC for the 270 and 03 for the 271.
    dep.id_condition = "SUBID";
    dep.name_condition = "SUBID";
    dep.detail_condition = "DEPLNAME";
    dep.level = kPatientLoop;
    out.entity(dep);
    out.rows(kRelation, kPatientLoop);
}

// The first four rows have no qualifier and take the NM1 as it comes. The later rows wait for
// INFOSOURCEENITITYCODE and sort the same data by kind. Names are chosen by the entity code at
// position 2, so PR fills PAYERNAME from element 3. Identifiers are chosen by the code at position
// 9, which is NM108, so PI fills PAYERID from NM109.
constexpr FieldRow k271Source[] = {
    {"INFOSOURCEENITITYCODE", 3, "NM1", "", 0, 1, 0, "", 0, 2},
    {"INFOSOURCENAME", 32, "NM1", "", 0, 3, 0, "", 0, 2},
    {"INFOSOURCEIDCODE", 2, "NM1", "", 0, 8, 0, "", 0, 2},
    {"INFOSOURCEID", 16, "NM1", "", 0, 9, 0, "", 0, 2},
    {"TPANAME", 32, "NM1", "2B", 2, 3, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"EMPLOYERNAME", 32, "NM1", "36", 2, 3, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"GATEWAYPROVNAME", 32, "NM1", "GP", 2, 3, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"PLANSPONSORNAME", 32, "NM1", "P5", 2, 3, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"PAYERNAME", 32, "NM1", "PR", 2, 3, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"EMPLOYERID", 16, "NM1", "24", 9, 9, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"ETIN", 16, "NM1", "46", 9, 9, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"TAXID", 16, "NM1", "FI", 9, 9, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"NAIC", 16, "NM1", "NI", 9, 9, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"PAYERID", 16, "NM1", "PI", 9, 9, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"HCFAPLANID", 16, "NM1", "XV", 9, 9, 0, "INFOSOURCEENITITYCODE", 0, 2},
    {"HCFAPROVID", 16, "NM1", "XX", 9, 9, 0, "INFOSOURCEENITITYCODE", 0, 2},
};

// The information receiver: the NM1 right after an HL of level 21.
constexpr FieldRow k271Receiver[] = {
    {"INFORECEIVERENITITYCODE", 3, "NM1", "", 0, 1, 0, "INFOSOURCEENITITYCODE", 0, 2, "HL", "21",
     4},
    {"INFORECEIVERNAME", 32, "NM1", "", 0, 3, 0, "INFOSOURCEENITITYCODE", 0, 2, "HL", "21", 4},
    {"INFORECEIVERIDCODE", 2, "NM1", "", 0, 8, 0, "INFOSOURCEENITITYCODE", 0, 2, "HL", "21", 4},
    {"INFORECEIVERID", 16, "NM1", "", 0, 9, 0, "INFOSOURCEENITITYCODE", 0, 2, "HL", "21", 4},
    {"INFORECEIVERCONTACT", 32, "PER", "", 0, 2, 0, "INFORECEIVERENITITYCODE", 0, 2, "HL", "21", 4},
    {"INFORECEIVERCONTACTTYPE", 2, "PER", "", 0, 3, 0, "INFORECEIVERENITITYCODE", 0, 2, "HL", "21",
     4},
    {"INFORECEIVERCONTACTNUMBER", 16, "PER", "", 0, 4, 0, "INFORECEIVERENITITYCODE", 0, 2, "HL",
     "21", 4},
    {"TPARECEIVERNAME", 32, "NM1", "2B", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"EMPLOYERRECEIVERNAME", 32, "NM1", "36", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"HOPITALNAME", 32, "NM1", "80", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"FACILITYNAME", 32, "NM1", "FA", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"GATEWAYPROVRECEIVERNAME", 32, "NM1", "GP", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"PLANSPONSORRECEIVERNAME", 32, "NM1", "P5", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"PAYERRECEIVERNAME", 32, "NM1", "PR", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"EIN", 16, "NM1", "24", 9, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"SSN", 16, "NM1", "34", 9, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"FEDTAXID", 16, "NM1", "FI", 9, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"RECEIVEPAYERID", 16, "NM1", "PI", 9, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"PHARMACYPRONUM", 16, "NM1", "PP", 9, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"SERVICEPROVNUM", 16, "NM1", "SV", 9, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"HCFARECEIVERPROVID", 16, "NM1", "XX", 9, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"PROVIDERLNAME", 32, "NM1", "1P", 2, 3, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"PROVIDERFNAME", 32, "NM1", "1P", 2, 4, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"PROVIDERPLANNETWORKID", 30, "REF", "N5", 2, 2, 0, "INFORECEIVERENITITYCODE", 0, 2},
    {"PROVIDERID", 16, "NM1", "1P", 2, 9, 0, "INFORECEIVERENITITYCODE", 0, 2},
};

// The first trace of the record, a later one after the subscriber's name, and
// the one that follows a dependent's HL.
constexpr FieldRow k271Traces[] = {
    {"TRACETYPE", 2, "TRN", "", 0, 1},
    {"REFTRACENUMBER", 30, "TRN", "", 0, 2},
    {"REFTRACEORIGINCOID", 10, "TRN", "", 0, 3},
    {"REFTRACEADDID", 30, "TRN", "", 0, 4},
    {"SUBTRACENUMBER", 30, "TRN", "", 0, 2, 0, "SUBID"},
    {"SUBTRACEORIGINCOID", 10, "TRN", "", 0, 3, 0, "SUBID"},
    {"SUBTRACEADDID", 30, "TRN", "", 0, 4, 0, "SUBID"},
};

// The last three columns ask for a preceding HL with 23 at position 4, which is HL03. Without them
// a dependent's trace could not be told from a subscriber's, since TRN itself carries no qualifier
// for whose trace it is.
constexpr FieldRow k271DependentTraces[] = {
    {"DEPTRACETYPE", 2, "TRN", "", 0, 1, 0, "HLCTL", 0, 0, "HL", "23", 4},
    {"DEPTRACENUMBER", 30, "TRN", "", 0, 2, 0, "HLCTL", 0, 0, "HL", "23", 4},
    {"DEPTRACEORIGINCOID", 10, "TRN", "", 0, 3, 0, "HLCTL", 0, 0, "HL", "23", 4},
    {"DEPTRACEADDID", 30, "TRN", "", 0, 4, 0, "HLCTL", 0, 0, "HL", "23", 4},
};

// A field name and the code expected in DTP01. The segment, the value's element and the condition
// are the same throughout a table, so the loops that read these rows add them.
struct DateRow {
    std::string_view name;
    std::string_view qualifier;
};

// Names are complete here, unlike the date table in write_834_member, whose entries still need a
// prefix. Codes such as 307, 356 and 472 also occur in the dependent's table, so the qualifier
// alone does not say whose date it is; the anchor and loop passed to write_dates keep the two
// apart.
constexpr DateRow k271SubscriberDates[] = {
    {"SUBISSUEDATE", "102"},
    {"SUBEFFECTIVEDATE", "152"},
    {"SUBPLANDATE", "291"},
    {"SUBCOBRABEGINDATE", "340"},
    {"SUBCOBRAENDDATE", "341"},
    {"SUBPREMIUMPAIDBEGINDATE", "342"},
    {"SUBPREMIEMPAIDENDDATE", "343"},
    {"SUBPLANBEGINDATE", "346"},
    {"SUBPLANENDDATE", "347"},
    {"SUBEROLLMENTDATE", "382"},
    {"SUBDEATHDATE", "442"},
    {"SUBCERTDATE", "458"},
    {"SUBPOLICYEFFECTIVEDATE", "539"},
    {"SUBPOLICYEXPIRATIONDATE", "540"},
    {"SUBELIGIBILITYDATE", "307"},
    {"SUBADMISSIONDATE", "435"},
    {"SUBSERVICEDATE", "472"},
    {"SUBADDEDDATE", "318"},
    {"SUBELIGIBILITYBEGINDATE", "356"},
    {"SUBELIGABILITYENDDATE", "357"},
    {"SUBLASTUPDATEDATE", "636"},
    {"SUBSTATUSDATE", "771"},
};

// Written with DEPLNAME as anchor and in the patient loop, so that a code shared with the
// subscriber's table, such as 435, lands in the DEP field only for a dependent.
constexpr DateRow k271DependentDates[] = {
    {"DEPELIGIBILITYDATE", "307"},
    {"DEPADMISSIONDATE", "435"},
    {"DEPSERVICEDATE", "472"},
    {"DEPPERIODSTARTDATE", "196"},
    {"DEPPERIODENDDATE", "197"},
    {"DEPCOMPLETIONDATE", "198"},
    {"DEPCOBDATE", "290"},
    {"DEPBENEFITDATE", "292"},
    {"DEPLASVISITDATE", "304"},
    {"DEPADDEDDATE", "318"},
    {"DEPBENEFITBEGINDATE", "348"},
    {"DEPBENEFITENDDATE", "349"},
    {"DEPELIGIBILITYBEGINDATE", "356"},
    {"DEPELIGABILITYENDDATE", "357"},
    {"DEPLASTUPDATEDATE", "636"},
    {"DEPSTATUSDATE", "771"},
};

// The value is read from element 3 because a DTP carries its code in element 1 and the date format
// in element 2. The width belongs to the caller: the 271 passes 32, which leaves room for a date
// range as well as a single date.
void write_dates(MapWriter& out, std::span<const DateRow> dates, std::string_view anchor, int width,
                 int level) {
    for (const DateRow& d : dates) {
        FieldLine f;
        f.name = d.name;
        f.width = width;
        f.segment = "DTP";
        f.qualifier = d.qualifier;
        f.qualifier_position = 2;
        f.element = 3;
        f.condition = anchor;
        f.level = level;
        out.field(f);
    }
}

// A related entity of a 271 benefit line: its name, address and contact.
void write_271_line_entity(MapWriter& out, std::string_view prefix, std::string_view qualifier,
                           int n) {
    Entity e;
    e.prefix = prefix;
    e.qualifier = qualifier;
    const std::string p(prefix);
    // The two address names are spelled out with the prefix, giving PCPADDR1SUBADDR1 for PCP. The
    // joined text is kept in a named local, so it outlives the out.entity call even if Entity
    // holds only a view of it.
    const std::string members = "ID LNAME FNAME MI ADDR1=" + p + "ADDR1SUBADDR1 ADDR2=" + p +
                                "ADDR2SUBADDR2 CITY ST ZIP CONTACT CONTACTNUMBER";
    e.members = members;
    e.id_condition = "SUBID";
    e.name_condition = "SUBID";
    // The line number goes in twice: as the end of the field names, so that lines do not overwrite
    // each other's entity, and as the service line the entity belongs to.
    e.suffix = std::to_string(n);
    e.service_line = n;
    out.entity(e);
}

// ---- 834 ------------------------------------------------------------------------

constexpr FieldRow k834Header[] = {
    {"TRANSACTIONSETCODE", 2, "BGN", "", 0, 1, 0, "", 0, 1},
    {"TRANSACTIONSETREFNUM", 30, "BGN", "", 0, 2, 0, "", 0, 1},
    {"TRANSACTIONDATE", 8, "BGN", "", 0, 3, 0, "", 0, 1},
    {"TRANSACTIONTIME", 8, "BGN", "", 0, 4, 0, "", 0, 1},
    {"TRANSACTIONSETIDCODE", 30, "BGN", "", 0, 6, 0, "", 0, 1},
    {"TRANSACTIONACTIONCODE", 2, "BGN", "", 0, 8, 0, "", 0, 1},
    {"MASTERPOLICYNUMBER", 30, "REF", "38", 2, 2, 0, "", 0, 1},
    {"EFFECTIVEDATE", 10, "DTP", "007", 2, 3, 0, "", 0, 1},
    {"MAINTEFFECTIVEDATE", 10, "DTP", "303", 2, 3, 0, "", 0, 1},
    {"RENEWEFFECTIVEDATE", 10, "DTP", "382", 2, 3, 0, "", 0, 1},
    {"QUANTITYCONTROLQUALIFIER", 2, "QTY", "", 0, 1, 0, "", 0, 1},
    {"QUANTITYCONTROLAMOUNT", 16, "QTY", "", 0, 2, 0, "", 0, 1},
    {"PLANSPOSORNAME", 32, "N1", "P5", 2, 2, 0, "", 0, 1},
    {"PLANSPOSORID", 16, "N1", "P5", 2, 4, 0, "", 0, 1},
    {"INSURERNAME", 32, "N1", "IN", 2, 2, 0, "", 0, 1},
    {"INSURERID", 16, "N1", "IN", 2, 4, 0, "", 0, 1},
    {"TPANAME", 32, "N1", "TV", 2, 2, 0, "", 0, 1},
    {"TPAID", 16, "N1", "TV", 2, 4, 0, "", 0, 1},
};

// One member block of the 834 (prefix SUB: the subscriber, qualified by INS01
// Y; prefix MEM: any member).
void write_834_member(MapWriter& out, const std::string& prefix) {
    const bool mem = prefix == "MEM";
    // The IND field, INS element 1, is the anchor of the block. It is written first, and the rest
    // of the block's fields name it as their condition: SUBIND for the subscriber, MEMIND for the
    // member.
    const std::string anchor = prefix + "IND";
    auto name = [&prefix](std::string_view suffix) { return prefix + std::string(suffix); };
    FieldLine ind;
    ind.name = anchor;
    ind.width = 1;
    ind.segment = "INS";
    // The subscriber's block accepts only an INS with Y in its first element. The member block
    // sets no qualifier, so it also accepts the subscriber's INS.
    if (!mem) {
        ind.qualifier = "Y";
        ind.qualifier_position = 2;
    }
    ind.element = 1;
    out.field(ind);

    constexpr std::string_view kIns[] = {
        "RELATIONCODE",     "INSMAINTTYPECODE",      "INSREASONCODE",  "BENSTAT",
        "MEDICAREPLANCODE", "ELIGIBILITYREASONCODE", "COBRAQUALEVENT", "EMPLSTATCODE",
        "STUDENTSTATCODE",  "HANDICAPIND",           "DATEOFDEATH",    "CONFIDENTCODE",
    };
    // The order of kIns is the element order: index 0, RELATIONCODE, is read from element 2, since
    // element 1 is already the IND field. A name inserted in the middle would move each one after
    // it to the next element, and the bound of 12 has to follow the array's length.
    for (int i = 0; i < 12; ++i) {
        FieldLine f;
        f.name = name(kIns[i]);
        // The one date in the list needs 10 characters; the others are short codes.
        f.width = kIns[i] == "DATEOFDEATH" ? 10 : 3;
        f.segment = "INS";
        f.element = i + 2;
        f.condition = anchor;
        out.field(f);
    }
    struct Ref {
        std::string_view suffix;
        std::string_view qualifier;
        bool own_prefix;  // prefixed in both blocks; the others only in the member block
    };
    const Ref sub_refs[] = {{"NUM", "0F", true},
                            {"GRPPOLNUM", "1L", true},
                            {"CLIENTNUM", "23", false},
                            {"DEPTAGENTNUM", "DX", false},
                            {"REPORTCAT", "17", false}};
    for (const Ref& ref : sub_refs) {
        FieldLine f;
        // NUM becomes SUBNUM or MEMNUM. CLIENTNUM stays CLIENTNUM in the subscriber block and
        // becomes MEMCLIENTNUM in the member block, so the names still differ between the two.
        f.name = ref.own_prefix || mem ? name(ref.suffix) : std::string(ref.suffix);
        f.width = 30;
        f.segment = "REF";
        f.qualifier = ref.qualifier;
        f.qualifier_position = 2;
        f.element = 2;
        f.condition = anchor;
        out.field(f);
        // The member block has one more reference, written directly after the group policy number.
        // It reuses the same FieldLine, so width, segment, element and condition carry over and
        // only name and qualifier change.
        if (mem && ref.suffix == "GRPPOLNUM") {
            f.name = "MEMMEMNUM";
            f.qualifier = "ZZ";
            out.field(f);
        }
    }
    // Names lack their prefix: HIREDT becomes SUBHIREDT or MEMHIREDT. Both blocks read the same
    // codes, and the condition on the block's IND field ties each date to its own INS.
    constexpr DateRow kDates[] = {
        {"DATEREC", "050"},     {"MAINEFFDT", "303"}, {"HIREDT", "336"},
        {"COBRASTART", "340"},  {"COBRAEND", "341"},  {"ELIGDTSTART", "356"},
        {"ELIGDTEND", "357"},   {"ADJHIREDT", "383"}, {"CREDSERVSTART", "385"},
        {"CREDSERVEND", "394"},
    };
    for (const DateRow& d : kDates) {
        FieldLine f;
        f.name = name(d.name);
        f.width = 10;
        f.segment = "DTP";
        f.qualifier = d.qualifier;
        f.qualifier_position = 2;
        f.element = 3;
        f.condition = anchor;
        out.field(f);
    }
    // The person is written as two entities with the same prefix and qualifier: the name here, and
    // address and demographics after the contact fields. Splitting them lets the contact lines
    // stand between the two in the map.
    Entity person;
    person.prefix = prefix;
    person.qualifier = "IL";
    person.members = "LNAME FNAME MI";
    person.name_condition = anchor;
    out.entity(person);
    // A PER segment holds up to three pairs of qualifier and number from element 3 on. The
    // qualifiers are elements 3, 5 and 7 (1 + 2i) and the numbers of the next loop are 4, 6 and 8
    // (2 + 2i).
    for (int i = 1; i <= 3; ++i)
        out.line("FIELD=" + prefix + "COMMQUAL" + std::to_string(i) + ",2,PER,,," +
                 std::to_string(1 + 2 * i) + ",," + anchor);
    for (int i = 1; i <= 3; ++i)
        out.line("FIELD=" + prefix + "COMMNUM" + std::to_string(i) + ",30,PER,,," +
                 std::to_string(2 + 2 * i) + ",," + anchor);
    Entity details;
    details.prefix = prefix;
    details.qualifier = "IL";
    // MSTAT is given its own field name, SUBSTATUS or MEMSTATUS, which is the name the outgoing
    // DMG line uses.
    std::string members = "ADDR1 ADDR2 CITY ST ZIP SEX MSTAT=" + prefix + "STATUS DOB";
    details.members = members;
    details.detail_condition = anchor;
    out.entity(details);
}

void write_834_coverage_line(MapWriter& out, int n) {
    const std::string s = std::to_string(n);
    struct Item {
        std::string_view name;
        std::string_view segment;
        std::string_view qualifier;
        int element;
        int width;
    };
    // HD fields need no qualifier, while the dates are picked by their DTP code; an empty
    // qualifier therefore also means position 0 further down. Element 2 of HD is not mapped, and
    // the outgoing HD line leaves that place blank.
    constexpr Item kItems[] = {
        {"COVERAGETYPECODE", "HD", "", 1, 3},       {"COVERAGELINECODE", "HD", "", 3, 3},
        {"COVERAGEPLANCODE", "HD", "", 4, 50},      {"COVERAGELEVELCODE", "HD", "", 5, 3},
        {"COVERAGEMAINTDATE", "DTP", "303", 3, 10}, {"COVERAGESTARTDATE", "DTP", "348", 3, 10},
        {"COVERAGEENDDATE", "DTP", "349", 3, 10},   {"COVERAGELASTPAIDDATE", "DTP", "543", 3, 10},
    };
    for (const Item& item : kItems) {
        FieldLine f;
        f.name = std::string(item.name) + s;
        f.width = item.width;
        f.segment = item.segment;
        f.qualifier = item.qualifier;
        f.qualifier_position = item.qualifier.empty() ? 0 : 2;
        f.element = item.element;
        // Coverage hangs on the member block's indicator, so write_834 writes that block first.
        f.condition = "MEMIND";
        f.service_line = n;
        out.field(f);
    }
    Entity pcp;
    pcp.prefix = "PCP";
    pcp.qualifier = "P3";
    pcp.members = "LNAME FNAME MI ID";
    pcp.service_line = n;
    out.entity(pcp);
    for (int g = 1; g <= 3; ++g) {
        const std::string group = std::to_string(g);
        // Each group is switched off by the start of the next: group 1 by PROVINFO2 and group 2 by
        // PROVINFO3. The third has no successor, so its toggle stays empty.
        const std::string toggle = g < 3 ? "PROVINFO" + std::to_string(g + 1) : std::string();
        // The group number is the qualifier at position 2 and element 1 is the value read, so
        // PROVINFO2 fills only from an LX numbered 2. The run of commas leaves four columns empty
        // to bring the service line to the eleventh.
        out.line("FIELD=PROVINFO" + group + ",16,LX," + group + ",2,1,,,,," + s);
        struct Reason {
            std::string_view name;
            std::string_view segment;
            std::string_view qualifier;
            int element;
            int width;
        };
        constexpr Reason kReasons[] = {
            {"REASONCATEGORY", "N1", "75", 2, 32},
            {"REASONCODE", "REF", "17", 2, 30},
            {"REASONDATE", "DTP", "007", 3, 10},
        };
        for (const Reason& r : kReasons) {
            FieldLine f;
            f.name = std::string(r.name) + group;
            f.width = r.width;
            f.segment = r.segment;
            f.qualifier = r.qualifier;
            f.qualifier_position = 2;
            f.element = r.element;
            f.service_line = n;
            // N1, REF and DTP look alike in each group, so the rows also ask for a preceding LX
            // whose first element is the group number. With group 2, a REF 17 counts only after LX
            // 2.
            f.previous_segment = "LX";
            f.previous_qualifier = group;
            f.previous_position = 2;
            f.toggle_off = toggle;
            out.field(f);
        }
    }
}

void write_834_out_mapping(MapWriter& out) {
    out.blank(2);
    out.line("************************************* X12 Out Mapping");
    // The places are positional and mirror k834Header. Elements 5 and 7 have no field, so their
    // commas stay empty; dropping one would shift TRANSACTIONSETIDCODE or TRANSACTIONACTIONCODE
    // into the wrong element.
    out.line(
        "SEGMENT=1,BGN,$TRANSACTIONSETCODE,$TRANSACTIONSETREFNUM,$TRANSACTIONDATE,"
        "$TRANSACTIONTIME,,$TRANSACTIONSETIDCODE,,$TRANSACTIONACTIONCODE");
    out.line("SEGMENT=1,REF:$MASTERPOLICYNUMBER,38,$MASTERPOLICYNUMBER");
    // A DTP needs three elements: the date's code, the format D8 for a single CCYYMMDD date, and
    // the value. The field side reads the same date from element 3.
    out.line("SEGMENT=1,DTP:$EFFECTIVEDATE,007,D8,$EFFECTIVEDATE");
    out.line("SEGMENT=1,DTP:$MAINTEFFECTIVEDATE,303,D8,$MAINTEFFECTIVEDATE");
    out.line("SEGMENT=1,DTP:$RENEWEFFECTIVEDATE,382,D8,$RENEWEFFECTIVEDATE");
    out.line(
        "SEGMENT=1,QTY:$QUANTITYCONTROLQUALIFIER,$QUANTITYCONTROLQUALIFIER,"
        "$QUANTITYCONTROLAMOUNT");
    // FI is the fixed identifier qualifier in element 3, which puts the identifier in element 4,
    // where the N1 rows of k834Header read it.
    out.line("SEGMENT=1,N1:$PLANSPOSORNAME,P5,$PLANSPOSORNAME,FI,$PLANSPOSORID");
    out.line("SEGMENT=1,N1:$INSURERNAME,IN,$INSURERNAME,FI,$INSURERID");
    out.line("SEGMENT=1,N1:$TPANAME,TV,$TPANAME,FI,$TPAID");
    // The loop variable is a std::string, not a character pointer, because the lines below join it
    // with literals by +.
    for (std::string p : {"SUB", "MEM"}) {
        out.line("SEGMENT=2,INS:$" + p + "IND,$" + p + "IND,$" + p + "RELATIONCODE,$" + p +
                 "INSMAINTTYPECODE,$" + p + "INSREASONCODE,$" + p + "BENSTAT");
        out.line("SEGMENT=2,REF:$" + p + "NUM,0F,$" + p + "NUM");
        out.line("SEGMENT=2,REF:$" + p + "GRPPOLNUM,1L,$" + p + "GRPPOLNUM");
        out.line("SEGMENT=2,DTP:$" + p + "MAINEFFDT,303,D8,$" + p + "MAINEFFDT");
        // The fixed 1 marks a person, so last name, first name and middle name follow as elements
        // 3 to 5.
        out.line("SEGMENT=2,NM1:$" + p + "LNAME,IL,1,$" + p + "LNAME,$" + p + "FNAME,$" + p + "MI");
        // IP is the contact function in element 1 and the contact's name is left blank. The three
        // pairs then fall on elements 3 to 8, the same places the COMMQUAL and COMMNUM fields
        // read.
        out.line("SEGMENT=2,PER:$" + p + "COMMQUAL1,IP,,$" + p + "COMMQUAL1,$" + p + "COMMNUM1,$" +
                 p + "COMMQUAL2,$" + p + "COMMNUM2,$" + p + "COMMQUAL3,$" + p + "COMMNUM3");
        out.line("SEGMENT=2,N3:$" + p + "ADDR1,$" + p + "ADDR1,$" + p + "ADDR2");
        out.line("SEGMENT=2,N4:$" + p + "CITY,$" + p + "CITY,$" + p + "ST,$" + p + "ZIP");
        out.line("SEGMENT=2,DMG:$" + p + "DOB,D8,$" + p + "DOB,$" + p + "SEX,$" + p + "STATUS");
    }
    out.line(
        "SEGMENT=3,HD:$COVERAGETYPECODE,$COVERAGETYPECODE,,$COVERAGELINECODE,"
        "$COVERAGEPLANCODE,$COVERAGELEVELCODE");
    out.line("SEGMENT=3,DTP:$COVERAGESTARTDATE,348,D8,$COVERAGESTARTDATE");
    out.line("SEGMENT=3,DTP:$COVERAGEENDDATE,349,D8,$COVERAGEENDDATE");
    out.line("SEGMENT=3,LX:$PROVINFO1,$PROVINFO1");
    out.line("SEGMENT=3,NM1:$PCPLNAME,P3,1,$PCPLNAME,$PCPFNAME,$PCPMI,,,XX,$PCPID");
}

}  // namespace

void write_835(MapWriter& out, const MapOptions& o) {
    // CLAIMID comes first because the claim, adjustment and service line fields that follow name
    // it as their condition. Line text written directly uses the same column order as the row
    // tables: name, width, segment, qualifier, its position, element, subelement, condition.
    out.line("FIELD=CLAIMID,16,CLP,,,1");
    if (o.subscriber) write_835_entity(out, "SUB", "IL");
    if (o.patient) {
        write_835_entity(out, "PAT", "QC");
        // This is CLP element 2, which k835ClaimPayment leaves out: that table starts at element
        // 3, and the field is written only when the patient block is wanted.
        out.line("FIELD=PATORDER,16,CLP,,,2,,CLAIMID");
    }
    if (o.service_provider) write_835_entity(out, "SPROV", "82");
    out.rows(k835ClaimPayment);
    write_adjustments(out, "CO", "", "CLMADJ", 0);
    write_adjustments(out, "PR", "", "CLMADJ", 0);
    out.rows(k835ClaimMiddle);
    // The position in the name array is the element number: the first name is MOA element 1. The
    // outgoing MOA line walks the same array, so reordering it moves both sides together. MIA
    // works the same way.
    for (std::size_t i = 0; i < std::size(x12::kMoaNames); ++i)
        out.line("FIELD=" + std::string(x12::kMoaNames[i]) + ",16,MOA,,," + std::to_string(i + 1) +
                 ",,CLAIMID");
    for (std::size_t i = 0; i < std::size(x12::kMiaNames); ++i)
        out.line("FIELD=" + std::string(x12::kMiaNames[i]) + ",16,MIA,,," + std::to_string(i + 1) +
                 ",,CLAIMID");
    out.rows(k835RenderingIds);
    for (std::string_view code : kSupplementalCodes)
        out.line("FIELD=CLAIMSUPPLEMENTAL" + std::string(code) + ",16,REF," + std::string(code) +
                 ",2,2,,CLAIMID");
    for (int n = 1; n <= o.service_lines; ++n) {
        out.line_rows(k835Line, n, LineSuffix::kTwoDigits, "CLAIMID");
        const std::string nn = line_suffix(n, LineSuffix::kTwoDigits);
        for (std::string_view group : {"PR", "CO", "OA"})
            write_adjustments(out, group, nn, "PROCADJ", n);
    }
    if (o.provider_adjustments) write_provider_adjustments(out, o.provider_adjustment_count);
    out.rows(k835Header);
    out.envelope_fields();
    out.file_fields();
    out.blank();
    write_835_out_mapping(out);
}

// Writes the lines that build an 835 from the mapped fields. The number after SEGMENT= is 1 for
// the header, 2 for the claim, 3 for the service line and 4 for the provider adjustments. The
// names must match those written by write_835, as the two sides are linked by spelling alone.
void write_835_out_mapping(MapWriter& out) {
    auto reference_lines = [&out](int level, std::span<const FieldRow> rows,
                                  std::string_view segment) {
        for (const FieldRow& row : rows) {
            if (row.segment != segment) continue;
            const std::string name(row.name);
            // The MEDICALRECORDIDNUMBER row gives
            // SEGMENT=2,REF:$MEDICALRECORDIDNUMBER,EA,$MEDICALRECORDIDNUMBER. This layout suits
            // only segments with the qualifier in element 1 and the value in element 2, such as
            // REF and AMT.
            out.line("SEGMENT=" + std::to_string(level) + "," + std::string(segment) + ":$" + name +
                     "," + std::string(row.qualifier) + ",$" + name);
        }
    };
    // A CAS of one group: its six adjustments, named as the field lines name them.
    auto adjustments = [&out](int level, std::string_view prefix, std::string_view group) {
        const std::string g(group);
        const std::string first = "$" + std::string(prefix) + "CODE1" + g;
        // For CLMADJ and CO the line starts SEGMENT=2,CAS:$CLMADJCODE1CO,CO. The first reason code
        // stands after the colon and appears again as the first of the 18 values.
        std::string line = "SEGMENT=" + std::to_string(level) + ",CAS:" + first + "," + g;
        // The inner loop runs over code, amount and quantity, so each triple stays together in the
        // order write_adjustments reads it, from element 2 to element 19.
        for (int k = 1; k <= 6; ++k)
            for (std::string_view part : {"CODE", "AMT", "QTY"})
                line += ",$" + std::string(prefix) + std::string(part) + std::to_string(k) + g;
        out.line(line);
    };
    out.line(
        "SEGMENT=1,BPR,$TRANSACTIONHANDLINGCODE,$TRANSACTIONAMOUNT,$TRANSACTIONDC,"
        "$TRANSACTIONPAYMENTMETHOD,$TRANSACTIONPAYMENTFORMAT,$TRANSACTIONIDNQ,$TRANSACTIONIDN,"
        "$TRANSACTIONACCOUNTNQ,$TRANSACTIONACCOUNTNUM,$TRANSACTIONORIGINATINGCID,"
        "$TRANSACTIONORIGINATINGSCID,$TRANSACTIONDFIQ,$TRANSACTIONDFINUM,"
        "$TRANSACTIONDEPOSITACCOUNTQ,$TRANSACTIONDEPOSITACCOUNTNUM,$TRANSACTIONDATE");
    out.line("SEGMENT=1,TRN,$TRACETYPE,$TRACEREFID,$TRACEOCID,$TRACESUPOCID");
    out.line("SEGMENT=1,REF:$RECEIVERID,EV,$RECEIVERID");
    out.line("SEGMENT=1,DTM:$PRODDATE,405,$PRODDATE");
    out.line("SEGMENT=1,N1,PR,$PAYERNAME");
    out.line("SEGMENT=1,N3:$PAYERADDRESS1,$PAYERADDRESS1,$PAYERADDRESS2");
    out.line("SEGMENT=1,N4:$PAYERCITY,$PAYERCITY,$PAYERSTATE,$PAYERZIP");
    out.line(
        "SEGMENT=1,PER:$PAYERTECHCONTACTNUMBER,BL,$PAYERTECHCONTACT,$PAYERTECHCONTACTQUAL,"
        "$PAYERTECHCONTACTNUMBER");
    out.line("SEGMENT=1,N1,PE,$PAYEENAME,$PAYEEADIDQUAL,$PAYEEID");
    // The claims stand in one header-number loop (the map carries no LX01).
    out.line("SEGMENT=1,LX,1");
    out.line(
        "SEGMENT=2,CLP,$CLAIMID,$PATORDER,$CLAIMTOTALCHARGE,$CLAIMTOTALPAID,"
        "$PATIENTRESPONSIBILITY,$FILINGINDICATO,$PAYERCLAIMCODE,$CLAIMFREQ,$CLAIMFREQCODE");
    adjustments(2, "CLMADJ", "CO");
    adjustments(2, "CLMADJ", "PR");
    // The literal MI before the identifier is the qualifier in NM108, not the middle initial,
    // which is $PATMI in NM105. The two empty places between them are elements 6 and 7.
    out.line("SEGMENT=2,NM1:$PATLNAME,QC,1,$PATLNAME,$PATFNAME,$PATMI,,,MI,$PATID");
    out.line("SEGMENT=2,NM1:$SUBLNAME,IL,1,$SUBLNAME,$SUBFNAME,$SUBMI,,,MI,$SUBID");
    // Unlike the patient and subscriber lines, the variable after the colon is the identifier, not
    // the last name, and the identifier qualifier is XX.
    out.line("SEGMENT=2,NM1:$SPROVID,82,1,$SPROVLNAME,$SPROVFNAME,$SPROVMI,,,XX,$SPROVID");
    out.line("SEGMENT=2,NM1:$XOVERCARRIER,TT,2,$XOVERCARRIER");
    // Taking the names from the shared array keeps the elements in the order the MIA field lines
    // read them; MOA below is built likewise.
    std::string mia = "SEGMENT=2,MIA";
    for (std::string_view name : x12::kMiaNames) mia += ",$" + std::string(name);
    out.line(mia);
    std::string moa = "SEGMENT=2,MOA";
    for (std::string_view name : x12::kMoaNames) moa += ",$" + std::string(name);
    out.line(moa);
    // The filter skips the dates, amounts and names in the table. Those get lines of their own
    // because their layout or order differs.
    reference_lines(2, k835ClaimMiddle, "REF");
    reference_lines(2, k835RenderingIds, "REF");
    for (std::string_view code : kSupplementalCodes) {
        const std::string name = "CLAIMSUPPLEMENTAL" + std::string(code);
        out.line("SEGMENT=2,REF:$" + name + "," + std::string(code) + ",$" + name);
    }
    // Only the first entry spells out std::pair: the list's element type is deduced from it, and a
    // bare pair of braces gives nothing to deduce from. A DTM has no format code, so the date is
    // element 2 right after its qualifier.
    for (const auto& [name, code] : {std::pair{"CLMSTATESTART", "232"},
                                     {"CLMSTATEEND", "233"},
                                     {"CLMEXPDATE", "036"},
                                     {"CLMDATEREC", "050"}})
        out.line("SEGMENT=2,DTM:$" + std::string(name) + "," + code + ",$" + name);
    reference_lines(2, k835ClaimMiddle, "AMT");
    // SVC01 is written as a composite joined by semicolons, with HC fixed as subelement 1, so the
    // procedure and its modifiers land on 2 to 5 as k835Line reads them. The empty place after
    // PROCUNITSPAID is element 6; it keeps PROCUNITS in element 7.
    out.line(
        "SEGMENT=3,SVC,%HC;$PROCEDURE;$PROCEDUREMODA;$PROCEDUREMODB;$PROCEDUREMODC,"
        "$PROCBILLEDAMT,$PROCPAYAMT,$PROCREVENUECODE,$PROCUNITSPAID,,$PROCUNITS");
    for (const auto& [name, code] :
         {std::pair{"DATEOFSERVICE", "472"}, {"SERVICEDATEFROM", "150"}, {"SERVICEDATETO", "151"}})
        out.line("SEGMENT=3,DTM:$" + std::string(name) + "," + code + ",$" + name);
    // Group names have no line number here, so the text is the same for any number of service
    // lines, unlike the field side, which repeats the fields for each line.
    for (std::string_view group : {"PR", "CO", "OA"}) adjustments(3, "PROCADJ", group);
    reference_lines(3, k835Line, "REF");
    reference_lines(3, k835Line, "AMT");
    out.line("SEGMENT=3,LQ:$PROCREMARK,$PROCREMARKCODE,$PROCREMARK");
    std::string plb = "SEGMENT=4,PLB:$PROVADJREFID1,$PROVADJREFID1,$PROVADJPERIOD1";
    // Letters A to F match the six pairs of write_provider_adjustments. Each adds a composite of
    // code and identifier and then the amount: A gives
    // %$PROVADJREASONCODEA1;$PROVADJREASONIDA1,$PROVADJAMTA1. The 1 refers to the fields of the
    // first PLB.
    for (char letter = 'A'; letter <= 'F'; ++letter) {
        const std::string l(1, letter);
        plb += ",%$PROVADJREASONCODE" + l + "1;$PROVADJREASONID" + l + "1,$PROVADJAMT" + l + "1";
    }
    out.line(plb);
}

// The options are not used, as the 276 has no service lines. The subscriber comes first because
// the patient, CLAIMID and CLAIMAMT name SUBID as their condition.
void write_276(MapWriter& out, const MapOptions&) {
    write_plain_subscriber(out, true, kSubscriberLoop);
    write_group_payer(out);
    write_patient(out, kPatientMembers, kPatientLoop);
    out.line("FIELD=CLAIMID,20,TRN,,,2,,SUBID");
    out.line("FIELD=CLAIMAMT,20,AMT,T3,2,2,,SUBID");
    Entity billing;
    billing.prefix = "BILLINGPROVIDER";
    billing.qualifier = "85";
    billing.members = "ID NAME ADDR1 ADDR2 CITY ST ZIP";
    billing.level = 2;
    out.entity(billing);
    write_header_entity(out, "SUBMITTER", "41");
    out.file_fields();
}

void write_277(MapWriter& out, const MapOptions& o) {
    // HLCTL is written first since the status fields in k277Status use it as their condition. Each
    // reference block likewise follows the entity that defines its anchor: SUBID for the
    // subscriber and PATLNAME for the patient.
    out.rows(kSubscriberLevelCode, kSubscriberLoop);
    write_plain_subscriber(out, false, kSubscriberLoop);
    write_277_references(out, "SUB", "SUBID");
    write_patient(out, kPatientMembers, kPatientLoop);
    write_277_references(out, "PAT", "PATLNAME");
    write_group_payer(out);
    out.rows(k277Status);
    write_service_lines(out, k277Line, o.service_lines, "SUBID");
    write_header_entity(out, "SUBMITTER", "41");
    out.file_fields();
}

// The dependent and the benefit lines are both conditioned on SUBID, so the subscriber has to
// lead.
void write_270(MapWriter& out, const MapOptions& o) {
    write_plain_subscriber(out, true, kSubscriberLoop);
    write_dependent(out, "QC");
    write_service_lines(out, k270Line, o.service_lines, "SUBID");
    out.file_fields();
}

// Conditions form a chain: the receiver rows need INFOSOURCEENITITYCODE, the subscriber's dates
// need SUBID, and the dependent's dates need DEPLNAME. Each block is written after the one that
// defines its anchor, and a new block should keep to that.
void write_271(MapWriter& out, const MapOptions& o) {
    out.rows(kSubscriberLevelCode, kSubscriberLoop);
    out.rows(k271Source);
    out.rows(k271Receiver);
    out.rows(k271Traces, kSubscriberLoop);
    write_plain_subscriber(out, false, kSubscriberLoop);
    write_dates(out, k271SubscriberDates, "SUBID", 32, kSubscriberLoop);
    out.rows(k271DependentTraces, kPatientLoop);
    write_dependent(out, "03");
    write_dates(out, k271DependentDates, "DEPLNAME", 32, kPatientLoop);
    // The number ends the name and also fills the ninth column, the occurrence, so MESSAGE2 takes
    // the second MSG. A count of zero writes none.
    for (int m = 1; m <= o.message_count; ++m)
        out.line("FIELD=MESSAGE" + std::to_string(m) + ",80,MSG,,,1,,SUBID," + std::to_string(m));
    for (int n = 1; n <= o.service_lines; ++n) {
        out.line_rows(k271Line, n, LineSuffix::kTwoDigits, "SUBID");
        out.line_rows(k271LineReferences, n, LineSuffix::kPlain, "SUBID");
        write_271_line_entity(out, "PCP", "P3", n);
        write_271_line_entity(out, "PRIORINS", "P4", n);
        if (!o.include_text.empty()) {
            // Works on a fresh copy for each line, because the replacement removes the & marks
            // that the next line needs.
            std::string text = o.include_text;
            const std::string number = std::to_string(n);
            for (std::size_t at = text.find('&'); at != std::string::npos;
                 at = text.find('&', at + number.size()))
                text.replace(at, 1, number);
            out.line(text);
        }
    }
}

// Subscriber and patient are written here without a loop level, unlike in the 276 and 277. Service
// lines hang on CLAIMID, which is itself tied to SUBID, so both must come before them.
void write_278(MapWriter& out, const MapOptions& o) {
    write_plain_subscriber(out, true);
    write_group_payer(out);
    write_patient(out, kPatientMembers);
    out.line("FIELD=CLAIMID,20,TRN,,,2,,SUBID");
    out.line("FIELD=CLAIMAMT,20,AMT,,,2,,SUBID");
    // The procedure code is subelement 2 of SV2 element 2, after the code's qualifier in
    // subelement 1.
    constexpr FieldRow kLine[] = {{"PROCEDURE", 10, "SV2", "", 0, 2, 2}};
    write_service_lines(out, kLine, o.service_lines, "CLAIMID");
    write_header_entity(out, "SUBMITTER", "41");
    out.file_fields();
}

// The header rows have no condition and come first. Both member blocks precede the coverage lines,
// which depend on MEMIND, and the outgoing mapping closes the map because its lines refer to field
// names defined above it.
void write_834(MapWriter& out, const MapOptions& o) {
    out.rows(k834Header);
    write_834_member(out, "SUB");
    write_834_member(out, "MEM");
    for (int n = 1; n <= o.service_lines; ++n) write_834_coverage_line(out, n);
    out.file_fields();
    write_834_out_mapping(out);
}

}  // namespace zk::mapgen_internal
