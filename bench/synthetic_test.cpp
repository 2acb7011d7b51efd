// The synthetic interchanges: reproducible, well-formed envelopes and counts,
// the size and claim targets, and records the engine finds with the default maps.
#include "bench/synthetic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>

#include "common/files.h"
#include "platform/files.h"
#include "mapgen/mapgen.h"
#include "parser/engine.h"
#include "x12/reader.h"

namespace zk::bench {
namespace {

// Collects the pieces the generator hands to its sink into one string. A failure shows up as a
// non-empty error text, which fails the calling test through EXPECT yet still returns what was
// gathered. The generator needs a summary by reference, so a local one stands in when the caller
// passes none.
std::string generate(const SynthOptions& options, SynthSummary* summary = nullptr) {
    std::string text;
    SynthSummary local;
    std::string error = write_interchange(
        options,
        [&](std::string_view piece) {
            text.append(piece);
            return true;
        },
        summary ? *summary : local);
    EXPECT_EQ(error, "");
    return text;
}

// Splits a segment at its stars and keeps empty elements, so an index equals the X12 element
// number: "SE*25*0001" gives e[0] "SE", e[1] "25", e[2] "0001". The views point into the segment's
// text, which must outlive them.
std::vector<std::string_view> elements(std::string_view segment) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t star = segment.find('*', start);
        // At the last element star is npos; npos less start is still more than what is left, and
        // substr cuts it to the end.
        out.push_back(segment.substr(start, star - start));
        if (star == std::string_view::npos) return out;
        start = star + 1;
    }
}

// Turns a decimal amount into whole cents, so that sums compare exactly, without floating-point
// rounding. "-12.5" gives whole 12 and fraction 50, hence -1250. The text must hold plain digits,
// with at least one digit after a dot; digits past the second decimal are dropped.
long long cents(std::string_view amount) {
    const bool negative = !amount.empty() && amount.front() == '-';
    if (negative) amount.remove_prefix(1);
    long long whole = 0, fraction = 0;
    std::size_t dot = amount.find('.');
    for (char c : amount.substr(0, dot)) whole = whole * 10 + (c - '0');
    if (dot != std::string_view::npos) {
        std::string_view f = amount.substr(dot + 1);
        fraction = (f[0] - '0') * 10 + (f.size() > 1 ? f[1] - '0' : 0);
    }
    return (negative ? -1 : 1) * (whole * 100 + fraction);
}

// What an interchange holds, checked against its own control values.
struct Checked {
    std::vector<std::string> segments;
    long long claims = 0;
    long long sets = 0;
};

// Walks the segments once to compare counts and control numbers, then again over the stored copies
// to balance the payments. Mismatches are EXPECT failures, so the walk goes on and the counts
// still reach the caller.
Checked check_envelope(const std::string& text) {
    Checked c;
    EXPECT_GE(text.size(), 106u);
    EXPECT_EQ(text.substr(0, 3), "ISA");
    const x12::Delimiters d = x12::delimiters_at(text, x12::isa_position(text));
    EXPECT_EQ(d.terminator, '~');
    EXPECT_EQ(d.element, '*');
    EXPECT_EQ(d.component, ':');
    // The ISA segment has a fixed width: 105 characters, then its terminator, which makes the 106
    // bytes required above.
    EXPECT_EQ(text.find('~'), 105u);

    x12::SegmentSplitter splitter(text, d.terminator);
    std::string_view segment;
    std::string set_control;
    long long in_set = 0;
    int hl = 0;
    std::set<std::string> claim_ids;
    while (splitter.next(segment)) {
        c.segments.emplace_back(segment);
        const auto e = elements(segment);
        if (e[0] == "ST") {
            set_control = std::string(e[2]);
            // Reset before the increment below, so ST itself counts as 1. The increment also
            // precedes the SE check, so ST, one segment and SE make 3, as SE01 demands.
            in_set = 0;
            hl = 0;
            ++c.sets;
        }
        ++in_set;
        if (e[0] == "HL") {
            // HL numbers start at 1 in each set and rise by one without gaps.
            EXPECT_EQ(std::string(e[1]), std::to_string(++hl));
        }
        if (e[0] == "CLM" || e[0] == "CLP") {
            ++c.claims;
            // The id set is not emptied at ST, so a claim id must be unique across the whole
            // interchange, not just within its set.
            EXPECT_TRUE(claim_ids.insert(std::string(e[1])).second) << "repeated " << e[1];
        }
        if (e[0] == "SE") {
            EXPECT_EQ(std::string(e[1]), std::to_string(in_set)) << "SE01 of set " << set_control;
            EXPECT_EQ(std::string(e[2]), set_control);
            // Emptied once the set is closed; a value left after the loop means that the last ST
            // had no matching SE.
            set_control.clear();
        }
        if (e[0] == "GE") {
            // The set count is never reset, so this holds for an interchange with a single
            // functional group.
            EXPECT_EQ(std::string(e[1]), std::to_string(c.sets));
        }
        if (e[0] == "IEA") {
            // ISA13, the interchange control number, takes the nine characters from offset 90 of
            // the fixed-width ISA; IEA02 must repeat it.
            EXPECT_EQ(std::string(e[2]), text.substr(90, 9));
        }
    }
    EXPECT_TRUE(set_control.empty()) << "a set without SE";
    EXPECT_EQ(c.segments.back().substr(0, 3), "IEA");
    // The 835 payment total is the sum of the claim payments less the provider adjustments.
    long long set_paid = 0;
    std::string bpr_total;
    for (const std::string& s : c.segments) {
        const auto e = elements(s);
        if (e[0] == "BPR") bpr_total = std::string(e[2]);
        if (e[0] == "CLP") set_paid += cents(e[4]);
        if (e[0] == "PLB") set_paid -= cents(e[4]);
        // Compared at the end of the set, when its CLP and PLB segments have all been added.
        // Claims paying 100.00 and 50.25 with a provider adjustment of 10.00 sum to 14025 cents,
        // so BPR02 must read 140.25. A set without BPR skips the comparison.
        if (e[0] == "SE" && !bpr_total.empty()) {
            EXPECT_EQ(cents(bpr_total), set_paid);
            bpr_total.clear();
            set_paid = 0;
        }
    }
    return c;
}

