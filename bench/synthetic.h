// Synthetic X12 interchanges for the benchmark: 837P, 837I and 835 files of
// any size, built from a seed alone, so the same command always writes the
// same bytes. The text is streamed to a sink in pieces of about 1 MB; memory
// stays constant whatever the size.
//
// An interchange is one ISA/GS envelope holding transaction sets of at most
// `claims_per_set` claims. Claims (CLP items in an 835) come in groups under
// a billing provider (payee in an 835); each has 1 .. `max_lines` service
// lines, and optional loops (patient, referring and rendering providers,
// service facility, prior authorization, notes, adjustments, remarks) appear
// at fixed rates, with value lengths that vary the way real ones do.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zk::bench {

enum class Transaction { k837P, k837I, k835 };

// "837P", "837I", "835" (any letter case); false when it is none of them.
bool parse_transaction(std::string_view text, Transaction& transaction);
std::string_view transaction_name(Transaction transaction);
// The implementation-guide code written in GS08 and ST03 ("005010X222A1").
std::string_view guide_code(Transaction transaction);

struct SynthOptions {
    Transaction transaction = Transaction::k837P;
    std::uint64_t seed = 1;
    // Exactly this many claims when not 0; otherwise claims are added until the
    // interchange holds at least `target_bytes` (the last claim and the
    // trailers go a little beyond).
    std::uint64_t claims = 0;
    std::uint64_t target_bytes = 1'000'000;
    int max_lines = 10;          // service lines per claim: 1 .. max_lines
    int claims_per_set = 5'000;  // claims per transaction set (ST .. SE)
    std::string line_break;      // written after every terminator: "", "\n" or "\r\n"
};

struct SynthSummary {
    std::uint64_t bytes = 0;
    std::uint64_t segments = 0;  // every segment, the envelope included
    std::uint64_t claims = 0;
    std::uint64_t service_lines = 0;
    std::uint64_t sets = 0;
};

// Receives the interchange piece by piece; returns false to stop the writing.
using Sink = std::function<bool(std::string_view)>;

// Writes one interchange into `sink`. Returns an empty text, or why it stopped
// (bad options, or the sink refused a piece).
std::string write_interchange(const SynthOptions& options, const Sink& sink, SynthSummary& summary);

// Reads "10M", "1.5G", "800K" or "123456" (bytes; K, M and G are powers of
// 1,000). False when the text is not such a size.
bool parse_size(std::string_view text, std::uint64_t& bytes);

}  // namespace zk::bench
