// The initialization file "zk.ini": option strings and settings texts.
#pragma once

#include <string>
#include <string_view>

namespace zk::shell {

// The option strings a caller hands to `ZKINI`, one letter per position. The
// member defaults are the strings start-up begins with.
struct IniOptionStrings {
    std::string system = "BAABA$AAAAAAAAAA";             // selector 1, [SYSTEM]
    std::string enrollment_screen = "BAAAAAAAAAAAAAAA";  // selector 2, [ENROLLMENT SCREEN]
    std::string claim_screen = "BAAAAAAAAAAAAAAA";       // selector 3, [CLAIM SCREEN]
    std::string processing = std::string(64, 'A');       // selector 4, [PROCESSING]
    std::string option5 = "AAB" + std::string(61, 'A');  // selector 5, passed through
    // Selector 6, [HCFA1500] or [CMS1500].
    std::string claim_form = "AAAAAAABAABAAACAAAAAAAAAAAAAGAAAAAAAAACAAAAAAAAAAAAAAAAAAAAAAAAA";
    std::string option7 = "AAAAAAAAAAAAAAAA";        // selector 7, passed through
    std::string option8 = "AAABAAAAAAAAAAAA";        // selector 8, passed through
    std::string x12 = "AAB" + std::string(61, 'A');  // selector 20, [X12]
};

// The product code start-up passes: it matches no product section.
inline constexpr std::string_view kStartupProductCode = "?";

// Reads the settings text `file_text` (the whole "zk.ini") for `selector`:
//   1-4, 6, 20  the caller's option string with the letters of its section's
//               keys written in (16 letters long after a key of [SYSTEM],
//               [ENROLLMENT SCREEN], [CLAIM SCREEN] or [X12], 64 after one of
//               [PROCESSING] or the claim form);
//   5, 7, 8     the caller's string unchanged;
//   10          the value of the last "COMMAND=" line of [TRANSLATOR], padded
//               with blanks to 48;
//   11, 12      the value of "DATACOMMUNICATIONS=" or
//               "COMMUNICATIONSDIRECTORY=" in [SYSTEM];
//   13-19       the value of "SETPOS=", "SETTOS=", "SETTOSUDF1=" to
//               "SETTOSUDF5=" in the claim-form section;
//   21          the number after "TRANSACTIONSEGOFFSET=" in [X12] ("0" if none);
//   22          the value of "TABLEWAIT=" in [X12]: the seconds a load waits
//               for a table that another load is writing;
//   23          the number after "JOBS=" in [X12] ("0" if none): how many files
//               of a folder are parsed at the same time (0: one per core).
// Text values are empty when their key is absent, and come upper-cased like
// every line. Sections named with a dash and an eight-character code
// ("[X12-ABCDEFGH]") apply only when that code is `product_code`. Any other
// selector gives an empty text.
std::string ZKINI(std::string_view file_text, int selector, std::string_view product_code,
                  const IniOptionStrings& strings = {});

// A folder whose "zk.ini" (in any letter case) is to be read.
struct IniFolder {
    std::string path;  // empty: the current folder
};

// `ZKINI` over the "zk.ini" of `folder`. A missing file reads as an empty one:
// the option strings come back as passed and text values empty.
std::string ZKINI(const IniFolder& folder, int selector, std::string_view product_code,
                  const IniOptionStrings& strings = {});

// The claim-form option string (selector 6) of the "zk.ini" of `folder`; the
// form printer's own default where the file sets none.
std::string claim_form_switch(const std::string& folder);

// The path of "zk.ini" in `folder` in whatever letter case it has, or empty.
std::string find_zk_ini(const std::string& folder);

}  // namespace zk::shell
