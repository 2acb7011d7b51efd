/*
 * Checks the masking of X12 files on single segments and on whole files. The segment tests call
 * CTLD49200B directly, passing a context where strict mode or the loop matters. The file tests
 * write an input into a temporary folder, run CTLD49200A and compare the "DI_" copy beside it.
 * They share a fixture whose scripted UI answers the questions and records what was shown. Masking
 * turns letters into X or x and digits into 0, so a masked element keeps its length and the
 * delimiters stay where they were.
 */
#include "utilities/deidentify.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui.h"
#include "support/test_support.h"

namespace zk {
namespace {

// One segment without its terminator, and the same segment as it should come out.
struct MaskCase {
    const char* segment;
    const char* expected;
};

TEST(Deidentify, MasksTheTableElementsOfASegment) {
    // Which elements are masked depends on the segment's identifier and the element's position,
    // not on what the value looks like. In PER the number in the fourth element is masked but the
    // extension "12" in the sixth is not; in SBR the group number stays and the group name goes.
    // Within a masked element blanks and punctuation remain, as in "APT 4-B" to "XXX 0-X". Blanks
    // around an identifier do not stop it from being recognised, but lower case does. Missing or
    // empty elements stay missing or empty.
    const std::vector<MaskCase> cases = {
        {"NM1*IL*1*LASTNAME*FIRST*Q***MI*AB123456C", "NM1*IL*1*XXXXXXXX*XXXXX*X***MI*XX000000X"},
        {"N4*Springfield*IL*62704", "N4*Xxxxxxxxxxx*XX*00000"},
        {"N4*SPRINGFIELD*IL*627041234", "N4*XXXXXXXXXXX*XX*000000000"},
        {"N3*12 ELM STREET*APT 4-B", "N3*00 XXX XXXXXX*XXX 0-X"},
        {"REF*EI*371234567", "REF*EI*000000000"},
        {"PER*IC*EDI DESK*TE*2175550100*EX*12", "PER*IC*XXX XXXX*TE*0000000000*EX*12"},
        {"SBR*P*18*GRP4471*GROUP NAME*****CI", "SBR*P*18*GRP4471*XXXXX XXXX*****CI"},
        {"CLM*RFP-23-0001*123.50***11:B:1*Y", "CLM*XXX-00-0000*123.50***11:B:1*Y"},
        // The sixth element, not the seventh.
        {"CLP*PCN1*1*100*80**MC*PAYERREF7*11", "CLP*PCN1*1*100*80**XX*PAYERREF7*11"},
        // Dates, envelopes and all other segments stay as they are.
        {"DMG*D8*19840412*F", "DMG*D8*19840412*F"},
        {"DTP*472*D8*20230301", "DTP*472*D8*20230301"},
        {"GS*HC*SENDER*RECEIVER*20230315*0912*1*X*005010X222A1",
         "GS*HC*SENDER*RECEIVER*20230315*0912*1*X*005010X222A1"},
        {"ISA*00*          *ZZ*SENDER", "ISA*00*          *ZZ*SENDER"},
        // The identifier piece is kept as it stands, line break and blanks included.
        {"\r\n  NM1 *IL*1*Doe", "\r\n  NM1 *IL*1*Xxx"},
        // Bytes other than letters and digits are kept.
        {"N3*\xC3\xA9t\xC3\xA9 #7", "N3*\xC3\xA9x\xC3\xA9 #0"},
        {"N3", "N3"},
        {"N4*CITY*", "N4*XXXX*"},
        {"nm1*IL*1*Doe", "nm1*IL*1*Doe"},
    };
    for (const MaskCase& c : cases) EXPECT_EQ(CTLD49200B(c.segment, '*'), c.expected) << c.segment;
    // The separator is passed by the caller, so a file that uses another one is split just as
    // well.
    EXPECT_EQ(CTLD49200B("NM1|IL|1|DOE|JOHN", '|'), "NM1|IL|1|XXX|XXXX");
}

TEST(Deidentify, StrictModeAlsoMasksBirthDatesPersonDatesAndEnvelopeIds) {
    // Here `person_loop` is set by hand; in a whole file it follows from the HL segments, which
    // StrictModeFollowsTheLoops covers.
    struct StrictCase {
        const char* segment;
        bool person_loop;
        const char* expected;
    };
    // A date range keeps its hyphen, because digits alone are changed. The ISA identifiers keep
    // their padding: "SUBMITTER01" and its four blanks still fill 15 places, so the header keeps
    // its fixed width. The NM1 case shows that the ordinary table still applies in strict mode.
    const std::vector<StrictCase> cases = {
        {"DMG*D8*19840412*F", false, "DMG*D8*00000000*F"},
        {"DTP*472*D8*20230301", true, "DTP*472*D8*00000000"},
        {"DTP*472*RD8*20230301-20230305", true, "DTP*472*RD8*00000000-00000000"},
        // Outside the subscriber and patient loops (a provider's dates) they stay.
        {"DTP*472*D8*20230301", false, "DTP*472*D8*20230301"},
        {"GS*HC*SENDER*RECEIVER*20230315", false, "GS*HC*XXXXXX*XXXXXXXX*20230315"},
        {"ISA*00*          *00*          *ZZ*SUBMITTER01    *ZZ*RECEIVER       *230101", false,
         "ISA*00*          *00*          *ZZ*XXXXXXXXX00    *ZZ*XXXXXXXX       *230101"},
        {"NM1*IL*1*DOE", false, "NM1*IL*1*XXX"},
    };
    for (const StrictCase& c : cases) {
        MaskContext context{.strict = true, .person_loop = c.person_loop};
        EXPECT_EQ(CTLD49200B(c.segment, '*', context), c.expected) << c.segment;
    }
    // Positions count the identifier as 1. In DMG*D8*19840412 the birth date is therefore position
    // 3, and in NM1*IL*1*DOE the name is position 4. Without a context the function answers for
    // the ordinary mode.
    EXPECT_EQ(CTLD49200E("DMG", 3), 0);
    EXPECT_EQ(CTLD49200E("DMG", 3, {.strict = true}), 1);
    EXPECT_EQ(CTLD49200E("NM1", 4), 1);
    EXPECT_EQ(CTLD49200E("NM1", 3), 0);
}

TEST(Deidentify, OutputNameIsBesideTheInput) {
    // The prefix goes before the file name, not before the folder. A bare name stays a bare name.
    EXPECT_EQ(deidentified_path("/data/in/claims.x12"), "/data/in/DI_claims.x12");
    EXPECT_EQ(deidentified_path("claims.x12"), "DI_claims.x12");
}

// Members are built in the order declared and destroyed in reverse, so `ui` exists for as long as
// `scoped` has it installed. Each test gets its own folder and its own record of dialogs.
class DeidentifyFile : public ::testing::Test {
  protected:
    test::TempDir dir;
    platform::ScriptedUi ui;
    platform::ScopedUi scoped{ui};
};

TEST_F(DeidentifyFile, CopiesByteExactExceptMaskedElements) {
    const std::string input = dir / "claims.x12";
    // The header is of fixed width and sets the delimiters for the rest of the file: "*" between
    // elements, "~" at the end of a segment and ":" inside an element.
    const std::string isa =
        "ISA*00*          *00*          *ZZ*SUBMITTERID    *ZZ*RECEIVERID     "
        "*230101*1253*^*00501*000000001*0*T*:~\r\n";
    test::write_file(input, isa +
                                "GS*HC*S*R*20230101*1253*1*X*005010X222A1~\r\n"
                                "NM1*IL*1*DOE*JANE****MI*W123~\r\n"
                                "DMG*D8*19800101*F~\r\n"
                                "IEA*1*000000001~\r\n");
    // In ordinary mode the envelope identifiers and the birth date stay, so NM1 is the one segment
    // that changes.
    ASSERT_TRUE(CTLD49200A(input));
    // A line break after "~" is carried over in front of the next segment. The last one has no
    // segment after it, so the copy ends at the final "~", two bytes short of the input.
    EXPECT_EQ(test::read_file(dir / "DI_claims.x12"),
              isa +
                  "GS*HC*S*R*20230101*1253*1*X*005010X222A1~\r\n"
                  "NM1*IL*1*XXX*XXXX****MI*X000~\r\n"
                  "DMG*D8*19800101*F~\r\n"
                  "IEA*1*000000001~");
    // The progress window has to be the first thing shown, reach 100 and be closed again, with no
    // message along the way.
    ASSERT_FALSE(ui.shown.empty());
    EXPECT_EQ(ui.shown.front().kind, "progress");
    EXPECT_EQ(ui.shown.front().text, "Parsing File " + input);
    EXPECT_EQ(ui.shown.front().title, "Please Wait..");
    EXPECT_EQ(ui.progress_values.back(), 100);
    EXPECT_FALSE(ui.progress_open_now);
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(DeidentifyFile, StrictModeFollowsTheLoops) {
    const std::string input = dir / "claims.x12";
    // The third HL element decides the loop. Level 20 is a provider, whose date stays; level 22 is
    // the subscriber, whose birth date and service date are masked. The claim that follows is
    // still inside that loop, so its date is masked too. The second level 20 must switch the
    // masking off again.
    test::write_file(input, test::interchange("HL*1**20*1~NM1*85*2*CLINIC~DTP*472*D8*20230101~"
                                              "HL*2*1*22*0~DMG*D8*19800101*F~DTP*472*D8*20230102~"
                                              "CLM*A1*10~DTP*431*D8*20230103~"
                                              "HL*3*1*20*1~DTP*472*D8*20230104~"));
    ASSERT_TRUE(CTLD49200A(input, true));
    const std::string out = test::read_file(dir / "DI_claims.x12");
    // The ISA segment is the first 106 characters. Both identifiers in it are masked, and its date
    // and control number are not.
    EXPECT_EQ(out.substr(0, 106),
              "ISA*00*          *00*          *ZZ*XXXXXXXXXXX    *ZZ*XXXXXXXXXX     "
              "*230101*1253*^*00501*000000001*0*T*:~");
    EXPECT_NE(out.find("GS*HC*X*X*20230101"), std::string::npos);
    EXPECT_NE(out.find("NM1*85*2*XXXXXX~DTP*472*D8*20230101~"), std::string::npos);
    EXPECT_NE(out.find("DMG*D8*00000000*F~DTP*472*D8*00000000~"), std::string::npos);
    EXPECT_NE(out.find("CLM*X0*10~DTP*431*D8*00000000~"), std::string::npos);
    EXPECT_NE(out.find("HL*3*1*20*1~DTP*472*D8*20230104~"), std::string::npos);
    // The input ends with a terminator, so no tail is dropped and the copy has to be exactly as
    // long.
    EXPECT_EQ(out.size(), test::read_file(input).size());
}

TEST_F(DeidentifyFile, AsksBeforeReplacingAnEarlierOutput) {
    const std::string input = dir / "claims.x12";
    const std::string output = dir / "DI_claims.x12";
    test::write_file(input, test::interchange("NM1*IL*1*DOE~"));
    ASSERT_TRUE(CTLD49200A(input));
    // The first run's output is overwritten with a marker, so the checks can tell whether a later
    // run touched the file.
    test::write_file(output, "earlier");
    // Declining makes the call return false and leaves the file alone.
    ui.answers = {false};
    EXPECT_FALSE(CTLD49200A(input));
    EXPECT_EQ(test::read_file(output), "earlier");
    ASSERT_GE(ui.shown.size(), 1u);
    // `shown` has been filling since the first run and also holds progress entries, so the
    // question is searched for, and the flag makes sure one was found.
    bool asked = false;
    for (const auto& s : ui.shown)
        if (s.kind == "question") {
            asked = true;
            EXPECT_EQ(s.text, "Replace " + output + "?");
            EXPECT_EQ(s.title, "WARNING File Exists");
        }
    EXPECT_TRUE(asked);
    // The same call with a yes replaces the marker with the masked copy.
    ui.answers = {true};
    EXPECT_TRUE(CTLD49200A(input));
    EXPECT_NE(test::read_file(output).find("NM1*IL*1*XXX~"), std::string::npos);
}

TEST_F(DeidentifyFile, MissingInputWritesNothingAndFailedCreateIsReported) {
    EXPECT_FALSE(CTLD49200A(dir / "none.x12"));
    EXPECT_FALSE(std::filesystem::exists(dir / "DI_none.x12"));
    EXPECT_FALSE(ui.progress_open_now);

    const std::string input = dir / "claims.x12";
    test::write_file(input, test::interchange("NM1*IL*1*DOE~"));
    // A folder with the output's name makes creating the file fail.
    std::filesystem::create_directory(dir / "DI_claims.x12");
    EXPECT_FALSE(CTLD49200A(input));
    // The list holds this message alone, so the missing input above was passed over without a
    // message.
    EXPECT_EQ(ui.messages(),
              std::vector<std::string>{dir / "DI_claims.x12" + " <ERROR> FC-Create Write #21"});
}

TEST_F(DeidentifyFile, LongSegmentsStreamAndTheUnterminatedTailIsDropped) {
    const std::string input = dir / "big.x12";
    // Segments longer than the write piece, and a tail longer still.
    const std::string name(3'000'000, 'a');
    const std::string tail(5'000'000, 'Z');
    // The N3 at the end has no "~" after it, so it never becomes a segment and is left out of the
    // expected copy, whatever its length.
    test::write_file(input, test::interchange("NM1*IL*1*" + name + "~") + "N3*" + tail);
    ASSERT_TRUE(CTLD49200A(input));
    const std::string out = test::read_file(dir / "DI_big.x12");
    const std::string expected =
        test::interchange("NM1*IL*1*" + std::string(name.size(), 'x') + "~");
    EXPECT_EQ(out.size(), expected.size());
    // Compared with == inside EXPECT_TRUE so that a failure does not print millions of characters;
    // the size check before it gives a readable first hint.
    EXPECT_TRUE(out == expected);
}

TEST_F(DeidentifyFile, Utf16FilesAreMaskedCharacterByCharacter) {
    // Each character in two bytes after the byte-order mark; "\xE9" stands for
    // a character beyond one byte, which is copied as it is.
    auto utf16 = [](const std::string& text, bool little) {
        // The byte-order mark is FF FE when the low byte comes first and FE FF when the high byte
        // does. 'D' then becomes 44 00 or 00 44.
        std::string out = little ? "\xFF\xFE" : "\xFE\xFF";
        for (char c : text) {
            const char high = c == '\xE9' ? '\x01' : '\0';
            out += little ? c : high;
            out += little ? high : c;
        }
        return out;
    };
    for (bool little : {true, false}) {
        const std::string input = dir / "wide.x12";
        // The literal is split after \xE9 because a hex escape takes in every hex digit that
        // follows, and the next letter, E, is one.
        test::write_file(input, utf16(test::interchange("NM1*IL*1*D\xE9"
                                                        "E*Ann~"),
                                      little) +
                                    utf16("\r\n", little));
        ASSERT_TRUE(CTLD49200A(input)) << little;
        // The letters on both sides of the wide character are masked and the character itself
        // keeps both its bytes. The line break after the last "~" is dropped, as in a file of
        // single bytes.
        EXPECT_EQ(test::read_file(dir / "DI_wide.x12"), utf16(test::interchange("NM1*IL*1*X\xE9"
                                                                                "X*Xxx~"),
                                                              little))
            << little;
    }
}

TEST_F(DeidentifyFile, ChooserCancelledWritesNothing) {
    // No path is scripted, which the chooser treats as a cancel. The chooser is then the one thing
    // shown: no progress window and no message.
    EXPECT_FALSE(CTLD49200());
    ASSERT_EQ(ui.shown.size(), 1u);
    EXPECT_EQ(ui.shown[0].kind, "file");
    EXPECT_EQ(ui.shown[0].title, "Select X12 File to de-identify");
}

}  // namespace
}  // namespace zk
