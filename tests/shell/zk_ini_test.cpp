/*
 * Feeds settings texts to ZKINI and compares what each selector gives back: a string of option
 * letters for some, the text of a setting for others. The option cases start from a set of default
 * strings, change single letters by position and expect the rest untouched. Further tests cover
 * what ZKINI rests on: finding zk.ini in a folder whatever its letter case, and cutting its text
 * into lines. The tables hold one case per row, and each failure names its row.
 */
#include "shell/zk_ini.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "common/line_loader.h"
#include "support/test_support.h"

namespace zk::shell {
namespace {

using namespace std::string_literals;

// `base` cut or padded with "A" to `length`, with the given letters written in
// (positions from 1).
std::string letters(std::string base, std::size_t length,
                    std::initializer_list<std::pair<int, char>> changes = {}) {
    // Cutting or padding comes first, so every position must lie between 1 and length; nothing
    // checks this. For example, "ABC" with length 64 and a "B" at 41 becomes ABC, 37 times "A",
    // "B", and 23 times "A".
    base.resize(length, 'A');
    for (auto [position, letter] : changes) base[position - 1] = letter;
    return base;
}

// A default-constructed set holds the start-up strings. Cases that give no strings of their own
// begin from these.
const IniOptionStrings kStartup;

// Every string all "A", so that a key writing "B" over a default "B" shows.
IniOptionStrings all_a() {
    IniOptionStrings s;
    // The strings of 16 letters belong to selectors 1, 2, 3, 7 and 8, those of 64 to selectors 4,
    // 5, 6 and 20.
    s.system = s.enrollment_screen = s.claim_screen = s.option7 = s.option8 = std::string(16, 'A');
    s.processing = s.option5 = s.claim_form = s.x12 = std::string(64, 'A');
    return s;
}
const IniOptionStrings kAllA = all_a();

// Strings shorter than their selector's length.
IniOptionStrings short_strings() {
    IniOptionStrings s;
    // Sixteen letters where selector 4 gives back 64. The missing ones have to be filled with "A",
    // while the "B"s already there stay unless a key overwrites them. Strings not set here keep
    // their start-up values.
    s.processing = "BBBBBBBBBBBBBBBB";
    s.claim_form = "ABC";
    return s;
}
const IniOptionStrings kShort = short_strings();

// One row of a table. The last two members have defaults, so most rows end after the expected
// text. A row that brings its own strings has to write the product too, since members are filled
// in order.
struct IniCase {
    const char* what;
    std::string text;
    int selector;
    std::string expected;
    // This is a view and does not own its text, so a row must give it something that outlives the
    // table, such as a literal.
    std::string_view product = kStartupProductCode;
    IniOptionStrings strings = kStartup;
};

// Fills a short translator command with blanks: "RUN IT" gets 42 of them. It would also cut a
// longer text, which ZKINI does not do, so the case with 60 letters is written without it.
std::string padded48(std::string s) {
    s.resize(48, ' ');
    return s;
}

// In most cases a key writes one letter at a fixed position of its selector's string.
// UNITS=FRACTIONAL, for instance, puts "B" at position 13 of the system string and UNITS=FREEFORM
// puts "C" there. Selectors 5, 7 and 8 read no key and return their string as given.
TEST(Zkini, OptionStringSelectors) {
    // The expected values are built from the start-up strings, so the rows state just the letters
    // that a key changes.
    const std::string sys = kStartup.system;
    const std::string form = kStartup.claim_form;
    const std::string x12 = kStartup.x12;
    // Several values begin with another value, and text after a value is allowed, so the longer
    // one has to be tried first: CLEARINGSOLO gives "C", not the "H" of CLEARING, and TOPOFFSET=50
    // gives "K", not the "B" of 5. Lines count up to 80 characters, leading blanks included: 68
    // blanks and PASSWORD=YES just fit, while 70 blanks cut UNITS=FRACTIONAL to UNITS=FRAC, which
    // matches nothing. COMMAND=0 closes the system, screen and processing sections, but not the
    // claim form or [X12].
    const IniCase cases[] = {
        // [SYSTEM], selector 1
        {"purge on", "[SYSTEM]\r\nPURGESYSTEM=ON\r\n", 1, letters(sys, 16, {{2, 'B'}})},
        {"purge clearingsolo before clearing", "[SYSTEM]\nPURGESYSTEM=CLEARINGSOLO", 1,
         letters(sys, 16, {{2, 'C'}})},
        {"purge clearinggroup", "[SYSTEM]\nPURGESYSTEM=CLEARINGGROUP", 1,
         letters(sys, 16, {{2, 'D'}})},
        {"purge clearing", "[SYSTEM]\nPURGESYSTEM=CLEARING", 1, letters(sys, 16, {{2, 'H'}})},
        {"purge carriergroup", "[SYSTEM]\nPURGESYSTEM=CARRIERGROUP", 1,
         letters(sys, 16, {{2, 'E'}})},
        {"purge carrier", "[SYSTEM]\nPURGESYSTEM=CARRIER", 1, letters(sys, 16, {{2, 'I'}})},
        {"purge releasesolo", "[SYSTEM]\nPURGESYSTEM=RELEASESOLO", 1, letters(sys, 16, {{2, 'G'}})},
        {"purge all", "[SYSTEM]\nPURGESYSTEM=ALL", 1, letters(sys, 16, {{2, 'J'}})},
        {"password, service, units, analizer, option",
         "[SYSTEM]\nPASSWORD=YES\nCLEARINGSERVICE=MULTI\nUNITS=FREEFORM\nANALIZER=ON\n"
         "OPTION=CHIROPRACTIC",
         1, letters(sys, 16, {{8, 'B'}, {12, 'B'}, {13, 'C'}, {14, 'B'}, {15, 'E'}})},
        {"COMMAND=0 closes [SYSTEM]", "[SYSTEM]\nUNITS=FRACTIONAL\nCOMMAND=0\nUNITS=WHOLE", 1,
         letters(sys, 16, {{13, 'B'}})},
        {"later line wins", "[SYSTEM]\nUNITS=FRACTIONAL\nUNITS=FREEFORM", 1,
         letters(sys, 16, {{13, 'C'}})},
        {"trailing text after the value", "[SYSTEM]\nUNITS=FRACTIONAL ; per item", 1,
         letters(sys, 16, {{13, 'B'}})},
        {"lower case and blanks", "  [system]  \n\t units=fractional  ", 1,
         letters(sys, 16, {{13, 'B'}})},
        {"line before any section", "UNITS=FRACTIONAL\n[SYSTEM]\n", 1, sys},
        {"another header closes", "[SYSTEM]\n[X12VIEWER]\nUNITS=FRACTIONAL", 1, sys},
        {"section reopened", "[SYSTEM]\nCOMMAND=0\n[SYSTEM]\nUNITS=FRACTIONAL", 1,
         letters(sys, 16, {{13, 'B'}})},
        {"value must follow the key", "[SYSTEM]\nUNITS = FRACTIONAL\nXUNITS=FREEFORM", 1, sys},
        {"key cut off at 80", "[SYSTEM]\n" + std::string(70, ' ') + "UNITS=FRACTIONAL", 1, sys},
        {"key kept within 80",
         "[SYSTEM]\n" + std::string(68, ' ') + "PASSWORD=YES" + std::string(30, 'X'), 1,
         letters(sys, 16, {{8, 'B'}})},
        {"other keys ignored", "[SYSTEM]\nLOCATE=NAME\nCHECKNAME=ON", 1, sys},
        {"no file text", "", 1, sys},

        // [ENROLLMENT SCREEN] and [CLAIM SCREEN], selectors 2 and 3
        {"locate name", "[ENROLLMENT SCREEN]\nLOCATE=NAME", 2, letters("", 16, {{1, 'B'}}), "?",
         kAllA},
        {"COMMAND=0 closes enrolment", "[ENROLLMENT SCREEN]\nCOMMAND=0\nLOCATE=NAME", 2,
         std::string(16, 'A'), "?", kAllA},
        {"ledger and screen type", "[CLAIM SCREEN]\nMODE=LEDGER\nSCREEN=TYPE3", 3,
         letters("", 16, {{1, 'B'}, {2, 'C'}}), "?", kAllA},
        {"screen type2 over default", "[CLAIM SCREEN]\nSCREEN=TYPE2", 3,
         letters(kStartup.claim_screen, 16, {{2, 'B'}})},
        {"COMMAND=0 closes claim screen", "[CLAIM SCREEN]\nCOMMAND=0\nSCREEN=TYPE2", 3,
         kStartup.claim_screen},

        // [PROCESSING], selector 4
        {"checks on and off",
         "[PROCESSING]\nCHECKNAME=ON\nCHECKADDRESS=ON\nCHECKPROVNAME=ON\nCHECKPROVNAME=OFF\n"
         "CHECKPROVID=ON\nCHECKPAYERID=ON",
         4, letters("", 64, {{1, 'B'}, {2, 'B'}, {8, 'B'}, {10, 'B'}})},
        {"check gender off over a B", "[PROCESSING]\nCHECKGENDER=OFF", 4,
         letters("BBBBBBBBBBBBBBBB", 64, {{9, 'A'}}), "?", kShort},
        {"COMMAND=0 closes processing", "[PROCESSING]\nCOMMAND=0\nCHECKDOB=ON", 4,
         std::string(64, 'A')},
        {"product section of this product", "[PROCESSING-ABCDEFGH]\nCHECKDOB=ON", 4,
         letters("", 64, {{3, 'B'}}), "ABCDEFGH"},
        {"product code compared upper-cased", "[processing-abcdefgh]\nCHECKDOB=ON", 4,
         letters("", 64, {{3, 'B'}}), "abcdefgh"},
        {"product section of another product", "[PROCESSING-ABCDEFGH]\nCHECKDOB=ON", 4,
         std::string(64, 'A')},
        {"start-up code matches no product section", "[PROCESSING-?]\nCHECKDOB=ON", 4,
         std::string(64, 'A')},
        {"other product closes [PROCESSING]",
         "[PROCESSING]\nCHECKDOB=ON\n[PROCESSING-ZZZZZZZZ]\nCHECKREFID=ON", 4,
         letters("", 64, {{3, 'B'}}), "ABCDEFGH"},
        {"COMMAND=0 closes a product section", "[PROCESSING-ABCDEFGH]\nCOMMAND=0\nCHECKDOB=ON", 4,
         std::string(64, 'A'), "ABCDEFGH"},

        // passed through, selectors 5, 7, 8
        {"selector 5", "[SYSTEM]\nUNITS=FRACTIONAL\n[PROCESSING]\nCHECKNAME=ON", 5,
         kStartup.option5},
        {"selector 7", "[SYSTEM]\nUNITS=FRACTIONAL", 7, kStartup.option7},
        {"selector 8", "[SYSTEM]\nUNITS=FRACTIONAL", 8, kStartup.option8},

        // claim form, selector 6
        {"box 26, 27, 9, 31, 1 and icd",
         "[CMS1500]\nBOX26=SSN\nBOX27=OFF\nBOX9=OFF\nBOX31=PROVIDERIDOFF\nBOX1=OFF\nICDTYPE=ICD9",
         6, letters(form, 64, {{1, 'C'}, {2, 'C'}, {7, 'B'}, {10, 'E'}, {41, 'B'}, {42, 'B'}})},
        {"box 9 on", "[CMS1500]\nBOX9=YESALWAYS\nBOX9=ON", 6, form},
        {"form choices at 15 and 17", "[HCFA1500]\nFORM=PREPRINTEDNOCHOICE\nFORM=UPPERELITE", 6,
         letters(form, 64, {{15, 'A'}, {17, 'B'}})},
        {"form preprinted", "[HCFA1500]\nFORM=PREPRINTED", 6, letters(form, 64, {{15, 'B'}})},
        {"box 12 onfile and date off", "[CMS1500]\nBOX12=ONFILE\nBOX12=DATEOFF", 6,
         letters(form, 64, {{3, 'B'}, {8, 'A'}})},
        {"box 20 and 21 keys", "[CMS1500]\nBOX20=YES\nBOX20=BOX28\nBOX21=DECIMALON\nBOX21=OFF", 6,
         letters(form, 64, {{18, 'C'}, {19, 'B'}, {12, 'B'}, {22, 'B'}})},
        {"box 24 family",
         "[CMS1500]\nBOX24=DOUBLE\nBOX24K=INSTINSID\nBOX24E=OFF\nBOX24B=1984\nBOX24G=THREEPOS\n"
         "BOX24C=OFF\nBOX24D=DESCRIPTION",
         6,
         letters(form, 64,
                 {{9, 'B'}, {14, 'D'}, {21, 'C'}, {24, 'B'}, {26, 'D'}, {27, 'B'}, {38, 'B'}})},
        {"box 24J", "[CMS1500]\nBOX24J=OFF", 6, letters(form, 64, {{14, 'E'}})},
        {"top and top offset are different keys", "[CMS1500]\nTOP=IDOFF\nTOPOFFSET=0", 6,
         letters(form, 64, {{11, 'E'}, {30, 'Z'}})},
        {"top offset 5", "[CMS1500]\nTOPOFFSET=5", 6, letters(form, 64, {{30, 'B'}})},
        {"top offset 50 is not 5", "[CMS1500]\nTOPOFFSET=50", 6, letters(form, 64, {{30, 'K'}})},
        {"top offset 55", "[CMS1500]\nTOPOFFSET=55", 6, letters(form, 64, {{30, 'L'}})},
        {"top offset 60", "[CMS1500]\nTOPOFFSET=60", 6, letters(form, 64, {{30, 'M'}})},
        {"fonts", "[CMS1500]\nFONT=SANSERIF12", 6, letters(form, 64, {{29, 'L'}})},
        {"font 8 is not 10", "[CMS1500]\nFONT=ARIAL8", 6, letters(form, 64, {{29, 'A'}})},
        {"boxes 4 to 33",
         "[CMS1500]\nBOX4=YESALWAYS\nBOX6=OFF\nBOX8=OFF\nBOX10=OFF\nBOX11=OFF\nBOX29=OFF\n"
         "BOX30=BOX28\nBOX33=OFF\nBOX33=PHONEON\nBOX25=OFF\nBOX13=ONFILE\nBOX14=OFF\n"
         "BOX23=SITEID\nBOX32=ONALWAYS",
         6,
         letters(form, 64,
                 {{31, 'C'},
                  {32, 'B'},
                  {33, 'B'},
                  {34, 'B'},
                  {35, 'B'},
                  {36, 'B'},
                  {37, 'C'},
                  {6, 'B'},
                  {25, 'B'},
                  {5, 'B'},
                  {4, 'B'},
                  {28, 'B'},
                  {20, 'B'},
                  {23, 'B'}})},
        {"date, proc line, revision, text form",
         "[CMS1500]\nDATECTL=MMDDCCYY\nPROCLINE=DESC16\nFORMREVISION=1290\n"
         "TEXTFORMCONTROL=FORMFEED",
         6, letters(form, 64, {{13, 'B'}, {16, 'C'}, {39, 'B'}, {40, 'B'}})},
        {"set pos and set tos write letters", "[CMS1500]\nSETPOS=11\nSETTOS=22\nSETTOSUDF1=3", 6,
         letters(form, 64, {{24, 'D'}, {27, 'C'}})},
        {"COMMAND=0 does not close the claim form", "[CMS1500]\nCOMMAND=0\nBOX1=OFF", 6,
         letters(form, 64, {{41, 'B'}})},
        {"[X12] is not the claim form", "[X12]\nBOX26=SSN", 6, form},
        {"claim form of this product",
         "[CMS1500-ABCDEFGH]\nBOX1=OFF\n[HCFA1500-ABCDEFGH]\nBOX6=OFF", 6,
         letters(form, 64, {{41, 'B'}, {32, 'B'}}), "ABCDEFGH"},
        {"claim form of another product", "[HCFA1500-ABCDEFGH]\nBOX1=OFF", 6, form, ""},
        {"claim form string shorter than 64", "[CMS1500]\nBOX1=OFF", 6,
         letters("ABC", 64, {{41, 'B'}}), "?", kShort},

        // [X12], selector 20: 16 letters once a key is written
        {"npi off cuts to 16", "[X12]\nNPI=OFF", 20, letters(x12, 16, {{9, 'B'}})},
        {"no key keeps 64", "[X12]\nNPI=MAYBE", 20, x12},
        {"x12 keys",
         "[X12]\nUSE=ALTID\nINTERCHANGECONTROL=CLEARING\nFUNCTIONALGROUP=ANY\n"
         "TRANSACTIONSET=MULTIPLE\nPROVIDERHIERARCH=MULTIPLE\nINTERCHANGENUMBERING=TYPEH\n"
         "EXTENSION=TYPE\nBATCHTYPE=INSTITUTIONAL\nSORT=SUBSCRIBER\nOTHERINSURANCE=PAID",
         20,
         letters(x12, 16,
                 {{1, 'B'},
                  {2, 'B'},
                  {3, 'A'},
                  {4, 'B'},
                  {5, 'B'},
                  {6, 'H'},
                  {7, 'B'},
                  {8, 'B'},
                  {10, 'B'},
                  {11, 'B'}})},
        {"interchange numbering typec", "[X12]\nINTERCHANGENUMBERING=TYPEC", 20,
         letters(x12, 16, {{6, 'C'}})},
        {"COMMAND=0 does not close [X12]", "[X12]\nCOMMAND=0\nNPI=OFF", 20,
         letters(x12, 16, {{9, 'B'}})},
        {"x12 of this product", "[X12-ABCDEFGH]\nNPI=OFF", 20, letters(x12, 16, {{9, 'B'}}),
         "ABCDEFGH"},
        {"x12 of another product", "[X12-ABCDEFGH]\nNPI=OFF", 20, x12},
        {"[SYSTEM] is not [X12]", "[SYSTEM]\nNPI=OFF", 20, x12},
    };
    // The product matters for sections such as [PROCESSING-ABCDEFGH], which count only when the
    // code after the dash is the one passed in. The section of another product still ends the one
    // before it.
    for (const IniCase& c : cases) {
        EXPECT_EQ(ZKINI(c.text, c.selector, c.product, c.strings), c.expected) << c.what;
    }
}

// These selectors return the text after the key, upper-cased. When the key is absent, 21 and 23
// give "0" and the others an empty string, as do selectors that do not exist.
TEST(Zkini, TextSelectors) {
    // One text serves selectors 13 to 19, so each has to pick its own line among similar keys.
    // SETTOS is also the beginning of SETTOSUDF1, and only the "=" tells them apart. Text after
    // the value is kept here: "22 x" comes back as "22 X".
    const std::string claim_form =
        "[CMS1500]\nSETPOS=11\nSETTOS=22 x\nSETTOSUDF1=u1\n"
        "SETTOSUDF2=u2\nSETTOSUDF3=u3\nSETTOSUDF4=u4\nSETTOSUDF5=u5\n";
    // The limit of 80 applies to the line, not to the value. COMMUNICATIONSDIRECTORY= takes 24
    // characters, so 56 of the 70 letters remain, while COMMAND= with 60 letters comes to 68 and
    // stays whole. In [TRANSLATOR], COMMAND=0 is an ordinary value and closes nothing.
    const IniCase cases[] = {
        {"last translator command", "[TRANSLATOR]\ncommand=first\nCOMMAND=run it", 10,
         padded48("RUN IT")},
        {"COMMAND=0 is a translator command", "[TRANSLATOR]\nCOMMAND=0\nNEXT=1", 10, padded48("0")},
        {"no translator command", "[TRANSLATOR]\nOTHER=1\n[SYSTEM]\nCOMMAND=X", 10, ""},
        {"long command is not cut", "[TRANSLATOR]\nCOMMAND=" + std::string(60, 'C'), 10,
         std::string(60, 'C')},
        {"data communications", "[SYSTEM]\nDATACOMMUNICATIONS=modem 1", 11, "MODEM 1"},
        {"communications directory", "[SYSTEM]\nCOMMUNICATIONSDIRECTORY=c:\\comm\\", 12,
         "C:\\COMM\\"},
        {"directory cut with its line at 80",
         "[SYSTEM]\nCOMMUNICATIONSDIRECTORY=" + std::string(70, 'D'), 12,
         std::string(80 - 24, 'D')},
        {"directory after COMMAND=0", "[SYSTEM]\nCOMMAND=0\nCOMMUNICATIONSDIRECTORY=X", 12, ""},
        {"directory outside [SYSTEM]", "[X12]\nCOMMUNICATIONSDIRECTORY=X", 12, ""},
        {"set pos", claim_form, 13, "11"},
        {"set tos with its trailing text", claim_form, 14, "22 X"},
        {"udf 1", claim_form, 15, "U1"},
        {"udf 2", claim_form, 16, "U2"},
        {"udf 3", claim_form, 17, "U3"},
        {"udf 4", claim_form, 18, "U4"},
        {"udf 5", claim_form, 19, "U5"},
        {"set tos is not set tos udf", "[HCFA1500]\nSETTOSUDF1=U1", 14, ""},
        {"empty set pos", "[HCFA1500]\nSETPOS=", 13, ""},
        {"set pos of another product", "[CMS1500-ABCDEFGH]\nSETPOS=9", 13, ""},
        {"segment offset", "[X12]\nTRANSACTIONSEGOFFSET=12", 21, "12"},
        {"segment offset absent", "[X12]\nNPI=OFF", 21, "0"},
        {"table wait", "[X12]\nTABLEWAIT=60", 22, "60"},
        {"table wait absent", "[X12]\nNPI=OFF", 22, ""},
        {"jobs", "[X12]\nJOBS=3", 23, "3"},
        {"jobs absent", "[X12]\nNPI=OFF", 23, "0"},
        {"segment offset not a number", "[X12]\nTRANSACTIONSEGOFFSET=abc", 21, "0"},
        {"segment offset outside [X12]", "[SYSTEM]\nTRANSACTIONSEGOFFSET=3", 21, "0"},
        {"unknown selector", "[SYSTEM]\nUNITS=WHOLE", 9, ""},
        {"negative selector", "[SYSTEM]\nUNITS=WHOLE", -1, ""},
    };
    for (const IniCase& c : cases) {
        // The option strings are left to their default, as the selectors in this table give back
        // text from the file.
        EXPECT_EQ(ZKINI(c.text, c.selector, c.product), c.expected) << c.what;
    }
}

TEST(Zkini, ReadsZkIniOfAFolderInAnyLetterCase) {
    test::TempDir dir;
    const std::string sys = kStartup.system;
    // A missing file counts as an empty text: the option strings come back unchanged, and a text
    // selector gives nothing.
    EXPECT_EQ(ZKINI(IniFolder{dir.path()}, 1, "?"), sys) << "missing file";
    EXPECT_EQ(ZKINI(IniFolder{dir.path()}, 12, "?"), "") << "missing file";

    // Ends with byte 26, the old DOS end-of-file mark, which must not disturb the lines before it.
    test::write_file(dir / "ZK.INI", "[SYSTEM]\r\nUNITS=FRACTIONAL\r\nPASSWORD=YES\r\n\x1a");
    EXPECT_EQ(ZKINI(IniFolder{dir.path()}, 1, "?"), letters(sys, 16, {{8, 'B'}, {13, 'B'}}));

    // This second folder becomes the current one and holds a name in mixed case. The first folder
    // still has its own file with UNITS=FRACTIONAL, so a "C" at position 13 can come only from
    // this one.
    test::TempDir cwd(true);
    test::write_file(cwd / "Zk.Ini", "[SYSTEM]\nUNITS=FREEFORM\n");
    // An IniFolder without a path stands for the current folder.
    EXPECT_EQ(ZKINI(IniFolder{}, 1, "?"), letters(sys, 16, {{13, 'C'}})) << "current folder";
}

TEST(LineLoader, EndsLinesAtCrLfOrByte26AndDropsControlBytes) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
        // The default means no limit, so a row gives a width only when it tests the cut.
        std::size_t width = std::string::npos;
    };
    // A CR and LF side by side are one line end in either order, while two of the same kind
    // enclose an empty line. Control bytes are dropped before the width is counted: "a", a tab and
    // "bcd" at width 3 give "abc". Text with nothing left after its last line end adds no line.
    // Some literals are split because a hex escape would otherwise swallow the letter after it,
    // and the "s" suffix keeps the text behind the zero byte.
    const Case cases[] = {
        {"a\rb", {"a", "b"}},
        {"a\nb\n", {"a", "b"}},
        {"a\r\nb\r\n", {"a", "b"}},
        {"a\n\rb", {"a", "b"}},
        {"a\x1a"
         "b\x1a",
         {"a", "b"}},
        {"a\r\x1a", {"a"}},
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"a\tb\x01"
         "c\x7f"
         "d\0e"s,
         {"abcde"}},
        {"\x01\x02", {}},
        {"", {}},
        {"\r\n", {""}},
        {"abcdef\nxy", {"abc", "xy"}, 3},
        {"a\tbcd", {"abc"}, 3},
        {"caf\xc3\xa9", {"caf\xc3\xa9"}},
    };
    for (const Case& c : cases) {
        // PrintToString writes control bytes as escapes, so the failing row can be recognised in
        // the output.
        EXPECT_EQ(load_lines(c.text, c.width), c.lines) << testing::PrintToString(c.text);
    }
}

