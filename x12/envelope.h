// The envelope check: while the parser walks an interchange, the ISA/IEA,
// GS/GE and ST/SE pairs are followed, and their counts and control numbers
// compared, so that a cut or damaged file is reported instead of read as whole.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

namespace zk::x12 {

class EnvelopeCheck {
  public:
    // One segment of the stream, cut into its elements (element 0 is the
    // identifier). Empty segments are not counted.
    void segment(std::span<const std::string_view> elements);
    // The end of the stream; `cut` tells that bytes after the last terminator
    // were left over (the file ends in mid-segment).
    void finish(bool cut);

    // Every ISA was closed by its IEA (and at least one ISA was seen).
    bool complete() const { return seen_isa_ && counts_[kMissingIea] == 0; }
    // What is missing or does not agree, one item for each kind of fault with
    // its first instance, "; " between items; empty when nothing is wrong.
    std::string faults() const;

  private:
    enum Fault {
        kMissingIea,
        kMissingGe,
        kMissingSe,
        kCut,
        kSeCount,
        kSeControl,
        kGeCount,
        kGeControl,
        kIeaCount,
        kIeaControl,
        kFaultKinds
    };
    // How a trailer is compared with what its header opened.
    struct Trailer {
        std::string_view id;       // "SE"
        std::string_view unit;     // "set"
        std::string_view header;   // "ST02": the control number it must repeat
        std::string_view counted;  // "segments": what its element 1 counts
        Fault count_fault, control_fault;
    };
    void compare_trailer(std::span<const std::string_view> elements, const Trailer& trailer,
                         long long counted, const std::string& control);
    void fault(Fault kind, std::string text);
    void close_set();
    void close_group();
    void close_interchange();

    bool seen_isa_ = false;
    bool in_isa_ = false, in_gs_ = false, in_st_ = false;
    std::string isa13_, gs06_, st02_;
    long long groups_ = 0;    // GS groups in the current interchange
    long long sets_ = 0;      // ST sets in the current group
    long long segments_ = 0;  // segments of the current set, ST included
    std::array<long long, kFaultKinds> counts_{};
    std::array<std::string, kFaultKinds> first_{};
};

}  // namespace zk::x12
