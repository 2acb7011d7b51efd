/*
 * Checks the X12 reading code against small interchanges built in memory, in anonymous memory
 * files and in a temporary folder per test. Most tests are tables: each row gives input bytes and
 * the expected result, and the row's name or bytes are printed on a mismatch. The helpers isa()
 * and kGs supply a valid envelope start, so a row only spells out what differs from it. Splitting
 * is checked twice over, by SegmentSplitter on a whole buffer and by SegmentReader on a file read
 * in small pieces, and the two must agree. Tests that expect or rule out error messages install a
 * ScriptedUi first, then compare the messages it collected.
 */
#include "x12/reader.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "common/files.h"
#include "platform/files.h"
#include "platform/ui.h"
#include "support/test_support.h"
#include "x12/envelope.h"

namespace zk::x12 {
namespace {

namespace fs = std::filesystem;

// An ISA segment of the fixed width (106 bytes with its terminator).
std::string isa(char element = '*', char component = ':', char terminator = '~') {
    // The literal is padded so that the positions come out fixed: the last element separator
    // stands at offset 103, the component separator at 104 and the terminator at 105. Changing the
    // length of a field would shift them and break the tests that compute offsets.
    std::string s =
        "ISA*00*          *00*          *ZZ*SENDER         *ZZ*RECEIVER       "
        "*030101*1253*U*00401*000000001*0*T*:~";
    // The element separators are replaced before offsets 104 and 105 are set. In the other order a
    // component separator or terminator given as '*' would be overwritten by the element
    // character, for example in isa('|', '*').
    for (char& c : s) {
        if (c == '*') c = element;
    }
    s[104] = component;
    s[105] = terminator;
    return s;
}

// Holds 52 bytes and no terminator, so each test appends the one it needs. GS08, the last element,
// is the version that the version probe should return.
const std::string kGs = "GS*HC*SENDER*RECEIVER*20030101*1253*1*X*004010X098A1";

std::vector<std::string> split_all(std::string_view bytes, char terminator) {
    // Uses the two-argument constructor, under which commas in the data are turned into blanks.
    // Expected values in the tables reflect that.
    SegmentSplitter splitter(bytes, terminator);
    std::vector<std::string> out;
    std::string_view segment;
    while (splitter.next(segment)) out.emplace_back(segment);
    // The splitter must have consumed the whole input by the time next() returns false, even when
    // text after the last terminator was dropped: "A*1~B*2" yields one segment but ends at
    // position 7.
    EXPECT_EQ(splitter.position(), bytes.size());
    return out;
}

// The same through SegmentReader, reading the bytes from a file in pieces of
// `piece_size`.
std::vector<std::string> read_all(const std::string& bytes, char terminator,
                                  std::size_t piece_size) {
    // The memory file is opened again by its /proc/self/fd path, which gives the reader a file
    // offset of its own starting at 0. The write below has moved the offset of fd to the end, so
    // reading through fd itself would find nothing.
    int fd = ::memfd_create("segments", 0);
    EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    SegmentReader reader(piece_size);
    EXPECT_TRUE(reader.open("/proc/self/fd/" + std::to_string(fd)));
    // Set after open and before the first next(), since the split depends on it. The descriptor
    // can be closed at this point because the path has already been opened.
    reader.set_terminator(terminator);
    ::close(fd);
    EXPECT_EQ(reader.size(), bytes.size());
    std::vector<std::string> out;
    std::string_view segment;
    while (reader.next(segment)) out.emplace_back(segment);
    return out;
}

// A folder of its own for each test, removed afterwards.
class ReaderFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp needs the six X characters at the end of the template and overwrites them in
        // place. That is why the name is built in a modifiable string and dir_ is assigned only
        // after the call.
        std::string pattern = (fs::temp_directory_path() / "zk_x12_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Passing an error_code keeps remove_all from throwing, so a failed cleanup does not turn
        // into a test failure.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string write(const std::string& name, std::string_view bytes) {
        std::string path = (dir_ / name).string();
        // The stream is a temporary that is flushed and closed at the end of this statement, so
        // the file is complete before its path is returned. Opening it truncates an existing file,
        // which lets the table loops reuse the name in.x12 for row after row. Binary mode and an
        // explicit length keep zero bytes and line breaks as they are.
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
        return path;
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    static std::string read(const std::string& path) { return CTL48400X(path); }

    fs::path dir_;
};

// Runs a test body in another current folder and goes back afterwards.
class CurrentFolder {
  public:
    // The old folder is stored by the member initializer, before the body changes it. The current
    // folder belongs to the whole process, so relative paths opened by the code under test follow
    // it too.
    explicit CurrentFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    // Runs at the end of the test body, before the fixture's TearDown removes the folder, so the
    // process is not left standing in a deleted folder.
    ~CurrentFolder() { fs::current_path(previous_); }

