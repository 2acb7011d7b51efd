// Tables without an index: creation, field access and formats, memo files,
// delete and pack, locks; every table we write is read back by the
// independent readers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string_view>

#include "dbf_test_support.h"
#include "platform/dbf/dbf.h"

namespace zk::dbf {
namespace {

using test::TempDir;

// One field of each type the tests write, NOTE being the memo. The order is relied on twice: the
// test rows below list their values by position, and the reader comparison looks up the type of
// column f as kAllTypes[f - 1].
const std::vector<Field> kAllTypes = {
    {"NAME", 'C', 12, 0}, {"AMOUNT", 'N', 9, 2}, {"RATE", 'F', 8, 3},
    {"BORN", 'D', 8, 0},  {"ACTIVE", 'L', 1, 0}, {"NOTE", 'M', 10, 0},
};

// The parameter is the memo format, so each test here runs once with a DBT and once with an FPT
// file beside the table.
class MemoTableTest : public ::testing::TestWithParam<MemoKind> {
  protected:
    TempDir dir_;
};

TEST_P(MemoTableTest, EveryFieldTypeRoundTripsAndTheReadersAgree) {
    const std::string path = dir_.file("people.dbf");
    // The second row leaves every field blank. The third forces changes on the way in: a name of
    // 16 characters for a 12-wide field, a third decimal for a field with two, a lower-case
    // logical, and a memo longer than one 512-byte DBT block.
    const std::vector<std::vector<std::string>> rows = {
        {"O'NEIL", "1234.5", "0.125", "19800131", "T", "first memo\r\nwith two lines"},
        {"", "", "", "", "", ""},
        {"A VERY LONG NAME", "-7.006", "3", "20240229", "n", std::string(1500, 'x')},
    };
    {
        auto t = Table::create(path, kAllTypes, {.memo = GetParam()});
        ASSERT_TRUE(t.ok()) << t.status().message();
        for (const auto& row : rows) {
            ASSERT_TRUE(t->append_blank().ok());
            for (std::size_t f = 0; f < row.size(); ++f) {
                Status s = t->set(static_cast<int>(f), row[f]);
                ASSERT_TRUE(s.ok()) << s.message();
            }
        }
        // Closing gives up the exclusive hold that create() took; while it lasts, the read-only
        // open below would be refused as Locked.
        ASSERT_TRUE(t->close().ok());
    }
    // Each row starts with the delete mark, a blank for a live record. The name is cut to "A VERY
    // LONG " and then loses its trailing blank, -7.006 rounds to -7.01 at two decimals, 3 gains
    // the three decimals of RATE, and "n" is stored as F.
    const test::Rows expected = {
        {" ", "O'NEIL", "1234.50", "0.125", "19800131", "T", rows[0][5]},
        {" ", "", "", "", "", "", ""},
        {" ", "A VERY LONG", "-7.01", "3.000", "20240229", "F", rows[2][5]},
    };
    auto t = Table::open(path, {.access = Access::ReadOnly});
    ASSERT_TRUE(t.ok()) << t.status().message();
    // The open call names no memo kind, so the value reported here has to come from the files
    // themselves.
    EXPECT_EQ(t->info().memo, GetParam());
    EXPECT_EQ(test::our_rows(*t), expected);

    // The readers print numbers their own way: compare those as numbers.
    auto same = [&](test::Rows theirs) {
        // A failed ASSERT in a lambda leaves only the lambda, not the test. The row counts must
        // match before the loop, since r also indexes expected.
        ASSERT_EQ(theirs.size(), expected.size());
        for (std::size_t r = 0; r < theirs.size(); ++r) {
            for (std::size_t f = 0; f < theirs[r].size(); ++f) {
                // Column 0 is the delete mark and has no field, so it is compared as text. From
                // there the columns are shifted by one: f = 2 is AMOUNT, kAllTypes[1], of type N.
                const char type = f == 0 ? 'C' : kAllTypes[f - 1].type;
                // A blank number is compared as text, because std::stod throws on an empty string.
                // Otherwise "1234.5" and "1234.50" count as equal.
                if ((type == 'N' || type == 'F') && !expected[r][f].empty())
                    EXPECT_DOUBLE_EQ(std::stod(theirs[r][f]), std::stod(expected[r][f]));
                else
                    EXPECT_EQ(theirs[r][f], expected[r][f]) << "row " << r << " field " << f;
            }
        }
    };
    if (test::have_dbfread()) {
        auto theirs = test::dbfread_rows(path);
        ASSERT_TRUE(theirs.has_value());
        same(*theirs);
    }
    if (test::have_perl_xbase() && GetParam() == MemoKind::Dbt) {
        auto theirs = test::perl_rows(path);
        ASSERT_TRUE(theirs.has_value());
        same(*theirs);
    }
}

TEST_P(MemoTableTest, ChangedMemoKeepsTheOtherMemos) {
    const std::string path = dir_.file("notes.dbf");
    auto t = Table::create(path, {{"ID", 'C', 3, 0}, {"NOTE", 'M', 10, 0}}, {.memo = GetParam()});
    ASSERT_TRUE(t.ok());
    for (const char* text : {"one", "two", "three"}) {
        ASSERT_TRUE(t->append_blank().ok());
        ASSERT_TRUE(t->set("NOTE", text).ok());
    }
    ASSERT_TRUE(t->go_to(2).ok());
    // The lower-case name must find the field NOTE. The new text is far longer than the "two" it
    // replaces, so writing it carelessly over the old place could run into the memo of record 3.
    ASSERT_TRUE(t->set("note", std::string(700, 'y')).ok());
    ASSERT_TRUE(t->close().ok());
    auto again = Table::open(path);
    ASSERT_TRUE(again.ok());
    std::vector<std::string> notes;
    for (std::uint32_t r = 1; r <= 3; ++r) {
        ASSERT_TRUE(again->go_to(r).ok());
        notes.push_back(*again->get("NOTE"));
    }
    EXPECT_EQ(notes, (std::vector<std::string>{"one", std::string(700, 'y'), "three"}));
}

INSTANTIATE_TEST_SUITE_P(BothMemoKinds, MemoTableTest,
                         ::testing::Values(MemoKind::Dbt, MemoKind::Fpt), [](const auto& p) {
                             // The suffix ends up in the test name, where googletest accepts only
                             // letters, digits and underscores and wants each one unique.
                             return p.param == MemoKind::Dbt ? std::string("Dbt")
                                                             : std::string("Fpt");
                         });

TEST(TableAssign, ValuesAreStoredInTheFieldsFormat) {
    TempDir dir;
    auto t = Table::create(
        dir.file("f.dbf"),
        {{"C", 'C', 5, 0}, {"N", 'N', 8, 2}, {"I", 'N', 4, 0}, {"D", 'D', 8, 0}, {"L", 'L', 1, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->append_blank().ok());
    // One value to assign to one field of the single record. The expected text is compared with
    // raw(), so it spans the full field width with its padding.
    struct Case {
        int field;
        std::string value;
        std::string stored;  // empty: refused with BadArgument
    };
    // Numbers are rounded first and then measured against the width: "+99999.994" becomes
    // 99999.99, exactly 8 wide, while "99999.995" would become 100000.00, 9 wide, and is refused.
    // "-0.004" rounds to zero and loses its sign. Text that is too long is cut, but a number never
    // is: "10000" does not fit I, which is 4 wide. An empty value stores blanks, unlike an empty
    // expectation, which means refusal.
    const Case cases[] = {
        {0, "ab", "ab   "},
        {0, "abcdefgh", "abcde"},
        {1, "12.345", "   12.35"},
        {1, "-0.004", "    0.00"},
        {1, "+99999.994", "99999.99"},
        {1, ".5", "    0.50"},
        {1, "99999.995", ""},
        {1, "1e5", ""},
        {1, "12,5", ""},
        {2, "9999", "9999"},
        {2, "-999", "-999"},
        {2, "10000", ""},
        {2, " 42 ", "  42"},
        {2, "", "    "},
        {3, "20240131", "20240131"},
        {3, "2024-01-31", ""},
        {3, "", "        "},
        {4, "y", "T"},
        {4, "false", "F"},
        {4, "?", "?"},
        {4, "x", ""},
    };
    for (const Case& c : cases) {
        Status s = t->set(c.field, c.value);
        // set_record() stores and refuses as set() does.
        std::vector<std::optional<std::string_view>> row(static_cast<std::size_t>(c.field) + 1);
        // The row reaches just as far as the field under test, and the entries before it stay
        // unset. For field 2 it is {unset, unset, value}, so fields 0 and 1 are not touched.
        row.back() = c.value;
        if (c.stored.empty()) {
            EXPECT_EQ(s.kind(), StatusKind::BadArgument) << c.field << " " << c.value;
            Status r = t->set_record(row);
            EXPECT_EQ(r.kind(), StatusKind::BadArgument);
            EXPECT_EQ(r.message(), s.message());
            continue;
        }
        ASSERT_TRUE(s.ok()) << c.value << ": " << s.message();
        EXPECT_EQ(*t->raw(c.field), c.stored) << c.field << " " << c.value;
        // Blank the field first; otherwise the check after set_record() would pass on the bytes
        // that set() left there.
        ASSERT_TRUE(t->set(c.field, "").ok());
        ASSERT_TRUE(t->set_record(row).ok()) << c.value;
        EXPECT_EQ(*t->raw(c.field), c.stored) << c.field << " " << c.value;
    }
}

TEST(TableAssign, SetRecordKeepsUnsetAndRefusedFieldsAndGoesOnAfterARefusal) {
    TempDir dir;
    auto t = Table::create(
        dir.file("r.dbf"),
        {{"A", 'C', 3, 0}, {"B", 'N', 3, 0}, {"C", 'C', 3, 0}, {"D", 'D', 8, 0}, {"E", 'C', 3, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->append_blank().ok());
    const std::optional<std::string_view> first[] = {"a", "1", "c", "20240101", "e"};
    ASSERT_TRUE(t->set_record(first).ok());
    // Two values are refused: "1234" has four digits for a field of three, and "bad" is no date.
    // The unset C sits between them and the valid "yz" comes last, which shows that the work goes
    // on after each refusal.
    const std::optional<std::string_view> row[] = {"x", "1234", std::nullopt, "bad", "yz"};
    Status s = t->set_record(row);
    EXPECT_EQ(s.kind(), StatusKind::BadArgument);
    // Setting the same bad value alone yields the message to compare with. That call is refused
    // too, so B still holds its old 1 for the checks below.
    EXPECT_EQ(s.message(), t->set(1, "1234").message());  // the first refusal
    EXPECT_EQ(*t->raw(0), "x  ");
    EXPECT_EQ(*t->raw(1), "  1");
    EXPECT_EQ(*t->raw(2), "c  ");
    EXPECT_EQ(*t->raw(3), "20240101");
    EXPECT_EQ(*t->raw(4), "yz ");
    // Six entries for five fields: the row is refused for its length alone, as all its entries are
    // unset.
    const std::optional<std::string_view> too_many[6] = {};
    EXPECT_EQ(t->set_record(too_many).kind(), StatusKind::BadArgument);
    ASSERT_TRUE(t->close().ok());
    EXPECT_EQ(t->set_record(row).kind(), StatusKind::BadArgument);
}

// A new record's fields hold blanks until set: a value set again, shorter,
// is padded all the same.
TEST(TableAssign, SetRecordPadsAShorterValueOnTheSameNewRecord) {
    TempDir dir;
    auto t = Table::create(dir.file("p.dbf"), {{"A", 'C', 4, 0}, {"B", 'C', 2, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->append_blank().ok());
    const std::optional<std::string_view> first[] = {"abcd", std::nullopt};
    ASSERT_TRUE(t->set_record(first).ok());
    EXPECT_EQ(*t->raw(0), "abcd");
    EXPECT_EQ(*t->raw(1), "  ");
    const std::optional<std::string_view> again[] = {"x", "y"};
    ASSERT_TRUE(t->set_record(again).ok());
    EXPECT_EQ(*t->raw(0), "x   ");
    EXPECT_EQ(*t->raw(1), "y ");
    // The second record must start out blank by itself: its unset B has to read as blanks, not as
    // the "y" just stored in record 1.
    ASSERT_TRUE(t->append_blank().ok());
    const std::optional<std::string_view> next[] = {"q", std::nullopt};
    ASSERT_TRUE(t->set_record(next).ok());
    EXPECT_EQ(*t->raw(0), "q   ");
    EXPECT_EQ(*t->raw(1), "  ");
    ASSERT_TRUE(t->close().ok());
}

TEST(TableAccess, FieldsByNameAndPositionAndTheirErrors) {
    TempDir dir;
    auto t = Table::create(dir.file("a.dbf"), {{"first", 'C', 4, 0}, {"Second", 'C', 4, 0}});
    ASSERT_TRUE(t.ok());
    ASSERT_EQ(t->fields().size(), 2u);
    // create() stores field names in upper case, and the lookups below ignore case.
    EXPECT_EQ(t->fields()[0].name, "FIRST");
    EXPECT_EQ(t->field_index("second"), 1);
    EXPECT_EQ(t->field_index("third"), -1);
    EXPECT_EQ(t->get(0).status().kind(), StatusKind::BadArgument);  // no record yet
    ASSERT_TRUE(t->append_blank().ok());
    ASSERT_TRUE(t->set("SECOND", "xy").ok());
    EXPECT_EQ(*t->get(1), "xy  ");
    // An unknown name gives NotFound, whereas a position past the last field gives BadArgument.
    EXPECT_EQ(t->set("THIRD", "z").kind(), StatusKind::NotFound);
    EXPECT_EQ(t->set(2, "z").kind(), StatusKind::BadArgument);
    EXPECT_EQ(t->go_to(2).kind(), StatusKind::BadArgument);
    EXPECT_EQ(t->seek("x").status().kind(), StatusKind::BadArgument);  // no index
    ASSERT_TRUE(t->close().ok());
    EXPECT_EQ(t->append_blank().kind(), StatusKind::BadArgument);
}

TEST(TableCreate, RefusesFieldsItCannotWrite) {
    TempDir dir;
    // Each list breaks a single rule: no fields, an empty name, a name of 11 characters where the
    // format has room for 10, a width of zero, widths too large for C and N, a date not 8 wide,
    // and an unknown type.
    const std::vector<std::vector<Field>> bad = {
        {},
        {{"", 'C', 5, 0}},
        {{"ELEVENCHARS", 'C', 5, 0}},
        {{"X", 'C', 0, 0}},
        {{"X", 'C', 256, 0}},
        {{"X", 'N', 21, 0}},
        {{"X", 'D', 10, 0}},
        {{"X", 'Q', 4, 0}},
    };
    for (const auto& fields : bad) {
        auto t = Table::create(dir.file("bad.dbf"), fields);
        EXPECT_EQ(t.status().kind(), StatusKind::BadArgument);
    }
}

TEST(TableCreate, ReplacesAnExistingTable) {
    TempDir dir;
    const std::string path = dir.file("r.dbf");
    {
        // This table is never closed explicitly. Leaving the scope has to release its lock, or the
        // second create() would be refused as Locked.
        auto t = Table::create(path, {{"A", 'C', 3, 0}});
        ASSERT_TRUE(t->append_blank().ok());
    }
    auto t = Table::create(path, {{"B", 'C', 7, 0}, {"C", 'C', 1, 0}});
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(t->record_count(), 0u);
    ASSERT_TRUE(t->close().ok());
    // The 32-byte header, two field descriptors of 32, the header terminator and the end-of-file
    // byte: 98 bytes, with nothing left of the old record.
    EXPECT_EQ(std::filesystem::file_size(path), 32u + 2 * 32 + 1 + 1);
}

TEST(TableRecords, DeleteMarksAndPackRemoves) {
    TempDir dir;
    const std::string path = dir.file("d.dbf");
    auto t = Table::create(path, {{"ID", 'C', 4, 0}});
    ASSERT_TRUE(t.ok());
    for (int i = 1; i <= 5; ++i) {
        ASSERT_TRUE(t->append_blank().ok());
        ASSERT_TRUE(t->set(0, "R" + std::to_string(i)).ok());
    }
    for (std::uint32_t r : {2u, 5u}) {
        ASSERT_TRUE(t->go_to(r).ok());
        ASSERT_TRUE(t->delete_record().ok());
    }
    // Record 3 is marked and then recalled, so it must survive pack() along with 1 and 4.
    ASSERT_TRUE(t->go_to(3).ok());
    ASSERT_TRUE(t->delete_record().ok());
    ASSERT_TRUE(t->recall().ok());
    // The Perl reader works on the file while the table is still open, so pending changes have to
    // be written first.
    ASSERT_TRUE(t->flush().ok());
    if (test::have_perl_xbase()) {
        auto rows = test::perl_rows(path);
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(*rows,
                  (test::Rows{{" ", "R1"}, {"*", "R2"}, {" ", "R3"}, {" ", "R4"}, {"*", "R5"}}));
    }
    ASSERT_TRUE(t->pack().ok());
    const test::Rows packed = {{" ", "R1"}, {" ", "R3"}, {" ", "R4"}};
    EXPECT_EQ(test::our_rows(*t), packed);
    ASSERT_TRUE(t->close().ok());
    // A record takes 5 bytes, the delete mark plus the 4 of ID. Three remain: 65 + 15 + 1 = 81
    // bytes, so pack() also shortens the file.
    EXPECT_EQ(std::filesystem::file_size(path), 32u + 32 + 1 + 3 * 5 + 1);
    if (test::have_perl_xbase()) {
        EXPECT_EQ(test::perl_rows(path), packed);
    }
}

TEST(TableRecords, AppendsBeyondTheWriteBufferReachTheFile) {
    TempDir dir;
    const std::string path = dir.file("big.dbf");
    auto t = Table::create(path, {{"ID", 'C', 10, 0}, {"FILL", 'C', 90, 0}});
    ASSERT_TRUE(t.ok());
    const int n = 25000;  // 2.5 MB of records: the buffer is written out on the way
    for (int i = 1; i <= n; ++i) {
        ASSERT_TRUE(t->append_blank().ok());
        ASSERT_TRUE(t->set(0, std::to_string(i)).ok());
    }
    // Going back to records 1 and 10000 reads ones appended long before, while 25000 is the
    // newest.
    for (std::uint32_t r : {1u, 10000u, 25000u}) {
        ASSERT_TRUE(t->go_to(r).ok());
        EXPECT_EQ(test::rtrim(*t->get(0)), std::to_string(r));
    }
    ASSERT_TRUE(t->close().ok());
    auto again = Table::open(path, {.access = Access::ReadOnly});
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->record_count(), static_cast<std::uint32_t>(n));
    ASSERT_TRUE(again->go_to(12345).ok());
    EXPECT_EQ(test::rtrim(*again->get(0)), "12345");
    if (test::have_dbfread()) {
        auto rows = test::dbfread_rows(path);
        ASSERT_TRUE(rows.has_value());
        ASSERT_EQ(rows->size(), static_cast<std::size_t>(n));
        // Rows count from 0 and records from 1, hence r + 1. Column 0 is the delete mark, so ID is
        // column 1.
        for (int r : {0, 9999, n - 1}) EXPECT_EQ((*rows)[r][1], std::to_string(r + 1));
    }
}

TEST(TableLocks, ExclusiveAndSharedOpensExcludeEachOther) {
    TempDir dir;
    const std::string path = dir.file("l.dbf");
    ASSERT_TRUE(Table::create(path, {{"A", 'C', 1, 0}})->close().ok());
    {
        auto shared1 = Table::open(path, {.access = Access::Shared});
        auto shared2 = Table::open(path, {.access = Access::ReadOnly});
        ASSERT_TRUE(shared1.ok());
        ASSERT_TRUE(shared2.ok());
        // Without options a table is opened for exclusive use, which either of the two holders
        // above is enough to prevent. Both let go at the end of this scope.
        EXPECT_EQ(Table::open(path).status().kind(), StatusKind::Locked);
    }
    auto exclusive = Table::open(path);
    ASSERT_TRUE(exclusive.ok());
    EXPECT_EQ(Table::open(path, {.access = Access::ReadOnly}).status().kind(), StatusKind::Locked);
    // create() replaces an existing file, so it has to be refused before it changes anything while
    // another handle holds the table.
    EXPECT_EQ(Table::create(path, {{"B", 'C', 1, 0}}).status().kind(), StatusKind::Locked);
    EXPECT_EQ(exclusive->append_blank().kind(), StatusKind::Ok);  // untouched by the failed create
}

TEST(TableLocks, RecordLocksExcludeOtherProcesses) {
    TempDir dir;
    const std::string path = dir.file("rl.dbf");
    {
        auto t = Table::create(path, {{"A", 'C', 3, 0}});
        // The records must reach the file when the table goes out of scope without close(), since
        // go_to(2) below depends on them.
        for (int i = 0; i < 3; ++i) ASSERT_TRUE(t->append_blank().ok());
    }
    auto t = Table::open(path, {.access = Access::Shared});
    ASSERT_TRUE(t.ok());
    ASSERT_TRUE(t->go_to(2).ok());
    EXPECT_EQ(t->set(0, "no").kind(), StatusKind::BadArgument);  // shared: lock first
    ASSERT_TRUE(t->lock_record(2).ok());
    ASSERT_TRUE(t->set(0, "yes").ok());

    // The child tries record 2 (held) and record 3 (free), and reports both
    // in its exit code.
    auto child_sees = [&]() {
        // The child opens the table for itself, so its lock requests come from a separate process.
        // It leaves through _exit(), which runs no destructors, so its copies of the parent's
        // table and temporary directory are not torn down.
        pid_t child = fork();
        if (child == 0) {
            auto other = Table::open(path, {.access = Access::Shared});
            // A code of 9 cannot be confused with a result, as the two bits below give at most 3.
            if (!other.ok()) _exit(9);
            // Bit 1 means record 2 was refused as Locked, bit 2 that record 3 could be locked.
            // With record 2 held the code is 1 + 2 = 3; once it is unlocked only the 2 remains.
            int code = 0;
            if (other->lock_record(2).kind() == StatusKind::Locked) code |= 1;
            if (other->lock_record(3).ok()) code |= 2;
            _exit(code);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // A child ended by a signal has no exit code; -1 then matches neither expectation.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(child_sees(), 3);
    ASSERT_TRUE(t->unlock_record(2).ok());
    // Record 3 can be locked again here, because the first child's lock ended with its process.
    EXPECT_EQ(child_sees(), 2);
    ASSERT_TRUE(t->close().ok());
    auto again = Table::open(path, {.access = Access::ReadOnly});
    ASSERT_TRUE(again->go_to(2).ok());
    EXPECT_EQ(*again->get(0), "yes");
}

}  // namespace
}  // namespace zk::dbf