TEST(FindFileAnyCase, FindsTheNameInEitherLetterCase) {
    struct Case {
        std::vector<std::string> files;
        std::string found;  // empty: none
    };
    // When several spellings exist, all lower case comes first, then all upper case, then a mixed
    // one; the order in which the files were made does not count. The name must match in full, so
    // zk.ini.bak is not taken. Rows with several spellings need a file system that tells letter
    // cases apart.
    const Case cases[] = {
        {{"zk.ini"}, "zk.ini"},
        {{"ZK.INI"}, "ZK.INI"},
        {{"Zk.Ini", "other.ini"}, "Zk.Ini"},
        {{"ZK.INI", "zk.ini", "Zk.ini"}, "zk.ini"},
        {{"Zk.ini", "ZK.INI"}, "ZK.INI"},
        {{"zk.ini.bak", "xzk.ini"}, ""},
        {{}, ""},
    };
    for (const Case& c : cases) {
        // A new folder for each row keeps the files of one case out of the next.
        test::TempDir dir;
        for (const std::string& name : c.files) test::write_file(dir / name, "x");
        // The result is the full path with the name as it is spelled on disk, or an empty string
        // when nothing fits.
        EXPECT_EQ(find_zk_ini(dir.path()), c.found.empty() ? "" : dir / c.found)
            << testing::PrintToString(c.files);
    }

    test::TempDir dir;
    ::mkdir((dir / "ZK.INI").c_str(), 0700);
    // The name matches, but a directory cannot be read as settings and has to be passed over.
    EXPECT_EQ(find_file_any_case(dir.path(), "zk.ini"), "") << "a folder is not the file";
    // A folder that does not exist gives the same empty result as one without the file, not an
    // exception.
    EXPECT_EQ(find_file_any_case(dir / "missing", "zk.ini"), "") << "unreadable folder";
}

}  // namespace
}  // namespace zk::shell
