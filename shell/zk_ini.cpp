/*
 * Answers numbered queries against the text of an ini file. ZKINI looks the selector up in two
 * tables: one kind of selector edits letters in an option string the caller supplies, the other
 * returns the text after a key. Both kinds walk the file through for_each_line_in, which
 * normalizes each line, tracks the open section and passes on only the lines of the wanted one.
 * Nothing is cached between calls, so every query that needs the file walks its whole text again.
 * When several lines set the same thing, the last one in the file wins.
 */
#include "shell/zk_ini.h"

#include <algorithm>
#include <array>
#include <span>

#include "common/files.h"
#include "platform/files.h"
#include "common/line_loader.h"
#include "common/text.h"
#include "viewer/claim_form.h"

namespace zk::shell {

namespace {

// Only the first 80 characters of a line are seen.
constexpr std::size_t kLineWidth = 80;
// Lines shorter than this are padded with blanks.
constexpr std::size_t kMinLineLength = 5;
// The least length of a selector 10 value; a longer value is not cut.
constexpr std::size_t kTranslatorCommandWidth = 48;

// kNone stands for "no known section open". No selector asks for it, so lines before the first
// header or under an unknown one are dropped.
enum class Section {
    kNone,
    kSystem,
    kEnrollmentScreen,
    kClaimScreen,
    kProcessing,
    kClaimForm,
    kX12,
    kTranslator,
    kStatement,
    kReport,
};

// A line beginning with `key` writes `letter` at `position` (counted from 1).
struct KeyLetter {
    // Must lie within the length of the LetterSelector that uses the table, and must not exceed
    // 64, the last index of the array in read_letters.
    int position;
    // Must be written in upper case, because lines are upper-cased before the comparison. Text
    // after the key on the line does not prevent a match.
    std::string_view key;
    char letter;
};

// The order of the rows does not matter where keys overlap. For the line "PURGESYSTEM=CARRIERSOLO"
// the 23-character key writes 'B' at position 2, and the later 19-character key
// "PURGESYSTEM=CARRIER" is then passed over.
constexpr KeyLetter kSystemKeys[] = {
    {2, "PURGESYSTEM=ON", 'B'},
    {2, "PURGESYSTEM=CARRIERSOLO", 'B'},
    {2, "PURGESYSTEM=CLEARINGSOLO", 'C'},
    {2, "PURGESYSTEM=CLEARINGGROUP", 'D'},
    {2, "PURGESYSTEM=CARRIERGROUP", 'E'},
    {2, "PURGESYSTEM=RELEASEGROUP", 'F'},
    {2, "PURGESYSTEM=RELEASESOLO", 'G'},
    {2, "PURGESYSTEM=CLEARING", 'H'},
    {2, "PURGESYSTEM=CARRIER", 'I'},
    {2, "PURGESYSTEM=ALL", 'J'},
    {8, "PASSWORD=YES", 'B'},
    {12, "CLEARINGSERVICE=SINGLE", 'A'},
    {12, "CLEARINGSERVICE=MULTI", 'B'},
    {13, "UNITS=WHOLE", 'A'},
    {13, "UNITS=FRACTIONAL", 'B'},
    {13, "UNITS=FREEFORM", 'C'},
    {14, "ANALIZER=OFF", 'A'},
    {14, "ANALIZER=ON", 'B'},
    {15, "OPTION=OFF", 'A'},
    {15, "OPTION=DME", 'B'},
    {15, "OPTION=AMBULANCE", 'C'},
    {15, "OPTION=ANESTHESIA", 'D'},
    {15, "OPTION=CHIROPRACTIC", 'E'},
};

constexpr KeyLetter kEnrollmentScreenKeys[] = {
    {1, "LOCATE=NAME", 'B'},
};

constexpr KeyLetter kClaimScreenKeys[] = {
    {1, "MODE=LEDGER", 'B'},
    {2, "SCREEN=TYPE1", 'A'},
    {2, "SCREEN=TYPE2", 'B'},
    {2, "SCREEN=TYPE3", 'C'},
};

// The default string is all 'A', so an OFF line changes a letter only after an earlier ON line or
// when the caller's string holds another letter there.
constexpr KeyLetter kProcessingKeys[] = {
    {1, "CHECKNAME=OFF", 'A'},     {1, "CHECKNAME=ON", 'B'},     {2, "CHECKADDRESS=OFF", 'A'},
    {2, "CHECKADDRESS=ON", 'B'},   {3, "CHECKDOB=OFF", 'A'},     {3, "CHECKDOB=ON", 'B'},
    {4, "CHECKREFID=OFF", 'A'},    {4, "CHECKREFID=ON", 'B'},    {5, "CHECKALTID=OFF", 'A'},
    {5, "CHECKALTID=ON", 'B'},     {6, "CHECKINSID=OFF", 'A'},   {6, "CHECKINSID=ON", 'B'},
    {7, "CHECKPROVNAME=OFF", 'A'}, {7, "CHECKPROVNAME=ON", 'B'}, {8, "CHECKPROVID=OFF", 'A'},
    {8, "CHECKPROVID=ON", 'B'},    {9, "CHECKGENDER=OFF", 'A'},  {9, "CHECKGENDER=ON", 'B'},
    {10, "CHECKPAYERID=OFF", 'A'}, {10, "CHECKPAYERID=ON", 'B'},
};

// "FUNCTIONALGROUP=" ends at the equals sign, so a line with any value, or none, writes 'A' at
// position 3.
constexpr KeyLetter kX12Keys[] = {
    {1, "USE=ALTID", 'B'},
    {2, "INTERCHANGECONTROL=CARRIER", 'A'},
    {2, "INTERCHANGECONTROL=CLEARING", 'B'},
    {3, "FUNCTIONALGROUP=", 'A'},
    {4, "TRANSACTIONSET=SINGLE", 'A'},
    {4, "TRANSACTIONSET=MULTIPLE", 'B'},
    {5, "PROVIDERHIERARCH=SINGLE", 'A'},
    {5, "PROVIDERHIERARCH=MULTIPLE", 'B'},
    {6, "INTERCHANGENUMBERING=TYPEA", 'A'},
    {6, "INTERCHANGENUMBERING=TYPEB", 'B'},
    {6, "INTERCHANGENUMBERING=TYPEC", 'C'},
    {6, "INTERCHANGENUMBERING=TYPED", 'D'},
    {6, "INTERCHANGENUMBERING=TYPEE", 'E'},
    {6, "INTERCHANGENUMBERING=TYPEF", 'F'},
    {6, "INTERCHANGENUMBERING=TYPEG", 'G'},
    {6, "INTERCHANGENUMBERING=TYPEH", 'H'},
    {7, "EXTENSION=TCF", 'A'},
    {7, "EXTENSION=TYPE", 'B'},
    {8, "BATCHTYPE=PROFESSIONAL", 'A'},
    {8, "BATCHTYPE=INSTITUTIONAL", 'B'},
    {9, "NPI=ON", 'A'},
    {9, "NPI=OFF", 'B'},
    {10, "SORT=INVOICE", 'A'},
    {10, "SORT=SUBSCRIBER", 'B'},
    {11, "OTHERINSURANCE=ON", 'A'},
    {11, "OTHERINSURANCE=PAID", 'B'},
};

// Several lines may aim at one position, and one key name may serve two. "FORM=" lines set
// position 15 or 17 depending on their value, so a file can hold one of each. "SETPOS=" and
// "SETTOS=" write only a letter that shows the key is present; their texts come from selectors 13
// and 14. "SETTOSUDF1=" does not begin with "SETTOS=", so it leaves position 27 alone.
constexpr KeyLetter kClaimFormKeys[] = {
    {1, "BOX26=ALTID", 'B'},
    {1, "BOX26=SSN", 'C'},
    {1, "BOX26=LOCALUSE", 'D'},
    {2, "BOX27=YESALWAYS", 'B'},
    {2, "BOX27=OFF", 'C'},
    {3, "BOX12=ONFILE", 'B'},
    {4, "BOX13=ONFILE", 'B'},
    {5, "BOX25=OFF", 'B'},
    {6, "BOX33=OFF", 'B'},
    {7, "BOX9=ON", 'A'},
    {7, "BOX9=OFF", 'B'},
    {7, "BOX9=YESALWAYS", 'C'},
    {8, "BOX12=DATEOFF", 'A'},
    {8, "BOX12=TODAY", 'B'},
    {9, "BOX24=DOUBLE", 'B'},
    {10, "BOX31=PROVIDERIDON", 'B'},
    {10, "BOX31=DATEONLY", 'C'},
    {10, "BOX31=OFF", 'D'},
    {10, "BOX31=PROVIDERIDOFF", 'E'},
    {10, "BOX31=LOCALUSE", 'F'},
    {11, "TOP=OFF", 'A'},
    {11, "TOP=SYSTEMIDON", 'B'},
    {11, "TOP=SUBMITTERIDON", 'C'},
    {11, "TOP=INSURANCEIDON", 'D'},
    {11, "TOP=IDOFF", 'E'},
    {12, "BOX21=DECIMALON", 'B'},
    {13, "DATECTL=MMDDYY", 'A'},
    {13, "DATECTL=MMDDCCYY", 'B'},
    {14, "BOX24K=PROVINSID", 'B'},
    {14, "BOX24K=REFSINSID", 'C'},
    {14, "BOX24K=INSTINSID", 'D'},
    {14, "BOX24J=OFF", 'E'},
    {15, "FORM=PREPRINTEDNOCHOICE", 'A'},
    {15, "FORM=PREPRINTED", 'B'},
    {15, "FORM=ARTWORK", 'C'},
    {16, "PROCLINE=DESC10", 'B'},
    {16, "PROCLINE=DESC16", 'C'},
    {17, "FORM=NORMALELITE", 'A'},
    {17, "FORM=UPPERELITE", 'B'},
    {18, "BOX20=NO", 'B'},
    {18, "BOX20=YES", 'C'},
    {19, "BOX20=BOX28", 'B'},
    {20, "BOX23=SITEID", 'B'},
    {21, "BOX24E=DX", 'B'},
    {21, "BOX24E=OFF", 'C'},
    {22, "BOX21=OFF", 'B'},
    {23, "BOX32=ONALWAYS", 'B'},
    {24, "BOX24B=1992", 'A'},
    {24, "BOX24B=1984", 'B'},
    {24, "BOX24B=OFF", 'C'},
    {24, "SETPOS=", 'D'},
    {25, "BOX33=PHONEOFF", 'A'},
    {25, "BOX33=PHONEON", 'B'},
    {26, "BOX24G=NORMAL", 'A'},
    {26, "BOX24G=MAX", 'B'},
    {26, "BOX24G=TWOPOS", 'C'},
    {26, "BOX24G=THREEPOS", 'D'},
    {27, "BOX24C=OFF", 'B'},
    {27, "SETTOS=", 'C'},
    {28, "BOX14=OFF", 'B'},
    {29, "FONT=ARIAL8", 'A'},
    {29, "FONT=COURRIERNEW8", 'B'},
    {29, "FONT=TIMESNEWROMAN8", 'C'},
    {29, "FONT=SANSERIF8", 'D'},
    {29, "FONT=ARIAL10", 'E'},
    {29, "FONT=COURRIERNEW10", 'F'},
    {29, "FONT=TIMESNEWROMAN10", 'G'},
    {29, "FONT=SANSERIF10", 'H'},
    {29, "FONT=ARIAL12", 'I'},
    {29, "FONT=COURRIERNEW12", 'J'},
    {29, "FONT=TIMESNEWROMAN12", 'K'},
    {29, "FONT=SANSERIF12", 'L'},
    {30, "TOPOFFSET=0", 'Z'},
    {30, "TOPOFFSET=5", 'B'},
    {30, "TOPOFFSET=10", 'C'},
    {30, "TOPOFFSET=15", 'D'},
    {30, "TOPOFFSET=20", 'E'},
    {30, "TOPOFFSET=25", 'F'},
    {30, "TOPOFFSET=30", 'G'},
    {30, "TOPOFFSET=35", 'H'},
    {30, "TOPOFFSET=40", 'I'},
    {30, "TOPOFFSET=45", 'J'},
    {30, "TOPOFFSET=50", 'K'},
    {30, "TOPOFFSET=55", 'L'},
    {30, "TOPOFFSET=60", 'M'},
    {31, "BOX4=OFF", 'B'},
    {31, "BOX4=YESALWAYS", 'C'},
    {32, "BOX6=OFF", 'B'},
    {33, "BOX8=OFF", 'B'},
    {34, "BOX10=OFF", 'B'},
    {35, "BOX11=OFF", 'B'},
    {36, "BOX29=OFF", 'B'},
    {37, "BOX30=OFF", 'B'},
    {37, "BOX30=BOX28", 'C'},
    {38, "BOX24D=DESCRIPTION", 'B'},
    {39, "FORMREVISION=0805", 'A'},
    {39, "FORMREVISION=1290", 'B'},
    {39, "FORMREVISION=0212", 'C'},
    {40, "TEXTFORMCONTROL=FLAT", 'A'},
    {40, "TEXTFORMCONTROL=FORMFEED", 'B'},
    {41, "BOX1=OFF", 'B'},
    {42, "ICDTYPE=ICD10", 'A'},
    {42, "ICDTYPE=ICD9", 'B'},
};

// A selector that returns an option string with letters written in.
struct LetterSelector {
    int selector;
    // A pointer to member lets one table row name the string, which ZKINI then picks out of
    // whichever IniOptionStrings it was given.
    std::string IniOptionStrings::*options;  // the caller's string it starts from
    Section section;
    std::span<const KeyLetter> keys;
    // Holds in both directions: a shorter string is filled up with 'A' and a longer one is cut.
    // The 64-letter default for [X12] therefore becomes 16 letters once one of its keys matches.
    std::size_t length;  // of the string once a key has written into it
};

// A selector number may stand in this table or in kTextSelectors, but not in both: ZKINI searches
// this one first and returns at the first hit.
constexpr LetterSelector kLetterSelectors[] = {
    {1, &IniOptionStrings::system, Section::kSystem, kSystemKeys, 16},
    {2, &IniOptionStrings::enrollment_screen, Section::kEnrollmentScreen, kEnrollmentScreenKeys,
     16},
    {3, &IniOptionStrings::claim_screen, Section::kClaimScreen, kClaimScreenKeys, 16},
    {4, &IniOptionStrings::processing, Section::kProcessing, kProcessingKeys, 64},
    {6, &IniOptionStrings::claim_form, Section::kClaimForm, kClaimFormKeys, 64},
    {20, &IniOptionStrings::x12, Section::kX12, kX12Keys, 16},
};

// kText returns the value as it stands, kPadded fills it up with blanks, and kNumber passes it
// through to_number and back to text.
enum class ValueForm { kText, kPadded, kNumber };

// A selector that returns the value after a key (the last such line's).
struct TextSelector {
    int selector;
    Section section;
    // Includes the equals sign, since the value is taken to start right after the key's last
    // character.
    std::string_view key;
    ValueForm form = ValueForm::kText;
};

constexpr TextSelector kTextSelectors[] = {
    {10, Section::kTranslator, "COMMAND=", ValueForm::kPadded},
    {11, Section::kSystem, "DATACOMMUNICATIONS="},
    {12, Section::kSystem, "COMMUNICATIONSDIRECTORY="},
    {13, Section::kClaimForm, "SETPOS="},
    {14, Section::kClaimForm, "SETTOS="},
    {15, Section::kClaimForm, "SETTOSUDF1="},
    {16, Section::kClaimForm, "SETTOSUDF2="},
    {17, Section::kClaimForm, "SETTOSUDF3="},
    {18, Section::kClaimForm, "SETTOSUDF4="},
    {19, Section::kClaimForm, "SETTOSUDF5="},
    {21, Section::kX12, "TRANSACTIONSEGOFFSET=", ValueForm::kNumber},
    {22, Section::kX12, "TABLEWAIT="},
    {23, Section::kX12, "JOBS=", ValueForm::kNumber},
};

struct NamedSection {
    std::string_view name;
    Section section;
};

// Two header names lead to the claim form section, so lines under either one count alike, and the
// later line in the file wins.
constexpr NamedSection kSectionNames[] = {
    {"SYSTEM", Section::kSystem},
    {"ENROLLMENT SCREEN", Section::kEnrollmentScreen},
    {"CLAIM SCREEN", Section::kClaimScreen},
    {"PROCESSING", Section::kProcessing},
    {"HCFA1500", Section::kClaimForm},
    {"CMS1500", Section::kClaimForm},
    {"X12", Section::kX12},
    {"TRANSLATOR", Section::kTranslator},
    {"STATEMENT", Section::kStatement},
    {"REPORT", Section::kReport},
};

// Headers followed by an eight-character product code.
constexpr NamedSection kProductSectionPrefixes[] = {
    {"[PROCESSING-", Section::kProcessing},
    {"[HCFA1500-", Section::kClaimForm},
    {"[CMS1500-", Section::kClaimForm},
    {"[X12-", Section::kX12},
};
constexpr std::size_t kProductCodeLength = 8;

// The section a header line opens; kNone for unknown sections and for product
// sections of another product.
Section header_section(std::string_view line, std::string_view product_code) {
    // Product headers are tried before plain names. The first matching prefix decides the result,
    // so a header with another product's code closes the section that was open instead of leaving
    // it open.
    for (const NamedSection& prefix : kProductSectionPrefixes) {
        if (!line.starts_with(prefix.name)) continue;
        // For "[X12-ABCDEFGH]" this takes "ABCDEFGH". A shorter header yields fewer characters
        // rather than an error, and whatever follows the eight is not looked at.
        std::string_view code = line.substr(prefix.name.size(), kProductCodeLength);
        // The line is already upper-cased, so the caller's code has to be as well. An empty
        // product code turns product sections off altogether.
        return !product_code.empty() && code == to_upper(product_code) ? prefix.section
                                                                       : Section::kNone;
    }
    std::size_t close = line.find(']');
    if (close == std::string_view::npos) return Section::kNone;
    // Takes what lies between the brackets: in "[X12]" the closing one is at index 4, so three
    // characters from index 1 give "X12". Text after the bracket is ignored.
    std::string_view name = line.substr(1, close - 1);
    for (const NamedSection& named : kSectionNames) {
        if (name == named.name) return named.section;
    }
    return Section::kNone;
}

// Sections that "COMMAND=0" closes early.
bool closes_on_command_zero(Section section) {
    // The translator section has to stay out of this list, because "COMMAND=" is the key selector
    // 10 reads there and a value starting with 0 must reach it.
    switch (section) {
        case Section::kSystem:
        case Section::kEnrollmentScreen:
        case Section::kClaimScreen:
        case Section::kProcessing:
        case Section::kStatement:
        case Section::kReport:
            return true;
        default:
            return false;
    }
}

// A line as the reader compares it: trimmed of blanks, upper-cased, at least
// five characters. (It was cut to 80 when loaded.)
std::string normalized(std::string_view raw) {
    // On a line of blanks find_first_not_of returns npos; taking the smaller of that and the size
    // removes the whole line and no more.
    raw.remove_prefix(std::min(raw.find_first_not_of(' '), raw.size()));
    std::string line = to_upper(trim_right_blanks(raw));
    // The padding also guarantees that for_each_line_in can call front() on a blank line. It
    // cannot leak into a value, as every key is at least five characters long.
    if (line.size() < kMinLineLength) line.resize(kMinLineLength, ' ');
    return line;
}

// Calls `on_line(line)` for every line that lies inside `wanted`.
template <class OnLine>
void for_each_line_in(std::string_view file_text, std::string_view product_code, Section wanted,
                      OnLine on_line) {
    // A section can be opened more than once, and a general and a product section can both count
    // as the wanted one. Their lines then arrive in file order.
    Section open = Section::kNone;
    for (const std::string& raw : load_lines(file_text, kLineWidth)) {
        std::string line = normalized(raw);
        if (line.front() == '[') {
            // A header line is never passed to on_line, whichever section it opens.
            open = header_section(line, product_code);
        } else if (closes_on_command_zero(open) && line.starts_with("COMMAND=0")) {
            // From here on lines are skipped until the next header. The test looks only at how the
            // line begins, so "COMMAND=01" closes the section too.
            open = Section::kNone;
        } else if (open == wanted) {
            // The view points into a string that lives for this one pass of the loop, so on_line
            // must copy what it wants to keep.
            on_line(std::string_view(line));
        }
    }
}

// The options string comes in by value, so letters are written into a private copy and the
// caller's string stays as it was. If no key matches, it goes back with its length unchanged.
std::string read_letters(std::string_view file_text, std::string_view product_code,
                         const LetterSelector& selector, std::string options) {
    for_each_line_in(file_text, product_code, selector.section, [&](std::string_view line) {
        // Where one key is the start of another ("TOPOFFSET=5", "TOPOFFSET=50",
        // "PURGESYSTEM=CLEARING", "PURGESYSTEM=CLEARINGSOLO"), the longest that
        // the line begins with decides the position's letter.
        std::array<std::size_t, 65> written{};  // key length written, by position
        for (const KeyLetter& k : selector.keys) {
            // The lengths start at zero for every line, so they settle overlaps within one line
            // only, and a later line can overwrite an earlier one with a shorter key. On
            // "TOPOFFSET=50" the 11-character key writes 'B' first, then the 12-character key
            // replaces it with 'K'.
            if (!line.starts_with(k.key) || k.key.size() <= written[k.position]) continue;
            written[k.position] = k.key.size();
            // The resize must come before the write, since the caller's string may be shorter than
            // the position.
            options.resize(selector.length, 'A');
            options[k.position - 1] = k.letter;
        }
    });
    return options;
}

std::string read_text(std::string_view file_text, std::string_view product_code,
                      const TextSelector& selector) {
    std::string value;
    // Tells a key without a value from an absent key. "COMMAND=" alone gives 48 blanks, while no
    // such line gives an empty text.
    bool found = false;
    for_each_line_in(file_text, product_code, selector.section, [&](std::string_view line) {
        if (!line.starts_with(selector.key)) return;
        // Overwrites the value of an earlier line, even with an empty one. Blanks right after the
        // equals sign are kept; those at the end of the line are already gone.
        value = line.substr(selector.key.size());
        found = true;
    });
    if (selector.form == ValueForm::kPadded && found && value.size() < kTranslatorCommandWidth) {
        value.resize(kTranslatorCommandWidth, ' ');
    }
    // Runs for an absent key too, which is why such selectors answer "0" and not an empty text.
    if (selector.form == ValueForm::kNumber) value = std::to_string(to_number(value));
    return value;
}

}  // namespace

std::string ZKINI(std::string_view file_text, int selector, std::string_view product_code,
                  const IniOptionStrings& strings) {
    switch (selector) {
        // These three return before the text is looked at, so the file has no influence on them.
        case 5:
            return strings.option5;
        case 7:
            return strings.option7;
        case 8:
            return strings.option8;
        default:
            break;
    }
    for (const LetterSelector& letters : kLetterSelectors) {
        if (letters.selector != selector) continue;
        return read_letters(file_text, product_code, letters, strings.*letters.options);
    }
    for (const TextSelector& text : kTextSelectors) {
        if (text.selector == selector) return read_text(file_text, product_code, text);
    }
    return {};
}

// The result is empty when the folder has no such file, which the folder form of ZKINI relies on.
std::string find_zk_ini(const std::string& folder) {
    return find_file_any_case(folder, "zk.ini");
}

std::string ZKINI(const IniFolder& folder, int selector, std::string_view product_code,
                  const IniOptionStrings& strings) {
    std::string path = find_zk_ini(folder.path);
    // A file that is not there becomes an empty text, so the selector still gets its usual answer
    // for absent keys: the caller's string, an empty text, or "0" for number selectors.
    std::string text = path.empty() ? std::string() : CTL48400X(path);
    return ZKINI(text, selector, product_code, strings);
}

std::string claim_form_switch(const std::string& folder) {
    IniOptionStrings strings;
    // Replaces the start-up default of the struct, so positions the file does not set follow the
    // form printer's own string.
    strings.claim_form = std::string(viewer::kFormSwitchDefault);
    // The empty product code limits the read to the general claim form headers; a "[CMS1500-...]"
    // section never applies here.
    return ZKINI(IniFolder{folder}, 6, "", strings);
}

}  // namespace zk::shell
