/*
 * Builds X12 text from a claim catalogue, either one unit cut out as an 837 of its own or its
 * claims turned into a 276 inquiry. The 837 copies rows and renumbers the HL segments so that the
 * parent links hold within the cut. For the 276, each claim and its service period go to
 * `Inquiry`, which collects the segments in memory; envelope, ST and BHT are written afterwards,
 * followed by the collected levels. Both end with the writer's `close`, whose result is returned.
 */
#include "viewer/claim_transactions.h"

#include <algorithm>
#include <map>
#include <vector>

#include "common/text.h"
#include "platform/ui.h"
#include "viewer/interchange_writer.h"

namespace zk::viewer {

namespace {

bool one_of(const std::string& id, std::initializer_list<std::string_view> ids) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// ---- 276 --------------------------------------------------------------------

// One segment of the inquiry, element by element, the identifier first.
using Elements = std::vector<std::string>;

// `value` padded with blanks (or cut) to the width of an ISA element.
std::string fixed(std::string value, std::size_t width) {
    value.resize(width, ' ');
    return value;
}

// The ISA and GS of the inquiry: the viewed file's sender, receiver and
// control numbers, the inquiry's date and time, version 00501 and 005010X212.
void put_envelope(InterchangeWriter& out, const SegmentTable& table, std::string_view date,
                  std::string_view time) {
    const x12::Delimiters& d = table.delimiters();
    // The identifier sits at index 0, so an index equals the X12 element number: `isa[9]` is
    // ISA09. These values stand when the table has no ISA or GS.
    Elements isa = {"ISA", "00", fixed("", 10), "00", fixed("", 10), "ZZ", fixed("", 15), "ZZ",
                    fixed("", 15), "", "", "^", "00501", "000000001", "0", "P",
                    std::string(1, d.component)};
    Elements gs = {"GS", "HR", "", "", "", "", "1", "X", "005010X212"};
    bool isa_read = false, gs_read = false;
    for (std::size_t r = 0; r < table.size() && !(isa_read && gs_read); ++r) {
        std::string id = table.id(r);
        if (id == "ISA" && !isa_read) {
            // Date, time, repetition separator, version and component separator are not taken
            // over; they belong to the new interchange.
            for (int e : {1, 2, 3, 4, 5, 6, 7, 8, 13, 14, 15})
                isa[static_cast<std::size_t>(e)] = table.element(r, e);
            isa_read = true;
        }
        if (id == "GS" && !gs_read) {
            for (int e : {2, 3, 6}) gs[static_cast<std::size_t>(e)] = table.element(r, e);
            gs_read = true;
        }
        // The envelope comes before the first HL, so the search need not run through the claims.
        if (id == "HL") break;
    }
    // ISA09 has a two-digit year and GS04 a four-digit one: "20240131" gives "240131" here and
    // stays whole below. `substr` throws when the date has fewer than two characters.
    isa[9] = std::string(date.substr(2));
    isa[10] = std::string(time);
    isa[12] = "00501";
    gs[4] = std::string(date);
    gs[5] = std::string(time);
    out.put_elements(isa);
    out.put_elements(gs);
}

// The HL levels of the inquiry, from the information source down to the
// dependent, and the key that decides whether a claim opens a level anew.
enum Level { kSource, kReceiver, kProvider, kSubscriber, kDependent, kLevels };
// Indexed by `Level`, so the order of both must stay the same.
constexpr std::string_view kLevelCodes[kLevels] = {"20", "21", "19", "22", "23"};

// Collects the HL tree and claim segments of one inquiry. Only the claim before is compared, so a
// payer that returns after another one gets a new level. The segments are held back until `write`
// because a later claim can still change the HL of an open subscriber.
class Inquiry {
  public:
    // The levels a claim needs (those it shares with the claim before it are
    // kept) and its own segments. The patient is not the subscriber when the
    // claim has a patient name of its own.
    void add(const FieldValue& value, const ServicePeriod& period) {
        const bool dependent = !value("PATLNAME").empty();
        const std::string keys[kLevels] = {
            value("PAYERNAME") + "|" + value("PAYERID"),
            value("SUBMITTERNAME") + "|" + value("SUBMITTERID"),
            value("BILLINGPROVIDERNAME") + "|" + value("BILLINGPROVIDERID"),
            value("SUBID") + "|" + value("SUBLNAME") + "|" + value("SUBFNAME"),
            dependent ? value("PATLNAME") + "|" + value("PATFNAME") + "|" + value("PATDOB") : "",
        };
        const int deepest = dependent ? kDependent : kSubscriber;
        bool opened = false;
        for (int level = kSource; level <= deepest; ++level) {
            // Once a level opens, all deeper ones open too, since their parent is new. With the
            // same payer and submitter but another provider, levels 0 and 1 are kept, and
            // provider, subscriber and any dependent are written anew.
            opened = opened || keys[level] != keys_[level] || open_[level] == 0;
            if (!opened) continue;
            open_level(level, value);
            keys_[level] = keys[level];
        }
        // Closes the dependent after a claim for the subscriber. Its key is kept, so the 0 is what
        // makes the same dependent open again later.
        for (int level = deepest + 1; level < kLevels; ++level) open_[level] = 0;
        // The subscriber's HL was written with HL04 "0", no children; its first dependent turns
        // that into "1". The subscriber level is open by now, as the loop always passes it.
        if (dependent) segments_[subscriber_hl_][4] = "1";
        segments_.push_back({"TRN", "1", value("CLAIMID")});
        if (iequals(value("CLAIMTYPE"), "INSTITUTIONAL") && !value("TYPEOFBILL").empty())
            segments_.push_back({"REF", "BLT", value("TYPEOFBILL")});
        segments_.push_back({"AMT", "T3", value("CLAIMAMT")});
        if (!period.dates.empty())
            segments_.push_back({"DTP", "472", period.qualifier, period.dates});
    }

