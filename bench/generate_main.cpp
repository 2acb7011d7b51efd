// zk_bench_generate: writes one synthetic interchange (837P, 837I or 835)
// of a given size or claim count, the same bytes for the same options.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "bench/synthetic.h"

namespace {

constexpr const char* kUsage =
    "usage: zk_bench_generate --type 837P|837I|835 (--size SIZE | --claims N) --output FILE\n"
    "                         [--seed N] [--lines N] [--claims-per-set N]\n"
    "                         [--line-break none|lf|crlf]\n"
    "  SIZE: bytes, or with K, M or G (powers of 1,000): 1M .. 2G\n"
    "  --claims N: exactly N claims (CLP items in an 835) instead of a size\n"
    "  --lines N: service lines per claim are 1 .. N (default 10)\n"
    "  --claims-per-set N: claims per transaction set (default 5000)\n"
    "  --line-break: written after each segment terminator (default none)\n"
    "  --output -: write to standard output\n";

// Accepts decimal digits alone: no sign, space or suffix. On failure value may hold the part read
// so far, so callers must stop, as those in main do.
bool read_count(std::string_view text, std::uint64_t& value) {
    if (text.empty()) return false;
    value = 0;
    for (char c : text) {
        // The limit is tested before the multiplication, so the result can reach at most
        // 1,000,000,000,000,009, far below the 64-bit maximum. Longer input is refused instead of
        // wrapping around.
        if (c < '0' || c > '9' || value > 100'000'000'000'000ULL) return false;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return true;
}

int usage_error(const std::string& text) {
    std::fprintf(stderr, "zk_bench_generate: %s\n%s", text.c_str(), kUsage);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Starts with the defaults of SynthOptions; an option that is not given leaves its default in
    // place.
    zk::bench::SynthOptions options;
    std::string output;
    bool have_type = false;
    bool have_size = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        }
        // All options other than --help take a value, so this is tested once, before the name is
        // looked at. An unknown option in last place is therefore reported as missing its value.
        if (i + 1 >= argc) return usage_error("missing value after " + std::string(arg));
        const std::string_view value = argv[++i];
        // Wide enough to check the range before the value is narrowed to int for --lines and
        // --claims-per-set.
        std::uint64_t number = 0;
        if (arg == "--type") {
            if (!zk::bench::parse_transaction(value, options.transaction))
                return usage_error("unknown type " + std::string(value));
            have_type = true;
        } else if (arg == "--size") {
            if (!zk::bench::parse_size(value, options.target_bytes))
                return usage_error("bad size " + std::string(value));
            have_size = true;
        } else if (arg == "--claims") {
            // Zero is refused because a claim count of zero is read below as "not given".
            if (!read_count(value, options.claims) || options.claims == 0)
                return usage_error("bad claim count " + std::string(value));
        } else if (arg == "--seed") {
            if (!read_count(value, options.seed))
                return usage_error("bad seed " + std::string(value));
        } else if (arg == "--lines") {
            if (!read_count(value, number) || number < 1 || number > 99)
                return usage_error("--lines takes 1 .. 99");
            options.max_lines = static_cast<int>(number);
        } else if (arg == "--claims-per-set") {
            if (!read_count(value, number) || number < 1 || number > 1'000'000)
                return usage_error("--claims-per-set takes 1 .. 1000000");
            options.claims_per_set = static_cast<int>(number);
        } else if (arg == "--line-break") {
            if (value == "none") {
                options.line_break = "";
            } else if (value == "lf") {
                options.line_break = "\n";
            } else if (value == "crlf") {
                options.line_break = "\r\n";
            } else {
                return usage_error("--line-break takes none, lf or crlf");
            }
        } else if (arg == "--output" || arg == "-o") {
            output = value;
        } else {
            return usage_error("unknown option " + std::string(arg));
        }
    }
    // Checks across options have to wait until all arguments are read, since they may come in any
    // order.
    if (!have_type) return usage_error("--type is required");
    if (output.empty()) return usage_error("--output is required");
    if (!have_size && options.claims == 0) return usage_error("give --size or --claims");

    const bool to_stdout = output == "-";
    // Opened after the option checks above, because O_TRUNC empties an existing file at once and a
    // usage mistake caught there should not cost the user that file.
    const int fd = to_stdout
                       ? STDOUT_FILENO
                       : ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        std::fprintf(stderr, "zk_bench_generate: %s: %s\n", output.c_str(), std::strerror(errno));
        return 1;
    }
    // Writes one piece completely or returns false. write may take less than it is offered: if it
    // accepts 4,096 of 65,536 bytes, the remaining 61,440 are offered again. A call interrupted by
    // a signal before writing anything is repeated.
    const auto sink = [fd](std::string_view piece) {
        while (!piece.empty()) {
            const ssize_t put = ::write(fd, piece.data(), piece.size());
            if (put < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            piece.remove_prefix(static_cast<std::size_t>(put));
        }
        return true;
    };

    const auto start = std::chrono::steady_clock::now();
    zk::bench::SynthSummary summary;
    std::string error = zk::bench::write_interchange(options, sink, summary);
    // close can report a write error that was delayed until then, so its result counts too. An
    // earlier error is kept, as it is closer to the cause. Standard output is not closed here.
    if (!to_stdout && ::close(fd) != 0 && error.empty()) error = std::strerror(errno);
    // The time covers generating, writing and closing, so the printed rate includes the speed of
    // the output device.
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // The exit status is 1, and a partly written output file stays where it is.
    if (!error.empty()) {
        std::fprintf(stderr, "zk_bench_generate: %s: %s\n", output.c_str(), error.c_str());
        return 1;
    }
    // The summary goes to stderr because stdout may be carrying the interchange itself. It
    // includes the seed, which is needed to produce the same bytes again.
    std::fprintf(stderr,
                 "%s: %s, %llu bytes, %llu segments, %llu claims, %llu service lines, "
                 "%llu transaction sets, seed %llu (%.1f s, %.0f MB/s)\n",
                 to_stdout ? "(stdout)" : output.c_str(),
                 std::string(zk::bench::transaction_name(options.transaction)).c_str(),
                 static_cast<unsigned long long>(summary.bytes),
                 static_cast<unsigned long long>(summary.segments),
                 static_cast<unsigned long long>(summary.claims),
                 static_cast<unsigned long long>(summary.service_lines),
                 static_cast<unsigned long long>(summary.sets),
                 static_cast<unsigned long long>(options.seed), seconds,
                 seconds > 0 ? static_cast<double>(summary.bytes) / 1e6 / seconds : 0.0);
    return 0;
}
