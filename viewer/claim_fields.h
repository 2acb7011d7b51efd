// The claim field catalogue of the 837: every field name the claim views,
// their "FIELD=" settings, the claim form and the exports use ("SUBLNAME",
// "PROC3", "BILLINGPROVIDERID" ...), mapped to the value found in the
// segment table. An unknown name gives an empty value.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/segment_table.h"
#include "viewer/unit_lookup.h"

namespace zk::viewer {

// One claim of a table: its unit and its number k (1-based) among the CLM
// segments of that unit.
struct ClaimRef {
    RowSpan unit;
    std::size_t k = 1;
};

// The number of CLM segments of a unit.
std::size_t claim_count(const SegmentTable& table, RowSpan unit);

// True when the catalogue knows `name` (a name it answers, empty or not).
bool is_claim_field(std::string_view name);

// The claims of a table, found in one pass: its units (as unit_spans gives
// them), the claim count of each, and the accessor of any claim. The table
// must outlive the catalogue and the accessors it hands out.
class ClaimCatalogue {
  public:
    explicit ClaimCatalogue(const SegmentTable& table);
    const SegmentTable& table() const { return table_; }
    const std::vector<RowSpan>& units() const { return units_; }
    std::size_t claim_count(std::size_t u) const { return counts_[u]; }
    // Every claim in file order: per unit, its first, second ... CLM. A unit
    // without any CLM has no claim.
    const std::vector<ClaimRef>& claims() const { return claims_; }
    // The names of claim k (1-based) of unit u (0-based), as CTL39406AB
    // answers them; k past the unit's claims answers the unit's names only.
    FieldValue fields(std::size_t u, std::size_t k) const;
    // The names of claims()[claim_index]; every name empty past the last.
    FieldValue claim_fields(std::size_t claim_index) const;
    // The LX01 numbers of claim k of unit u, in file order.
    std::vector<long> line_numbers(std::size_t u, std::size_t k) const;
    // The rows before the first HL: envelope, transaction header, submitter
    // and receiver.
    RowSpan header() const { return header_; }
    // The billing provider level unit u stands under: its HL up to the next
    // HL (empty when the set has none).
    RowSpan billing_level(std::size_t u) const { return billing_[u]; }

  private:
    const SegmentTable& table_;
    std::vector<RowSpan> units_;
    RowSpan header_;
    std::vector<RowSpan> billing_;  // per unit: the billing provider level it stands under
    std::vector<std::size_t> counts_;
    std::vector<ClaimRef> claims_;
    std::vector<std::size_t> claim_units_;  // per claim: its unit
};

// The professional claims (those the CMS-1500 form takes) in file order: of
// the whole catalogue, or of unit u alone.
std::vector<FieldValue> professional_claims(const ClaimCatalogue& catalogue);
std::vector<FieldValue> professional_claims(const ClaimCatalogue& catalogue, std::size_t u);

// A claim field (CTL39406AB) of claim k of `unit`. Fields of the subscriber,
// patient and payer are looked up in the unit's rows before its first CLM,
// then in claim k's own rows; claim fields only in claim k's rows (from its
// CLM up to the next CLM), so a value missing from one claim is never taken
// from the next. File-level names are answered as CTL39406AA does, with the
// billing provider the unit stands under.
std::string CTL39406AB(const SegmentTable& table, RowSpan unit, std::size_t k,
                       std::string_view field);
// A file-level field (CTL39406AA): transaction, submitter, receiver and the
// billing and pay-to provider in force at row `at_row` (the last billing
// provider HL at or before it, else the file's first); empty for claim names.
std::string CTL39406AA(const SegmentTable& table, std::string_view field, std::size_t at_row = 0);

// The formats of the service lines, on their own for the form and the tests:
// "MM DD YY" of the first date of a service date (a CCYYMMDD-CCYYMMDD range,
// a CCYYMMDD or a YYMMDD date); of the second date of a range only.
std::string service_date_from(std::string_view date);
std::string service_date_to(std::string_view date);
// An amount with its decimal point replaced by a blank; " 00" appended to an
// amount without a point.
std::string dollars_blank_cents(std::string_view amount);

// Amounts as whole cents and back ("125.5" is 12550; 12550 is "125.50").
long long amount_cents(std::string_view amount);
std::string cents_text(long long cents);

}  // namespace zk::viewer
