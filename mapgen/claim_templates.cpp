// The claim templates: 837 institutional, professional and dental, and the
// 820, which repeats the institutional blocks.
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "mapgen/template_writer.h"
#include "x12/adjudication_names.h"

namespace zk::mapgen_internal {

namespace {

bool is_4010(const MapOptions& o) {
    return o.version == kVersion4010;
}

// Loop levels of the people of a claim map; 0 where the map has no loops (the
// 820 keeps the institutional blocks as they stand).
struct PeopleLevels {
    int subscriber = 0;
    int patient = 0;
};
constexpr PeopleLevels kClaimLoops{kSubscriberLoop, kPatientLoop};

// Subscriber of the claim templates: names qualified IL, address and
// demographics only right after an IL name and before the payer, then the
// relation and order from the subscriber's SBR and the payer with its address.
void write_claim_subscriber(MapWriter& out, int level) {
    Entity sub;
    sub.prefix = "SUB";
    sub.qualifier = "IL";
    sub.members = "LNAME FNAME MI ADDR1 ADDR2 CITY ST ZIP SEX MSTATUS DOB";
    sub.name_condition = "SUBID";
    sub.detail_condition = "SUBID";
    sub.previous_segment = "NM1";
    sub.previous_qualifier = "IL";
    sub.previous_position = 2;
    sub.toggle_off = "PAYERID";
    sub.level = level;
    out.entity(sub);
    constexpr FieldRow kRelation[] = {
        {"SUBREL", 3, "SBR", "", 0, 2},
        {"SUBORDER", 3, "SBR", "", 0, 1},
    };
    out.rows(kRelation, level);

    Entity payer;
    payer.prefix = "PAYER";
    payer.qualifier = "PR";
    payer.members = "ID NAME ADDR1 ADDR2 CITY ST ZIP";
    payer.id_condition = "SUBID";
    payer.name_condition = "SUBID";
    payer.previous_segment = "NM1";
    payer.previous_qualifier = "PR";
    payer.previous_position = 2;
    // The payer's address comes before the claim: an N3 after the claim
    // belongs to another payer's loop.
    payer.toggle_off = "CLAIMID";
    payer.level = level;
    out.entity(payer);
    // The payer order of the claim's first other-payer loop: the first SBR
    // after the subscriber's payer. The claim's own references end there.
    constexpr FieldRow kFirstOtherPayer[] = {{"OTHERPAYERORDER", 1, "SBR", "", 0, 1, 0, "PAYERID"}};
    out.rows(kFirstOtherPayer, level);
}

// The payer orders of the other-payer fields: name prefix and SBR01 code.
struct PayerOrder {
    std::string_view name;
    std::string_view code;
};
constexpr PayerOrder kPayerOrders[] = {{"PRIMARY", "P"}, {"SECONDARY", "S"}, {"TERTIARY", "T"}};

constexpr FieldRow kCoverageFlags[] = {
    {"PRIMARYCOV", 1, "SBR", "P", 2, 1},
    {"SECONDARYCOV", 1, "SBR", "S", 2, 1},
    {"TERTIARYCOV", 1, "SBR", "T", 2, 1},
};

// The claim adjustment groups of an other-payer loop, with two adjustments
// (reason, amount and quantity) each.
constexpr std::string_view kOtherPayerAdjustmentGroups[] = {"CO", "PR", "OA"};
constexpr int kOtherPayerAdjustments = 2;
constexpr std::string_view kAdjustmentParts[] = {"CODE", "AMT", "QTY"};

// Amounts of an other-payer loop: paid, not covered, remaining patient liability.
struct OtherPayerAmount {
    std::string_view suffix;
    std::string_view qualifier;
};
constexpr OtherPayerAmount kOtherPayerAmounts[] = {
    {"PAIDAMT", "D"}, {"NONCOVEREDAMT", "A8"}, {"REMAININGAMT", "EAF"}};

// The outpatient adjudication (MOA) elements an other-payer loop carries:
// MOA01 to MOA05.
constexpr std::span<const std::string_view> kOtherPayerMoa = std::span(x12::kMoaNames).first(5);

// The other payer's references (loop 2330B): the prior authorization,
// referral and claim control numbers it gives.
constexpr FieldRow kOtherPayerReferences[] = {
    {"PAYERPRIORAUTH", 20, "REF", "G1", 2, 2},
    {"PAYERREFERRAL", 20, "REF", "9F", 2, 2},
    {"PAYERCLAIMNUMBER", 20, "REF", "F8", 2, 2},
};

// What one payer order's loop of the claim (2320) holds before its other
// subscriber is named: the adjustments, amounts and outpatient adjudication,
// all anchored on the order's coverage flag and taken until its payer is named.
void write_other_payer_claim(MapWriter& out, const std::string& o, int level) {
    auto in_loop = [&](FieldLine f) {
        f.condition = o + "COV";
        f.toggle_off = o + "PAYERID";
        f.level = level;
        out.field(f);
    };
    for (std::string_view group : kOtherPayerAdjustmentGroups)
        for (int k = 1; k <= kOtherPayerAdjustments; ++k)
            for (int part = 0; part < 3; ++part) {
                FieldLine f;
                f.name = o + "CLMADJ" + std::string(kAdjustmentParts[part]) + std::to_string(k) +
                         std::string(group);
                f.width = part == 0 ? 5 : part == 1 ? 20 : 10;
                f.segment = "CAS";
                f.qualifier = group;
                f.qualifier_position = 2;
                f.element = 2 + (k - 1) * 3 + part;
                in_loop(f);
            }
    for (const OtherPayerAmount& amount : kOtherPayerAmounts) {
        FieldLine f;
        f.name = o + std::string(amount.suffix);
        f.width = 20;
        f.segment = "AMT";
        f.qualifier = amount.qualifier;
        f.qualifier_position = 2;
        f.element = 2;
        in_loop(f);
    }
    for (std::size_t i = 0; i < std::size(kOtherPayerMoa); ++i) {
        FieldLine f;
        f.name = o + std::string(kOtherPayerMoa[i]);
        f.width = i < 2 ? 20 : 5;
        f.segment = "MOA";
        f.element = static_cast<int>(i) + 1;
        in_loop(f);
    }
}

// Subscriber and payer of each payer order, anchored on the order's coverage
// flag and taken until its payer is named: names and plan (group, insurance
// type and filing indicator) while the order's SBR is the latest one, the
// address right after the other subscriber's name. The payer's address and
// references are taken after its name and until the next payer order's loop
// begins (NEXTORDER: that loop's SBR01); its paid date until the service
// lines begin (`first_line_field`, when the map has lines): a line's
// adjudication date (DTP 573) is not the payer's.
void write_other_payers(MapWriter& out, int level, std::string_view first_line_field) {
    struct SbrMember {
        std::string_view suffix;
        int element;
        int width;
    };
    constexpr SbrMember kSbrMembers[] = {
        {"SUBREL", 2, 3},  {"GRPPOLNUM", 3, 24}, {"GRPNAME", 4, 32},
        {"INSTYPE", 5, 4}, {"CFI", 9, 24},
    };
    for (const PayerOrder& order : kPayerOrders) {
        const std::string o(order.name);
        const std::string coverage = o + "COV";
        const std::string payer_id = o + "PAYERID";
        const std::string next_order = o + "NEXTORDER";

        Entity sub;
        sub.prefix = o + "SUB";
        sub.qualifier = "IL";
        sub.id_condition = coverage;
        sub.name_condition = coverage;
        sub.detail_condition = coverage;
        sub.previous_segment = "SBR";
        sub.previous_qualifier = order.code;
        sub.previous_position = 2;
        sub.toggle_off = payer_id;
        sub.rule_on_all = true;
        sub.level = level;
        // The loop's adjustments and amounts may stand between its SBR and
        // the other subscriber's address: the address follows the name.
        Entity sub_address = sub;
        sub_address.members = "ADDR1 ADDR2 CITY ST ZIP";
        sub_address.previous_segment = "NM1";
        sub_address.previous_qualifier = "IL";
        sub.members = "ID LNAME FNAME MI";
        out.entity(sub);
        out.entity(sub_address);
        sub.members = "SEX MSTATUS DOB";
        out.entity(sub);

        for (const SbrMember& m : kSbrMembers) {
            FieldLine f;
            f.name = o + std::string(m.suffix);
            f.width = m.width;
            f.segment = "SBR";
            f.qualifier = order.code;
            f.qualifier_position = 2;
            f.element = m.element;
            f.condition = coverage;
            f.previous_segment = "SBR";
            f.previous_qualifier = order.code;
            f.previous_position = 2;
            f.toggle_off = payer_id;
            f.level = level;
            out.field(f);
        }

        Entity payer;
        payer.prefix = o + "PAYER";
        payer.qualifier = "PR";
        payer.members = "ID NAME";
        payer.id_condition = coverage;
        payer.name_condition = coverage;
        payer.previous_segment = "SBR";
        payer.previous_qualifier = order.code;
        payer.previous_position = 2;
        payer.rule_on_all = true;
        payer.level = level;
        out.entity(payer);

        Entity address;
        address.prefix = o + "PAYER";
        address.qualifier = "PR";
        address.members = "ADDR1 ADDR2 CITY ST ZIP";
        address.detail_condition = payer_id;
        address.previous_segment = "NM1";
        address.previous_qualifier = "PR";
        address.previous_position = 2;
        address.toggle_off = next_order;
        address.level = level;
        out.entity(address);

        FieldLine paid;
        paid.name = o + "PAYERPAIDDATE";
        paid.width = 10;
        paid.segment = "DTP";
        paid.qualifier = "573";
        paid.qualifier_position = 2;
        paid.element = 3;
        paid.condition = payer_id;
        paid.toggle_off = first_line_field;
        paid.level = level;
        out.field(paid);
        for (const FieldRow& row : kOtherPayerReferences) {
            FieldLine f = FieldLine::from(row);
            f.name = o + f.name;
            f.condition = payer_id;
            f.toggle_off = next_order;
            f.level = level;
            out.field(f);
        }
        FieldLine next;
        next.name = next_order;
        next.width = 1;
        next.segment = "SBR";
        next.element = 1;
        next.condition = payer_id;
        next.level = level;
        out.field(next);
        write_other_payer_claim(out, o, level);
    }
}

// The patient of the claims: the NM1 members anchored on the subscriber (the
// patient's own identifier is not sent in every version), the rest on the
// patient's last name.
void write_claim_patient(MapWriter& out, int level) {
    Entity pat;
    pat.prefix = "PAT";
    pat.qualifier = "QC";
    pat.members =
        "ID LNAME FNAME MI ADDR1=PATADDR1SUBADDR1 ADDR2=PATADDR2SUBADDR2 CITY ST ZIP SEX MSTAT "
        "DOB";
    pat.id_condition = "SUBID";
    pat.name_condition = "SUBID";
    pat.detail_condition = "PATLNAME";
    pat.level = level;
    out.entity(pat);
    // PAT01 holds the patient's relationship to the subscriber.
    constexpr FieldRow kRelation[] = {{"PATREL", 2, "PAT", "", 0, 1, 0, "SUBID"}};
    out.rows(kRelation, level);
}

// Billing, pay-to and pay-to plan entities of the billing provider group.
void write_group_entity(MapWriter& out, std::string_view prefix, std::string_view qualifier,
                        std::string_view members = "ID NAME ADDR1 ADDR2 CITY ST ZIP") {
    Entity e;
    e.prefix = prefix;
    e.qualifier = qualifier;
    e.members = members;
    e.level = 2;
    // The address is the one right after the entity's own name.
    e.previous_segment = "NM1";
    e.previous_qualifier = qualifier;
    e.previous_position = 2;
    out.entity(e);
}

// What X12 generation needs besides the claim: the envelope, the submitter's
// contact and (with a billing provider) its tax identifier, both required.
void write_interchange_fields(MapWriter& out, bool billing_provider) {
    constexpr FieldRow kContact[] = {
        {"SUBMITTERCONTACT", 32, "PER", "IC", 2, 2, 0, "SUBMITTERID", 0, 1},
        {"SUBMITTERCONTACTQUAL", 2, "PER", "IC", 2, 3, 0, "SUBMITTERID", 0, 1},
        {"SUBMITTERCONTACTNUMBER", 16, "PER", "IC", 2, 4, 0, "SUBMITTERID", 0, 1},
    };
    out.rows(kContact);
    if (billing_provider)
        out.line("FIELD=BILLINGPROVIDERTAXID,16,REF,EI,2,2,,BILLINGPROVIDERID,,2");
    out.envelope_fields();
}

// The header of a claim interchange: BHT, REF 87 (version 4010 only, with the
// guide's code), submitter with contact, receiver; then the billing provider's
// level (HL 20, written again whenever the provider changes) with the billing
// and pay-to providers.
void write_claim_out_header(MapWriter& out, const MapOptions& o, std::string_view guide_4010) {
    out.line(
        "SEGMENT=1,BHT,0019,$TRANSACTIONSETCODE,$TRANSACTIONID,$TRANSACTIONDATE,"
        "$TRANSACTIONTIME,$TRANSACTIONTYPE");
    if (is_4010(o)) out.line("SEGMENT=1,REF,87," + std::string(guide_4010));
    for (const auto& [prefix, code] : {std::pair{"SUBMITTER", "41"}, {"RECEIVER", "40"}}) {
        const std::string p = prefix;
        out.line("SEGMENT=1,NM1," + std::string(code) + ",2,$" + p + "NAME,,,,,46,$" + p + "ID");
        out.line("SEGMENT=1,N3:$" + p + "ADDR1,$" + p + "ADDR1,$" + p + "ADDR2");
        out.line("SEGMENT=1,N4:$" + p + "CITY,$" + p + "CITY,$" + p + "ST,$" + p + "ZIP");
        if (p == "SUBMITTER")
            out.line(
                "SEGMENT=1,PER:$SUBMITTERCONTACTNUMBER,IC,$SUBMITTERCONTACT,"
                "$SUBMITTERCONTACTQUAL,$SUBMITTERCONTACTNUMBER");
    }
    out.line("SEGMENT=2,HL,&HL,&HLP,20,&HLC");
    // Providers are named by their NPI (XX), the pay-to plan by its payer id (PI).
    for (const auto& [prefix, code, id_code] : {std::tuple{"BILLINGPROVIDER", "85", "XX"},
                                                {"PAYTOPROVIDER", "87", "XX"},
                                                {"PAYTOPLA", "PE", "PI"}}) {
        const std::string p = prefix;
        out.line("SEGMENT=2,NM1:$" + p + "NAME," + code + ",2,$" + p + "NAME,,,,," + id_code +
                 ",$" + p + "ID");
        out.line("SEGMENT=2,N3:$" + p + "ADDR1,$" + p + "ADDR1,$" + p + "ADDR2");
        out.line("SEGMENT=2,N4:$" + p + "CITY,$" + p + "CITY,$" + p + "ST,$" + p + "ZIP");
        if (p == "BILLINGPROVIDER")
            out.line("SEGMENT=2,REF:$BILLINGPROVIDERTAXID,EI,$BILLINGPROVIDERTAXID");
    }
}

// The SBR elements after SBR02 of one payer order: the group number and
// name, the insurance type and the filing indicator.
std::string sbr_plan_elements(std::string_view order) {
    const std::string o(order);
    return ",$" + o + "GRPPOLNUM,$" + o + "GRPNAME,$" + o + "INSTYPE,,,,$" + o + "CFI";
}

// The subscriber's level (HL 22: SBR, name and payer), and the patient's
// (HL 23: PAT, name, address and demographics) when the patient is not the
// subscriber; claims of one subscriber or patient share the level. The SBR
// takes the plan of the payer order the subscriber's SBR01 names (the other
// orders' fields came from the claim's other-payer loops).
void write_claim_out_subscriber(MapWriter& out) {
    out.line("SEGMENT=2,HL,&HL,&HLP,22,&HLC");
    std::string others;
    for (const PayerOrder& order : kPayerOrders) {
        out.line("SEGMENT=2,SBR:$SUBORDER=" + std::string(order.code) + ",$SUBORDER,$SUBREL" +
                 sbr_plan_elements(order.name));
        others += (others.empty() ? "" : ";") + std::string(order.code);
    }
    out.line("SEGMENT=2,SBR:$SUBORDER<>" + others + ",$SUBORDER,$SUBREL");
    out.line("SEGMENT=2,NM1,IL,1,$SUBLNAME,$SUBFNAME,$SUBMI,,,MI,$SUBID");
    out.line("SEGMENT=2,N3:$SUBADDR1,$SUBADDR1,$SUBADDR2");
    out.line("SEGMENT=2,N4:$SUBCITY,$SUBCITY,$SUBST,$SUBZIP");
    out.line("SEGMENT=2,DMG:$SUBDOB,D8,$SUBDOB,$SUBSEX,$SUBMSTATUS");
    out.line("SEGMENT=2,NM1,PR,2,$PAYERNAME,,,,,PI,$PAYERID");
    out.line("SEGMENT=2,N3:$PAYERADDR1,$PAYERADDR1,$PAYERADDR2");
    out.line("SEGMENT=2,N4:$PAYERCITY,$PAYERCITY,$PAYERST,$PAYERZIP");
    out.line("SEGMENT=2,HL,&HL,&HLP,23,&HLC");
    out.line("SEGMENT=2,PAT:$PATLNAME,$PATREL");
    out.line("SEGMENT=2,NM1:$PATLNAME,QC,1,$PATLNAME,$PATFNAME,$PATMI,,,MI:$PATID,$PATID");
    out.line("SEGMENT=2,N3:$PATADDR1SUBADDR1,$PATADDR1SUBADDR1,$PATADDR2SUBADDR2");
    out.line("SEGMENT=2,N4:$PATCITY,$PATCITY,$PATST,$PATZIP");
    out.line("SEGMENT=2,DMG:$PATDOB,D8,$PATDOB,$PATSEX,$PATMSTAT");
}

// The other payers of the claim (loops 2320, 2330A and 2330B): one loop per
// payer order that has coverage and is not the subscriber's own order, with
// its SBR, adjustments and amounts, the other subscriber's demographics
// (version 4010), the OI (whose indicators the map carries only on the
// claim: CLM08 and CLM09), the outpatient adjudication, the other
// subscriber's name and address and the other payer's name, address, paid
// date and references.
void write_claim_out_other_payers(MapWriter& out, const MapOptions& o) {
    for (const PayerOrder& order : kPayerOrders) {
        const std::string p(order.name);
        const std::string sub = p + "SUB";
        const std::string payer = p + "PAYER";
        const std::string loop = ":$" + p + "COV:$SUBORDER<>" + std::string(order.code);
        out.line("SEGMENT=2,SBR" + loop + ",$" + p + "COV,$" + p + "SUBREL" +
                 sbr_plan_elements(order.name));
        for (std::string_view group : kOtherPayerAdjustmentGroups) {
            const std::string g(group);
            std::string cas = "SEGMENT=2,CAS:$" + p + "CLMADJCODE1" + g + loop + "," + g;
            for (int k = 1; k <= kOtherPayerAdjustments; ++k)
                for (std::string_view part : kAdjustmentParts)
                    cas += ",$" + p + "CLMADJ" + std::string(part) + std::to_string(k) + g;
            out.line(cas);
        }
        for (const OtherPayerAmount& amount : kOtherPayerAmounts) {
            const std::string name = p + std::string(amount.suffix);
            out.line("SEGMENT=2,AMT:$" + name + loop + "," + std::string(amount.qualifier) + ",$" +
                     name);
        }
        if (is_4010(o))
            out.line("SEGMENT=2,DMG:$" + sub + "DOB" + loop + ",D8,$" + sub + "DOB,$" + sub +
                     "SEX,$" + sub + "MSTATUS");
        out.line("SEGMENT=2,OI" + loop + ",,,$BENEFITINDICATOR,,,$RELEASEOFINFORMATION");
        std::string moa = "SEGMENT=2,MOA" + loop;
        for (std::string_view name : kOtherPayerMoa) moa += ",$" + p + std::string(name);
        out.line(moa);
        out.line("SEGMENT=2,NM1" + loop + ",IL,1,$" + sub + "LNAME,$" + sub + "FNAME,$" + sub +
                 "MI,,,MI,$" + sub + "ID");
        out.line("SEGMENT=2,N3:$" + sub + "ADDR1" + loop + ",$" + sub + "ADDR1,$" + sub + "ADDR2");
        out.line("SEGMENT=2,N4:$" + sub + "CITY" + loop + ",$" + sub + "CITY,$" + sub + "ST,$" +
                 sub + "ZIP");
        out.line("SEGMENT=2,NM1" + loop + ",PR,2,$" + payer + "NAME,,,,,PI,$" + payer + "ID");
        out.line("SEGMENT=2,N3:$" + payer + "ADDR1" + loop + ",$" + payer + "ADDR1,$" + payer +
                 "ADDR2");
        out.line("SEGMENT=2,N4:$" + payer + "CITY" + loop + ",$" + payer + "CITY,$" + payer +
                 "ST,$" + payer + "ZIP");
        out.line("SEGMENT=2,DTP:$" + payer + "PAIDDATE" + loop + ",573,D8,$" + payer + "PAIDDATE");
        for (const FieldRow& row : kOtherPayerReferences) {
            const std::string name = p + std::string(row.name);
            out.line("SEGMENT=2,REF:$" + name + loop + "," + std::string(row.qualifier) + ",$" +
                     name);
        }
    }
}

// A provider of the claim (person, NM102 1), with its taxonomy when mapped;
// `taxonomy_code` is the PRV's provider code and list qualifier ("AT,PXC").
void write_claim_out_provider(MapWriter& out, std::string_view prefix, std::string_view code,
                              const std::string& taxonomy_code = {}, std::string_view id_name = {},
                              std::string_view last_name = {}) {
    const std::string p(prefix);
    const std::string id = id_name.empty() ? p + "ID" : std::string(id_name);
    const std::string lname = last_name.empty() ? p + "LNAME" : std::string(last_name);
    out.line("SEGMENT=2,NM1:$" + id + "," + std::string(code) + ",1,$" + lname + ",$" + p +
             "FNAME,$" + p + "MNAME,$" + p + "PREFIX,$" + p + "SUFFIX,$" + p + "IDCODE,$" + id);
    if (!taxonomy_code.empty())
        out.line("SEGMENT=2,PRV:$" + p + "TAXONOMY," + taxonomy_code + ",$" + p + "TAXONOMY");
}

// A provider of the claim: the identifier anchored on the claim's subscriber,
// everything else on the identifier.
void write_claim_provider(MapWriter& out, std::string_view prefix, std::string_view qualifier,
                          bool taxonomy, std::string_view taxonomy_qualifier,
                          std::string_view id_name = {}, std::string_view last_name = {}) {
    Entity e;
    e.prefix = prefix;
    e.qualifier = qualifier;
    std::string members = "ID LNAME FNAME MNAME PREFIX SUFFIX IDCODE TYPE";
    if (taxonomy) members += " TAXONOMY";
    if (!id_name.empty())
        members = "ID=" + std::string(id_name) + " LNAME=" + std::string(last_name) +
                  members.substr(std::string_view("ID LNAME").size());
    e.members = members;
    e.id_condition = "SUBID";
    e.name_condition = entity_member_name(e, "ID");
    e.taxonomy_qualifier = taxonomy_qualifier;
    out.entity(e);
}

// The claim identifier is the first field of every claim map: the table
// writer's record key (LOOKUP) is the first field's value, and a subscriber
// may carry several claims.
void write_claim_id(MapWriter& out) {
    constexpr FieldRow kClaimId[] = {{"CLAIMID", 20, "CLM", "", 0, 1, 0, "SUBID"}};
    out.rows(kClaimId);
}

void write_subscriber_id(MapWriter& out, int level) {
    constexpr FieldRow kSubscriberId[] = {{"SUBID", 16, "NM1", "IL", 2, 9}};
    out.rows(kSubscriberId, level);
}

void write_service_facility(MapWriter& out, const MapOptions& o) {
    const std::string qualifier = is_4010(o) ? "FA" : "77";
    out.line("FIELD=SERVICEFACILITYNAME,32,NM1," + qualifier + ",2,3,,SUBID");
    out.line("FIELD=SERVICEFACILIYID,16,NM1," + qualifier + ",2,9,,SUBID");
}

// ---- 837I -------------------------------------------------------------------

constexpr FieldRow k837IClaimHead[] = {
    {"CLAIMAMT", 20, "CLM", "", 0, 2, 0, "SUBID"},
    {"ADMISSIONDATETIME", 12, "DTP", "435", 2, 3, 0, "SUBID"},
    {"ADMISSIONTYPE", 1, "CL1", "", 0, 1, 0, "SUBID"},
    {"ADMISSIONSOURCE", 1, "CL1", "", 0, 2, 0, "SUBID"},
    {"PATIENTSTATUS", 2, "CL1", "", 0, 3, 0, "SUBID"},
    {"NURSINGHOMECODE", 1, "CL1", "", 0, 4, 0, "SUBID"},
    {"REPORTTYPECODE", 2, "PWK", "", 0, 1, 0, "SUBID"},
    {"REPORTTRANCODE", 2, "PWK", "", 0, 2, 0, "SUBID"},
    {"REPORTDESC", 30, "PWK", "", 0, 6, 0, "SUBID"},
    {"CLAIMNUMBER", 20, "REF", "D9", 2, 2, 0, "SUBID"},
    {"PROVACCEPTASSIGNMENTCODE", 1, "CLM", "", 0, 7, 0, "SUBID"},
    {"BENEFITINDICATOR", 1, "CLM", "", 0, 8, 0, "SUBID"},
    {"RELEASEOFINFORMATION", 1, "CLM", "", 0, 9, 0, "SUBID"},
};

constexpr FieldRow k837IClaimMiddle[] = {
    {"DISCHARGEHOUR", 4, "DTP", "096", 2, 3, 0, "SUBID"},
    {"STATEMENTDATE", 17, "DTP", "434", 2, 3, 0, "SUBID"},
    {"MEDICALRECORDNUMBER", 20, "REF", "EA", 2, 2, 0, "SUBID"},
    {"FACILITYCODEVALUE", 3, "CLM", "", 0, 5, 1, "SUBID"},
    {"FACILITYCODEQUALIFIER", 3, "CLM", "", 0, 5, 2, "SUBID"},
    {"FREQUENCYTYPECODE", 3, "CLM", "", 0, 5, 3, "SUBID"},
};

// The home health certification (CR6) besides its discharge date.
constexpr FieldRow kHomeHealth[] = {
    {"HHPROGNOSIS", 1, "CR6", "", 0, 1, 0, "SUBID"},
    {"HHSTARTDATE", 8, "CR6", "", 0, 2, 0, "SUBID"},
    {"HHCERTPERIOD", 17, "CR6", "", 0, 4, 0, "SUBID"},
    {"HHCERTTYPE", 1, "CR6", "", 0, 7, 0, "SUBID"},
    {"HHSNFIND", 1, "CR6", "", 0, 8, 0, "SUBID"},
};

constexpr FieldRow kClaimNotes[] = {
    {"PRIORAUTH", 20, "REF", "G1", 2, 2, 0, "SUBID"},
    {"K3DATA", 80, "K3", "", 0, 1, 0, "SUBID"},
    {"NOTECODE", 3, "NTE", "", 0, 1, 0, "SUBID"},
    {"NOTEDESC", 80, "NTE", "", 0, 2, 0, "SUBID"},
    {"SUPPLEMENTALINFOTYPE", 2, "PWK", "", 0, 1, 0, "SUBID"},
    {"SUPPLEMENTALINFOTRANS", 2, "PWK", "", 0, 2, 0, "SUBID"},
    {"SUPPLEMENTALINFODESC", 80, "PWK", "", 0, 7, 0, "SUBID"},
};

// The claim's notes and references. With the subscriber block, the prior
// authorization is the claim's only until its first other-payer loop: an
// other payer's REF G1 is not the claim's.
void write_claim_notes(MapWriter& out, const MapOptions& o) {
    FieldLine prior = FieldLine::from(kClaimNotes[0]);
    if (o.subscriber) prior.toggle_off = "OTHERPAYERORDER";
    out.field(prior);
    out.rows(std::span(kClaimNotes).subspan(1));
}

constexpr FieldRow k837IClaimTail[] = {
    {"NDCCODE", 11, "LIN", "N4", 3, 3, 0, "SUBID"},
    {"NDCUNITPRICE", 20, "CTP", "", 0, 3, 0, "SUBID"},
    {"NDCUNITS", 20, "CTP", "", 0, 4, 0, "SUBID"},
    {"ECODE", 7, "HI", "BN", 2, 1, 2, "SUBID"},
    {"PATIENTREASONFORVISIT", 30, "HI", "PR", 2, 1, 2, "SUBID"},
};

constexpr FieldRow k837IDrg[] = {
    {"DRG", 7, "HI", "DR", 2, 1, 2, "SUBID"},
    {"DRGAMT", 20, "AMT", "ZZ", 2, 2, 0, "SUBID"},
};

// An institutional service line: SV2 and its date, the line's drug (LIN and
// CTP) and its adjudication by another payer (SVD, DTP 573 and CAS).
constexpr FieldRow k837ILine[] = {
    {"IREVCODE", 10, "SV2", "", 0, 1},      {"IPROC", 10, "SV2", "", 0, 2, 2},
    {"IPROCQUAL", 2, "SV2", "", 0, 2, 1},   {"IMODA", 2, "SV2", "", 0, 2, 3},
    {"IMODB", 2, "SV2", "", 0, 2, 4},       {"IMODC", 2, "SV2", "", 0, 2, 5},
    {"IMODD", 2, "SV2", "", 0, 2, 6},       {"IAMT", 20, "SV2", "", 0, 3},
    {"IUNITS", 2, "SV2", "", 0, 4},         {"IQTY", 10, "SV2", "", 0, 5},
    {"IRATE", 20, "SV2", "", 0, 6},         {"IAMTNCC", 20, "SV2", "", 0, 7},
    {"IDOS", 17, "DTP", "472", 2, 3},       {"NDCCODE", 11, "LIN", "N4", 3, 3},
    {"NDCUNITPRICE", 20, "CTP", "", 0, 3},  {"NDCUNITS", 20, "CTP", "", 0, 4},
    {"NDCUNITTYPE", 2, "CTP", "", 0, 5, 1}, {"IADJUDID", 16, "SVD", "", 0, 1},
    {"IADJUDAMT", 20, "SVD", "", 0, 2},     {"IADJUDPROCQUAL", 2, "SVD", "", 0, 3, 1},
    {"IADJUDPROC", 10, "SVD", "", 0, 3, 2}, {"IADJUDUNITS", 10, "SVD", "", 0, 5},
    {"IADJUDDATE", 10, "DTP", "573", 2, 3}, {"IADJGRPCODE", 2, "CAS", "", 0, 1},
    {"IADJREASONCODE", 5, "CAS", "", 0, 2}, {"IADJAMOUNT", 20, "CAS", "", 0, 3},
    {"IADJQTY", 10, "CAS", "", 0, 4},
};

constexpr FieldRow kBhtFields[] = {
    {"TRANSACTIONSETCODE", 2, "BHT", "", 0, 2, 0, "", 0, 1},
    {"TRANSACTIONID", 30, "BHT", "", 0, 3, 0, "", 0, 1},
    {"TRANSACTIONDATE", 8, "BHT", "", 0, 4, 0, "", 0, 1},
    {"TRANSACTIONTIME", 8, "BHT", "", 0, 5, 0, "", 0, 1},
    {"TRANSACTIONTYPE", 2, "BHT", "", 0, 6, 0, "", 0, 1},
};

// The repeated HI groups of the institutional claim. A member's name is its
// base plus the element number; `out_position` is where the member stands in
// the composite of the out-mapping line.
struct HiMember {
    std::string_view base;
    int subelement;
    int width;
    bool plain_number;  // element number without a leading zero for a count of 1
    int out_position;
};

struct HiGroup {
    std::vector<HiMember> members;
    int elements;
    std::string_view qualifier_4010;  // empty: not written
    std::string_view qualifier_5010;
    std::string_view qualifier_other;  // transaction based (and no version chosen)
    bool occurrence;                   // repeated groups carry the occurrence number
    int MapOptions::*count;
    std::string_view out_literals;  // fixed composite parts, "position:text;..."
};

const std::vector<HiGroup>& hi_groups() {
    static const std::vector<HiGroup> groups = {
        {{{"OTHERDX", 2, 7, false, 2}, {"OPOAIND", 9, 1, true, 9}},
         12,
         "BF",
         "ABF:BF",
         "ABF:BF",
         true,
         &MapOptions::other_diagnosis,
         ""},
        {{{"OTHERPROC", 2, 7, false, 2}},
         12,
         "BBQ:BQ:BO",
         "BBQ:BQ",
         "BBQ:BQ:BO",
         true,
         &MapOptions::other_procedure,
         ""},
        {{{"OCCURRENCESPAN", 2, 12, false, 2}},
         12,
         "BI",
         "BI",
         "BI",
         false,
         &MapOptions::occurrence_span,
         ""},
        {{{"OCCURRENCECODE", 2, 12, false, 2}, {"OCCURRENCEDATE", 4, 12, false, 4}},
         12,
         "BH",
         "ABH",
         "BH",
         false,
         &MapOptions::occurrence_code,
         "3:D8"},
        {{{"VALUECODE", 2, 12, false, 2},
          {"VALUEAMOUNT", 5, 12, false, 5},
          {"VALUEQTY", 6, 12, false, 6}},
         10,
         "BE",
         "ABE",
         "BE",
         false,
         &MapOptions::value_code,
         ""},
        {{{"CONDITIONCODE", 2, 12, false, 2}},
         12,
         "BG",
         "ABG",
         "BG",
         false,
         &MapOptions::condition_code,
         ""},
        {{{"TREATMENTCODE", 2, 12, false, 2}},
         12,
         "TC",
         "ATC",
         "TC",
         false,
         &MapOptions::treatment_code,
         ""},
        {{{"ADMITTINGDX", 2, 7, false, 2}},
         12,
         "",
         "ABJ",
         "BJ",
         true,
         &MapOptions::admitting_diagnosis,
         ""},
        {{{"VISITREASONDX", 2, 7, false, 2}},
         12,
         "",
         "APR",
         "PR",
         true,
         &MapOptions::visit_reason,
         ""},
    };
    return groups;
}

std::string_view group_qualifier(const HiGroup& g, const MapOptions& o) {
    if (o.version == kVersion4010) return g.qualifier_4010;
    if (o.version == kVersion5010) return g.qualifier_5010;
    return g.qualifier_other;
}

// The principal procedure: element 1 only, written whatever the counts.
std::string_view principal_procedure_qualifier(const MapOptions& o) {
    if (o.version == kVersion5010) return "BBR:BR";
    return "BR";
}

std::string first_alternative(std::string_view qualifiers) {
    return std::string(qualifiers.substr(0, qualifiers.find(':')));
}

std::string two_digits(int n) {
    return line_suffix(n, LineSuffix::kTwoDigits);
}

// Calls `visit(member_names, occurrence)` once per element and occurrence of a
// group, in output order; `member_names` follow the group's members.
template <typename Visit>
void for_each_hi_element(const HiGroup& g, const MapOptions& o, Visit visit) {
    const int count = o.*(g.count);
    if (count <= 0 || group_qualifier(g, o).empty()) return;
    for (int occurrence = 1; occurrence <= count; ++occurrence) {
        for (int p = 1; p <= g.elements; ++p) {
            std::vector<std::string> names;
            for (const HiMember& m : g.members) {
                if (count == 1) {
                    names.push_back(std::string(m.base) +
                                    (m.plain_number ? std::to_string(p) : two_digits(p)));
                } else {
                    names.push_back(std::string(m.base) + two_digits(p) + "_" +
                                    std::to_string(occurrence));
                }
            }
            visit(p, names, count == 1 ? 0 : occurrence);
        }
    }
}

void write_hi_groups(MapWriter& out, const MapOptions& o) {
    const auto& groups = hi_groups();
    auto write_group = [&](const HiGroup& g) {
        const std::string qualifier(group_qualifier(g, o));
        for_each_hi_element(g, o, [&](int p, const std::vector<std::string>& names, int occ) {
            for (std::size_t i = 0; i < g.members.size(); ++i) {
                FieldLine f;
                f.name = names[i];
                f.width = g.members[i].width;
                f.segment = "HI";
                f.qualifier = qualifier;
                f.qualifier_position = 2;
                f.element = p;
                f.subelement = g.members[i].subelement;
                f.condition = "SUBID";
                f.occurrence = g.occurrence ? occ : 0;
                out.field(f);
            }
        });
    };
    write_group(groups[0]);
    const std::string principal(principal_procedure_qualifier(o));
    out.line("FIELD=PRINCIPLEPROCICD9,7,HI," + principal + ",2,1,2,SUBID");
    // The date stands with the ICD code or the HCPCS code (BP), whichever is sent.
    out.line("FIELD=PRINCIPLEPROCDATE,7,HI," + principal + ":BP,2,1,4,SUBID");
    out.line("FIELD=PRINCIPLEPROCHCFA,7,HI,BP,2,1,2,SUBID");
    for (std::size_t i = 1; i < groups.size(); ++i) write_group(groups[i]);
}

// One conditional HI line per element of every group.
// One HI segment per group (and occurrence), as the guide sends it: element p
// holds the group's code and the members of p, and stands only when its
// first member has a value (an empty one ends the segment).
void write_hi_out_lines(MapWriter& out, const MapOptions& o) {
    for (const HiGroup& g : hi_groups()) {
        const std::string code = first_alternative(group_qualifier(g, o));
        std::string segment;
        auto close = [&] {
            if (!segment.empty()) out.line(segment);
            segment.clear();
        };
        for_each_hi_element(g, o, [&](int p, const std::vector<std::string>& names, int) {
            std::vector<std::string> parts(1, code);
            auto put = [&parts](int position, const std::string& text) {
                if (static_cast<int>(parts.size()) < position) parts.resize(position);
                parts[static_cast<std::size_t>(position - 1)] = text;
            };
            for (std::size_t i = 0; i < g.members.size(); ++i)
                put(g.members[i].out_position, "$" + names[i]);
            if (!g.out_literals.empty()) {
                std::string_view lit = g.out_literals;
                put(lit[0] - '0', std::string(lit.substr(2)));
            }
            std::string composite = "%";
            for (std::size_t i = 0; i < parts.size(); ++i) {
                if (i > 0) composite += ';';
                composite += parts[i];
            }
            if (p == 1) {
                close();
                segment = "SEGMENT=2,HI:$" + names[0] + "," + composite;
            } else {
                segment += "," + composite + ":$" + names[0];
            }
        });
        close();
    }
}

// The first HI of a claim holds the principal diagnosis, taken unqualified.
void write_principal_diagnosis(MapWriter& out, const MapOptions& o) {
    out.line("FIELD=PRINCIPALDX,7,HI,,,1,2,SUBID");
    if (is_4010(o)) {
        // Version 4010 sends the admitting diagnosis in the principal's HI,
        // as its second element (HI*BK:code*BJ:code).
        out.line("FIELD=ADMITDX,7,HI,BJ,3,2,2,SUBID");
    } else {
        out.line("FIELD=PPOAIND,1,HI,,,1,9,SUBID");
        out.line("FIELD=ADMITDX,7,HI,ABJ:BJ,2,1,2,SUBID");
    }
}

// The name the first service line gives `row`; empty when the map has no lines.
std::string first_line_name(const FieldRow& row, int service_lines) {
    if (service_lines < 1) return {};
    return std::string(row.name) + line_suffix(1, LineSuffix::kTwoDigits);
}

void write_service_lines(MapWriter& out, std::span<const FieldRow> rows, int count,
                         std::string_view anchor) {
    for (int n = 1; n <= count; ++n) out.line_rows(rows, n, LineSuffix::kTwoDigits, anchor);
}

// The field blocks of the institutional claim, as the 837I and the 820 share
// them; `people` gives the levels of the subscriber and patient blocks.
void write_837i_fields(MapWriter& out, const MapOptions& o, PeopleLevels people) {
    const bool v4010 = is_4010(o);
    write_claim_id(out);
    write_subscriber_id(out, people.subscriber);
    if (o.billing_provider) {
        write_group_entity(
            out, "BILLINGPROVIDER", "85",
            o.billing_provider_batch ? "ID NAME ADDR1 ADDR2 CITY ST ZIP" : "ID NAME");
    }
    write_group_entity(out, "PAYTOPROVIDER", "87");
    if (o.coverage) out.rows(kCoverageFlags, people.subscriber);
    if (o.subscriber) write_claim_subscriber(out, people.subscriber);
    if (o.coverage)
        write_other_payers(out, people.subscriber, first_line_name(k837ILine[0], o.service_lines));
    if (o.patient) write_claim_patient(out, people.patient);

    out.rows(k837IClaimHead);
    if (v4010 || o.version == kVersionTransactionBased) {
        out.line("FIELD=DISCHARGEDATE,10,CR6,,,5,,SUBID");
        out.rows(kHomeHealth);
    }
    out.rows(k837IClaimMiddle);
    write_principal_diagnosis(out, o);
    write_claim_notes(out, o);
    out.rows(k837IClaimTail);

    write_claim_provider(out, "ATTENDING", "71", true, "AT");
    write_claim_provider(out, "OPERATING", "72", true, "OP", "OPERATEINGID", "OPERATEINGLNAME");
    if (!v4010) {
        write_claim_provider(out, "REFERRING", "DN", true, "RF");
        write_claim_provider(out, "RENDERING", "82", true, "PE");
    }
    write_service_facility(out, o);
    write_hi_groups(out, o);
    out.rows(k837IDrg);
    write_service_lines(out, k837ILine, o.service_lines, "SUBID");
    if (!v4010) write_group_entity(out, "PAYTOPLA", "PE");
    write_header_entity(out, "RECEIVER", "40");
    write_header_entity(out, "SUBMITTER", "41");
    out.rows(kBhtFields);
    write_interchange_fields(out, o.billing_provider);
    out.file_fields();
}

void write_837i_out_mapping(MapWriter& out, const MapOptions& o) {
    out.blank(2);
    out.line("************************************* X12 Out Mapping");
    write_claim_out_header(out, o, "004010X096A1");
    write_claim_out_subscriber(out);
    out.line(
        "SEGMENT=2,CLM,$CLAIMID,$CLAIMAMT,,,%$FACILITYCODEVALUE;$FACILITYCODEQUALIFIER;"
        "$FREQUENCYTYPECODE,,$PROVACCEPTASSIGNMENTCODE,$BENEFITINDICATOR,$RELEASEOFINFORMATION");
    out.line("SEGMENT=2,DTP:$DISCHARGEHOUR,096,TM,$DISCHARGEHOUR");
    out.line("SEGMENT=2,DTP:$STATEMENTDATE,434,RD8,$STATEMENTDATE");
    out.line("SEGMENT=2,DTP:$ADMISSIONDATETIME,435,D8,$ADMISSIONDATETIME");
    out.line(
        "SEGMENT=2,CL1:$ADMISSIONTYPE,$ADMISSIONTYPE,$ADMISSIONSOURCE,$PATIENTSTATUS,"
        "$NURSINGHOMECODE");
    // One PWK fills both the report and the supplemental information fields;
    // PWK05 (AC) stands with the attachment's control number.
    out.line(
        "SEGMENT=2,PWK:$SUPPLEMENTALINFOTYPE,$SUPPLEMENTALINFOTYPE,$SUPPLEMENTALINFOTRANS,,,"
        "AC:$REPORTDESC,$REPORTDESC,$SUPPLEMENTALINFODESC");
    out.line("SEGMENT=2,REF:$PRIORAUTH,G1,$PRIORAUTH");
    out.line("SEGMENT=2,REF:$CLAIMNUMBER,D9,$CLAIMNUMBER");
    out.line("SEGMENT=2,REF:$MEDICALRECORDNUMBER,EA,$MEDICALRECORDNUMBER");
    out.line("SEGMENT=2,K3:$K3DATA,$K3DATA");
    out.line("SEGMENT=2,NTE:$NOTEDESC,$NOTECODE,$NOTEDESC");
    if (is_4010(o) || o.version == kVersionTransactionBased)
        out.line(
            "SEGMENT=2,CR6:$HHPROGNOSIS,$HHPROGNOSIS,$HHSTARTDATE,RD8:$HHCERTPERIOD,"
            "$HHCERTPERIOD,$DISCHARGEDATE,,$HHCERTTYPE,$HHSNFIND");
    if (is_4010(o)) {
        out.line("SEGMENT=2,HI:$PRINCIPALDX,%BK;$PRINCIPALDX,%BJ;$ADMITDX:$ADMITDX");
    } else {
        out.line("SEGMENT=2,HI:$PRINCIPALDX,%ABK;$PRINCIPALDX;;;;;;;$PPOAIND");
        out.line("SEGMENT=2,HI:$ADMITDX,%ABJ;$ADMITDX");
    }
    // The principal procedure, ICD or HCPCS (BP), with its date when it has
    // one (a date qualifier is written only with its date).
    const std::string icd = "%" + first_alternative(principal_procedure_qualifier(o)) + ";";
    for (const auto& [field, code] :
         {std::pair{std::string("PRINCIPLEPROCICD9"), icd}, {"PRINCIPLEPROCHCFA", "%BP;"}}) {
        out.line("SEGMENT=2,HI:$" + field + ":$PRINCIPLEPROCDATE," + code + "$" + field +
                 ";D8;$PRINCIPLEPROCDATE");
        out.line("SEGMENT=2,HI:$" + field + ":$PRINCIPLEPROCDATE=," + code + "$" + field);
    }
    write_hi_out_lines(out, o);
    out.line("SEGMENT=2,HI:$ECODE,%BN;$ECODE");
    // Transaction-based maps send the reason for visit in the visit reason group.
    if (o.version != kVersionTransactionBased)
        out.line("SEGMENT=2,HI:$PATIENTREASONFORVISIT,%PR;$PATIENTREASONFORVISIT");
    out.line("SEGMENT=2,HI:$DRG,%DR;$DRG");
    out.line("SEGMENT=2,AMT:$DRGAMT,ZZ,$DRGAMT");
    // Version 4010 names the taxonomy list ZZ, later versions PXC.
    const std::string list = is_4010(o) ? ",ZZ" : ",PXC";
    write_claim_out_provider(out, "ATTENDING", "71", "AT" + list);
    write_claim_out_provider(out, "OPERATING", "72", "OP" + list, "OPERATEINGID",
                             "OPERATEINGLNAME");
    if (!is_4010(o)) {
        write_claim_out_provider(out, "REFERRING", "DN", "RF" + list);
        write_claim_out_provider(out, "RENDERING", "82", "PE" + list);
    }
    out.line("SEGMENT=2,NM1:$SERVICEFACILITYNAME," + std::string(is_4010(o) ? "FA" : "77") +
             ",2,$SERVICEFACILITYNAME,,,,,XX,$SERVICEFACILIYID");
    write_claim_out_other_payers(out, o);
    out.line("SEGMENT=3,LX,&LX");
    out.line(
        "SEGMENT=3,SV2,$IREVCODE,%$IPROCQUAL;$IPROC;$IMODA;$IMODB;$IMODC;$IMODD,$IAMT,$IUNITS,"
        "$IQTY,$IRATE,$IAMTNCC");
    out.line("SEGMENT=3,DTP:$IDOS,472,D8,$IDOS");
    out.line("SEGMENT=3,LIN:$NDCCODE,,N4,$NDCCODE");
    out.line("SEGMENT=3,CTP:$NDCUNITS,,,$NDCUNITPRICE,$NDCUNITS,%$NDCUNITTYPE");
    out.line(
        "SEGMENT=3,SVD:$IADJUDID,$IADJUDID,$IADJUDAMT,%$IADJUDPROCQUAL;$IADJUDPROC,,$IADJUDUNITS");
    out.line("SEGMENT=3,CAS:$IADJGRPCODE,$IADJGRPCODE,$IADJREASONCODE,$IADJAMOUNT,$IADJQTY");
    out.line("SEGMENT=3,DTP:$IADJUDDATE,573,D8,$IADJUDDATE");
}

// ---- 837P and 837D ------------------------------------------------------------

constexpr FieldRow kProfessionalClaimHead[] = {
    {"CLAIMAMT", 20, "CLM", "", 0, 2, 0, "SUBID"},
    {"PROVSIGNATUREONFILE", 1, "CLM", "", 0, 6, 0, "SUBID"},
    {"PROVACCEPTASSIGNMENTCODE", 1, "CLM", "", 0, 7, 0, "SUBID"},
    {"BENEFITINDICATOR", 1, "CLM", "", 0, 8, 0, "SUBID"},
    {"RELEASEOFINFORMATION", 1, "CLM", "", 0, 9, 0, "SUBID"},
    {"RELATEDCAUSE", 3, "CLM", "", 0, 11, 1, "SUBID"},
    {"FACILITYCODEVALUE", 3, "CLM", "", 0, 5, 1, "SUBID"},
    {"FACILITYCODEQUALIFIER", 3, "CLM", "", 0, 5, 2, "SUBID"},
    {"FREQUENCYTYPECODE", 3, "CLM", "", 0, 5, 3, "SUBID"},
};

constexpr FieldRow kProfessionalDates[] = {
    {"ORDERDATE", 17, "DTP", "938", 2, 3, 0, "SUBID"},
    {"INITIALTREATMENTDATE", 17, "DTP", "454", 2, 3, 0, "SUBID"},
    {"REFERRALDATE", 17, "DTP", "330", 2, 3, 0, "SUBID"},
    {"DATELASTSEEN", 17, "DTP", "304", 2, 3, 0, "SUBID"},
    {"ONSETILLNESSDATE", 17, "DTP", "431", 2, 3, 0, "SUBID"},
    {"ACUTEMANIFESTATIONDATE", 17, "DTP", "453", 2, 3, 0, "SUBID"},
    {"SIMILARILLNESONSETDATE", 17, "DTP", "438", 2, 3, 0, "SUBID"},
    {"LMPDATE", 17, "DTP", "484", 2, 3, 0, "SUBID"},
    {"LASTXRAYDATE", 17, "DTP", "455", 2, 3, 0, "SUBID"},
    {"ESTDOB", 17, "DTP", "ABT", 2, 3, 0, "SUBID"},
    {"PRESCRIPTIONDATE", 17, "DTP", "471", 2, 3, 0, "SUBID"},
    {"DISABILITYBEGINDATE", 17, "DTP", "360", 2, 3, 0, "SUBID"},
    {"DISABILITYENDDATE", 17, "DTP", "361", 2, 3, 0, "SUBID"},
    {"LASTWORKDATE", 17, "DTP", "297", 2, 3, 0, "SUBID"},
    {"AUTHRETURNWORKDATE", 17, "DTP", "296", 2, 3, 0, "SUBID"},
    {"ADMISSIONDATE", 17, "DTP", "435", 2, 3, 0, "SUBID"},
    {"DISHCHARGEDATE", 17, "DTP", "096", 2, 3, 0, "SUBID"},
    {"ASSUMEDCAREDATE", 17, "DTP", "090", 2, 3, 0, "SUBID"},
    {"RELINQUISHCAREDATE", 17, "DTP", "091", 2, 3, 0, "SUBID"},
};

constexpr FieldRow kClaimReferences[] = {
    {"MEDICALRECORDNUMBER", 20, "REF", "EA", 2, 2, 0, "SUBID"},
    {"CLAIMNUMBER", 20, "REF", "D9", 2, 2, 0, "SUBID"},
};

constexpr FieldRow kProfessionalDiagnoses[] = {
    {"DX1", 6, "HI", "", 0, 1, 2, "SUBID"}, {"DX2", 6, "HI", "", 0, 2, 2, "SUBID"},
    {"DX3", 6, "HI", "", 0, 3, 2, "SUBID"}, {"DX4", 6, "HI", "", 0, 4, 2, "SUBID"},
    {"DX5", 6, "HI", "", 0, 5, 2, "SUBID"},
};

constexpr FieldRow kProfessionalLine[] = {
    {"PROC", 10, "SV1", "", 0, 1, 2},     {"MODA", 2, "SV1", "", 0, 1, 3},
    {"MODB", 2, "SV1", "", 0, 1, 4},      {"MODC", 2, "SV1", "", 0, 1, 5},
    {"MODD", 2, "SV1", "", 0, 1, 6},      {"AMT", 20, "SV1", "", 0, 2},
    {"UNITS", 2, "SV1", "", 0, 3},        {"QTY", 10, "SV1", "", 0, 4},
    {"FACILITYCODE", 2, "SV1", "", 0, 5}, {"DCPA", 2, "SV1", "", 0, 7, 1},
    {"DCPB", 2, "SV1", "", 0, 7, 2},      {"DCPC", 2, "SV1", "", 0, 7, 3},
    {"DCPD", 2, "SV1", "", 0, 7, 4},      {"DOS", 17, "DTP", "472", 2, 3},
};

constexpr FieldRow kDentalLine[] = {
    {"DPROC", 10, "SV3", "", 0, 1, 2}, {"DMODA", 2, "SV3", "", 0, 1, 3},
    {"DMODB", 2, "SV3", "", 0, 1, 4},  {"DMODC", 2, "SV3", "", 0, 1, 5},
    {"DMODD", 2, "SV3", "", 0, 1, 6},  {"DAMT", 20, "SV3", "", 0, 2},
    {"DUNITS", 10, "SV3", "", 0, 6},   {"DDOS", 17, "DTP", "472", 2, 3},
};

// SUBID, coverage flags, subscriber, other payers and patient of the
// professional and dental claims.
void write_claim_people(MapWriter& out, const MapOptions& o, const FieldRow& first_line_row) {
    write_claim_id(out);
    write_subscriber_id(out, kClaimLoops.subscriber);
    if (o.coverage) out.rows(kCoverageFlags, kClaimLoops.subscriber);
    if (o.subscriber) write_claim_subscriber(out, kClaimLoops.subscriber);
    if (o.coverage)
        write_other_payers(out, kClaimLoops.subscriber,
                           first_line_name(first_line_row, o.service_lines));
    if (o.patient) write_claim_patient(out, kClaimLoops.patient);
}

// An ambulance location: its NM1 may carry no name, so the entity code (TYPE)
// anchors the address, which is the one right after that NM1.
void write_ambulance(MapWriter& out, std::string_view prefix, std::string_view qualifier) {
    Entity e;
    e.prefix = prefix;
    e.qualifier = qualifier;
    e.members = "TYPE NAME ADDR1 ADDR2 CITY ST ZIP";
    e.name_condition = "SUBID";
    e.detail_condition = std::string(prefix) + "TYPE";
    e.previous_segment = "NM1";
    e.previous_qualifier = qualifier;
    e.previous_position = 2;
    out.entity(e);
}

// Out-mapping of the professional and dental claims; `line_segment` is the
// service line template, `service_date` the field of the service date.
void write_small_out_mapping(MapWriter& out, const MapOptions& o, bool dental,
                             std::string_view line_segment) {
    out.blank();
    write_claim_out_header(out, o, dental ? "004010X097A1" : "004010X098A1");
    write_claim_out_subscriber(out);
    out.line(
        "SEGMENT=2,CLM,$CLAIMID,$CLAIMAMT,,,%$FACILITYCODEVALUE;$FACILITYCODEQUALIFIER;"
        "$FREQUENCYTYPECODE,$PROVSIGNATUREONFILE,$PROVACCEPTASSIGNMENTCODE,$BENEFITINDICATOR,"
        "$RELEASEOFINFORMATION,,%$RELATEDCAUSE");
    if (!dental)
        for (const FieldRow& date : kProfessionalDates)
            out.line("SEGMENT=2,DTP:$" + std::string(date.name) + "," +
                     std::string(date.qualifier) + ",D8,$" + std::string(date.name));
    out.line(
        "SEGMENT=2,PWK:$SUPPLEMENTALINFOTYPE,$SUPPLEMENTALINFOTYPE,$SUPPLEMENTALINFOTRANS,,,,,"
        "$SUPPLEMENTALINFODESC");
    for (const FieldRow& ref : {kClaimNotes[0], kClaimReferences[1], kClaimReferences[0]})
        out.line("SEGMENT=2,REF:$" + std::string(ref.name) + "," + std::string(ref.qualifier) +
                 ",$" + std::string(ref.name));
    out.line("SEGMENT=2,K3:$K3DATA,$K3DATA");
    out.line("SEGMENT=2,NTE:$NOTEDESC,$NOTECODE,$NOTEDESC");
    if (!dental) {
        const bool v4010 = is_4010(o);
        std::string hi = std::string("SEGMENT=2,HI:$DX1,%") + (v4010 ? "BK" : "ABK") + ";$DX1";
        for (int n = 2; n <= 5; ++n) {
            const std::string dx = "$DX" + std::to_string(n);
            hi += std::string(",%") + (v4010 ? "BF" : "ABF") + ";" + dx + ":" + dx;
        }
        out.line(hi);
        write_claim_out_provider(out, "REFERRING", "DN");
        write_claim_out_provider(out, "RENDERING", "82");
        out.line("SEGMENT=2,NM1:$SERVICEFACILITYNAME," + std::string(v4010 ? "FA" : "77") +
                 ",2,$SERVICEFACILITYNAME,,,,,XX,$SERVICEFACILIYID");
        write_claim_out_provider(out, "SUPERVISING", "DQ");
        for (const auto& [prefix, code] :
             {std::pair{"AMBULANCEPICKUPLOC", "PW"}, {"AMBULANCEDROPOFFLOC", "45"}}) {
            const std::string p = prefix;
            out.line("SEGMENT=2,NM1:$" + p + "TYPE," + code + ",2,$" + p + "NAME");
            out.line("SEGMENT=2,N3:$" + p + "ADDR1,$" + p + "ADDR1,$" + p + "ADDR2");
            out.line("SEGMENT=2,N4:$" + p + "CITY,$" + p + "CITY,$" + p + "ST,$" + p + "ZIP");
        }
    }
    write_claim_out_other_payers(out, o);
    out.line("SEGMENT=3,LX,&LX");
    out.line(line_segment);
    out.line(std::string("SEGMENT=3,DTP:$") + (dental ? "DDOS" : "DOS") + ",472,D8,$" +
             (dental ? "DDOS" : "DOS"));
}

}  // namespace

void write_837i(MapWriter& out, const MapOptions& o) {
    write_837i_fields(out, o, kClaimLoops);
    write_837i_out_mapping(out, o);
}

void write_837p(MapWriter& out, const MapOptions& o) {
    const bool v4010 = is_4010(o);
    write_claim_people(out, o, kProfessionalLine[0]);
    out.rows(kProfessionalClaimHead);
    out.rows(kProfessionalDates);
    out.rows(kClaimReferences);
    write_claim_notes(out, o);
    out.rows(kProfessionalDiagnoses);
    write_claim_provider(out, "REFERRING", "DN", false, "");
    write_claim_provider(out, "RENDERING", "82", false, "");
    write_claim_provider(out, "SUPERVISING", "DQ", false, "");
    write_service_facility(out, o);
    if (!v4010) {
        write_ambulance(out, "AMBULANCEPICKUPLOC", "PW");
        write_ambulance(out, "AMBULANCEDROPOFFLOC", "45");
    }
    write_service_lines(out, kProfessionalLine, o.service_lines, "SUBID");
    write_group_entity(out, "BILLINGPROVIDER", "85");
    write_group_entity(out, "PAYTOPROVIDER", "87");
    if (!v4010) write_group_entity(out, "PAYTOPLA", "PE");
    write_header_entity(out, "SUBMITTER", "41");
    write_header_entity(out, "RECEIVER", "40");
    out.rows(kBhtFields);
    write_interchange_fields(out, true);
    out.file_fields();
    write_small_out_mapping(
        out, o, false,
        "SEGMENT=3,SV1,%HC;$PROC;$MODA;$MODB;$MODC;$MODD,$AMT,$UNITS,$QTY,$FACILITYCODE,,"
        "%$DCPA;$DCPB;$DCPC;$DCPD");
}

void write_837d(MapWriter& out, const MapOptions& o) {
    write_claim_people(out, o, kDentalLine[0]);
    out.rows(kProfessionalClaimHead);
    out.rows(kClaimReferences);
    write_claim_notes(out, o);
    write_service_lines(out, kDentalLine, o.service_lines, "SUBID");
    write_group_entity(out, "BILLINGPROVIDER", "85");
    write_group_entity(out, "PAYTOPROVIDER", "87");
    if (o.version == kVersion5010) write_group_entity(out, "PAYTOPLA", "PE");
    write_header_entity(out, "SUBMITTER", "41");
    write_header_entity(out, "RECEIVER", "40");
    out.rows(kBhtFields);
    write_interchange_fields(out, true);
    out.file_fields();
    write_small_out_mapping(
        out, o, true, "SEGMENT=3,SV3,%AD;$DPROC;$DMODA;$DMODB;$DMODC;$DMODD,$DAMT,,,,$DUNITS");
}

void write_820(MapWriter& out, const MapOptions& options) {
    // The 820 asks no include question: only the unconditional blocks of the
    // institutional claim, with every repeat count at its default.
    MapOptions o;
    o.transaction = options.transaction;
    o.version = options.version;
    o.service_lines = options.service_lines;
    write_837i_fields(out, o, PeopleLevels{});
    out.blank();
    write_835_out_mapping(out);
    out.blank();
    out.line("SCREEN=0,BUTTON1,View Claims,1");
    out.line("SCREEN=1,TITLE,Claim Selection Screen,1");
    out.line("SCREEN=1,FIELD,SUBID,Subscriber ID,1");
    out.line("SCREEN=1,FIELD,CLAIMID,Claim ID,1");
    out.line("SCREEN=1,FIELD,CLAIMAMT,Claim Amount,1");
    out.line("SCREEN=1,FIELD,STATEMENTDATE,Statement Date,1");
    out.line("SCREEN=1,BUTTON1,Select Claim,2");
    out.line("SCREEN=2,TITLE,Claim Detail Screen,2");
    out.line("SCREEN=2,FIELD,CLAIMID,Claim ID,1");
    out.line("SCREEN=2,FIELD,CLAIMAMT,Claim Amount,1");
    out.line("SCREEN=2,FIELD,SUBID,Subscriber ID,1");
    out.line("SCREEN=2,FIELD,ADMISSIONDATETIME,Admission,1");
    out.line("SCREEN=2,FIELD,ADMISSIONTYPE,,0");
    out.line("SCREEN=2,FIELD,ADMISSIONSOURCE,,0");
    out.line("SCREEN=2,FIELD,PATIENTSTATUS,Patient Status,1");
    out.line("SCREEN=2,FIELD,STATEMENTDATE,Statement Date,1");
    out.line("SCREEN=2,FIELD,MEDICALRECORDNUMBER,Medical Record,1");
    out.line("SCREEN=2,FIELD,PRINCIPALDX,Principal Diagnosis,1");
    out.line("SCREEN=2,FIELD,PRIORAUTH,,0");
    out.line("SCREEN=2,BUTTON1,Revenue Codes,3");
    out.line("SCREEN=2,BUTTON2,Diagnosis Codes,3");
    out.line("SCREEN=2,BUTTON3,Procedure Codes,3");
    out.line("SCREEN=2,BUTTON4,Value Codes,3");
    out.line("SCREEN=3,TITLE,Revenue Codes,3,IREVCODE");
    out.line("SCREEN=3,FIELD,IREVCODE,Revenue Code,1");
    out.line("SCREEN=3,FIELD,IPROC,Procedure,1");
    out.line("SCREEN=3,FIELD,IAMT,Amount,1");
    out.line("SCREEN=3,FIELD,IQTY,Units,1");
    out.line("SCREEN=3,FIELD,IDOS,Service Date,1");
    out.line("SCREEN=3,BUTTON1,Detail,4");
    out.line("SCREEN=4,TITLE,Revenue Code Detail,4");
}

}  // namespace zk::mapgen_internal