    void write(InterchangeWriter& out) const {
        for (const Elements& segment : segments_) out.put_elements(segment);
    }

  private:
    // Levels must be opened from the top down, because the parent number is read from the level
    // above.
    void open_level(int level, const FieldValue& value) {
        const std::string number = std::to_string(++hl_count_);
        const std::string parent = level == kSource ? "" : std::to_string(open_[level - 1]);
        open_[level] = hl_count_;
        Elements hl = {"HL", number, parent, std::string(kLevelCodes[level])};
        // Levels above the subscriber always get a child, so their HL04 is "1" at once. The
        // dependent's HL ends without HL04.
        if (level < kSubscriber) hl.push_back("1");
        if (level == kSubscriber) {
            hl.push_back("0");
            // Taken before the push, so it is the index of this HL. An index stays right when the
            // vector grows; a pointer would not.
            subscriber_hl_ = segments_.size();
        }
        segments_.push_back(hl);
        switch (level) {
            case kSource:
                segments_.push_back(
                    {"NM1", "PR", "2", value("PAYERNAME"), "", "", "", "", "PI", value("PAYERID")});
                break;
            case kReceiver:
                segments_.push_back({"NM1", "41", "2", value("SUBMITTERNAME"), "", "", "", "", "46",
                                     value("SUBMITTERID")});
                break;
            case kProvider: {
                std::string type = value("BILLINGPROVIDERTYPE");
                segments_.push_back({"NM1", "1P", type.empty() ? "2" : type,
                                     value("BILLINGPROVIDERNAME"),
                                     value("BILLINGPROVIDERFIRSTNAME"), "", "", "", "XX",
                                     value("BILLINGPROVIDERID")});
                break;
            }
            case kSubscriber:
                // Birth date and sex are given for the person the claim is about, so the
                // subscriber's are left out when the claim names a patient.
                if (value("PATLNAME").empty() && !value("SUBDOB").empty())
                    segments_.push_back({"DMG", "D8", value("SUBDOB"), value("SUBSEX")});
                segments_.push_back({"NM1", "IL", "1", value("SUBLNAME"), value("SUBFNAME"),
                                     value("SUBMI"), "", "", "MI", value("SUBID")});
                break;
            case kDependent:
                if (!value("PATDOB").empty())
                    segments_.push_back({"DMG", "D8", value("PATDOB"), value("PATSEX")});
                segments_.push_back(
                    {"NM1", "QC", "1", value("PATLNAME"), value("PATFNAME"), value("PATMI")});
                break;
        }
    }