struct Case {
    Transaction transaction;
    const char* line_break;
};

class Envelopes : public ::testing::TestWithParam<Case> {};

TEST_P(Envelopes, ControlValuesCountsAndLineBreaksAgree) {
    SynthOptions options;
    options.transaction = GetParam().transaction;
    options.line_break = GetParam().line_break;
    options.claims = 400;         // a claim count, not a size: the line breaks add bytes
    // 400 claims at 97 a set fill four sets with 388 and leave 12 for a fifth, which is the 5
    // expected below.
    options.claims_per_set = 97;  // several sets, the last one short
    SynthSummary summary;
    const std::string text = generate(options, &summary);
    const Checked c = check_envelope(text);
    EXPECT_EQ(summary.bytes, text.size());
    EXPECT_EQ(static_cast<long long>(summary.claims), c.claims);
    EXPECT_EQ(static_cast<long long>(summary.sets), c.sets);
    EXPECT_EQ(summary.segments, c.segments.size());
    EXPECT_EQ(c.claims, 400);
    EXPECT_EQ(c.sets, 5);

    // A line break only adds bytes after each terminator: the segments are those
    // of the same seed without line breaks.
    options.line_break = "";
    const std::string plain = generate(options);
    EXPECT_EQ(text.size(),
              plain.size() + c.segments.size() * std::string_view(GetParam().line_break).size());
    x12::SegmentSplitter splitter(plain, '~');
    std::string_view segment;
    std::size_t i = 0;
    while (splitter.next(segment)) {
        // ASSERT rather than EXPECT: an extra segment must end the test before it indexes past the
        // stored ones. The final comparison of i catches the opposite case, too few segments.
        ASSERT_LT(i, c.segments.size());
        EXPECT_EQ(segment, c.segments[i++]);
    }
    EXPECT_EQ(i, c.segments.size());
}

INSTANTIATE_TEST_SUITE_P(
    AllKinds, Envelopes,
    ::testing::Values(Case{Transaction::k837P, ""}, Case{Transaction::k837P, "\r\n"},
                      Case{Transaction::k837I, ""}, Case{Transaction::k837I, "\n"},
                      Case{Transaction::k835, ""}, Case{Transaction::k835, "\r\n"}),
    [](const ::testing::TestParamInfo<Case>& param_info) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique, so the line break is spelled out as a word.
        std::string name = "T" + std::string(transaction_name(param_info.param.transaction));
        const std::string_view lb = param_info.param.line_break;
        return name + (lb.empty() ? "_none" : lb == "\n" ? "_lf" : "_crlf");
    });

TEST(Synthetic, SameSeedSameBytesOtherSeedOtherBytes) {
    SynthOptions options;
    options.target_bytes = 200'000;
    const std::string first = generate(options);
    EXPECT_EQ(generate(options), first);
    // Assumes that the default seed, used for the first text, is not 2.
    options.seed = 2;
    EXPECT_NE(generate(options), first);
}