  private:
    fs::path previous_;
};

TEST(SegmentSplitter, SplitsAtTheTerminatorAndCleansEachSegment) {
    struct Case {
        const char* name;
        std::string bytes;
        char terminator;
        std::vector<std::string> segments;
    };
    const std::string head = isa();
    // The ISA without its terminator, which is how the splitter hands it out.
    const std::string head_text = head.substr(0, 105);
    // Line breaks vanish wherever they stand, while blanks and tabs are cut only in front of a
    // segment. Commas become blanks before the terminator is looked for, which explains the odd
    // rows: a comma terminator finds nothing to split at, and with a blank terminator "A,B C "
    // gives A, B and C. An empty segment between two terminators is still handed out; unterminated
    // text at the end is not.
    const Case cases[] = {
        {"line break after each terminator",
         head + "\n" + kGs + "~\nST*837*0001~\n",
         '~',
         {head_text, kGs, "ST*837*0001"}},
        {"CR LF after each terminator",
         head + "\r\nST*837*0001~\r\n",
         '~',
         {head_text, "ST*837*0001"}},
        {"empty segment between terminators", "A*1~~B*2~", '~', {"A*1", "", "B*2"}},
        {"text after the last terminator is dropped", "A*1~B*2", '~', {"A*1"}},
        {"no terminator at all", "A*1*2", '~', {}},
        {"comma inside a value", "NM1*IL*1*DOE,JOHN~", '~', {"NM1*IL*1*DOE JOHN"}},
        {"line break inside a segment", "NM1*IL*1*DO\r\nE~", '~', {"NM1*IL*1*DOE"}},
        {"indented segments",
         "ISA*1~\n  GS*2~\n\t\tST*3~\r\n \t SE*4~",
         '~',
         {"ISA*1", "GS*2", "ST*3", "SE*4"}},
        {"blanks after the identifier are kept", " N4*A B  ~", '~', {"N4*A B  "}},
        {"a leading comma reads as a leading blank", ",NM1*X~", '~', {"NM1*X"}},
        {"segment of blanks and line breaks only", "A~ \r\n\t~B~", '~', {"A", "", "B"}},
        {"CR terminator", "A*1\rB*2\r\nC*3\r", '\r', {"A*1", "B*2", "C*3"}},
        {"LF terminator with CR LF lines", "A*1\r\nB*2\r\n", '\n', {"A*1", "B*2"}},
        {"comma element separator", "NM1,IL,1~", '~', {"NM1 IL 1"}},
        {"comma terminator never splits", "A,B,C,", ',', {}},
        {"blank terminator splits at commas too", "A,B C ", ' ', {"A", "B", "C"}},
        {"empty input", "", '~', {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(split_all(c.bytes, c.terminator), c.segments) << c.name;
        // Pieces of 1, 2 and 5 bytes put piece boundaries inside segments, line breaks and
        // indents, while 4096 holds each of these inputs in one piece. The result must not depend
        // on where a boundary falls.
        for (std::size_t piece : {1, 2, 5, 4096})
            EXPECT_EQ(read_all(c.bytes, c.terminator, piece), c.segments) << c.name << " " << piece;
    }
}

TEST(SegmentSplitter, HandsOutViewsIntoTheBufferUnlessBytesWereRewritten) {
    // Offsets 0 to 3 hold "A*1~", so the position after the first segment is 4, just past the
    // terminator. The second segment has an indent to cut off and the third a comma to rewrite.
    const std::string bytes = "A*1~\n  B*2~C,3~D*4~";
    SegmentSplitter splitter(bytes, '~');
    // True when the view lies wholly within the original buffer, meaning that the splitter made no
    // copy.
    auto inside = [&](std::string_view v) {
        return v.data() >= bytes.data() && v.data() + v.size() <= bytes.data() + bytes.size();
    };
    std::string_view segment;
    ASSERT_TRUE(splitter.next(segment));
    EXPECT_TRUE(inside(segment));
    EXPECT_EQ(splitter.position(), 4u);
    ASSERT_TRUE(splitter.next(segment));
    EXPECT_EQ(segment, "B*2");
    EXPECT_TRUE(inside(segment));  // the indent is cut off, not copied
    ASSERT_TRUE(splitter.next(segment));
    EXPECT_EQ(segment, "C 3");
    // Replacing the comma needs a changed copy, as the input is constant, so this view points
    // outside the buffer. The next segment is a view into the buffer again.
    EXPECT_FALSE(inside(segment));
    ASSERT_TRUE(splitter.next(segment));
    EXPECT_EQ(segment, "D*4");
    EXPECT_TRUE(inside(segment));
    // Asked twice because a finished splitter has to keep returning false.
    EXPECT_FALSE(splitter.next(segment));
    EXPECT_FALSE(splitter.next(segment));
}

// Segments handed out by the reader stay where they are until the reader
// has moved to its other buffer twice; rewritten ones are flagged, since
// they live only until the next segment.
TEST(SegmentReaderBuffers, SegmentsStayValidUntilTheSecondRefillAfterThem) {
    std::string bytes;
    // Each seventh segment, starting with number 3, contains a comma and so must be rewritten: k =
    // 3 gives "S*3,X~", k = 4 gives "S*4*Y~". Segments are 6 to 8 bytes long, so with a piece size
    // of 5 none fits into a single piece.
    for (int k = 0; k < 200; ++k) bytes += "S*" + std::to_string(k) + (k % 7 == 3 ? ",X~" : "*Y~");
    for (std::size_t piece : {std::size_t{5}, std::size_t{16}, std::size_t{64}}) {
        int fd = ::memfd_create("segments", 0);
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        // No terminator is set here or in the mid-segment test, so both rely on the reader
        // splitting at '~' by default.
        SegmentReader reader(piece);
        ASSERT_TRUE(reader.open("/proc/self/fd/" + std::to_string(fd)));
        ::close(fd);
        // Pairs a view with a copy of its text and the refill count at the time it was handed out.
        // The copy shows later whether the bytes behind the view have changed.
        struct Kept {
            std::string_view view;
            std::string text;
            std::uint64_t refills;
        };
        std::vector<Kept> kept;
        std::string_view segment;
        int k = 0;
        while (reader.next(segment)) {
            EXPECT_EQ(reader.rewritten(), k % 7 == 3) << k;
            for (const Kept& earlier : kept) {
                // A view handed out at refill count 4 is compared while the count is 4 or 5. From
                // 6 on its buffer may hold other data, so the condition also keeps the test from
                // reading through a view that has expired.
                if (reader.refills() <= earlier.refills + 1) {
                    EXPECT_EQ(earlier.view, earlier.text) << "piece " << piece << ", segment " << k;
                }
            }
            // Rewritten segments are left out because their text does not survive the next call,
            // so comparing them later would break the reader's rule.
            if (!reader.rewritten())
                kept.push_back({segment, std::string(segment), reader.refills()});
            ++k;
        }
        EXPECT_EQ(k, 200);
        // Without more than two refills the validity rule would never reach its limit, and the
        // comparisons above would prove little.
        EXPECT_GT(reader.refills(), 2u);
    }
}

TEST(ElementAccess, CountsElementsFromTheIdentifier) {
    struct Case {
        std::string_view segment;
        int n;
        std::string_view element;
    };
    // An element that is empty and one that lies past the end both read as empty: "REF*EI*" gives
    // "" for 2 and for 3. Negative and huge indexes give the same result.
    const Case cases[] = {
        {"NM1*IL*1*DOE", 0, "NM1"}, {"NM1*IL*1*DOE", 3, "DOE"}, {"NM1*IL*1*DOE", 4, ""},
        {"NM1*IL*1*DOE", 5, ""},    {"REF*EI*", 2, ""},         {"REF*EI*", 3, ""},
        {"REF**X", 1, ""},          {"REF**X", 2, "X"},         {"", 0, ""},
        {"NM1*IL", -1, ""},         {"NM1*IL", INT_MAX, ""},    {"NM1 IL 1", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTL39400AU(c.segment, c.n, '*'), c.element) << c.segment << " #" << c.n;
        // CTL39400AU counts the identifier as 0 and CTL48400M counts it as 1, so the same element
        // is asked for with n + 1. The guard leaves out INT_MAX, where adding 1 would overflow a
        // signed int.
        if (c.n < INT_MAX) {
            EXPECT_EQ(CTL48400M(c.segment, c.n + 1, '*'), c.element) << c.segment << " #" << c.n;
        }
    }
    // The extreme indexes go in directly, since a lookup that subtracts 1 from INT_MIN or adds 1
    // to INT_MAX would overflow before it could reject them.
    EXPECT_EQ(CTL48400M("NM1*IL", INT_MIN, '*'), "");
    EXPECT_EQ(CTL48400M("NM1*IL", INT_MAX, '*'), "");
    EXPECT_EQ(CTL48400D("HC:1", ':', INT_MIN), "");
}

TEST(ComponentAccess, CountsComponentsFromOne) {
    struct Case {
        std::string_view element;
        int k;
        std::string_view component;
    };
    // An element without a component separator is its own first component, so "99213" gives itself
    // for 1 and nothing for 2. Index 0 is out of range here, unlike the element count of
    // CTL39400AU.
    const Case cases[] = {
        {"HC:99213:25", 1, "HC"}, {"HC:99213:25", 2, "99213"}, {"HC:99213:25", 3, "25"},
        {"HC:99213:25", 4, ""},   {"HC:99213:25", 0, ""},      {"99213", 1, "99213"},
        {"99213", 2, ""},         {"HC::25", 2, ""},           {"", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTL48400D(c.element, ':', c.k), c.component) << c.element << " #" << c.k;
    }
}

TEST(IsaInMemory, FindsTheIsaAndReadsTheDelimitersRelativeToIt) {
    struct Case {
        const char* name;
        std::string bytes;
        long position;
        Delimiters delimiters;
    };
    // Without an ISA the position falls back to 1. The delimiters lie 103, 104 and 105 bytes after
    // the position, so they are taken from offsets 104, 105 and 106: '|' as element separator, '^'
    // as component separator and '!' as terminator.
    std::string no_isa(110, 'x');
    no_isa[104] = '|';
    no_isa[105] = '^';
    no_isa[106] = '!';
    const Case cases[] = {
        {"ISA first", isa() + "GS~", 0, {'~', '*', ':'}},
        {"byte-order mark", "\xEF\xBB\xBF" + isa('|', '^', '\n'), 3, {'\n', '|', '^'}},
        {"blank line", "\r\n" + isa(), 2, {'~', '*', ':'}},
        {"lower case", "isa" + isa().substr(3), 0, {'~', '*', ':'}},
        {"no ISA: offsets 104 to 106", no_isa, 1, {'!', '|', '^'}},
        {"too short", "ISA*00", 0, {' ', ' ', ' '}},
    };
    for (const Case& c : cases) {
        // The position is passed on unchanged, even for input without an ISA. If the input ends
        // before the delimiter offsets, as with "ISA*00", the delimiters come back as blanks.
        long p = isa_position(c.bytes);
        EXPECT_EQ(p, c.position) << c.name;
        Delimiters d = delimiters_at(c.bytes, p);
        EXPECT_EQ(d.terminator, c.delimiters.terminator) << c.name;
        EXPECT_EQ(d.element, c.delimiters.element) << c.name;
        EXPECT_EQ(d.component, c.delimiters.component) << c.name;
    }
}

TEST_F(ReaderFiles, FindsTheIsaOfAFileAndReadsItsDelimiters) {
    struct Case {
        const char* name;
        std::string bytes;
        long found;              // what CTL39400AJ returns: the ISA position - 1
        std::string delimiters;  // terminator, element, component
    };
    std::string no_isa(107, 'x');
    no_isa.replace(104, 3, "|^!");
    const Case cases[] = {
        {"ISA first", isa() + "GS*1~", -1, "~*:"},
        {"leading bytes", "\xEF\xBB\xBF\r\n" + isa('|', '^', '\n'), 4, "\n|^"},
        {"one leading byte", "\n" + isa(), 0, "~*:"},
        {"lower case", "iSa" + isa().substr(3), -1, "~*:"},
        {"no ISA", no_isa, 0, "!|^"},
        {"ISA straddling a 64 KiB piece", std::string(65535, ' ') + isa(), 65534, "~*:"},
        {"ISA straddling after two bytes", std::string(65534, ' ') + isa(), 65533, "~*:"},
        {"ISA ending a 64 KiB piece", std::string(65533, ' ') + isa(), 65532, "~*:"},
        {"ISA opening the second piece", std::string(65536, ' ') + isa(), 65535, "~*:"},
        {"file ends inside the ISA", "ISA*00*", -1, "   "},
        {"empty file", "", 0, "   "},
    };
    platform::ScriptedUi ui;
    // Declared after ui, so it is destroyed first and the ScriptedUi outlives its use.
    platform::ScopedUi scoped(ui);
    for (const Case& c : cases) {
        std::string file = write("in.x12", c.bytes);
        long found = CTL39400AJ(file);
        EXPECT_EQ(found, c.found) << c.name;
        // Adding 1 turns the result of the search back into the ISA position. For a file without
        // an ISA this gives 1, the same fallback as for input in memory.
        EXPECT_EQ(CTL39400J(file, kTerminator, found + 1), c.delimiters.substr(0, 1)) << c.name;
        EXPECT_EQ(CTL39400J(file, kElementSeparator, found + 1), c.delimiters.substr(1, 1))
            << c.name;
        EXPECT_EQ(CTL39400J(file, kComponentSeparator, found + 1), c.delimiters.substr(2, 1))
            << c.name;
        Delimiters d = read_delimiters(file);
        EXPECT_EQ(std::string({d.terminator, d.element, d.component}), c.delimiters) << c.name;
    }
    // A selector of 4 names none of the three delimiters and gives a blank.
    EXPECT_EQ(CTL39400J(write("in.x12", isa()), 4, 0), " ");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ReaderFiles, InterchangeHeadTellsWhatKeepsAFileFromBeingRead) {
    struct Case {
        const char* name;
        std::string bytes;
        HeadProblem problem;
        // Tells a damaged interchange from a file that was never one. Both can have the same
        // problem: a text containing "disable" matches the letters isa and counts as a short ISA,
        // yet is not meant as an interchange.
        bool meant_as_interchange;
        std::string reason;
    };
    const std::string whole = isa() + kGs + "~";
    // The row with shortened elements holds more than 106 bytes in total, so the length of the
    // file alone does not reveal that its ISA is short. The row ending inside the ISA lacks just
    // the terminator. Where delimiters clash, the reason names the pair and the shared character,
    // with a line feed written as \n.
    const Case cases[] = {
        {"an interchange", whole, HeadProblem::kNone, true, ""},
        {"a byte-order mark and a blank line first", "\xEF\xBB\xBF\r\n" + whole, HeadProblem::kNone,
         true, ""},
        {"line feeds as terminators", isa('*', ':', '\n') + kGs + "\n", HeadProblem::kNone, true,
         ""},
        {"an empty file", "", HeadProblem::kEmpty, false, "the file is empty"},
        {"a text", "Read me first.\n", HeadProblem::kNoIsa, false, "no ISA segment"},
        {"a text with the letters isa", "Please disable the job.\n", HeadProblem::kShortIsa, false,
         "short ISA segment (an ISA holds 16 elements in 106 bytes)"},
        {"a 71-byte ISA",
         "ISA*00**00**ZZ*S*ZZ*R*230101*1253*U*00401*000000001*0*T*:~" + kGs + "~ST*837*1~",
         HeadProblem::kShortIsa, true, "short ISA segment (an ISA holds 16 elements in 106 bytes)"},
        {"a file ending inside the ISA", isa().substr(0, 105), HeadProblem::kShortIsa, true,
         "short ISA segment (an ISA holds 16 elements in 106 bytes)"},
        {"element separator as terminator", isa('*', ':', '*') + kGs,
         HeadProblem::kClashingDelimiters, true,
         "clashing delimiters (element separator and segment terminator are both *)"},
        {"ISA16 as element separator", isa('*', '*', '~') + kGs, HeadProblem::kClashingDelimiters,
         true, "clashing delimiters (ISA16 and the element separator are both *)"},
        {"ISA16 as terminator", isa('*', '\n', '\n') + kGs, HeadProblem::kClashingDelimiters, true,
         "clashing delimiters (ISA16 and the segment terminator are both \\n)"},
    };
    for (const Case& c : cases) {
        // The check on bytes in memory and the one on a file must give the same head, so both go
        // through the same expectations.
        for (const InterchangeHead& head :
             {check_interchange(c.bytes), read_interchange_head(write("in.x12", c.bytes))}) {
            EXPECT_EQ(head.problem, c.problem) << c.name;
            EXPECT_EQ(head.meant_as_interchange(), c.meant_as_interchange) << c.name;
            EXPECT_EQ(head.reason(), c.reason) << c.name;
        }
    }
    // The head gives what the parser uses: the ISA position and the delimiters.
    InterchangeHead head = read_interchange_head(write("in.x12", "\r\n" + isa('|', '^', '\n')));
    // This is the true offset, 2 after the CR LF, and not the position less 1 that CTL39400AJ
    // returns.
    EXPECT_EQ(head.isa_position, 2);
    EXPECT_EQ(std::string(
                  {head.delimiters.terminator, head.delimiters.element, head.delimiters.component}),
              "\n|^");
    // A file that does not exist is reported in the same way as an empty one.
    EXPECT_EQ(read_interchange_head(path("absent.x12")).problem, HeadProblem::kEmpty);
}

TEST(SegmentReaderEnd, TellsWhetherTheFileEndsInMidSegment) {
    struct Case {
        std::string bytes;
        bool cut;
    };
    // After the last terminator, blanks, tabs, line breaks and a 0x1A byte, the old DOS
    // end-of-file mark, do not count as a segment that was begun. Other text does, as in "A~B~IE".
    const Case cases[] = {{"A~B~", false},      {"A~B~\r\n", false}, {"A~B~\x1a", false},
                          {"A~B~IE", true},     {"A~B", true},       {"", false},
                          {"A~B~ \t\n ", false}};
    for (const Case& c : cases) {
        for (std::size_t piece : {1u, 3u, 4096u}) {
            int fd = ::memfd_create("segments", 0);
            ASSERT_EQ(::write(fd, c.bytes.data(), c.bytes.size()),
                      static_cast<ssize_t>(c.bytes.size()));
            SegmentReader reader(piece);
            ASSERT_TRUE(reader.open("/proc/self/fd/" + std::to_string(fd)));
            ::close(fd);
            std::string_view segment;
            // The reader has to be drained first, because only the end of the file shows whether
            // text was left without a terminator. With a piece size of 1 that text arrives spread
            // over several pieces.
            while (reader.next(segment)) {
            }
            EXPECT_EQ(reader.ends_in_mid_segment(), c.cut) << c.bytes << " piece " << piece;
        }
    }
}

TEST(EnvelopeCheck, NamesWhatIsMissingOrDoesNotAgree) {
    struct Case {
        const char* name;
        std::string segments;  // "~" between segments, "*" between elements
        bool cut;
        // Separate from the faults: a missing SE or a wrong count still leaves the interchange
        // complete, while a missing IEA or ISA does not.
        bool complete;
        std::string faults;
    };
    const std::string isa13 = isa().substr(0, 105);
    // Three segments, counting ST and SE themselves, which is what SE01 states.
    const std::string set = "ST*837*0001~BHT*1~SE*3*0001~";
    // Control numbers are compared without regard to leading zeros, so 007 matches 7. Missing
    // trailers are listed from the outside in: IEA, GE, then SE. A fault of the same kind is
    // listed once, with its first occurrence and a count, so SE01 5 and SE01 9 become one entry
    // with "(2 times)". A set without its SE still counts towards GE01, which is why GE*2 raises
    // no fault there.
    const Case cases[] = {
        {"a whole interchange", isa13 + "~GS*HC*S*R*D*T*7~" + set + "GE*1*7~IEA*1*000000001~",
         false, true, ""},
        {"control numbers with other leading zeros",
         isa13 + "~GS*HC*S*R*D*T*007~" + set + "GE*1*7~IEA*1*1~", false, true, ""},
        {"two interchanges",
         isa13 + "~GS*HC*S*R*D*T*7~" + set + "GE*1*7~IEA*1*000000001~" + isa13 +
             "~GS*HC*S*R*D*T*7~" + set + "GE*1*7~IEA*1*000000001~",
         false, true, ""},
        {"a byte-order mark in front of the ISA",
         "\xEF\xBB\xBF" + isa13 + "~GS*HC*S*R*D*T*7~" + set + "GE*1*7~IEA*1*000000001~", false,
         true, ""},
        {"cut in the second set", isa13 + "~GS*HC*S*R*D*T*7~" + set + "ST*837*0002~BHT*1~", true,
         false,
         "IEA missing for ISA13 000000001; GE missing for GS06 7; SE missing for ST02 0002; the "
         "file ends in mid-segment"},
        {"SE missing before the next ST, GE present",
         isa13 + "~GS*HC*S*R*D*T*7~ST*837*0001~" + set + "GE*2*7~IEA*1*000000001~", false, true,
         "SE missing for ST02 0001"},
        {"counts and control numbers that disagree, twice",
         isa13 + "~GS*HC*S*R*D*T*7~ST*837*0001~SE*5*0009~ST*837*0002~SE*9*0002~GE*3*8~" +
             "IEA*2*000000002~",
         false, true,
         "SE01 5 but the set ST02 0001 has 2 segments (2 times); SE02 0009 differs from ST02 "
         "0001; GE01 3 but the group GS06 7 has 2 sets; GE02 8 differs from GS06 7; IEA01 2 but "
         "the interchange ISA13 000000001 has 1 groups; IEA02 000000002 differs from ISA13 "
         "000000001"},
        {"no ISA at all", "GS*HC*S*R*D*T*1~ST*837*1~SE*2*1~GE*1*1~", false, false,
         "no ISA segment"},
    };
    for (const Case& c : cases) {
        EnvelopeCheck check;
        // The split strings live only as long as this loop. What finish() and faults() report
        // about open envelopes, such as ISA13 or ST02, must therefore have been copied by the
        // check and not kept as views.
        for (std::string_view segment : split_all(c.segments, '~')) {
            std::vector<std::string_view> elements;
            std::size_t start = 0;
            for (std::size_t at; (at = segment.find('*', start)) != std::string_view::npos;
                 start = at + 1)
                elements.push_back(segment.substr(start, at - start));
            // Adds the part after the last separator, so a segment without a separator still gives
            // one element and a trailing separator gives an empty last one.
            elements.push_back(segment.substr(start));
            check.segment(elements);
        }
        check.finish(c.cut);
        EXPECT_EQ(check.complete(), c.complete) << c.name;
        EXPECT_EQ(check.faults(), c.faults) << c.name;
    }
}

TEST_F(ReaderFiles, StartsWithIsaLooksAtTheFirstThreeBytesOnly) {
    struct Case {
        std::string bytes;
        bool starts;
    };
    // Unlike the ISA search, this test skips nothing: a single line feed in front of the ISA makes
    // it false. Upper and lower case are treated alike.
    const Case cases[] = {{isa(), true}, {"isa", true},    {"IsA*", true},
                          {"IS", false}, {"\nISA", false}, {"", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(CTL39400AK(write("in.x12", c.bytes)), c.starts) << c.bytes;
    }
}

TEST_F(ReaderFiles, VersionProbeTakesGs08OfAGsEndingWithinByte1000) {
    const std::string head = isa() + "\r\n";
    // Offsets count from 0. For 1000 the GS has to start at 1000 - 52 = 948: the 108-byte head
    // grows by 10-byte fillers to 938, then 10 blanks follow. For 1001 it starts at 949, reached
    // by fillers to 948 and one blank.
    auto padded_to_end_at = [&](std::size_t terminator_offset) {
        // Filler segments, then a GS whose terminator stands at the given offset.
        std::string bytes = head;
        // The loop stops while the text is still shorter than gs_start, so the subtraction in the
        // padding below cannot wrap around. The blanks count as an indent of the GS and are cut
        // off by the splitting.
        std::size_t gs_start = terminator_offset - kGs.size();
        while (bytes.size() + 10 < gs_start) bytes += "REF*XX*1~\n";
        bytes += std::string(gs_start - bytes.size(), ' ');
        bytes += kGs + "~ST*837*0001~";
        // Guards the helper itself: if the filler or kGs changed, the two boundary rows would
        // otherwise test the wrong offset unnoticed.
        EXPECT_EQ(bytes.find(kGs + "~") + kGs.size(), terminator_offset);
        return bytes;
    };
    struct Case {
        const char* name;
        std::string bytes;
        std::string version;
    };
    // The limit applies to the terminator of the GS: at offset 1000 the version is found, at 1001
    // it is not. A GS that lacks its terminator or its eighth element gives an empty version.
    const Case cases[] = {
        {"plain", isa() + kGs + "~ST*837*0001~", "004010X098A1"},
        {"line breaks and indent", head + "  " + kGs + "~\r\nST*837*0001~", "004010X098A1"},
        {"GS ends at byte 1000", padded_to_end_at(1000), "004010X098A1"},
        {"GS ends at byte 1001", padded_to_end_at(1001), ""},
        {"no GS", isa() + "ST*837*0001~", ""},
        {"GS with fewer elements", isa() + "GS*HC*S~", ""},
        {"GS08 without its terminator", isa() + kGs, ""},
        {"first GS wins", isa() + kGs + "~GS*1*2*3*4*5*6*7*005010X222A1~", "004010X098A1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CTL48400K(write("in.x12", c.bytes), false), c.version) << c.name;
    }
    EXPECT_EQ(CTL48400K(path("missing.x12"), false), "");
}

TEST_F(ReaderFiles, VersionProbeWritesItsTraceIntoTdebugLog) {
    // The log is written under a relative name, so the current folder must be the test folder
    // before the probe runs.
    CurrentFolder here(dir_);
    // A log from an earlier run is in place, so the exact comparison below also shows that a new
    // run replaces it and does not append to it.
    write("tdebug.log", "earlier run, much longer than the new trace ......................");
    std::string file = write("in.x12", isa() + "\r\n" + kGs + "~\r\nST*837*0001~");
    ASSERT_EQ(CTL48400K(file, true), "004010X098A1");
    // The trace gives the three delimiters, then identifier and text of each segment up to the GS.
    // The ST behind the GS does not appear, since the probe stops once it has the version.
    const std::string expected =
        " xst=~\r\n xds=*\r\n xss=:\r\n Segment =ISA\r\n Segment Data=" + isa().substr(0, 105) +
        "\r\n Segment =GS\r\n Segment Data=" + kGs + "\r\n Set GS =" + kGs +
        "\r\n GG Version =004010X098A1\r\n";
    EXPECT_EQ(read("tdebug.log"), expected);

    // No GS within the first 1,001 bytes: the trace ends with the byte limit.
    std::string filler;
    while (filler.size() < 1100) filler += "REF*XX*1~";
    // At least 1100 bytes of filler follow the 106-byte ISA, so the GS starts well past the limit.
    file = write("in.x12", isa() + filler + kGs + "~");
    ASSERT_EQ(CTL48400K(file, true), "");
    std::string log = read("tdebug.log");
    EXPECT_TRUE(log.starts_with(" xst=~\r\n xds=*\r\n xss=:\r\n Segment =ISA\r\n")) << log;
    EXPECT_TRUE(log.ends_with(" Segment =REF\r\n Segment Data=REF*XX*1\r\n Exit 1000 \r\n")) << log;

    // Without the debug flag nothing is written.
    fs::remove(dir_ / "tdebug.log");
    // The earlier log was removed first; otherwise its presence would say nothing about this call.
    CTL48400K(file, false);
    EXPECT_FALSE(fs::exists(dir_ / "tdebug.log"));
}

TEST_F(ReaderFiles, TransactionProbeTakesElement1OfTheFirstSt) {
    // More than 200,000 bytes of filler put the ST several 64 KiB pieces into the file. The
    // transaction probe has no limit like the one at byte 1000 of the version probe.
    std::string far_filler;
    while (far_filler.size() < 200'000) far_filler += "REF*XX*" + std::string(50, '9') + "~\n";
    struct Case {
        const char* name;
        std::string bytes;
        std::string transaction;
    };
    // The identifier must be exactly ST, so STX is passed over and the following ST gives 276. An
    // ST without its terminator is not a segment and gives nothing.
    const Case cases[] = {
        {"plain", isa() + kGs + "~ST*837*0001~SE*2*0001~", "837"},
        {"indented", isa() + "\r\n  " + kGs + "~\r\n\tST*835*0001~", "835"},
        {"other delimiters", isa('|', '^', '\n') + "GS|HC\nST|270|0001\n", "270"},
        {"ST far into the file", isa() + far_filler + "ST*834*1~", "834"},
        {"first ST wins", isa() + "ST*277*1~SE*1~ST*837*2~", "277"},
        {"no ST", isa() + kGs + "~", ""},
        {"ST without its terminator", isa() + "ST*837*0001", ""},
        {"STX is not ST", isa() + "STX*1~ST*276*2~", "276"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transaction_probe(write("in.x12", c.bytes)), c.transaction) << c.name;
    }
    EXPECT_EQ(transaction_probe(path("missing.x12")), "");
}

TEST(SegmentSplitter, CommasStayWhenACommaIsADelimiter) {
    struct Case {
        const char* name;
        std::string bytes;
        char terminator;
        std::vector<std::string> segments;
    };
    const Case cases[] = {
        {"comma element separator", "NM1,IL,1~\r\nN3,A B~", '~', {"NM1,IL,1", "N3,A B"}},
        {"comma terminator", "A*1,\r\nB*2,", ',', {"A*1", "B*2"}},
        {"blank terminator", "A,B C ", ' ', {"A,B", "C"}},
    };
    for (const Case& c : cases) {
        // The third argument keeps commas as they are. With it a comma terminator does split, and
        // a blank terminator leaves "A,B" whole, in contrast to the rows of the first splitter
        // test.
        SegmentSplitter splitter(c.bytes, c.terminator, true);
        std::vector<std::string> split;
        std::string_view segment;
        while (splitter.next(segment)) split.emplace_back(segment);
        EXPECT_EQ(split, c.segments) << c.name;
    }
}

// A comma-delimited or UTF-16 interchange reads as its ordinary form: the same
// delimiters, probes and segments (the comma standing where "*" stood).
TEST_F(ReaderFiles, CommaDelimitedAndUtf16InterchangesReadLikeTheirOrdinaryForm) {
    // Contains no comma of its own, so changing '*' to ',' and back restores exactly this text.
    // That makes the comparison at the end valid.
    const std::string ordinary = isa() + "\r\n" + kGs + "~ST*278*0001~BHT*0007*11~NM1*IL*1*A B~";
    std::string commas = ordinary;
    for (char& c : commas)
        if (c == '*') c = ',';
    struct Case {
        const char* name;
        std::string bytes;
        char element;
    };
    const Case cases[] = {
        {"ordinary", ordinary, '*'},
        {"comma elements", commas, ','},
        {"UTF-16 little-endian", test::utf16(ordinary, true), '*'},
        {"UTF-16 big-endian", test::utf16(ordinary, false), '*'},
        {"UTF-16 with comma elements", test::utf16(commas, true), ','},
    };
    for (const Case& c : cases) {
        const std::string file = write("in.x12", c.bytes);
        const Delimiters d = read_delimiters(file);
        EXPECT_EQ(d.element, c.element) << c.name;
        EXPECT_EQ(d.component, ':') << c.name;
        EXPECT_EQ(d.terminator, '~') << c.name;
        EXPECT_EQ(CTL48400K(file, false), "004010X098A1") << c.name;
        const TransactionIds ids = transaction_ids(file);
        EXPECT_EQ(ids.st01, "278") << c.name;
        EXPECT_EQ(ids.bht02, "11") << c.name;
        EXPECT_TRUE(CTL39400AK(file)) << c.name;
        for (std::size_t piece : {1, 7, 4096}) {
            SegmentReader reader(piece);
            ASSERT_TRUE(reader.open(file));
            // Passes on the whole set of delimiters and not just the terminator, since the reader
            // has to know that a comma is the element separator to leave it in place.
            reader.set_delimiters(d);
            // The size is that of the ordinary text, so for UTF-16 input it is less than the
            // number of bytes in the file.
            EXPECT_EQ(reader.size(), ordinary.size()) << c.name;
            std::vector<std::string> segments;
            std::string_view segment;
            while (reader.next(segment)) {
                std::string text(segment);
                // Puts '*' back where the row's separator stood, so one expected list serves all
                // rows.
                for (char& ch : text)
                    if (ch == c.element) ch = '*';
                segments.push_back(text);
            }
            EXPECT_EQ(segments, split_all(ordinary, '~')) << c.name << " " << piece;
        }
    }
}

TEST_F(ReaderFiles, MissingFilesGiveEmptyResultsWithoutAMessage) {
    platform::ScriptedUi ui;
    platform::ScopedUi scoped(ui);
    const std::string missing = path("missing.x12");
    // Equal to the result for a file without an ISA, so the return value alone does not tell that
    // the file is missing.
    EXPECT_EQ(CTL39400AJ(missing), 0);
    EXPECT_EQ(CTL39400J(missing, kTerminator, 0), " ");
    EXPECT_FALSE(CTL39400AK(missing));
    EXPECT_EQ(CTL48400K(missing, false), "");
    EXPECT_EQ(transaction_probe(missing), "");
    Delimiters d = read_delimiters(missing);
    EXPECT_EQ(std::string({d.terminator, d.element, d.component}), "   ");
    EXPECT_TRUE(ui.messages().empty());
}

TEST_F(ReaderFiles, UnreadablePathsShowTheFileErrorMessages) {
    // A folder opens but cannot be read (EISDIR, 21).
    const std::string folder = path("folder.x12");
    fs::create_directory(folder);
    // A socket exists but cannot be opened (ENXIO, 6).
    const std::string socket_path = path("socket.x12");
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The path must be shorter than sun_path, which leaves room for the zero byte that strcpy
    // adds.
    ASSERT_LT(socket_path.size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, socket_path.c_str());
    // Binding creates the socket file in the folder. Nothing has to listen on it, because only the
    // failing open matters.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> probe;
        std::string result;
        // Each probe runs into a failing read on the folder and a failing open on the socket, and
        // the wording differs between probes. Single-digit error numbers are shown with a blank in
        // front, as in "# 6" beside "#21".
        std::vector<std::string> folder_messages;
        std::vector<std::string> socket_messages;
    };
    const Case cases[] = {
        {"find ISA",
         [](const std::string& p) { return std::to_string(CTL39400AJ(p)); },
         "0",
         {"Cfile <ERROR> FC-Fread #21"},
         {"<ERROR> ISA Check FC-Open # 6"}},
        {"delimiter",
         [](const std::string& p) { return CTL39400J(p, kElementSeparator, 1); },
         " ",
         {"Cfile <ERROR> FC-Fread #21"},
         {"Cfile <ERROR> FC-Open # 6 " + socket_path}},
        {"starts with ISA",
         [](const std::string& p) { return std::string(CTL39400AK(p) ? "yes" : "no"); },
         "no",
         {" <ERROR> ISA Check FC-Read #21"},
         {"<ERROR> ISA Check FC-Open # 6"}},
        {"version",
         [](const std::string& p) { return CTL48400K(p, false); },
         "",
         {"Cfile <ERROR> FC-Fread #21"},
         {"Cfile <ERROR> FC-Open # 6"}},
        {"transaction",
         [](const std::string& p) { return transaction_probe(p); },
         "",
         {"Cfile <ERROR> FC-Fread #21"},
         {"Cfile <ERROR> FC-Open # 6"}},
        {"all delimiters",
         [](const std::string& p) {
             // Expects four messages per path: the first has the wording of the ISA search, the
             // other three that of reading a single delimiter. A failed search therefore does not
             // stop the delimiter reads.
             Delimiters d = read_delimiters(p);
             return std::string({d.terminator, d.element, d.component});
         },
         "   ",
         {"Cfile <ERROR> FC-Fread #21", "Cfile <ERROR> FC-Fread #21", "Cfile <ERROR> FC-Fread #21",
          "Cfile <ERROR> FC-Fread #21"},
         {"<ERROR> ISA Check FC-Open # 6", "Cfile <ERROR> FC-Open # 6 " + socket_path,
          "Cfile <ERROR> FC-Open # 6 " + socket_path, "Cfile <ERROR> FC-Open # 6 " + socket_path}},
    };
    for (const Case& c : cases) {
        platform::ScriptedUi ui;
        platform::ScopedUi scoped(ui);
        EXPECT_EQ(c.probe(folder), c.result) << c.name;
        EXPECT_EQ(ui.messages(), c.folder_messages) << c.name;
        // Drops the messages of the folder run, so the next comparison sees those of the socket
        // only.
        ui.shown.clear();
        EXPECT_EQ(c.probe(socket_path), c.result) << c.name;
        EXPECT_EQ(ui.messages(), c.socket_messages) << c.name;
    }
    ::close(sock);
}

}  // namespace
}  // namespace zk::x12
