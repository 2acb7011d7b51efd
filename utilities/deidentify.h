// The X12 de-identifier: a copy of an interchange ("DI_" + its name, beside
// it) in which names, addresses, identifiers and contact numbers are masked
// character by character, every masked value keeping its length. The strict
// mode also masks dates of birth, the dates of the subscriber and patient
// loops and the interchange's sender and receiver identifiers.
#pragma once

#include <string>
#include <string_view>

namespace zk {

// Where a segment stands, for the masks that depend on more than its
// identifier.
struct MaskContext {
    bool strict = false;
    // Inside a subscriber or patient loop: after an HL whose HL03 is "22" or
    // "23", or within a member (INS) or claim payment (CLP) loop, until the next
    // HL of another level or the end of the transaction set.
    bool person_loop = false;
};

// 1 when element `position_plus_one - 1` of segment `id` is masked, else 0.
int CTLD49200E(std::string_view id, int position_plus_one, const MaskContext& context = {});

// The masked text: digits become "0", capital letters "X", small letters "x";
// every other byte is kept.
std::string CTLD49200F(std::string_view element);

// The segment text (without its terminator) rebuilt with its masked elements.
std::string CTLD49200B(std::string_view segment, char element_separator,
                       const MaskContext& context = {});

// The output path of `input`: "DI_" + its file name, in its folder.
std::string deidentified_path(const std::string& input);

// Copies `input` to its output with the masks applied, streaming (memory
// stays bounded whatever the size). Shows the progress window, asks before
// replacing an existing output, reports file errors through the message
// window. True when the output was written whole.
bool CTLD49200A(const std::string& input, bool strict = false);

// Asks for the input file, then runs CTLD49200A; false when cancelled.
bool CTLD49200(bool strict = false);

}  // namespace zk
