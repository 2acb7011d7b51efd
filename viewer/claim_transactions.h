// The transactions made from the claims of an 837 ("Create 837" and "Create
// 276" of the claim views): X12 texts of their own, each segment ended by
// the viewed file's terminator, read from the segment table and through the
// claim field catalogue.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "viewer/claim_fields.h"

namespace zk::viewer {

// "Create 837": the claims of unit u as an 837 of their own: the rows before
// the first HL (envelope, header, submitter, receiver), the billing provider
// level the unit stands under, and the unit's subscriber, patient and claim
// rows up to the next billing provider level or the set's end; HL numbers
// renumbered from 1 with their parents, SE01 recounted, one GE and one IEA.
// Empty when the unit has no claim.
std::string unit_as_837(const ClaimCatalogue& catalogue, std::size_t u);

// "Create 276": claim status inquiries (005010X212) for the claims of unit
// u, or of every unit when none is given, dated `date` (CCYYMMDD) and `time`
// (HHMM). The ISA and GS keep the viewed file's sender, receiver and control
// numbers (GS01 "HR"); the information source (HL 20, the payer), receiver
// (HL 21, the submitter) and service provider (HL 19, the billing provider)
// levels are shared by consecutive claims with the same parties, as are the
// subscriber (HL 22) and dependent (HL 23, when the patient is not the
// subscriber) levels. Each claim is asked for by TRN*1 with its claim ID, its
// type of bill (REF*BLT, institutional claims), its amount (AMT*T3) and its
// service date or range (DTP*472). Empty when there is no claim. With
// `show_progress` under the progress window; none when the user stopped it.
std::optional<std::string> claims_as_276(const ClaimCatalogue& catalogue,
                                         std::optional<std::size_t> u, std::string_view date,
                                         std::string_view time, bool show_progress = false);

// The service dates of claim k of unit u as DTP02 and DTP03 take them: the
// statement period when the claim has one, else the first and last service
// line dates ("D8" and one date when they are the same, "RD8" and
// "<from>-<to>" otherwise); empty texts when the claim has no date.
struct ServicePeriod {
    std::string qualifier;
    std::string dates;
};
ServicePeriod service_period(const ClaimCatalogue& catalogue, std::size_t u, std::size_t k);

}  // namespace zk::viewer