    std::vector<Elements> segments_;
    std::string keys_[kLevels];
    std::size_t open_[kLevels] = {};  // the HL01 of each level open now, 0 when none
    // Counts through the whole inquiry and is raised before use, so the first HL is 1 and 0 is
    // free to mean "not open".
    std::size_t hl_count_ = 0;
    std::size_t subscriber_hl_ = 0;
};

}  // namespace

// Writes header, billing level and unit in that order, so a parent HL is numbered before its
// children. The result is empty when the unit does not exist or has no claims.
std::string unit_as_837(const ClaimCatalogue& catalogue, std::size_t u) {
    if (u >= catalogue.units().size() || catalogue.claim_count(u) == 0) return {};
    const SegmentTable& table = catalogue.table();
    const RowSpan unit = catalogue.units()[u];
    const RowSpan billing = catalogue.billing_level(u);
    InterchangeWriter out(table.delimiters());
    std::map<std::string, std::string> numbers;  // old HL01 -> new
    auto put_row = [&](std::size_t r) {
        if (table.id(r) != "HL") {
            out.put(table.raw(r));
            return;
        }
        const std::string number = std::to_string(numbers.size() + 1);
        numbers[table.element(r, 1)] = number;
        // A parent that was not copied gives an empty HL02. If the source has HL 5 and below it HL
        // 7, they become 1 and 2, and the second points to 1.
        auto parent = numbers.find(table.element(r, 2));
        out.put_elements({"HL", number, parent == numbers.end() ? "" : parent->second,
                          table.element(r, 3), table.element(r, 4)});
    };
    const RowSpan header = catalogue.header();
    for (std::size_t r = header.first; r < header.last; ++r) put_row(r);
    // A billing level that starts with the unit itself is copied by the loop below; copying it
    // here too would double it.
    if (billing.first < billing.last && billing.first < unit.first)
        for (std::size_t r = billing.first; r < billing.last; ++r) put_row(r);
    for (std::size_t r = unit.first; r < unit.last; ++r) {
        if (one_of(table.id(r), {"SE", "GE", "IEA", "ISA", "GS", "ST"})) break;
        // The next level flagged `kHl20` ends the unit. The first row is exempt, as the unit may
        // itself begin with such a level.
        if (r > unit.first && (table.row(r).flags & SegmentRow::kHl20)) break;
        put_row(r);
    }
    return out.close();
}

// The statement date wins when it is a single date (8 characters) or a range (17, two dates and a
// hyphen). Otherwise the period spans the earliest to the latest service line date.
ServicePeriod service_period(const ClaimCatalogue& catalogue, std::size_t u, std::size_t k) {
    FieldValue value = catalogue.fields(u, k);
    std::string statement = value("STATEMENTDATE");
    if (statement.size() == 17) return {"RD8", statement};
    if (statement.size() == 8) return {"D8", statement};
    std::string first, last;
    for (long n : catalogue.line_numbers(u, k)) {
        std::string date = value("DOS" + std::to_string(n));
        if (date.size() != 8 && date.size() != 17) continue;
        // For a single date both parts are the same 8 characters. Year-first dates sort as text,
        // so lines with 20240105 and 20240103-20240104 give 20240103-20240105.
        std::string from = date.substr(0, 8), to = date.substr(date.size() - 8);
        if (first.empty() || from < first) first = from;
        if (last.empty() || to > last) last = to;
    }
    // No usable date gives an empty period, for which `Inquiry::add` writes no DTP.
    if (first.empty()) return {};
    if (first == last) return {"D8", first};
    return {"RD8", first + "-" + last};
}

// Without `u` the claims of all units go into one inquiry. A stopped run gives nullopt, while a
// run that found no claims gives an empty string; callers have to tell the two apart.
std::optional<std::string> claims_as_276(const ClaimCatalogue& catalogue,
                                         std::optional<std::size_t> u, std::string_view date,
                                         std::string_view time, bool show_progress) {
    const SegmentTable& table = catalogue.table();
    platform::Ui& ui = platform::ui();
    const std::size_t units = catalogue.units().size();
    if (show_progress) ui.progress_open("Please Wait..", "Creating 276");
    platform::ProgressSteps progress(ui, units);
    Inquiry inquiry;
    bool any = false;
    for (std::size_t unit = 0; unit < units; ++unit) {
        if (show_progress && !progress.step(unit)) return std::nullopt;
        // Skipped after the step, so the progress runs over all units even when just one is
        // wanted.
        if (u && unit != *u) continue;
        // Claims are numbered from 1 within their unit.
        for (std::size_t k = 1; k <= catalogue.claim_count(unit); ++k) {
            inquiry.add(catalogue.fields(unit, k), service_period(catalogue, unit, k));
            any = true;
        }
    }
    if (show_progress) ui.progress_close();
    if (!any) return std::string();
    InterchangeWriter out(table.delimiters());
    put_envelope(out, table, date, time);
    out.put_elements({"ST", "276", "0001", "005010X212"});
    // The reference comes from the first claim of the chosen unit, or of unit 0 when all are
    // taken; "1" stands in when it is empty.
    FieldValue header = catalogue.fields(u ? *u : 0, 1);
    std::string reference = header("BHTREFID");
    out.put_elements({"BHT", "0010", "13", reference.empty() ? "1" : reference, date, time});
    inquiry.write(out);
    return out.close();
}

}  // namespace zk::viewer