TEST(Synthetic, SizeTargetIsReachedAndBarelyPassed) {
    for (Transaction t : {Transaction::k837P, Transaction::k837I, Transaction::k835}) {
        SynthOptions options;
        options.transaction = t;
        options.target_bytes = 1'000'000;
        SynthSummary summary;
        generate(options, &summary);
        EXPECT_GE(summary.bytes, 1'000'000u) << transaction_name(t);
        // The overshoot must stay below 20,000 bytes, two percent of the target.
        EXPECT_LT(summary.bytes, 1'020'000u) << transaction_name(t);
    }
}

TEST(Synthetic, ClaimCountIsExactAndLinesStayInRange) {
    SynthOptions options;
    options.transaction = Transaction::k835;
    options.claims = 1234;
    options.max_lines = 3;
    SynthSummary summary;
    const Checked c = check_envelope(generate(options, &summary));
    EXPECT_EQ(c.claims, 1234);
    EXPECT_GE(summary.service_lines, 1234u);
    // With one to three lines a claim, the total must lie between 1234 and 3702.
    EXPECT_LE(summary.service_lines, 3u * 1234u);
}

TEST(Synthetic, BadOptionsAndARefusingSinkAreErrors) {
    SynthSummary summary;
    const Sink keep = [](std::string_view) { return true; };
    SynthOptions options;
    options.max_lines = 0;
    EXPECT_NE(write_interchange(options, keep, summary), "");
    // Back to the defaults before each case, so that a single option is bad at a time and the
    // error can't come from an earlier one.
    options = {};
    options.claims_per_set = 0;
    EXPECT_NE(write_interchange(options, keep, summary), "");
    options = {};
    options.line_break = "\t";
    EXPECT_NE(write_interchange(options, keep, summary), "");
    options = {};
    // The target must be large enough for the generator to call its sink at least twice.
    options.target_bytes = 3'000'000;
    int pieces = 0;
    // Accepts the first piece (1 < 2) and refuses the second (2 < 2 is false), so the failure
    // comes in the middle of the output.
    const Sink refuse_second = [&](std::string_view) { return ++pieces < 2; };
    EXPECT_EQ(write_interchange(options, refuse_second, summary),
              "the output could not be written");
}

TEST(Synthetic, Sizes) {
    // Suffixes are decimal: 1.5G is 1,500,000,000 bytes, not a power of 1024. Zero, a sign, an
    // exponent, an unknown suffix and a suffix without a number must be refused.
    const struct {
        const char* text;
        bool ok;
        std::uint64_t bytes;
    } cases[] = {
        {"10M", true, 10'000'000},
        {"1.5G", true, 1'500'000'000},
        {"800k", true, 800'000},
        {"123", true, 123},
        {"2G", true, 2'000'000'000},
        {"", false, 0},
        {"M", false, 0},
        {"0", false, 0},
        {"-1M", false, 0},
        {"10X", false, 0},
        {"1e20", false, 0},
    };
    for (const auto& c : cases) {
        std::uint64_t bytes = 0;
        EXPECT_EQ(parse_size(c.text, bytes), c.ok) << c.text;
        // The output value is checked only on success; nothing is required of it after a refusal.
        if (c.ok) {
            EXPECT_EQ(bytes, c.bytes) << c.text;
        }
    }
}

// The engine, given the mapping tool's default map of the transaction, writes
// one record per generated claim.
TEST(Synthetic, EngineFindsEveryClaimWithTheDefaultMap) {
    // mkdtemp replaces the six X's in place, so the pattern has to be a writable string, and
    // afterwards it holds the real folder name.
    std::string pattern = (std::filesystem::temp_directory_path() / "zk-bench-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder);
    const struct {
        Transaction transaction;
        const char* map;
    } cases[] = {{Transaction::k837P, "005010X222A2.cfg"},
                 {Transaction::k837I, "005010X223A2.cfg"},
                 {Transaction::k835, "005010X221.cfg"}};
    for (const auto& c : cases) {
        SynthOptions options;
        options.transaction = c.transaction;
        options.claims = 150;
        // 150 claims make three sets of 40 and one of 30, so the record count also proves that the
        // engine carries on past the first set.
        options.claims_per_set = 40;
        const std::string source = (folder / "source.x12").string();
        ASSERT_TRUE(CSC_0001E(generate(options), source, kCreate));
        ASSERT_EQ(CTLD48600Q(c.map, 2), c.map);

        EngineSettings settings;
        settings.map_name = c.map;
        settings.progress_mode = 1;
        const std::string csv = (folder / "out.csv").string();
        ParseOutcome outcome = CTL48400A({"X12,CSV", source, "", "", csv}, settings);
        EXPECT_TRUE(outcome.all_written()) << transaction_name(c.transaction);
        EXPECT_EQ(outcome.records, 150) << transaction_name(c.transaction);
    }
    // Leave the folder before deleting it, or the process would be left with a current folder that
    // no longer exists.
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace zk::bench
