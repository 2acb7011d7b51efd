// Claims for the form tests: field maps answering the claim field names.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "viewer/unit_lookup.h"

namespace zk::viewer::test {

using Fields = std::map<std::string, std::string, std::less<>>;

// Answers a field name from its own copy of the map, so the result outlives the map passed in. A
// change made to that map afterwards is not seen; call this again after editing the fields. A name
// that is not in the map reads as an empty string, exactly like a field that is present but blank.
inline FieldValue claim_of(const Fields& fields) {
    return [fields](std::string_view name) {
        // The transparent std::less<> of Fields lets find take the string_view directly, without
        // building a string for each lookup.
        auto found = fields.find(name);
        return found == fields.end() ? std::string() : found->second;
    };
}

// A professional claim as the catalogue answers it: a dependent patient, a
// payer with one address line, seven service lines.
inline Fields seven_line_claim() {
    // Patient and subscriber differ in first name, street, city, birth date and sex, so a test can
    // tell whose value was printed.
    Fields f = {
        {"PAYERNAME", "BLUE RIVER HEALTH PLAN"},
        {"PAYERADDR1", "PO BOX 1200"},
        {"PAYERCITY", "SPRINGFIELD"},
        {"PAYERSTATE", "IL"},
        {"PAYERZIP", "62701"},
        {"SUBCLMTYPECODE", "CI"},
        {"SUBID", "XYZ123456789"},
        {"SUBLNAME", "SMITH"},
        {"SUBFNAME", "JOHN"},
        {"SUBMI", "Q"},
        {"SUBADDR1", "12 ELM STREET"},
        {"SUBCITY", "PEORIA"},
        {"SUBST", "IL"},
        {"SUBZIP", "61602"},
        {"SUBDOB", "19650704"},
        {"SUBSEX", "M"},
        {"PATLNAME", "SMITH"},
        {"PATFNAME", "AMY"},
        {"PATADDR1", "14 OAK LANE"},
        {"PATCITY", "PEKIN"},
        {"PATST", "IL"},
        {"PATZIP", "61554"},
        {"PATDOB", "20100315"},
        {"PATSEX", "F"},
        {"PATREL", "Child"},
        {"RELATEDCAUSECODE", "AA"},
        {"REFFNAME", "ANNA"},
        {"REFLNAME", "JONES"},
        {"REFID", "1234567893"},
        {"DX1", "J069"},
        {"DX2", "R509"},
        {"DX3", "Z23"},
        {"DX4", "E119"},
        {"POSCODE", "11"},
        {"EMPLOYERIDNUM", ""},
        {"CLAIMID", "PATACCT7"},
        {"PROVACCEPTASSIGNMENTCODE", "Assigned"},
        {"CLAIMAMT", "700"},
        {"FACILITYNAME", "RIVERSIDE CLINIC"},
        {"FACILITYADDR1", "200 RIVER RD"},
        {"FACILITYCITY", "PEORIA"},
        {"FACILITYST", "IL"},
        {"FACILITYZIP", "61603"},
        {"RENFNAME", "PAUL"},
        {"RENLNAME", "DOCTOR"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERNAME", "PEORIA FAMILY PRACTICE"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERADDR1", "1 MAIN ST"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERCITY", "PEORIA"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERST", "IL"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERZIP", "616021234"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERID", "1999999984"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERIDTYPE", "National Provider ID"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE1", "EI"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID1", "370000001"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYIDCODE2", "G2"},
        {"HIERARCHIALCLAIMBILLINGPROVIDERSECONDARYID2", "PROV77"},
    };
    // Gives procedure codes 99211 to 99217 and dates 01 01 24 to 01 07 24. The date pattern holds
    // for one-digit numbers only. Seven charges of 100 add up to the CLAIMAMT of 700.
    for (int n = 1; n <= 7; ++n) {
        const std::string s = std::to_string(n);
        f["PROC" + s] = "9921" + s;
        f["MM_DD_YY_DOSF" + s] = "01 0" + s + " 24";
        f["AMT" + s] = "100";
        f["UNITS" + s] = "1";
        f["DXLINK" + s] = s;
    }
    f["MM_DD_YY_DOST1"] = "01 09 24";
    f["MODA1"] = "25";
    f["MODB1"] = "59";
    f["MODC1"] = "GT";
    // Pointers 10 and 13 lie on either side of the last printable one, 12: the first prints J, the
    // second nothing.
    f["DXLINK2"] = "10";
    f["DXLINK3"] = "13";
    return f;
}

}  // namespace zk::viewer::test
