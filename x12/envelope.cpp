/*
 * Follows the nesting of interchange, group and set through a stream of segments and gathers what
 * is missing or disagrees. A header closes what is still open at its level or below, then stores
 * its control number and restarts the count its trailer is held against. The caller passes the
 * segments in file order and then calls finish(), which reports what the end of the stream left
 * open.
 */
#include "x12/envelope.h"

#include "common/text.h"

namespace zk::x12 {

namespace {

std::string_view element_of(std::span<const std::string_view> elements, std::size_t n) {
    return n < elements.size() ? trim(elements[n]) : std::string_view();
}

// Control numbers agree when they are the same text, or the same number
// written with a different count of leading zeros.
bool same_control_number(std::string_view a, std::string_view b) {
    // Digits are compared as text, so long numbers cannot overflow: "000000012" agrees with "12",
    // and "000" keeps one zero. "A01" and "A1" differ.
    if (all_digits(a) && all_digits(b)) {
        while (a.size() > 1 && a.front() == '0') a.remove_prefix(1);
        while (b.size() > 1 && b.front() == '0') b.remove_prefix(1);
    }
    return a == b;
}

// A count element agrees when it holds exactly the number.
bool same_count(std::string_view text, long long count) {
    return all_digits(text) && same_control_number(text, std::to_string(count));
}

}  // namespace

void EnvelopeCheck::fault(Fault kind, std::string text) {
    // Later faults of one kind raise the count, but the first text stays.
    if (counts_[kind]++ == 0) first_[kind] = std::move(text);
}

void EnvelopeCheck::close_set() {
    if (!in_st_) return;
    fault(kMissingSe, "SE missing for ST02 " + st02_);
    in_st_ = false;
}

// The inner level closes first. Clearing the flag keeps one missing trailer from being reported
// twice.
void EnvelopeCheck::close_group() {
    close_set();
    if (!in_gs_) return;
    fault(kMissingGe, "GE missing for GS06 " + gs06_);
    in_gs_ = false;
}

void EnvelopeCheck::close_interchange() {
    close_group();
    if (!in_isa_) return;
    fault(kMissingIea, "IEA missing for ISA13 " + isa13_);
    in_isa_ = false;
}

void EnvelopeCheck::segment(std::span<const std::string_view> elements) {
    if (elements.empty() || elements[0].empty()) return;
    // Counting comes before the filters below, so body segments and the SE itself count: ST, BHT,
    // SE gives 1, 2, 3 and agrees with an SE01 of 3.
    if (in_st_) ++segments_;
    const std::string_view id = elements[0];
    // Past the first ISA only ISA, IEA, GS, GE, ST and SE concern the envelope.
    if (seen_isa_ && id[0] != 'I' && id[0] != 'G' && id[0] != 'S') return;
    // Bytes in front of the first ISA (a byte-order mark) stay in its identifier.
    const bool isa =
        id == "ISA" || (!seen_isa_ && id.size() >= 3 && iequals(id.substr(id.size() - 3), "ISA"));
    // A first ISA with bytes in front is longer than three characters, so it is exempt from this
    // test.
    if (!isa && (id.size() < 2 || id.size() > 3)) return;
    if (isa) {
        close_interchange();
        seen_isa_ = in_isa_ = true;
        isa13_ = element_of(elements, 13);
        groups_ = 0;
    } else if (id == "GS") {
        close_group();
        in_gs_ = true;
        gs06_ = element_of(elements, 6);
        sets_ = 0;
        ++groups_;
    } else if (id == "ST") {
        close_set();
        in_st_ = true;
        st02_ = element_of(elements, 2);
        segments_ = 1;
        ++sets_;
    } else if (id == "SE") {
        // A trailer without an open header is passed over without a fault.
        if (!in_st_) return;
        in_st_ = false;
        compare_trailer(elements, {"SE", "set", "ST02", "segments", kSeCount, kSeControl},
                        segments_, st02_);
    } else if (id == "GE") {
        // A set still open here lacks its SE; it is reported but still counts in sets_.
        close_set();
        if (!in_gs_) return;
        in_gs_ = false;
        compare_trailer(elements, {"GE", "group", "GS06", "sets", kGeCount, kGeControl}, sets_,
                        gs06_);
    } else if (id == "IEA") {
        close_group();
        if (!in_isa_) return;
        in_isa_ = false;
        compare_trailer(elements, {"IEA", "interchange", "ISA13", "groups", kIeaCount, kIeaControl},
                        groups_, isa13_);
    }
}

void EnvelopeCheck::compare_trailer(std::span<const std::string_view> elements,
                                    const Trailer& trailer, long long counted,
                                    const std::string& control) {
    const std::string id(trailer.id);
    const std::string_view count = element_of(elements, 1);
    if (!same_count(count, counted))
        fault(trailer.count_fault,
              id + "01 " + std::string(count) + " but the " + std::string(trailer.unit) + " " +
                  std::string(trailer.header) + " " + control + " has " + std::to_string(counted) +
                  " " + std::string(trailer.counted));
    const std::string_view number = element_of(elements, 2);
    if (!same_control_number(number, control))
        fault(trailer.control_fault, id + "02 " + std::string(number) + " differs from " +
                                         std::string(trailer.header) + " " + control);
}

void EnvelopeCheck::finish(bool cut) {
    if (cut) fault(kCut, "the file ends in mid-segment");
    close_interchange();
    // Without an ISA no missing IEA can have been noted, so this text becomes the first instance
    // of that kind.
    if (!seen_isa_) fault(kMissingIea, "no ISA segment");
}

std::string EnvelopeCheck::faults() const {
    std::string text;
    // Items come in the order of the enum, not of the file; two sets without an SE show the first
    // one's text and "(2 times)".
    for (std::size_t k = 0; k < kFaultKinds; ++k) {
        if (counts_[k] == 0) continue;
        if (!text.empty()) text += "; ";
        text += first_[k];
        if (counts_[k] > 1) text += " (" + std::to_string(counts_[k]) + " times)";
    }
    return text;
}

}  // namespace zk::x12
